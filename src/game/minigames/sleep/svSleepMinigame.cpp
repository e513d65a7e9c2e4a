/*
 * Runs one round of the sleep minigame as a state machine: update() hands each frame to the
 * tutorial, countdown or play step that playState selects, and init() must have built the layers,
 * slicer and listeners first. Cuts travel by events: touch() tests each finger step against the
 * ropes, evtRopeSevered puts the cut's worth into pointsToBeAdded, and evtParticlesReleased later
 * pays it to the egg. The bundles in play live in one list that spawning, cutting and removal
 * share. endGame() acts once, picks the ending from playState and schedules the return to the
 * playroom, and teardown() undoes what init() set up.
 */
#include "game/minigames/sleep/svSleepMinigame.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/art/sheets.h"
#include "game/comps/meters/CareMeter.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/fx/partclasses.h"
#include "game/fx/particles.h"
#include "game/microgames/microBase.h"
#include "game/minigames/frame.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/time/clock.h"
#include "game/util/l10n.h"
#include "game/util/later.h"
#include "game/util/numbers.h"
#include "game/util/random.h"
#include "game/util/textBox.h"
#include "game/util/textHelpers.h"
#include "game/views/care/sleepmgReturn.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/shapes.h"
#include "platform/native/device.h"
#include "platform/physics/physics.h"

namespace game::views {

using minigames::sleep::dreambindle;
using platform::arr;
using platform::tbl;
using platform::Value;
namespace disp = platform::display;
namespace phys = platform::physics;

namespace {

double B(const char* key, double fallback) { return data::models::tuning(key, fallback); }
// A time or count setting: the shipped value when it is not above 0.
double positive(const char* key, double shipped) { return data::models::positiveTuning(key, shipped, "sleep minigame"); }
int draw(int a, int b) { return static_cast<int>(qvl1000::rng().random(a, b)); }
double now() { return util::clock::gameMs(); }
Value obj(const std::shared_ptr<platform::Object>& o) { return Value(o); }

// The bomb's music has a channel of its own, so the bomb ending can stop it by number long after
// frame.stopMusic() has ended the round's track.
constexpr int kMusicChannel = 5, kBombChannel = 6;
const char* const kSheet = "art/minigames/sleepmg/sleeping";
const char* const kPopupImage = "art/global_assets/popup/popup_landscape_small.png";
const char* const kFinger = "art/global_assets/tutorial/finger_point.png";

// Reads entries 1 to 3 as red, green and blue and sets the alpha to 1. A value that is no table,
// or has fewer than three entries, gives the whole fallback rather than a mix of the two.
platform::Color colourOf(const Value& v, platform::Color fallback) {
    if (!v.isTable() || v.length() < 3) return fallback;
    return {v[1].toNumber(), v[2].toNumber(), v[3].toNumber(), 1};
}

// The sequences of the bundles' sheet, by frame name.
Value sequencesOf(const Value& table) {
    // A frame name the sheet does not have falls back to frame 1, so a sequence still gets a valid
    // list.
    auto frame = [&](const char* name) { return art::getFrameIndex(table, name).value_or(1); };
    auto one = [&](const char* name, const char* f) {
        return tbl({{"name", name}, {"frames", arr({frame(f)})}, {"time", 1000}, {"loopCount", 0}});
    };
    auto many = [&](const char* name, std::initializer_list<const char*> fs, double ms, int loops) {
        Value frames = arr({});
        for (const char* f : fs) frames.table()->append(frame(f));
        return tbl({{"name", name}, {"frames", frames}, {"time", ms}, {"loopCount", loops}});
    };
    Value s = arr({one("default", "sheep_1"), many("surprised", {"sheep_2", "sheep_3"}, 500, 0),
                   many("released", {"sheep_2", "sheep_3"}, 500, 0), one("intact", "rope_1"), one("frayed", "rope_2"),
                   one("severed", "rope_3"), many("burning", {"bomb_1", "bomb_2", "bomb_3"}, 500, 0), one("bindle_zzz", "bindle_zzz")});
    for (const char* p : {"bindle_athletic", "bindle_cute", "bindle_dark", "bindle_nerdy", "bindle_normal", "bindle_pretty"})
        s.table()->append(one(p, p));
    // Played for a single loop, because the bomb ending waits for this sequence's "ended" phase
    // before it fades the sprite out.
    s.table()->append(many("explode",
                {"explosion_01", "explosion_02", "explosion_03", "explosion_04", "explosion_05", "explosion_06", "explosion_07",
                 "explosion_08", "explosion_09", "explosion_10", "explosion_11", "explosion_12"},
                600, 1));
    return s;
}

}  // namespace

// shared_from_this() needs a shared_ptr that already owns the object, so this cannot be used in a
// constructor.
std::shared_ptr<svSleepMinigame> svSleepMinigame::self() {
    return std::static_pointer_cast<svSleepMinigame>(shared_from_this());
}

// Runs fn after ms on this scene if it still exists. The timer holds only a weak pointer, so a
// pending call does not keep the scene alive, and its handle goes into timers_ for teardown() to
// cancel. Callbacks work on the reference they are given instead of capturing this.
void svSleepMinigame::later(double ms, std::function<void(svSleepMinigame&)> fn) {
    std::weak_ptr<svSleepMinigame> weak = self();
    timers_.push_back(platform::engine().timers.performWithDelay(ms, [weak, fn = std::move(fn)](const Value&) {
        auto s = weak.lock();
        if (s && !s->destroyed()) fn(*s);
    }));
}

// Null and removed objects are skipped, so callers can pass parts that may never have been made,
// such as the popup or the meter.
void svSleepMinigame::fade(const platform::DisplayObjectPtr& o, double to, double ms, double delay) {
    if (!o || o->isRemoved()) return;
    platform::TransitionOptions t;
    t.time = ms;
    t.delay = delay;
    platform::engine().transitions.to(o, {{"alpha", to}}, t);
}

// Read again for each severed rope by comboTracker(), so an amount follows the tuning values at
// the moment of the cut.
minigames::sleep::Amounts svSleepMinigame::amounts() const {
    minigames::sleep::Amounts a;
    a.perSmall = B("SLEEPMG_REST_PER_SMALL_BINDLE", 1800);
    a.perBig = B("SLEEPMG_REST_PER_BIG_BINDLE", 3600);
    a.perPersonality = B("SLEEPMG_PERSONALITY_PER_BINDLE", 1);
    a.perfectMultiplier = B("SLEEPMG_PERFECT_CUT_MULTIPLIER", 2);
    a.matchMultiplier = B("SLEEPMG_MATCH_MULTIPLIER", 2);
    return a;
}

// ---- Start ----

void svSleepMinigame::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    auto h = options["host"].as<vGame>();
    host = h;
    if (h) {
        egg = h->egg;
        actor = h->actor;
    }
    auto app = game::context();
    // The wallet and the tickle game as every minigame takes them; the scene's meters and layers
    // stay as the dream button left them (the playroom fades them back in).
    frame.takeOver(h, "sleepmg");
    loadData();
    // loadData() has already made this entry a finite number, so 0 reliably means the tutorial has
    // still to be played.
    tutorialMode = persistent["tutorialCompleted"].toNumber(0) == 0;
    auto g = group();
    g->name = "sv_sleepmg";
    auto& as = AS();
    smgbotui = disp::newGroup(g);
    smgbgui = disp::newGroup(g);
    smgui = disp::newGroup(g);
    gamelayer = qvl1000::qv2DLayer::create(tbl({{"timek", 2.5}, {"parent", obj(g)}, {"sort", false}}));
    smhui = disp::newGroup(g);
    smgbotui->name = "smgbotui";
    smgbgui->name = "smgbgui";
    smgui->name = "smgui";
    smhui->name = "smhui";
    sleepingtable = art::loadTable(kSheet);
    sleepingsheet = art::newSheet(kSheet);
    sleepingsequencedata = sequencesOf(sleepingtable);

