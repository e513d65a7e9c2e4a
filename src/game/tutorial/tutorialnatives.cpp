/*
 * Supplies extra steps for the tutorial rules, registered by name through install() and all
 * sharing one signature, of which only the second value, the step's options, is ever read. The
 * steps keep no state here: each looks up the tutorial objects, the game context or the view when
 * it runs, and returns quietly if what it needs is absent. Changes to the bubble, the ring and the
 * truck's visit go through the verb table, while tracking, effects and the scene's own machine are
 * reached directly.
 */
#include "game/tutorial/tutorialnatives.h"

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/addons/addonDisplayEffects.h"
#include "game/addons/addonObjectTracking.h"
#include "game/addons/addonTutorial.h"
#include "game/comps/stores/storeDelivery.h"
#include "game/tutorial/objectpaths.h"
#include "game/tutorial/tBackyard.h"
#include "game/tutorial/tutorialactions.h"
#include "game/tutorial/tutorialobjects.h"
#include "game/tutorial/tutorialrules.h"
#include "game/addons/push.h"
#include "game/views/nhood/vBackyard.h"
#include "game/widgets/glowingcircle.h"
#include "game/widgets/infobubble.h"

namespace tutorial::tutorialnatives {

using platform::tbl;
using platform::Value;

namespace {

// Null counts as not shown, and so does an object still flagged visible whose alpha is 0.
bool shown(const platform::DisplayObjectPtr& o) { return o && o->isVisible() && o->alpha() > 0; }

void registerForNotifications(const Value&, const Value&) {
    Log::debug("RegisterForNotifications");
    if (auto app = game::context(); app && app->push) app->push->RegisterForNotifications();
}

// The two bubbles exclude each other here: while the one with the button is on screen, the plain
// one stays as it is.
void reshowSpeechBubble(const Value&, const Value&) {
    auto objects = tutorialobjects::load();
    if (!objects || !objects->zaruBubble) return;
    if (objects->zaruBubbleButton && shown(objects->zaruBubbleButton->ui())) return;
    tutorialactions::call("show", tbl({{"object", Value(objects->zaruBubble)}, {"time", 0}}));
}

// Only a width is given, so the height has to follow from the kept aspect ratio. The delay is
// handed on to the verb, but the ring's existence is tested now, not when the delay ends.
void ringImageWidth(const Value&, const Value& o) {
    auto objects = tutorialobjects::load();
    if (!objects || !objects->glowingCircle || !objects->glowingCircle->path) return;
    tutorialactions::call("setSize", tbl({{"object", valueOf(objects->glowingCircle->path)},
                                          {"size", tbl({{"width", o["width"]}})},
                                          {"retainAspectRatio", true},
                                          {"delay", o["delay"]},
                                          {"time", 0}}));
}

void gestureUnfollow(const Value&, const Value&) {
    auto objects = tutorialobjects::load();
    auto app = game::context();
    if (objects && objects->gesture && app && app->tracking) app->tracking->remove(objects->gesture);
}

void deliverPackages(const Value&, const Value&) {
    // This call comes first and its count decides on the visit: with 0 no truck appears. The macro
    // may still give up, for instance without a house, and that undoes nothing done here.
    if (comps::storeDelivery::deliverWaitingPackages() == 0) return;
    // The truck's macro reads the neighbourhood's world group and house as fields of a record (a
    // scene object has no fields of its own to index).
    tutorialactions::call("showRaVudezMailTruck",
                          tbl({{"view", tbl({{"gui", resolveObjectPath("view.gui")}, {"houseObj", resolveObjectPath("view.houseObj")}})}}));
}

void clearMailTruck(const Value&, const Value&) {
    auto app = game::context();
    if (!app || !app->displayeffects) return;
    // Cancelled before the truck is looked up, so the trail ends even when the truck has already
    // gone.
    app->displayeffects->CancelGroup("showRaVudezMailTruck", "sparkle");
    const Value truck = resolveObjectPath("view.mailtruck");
    if (truck.isNil()) return;
    // The hover goes before the truck does, so the effect is not left moving a removed object. The
    // macro's own last step tests for a truck removed early.
    app->displayeffects->CancelGroup("showRaVudezMailTruck", "hover");
    if (auto d = displayOf(truck)) d->removeSelf();
}

// The shown scene's first-run machine ends (the backyard's leads to the nursery).
void endSceneTutorial() {
    auto app = game::context();
    if (!app || !app->currentView) return;
    // Only a backyard with a running machine is affected; in other views the button just cancels
    // the rule.
    if (auto yard = std::dynamic_pointer_cast<game::views::vBackyard>(app->currentView); yard && yard->tut) {
        if (auto machine = std::dynamic_pointer_cast<tBackyard>(yard->tut)) machine->thend(true);
    }
}

void buttonBubbleEndsTutorial(const Value&, const Value& o) {
    auto objects = tutorialobjects::load();
    if (!objects || !objects->zaruBubbleButton) return;
    // Copied out as a string because the handler runs at a later tap, when it can no longer count
    // on this step's options.
    const std::string rule = o["rule"].toString("");
    objects->zaruBubbleButton->setButton(tbl({{"onRelease", platform::fn([rule](const platform::Args&) -> Value {
                                                   endSceneTutorial();
                                                   if (auto app = game::context(); app && app->tutorial) app->tutorial->cancel(rule);
                                                   return {};
                                               })}}));
}

}  // namespace

// The functions above are local to this unit, so a step can be reached by rules only through its
// name here.
void install() {
    using tutorialrules::registerNativeStep;
    registerNativeStep("registerForNotifications", registerForNotifications);
    registerNativeStep("reshowSpeechBubble", reshowSpeechBubble);
    registerNativeStep("ringImageWidth", ringImageWidth);
    registerNativeStep("gestureUnfollow", gestureUnfollow);
    registerNativeStep("deliverPackages", deliverPackages);
    registerNativeStep("clearMailTruck", clearMailTruck);
    registerNativeStep("buttonBubbleEndsTutorial", buttonBubbleEndsTutorial);
}

}  // namespace tutorial::tutorialnatives
