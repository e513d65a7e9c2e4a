#pragma once
// Where the saved models reach past their own records: the egg manager's maps of loaded models
// (APP.manager's houses and eggs), the application's session table (APP.session) and the analytics
// call (APP:AT). One set for the running game; the egg manager fills it in as it loads the session,
// tests fill in what they need. A part that is missing reads as empty: no houses, no eggs, not
// visiting, no analytics.
//
// houses: house id -> house model (an object Value); eggs: egg id -> egg model.
// session: an open map. Fields read by the models: user (the user model), store (the store model),
// visiting, singleEggBuyMode, refundPurchasedTicket; the haunting's hauntingTimer, hauntEndTimer,
// hauntDispatched, queuedHauntingPopup, hauntSuspended.

#include <functional>
#include <memory>
#include <string>

#include "platform/value/value.h"

namespace data::models {

class modelBase;
class modelUser;
class modelStore;

struct modelLinks {
    platform::Value houses;
    platform::Value eggs;
    platform::Value session;
    // Sends an analytics event (name, fields of plain values).
    std::function<void(const std::string& event, const platform::Value& fields)> AT;

    // session.user / session.store as models (nullptr when absent or of another kind).
    std::shared_ptr<modelUser> user() const;
    std::shared_ptr<modelStore> store() const;
    // Whether another player's house is being visited (session.visiting is set).
    bool isVisiting() const;
    // The house model of an id among houses; nullptr when it is not loaded.
    std::shared_ptr<modelBase> house(const std::string& id) const;
    std::shared_ptr<modelBase> egg(const std::string& id) const;
    // Number of loaded egg models.
    size_t eggCount() const;
    // Sends an analytics event when an analytics call is set.
    void analytics(const std::string& event, const platform::Value& fields = {}) const;
};

// The process-wide links (maps made empty at first use).
modelLinks& links();
// Fresh, empty links (tests, and the egg manager when it clears the player's data).
void resetLinks();

}  // namespace data::models