    // A negative screen.left or screen.top is how far the screen reaches beyond the content, and
    // the rectangles are centred, so it is added on both sides: width 1024 with left -40 gives
    // 1104. A positive value adds nothing.
    const double fw = as.screen.width - 2 * std::min(0.0, as.screen.left), fh = as.screen.height - 2 * std::min(0.0, as.screen.top);
    auto fullRect = [&](const platform::GroupPtr& parent) { return disp::newRect(parent, as.w50, as.h50, fw, fh); };
    black = fullRect(smgbotui);
    black->name = "black";
    std::static_pointer_cast<platform::RectObject>(black)->setFillColor(0, 0, 0);
    black->setAlpha(0);

    eggPerson = minigames::sleep::dominantPersonality(egg && egg->data.isTable() ? egg->data["person"] : Value());
    platform::runtime().dispatchEvent(tbl({{"name", "evtSleepingDreamscape"}, {"dreamscape", eggPerson}}));

    auto bgRect = disp::newRect(smgbgui, as.w50, (as.content.height - 80) / 2, 1204, 720);
    bgRect->name = "bg";
    platform::Gradient grad;
    // The personality name becomes part of the tuning key: "normal" reads
    // SLEEPMG_BG_NORMAL_COLOR_1 and SLEEPMG_BG_NORMAL_COLOR_2.
    const std::string p = util::textHelpers::upper(eggPerson);
    grad.color1 = colourOf(data::models::tuningValue(("SLEEPMG_BG_" + p + "_COLOR_1").c_str()), {0.35, 0.3, 0.7, 1});
    grad.color2 = colourOf(data::models::tuningValue(("SLEEPMG_BG_" + p + "_COLOR_2").c_str()), {0.1, 0.1, 0.3, 1});
    grad.direction = "down";
    bgRect->setFillGradient(grad);
    bg = bgRect;
    spinning = disp::newImage(smgbgui, "art/minigames/sleepmg/spinning_" + eggPerson + ".png");
    if (spinning) {
        spinning->name = "spinning";
        // update() turns the picture about this anchor, which is placed 203 below h100, so the
        // pivot itself stays under the lower edge of the content.
        spinning->setAnchor(0.51354166666, 0.50153846153);
        spinning->setPosition(as.w50, as.h100 + 203);
        spinning->setAlpha(0);
    }
    popupGroup = disp::newGroup(smhui);
    popupGroup->name = "popupGroup";
    if (auto panel = disp::newImage(popupGroup, kPopupImage)) {
        // Half the panel's height plus the screen top puts the panel's upper edge on the top of
        // the screen: height 120 and top -20 give y 40, so it spans -20 to 100.
        popupGroup->setPosition(as.w50, panel->contentHeight() / 2 + as.screen.top);
        auto text = disp::newText(popupGroup, L("smgTutorialPopup1Body"), 0, 0, popups::kit::fontAndes(), 30);
        if (text) {
            text->setFillColor(0.192, 0.184, 0.459);
            text->name = "smgTutorialPopup1Body";
        }
    }
    popupGroup->setAlpha(0);

    // The egg sleeps on unseen while it dreams.
    if (actor) actor->setMood("sleep");
    if (egg) egg->sleep();
    if (actor) {
        actor->update();
        // Stays set for the whole round, whatever the ending, until teardown() clears it.
        actor->busy = true;
        if (actor->ui) actor->ui->setAlpha(0);
    }

    if (egg) {
        meterenergy = comps::CareMeter::create(tbl({{"parent", obj(smhui)},
                                                    {"x", as.w100 - 54 - as.screen.left},
                                                    {"y", as.h100 - 15},
                                                    {"stat", "energy"},
                                                    {"egg", Value(egg)},
                                                    {"mode", 8}}));
        if (meterenergy && meterenergy->ui) meterenergy->ui->setAlpha(0);
    }
    std::weak_ptr<svSleepMinigame> weak = self();
    // Nothing below reaches the care scene.
    scrimA = fullRect(smgui);
    scrimA->name = "scrimA";
    scrimA->setVisible(false);
    // An invisible object gets touches only when it is marked hit-testable, and the two listeners
    // return true to stop the event there.
    scrimA->setHitTestable(true);
    scrimA->addEventListener("touch", [](const Value&) { return Value(true); });
    scrimA->addEventListener("tap", [](const Value&) { return Value(true); });
    auto& world = phys::world();
    if (!world.isRunning()) world.start();
    // Each wall is 100 wide and centred 50 outside the screen, so its inner face lies on the
    // screen's edge: with left -40 the left wall spans -140 to -40.
    for (double x : {-50 + as.screen.left, as.w100 + 50 - as.screen.left}) {
        auto wall = disp::newRect(smgui, x, as.h50, 100, fh);
        wall->name = "wall";
        wall->setFillColor(0, 0, 0);
        phys::BodyOptions wb;
        wb.type = phys::BodyType::Static;
        phys::Shape box;
        box.filter = {16, 2, 0};
        wb.shapes = {box};
        world.addBody(wall, wb);
    }
    // Both paths meet at PLAY_STATE_READY: the tutorial switches to it once its closing popup is
    // gone.
    playState = tutorialMode ? PLAY_STATE_TUTORIAL : PLAY_STATE_READY;
    tutorialStep = 0;

    frame.addQuitButton(smhui, "smgQuit", [weak] {
        auto s = weak.lock();
        // The ended test keeps a late tap from changing playState under an ending that is already
        // running. The state must be set before endGame(), which chooses the ending by it.
        if (s && !s->destroyed() && !s->ended) {
            s->playState = PLAY_STATE_QUIT;
            s->endGame();
        }
    });
    if (auto& quit = frame.quitButton) {
        // Hidden and disabled through the tutorial and the countdown; the first frame of play
        // shows and enables the button.
        quit->setAlpha(0);
        quit->setEnabled(false);
    }
    scrim = fullRect(smhui);
    scrim->name = "scrim";
    scrim->setVisible(false);
    scrim->setHitTestable(true);
    scrim->addEventListener("touch", [weak](const Value& e) {
        if (auto s = weak.lock(); s && !s->destroyed()) s->touch(e);
        // False lets the event go on to what lies below, where scrimA finally stops it.
        return Value(false);
    });
    if (frame.quitButton) frame.quitButton->toFront();

