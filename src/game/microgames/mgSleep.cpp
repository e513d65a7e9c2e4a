/*
 * Lulls the egg to sleep by tilting the device, then offers a dream that leads to the room
 * "sleepmg". Accelerometer readings become the tilt ax, update() hands it to the actor's spring as
 * its target, and the rotation the body really reaches is what counts as rocks. Enough rocks call
 * sleep(); a shake, a pause in the rocking or an "idle" status of the egg lead to wakeup().
 * ignoreacc is shared by all of these and blocks tilt and rocks around each change of state.
 * init() must save the spring's values before start() changes them, because stop() writes them
 * back. Delayed steps hold weak handles or own what they touch, since the room may change before
 * they run.
 */
#include "game/microgames/mgSleep.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/utils/qvSpring.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/comps/hud/superNav.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/util/random.h"
#include "game/microgames/host.h"
#include "game/widgets/button.h"
#include "game/util/textHelpers.h"
#include "platform/core/engine.h"
#include "platform/native/accelerometer.h"
#include "platform/native/device.h"

namespace microgames {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {
constexpr double kPi = 3.14159265358979323846;

// Null without a context, so callers test the result each time instead of keeping it.
std::shared_ptr<addons::addonAudio> audio() {
    auto app = game::context();
    return app ? app->audio : nullptr;
}

bool inTutorial() {
    auto app = game::context();
    return app && app->session["intutorial"].truthy();
}

platform::TransitionHandle fadeTo(const platform::DisplayObjectPtr& o, double alpha, double ms, double delay = 0,
                                  std::function<void(const platform::TweenablePtr&)> done = nullptr) {
    platform::TransitionOptions t;
    t.time = ms;
    t.delay = delay;
    t.onComplete = std::move(done);
    return platform::engine().transitions.to(o, {{"alpha", alpha}}, t);
}

double positive(const char* key, double shipped) { return data::models::positiveTuning(key, shipped, "mgSleep"); }

using util::textHelpers::upper;

// The table is indexed from 1 as red, green, blue. Fewer than three entries give the fallback; a
// fourth is ignored and alpha is 1.
platform::Color colourOf(const Value& v, platform::Color fallback) {
    if (!v.isTable() || v.length() < 3) return fallback;
    return {v[1].toNumber(), v[2].toNumber(), v[3].toNumber(), 1};
}
}  // namespace

// Energy divided by the tuning value, rounded to nearest and held to a minimum. With the defaults,
// 48000 / 9600 gives 5 rocks, while 10000 gives 1.04, rounds to 1 and is raised to 2. Negative
// energy counts as 0. The cap of 1000 comes before the cast, so a huge energy cannot overflow the
// int.
int mgSleep::rocksFor(double energy) {
    const double per = positive("sleepEnergyRock", 9600);
    const int least = static_cast<int>(std::max(1.0, tuning("sleepMinRocks", 2)));
    const double n = std::floor(std::max(0.0, energy) / per + 0.5);
    return std::max(least, static_cast<int>(std::min(n, 1000.0)));
}

// start() comes last because an egg that already sleeps goes straight into sleep(), which needs
// the lamp objects, the saved spring values and the listeners in place.
void mgSleep::init(const Value& options) {
    microBase::init(options);
    name = "mgSleep";
    maxr = tuning("sleepMaxRotation", 35);
    rockr = tuning("sleepRockRotation", 15);
    if (actor && actor->rsp) {
        ot = actor->rsp->t;
        ok = actor->rsp->k;
        od = actor->rsp->d;
    }
    if (auto a = audio()) a->loadStream(kLullaby);
    ax = accax = 0;
    fadeObject = options["lampFade"].as<platform::DisplayObject>();
    lampGlow = options["lampGlow"].as<platform::DisplayObject>();
    auto weak = weakSelf<mgSleep>();
    // The listener keeps a weak handle, so it does not keep the microgame alive. The returned ids
    // must be stored, as teardown() removes the listeners by them.
    auto on = [&](const char* event, void (mgSleep::*fn)(const Value&)) {
        return platform::runtime().addEventListener(event, [weak, fn](const Value& e) -> Value {
            if (auto s = weak.lock(); s && !s->destroyed()) ((*s).*fn)(e);
            return {};
        });
    };
    sysId_ = on("system", &mgSleep::system);
    statusId_ = on("eggStatus", &mgSleep::eggStatus);
    start();
}

// Both start() and a resume call this; the id check keeps it to one listener, so a reading is not
// smoothed twice.
void mgSleep::listenAccel() {
    if (accId_) return;
    auto weak = weakSelf<mgSleep>();
    accId_ = platform::runtime().addEventListener("accelerometer", [weak](const Value& e) -> Value {
        if (auto s = weak.lock(); s && !s->destroyed()) s->accelerometer(e);
        return {};
    });
}

void mgSleep::unlistenAccel() {
    if (accId_) platform::runtime().removeEventListener(accId_);
    accId_ = 0;
}

void mgSleep::start() {
    if (destroyed()) return;
    platform::native::accelerometer().setInterval(50);
    listenAccel();
    islistening = true;
    const double r = actor && actor->eui ? actor->eui->rotation() : 0;
    // Takes the lean the egg already has, so a body that starts out tilted earns no rock for it.
    // Upright gives 0, and then the first lean to either side counts.
    side = r < -rockr ? -1 : r > rockr ? 1 : 0;
    rocks = 0;
    drocks = rocksFor(egg && egg->data.isTable() ? egg->data["energy"].toNumber(0) : 0);
    if (actor && actor->rsp) {
        actor->rsp->d = 0.7;
        actor->rsp->k = 0.8;
    }
    if (egg && egg->isSleeping()) {
        // sleep() returns at once unless lampCheck is true, so it must be set before the call
        // below.
        lampCheck = true;
        if (fadeObject) {
            if (lampGlow) lampGlow->setAlpha(1);
            fadeObject->setAlpha(1);
            fadeObject->userData().set("fadeOn", true);
        }
        sleep();
    }
    scheduleActivityCheck();
    started_ = true;
}

// Repeats each second until teardown() cancels it; the count of 0 at the end means no limit. accax
// is emptied on each run, so the threshold of 10 applies to what accelerometer() gathered in about
// one second.
void mgSleep::scheduleActivityCheck() {
    auto weak = weakSelf<mgSleep>();
    activityTimer_ = platform::engine().timers.performWithDelay(
        1000,
        [weak](const Value&) {
            auto s = weak.lock();
            if (!s || s->destroyed()) return;
            // Rocking keeps the screen from dimming.
            if (s->accax > 10) {
                platform::native::device().setIdleTimer(false);
                // This callback captures nothing and teardown() leaves it running, so the screen
                // may dim again even when the microgame ends within the half second.
                s->idleBack_ = platform::engine().timers.performWithDelay(
                    500, [](const Value&) { platform::native::device().setIdleTimer(true); });
            }
            s->accax = 0;
        },
        0);
}

// Awake, a reading is turned into the tilt ax; asleep, it is looked at just for a shake. Nothing
// is read while the egg is locked, the game is paused or ignoreacc is set.
void mgSleep::accelerometer(const Value& e) {
    auto app = game::context();
    if ((egg && egg->isLocked()) || ignoreacc || destroyed() || (app && app->gpause)) return;
    activityReset();
    if (egg && egg->isSleeping()) {
        if (e["isShake"].truthy()) {
            // A push to a random side. wakeup() sets ignoreacc, so one long shake does not come
            // through here again for each reading.
            if (actor) actor->impulse(tuning("sleepShakeAwakeImpulse", 40) * (util::random() < 0.5 ? -1 : 1));
            wakeup(1000, false);
        }
        return;
    }
    const double gx = e["xGravity"].toNumber(0), gy = e["yGravity"].toNumber(0), gz = e["zGravity"].toNumber(0);
    const double len = std::sqrt(gx * gx + gy * gy + gz * gz);
    // A reading without length (free fall) says nothing about the tilt.
    if (!(len > 0) || !std::isfinite(len)) return;
    // Dividing by the length leaves the direction of gravity alone, so the force of a movement
    // does not change the angle.
    const double x = std::clamp(gx / len, -1.0, 1.0), y = std::clamp(gy / len, -1.0, 1.0),
                 z = std::clamp(gz / len, -1.0, 1.0);
    // Low-pass filter: three quarters new reading, one quarter old value. A jump from 0 to 1 gives
    // 0.75, then 0.9375. The axes cross over on purpose of the angle below: pxg follows y and pyg
    // follows x.
    pxg = 0.75 * y + 0.25 * pxg;
    pyg = 0.75 * x + 0.25 * pyg;
    pzg = 0.75 * z + 0.25 * pzg;
    // The clamp keeps asin() inside its domain. A pxg of -0.5 gives 30 degrees; -1 gives 90, which
    // maxr cuts to 35 by default.
    double a = std::asin(std::clamp(-pxg, -1.0, 1.0)) * 180 / kPi;
    a = std::clamp(a, -maxr, maxr);
    accax += std::fabs(a - ax);
    // The sign of the smoothed x gravity decides which way the same y reading tilts the egg.
    if (pyg > 0) a = -a;
    ax = a;
}

void mgSleep::update() {
    microBase::update();
    const double real = systemTime();
    // Swings around b.y by at most amp. One full swing lasts 2π × (200 + wd), about 1257 units of
    // systemTime() when wd is 0; rd shifts the phase, so button and cloud do not move in step. A
    // null object is skipped.
    auto bob = [real](const platform::DisplayObjectPtr& o, const Bob& b) {
        if (o) o->setY(b.y + std::sin((real + b.rd) / (200 + b.wd)) * b.amp);
    };
    bob(dreamButton, buttonBob);
    bob(dreamGroup, groupBob);
    const double now = gameTime();
    // sleep() sets ztimer to 0, so the first z appears on the next frame; later ones follow at the
    // tuned interval times zrate. wakeup() empties ztimer, which ends them.
    if (ztimer && *ztimer < now) {
        hit();
        ztimer = now + tuning("sleepZRate", 2500) * zrate;
    }
    if (!egg || !actor || !actor->eui) return;
    if (egg->isSleeping()) {
        // A sleeping egg is drawn back upright and counts no rocks.
        if (actor->rsp) actor->rsp->tv = 0;
        return;
    }
    const double r = actor->eui->rotation();
    // Between -rockr and rockr lean is 0, which neither counts nor changes side. A rock therefore
    // needs a full crossing: with 15 degrees, going from -20 to 10 counts nothing, and reaching 16
    // counts one. Wobbling around a single threshold adds nothing, because side already has that
    // value.
    const int lean = r < -rockr ? -1 : r > rockr ? 1 : 0;
    if (lean != 0 && lean != side) {
        if (!ignoreacc) {
            actor->busy = true;
            side = lean;
            ++rocks;
            if (auto a = audio(); a && !a->isChannelPlaying(kLullabyChannel))
                a->play(kLullaby, tbl({{"channel", kLullabyChannel}, {"fadein", 2000}, {"loops", -1}}));
            // Each counted rock moves the deadline on. It is tested in the branch for frames
            // without a new crossing.
            timeout = now + positive("sleepTimeout", 6000);
            hit();
            // Tested for equality, so sleep() is called at one rock of a run; rocks goes back to 0
            // in start() and wakeup().
            if (rocks == drocks) {
                auto weak = weakSelf<mgSleep>();
                adTimer_ = platform::engine().timers.performWithDelay(
                    tuning("appLovinCheckAfterSleepDelay", 2000), [weak](const Value&) {
                        auto s = weak.lock();
                        if (s) ++s->adChecks;
                        Log::info("mgSleep: advertising check after sleep: no advertising service");
                    });
                sleep();
            } else if (rocks == static_cast<int>(std::floor(drocks * 0.5 + 0.5))) {
                // Half of the rocks, rounded up at .5: of 5 it is the third, of 2 the first. With
                // drocks at 1 the branch above wins and this mood is skipped.
                actor->setMood("sleepy");
            }
        }
    } else if (timeout && *timeout < now) {
        // Emptied first, so the timeout fires once and not on each following frame.
        timeout.reset();
        Log::info("sleep timeout: waking up");
        wakeup(std::nullopt, true);
    }
    // Asks the egg again, since sleep() may have run a few lines above and the target must then be
    // 0 rather than the last tilt.
    if (actor->rsp) actor->rsp->tv = egg->isSleeping() ? 0 : ax;
}

// Replaces a pending timer, so tilt returns a full delay after the latest call and not after an
// earlier one. Callers set ignoreacc themselves.
void mgSleep::clearIgnoreLater() {
    auto weak = weakSelf<mgSleep>();
    platform::engine().timers.cancel(ignoreTimer_);
    ignoreTimer_ = platform::engine().timers.performWithDelay(tuning("sleepAccDelay", 1000), [weak](const Value&) {
        if (auto s = weak.lock()) s->ignoreacc = false;
    });
}

void mgSleep::fadeLullaby(double ms) {
    auto a = audio();
    if (!a || !a->isChannelPlaying(kLullabyChannel)) return;
    // The fade starts a moment later, and the audio is looked up anew because the context may be
    // gone by then.
    platform::engine().timers.performWithDelay(1, [ms](const Value&) {
        if (auto a2 = audio()) a2->fadeOut(tbl({{"channel", kLullabyChannel}, {"time", ms}}));
    });
}

// Also called by start() for an egg that already sleeps. Without a lampCheck of true it changes
// nothing.
void mgSleep::sleep() {
    if (lampCheck != true || !egg) return;
    auto h = host();
    if (actor) actor->busy = true;
    if (h && h->mgNav()) h->mgNav()->clear();
    if (actor) actor->setMood("sleep");
    egg->sleep();
    ignoreacc = true;
    clearIgnoreLater();
    zrate = 1;
    ztimer = 0;
    if (actor && actor->eggPrefLayer) fadeTo(actor->eggPrefLayer, 0, 300);
    const double max = egg->bodydata["energy"]["max"].toNumber(0);
    // An egg at full energy gets no dream, nor does one whose body data has no maximum: that reads
    // as 0, and no energy from 0 up is below it.
    if (!dreamButton && !inTutorial() && egg->data["energy"].toNumber(0) < max) offerDream();
    fadeLullaby(1000);
    if (h) h->mgHideShelf();
}

// Prepares an invisible gradient under a tiny mask at the button's place, so that dreamPressed()
// can open it from there. The button and its cloud trail fade in later. Without a personality
// there are no colours to choose and nothing is offered.
void mgSleep::offerDream() {
    auto h = host();
    if (!h || !h->mgHud() || !h->mgUi()) return;
    auto& as = AS();
    const auto [personality, weight] = egg->getPersonality();
    if (personality.empty()) return;
    dreamGradient = disp::newRect(h->mgUi(), as.w50, (as.content.height - 80) / 2, 1204, 720);
    dreamGradient->name = "sleepDream";
    dreamGradient->setAlpha(0);
    const std::string p = upper(personality);
    platform::Gradient g;
    // The personality in capitals picks the tuning key; a missing or short entry falls back to the
    // colour given here.
    g.color1 = colourOf(data::models::tuningValue(("SLEEPMG_BG_" + p + "_COLOR_1").c_str()), {0.35, 0.3, 0.7, 1});
    g.color2 = colourOf(data::models::tuningValue(("SLEEPMG_BG_" + p + "_COLOR_2").c_str()), {0.1, 0.1, 0.3, 1});
    g.direction = "down";
    dreamGradient->setFillGradient(g);
    if (auto m = disp::newMask(kDreamMask)) dreamGradient->setMask(m);
    dreamGradient->tweenSet("maskScaleX", 0.01);
    dreamGradient->tweenSet("maskScaleY", 0.01);

    auto weak = weakSelf<mgSleep>();
    dreamButton = widgets::Button::create(tbl({
        {"defaultFile", kDreamButton},
        {"parent", Value(std::static_pointer_cast<platform::Object>(h->mgHud()))},
        {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
             if (auto s = weak.lock(); s && !s->destroyed()) s->dreamPressed();
             return {};
         })},
    }));
    if (!dreamButton) return;
    dreamButton->name = "sleepDreamButton";
    dreamButton->setScale(0.5, 0.5);
    double bx = as.w70 - 10, by = as.h30 - 25;
    const int stage = static_cast<int>(egg->data["growthStage"].toNumber(1));
    Value st = egg->bodydata["stages"][stage];
    if (actor && st.isTable()) {
        const double xs = st["xScale"].toNumber(1), ys = st["yScale"].toNumber(1);
        const double bw = dreamButton->contentWidth() * 0.5, bh = dreamButton->contentHeight() * 0.5;
        // Replaces the default place with one at the egg's upper right, scaled to its growth
        // stage. bw and bh are already half of the button's size. At scale 1 with a button 80 by
        // 80, both are 40, which puts it at actor x + 190 and actor y - 440.
        bx = actor->x + 380 * xs * 0.5 + bw * 0.5 - 20 * xs;
        by = actor->y - 440 * ys - bh * 0.5 + 20 * ys;
    }
    dreamButton->setPosition(bx, by);
    // Mask positions count from the rectangle's own centre, which lies at w50, hence the
    // subtraction.
    dreamGradient->tweenSet("maskX", bx - as.w50);
    dreamGradient->tweenSet("maskY", by - as.h50);
    buttonBob = {bx, by, static_cast<double>(util::random(1, 500)), static_cast<double>(util::random(-12, 12)), 12};
    const double delay = tuning("sleepDreamDelay", 1500), fade = tuning("sleepDreamFade", 500);
    dreamButton->setAlpha(0);
    // Not pressable until it has faded in, 1500 + 500 ms after this call by default.
    dreamButton->setEnabled(false);
    std::weak_ptr<platform::widgets::Button> wb = dreamButton;
    fadeTo(dreamButton, 1, fade, delay, [wb](const platform::TweenablePtr&) {
        if (auto b = wb.lock()) b->setEnabled(true);
    });
    if (!dreamGroup && !inTutorial()) {
        dreamGroup = disp::newGroup(h->mgHud());
        dreamGroup->name = "sleepDreamCloud";
        if (auto cloud = disp::newImage(dreamGroup, kCloudTrail)) cloud->setScale(0.75, 0.75);
        const double gx = bx - dreamButton->contentWidth() * 0.25, gy = by + dreamButton->contentHeight() * 0.25 + 5;
        dreamGroup->setPosition(gx, gy);
        groupBob = {gx, gy, static_cast<double>(util::random(1, 500)), static_cast<double>(util::random(-12, 12)), 6};
        dreamGroup->setAlpha(0);
        fadeTo(dreamGroup, 1, fade, delay);
    }
}

