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
#include "game/services/transitions.h"
#include "platform/core/engine.h"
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
    // The hint's pointing finger gives a press's nod (else his bubble, else his bust): the player
    // sees where the hint wants the tap instead of a tap that did nothing.
    e.heldPress = [] {
        auto set = shownSet();
        if (!set) return;
        auto shown = [](const platform::DisplayObjectPtr& d) { return d && d->isVisible() && d->alpha() > 0.5 ? d : nullptr; };
        platform::DisplayObjectPtr d = shown(set->gesture);
        if (!d && set->zaruBubble) d = shown(set->zaruBubble->ui());
        if (!d && set->zaru) d = shown(set->zaru->group);
        // One nod at a time, from the scale it rests at.
        static platform::TransitionHandle nod;
        if (!d || (nod && platform::engine().transitions.isActive(nod))) return;
        const double sx = d->xScale(), sy = d->yScale();
        auto& tr = platform::engine().transitions;
        platform::TransitionOptions press = util::transitions::timed(util::transitions::kPressTime);
        press.onComplete = [sx, sy](const platform::TweenablePtr& o) {
            nod = platform::engine().transitions.to(o, {{"xScale", sx}, {"yScale", sy}},
                                                    util::transitions::timed(util::transitions::kReleaseTime));
        };
        nod = tr.to(std::static_pointer_cast<platform::Tweenable>(d), {{"xScale", sx * util::transitions::kPressedScale},
                                                                       {"yScale", sy * util::transitions::kPressedScale}},
                    std::move(press));
    };
    e.eggLoadLayer = []() -> platform::DisplayObjectPtr {
        auto app = game::context();
        return app && app->eggload ? app->eggload->ui : nullptr;
    };
    return true;
}();

}  // namespace
}  // namespace tutorial