    // Zero stands for "no frame yet". removeBindles() then skips the sheep's spin, which would
    // otherwise take the whole game clock as the length of one frame.
    lastFrameTime = 0;
    // These listeners hang on the runtime and not on a display object, so removing the scene's
    // groups would not end them; their ids are kept for teardown().
    listeners_.push_back(platform::runtime().addEventListener("evtRopeSevered", [weak](const Value& e) {
        if (auto s = weak.lock(); s && !s->destroyed()) s->comboTracker(e);
        return Value();
    }));
    listeners_.push_back(platform::runtime().addEventListener("evtParticlesReleased", [weak](const Value& e) {
        if (auto s = weak.lock(); s && !s->destroyed()) s->pointAdder(e);
        return Value();
    }));
    combo = {};
    pointsToBeAdded.clear();
    restPoints = personalityPoints = 0;
    // Jointed ropes stay together with more iterations.
    world.setIterations(6, 16);
    tiers = minigames::sleep::tiers();

    // The slicer: an unseen sensor the finger drags by a touch joint.
    auto circle = disp::newCircle(smgui, 0, 0, positive("SLEEPMG_SLICER_RADIUS", 20));
    circle->name = "slicer";
    circle->setVisible(false);
    circle->userData().set("isSlicer", true);
    slicer = circle;
    phys::BodyOptions sb;
    auto shape = phys::Shape::circle(positive("SLEEPMG_SLICER_RADIUS", 20));
    shape.density = B("SLEEPMG_SLICER_DENSITY", 1);
    shape.friction = B("SLEEPMG_SLICER_FRICTION", 0.3);
    shape.bounce = B("SLEEPMG_SLICER_BOUNCE", 0);
    shape.isSensor = true;
    shape.filter = {1, 6, 0};
    sb.shapes = {shape};
    slicerBody = world.addBody(slicer, sb);
    if (slicerBody) {
        phys::TouchOptions to;
        to.dampingRatio = 1;
        to.maxForce = 10000;
        to.frequency = 10000;
        touchJoint = world.newTouchJoint(slicerBody, 0, 0, to);
        // The body is active only during a swipe: touch() turns it on when a finger lands and
        // endSwipe() turns it off.
        slicerBody->setActive(false);
    }
    fx::partbindleburst::preload();
    fx::preload("parttrail");

    if (app && app->audio) {
        for (const char* s : {"bedtime_music", "mg_eb_countdown", "bomb_music"}) app->audio->loadStream(s);
        for (const char* s : {"mg_eb_fall", "bomb_explode", "game_won", "baa1", "baa2", "baa3", "rope_cut", "mg_sleep_sheep_bounce_01",
                              "mg_sleep_sheep_bounce_02"})
            app->audio->loadSound(s);
    }
    frame.startMusic("bedtime_music", kMusicChannel, 250);
    if (h) h->trackMinigamePlays("sleepmg");
    // Wall-clock seconds, used only for the time spent that endGame() reports; waves and timeouts
    // run on the game milliseconds of now().
    gameStartTime = platform::engine().clock.wallSeconds();
    platform::runtime().dispatchEvent(tbl({{"name", "evtSleepMinigameStarted"}}));
    frame.announce("svsleepmg");
}

void svSleepMinigame::loadData() {
    // A record that is not a table is replaced by an empty one, and a missing or non-finite
    // tutorialCompleted becomes 0, so a damaged record leads to the tutorial.
    const Value t = frame.readRecord(kRecord);
    persistent = t.isTable() ? t : tbl({});
    if (!util::finite(persistent["tutorialCompleted"])) persistent.set("tutorialCompleted", 0);
}

void svSleepMinigame::saveData() { frame.writeRecord(kRecord, persistent); }

// Appends the new bundle to the list that cutTest() and removeBindles() walk. The tutorial reads
// its guided bundle from the front, so it clears the list before it spawns a replacement.
std::shared_ptr<dreambindle> svSleepMinigame::spawnBindle(int style, bool tutorial) {
    dreambindle::Options o;
    o.parent = smgui;
    o.imagesheet = sleepingsheet;
    o.imagedata = sleepingtable;
    o.sequencedata = sleepingsequencedata;
    o.style = style;
    o.tutorial = tutorial;
    auto b = dreambindle::create(o);
    bindle.push_back(b);
    if (scrim) scrim->toFront();
    return b;
}

// ---- Frames ----

void svSleepMinigame::update() {
    if (destroyed()) return;
    const double t = now();
    if (gamelayer) gamelayer->update();
    // The turn is per call and not per millisecond: at the default 0.1, sixty frames turn the
    // picture by 6.
    if (spinning) spinning->setRotation(spinning->rotation() + B("SLEEPMG_WORLD_SPIN_SPEED", 0.1));
    if (meterenergy) meterenergy->update();
    switch (playState) {
        case PLAY_STATE_TUTORIAL: tutorialFrame(t); break;
        case PLAY_STATE_READY: countdownFrame(); break;
        case PLAY_STATE_PLAYING: playFrame(t); break;
        default: break;
    }
    // Written after the frame's step, so that removeBindles() still sees the previous frame's time
    // and can take the difference. The step may have destroyed the scene, hence the test.
    if (!destroyed()) lastFrameTime = t;
}

// inactiveTimer holds the time of the last activity, and 0 switches the timeout off. With the
// default 10000 and a last activity at 5000, the first frame after 15000 ends the game. Callers
// test ended afterwards, because the ending starts inside this call.
void svSleepMinigame::inactivityCheck() {
    if (inactiveTimer != 0 && now() > inactiveTimer + positive("SLEEPMG_INACTIVE_TIMEOUT", 10000)) {
        playState = PLAY_STATE_INACTIVE;
        endGame();
    }
}

// Called by both the tutorial and the countdown. The alpha test keeps the second call from
// starting the fades again once the meter and the background are fully shown.
void svSleepMinigame::fadeInWorld() {
    for (const auto& o : {meterenergy ? meterenergy->ui : nullptr, spinning})
        if (o && o->alpha() < 1) fade(o, 1, 500, 250);
}

