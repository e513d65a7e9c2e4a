// The tutorial engine's parts behind the tutorial add-on's hooks, set when the game library loads
// (every program links the whole library), so the add-on has its rules before anything makes it.

#include <vector>

#include "framework/qvl1000/qvGlobals.h"
#include "game/addons/addonTutorial.h"
#include "game/context.h"
#include "game/comps/loads/eggload.h"
#include "game/tutorial/objectpaths.h"
#include "game/tutorial/tutorialactions.h"
#include "game/tutorial/tutorialconditions.h"
#include "game/tutorial/tutorialobjects.h"
#include "game/tutorial/tutorialrules.h"
#include "game/widgets/button.h"
#include "game/widgets/glowingcircle.h"
#include "game/widgets/infobubble.h"

namespace tutorial {
namespace {

using platform::Value;

std::shared_ptr<tutorialobjects> shownSet() { return qvl1000::global("gTutorialObjects").as<tutorialobjects>(); }

const bool installed = [] {
    auto& e = addons::addonTutorial::engine();
    e.objectsGroup = []() -> platform::GroupPtr {
        auto objects = tutorialobjects::load();
        return objects ? objects->group : nullptr;
    };
    e.gameRules = [] { return tutorialrules::rules(); };
    e.testConditions = [](addons::addonTutorial& engine, const Value& rule, const Value& event) {
        return testConditions(engine, rule, event);
    };
    e.playSteps = [](const Value& steps) { tutorialactions::playSteps(steps); };
    e.displayOf = [](const Value& thing) { return displayOf(thing); };
    e.shownObjects = [] {
        std::vector<Value> shown;
        auto set = shownSet();
        if (!set) return shown;
        shown = {valueOf(set->pointer),
                 valueOf(set->gesture),
                 Value(std::static_pointer_cast<platform::Object>(set->zaru)),
                 Value(std::static_pointer_cast<platform::Object>(set->infoBubble)),
                 Value(std::static_pointer_cast<platform::Object>(set->zaruBubble)),
                 Value(std::static_pointer_cast<platform::Object>(set->zaruBubbleButton)),
                 Value(std::static_pointer_cast<platform::Object>(set->glowingCircle))};
        return shown;
    };
    // The ring lets go of itself only when its own group is removed, not an ancestor.
    e.releaseObjects = [] {
        if (auto set = shownSet())
            if (set->glowingCircle && set->glowingCircle->group) set->glowingCircle->group->removeSelf();
    };
    e.eggLoadLayer = []() -> platform::DisplayObjectPtr {
        auto app = game::context();
        return app && app->eggload ? app->eggload->ui : nullptr;
    };
    return true;
}();

}  // namespace
}  // namespace tutorial