// Zooms the gradient over the screen and switches rooms behind it. By default: 200 ms wait, 800 ms
// zoom, the switch, and 500 ms later the gradient and blocker go. A second press finds
// dreamGradient empty and returns.
void mgSleep::dreamPressed() {
    auto h = host();
    if (!h || !dreamGradient) return;
    platform::runtime().dispatchEvent(tbl({{"name", "evtSleepMinigameButtonPressed"}}));
    h->mgSetSleepTransition(true);
    auto& as = AS();
    dreamBlocker = disp::newRect(h->mgUi(), as.content.centerX, as.content.centerY, as.screen.width * 2, as.screen.height * 2);
    dreamBlocker->name = "sleepDreamBlocker";
    dreamBlocker->setAlpha(0);
    // Invisible, yet it takes part in hit testing. Returning true from touch and tap ends the
    // event here, so nothing underneath reacts during the zoom.
    dreamBlocker->setHitTestable(true);
    dreamBlocker->addEventListener("touch", [](const Value&) -> Value { return Value(true); });
    dreamBlocker->addEventListener("tap", [](const Value&) -> Value { return Value(true); });
    dreamGradient->toFront();
    // The zoom owns the gradient and the blocker from here: they outlive this microgame when the
    // room switch ends it.
    auto gradient = dreamGradient, blocker = dreamBlocker;
    dreamGradient.reset();
    dreamBlocker.reset();
    std::weak_ptr<Host> wh = h;
    auto weak = weakSelf<mgSleep>();
    const double zoom = positive("SLEEPMG_ZOOM_TIME", 800);
    // The nested steps copy what they need and must not name a member: [=] would then capture this
    // as a raw pointer, and the microgame can be gone when they run.
    platform::engine().timers.performWithDelay(200, [=](const Value&) {
        auto scene = wh.lock();
        if (!scene || scene->mgHostGone()) return;
        fadeTo(gradient, 1, zoom * 0.5);
        platform::TransitionOptions t;
        t.time = zoom;
        t.onComplete = [=](const platform::TweenablePtr&) {
            auto sc = wh.lock();
            if (!sc || sc->mgHostGone()) return;
            if (auto ui = sc->mgUi()) {
                ui->setPosition(0, 0);
                ui->setScale(1, 1);
            }
            // Drops the button and the cloud at once. The gradient stays, because the member was
            // emptied at the press.
            if (auto s = weak.lock()) s->removeDream(false);
            // Scheduled before the room switch and independent of this microgame, so gradient and
            // blocker cover the change and are then removed.
            platform::engine().timers.performWithDelay(500, [=](const Value&) {
                gradient->removeSelf();
                blocker->removeSelf();
                if (auto sc2 = wh.lock()) sc2->mgSetSleepTransition(false);
            });
            if (auto app = game::context()) app->showLoad();
            sc->mgGotoRoomNow("sleepmg");
        };
        // The mask's target is the screen centre, expressed relative to the gradient's position.
        const double cx = as.content.centerX - gradient->x(), cy = as.content.centerY - gradient->y();
        platform::engine().transitions.to(gradient, {{"maskX", cx}, {"maskY", cy}, {"maskScaleX", 5}, {"maskScaleY", 5}}, t);
    });
}