// tutorialStep moves on as follows: 0 spawns the guided bundle, 1 waits for its cut, 2 starts a
// delay, 3 idles until the delayed callback sets 4, 4 opens the popup and 5 waits for it to close.
// Steps 0, 2 and 4 set the next step themselves, so their work is done once and not every frame.
void svSleepMinigame::tutorialFrame(double t) {
    inactivityCheck();
    if (ended) return;
    updateTouch();
    if (ended) return;
    auto& as = AS();
    switch (tutorialStep) {
        case 0:
            fadeInWorld();
            tutorialStep = 1;
            spawnBindle(dreambindle::SMALL, true);
            // A perfect cut of the guided bundle gives this back.
            applyEnergy(-B("SLEEPMG_REST_PER_SMALL_BINDLE", 1800) * B("SLEEPMG_PERFECT_CUT_MULTIPLIER", 2));
            inactiveTimer = t;
            break;
        case 1: {
            if (bindle.empty()) break;
            auto b = bindle.front();
            if (!b->isReleased()) {
                // y grows downwards, so this waits until the bundle has risen past the middle of
                // the screen. fingerShown stays set, so a replacement bundle brings no second
                // finger.
                if (!fingerShown && b->getSheepY() < as.h50) {
                    fingerShown = true;
                    finger = disp::newImage(smgui, kFinger);
                    if (finger) {
                        finger->name = "tutorialFinger";
                        finger->setScale(0.5, 0.5);
                        finger->setRotation(-45);
                        finger->setPosition(b->getSheepX() + B("SLEEPMG_TUTORIAL_FINGER_X_OFFSET", 60),
                                            b->getSheepY() + B("SLEEPMG_TUTORIAL_FINGER_Y_OFFSET", 120));
                        finger->setAlpha(0);
                        fade(finger, 1, 100);
                        const double ms = positive("SLEEPMG_TUTORIAL_FINGER_TIME", 1000);
                        platform::TransitionOptions slide;
                        slide.time = ms;
                        // With delta the x and y below are distances and not targets: by default
                        // the finger starts 60 to the right of the sheep's position at that moment
                        // and ends 100 to the left of it.
                        slide.delta = true;
                        std::weak_ptr<platform::DisplayObject> wf = finger;
                        slide.onComplete = [wf](const platform::TweenablePtr&) {
                            if (auto f = wf.lock(); f && !f->isRemoved()) {
                                platform::TransitionOptions o;
                                o.time = 100;
                                platform::engine().transitions.to(f, {{"alpha", 0}}, o);
                            }
                        };
                        platform::engine().transitions.to(
                            finger, {{"x", B("SLEEPMG_TUTORIAL_FINGER_X_DIST", -160)}, {"y", B("SLEEPMG_TUTORIAL_FINGER_Y_DIST", 0)}}, slide);
                    }
                }
                // An uncut bundle that leaves past the top, above y -170 for a distance of 150 and
                // a screen top of -20, is replaced by a fresh one, so the step repeats until a cut
                // succeeds or the timeout strikes. The hint popup is shown only after such a miss.
                if (b->getSheepY() < -B("SLEEPMG_DESPAWN_Y", 150) + as.screen.top) {
                    b->removeBindle();
                    bindle.clear();
                    spawnBindle(dreambindle::SMALL, true);
                    if (popupGroup && popupGroup->alpha() == 0) fade(popupGroup, 1, 500);
                }
            } else {
                // The cut bundle leaves through the same path as in play, and the list is empty
                // only after both of its halves are gone.
                removeBindles(false);
                if (bindle.empty()) tutorialStep = 2;
            }
            break;
        }
        case 2:
            tutorialStep = 3;
            if (finger) finger->setAlpha(0);
            fade(popupGroup, 0, 500);
            inactiveTimer = 0;
            later(positive("SLEEPMG_TUTORIAL_DELAY_TIME", 1000), [](svSleepMinigame& s) { s.tutorialStep = 4; });
            break;
        case 3: break;
        case 4: {
            tutorialStep = 5;
            // Closes a swipe that may still be going on, so its combo and tracker do not carry
            // over into the popup or the round.
            endSwipe();
            // Has to follow endSwipe(), which restarts the timer. Left running, it could end the
            // game while the popup is being read.
            inactiveTimer = 0;
            Value args = tbl({});
            for (const char* n : {"bindle_zzz", "bindle_athletic", "bindle_cute", "bindle_dark", "bindle_nerdy", "bindle_normal", "bindle_pretty"})
                args.set(n, tbl({{"imageSheet", obj(sleepingsheet)}, {"sequenceData", sleepingsequencedata}, {"sequence", n}}));
            args.set("bomb", tbl({{"imageSheet", obj(sleepingsheet)}, {"sequenceData", sleepingsequencedata}, {"sequence", "burning"}}));
            popups::openTemplate("SleepMinigame", args);
            break;
        }
        case 5:
            if (!popups::getActivePopup()) {
                playState = PLAY_STATE_READY;
                // Changed in memory only; endGame() writes the record through saveData().
                persistent.set("tutorialCompleted", 1);
            }
            break;
        default: break;
    }
}

void svSleepMinigame::countdownFrame() {
    // update() comes here on every frame of the ready state, so the flag makes sure the countdown
    // is started once.
    if (countStarted) return;
    fadeInWorld();
    countStarted = true;
    std::weak_ptr<svSleepMinigame> weak = self();
    countdown.after(minigames::Countdown::kLead, group(), [weak] {
        if (auto s = weak.lock(); s && !s->destroyed()) s->countdownEnded();
    });
}

void svSleepMinigame::showGetReady() {
    if (playState != PLAY_STATE_READY) return;
    std::weak_ptr<svSleepMinigame> weak = self();
    countdown.show(group(), [weak] {
        if (auto s = weak.lock(); s && !s->destroyed()) s->countdownEnded();
    });
}

// Both ways of starting the countdown finish here. A call that comes after the state has moved on,
// for example to quitting, is ignored and cannot start play. Step 0 tells playFrame() to do its
// one-time setup on the next frame.
void svSleepMinigame::countdownEnded() {
    if (playState != PLAY_STATE_READY) return;
    gameStep = 0;
    playState = PLAY_STATE_PLAYING;
}

void svSleepMinigame::destroyGetReady() { countdown.clear(); }

