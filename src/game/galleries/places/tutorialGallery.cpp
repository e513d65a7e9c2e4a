/*
 * Plays a sample tutorial step through the real tutorial engine. play draws a button with a tap
 * counter, stores the button, makes sure the rule is registered and then dispatches the rule's
 * event. The engine answers by running entrance, which schedules the arrival, bubble and ring by
 * delays, and later hideAll through the rule's finished callback. The button is shared through a
 * weak static, since the rule outlives any one showing of the stage.
 */
#include "game/galleries/places/tutorialGallery.h"

#include <memory>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonTutorial.h"
#include "game/tutorial/tutorialactions.h"
#include "game/tutorial/tutorialobjects.h"
#include "game/util/l10n.h"
#include "game/galleries/galleryStage.h"
#include "game/galleries/vDevGallery.h"
#include "game/widgets/glowingcircle.h"
#include "game/widgets/infobubble.h"
#include "platform/display/display.h"
#include "platform/display/textobject.h"

namespace game::views::tutorialGallery {

using platform::tbl;
using platform::Value;

namespace {

constexpr const char* kPage = "Strips";
constexpr const char* kEvent = "evtGalleryZaruEntrance";

// The sample's button, kept while its stage shows.
std::weak_ptr<platform::DisplayObject>& button() {
    // Weak, so the static does not keep a removed button alive; entrance gives up when it has
    // expired.
    static std::weak_ptr<platform::DisplayObject> b;
    return b;
}

Value obj(const std::shared_ptr<platform::Object>& o) { return o ? Value(o) : Value(); }

void act(const std::string& verb, Value options) { tutorial::tutorialactions::call(verb, options); }

void entrance() {
    auto set = tutorial::tutorialobjects::load();
    auto b = button().lock();
    if (!set || !b) return;
    const auto& as = AS();
    set->zaru->group->setPosition(as.w25, as.h80);
    // An earlier run ends with hideAll fading this same group out, so visibility and alpha are
    // restored first.
    set->zaru->group->setVisible(true);
    set->zaru->group->setAlpha(1);
    act("lockControls", tbl());
    const double length = set->zaru->playIntroSequence(0.2);
    // Everything that follows the arrival counts from here. If the sequence took 1.5 seconds, the
    // bubble and ring would come at 1.7, the controls at 2.0 and the final wait would end at 7.7.
    const double after = 0.2 + length;
    set->zaruBubble->setText(tbl({{"text", L("TUTORIAL_SAMPLE_ZARU")}, {"width", 300}, {"fontSize", 24}}));
    act("show", tbl({{"object", obj(set->zaruBubble)}, {"position", tbl({{"x", as.w50}, {"y", as.h25}})}, {"delay", after}}));
    // Sized at once, before the delayed show: a button of 170 by 72 gets a ring of 221 by 115.2.
    act("setSize", tbl({{"object", obj(set->glowingCircle)}, {"size", tbl({{"width", b->contentWidth() * 1.3}, {"height", b->contentHeight() * 1.6}})}, {"time", 0}}));
    act("show", tbl({{"object", obj(set->glowingCircle)}, {"position", tutorial::valueOf(b)}, {"delay", after}}));
    act("unlockControls", tbl({{"delay", after + 0.3}}));
    act("wait", tbl({{"delay", after + 6}}));
}

void hideAll() {
    auto set = tutorial::tutorialobjects::load();
    if (!set) return;
    const Value objects[] = {obj(set->zaruBubble), obj(set->glowingCircle), tutorial::valueOf(set->zaru->group)};
    for (const Value& o : objects)
        act("hide", tbl({{"object", o}, {"time", 0.2}}));
}

void ensureRule() {
    auto app = game::context();
    if (!app || !app->tutorial) return;
    // Looks in the engine's own list, so repeated plays do not register a second rule that would
    // run the entrance twice.
    for (const auto& e : app->tutorial->handlers)
        if (e->name() == kRule) return;
    Value rule = tbl({{"name", kRule}, {"event", kEvent}, {"cancelEvent", "evtViewOpened"}});
    rule.set("action", platform::fn([](const platform::Args&) -> Value {
                 entrance();
                 return {};
             }));
    rule.set("finished", platform::fn([](const platform::Args&) -> Value {
                 hideAll();
                 return {};
             }));
    app->tutorial->registerHandlers(platform::arr({rule}));
}

}  // namespace

void play() {
    auto g = galleryStage::stage();
    if (!g) return;
    const auto& as = AS();
    auto b = platform::display::newRoundedRect(g, as.w75, as.h70, 170, 72, 18);
    b->setFillColor(0.98, 0.72, 0.2);
    auto label = platform::display::newText(g, L("TUTORIAL_SAMPLE_BUTTON"), as.w75, as.h70, "AndesExtraBold", 30);
    label->setAnchor(0.5, 0.5);
    label->setFillColor(0.243, 0.192, 0.467);
    auto taps = platform::display::newText(g, util::formatv(L("TUTORIAL_SAMPLE_TAPS"), 0), as.w75, as.h85,
                                           "AndesExtraBold", 24);
    taps->setAnchor(0.5, 0.5);
    taps->setFillColor(1, 1, 1);
    // Shared, so the number lives as long as the listener that counts with it.
    auto count = std::make_shared<int>(0);
    std::weak_ptr<platform::TextObject> wt = taps;
    b->addEventListener("touch", [count, wt](const Value& e) -> Value {
        if (e["phase"] != Value("began")) return true;
        ++*count;
        if (auto t = wt.lock()) t->setText(util::formatv(L("TUTORIAL_SAMPLE_TAPS"), *count));
        return true;
    });
    // Must come before the event is dispatched, because entrance reads the button from here.
    button() = b;
    ensureRule();
    // Without a tutorial engine no rule answers this, and the stage just shows a button that
    // counts taps.
    platform::runtime().dispatchEvent(tbl({{"name", kEvent}}));
}

void addGalleryRows() { vDevGallery::addRow(kPage, "Tutorial entrance", play); }

}  // namespace game::views::tutorialGallery