// Mood, shelf, dream and z's change at once; the egg itself goes idle after delayMs, or
// immediately without one. An egg that is awake, or already has such a step pending, just gets its
// tilt back later. With a delay of 1000 and the default sleepAccDelay, tilt returns after about
// 2000 ms.
void mgSleep::wakeup(std::optional<double> delayMs, bool timedOut) {
    if (auto a = audio()) a->fadeOut(Value(kLullabyChannel));
    ignoreacc = true;
    auto h = host();
    if (egg && egg->isSleeping() && !delaying) {
        // Held until the step has run, so a second call in between cannot queue another idle().
        delaying = true;
        // The step holds only weak handles: it may run after this microgame, its scene or the egg
        // are gone.
        auto weak = weakSelf<mgSleep>();
        std::weak_ptr<data::models::modelEgg> we = egg;
        std::weak_ptr<comps::zaririactor> wa = actor;
        auto step = [weak, we, wa](const Value&) {
            if (auto s = weak.lock()) {
                s->clearIgnoreLater();
                s->delaying = false;
            }
            // Runs even when the microgame has ended meanwhile; otherwise the egg would stay
            // asleep and the actor busy.
            if (auto e = we.lock()) e->idle();
            if (auto a = wa.lock(); a && !a->destroyed()) a->busy = false;
        };
        if (delayMs) platform::engine().timers.performWithDelay(*delayMs, step);
        else step({});
    } else {
        clearIgnoreLater();
    }
    if (actor && !actor->destroyed()) actor->setMood("default");
    if (h && h->mgNav()) h->mgNav()->clear();
    // The layer that sleep() faded out comes back when the egg has an active request.
    if (actor && actor->eggPrefLayer && egg && egg->getActiveRequest().isTable()) fadeTo(actor->eggPrefLayer, 1, 300);
    removeDream();
    rocks = 0;
    if (h && !inTutorial()) h->mgShowShelf();
    ztimer.reset();
    // A timeout is no waking, as the egg had not fallen asleep, so the event is left out.
    if (!timedOut) platform::runtime().dispatchEvent(tbl({{"name", "eggWakeupEvent"}}));
}