void svSleepMinigame::playFrame(double t) {
    inactivityCheck();
    if (ended) return;
    updateTouch();
    if (ended) return;
    const double max = egg ? egg->bodydata["energy"]["max"].toNumber(0) : 0;
    // Payments arrive through events, so the full meter is looked for once a frame, before
    // anything new is spawned. Without an egg this ending cannot happen.
    if (egg && egg->data["energy"].toNumber(0) >= max) {
        playState = PLAY_STATE_RESTED;
        endGame();
        return;
    }
    auto draw100 = [&]() { return draw(1, 100); };
    if (gameStep == 0) {
        gameStep = 1;
        if (auto& quit = frame.quitButton) {
            quit->setEnabled(true);
            fade(quit, 1, 500);
        }
        spawnBindle(minigames::sleep::drawKind(draw100(), tiers.tier[0]));
        // Both clocks start with the first frame of play, so time spent in the tutorial and the
        // countdown does not count towards tiers or waves.
        tierTimer = waveTimer = t;
        nextWaveTime = draw(static_cast<int>(tiers.tier[0].waveMin), static_cast<int>(tiers.tier[0].waveMax));
        inactiveTimer = t;
        return;
    }
    removeBindles(false);
    if (ended || destroyed()) return;
    // tierTimer is never reset, so each tier's time counts from the start of play, and at most one
    // tier is passed per frame. The count is tested first because on the last tier nextTier - 1
    // would point past the table.
    if (currentTier < tiers.numTiers && t > tierTimer + tiers.tier[static_cast<size_t>(nextTier - 1)].time) {
        ++currentTier;
        ++nextTier;
    }
    if (t > waveTimer + nextWaveTime) {
        const auto& tier = tiers.tier[static_cast<size_t>(currentTier - 1)];
        waveTimer = t;
        // One length serves twice: it sets when the next wave is due and bounds the delays of this
        // one. A length of 1500 with two bundles gives two separate delays between 1 and 1500 ms.
        const int length = draw(static_cast<int>(tier.waveMin), static_cast<int>(tier.waveMax));
        nextWaveTime = length;
        const int n = draw(tier.sheepMin, tier.sheepMax);
        for (int i = 0; i < n; ++i) {
            const int delay = draw(1, std::max(1, length));
            int kind;
            // After a miss the first bundle of the wave ignores the tier's chances: a draw of 1 to
            // 50 gives a small one, 51 to 100 a bomb. The flag is cleared at once, so the rest of
            // the wave is drawn normally.
            if (missedOne) {
                kind = draw100() <= 50 ? dreambindle::SMALL : dreambindle::BOMB;
                missedOne = false;
            } else {
                kind = minigames::sleep::drawKind(draw100(), tier);
            }
            // The kind is fixed now, with this wave's tier, though the bundle comes later. The
            // round may be over by then, so ended is tested when the timer fires.
            later(delay, [kind](svSleepMinigame& s) {
                if (!s.ended) s.spawnBindle(kind);
            });
        }
    }
}

// Retires bundles that have left the screen; forced drops the position tests. An uncut bundle goes
// once it is past the top. A released one goes in two parts, its top over the upper edge and its
// item over the lower one, and is dropped from the list when both are done. A released bomb ends
// the game from here, so playFrame() tests ended after the call.
void svSleepMinigame::removeBindles(bool forced) {
    auto& as = AS();
    const double topExit = -B("SLEEPMG_DESPAWN_Y", 150) + as.screen.top;
    const double bottomExit = as.h100 + B("SLEEPMG_DESPAWN_Y", 150) + as.screen.top;
    const double t = now();
    bool bomb = false;
    std::vector<size_t> marked;
    // A copy: a payout's listeners may not change the list under the walk.
    auto list = bindle;
    for (size_t k = 0; k < list.size(); ++k) {
        auto& b = list[k];
        if (!b->bindle) {
            marked.push_back(k);
            continue;
        }
        if (!b->isReleased()) {
            if (forced || b->getSheepY() < topExit) {
                b->removeBindle();
                // Set for a bundle of any kind that escapes uncut, bombs included; playFrame()
                // uses it for the next wave.
                missedOne = true;
                marked.push_back(k);
            }
            continue;
        }
        if (b->getStyle() == dreambindle::BOMB && !forced) {
            playState = PLAY_STATE_BOMB;
            bomb = true;
        }
        if (!b->getTopDone()) {
            if (forced || b->getSheepY() < topExit) {
                b->removeTopOfBindle();
            } else if (lastFrameTime != 0) {
                auto sheep = b->getSheep();
                // Milliseconds since the last frame, times a factor drawn anew each frame, times
                // 0.1: 16 ms with a draw of 2 turns the sheep by 3.2, in the direction given by
                // its sign.
                const double spin = (t - lastFrameTime) * draw(static_cast<int>(B("SLEEPMG_SHEEP_SPIN_MIN", 1)),
                                                               static_cast<int>(B("SLEEPMG_SHEEP_SPIN_MAX", 3))) * 0.1;
                if (sheep) sheep->setRotation(sheep->rotation() + spin * b->getSheepSign());
            }
        }
        if (forced || (!b->getBottomDone() && b->getItemY() > bottomExit)) {
            if (!forced) {
                // The burst belongs to an item that really fell out of the screen, so forced
                // removal has none. A missing numParticles reads as 0 and spawns nothing.
                Value pa = b->getParticleArgs();
                const int count = static_cast<int>(pa["numParticles"].toNumber(0));
                for (int i = 0; i < count; ++i)
                    spawnBindleParticle(pa["x"].toNumber(), pa["y"].toNumber(), pa["iconScale"].toNumber(1), pa["icon"].toString());
            }
            b->removeBottomOfBindle(forced);
            if (destroyed()) return;
        }
        if (b->getTopDone() && b->getBottomDone()) {
            b->removeBindleHolders();
            marked.push_back(k);
        }
    }
    for (auto it = marked.rbegin(); it != marked.rend(); ++it) {
        auto gone = list[*it];
        // Erased by identity and not by index: the indexes belong to the copy, and the live list
        // may have changed during the walk.
        bindle.erase(std::remove(bindle.begin(), bindle.end(), gone), bindle.end());
    }
    // Held back until the walk and the erasing are finished, so the ending does not start in the
    // middle of the list. playState was already set to the bomb above.
    if (bomb && !forced) endGame();
}

// ---- Endings ----

void svSleepMinigame::applyEnergy(double amount) {
    // Negative amounts are allowed and take energy away, which the tutorial uses at its start;
    // zero applies no item at all.
    if (!egg || amount == 0) return;
    egg->applyItem(tbl({{"energy", amount}}));
}

// The last step of each ending. The egg is saved before the change of scene, but only while the
// host still exists; the energy passed on may be negative, as after a bomb.
void svSleepMinigame::leaveToPlayroom(const std::string& mood, double energy) {
    if (auto h = host.lock(); h && !h->destroyed() && egg) egg->save(true);
    frame.returnTo("playroom", mood, energy);
}

