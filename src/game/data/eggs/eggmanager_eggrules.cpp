// The egg rules the manager's checks use by default: the egg model's own status, sickness and
// report-card operations. Tests replace them to see exactly what a check decided.

#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"

namespace data {

using models::modelEgg;

eggmanager::EggRules eggmanager::defaultEggRules() {
    EggRules r;
    r.goFeral = [](modelEgg& egg) { egg.goFeral(); };
    r.goPreFeral = [](modelEgg& egg) { egg.goPreFeral(); };
    r.die = [](modelEgg& egg) { egg.die(); };
    r.tallyGrades = [](modelEgg& egg) { egg.tallyGrades(); };
    r.feralChance = [](const modelEgg& egg) { return egg.getFeralChance(); };
    r.setSickness = [](modelEgg& egg, const std::string& id) { egg.setSickness(id); };
    r.removeSickness = [](modelEgg& egg) { egg.removeSickness(); };
    r.isCurrentOwner = [](const modelEgg& egg) { return egg.isCurrentOwner(); };
    return r;
}

}  // namespace data