// Mind the argument: an explicit false removes button and cloud at once, while no value or true
// fades them out. The gradient goes at once in either case.
void mgSleep::removeDream(std::optional<bool> immediate) {
    auto group = dreamGroup;
    auto button = dreamButton;
    // Emptied before the fade, so update() stops bobbing the old objects and sleep() can offer a
    // new dream while they vanish.
    dreamGroup.reset();
    dreamButton.reset();
    // The gradient was only waiting for a press; a press hands it to the zoom.
    if (dreamGradient) dreamGradient->removeSelf();
    dreamGradient.reset();
    if (immediate == false) {
        if (group) group->removeSelf();
        if (button) button->removeSelf();
        return;
    }
    const double fade = tuning("sleepDreamFade", 500);
    auto removeAtEnd = [](const platform::TweenablePtr& t) {
        if (auto o = std::dynamic_pointer_cast<platform::DisplayObject>(t)) o->removeSelf();
    };
    if (group) {
        // Stops a fade-in that is still waiting or running, which would otherwise pull alpha back
        // up against this fade.
        platform::engine().transitions.cancel(group);
        fadeTo(group, 0, fade, 0, removeAtEnd);
    }
    if (button && !inTutorial()) {
        button->setEnabled(false);
        platform::engine().transitions.cancel(button);
        fadeTo(button, 0, fade, 0, removeAtEnd);
    } else if (button) {
        button->removeSelf();
    }
}