// The quit button, the timeout, a bomb and a full meter all lead here, so ended is set first and
// later calls return at once. The delayed steps below run through later(), so they stop if the
// scene is torn down early.
void svSleepMinigame::endGame() {
    if (ended || destroyed()) return;
    ended = true;
    auto app = game::context();
    saveData();
    // Only a bomb is reported as "bomb"; resting fully, quitting and timing out all count as
    // "finish".
    if (app)
        app->AT("svsleepmgresults", tbl({{"result", playState == PLAY_STATE_BOMB ? "bomb" : "finish"},
                                        {"personalityPoints", personalityPoints},
                                        {"energyEarned", restPoints},
                                        {"timeSpent", platform::engine().clock.wallSeconds() - gameStartTime}}));
    frame.stopMusic();
    if (frame.quitButton) frame.quitButton->setEnabled(false);
    if (auto h = host.lock(); h && !h->destroyed()) {
        sleepmgReturn::leaveBlocker(*h);
        frame.giveTickleBack();
    }
    const double d = positive("SLEEPMG_DISSOLVE_TIME", 1000);
    if (actor && actor->ui) fade(actor->ui, 1, d);
    // smgbotui is left out on purpose: the bomb ending still plays on it and fades it separately.
    auto fadeGame = [&] {
        for (const auto& g : {smhui, smgui, smgbgui}) fade(g, 0, d);
    };
    auto& as = AS();
    // Shared by the bomb and rested endings; the default ending leaves without calling it.
    auto wake = [](svSleepMinigame& s) {
        if (s.egg) s.egg->idle();
        if (s.actor) s.actor->update();
        if (s.actor && s.actor->eggPrefLayer && s.egg && s.egg->getActiveRequest().isTable()) s.fade(s.actor->eggPrefLayer, 1, 500);
    };
    switch (playState) {
        case PLAY_STATE_BOMB: {
            if (app && app->audio) app->audio->play("bomb_music", tbl({{"channel", kBombChannel}}));
            black->setAlpha(1);
            fadeGame();
            // The bundles are cleared only once the fade has hidden them. With d at its default
            // 1000 the sequence is: clearing at 1000 ms, the bomb falling from 2500, the explosion
            // at 4000, the last fade at 5500 and the return at 6500.
            later(d, [](svSleepMinigame& s) { s.removeBindles(true); });
            // Capturing as by reference binds to the object AS() returned and not to the local
            // name, so it can be used after endGame() has returned, provided that object lives on.
            later(d + 1500, [&as](svSleepMinigame& s) {
                auto b = disp::newSprite(s.smgbotui, s.sleepingsheet, s.sleepingsequencedata);
                if (!b) return;
                b->name = "bombFall";
                b->setSequence("burning");
                b->play();
                b->setPosition(as.w50 - 25, as.screen.top - 200);
                b->setScale(2, 2);
                platform::TransitionOptions t;
                // The fall takes exactly the 1500 ms between its start at d + 1500 and the
                // explosion at d + 3000.
                t.time = 1500;
                platform::engine().transitions.to(b, {{"y", as.h100 - as.screen.top + 200}}, t);
                addons::playSound("mg_eb_fall");
            });
            later(d + 3000, [&as](svSleepMinigame& s) {
                auto e = disp::newSprite(s.smgbotui, s.sleepingsheet, s.sleepingsequencedata);
                if (e) {
                    e->name = "explode";
                    e->setSequence("explode");
                    e->play();
                    e->setPosition(as.w50, as.h100 - 260);
                    e->setScale(2, 2);
                    std::weak_ptr<platform::SpriteObject> we = e;
                    e->addEventListener("sprite", [we](const Value& ev) {
                        if (ev["phase"].toString() != "ended") return Value();
                        if (auto x = we.lock(); x && !x->isRemoved()) {
                            platform::TransitionOptions t;
                            t.time = 100;
                            platform::engine().transitions.to(x, {{"alpha", 0}}, t);
                        }
                        return Value();
                    });
                }
                addons::playSound("bomb_explode");
                platform::native::device().vibrate();
            });
            later(d + 4500, [d](svSleepMinigame& s) { s.fade(s.smgbotui, 0, d); });
            later(2 * d + 4500, [wake](svSleepMinigame& s) {
                if (auto app2 = game::context(); app2 && app2->audio) app2->audio->stop(kBombChannel);
                wake(s);
                // The bomb costs a quarter of the energy earned in this round: 4000 earned gives
                // -1000.
                s.leaveToPlayroom("surprised", -s.restPoints * 0.25);
            });
            break;
        }
        case PLAY_STATE_RESTED: {
            addons::playSound("game_won");
            fadeGame();
            auto h = host.lock();
            // The message is drawn on the host's own image and layer, because the game's groups
            // are fading out at the same time.
            if (h && !h->destroyed() && h->tutorialBurstImage && h->ui) {
                auto img = h->tutorialBurstImage;
                // A transition still running on the image would compete with the new position and
                // alpha.
                platform::engine().transitions.cancel(img);
                img->setY(as.h30);
                fade(img, 0.9, 100);
                auto text = disp::newText(h->ui, L("smgRestedText"), as.w50 - 3, as.h30 - 3, popups::kit::fontAndesExtraBold(), 50);
                if (text) {
                    text->name = "smgRestedText";
                    text->setFillColor(0.398, 0.711, 0.199);
                    platform::TransitionOptions rise;
                    rise.time = 4000;
                    rise.delay = 100;
                    rise.delta = true;
                    platform::engine().transitions.to(text, {{"y", -100}}, rise);
                    platform::TransitionOptions lift;
                    lift.time = 3000;
                    lift.delay = 100;
                    platform::engine().transitions.to(img, {{"y", as.h30 - 103}}, lift);
                    platform::TransitionOptions out;
                    out.time = 1000;
                    out.delay = 2100;
                    std::weak_ptr<platform::DisplayObject> wt = text;
                    // The text is gone after about 3100 ms, before its 4000 ms rise is complete,
                    // so it disappears while still moving.
                    out.onComplete = [wt](const platform::TweenablePtr&) {
                        if (auto x = wt.lock(); x && !x->isRemoved()) x->removeSelf();
                    };
                    platform::engine().transitions.to(text, {{"alpha", 0}}, out);
                    // The image belongs to the host, so it is faded but not removed as the text
                    // is.
                    platform::TransitionOptions out2;
                    out2.time = 1000;
                    out2.delay = 2100;
                    platform::engine().transitions.to(img, {{"alpha", 0}}, out2);
                }
            }
            later(d, [wake](svSleepMinigame& s) {
                s.removeBindles(true);
                wake(s);
                s.leaveToPlayroom("", 0);
            });
            break;
        }
        default:
            // Quitting and timing out end here: a fade and the return, with no mood and no change
            // of energy.
            fadeGame();
            later(d, [](svSleepMinigame& s) {
                s.removeBindles(true);
                s.leaveToPlayroom("", 0);
            });
            break;
    }
}

void svSleepMinigame::handleABK() {
    if (!frame.quitButton) return;
    // Dropped first, so a running countdown does not go on into the ending.
    destroyGetReady();
    // The button takes no taps until play, but the back key quits from the tutorial on.
    if (!ended) frame.quitButton->setEnabled(true);
    frame.pressQuit();
}

// ---- The swipe ----

void svSleepMinigame::touch(const Value& e) {
    // Other states ignore the finger. The stored event is the finger's last known place, which
    // trackTouch(), updateTouch() and showCombo() read later.
    if (playState != PLAY_STATE_TUTORIAL && playState != PLAY_STATE_PLAYING) return;
    touchEvent = e;
    const std::string phase = e["phase"].toString();
    const double x = e["x"].toNumber(), y = e["y"].toNumber();
    if (phase == "began") {
        swipeDistX = swipeDistY = 0;
        prevX = e["xStart"].toNumber(x);
        prevY = e["yStart"].toNumber(y);
        // A second "began" without an end in between replaces the tracker instead of leaving two
        // running. The tracker repeats until cancelled, and a non-null trackerTimer also marks a
        // swipe as active.
        if (trackerTimer) platform::engine().timers.cancel(trackerTimer);
        std::weak_ptr<svSleepMinigame> weak = self();
        trackerTimer = platform::engine().timers.performWithDelay(
            1,
            [weak](const Value&) {
                if (auto s = weak.lock(); s && !s->destroyed()) s->trackTouch();
            },
            0);
        if (slicerBody) {
            slicerBody->setActive(true);
            // The body is put straight under the finger with no speed; otherwise the joint would
            // drag it across the screen from where the last swipe ended.
            slicerBody->setPosition(x, y);
            slicerBody->setLinearVelocity(0, 0);
        }
        if (touchJoint) touchJoint->setTarget(x, y);
        // No timeout while the finger is down; endSwipe() starts the count again.
        inactiveTimer = 0;
    } else if (phase == "ended" || phase == "cancelled") {
        endSwipe();
    } else if (phase == "moved") {
        if (touchJoint) touchJoint->setTarget(x, y);
        // The step runs from the previous position to this one, so the test must come before prevX
        // and prevY are updated. After a swipe has timed out there is no tracker, and further
        // movement cuts nothing until the finger lands again.
        if (trackerTimer) cutTest(prevX, prevY, x, y);
        swipeDistX = x - prevX;
        swipeDistY = y - prevY;
        prevX = x;
        prevY = y;
    }
}

