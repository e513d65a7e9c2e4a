/*
 * Runs the train overlay as a small state machine over one static State and an active flag. start
 * raises the flag, builds the group on a 1 ms timer and reports through shown; stop lowers the
 * flag, fades the group out and destroys it on a 150 ms timer. The callbacks of the stored timers
 * clear their own handle first, so a non-null handle means that step is still to come. The
 * backdrop outlives the group and is only hidden between trips.
 */
#include "game/comps/trainLoad.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/Application.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonNestara.h"
#include "game/art/sheets.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/image.h"
#include "platform/display/shapes.h"
#include "platform/display/sprite.h"

namespace comps::trainLoad {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

struct State {
    platform::RectObjectPtr backdrop;
    platform::GroupPtr group;
    platform::DisplayObjectPtr sky, train;
    platform::TimerHandle build, shownTimer, end;
};

State& st() {
    static State s;
    return s;
}

bool& active() {
    static bool on = false;
    return on;
}

// Keeps the local flag and the addon's in step; without an app or addon only the local one
// changes.
void setActive(bool on) {
    active() = on;
    if (auto app = game::APP(); app && app->nestara) app->nestara->isTrainAnimActive = on;
}

// Looks at the addon's flag too, so a train animation marked there without going through start
// also counts as running.
bool overlayRuns() {
    auto app = game::APP();
    return active() || (app && app->nestara && app->nestara->isTrainAnimActive);
}

void swallow(const platform::DisplayObjectPtr& o) {
    o->addEventListener("touch", [](const Value&) { return Value(true); });
    o->addEventListener("tap", [](const Value&) { return Value(true); });
}

// Copes with either piece still being in place: the backdrop is reused until it is removed, and a
// group that still stands is kept as it is.
void makeGroup() {
    auto& s = st();
    auto& as = AS();
    if (!s.backdrop || s.backdrop->isRemoved()) {
        s.backdrop = disp::newRect(nullptr, as.content.centerX, as.content.centerY, as.width * 3, as.height * 3);
        s.backdrop->setFillColor(0, 0, 0, 0.03);
        swallow(s.backdrop);
    }
    s.backdrop->setVisible(true);
    s.backdrop->toFront();
    if (s.group && !s.group->isRemoved()) return;
    s.group = disp::newGroup(nullptr);
    s.group->name = "trainGroup";
    swallow(s.group);
    if (auto sky = disp::newImage(s.group, "art/neighborhood/weather/day_sky.jpg")) {
        // Moves the sky by half the top offset: a screen.top of -60 puts it 30 higher than the
        // content's centre.
        sky->setPosition(as.content.centerX, as.content.centerY + as.screen.top / 2);
        swallow(sky);
        s.sky = sky;
    }
    if (auto sheet = art::newSheet("art/menus/social/loading_train")) {
        auto sprite = disp::newSprite(s.group, sheet, tbl({{"name", "trainloading"}, {"start", 1}, {"count", 10}, {"time", 667}, {"loopCount", 0}}));
        if (sprite) {
            sprite->setPosition(as.content.centerX, as.content.centerY);
            sprite->setScale(619.0 / 512.0, 619.0 / 512.0);
            s.train = sprite;
        }
    } else {
        Log::error("trainLoad: the train's sheet is missing");
    }
}

void destroy() {
    auto& s = st();
    if (s.group && !s.group->isRemoved()) s.group->removeSelf();
    s.group = nullptr;
    s.sky = nullptr;
    s.train = nullptr;
}

void fade(const platform::DisplayObjectPtr& o, double alpha, double ms) {
    platform::TransitionOptions t;
    t.time = ms;
    platform::engine().transitions.to(o, {{"alpha", alpha}}, t);
}

// Takes the handle by reference to null it as well, since stop reads a non-null build as a group
// not built yet.
void cancel(platform::TimerHandle& h) {
    if (h) platform::engine().timers.cancel(h);
    h = nullptr;
}

}  // namespace

void start(std::function<void()> shown) {
    auto& s = st();
    if (overlayRuns()) {
        platform::engine().timers.performWithDelay(10, [shown](const Value&) {
            if (shown) shown();
        });
    } else {
        if (auto app = game::APP(); app && app->isLoading()) app->hideLoad();
        if (s.backdrop && !s.backdrop->isRemoved()) s.backdrop->setVisible(true);
        setActive(true);
        // A start within 150 ms of a stop drops the pending teardown, and makeGroup then finds the
        // old group still standing and reuses it.
        cancel(s.end);
        s.build = platform::engine().timers.performWithDelay(1, [shown](const Value&) {
            auto& s = st();
            s.build = nullptr;
            makeGroup();
            s.group->setVisible(true);
            s.group->setAlpha(1);
            // Raised after makeGroup has brought the backdrop forward, so the group lies above it.
            s.group->toFront();
            if (s.sky) s.sky->setAlpha(1);
            if (s.train) {
                s.train->setAlpha(0);
                fade(s.train, 1, 500);
                if (auto sprite = std::dynamic_pointer_cast<platform::SpriteObject>(s.train)) sprite->play();
            }
            if (auto& audio = addons::addonAudio::service()) {
                audio->loadStream("train");
                audio->play("train", tbl({{"channel", kChannel}, {"loops", -1}, {"fadein", 300}}));
            }
            // Set from inside the build callback, so shown comes about 501 ms after start, as the
            // train's fade ends.
            s.shownTimer = platform::engine().timers.performWithDelay(500, [shown](const Value&) {
                st().shownTimer = nullptr;
                if (shown) shown();
            });
        });
    }
    platform::runtime().dispatchEvent(tbl({{"name", "evtLoadingStarted"}}));
}

void stop(std::function<void()> done) {
    auto& s = st();
    setActive(false);
    if (s.backdrop && !s.backdrop->isRemoved()) s.backdrop->setVisible(false);
    // Stopped before it was built: the build never comes, the caller still hears the end.
    if (s.build) {
        cancel(s.build);
        if (done) done();
        return;
    }
    // With no group to fade, done runs at once, before stop returns.
    if (!s.group || s.group->isRemoved()) {
        if (done) done();
        return;
    }
    if (s.train) fade(s.train, 0, 50);
    if (s.sky) fade(s.sky, 0, 150);
    if (auto& audio = addons::addonAudio::service()) audio->fadeOut(tbl({{"channel", kChannel}, {"time", 150}}));
    cancel(s.end);
    // The wait matches the longer fade, the sky's 150 ms, so the group is not removed halfway
    // through it. The flag is read again when the timer fires, so an overlay that is active by
    // then keeps its group.
    s.end = platform::engine().timers.performWithDelay(150, [done](const Value&) {
        st().end = nullptr;
        if (!active()) destroy();
        if (done) done();
    });
}

// Reads the local flag only, so it can be false while overlayRuns is true through the addon's
// flag.
bool running() { return active(); }
platform::GroupPtr group() { return st().group; }
platform::DisplayObjectPtr train() { return st().train; }

}  // namespace comps::trainLoad