// Lets a z rise from the given content position, or from a random point on the body when either
// coordinate is missing. With no body to ask, it starts at content position 0, 0.
void mgSleep::hit(std::optional<double> x, std::optional<double> y) {
    auto h = host();
    if (!h || !h->mgFront()) return;
    double px = 0, py = 0;
    if (x && y) {
        px = *x;
        py = *y;
    } else if (actor && actor->bodyui) {
        // A point of the body, which is 380 wide with its origin at the top centre.
        auto p = actor->bodyui->localToContent(util::random(150, 250) - 190.0, util::random(100, 160));
        px = p.x;
        py = p.y;
    }
    auto local = h->mgFront()->contentToLocal(px, py);
    auto z = disp::newImage(h->mgFront(), kZImage);
    if (!z) return;
    z->name = "sleepZ";
    z->setPosition(local.x, local.y);
    z->setScale(0.3, 0.3);
    std::weak_ptr<Host> wh = h;
    platform::TransitionOptions t;
    t.time = 1500;
    t.onComplete = [wh](const platform::TweenablePtr& o) {
        auto s = wh.lock();
        auto d = std::dynamic_pointer_cast<platform::DisplayObject>(o);
        if (s && !s->mgHostGone() && d) d->removeSelf();
    };
    platform::engine().transitions.to(
        z, {{"xScale", 1}, {"yScale", 1}, {"y", local.y - 150}, {"x", local.x + util::random(100, 200)}}, t);
    // The z is invisible after 1200 ms, before the 1500 ms movement ends and removes it.
    fadeTo(z, 0, 1200);
}