// Tests one finger step against each uncut bundle. It walks a copy because a cut can set off
// listeners that change the list or destroy the scene. One step cuts at most one line per bundle
// but may cut several bundles, which is how a combo grows.
void svSleepMinigame::cutTest(double x1, double y1, double x2, double y2) {
    auto list = bindle;
    for (const auto& b : list) {
        if (!b->bindle || b->isReleased()) continue;
        const int n = static_cast<int>(b->bindle->rope.size());
        std::vector<std::optional<minigames::sleep::Point>> centres;
        centres.reserve(static_cast<size_t>(n));
        for (int i = 1; i <= n; ++i) {
            // A segment without numeric coordinates still takes its slot as nullopt. Skipping it
            // would shift the later ones and give wrong line numbers.
            const Value sx = b->getRopeSegmentX(i), sy = b->getRopeSegmentY(i);
            if (sx.isNumber() && sy.isNumber()) centres.push_back(minigames::sleep::Point{sx.toNumber(), sy.toNumber()});
            else centres.push_back(std::nullopt);
        }
        if (const int line = minigames::sleep::crossedLine({x1, y1}, {x2, y2}, centres)) b->onRopeCross(line);
        if (destroyed()) return;
    }
}

// Measures the distance from the last known place to the stored event. While no "moved" event
// arrives both are the same point, so the distance drops to 0, and that is how updateTouch()
// notices a finger at rest.
void svSleepMinigame::trackTouch() {
    if (!touchEvent.isTable()) return;
    swipeDistX = touchEvent["x"].toNumber() - prevX;
    swipeDistY = touchEvent["y"].toNumber() - prevY;
    prevX = touchEvent["x"].toNumber();
    prevY = touchEvent["y"].toNumber();
}

// Leaves a trail particle per frame during a swipe and ends the swipe once the finger rests.
// swipeTimeOut is the time it came to rest, or 0 while it moves: at rest from 1000 with the
// default 250, the swipe ends on the first frame after 1250.
void svSleepMinigame::updateTouch() {
    const double t = now();
    if (trackerTimer && touchEvent.isTable()) {
        spawnParticle(touchEvent["x"].toNumber(), touchEvent["y"].toNumber(), 1);
        if (swipeDistX == 0 && swipeDistY == 0) {
            if (swipeTimeOut == 0) swipeTimeOut = t;
        } else {
            swipeTimeOut = 0;
        }
    }
    if (swipeTimeOut != 0 && t > swipeTimeOut + positive("SLEEPMG_SWIPE_TIME_OUT", 250)) {
        swipeTimeOut = 0;
        endSwipe();
    }
}

// Ends a swipe on lifting, on resting or before the tutorial's popup. The combo comes first,
// because its text is placed with touchEvent, which is cleared further down.
void svSleepMinigame::endSwipe() {
    showCombo();
    swipeDistX = swipeDistY = 0;
    prevX = prevY = 0;
    if (slicerBody) slicerBody->setActive(false);
    if (trackerTimer) platform::engine().timers.cancel(trackerTimer);
    trackerTimer = nullptr;
    touchEvent = Value();
    inactiveTimer = now();
}

// The worth of a cut is settled at once, from the combo as it stands in this swipe, and queued
// under the bundle's id until that bundle pays out. A bomb's rope gives no value, so nothing is
// queued.
void svSleepMinigame::comboTracker(const Value& e) {
    const int style = static_cast<int>(e["style"].toNumber());
    auto v = minigames::sleep::severed(combo, style, static_cast<int>(e["index"].toNumber()), dreambindle::numSegments(), amounts());
    if (v) pointsToBeAdded.queue(static_cast<int>(e["bindle"].toNumber()), *v);
}

void svSleepMinigame::showCombo() {
    const std::string text = minigames::sleep::comboText(combo, [](const std::string& k) { return L(k); });
    if (!text.empty() && touchEvent.isTable()) {
        lastComboText = text;
        // At the finger, kept inside the screen.
        auto& as = AS();
        const double w = B("SLEEPMG_COMBO_FONT_WIDTH", 400), hh = B("SLEEPMG_COMBO_FONT_HEIGHT", 80);
        // With a width of 400 on a screen from 0 to 1024 the centre stays between 200 and 824. The
        // inner max matters on a narrow screen: std::clamp is undefined when its upper bound lies
        // below the lower one.
        const double x = std::clamp(touchEvent["x"].toNumber(), as.screen.left + w / 2, std::max(as.screen.left + w / 2, as.screen.right - w / 2));
        const double y = std::clamp(touchEvent["y"].toNumber(), as.screen.top + hh, std::max(as.screen.top + hh, as.screen.bottom - hh / 2));
        auto ft = util::textBox::createFormattedText(
            tbl({{"text", text},
                 {"parent", obj(group())},
                 {"x", x},
                 {"y", y},
                 {"width", w},
                 {"height", hh},
                 {"fonts", tbl({{"regular", popups::kit::fontBangoPro()}, {"bold", popups::kit::fontBangoPro()}})},
                 {"fontSize", B("SLEEPMG_COMBO_FONT_SIZE", 40)},
                 {"fontColor", arr({B("SLEEPMG_COMBO_FONT_COLOR_R", 1), B("SLEEPMG_COMBO_FONT_COLOR_G", 1), B("SLEEPMG_COMBO_FONT_COLOR_B", 1)})},
                 {"strokeWidth", B("SLEEPMG_COMBO_STROKE_SIZE", 3)},
                 {"strokeColor", arr({B("SLEEPMG_COMBO_STROKE_COLOR_R", 0.2), B("SLEEPMG_COMBO_STROKE_COLOR_G", 0.1),
                                      B("SLEEPMG_COMBO_STROKE_COLOR_B", 0.4)})},
                 // A shadow in the outline's colour keeps the words readable over the light dream world.
                 {"shadowColor", arr({B("SLEEPMG_COMBO_STROKE_COLOR_R", 0.2), B("SLEEPMG_COMBO_STROKE_COLOR_G", 0.1),
                                      B("SLEEPMG_COMBO_STROKE_COLOR_B", 0.4)})},
                 {"shadowX", 2},
                 {"shadowY", 2},
                 {"align", "center"}}));
        if (ft && ft->group()) {
            auto g = ft->group();
            g->name = "smgComboText";
            g->toFront();
            comboLabel = g;
            platform::TransitionOptions t;
            t.time = positive("SLEEPMG_COMBO_TEXT_TIME", 1000);
            // The values are changes: the label rises by 60 by default while its alpha goes down
            // by 1, and then it removes itself.
            t.delta = true;
            std::weak_ptr<platform::DisplayObject> wg = g;
            t.onComplete = [wg](const platform::TweenablePtr&) {
                if (auto x = wg.lock(); x && !x->isRemoved()) x->removeSelf();
            };
            platform::engine().transitions.to(g, {{"y", -B("SLEEPMG_COMBO_TEXT_RISE", 60)}, {"alpha", -1}}, t);
        }
    }
    // Cleared even when no text was shown, so a single cut does not count towards the next swipe.
    combo = {};
}

