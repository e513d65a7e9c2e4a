// The egg rules the manager's checks use by default. The egg model's status, sickness and
// report-card operations belong to the egg; these defaults change only what the checks need of
// the record and log the rest, so the checks run before those operations are bound here.

#include "Lumarind/lmLog.h"
#include "data/eggmanager.h"
#include "data/models/modelEgg.h"
#include "data/models/modelUser.h"

namespace data {

using models::modelEgg;
using platform::Value;

eggmanager::EggRules eggmanager::defaultEggRules() {
    EggRules r;
    r.goFeral = [](modelEgg& egg) { Log::debug("EGG RULES: no goFeral for [{}]", egg._id); };
    r.goPreFeral = [](modelEgg& egg) { Log::debug("EGG RULES: no goPreFeral for [{}]", egg._id); };
    r.die = [](modelEgg& egg) { Log::debug("EGG RULES: no die for [{}]", egg._id); };
    r.tallyGrades = [](modelEgg& egg) { Log::debug("EGG RULES: no tallyGrades for [{}]", egg._id); };
    r.feralChance = [](const modelEgg&) { return 0.0; };
    r.setSickness = [](modelEgg& egg, const std::string& id) {
        Log::debug("EGG RULES: no setSickness ({}) for [{}]", id, egg._id);
    };
    r.removeSickness = [](modelEgg& egg) { Log::debug("EGG RULES: no removeSickness for [{}]", egg._id); };
    // A shared egg is the player's while its current owner is the session user.
    r.isCurrentOwner = [](const modelEgg& egg) {
        auto o = models::owner();
        auto user = o ? o->sessionUser() : nullptr;
        return user && egg.data["currentOwner"].isString() && egg.data["currentOwner"].str() == user->_id;
    };
    return r;
}

}  // namespace data
