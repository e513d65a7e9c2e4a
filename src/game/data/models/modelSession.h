#pragma once
// The application's session table (`APP.session`): run-time values shared by the saved models and
// the scenes, never saved. The player, the houses, the eggs and the visit are the egg manager's
// (modelOwner: sessionUser, sessionHouse, isVisiting); this table holds the rest the models read
// and write: `store` (the store model), `singleEggBuyMode` (the egg store sells one egg),
// `refundPurchasedTicket`, and the haunting's `hauntingTimer`, `hauntEndTimer`,
// `hauntDispatched`, `queuedHauntingPopup` and `hauntSuspended`.

#include <memory>

#include "platform/value/value.h"

namespace data::models {

class modelEgg;
class modelHouse;
class modelOwner;
class modelStore;
class modelUser;

// The process-wide table (an empty map at first use).
platform::Value appSession();
// A fresh, empty table (tests; clearing the player's data).
void resetAppSession();

// Shorthands over the owner and the table; null / false without them.
std::shared_ptr<modelStore> sessionStore();
std::shared_ptr<modelUser> sessionUser();
std::shared_ptr<modelHouse> sessionHouse();
bool isVisiting();
// Whether the session user's first-run tutorial is over (its flag "tutAll" is "done").
bool tutorialDone();
// An analytics event through the owner (nothing without one).
void analytics(const std::string& event, const platform::Value& fields = {});

}  // namespace data::models
