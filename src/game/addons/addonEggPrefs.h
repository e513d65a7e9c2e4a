#pragma once
// The egg-request service (`addonEggPrefs`): its apply installs the service on the egg manager
// (the manager keeps it as `eggPrefs`), which calls updateCheckRequests on its frame check and
// expirePreference when an egg leaves the nursery with a request.
//
// Requests live in the egg record's `request` {name, kind, trigger, expiry, lastTime, count, ...};
// a request is active while it has both a name and a kind. Here: the end of a request (expired or
// dismissed) and the check that ends requests whose expiry has passed. The choice of new requests,
// tantrums and the costs of a dismissal come with the needs simulation.

#include <map>
#include <memory>
#include <string>

#include "platform/core/timer.h"
#include "framework/qvl1000/qvClassBase.h"

namespace data::models {
class modelEgg;
class modelOwner;
}

namespace addons {

class addonEggPrefs : public qvl1000::qvClassBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.addons.addonEggPrefs";
    static constexpr const char* kExpiredEvent = "evtEggPrefExpired";

    static std::shared_ptr<addonEggPrefs> create(const platform::Value& options = {}) {
        return make<addonEggPrefs>(options);
    }
    const char* typeName() const override { return "addonEggPrefs"; }

    // Installs the service on the manager (manager.eggPrefs) and returns it.
    static std::shared_ptr<addonEggPrefs> apply(const std::shared_ptr<data::models::modelOwner>& manager);

    std::map<std::string, platform::TimerHandle> timers;  // egg id -> timer of its request's expiry
    bool paused = false;

    // The periodic check: for each egg of the manager, a request whose expiry lies before now ends
    // (not dismissed). Nothing while paused or while a visit runs.
    void updateCheckRequests();
    // Ends the egg's pending request without fulfilment: its timer goes, "evtEggPrefExpired"
    // {egg, eggid, dismissed, request} is dispatched before the record is cleared, then the
    // request is reset.
    void expirePreference(const std::shared_ptr<data::models::modelEgg>& egg, double time = 0, bool dismissed = false);
    // One timer per egg with a pending request, from the stored expiries (resume); and all of them
    // cancelled (suspend).
    void createPreferencesTimers();
    void cancelPreferencesTimers();

protected:
    void teardown() override { cancelPreferencesTimers(); }

private:
    std::weak_ptr<data::models::modelOwner> manager_;
};

}  // namespace addons
