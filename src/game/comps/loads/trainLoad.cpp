/*
 * Runs the train overlay as a chain of short timers over one shared state. start() builds the
 * group a moment later and fades the train in; startTicket() builds the same group but plays the
 * ticket first, and skipTicket() then hands over to the train. stop() fades everything out and
 * destroys the group, while the backdrop is only hidden and used again. The active flag is set
 * before the build and cleared before the fade-out, so it tells whether the overlay is wanted, not
 * whether it can be seen.
 */
#include "game/comps/loads/trainLoad.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/online/addonNestara.h"
#include "game/art/sheets.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/services/namedPopups.h"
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

// Shared by the ticket's sequence and the timer that ends it, so the train takes over as the last
// frame is done: 34 frames in 1417 ms, about 42 ms each.
constexpr double kTearMs = 1417;

// A timer handle is set only while its step is pending, and each callback clears its own first. A
// set build handle therefore means that the group for this run is not built yet.
struct State {
    platform::RectObjectPtr backdrop;
    platform::GroupPtr group;
    platform::DisplayObjectPtr sky, train, ticket, sparkle;
    platform::TimerHandle build, shownTimer, end, sparkleTimer, tearTimer;
    std::function<void()> torn;
};

State& st() {
    static State s;
    return s;
}

// Kept apart from the online addon's flag, so the overlay knows its own state even when there is
// no addon.
bool& active() {
    static bool on = false;
    return on;
}

void setActive(bool on) {
    active() = on;
    if (auto app = game::context(); app && app->nestara) app->nestara->isTrainAnimActive = on;
}

// The addon's flag is also set by the cloud overlay, so a start during the clouds does not put a
// second overlay over them.
bool overlayRuns() {
    auto app = game::context();
    return active() || (app && app->nestara && app->nestara->isTrainAnimActive);
}

// Touch and tap are separate events, so both need a listener that reports them as handled.
void swallow(const platform::DisplayObjectPtr& o) {
    o->addEventListener("touch", [](const Value&) { return Value(true); });
    o->addEventListener("tap", [](const Value&) { return Value(true); });
}

// A centred sprite of the overlay, hidden until its turn; null without its sheet (logged).
platform::DisplayObjectPtr sprite(const platform::GroupPtr& g, const char* table, const char* name, int count, double ms,
                                  int loops, double scale) {
    auto sheet = art::newSheet(table);
    auto sp = sheet ? disp::newSprite(g, sheet, tbl({{"name", name}, {"start", 1}, {"count", count}, {"time", ms}, {"loopCount", loops}}))
                    : nullptr;
    if (!sp) {
        Log::error("trainLoad: no sprite {}", name);
        return nullptr;
    }
    auto& as = AS();
    sp->setPosition(as.content.centerX, as.content.centerY);
    sp->setScale(scale, scale);
    sp->setVisible(false);
    return sp;
}

// Callers bring the group to the front after this, which puts it above the backdrop raised here. A
// group that still exists is kept with its sprites as they were left, as happens when a start cuts
// a stop's fade short.
void makeGroup() {
    auto& s = st();
    auto& as = AS();
    if (!s.backdrop || s.backdrop->isRemoved()) {
        // The backdrop is a layer of its own, not a child of the group, so destroy() does not
        // remove it.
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
        sky->setPosition(as.content.centerX, as.content.centerY + as.screen.top / 2);
        swallow(sky);
        s.sky = sky;
    }
    // Back to front: sparkle, ticket, train.
    s.sparkle = sprite(s.group, "art/menus/social/sparkle_spritesheet", "ticketsparkle", 13, 542, 1, 2);
    s.ticket = sprite(s.group, "art/menus/social/ticketsolo_spritesheet", "ticketrip", 34, kTearMs, 1, 2);
    s.train = sprite(s.group, "art/menus/social/loading_train", "trainloading", 10, 667, 0, 619.0 / 512.0);
    if (s.train) s.train->setVisible(true);
}