void mgSleep::hitText(const std::string& text) {
    auto h = host();
    if (text.empty() || !h || !h->mgHud()) return;
    auto& as = AS();
    auto add = [&](double dx, double grey) {
        platform::TextOptions o;
        o.text = text;
        o.x = as.w50 + dx;
        o.y = as.h85 + 10 + dx;
        o.font = "native.systemFontBold";
        o.fontSize = 36;
        auto t = disp::newText(h->mgHud(), o);
        if (!t) return;
        t->setFillColor(grey, grey, grey);
        fadeTo(t, 0, 800, 1000, [](const platform::TweenablePtr& x) {
            if (auto d = std::dynamic_pointer_cast<platform::DisplayObject>(x)) d->removeSelf();
        });
    };
    // The black copy, 2 units right and down, goes first so that the white one lies on top as
    // shadowed text.
    add(2, 0);
    add(0, 1);
}

void mgSleep::system(const Value& e) {
    const std::string type = e["type"].toString();
    if (type == "applicationSuspend") {
        if (auto a = audio()) a->stop(Value(kLullabyChannel));
        // islistening stays true here, which is how a resume knows to listen again; after stop()
        // it is false and a resume does nothing.
        if (islistening) unlistenAccel();
    } else if (type == "applicationResume") {
        if (islistening) listenAccel();
    }
}