// Pays a bundle's queued amount. Taking it removes it from the book, so a repeated event for the
// same bundle pays nothing more.
void svSleepMinigame::pointAdder(const Value& e) {
    if (destroyed()) return;
    auto v = pointsToBeAdded.take(static_cast<int>(e["bindle"].toNumber()));
    if (!v) return;
    const int style = static_cast<int>(e["style"].toNumber());
    if (style == dreambindle::PERSONALITY && egg && egg->data.isTable()) {
        Value person = egg->data["person"];
        // The new table is stored back into the egg's data, since points added to a loose one
        // would be lost.
        if (!person.isTable()) {
            person = tbl({});
            egg->data.set("person", person);
        }
        const std::string p = e["person"].toString();
        person.set(p, person[p].toNumber(0) + *v);
        personalityPoints += *v;
        applyEnergy(*v);
        restPoints += *v;
        egg->save(true);
    } else if (style == dreambindle::BIG || style == dreambindle::SMALL) {
        // These kinds give energy only, and the egg is not saved here as it is for a personality
        // bundle; the save follows when the game is left.
        applyEnergy(*v);
        restPoints += *v;
    }
}

void svSleepMinigame::spawnParticle(double x, double y, double scale) {
    if (!gamelayer) return;
    auto p = fx::makeParticle("parttrail", tbl({{"timek", 1.5}, {"x", x + draw(-5, 5)}, {"y", y + draw(-10, 3)}, {"density", 0}}));
    if (!p) return;
    if (p->ui) p->ui->setScale(0.15 * scale, 0.15 * scale);
    gamelayer->add(p);
}

void svSleepMinigame::spawnBindleParticle(double x, double y, double scale, const std::string& image) {
    if (!gamelayer) return;
    auto& as = AS();
    const double v = B("SLEEPMG_PARTICLE_POSITION_VARY", 40);
    int dir = draw(-1, 1) > 0 ? 1 : -1;
    // A whole number from the range plus a random fraction, so the particles of one burst do not
    // fly at the same few speeds.
    const double sx = draw(static_cast<int>(B("SLEEPMG_PARTICLE_MIN_X_SPEED", 1)), static_cast<int>(B("SLEEPMG_PARTICLE_MAX_X_SPEED", 4))) +
                      qvl1000::rng().random();
    const double sy = draw(static_cast<int>(B("SLEEPMG_PARTICLE_MIN_Y_SPEED", 4)), static_cast<int>(B("SLEEPMG_PARTICLE_MAX_Y_SPEED", 8))) +
                      qvl1000::rng().random();
    // An item that went out at the side bursts from that edge and back towards the screen: x -30
    // becomes 0 with the direction to the right.
    if (x < 0) {
        x = 0;
        dir = 1;
    } else if (x > as.w100) {
        x = as.w100;
        dir = -1;
    }
    const double px = x + draw(static_cast<int>(-v * 0.5), static_cast<int>(v * 0.5));
    // Takes away the offset that removeBindles() adds to its lower limit: a y of h100 + 150 + top
    // comes back to h100 before the scatter, so the burst starts near the lower edge.
    const double py = y + draw(static_cast<int>(-v), static_cast<int>(v * 0.25)) - B("SLEEPMG_DESPAWN_Y", 150) - as.screen.top;
    auto p = fx::makeParticle("partbindleburst", tbl({{"timek", 1.5}, {"x", px}, {"y", py}, {"img", image}}));
    if (!p) return;
    if (p->ui) p->ui->setScale(scale, scale);
    // Negative y is upwards: speeds of 2.5 and 6 give an impulse of 225 sideways and 540 up.
    p->applyImpulseV(qvl1000::qvVector3{dir * sx * 90, -sy * 90, 0});
    gamelayer->add(p);
}

// ---- Destroy ----

void svSleepMinigame::teardown() {
    // Timers are cancelled first, so that no delayed step runs on a scene that is half taken
    // apart.
    for (auto& t : timers_) platform::engine().timers.cancel(t);
    timers_.clear();
    destroyGetReady();
    // Live particles are destroyed before the particle classes they came from are unloaded below.
    if (gamelayer) {
        gamelayer->completeAllEmitters();
        gamelayer->destroyAllParticles({}, true, true);
    }
    fx::partbindleburst::unload();
    fx::unload("parttrail");
    if (trackerTimer) platform::engine().timers.cancel(trackerTimer);
    trackerTimer = nullptr;
    auto& world = phys::world();
    // The joint is removed before the body it is attached to, and the display object last.
    if (touchJoint) world.removeJoint(touchJoint);
    if (slicerBody) world.removeBody(slicerBody);
    if (slicer) slicer->removeSelf();
    touchJoint = nullptr;
    slicerBody = nullptr;
    slicer = nullptr;
    // The physics world is shared and goes on after the game, so init()'s 6 and 16 are replaced by
    // lower counts again.
    world.setIterations(3, 8);
    // Removed before the bundles, so an event sent while they are taken down no longer reaches
    // comboTracker() or pointAdder().
    for (auto id : listeners_) platform::runtime().removeEventListener(id);
    listeners_.clear();
    for (auto& b : bindle) b->removeBindle();
    bindle.clear();
    if (meterenergy) meterenergy->destroy();
    meterenergy = nullptr;
    // The wallet given back, and the interstitial advert marked due.
    frame.interstitial = true;
    frame.leave();
    if (black) black->removeSelf();
    black = nullptr;
    if (actor) {
        actor->busy = false;
        // Seen again whatever ending ran (a scene left mid-game included).
        if (actor->ui) actor->ui->setAlpha(1);
    }
    // Saved while the pointer is still held, which also covers a scene torn down before any ending
    // ran.
    if (egg) egg->save(true);
    actor = nullptr;
    egg = nullptr;
    host.reset();
    if (gamelayer) gamelayer->destroy();
    gamelayer = nullptr;
    qvl1100::qvSpriteBase::teardown();
}

}  // namespace game::views