// Removing the group takes its children along, so their pointers are dropped too; timers that fire
// later find null and do nothing.
void destroy() {
    auto& s = st();
    if (s.group && !s.group->isRemoved()) s.group->removeSelf();
    s.group = nullptr;
    s.sky = nullptr;
    s.train = nullptr;
    s.ticket = nullptr;
    s.sparkle = nullptr;
}

// Starts from the object's present alpha, so callers that need a full fade-in set it to 0 first.
void fade(const platform::DisplayObjectPtr& o, double alpha, double ms) {
    platform::TransitionOptions t;
    t.time = ms;
    platform::engine().transitions.to(o, {{"alpha", alpha}}, t);
}

// Takes the handle by reference so that the stored one becomes null; a null handle is accepted.
void cancel(platform::TimerHandle& h) {
    if (h) platform::engine().timers.cancel(h);
    h = nullptr;
}

}  // namespace

void start(std::function<void()> shown) {
    auto& s = st();
    if (overlayRuns()) {
        // The overlay already showing serves this caller as well; the callback still comes later,
        // never from inside start().
        platform::engine().timers.performWithDelay(10, [shown](const Value&) {
            if (shown) shown();
        });
    } else {
        if (auto app = game::context(); app && app->isLoading()) app->hideLoad();
        // A backdrop left from an earlier run blocks touches at once, before the build timer
        // fires.
        if (s.backdrop && !s.backdrop->isRemoved()) s.backdrop->setVisible(true);
        // Set before the delayed build, so a second start() in between sees an overlay running.
        setActive(true);
        // A stop still fading would otherwise go on to its end step; without it the old group
        // stays and makeGroup() uses it again.
        cancel(s.end);
        s.build = platform::engine().timers.performWithDelay(1, [shown](const Value&) {
            auto& s = st();
            s.build = nullptr;
            makeGroup();
            s.group->setVisible(true);
            s.group->setAlpha(1);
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
            // Matches the train's 500 ms fade, so the caller hears about 501 ms after start(),
            // with the train fully opaque.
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
    // Cleared first, so a start() during the fade-out raises the overlay anew instead of counting
    // on one that is leaving.
    setActive(false);
    if (s.backdrop && !s.backdrop->isRemoved()) s.backdrop->setVisible(false);
    // Stopped before it was built: the build never comes, the caller still hears the end.
    if (s.build) {
        cancel(s.build);
        if (done) done();
        return;
    }
    // Nothing to fade, so done runs before stop() returns; with a group it comes 150 ms later.
    if (!s.group || s.group->isRemoved()) {
        if (done) done();
        return;
    }
    if (s.train) fade(s.train, 0, 50);
    if (s.sky) fade(s.sky, 0, 150);
    if (auto& audio = addons::addonAudio::service()) audio->fadeOut(tbl({{"channel", kChannel}, {"time", 150}}));
    cancel(s.end);
    // As long as the sky's and the sound's fades; the train is gone after 50 ms. The active check
    // keeps a group that a newer run has claimed.
    s.end = platform::engine().timers.performWithDelay(150, [done](const Value&) {
        st().end = nullptr;
        if (!active()) destroy();
        if (done) done();
    });
}

// A missing user and a refused ticket end alike: the shop popup opens and the answer is false.
bool tryToUseTicket() {
    auto user = data::models::sessionUser();
    if (user && user->useTicket()) return true;
    util::namedPopups::open("storepurchase", tbl({{"iap", tbl({{"id", data::models::modelUser::kTicketsProduct}})}}));
    return false;
}

bool startTicket(std::function<void()> torn) {
    // Asked before anything is touched, so a refusal leaves the overlay as it was and torn is
    // never called.
    if (!tryToUseTicket()) return false;
    auto& s = st();
    if (auto app = game::context(); app && app->isLoading()) app->hideLoad();
    if (s.backdrop && !s.backdrop->isRemoved()) s.backdrop->setVisible(true);
    setActive(true);
    cancel(s.end);
    // Kept in the state rather than in a timer's capture, because skipTicket() can be reached by
    // several ways and whichever comes first must run it.
    s.torn = std::move(torn);
    s.build = platform::engine().timers.performWithDelay(1, [](const Value&) {
        auto& s = st();
        s.build = nullptr;
        makeGroup();
        s.group->setVisible(true);
        s.group->setAlpha(1);
        s.group->toFront();
        if (s.train) s.train->setVisible(false);
        if (s.sky) {
            s.sky->setAlpha(0);
            fade(s.sky, 1, 1417);
        }
        auto sprite = std::dynamic_pointer_cast<platform::SpriteObject>(s.ticket);
        // Without a ticket sprite there is no tear to wait for; skipTicket() finds the ticket null
        // and runs torn straight away.
        if (!sprite) {
            skipTicket(true);
            return;
        }
        sprite->setVisible(true);
        sprite->play();
        // The tear's sequence time: then the train.
        s.tearTimer = platform::engine().timers.performWithDelay(kTearMs, [](const Value&) {
            st().tearTimer = nullptr;
            skipTicket();
        });
        // The sparkle's sequence lasts 542 ms, and 875 + 542 = 1417, so it finishes together with
        // the tear.
        s.sparkleTimer = platform::engine().timers.performWithDelay(875, [](const Value&) {
            auto& s = st();
            s.sparkleTimer = nullptr;
            // Hidden means that the ticket was skipped, null that the group is gone; either way
            // the sparkle and its sound are left out.
            if (!s.ticket || !s.ticket->isVisible()) return;
            if (auto sp = std::dynamic_pointer_cast<platform::SpriteObject>(s.sparkle)) {
                sp->setVisible(true);
                sp->play();
            }
            if (auto& audio = addons::addonAudio::service()) {
                audio->loadSound("ticket");
                audio->play("ticket", tbl({{"channel", audio->findFreeGlobalSfxChannel()}}));
            }
        });
    });
    return true;
}

// Ends the ticket part, either when the tear timer fires or early. The ticket's visibility marks
// that part as running: the first call hides it, so a repeated call stops at the check and neither
// restarts the train nor runs torn again.
void skipTicket(bool skipFade) {
    auto& s = st();
    // Suspended before the group was built: build it now, then skip.
    if (s.build && skipFade) {
        cancel(s.build);
        makeGroup();
        s.group->setVisible(true);
        // The check below lets only a visible ticket through, so it is shown here for a moment and
        // hidden again in the same call.
        if (s.ticket) s.ticket->setVisible(true);
    }
    if (!s.group || s.group->isRemoved() || !s.ticket || !s.ticket->isVisible()) {
        if (s.group && !s.ticket && s.torn) {
            auto torn = std::move(s.torn);
            s.torn = nullptr;
            torn();
        }
        return;
    }
    cancel(s.sparkleTimer);
    cancel(s.tearTimer);
    s.ticket->setVisible(false);
    if (s.sparkle) s.sparkle->setVisible(false);
    if (s.sky) {
        // A sky fade still running would write its own alpha over the full value set next.
        platform::engine().transitions.cancel(s.sky);
        s.sky->setAlpha(1);
    }
    if (s.train) {
        s.train->setVisible(true);
        // With skipFade the train is opaque at once; otherwise it starts clear and comes up in 300
        // ms.
        s.train->setAlpha(skipFade ? 1 : 0);
        if (!skipFade) fade(s.train, 1, 300);
        if (auto sprite = std::dynamic_pointer_cast<platform::SpriteObject>(s.train)) sprite->play();
    }
    if (auto& audio = addons::addonAudio::service()) {
        audio->loadStream("train");
        audio->play("train", tbl({{"channel", kChannel}, {"loops", -1}, {"fadein", 300}}));
    }
    // Taken out of the state before the call, so torn may start another trip and store a new
    // callback. A moved-from function has no defined content, hence the explicit null.
    auto torn = std::move(s.torn);
    s.torn = nullptr;
    if (torn) torn();
}

// Reads this overlay's own flag: the cloud overlay does not count, and it is false from the moment
// stop() is called, even while the fade-out runs.
bool running() { return active(); }
// This pointer and those below are null before the first build and after destroy(), so callers
// have to check them.
platform::DisplayObjectPtr ticket() { return st().ticket; }
platform::GroupPtr group() { return st().group; }
platform::DisplayObjectPtr train() { return st().train; }

}  // namespace comps::trainLoad