// Handles an egg that became idle by other means than this microgame. The object comparison skips
// events about other eggs, and the short delay lets wakeup() run outside the event.
void mgSleep::eggStatus(const Value& e) {
    if (!egg || e["egg"].object() != std::static_pointer_cast<platform::Object>(egg)) return;
    if (e["status"].toString() != "idle") return;
    auto weak = weakSelf<mgSleep>();
    platform::engine().timers.performWithDelay(100, [weak](const Value&) {
        if (auto s = weak.lock(); s && !s->destroyed()) s->wakeup(std::nullopt, false);
    });
}

// Undoes start(): tilt listener, sensor interval and spring. A shiny actor of the host keeps the
// current interval.
void mgSleep::stop() {
    ignoreacc = true;
    auto h = host();
    const bool shiny = h && h->mgActor() && h->mgActor()->shiny;
    if (shiny) Log::debug("Did not restore accelerometer interval!");
    else platform::native::accelerometer().setInterval(10);
    if (auto a = audio(); a && a->isChannelPlaying(kLullabyChannel)) a->fadeOut(Value(kLullabyChannel));
    unlistenAccel();
    islistening = false;
    if (actor && actor->rsp) {
        actor->rsp->tv = 0;
        actor->rsp->t = ot;
        actor->rsp->k = ok;
        actor->rsp->d = od;
    }
}

void mgSleep::teardown() {
    // The ids are set to 0 after removal, so a repeated call removes nothing twice.
    for (auto* id : {&sysId_, &statusId_}) {
        if (*id) platform::runtime().removeEventListener(*id);
        *id = 0;
    }
    auto& timers = platform::engine().timers;
    timers.cancel(activityTimer_);
    timers.cancel(adTimer_);
    if (auto h = host()) h->mgShowShelf();
    // Without a start() there are no changed sensor or spring settings to put back.
    if (started_) stop();
    // A dream left standing would float over the next room.
    removeDream(false);
    microBase::teardown();
}

}  // namespace microgames
