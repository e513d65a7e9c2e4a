/*
 * Runs the egg-balancing minigame as a state machine: a frame listener calls onFrame, which lets
 * step act on the text in state and then refreshes the egg. States ending in "wait" are mostly
 * left by a timer, a countdown or a dialog button. During play, playStep turns tilt, wind and the
 * egg's present lean into a new lean and scroll speed, and playCheck decides when the run is over.
 * startGame and stopGame bracket a run and share settings, distance, elapsed and finished with the
 * scoring and the results. The egg is the room's own actor, borrowed in init and handed back by
 * giveEggBack, so everything changed on it must be undone there.
 */
#include "game/minigames/eggbalance/svEggBalance.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonDialog.h"
#include "game/art/sheets.h"
#include "game/comps/dialogs/dialogBase.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/fx/particles.h"
#include "game/minigames/minigameover.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/util/later.h"
#include "game/services/transitions.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/native/accelerometer.h"
#include "platform/native/device.h"

namespace minigames::eggbalance {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {
constexpr const char* kSheet = "art/minigames/eggbalance/eggbalance";
constexpr const char* kShared = "art/minigames/minigames";
constexpr const char* kPetals = "art/neighborhood/weather/petals";
constexpr const char* kMask = "art/minigames/eggbalance/mg_eb_mask.png";
// Audio channel numbers, fixed so that music, gusts and the looping tick can each be stopped or
// paused without touching the others.
constexpr int kMusic = 4, kGusts = 13, kTick = 14;
// Runs parallel to kDiffImages, so index i must mean the same choice in both. The keys also select
// the entry in tables.difficulties and end the record's names, as in "mgebBestScore_easy".
const char* const kDiffKeys[3] = {"easy", "medium", "hard"};
const char* const kDiffImages[3] = {"difficulty_easy", "difficulty_med", "difficulty_hard"};

// Gives null when there is no app context, so callers test the result before playing or stopping
// anything.
std::shared_ptr<addons::addonAudio> audio() {
    auto app = game::context();
    return app ? app->audio : nullptr;
}
using util::transitions::timed;
}  // namespace

// The host is held weakly and looked up on each call, so this turns null once the room is gone.
// Callers must test it every time and not keep the result across frames.
std::shared_ptr<comps::zaririactor> svEggBalance::actor() const {
    auto h = host_.lock();
    return h ? h->actor : nullptr;
}

// Takes the handle by reference and clears it, so a cancelled timer cannot be cancelled twice and
// a null handle is simply left null.
void svEggBalance::cancel(platform::TimerHandle& t) {
    if (t) platform::engine().timers.cancel(t);
    t = nullptr;
}

// A refused step is logged and leaves state as it was, so the caller carries on in the old state.
void svEggBalance::setState(const std::string& next) {
    // Steps the game never takes.
    if ((state == "select" && next == "tutorial") || (state == "readywait" && next == "prepare")) {
        Log::error("svEggBalance: no step from '{}' to '{}'", state, next);
        return;
    }
    state = next;
}

void svEggBalance::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    auto host = options["host"].as<game::views::vGame>();
    host_ = host;
    auto g = group();
    g->name = "sv_eggbalance";
    auto& as = AS();
    auto app = game::context();
    debug = app && app->env >= qvl1100::qvApplicationBase::ENV_DEV;
    tables = loadTables();
    sheetTable = art::loadTable(kSheet);
    sheet = art::newSheet(kSheet);
    // The callbacks below capture this weak pointer: a strong one stored in a listener would keep
    // the game alive after it is dropped. shared_from_this also requires that the object is
    // already owned by a shared_ptr when init runs.
    std::weak_ptr<svEggBalance> weak = std::static_pointer_cast<svEggBalance>(shared_from_this());

    // The egg leaves the room for the road.
    if (auto a = actor()) {
        // Taken before the spring, shadow and scale change below, because giveEggBack restores the
        // room's look from it. Visibility, busy and statusMuted are not part of a snapshot and are
        // set back by hand.
        entrySnapshot = getEggSnapshot();
        a->senabled = tables.constants.useEggSpring;
        a->busy = true;
        if (a->shadow) a->shadow->setVisible(false);
        // Multiplies the room's scale instead of replacing it: an egg at 0.8 with an eggScale of
        // 0.5 rides at 0.4.
        a->group()->setScale(entrySnapshot.scaleX * tables.constants.eggScale, entrySnapshot.scaleY * tables.constants.eggScale);
        a->group()->setVisible(false);
        a->statusMuted = true;
    }
    if (host) host->setBG("", "eggbalance");

    // The world sits above the room's back layers, below its front, HUD and overlays.
    if (host && host->ui) {
        scrollLayer = disp::newGroup(nullptr);
        scrollLayer->name = "eggbalanceScroll";
        host->ui->insert(3, scrollLayer);
        Value road = tables.road;
        world = ScrollingBackground::create(scrollLayer, road);
        if (world) world->maxFrameTime = data::models::tuning("EGG_BALANCE_MAX_FRAME_TIME", 50);
        playGroup = disp::newGroup(scrollLayer);
        playGroup->name = "playGroup";
        // Resting place of the play group. Walking sway and the slide-in are worked out from these
        // two values, so offsets never add up from frame to frame.
        playX = playGroup->x(), playY = playGroup->y();
        if (auto a = actor()) {
            if (host->gamelayer) host->gamelayer->remove(a->group(), true);
            playGroup->insert(a->group());
            // Tells giveEggBack that there is an egg to return; without it that method does
            // nothing.
            eggTaken_ = true;
        }
    }
    // Cheering stands, masked with the props behind the haze.
    if (world && sheet) {
        // A frame missing from the table becomes 0, which the tests below read as absent, so a
        // sheet without stands or confetti just leaves those pointers null and updateCheer skips
        // them.
        auto frameOf = [&](const char* n) { return art::getFrameIndex(sheetTable, n).value_or(0); };
        const int stand = frameOf("mg_eb_cheeringstands");
        if (stand > 0) {
            cheerLeft = disp::newImage(world->cheerGroup, sheet, stand);
            cheerRight = disp::newImage(world->cheerGroup, sheet, stand);
        }
        const int c1 = frameOf("mg_eb_cheerconfetti1"), c2 = frameOf("mg_eb_cheerconfetti2");
        if (c1 > 0 && c2 > 0) {
            Value seq = tbl({{"name", "cheer"}, {"frames", platform::arr({c1, c2})}, {"time", 500}, {"loopCount", 0}});
            confettiLeft = disp::newSprite(world->cheerGroup, sheet, seq);
            confettiRight = disp::newSprite(world->cheerGroup, sheet, seq);
            for (auto& c : {confettiLeft, confettiRight}) {
                c->setSequence("cheer");
                c->play();
            }
        }
        // Each group gets a mask object of its own, placed at the same point.
        for (const auto& grp : {world->cheerGroup, world->underPropGroup})
            if (auto m = disp::newMask(kMask)) {
                m->x = as.content.width / 2;
                m->y = 278;
                grp->setMask(m);
            }
        resetCheer();
    }
    // Petals blow in two layers, one a side.
    petalGroup = disp::newGroup(g);
    petalGroup->name = "petals";
    // layerL carries petals for wind blowing left and layerR for the rest, so one side can fade
    // out while the other fills. Each updater added here is removed in teardown.
    for (auto* layer : {&layerL, &layerR}) {
        *layer = qvl1000::qv2DLayer::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(petalGroup))}}));
        if (app) app->addUpdater(*layer);
    }

    // The HUD: stopwatch, pace needle, exit button, progress meter.
    if (sheet) {
        if (auto f = art::getFrameIndex(sheetTable, "mg_eb_lose_stopwatch")) {
            stopwatch = disp::newImage(g, sheet, *f);
            stopwatch->setPosition(as.content.width - stopwatch->width() / 2 - 5 - as.screen.left,
                                   as.content.height - stopwatch->height() / 2 - 5);
            stopwatch->name = "stopwatch";
        }
        if (auto f = art::getFrameIndex(sheetTable, "speedometer_needle"); f && stopwatch) {
            speedNeedle = disp::newImage(g, sheet, *f);
            // Puts the pivot at the needle's foot, so it swings around the stopwatch's centre
            // instead of spinning about its own middle.
            speedNeedle->setAnchorY(1);
            speedNeedle->setPosition(stopwatch->x(), stopwatch->y());
            speedNeedle->setRotation(-80);
            speedNeedle->name = "paceNeedle";
        }
    }
    frame.enter(host, g, "eggbalance", "EggBalance", "svbalanceroom", [weak] {
        if (auto s = weak.lock(); s && !s->destroyed()) s->exitPressed();
    });
    // Disabled until the run starts: showGameUI enables it when its fade-in ends.
    if (frame.quitButton) frame.quitButton->setEnabled(false);
    if (sheet) {
        auto bar = art::getFrameIndex(sheetTable, "mg_eb_speedometer"), mark = art::getFrameIndex(sheetTable, "mg_eb_speedometer_needle");
        if (bar && mark) {
            // Built first at 0, 0 only to learn the size of its background, then destroyed and
            // built again with that size. For a 200 by 60 background the second one is centred 120
            // right of the screen's left edge and 40 above the content's bottom.
            meter = std::make_unique<SpeedIndicator>(g, 0, 0, sheet, *bar, *mark, 50, 0, 0);
            if (meter->bg) {
                const double w = meter->bg->width(), h = meter->bg->height();
                meter->destroy();
                meter = std::make_unique<SpeedIndicator>(g, as.screen.left + w / 2 + 20, as.content.height - h / 2 - 10, sheet, *bar, *mark,
                                                         50, 0, 0);
            }
        }
    }
    if (auto a = audio()) {
        a->loadStream("bgm_minigame_fast");
        a->loadStream("mg_eb_countdown");
        a->loadSound("mg_eb_stopwatchtick");
        a->loadSound("mg_eb_fall");
        a->loadSound("mg_eb_windgust1");
        a->loadSound("mg_eb_windgustheavy1");
        a->loadSound("mg_eb_windgustheavy2");
        a->loadSound("game_won");
    }
    // Listeners: frames, the system, the accelerometer; the egg stops hearing its status.
    frameId_ = platform::runtime().addEventListener("enterFrame", [weak](const Value& e) -> Value {
        if (auto s = weak.lock(); s && !s->destroyed()) s->onFrame(e["time"].toNumber());
        return Value();
    });
    sysId_ = platform::runtime().addEventListener("system", [weak](const Value& e) -> Value {
        if (auto s = weak.lock(); s && !s->destroyed()) s->onSystem(e["type"].toString());
        return Value();
    });
    accId_ = platform::runtime().addEventListener("accelerometer", [weak](const Value& e) -> Value {
        if (auto s = weak.lock(); s && !s->destroyed())
            s->onAccelerometer(e["xGravity"].toNumber(), e["yGravity"].toNumber(), e["zGravity"].toNumber());
        return Value();
    });
    platform::native::accelerometer().setInterval(50);
    // Lets teardown undo the listeners, the accelerometer interval and the debug bar once, and
    // only if this point was reached.
    listening_ = true;
    if (debug) {
        if (auto app = game::context()) app->addDebugBar();
        debugGroup = disp::newGroup(g);
        debugGroup->name = "debug";
        // Toggles between playing and paused and ignores presses in other states. It exists only
        // in debug, so pauseButton is null otherwise and must be tested.
        pauseButton = makebtn("Pause", 700, 50, [weak] {
            auto s = weak.lock();
            if (!s || s->destroyed()) return;
            addons::playSound("uibeep");
            if (s->state == "playing") s->pauseGame();
            else if (s->state == "paused") s->resumeGame();
        });
        if (pauseButton) {
            pauseButton->name = "ebPause";
            pauseButton->setVisible(false);
        }
    }
    loadData();
}

// Builds a text button, shrinks a label that is too wide, puts the button into parent or else
// debugGroup, and registers it in touchRects, which is what later removes it. Returns null if the
// button could not be made.
std::shared_ptr<popups::kit::GameButton> svEggBalance::makebtn(const std::string& label, double x, double y,
                                                               std::function<void()> onClick, const platform::GroupPtr& parent) {
    auto b = popups::kit::GameButton::create(tbl({{"defaultFile", "art/menus/quickbtnbg.png"},
                                                  {"scale", 0.6},
                                                  {"label", label},
                                                  {"font", "native.systemFont"},
                                                  {"fontSize", 100},
                                                  {"x", x},
                                                  {"y", y},
                                                  {"onRelease", platform::fn([onClick](const platform::Args&) -> Value {
                                                       if (onClick) onClick();
                                                       return true;
                                                   })}}));
    if (!b) return nullptr;
    // The button's width is its picture's (its group measures the label too).
    double w = 0;
    // Children count from 1 here. The widest picture wins; with no picture w stays 0 and the label
    // keeps its size.
    for (int i = 1; i <= b->numChildren(); ++i)
        if (auto pic = std::dynamic_pointer_cast<platform::ImageObject>(b->child(i))) w = std::max(w, pic->width());
    if (auto l = b->label(); l && w > 0 && l->width() > w) {
        // A 300 wide label on a 200 wide picture is scaled by 200 / 300, about 0.67, on both axes
        // so the letters keep their shape.
        const double k = w / l->width();
        l->setScale(k, k);
    }
    if (auto into = parent ? parent : debugGroup) into->insert(b);
    // Comes after the insert, because the bounds recorded are those of the button in its final
    // parent.
    addTouchRect(b);
    return b;
}

// Stores the bounds as they are now; a button moved afterwards keeps its old rectangle.
void svEggBalance::addTouchRect(const std::shared_ptr<popups::kit::GameButton>& button) {
    if (!button) return;
    const auto r = button->contentBounds();
    touchRects.push_back({r.xMin, r.yMin, r.width(), r.height(), button});
}

// Takes the buttons off the screen as well as out of the list, so a caller holding one, such as
// pauseButton, must drop its pointer too.
void svEggBalance::cleanUpTouchRects() {
    for (auto& t : touchRects)
        if (t.button) t.button->removeSelf();
    touchRects.clear();
}

// ---- Egg snapshots ----

svEggBalance::Snapshot svEggBalance::getEggSnapshot() const {
    Snapshot s;
    auto a = actor();
    if (!a || !a->group()) return s;
    s.valid = true;
    s.spring = a->senabled;
    s.scaleX = a->group()->xScale(), s.scaleY = a->group()->yScale();
    s.uiX = a->group()->x(), s.uiY = a->group()->y();
    s.x = a->x, s.y = a->y, s.z = a->z;
    s.euiy = a->euiy;
    s.euiDotY = a->eui ? a->eui->y() : 0;
    s.shadowVisible = a->shadow ? a->shadow->isVisible() : true;
    s.rotation = a->group()->rotation();
    return s;
}

// Puts back both the actor's own coordinates and its group's, which must agree or the actor's next
// update would move the group. The inner body is always set upright, as its lean is not stored.
void svEggBalance::restoreToEggSnapshot(const Snapshot& s) {
    auto a = actor();
    if (!a || !s.valid || !a->group()) return;
    a->senabled = s.spring;
    a->group()->setScale(s.scaleX, s.scaleY);
    a->group()->setPosition(s.uiX, s.uiY);
    a->x = s.x, a->y = s.y, a->z = s.z;
    a->euiy = s.euiy;
    if (a->eui) {
        a->eui->setY(s.euiDotY);
        a->eui->setRotation(0);
    }
    if (a->shadow) a->shadow->setVisible(s.shadowVisible);
    a->group()->setRotation(s.rotation);
}

// ---- Frames ----

void svEggBalance::update() { qvl1100::qvSpriteBase::update(); }

// Works out the time since the last frame, runs one step, then refreshes the egg. lastFrameTime
// below 0 means no frame has been seen, so the first dt is 0, and a clock that runs backwards
// gives 0 too. It moves on during a pause as well, so paused time is not added in one lump on
// resuming.
void svEggBalance::onFrame(double timeMs) {
    if (destroyed()) return;
    const double dt = lastFrameTime < 0 ? 0 : std::max(0.0, timeMs - lastFrameTime);
    step(dt);
    // Tested again because step may have destroyed the game or be about to return the egg, after
    // which the pose belongs to the room.
    if (destroyed() || state == "disappear" || state == "term") return;
    updateEgg();
    lastFrameTime = timeMs;
}

// Runs one branch per frame: a state set here is acted on in the next frame at the earliest.
// States without a branch, such as selectwait and overwait, simply idle until a callback changes
// them.
void svEggBalance::step(double dt) {
    auto self = std::static_pointer_cast<svEggBalance>(shared_from_this());
    if (state == "init") {
        hideGameUI();
        setState("appear");
    } else if (state == "appear") {
        setState("appearwait");
        appearTimer = util::later(self, 250, [](svEggBalance& s) {
            s.appearTimer = nullptr;
            // The state is tested because the game may have moved on, for instance to disappear,
            // while the timer was pending.
            if (s.state == "appearwait") s.setState("tutorial");
        });
    } else if (state == "tutorial") {
        setState("tutorialwait");
    } else if (state == "tutorialwait") {
        // The first visit's how-to page holds the game until it closes.
        if (frame.gateOpen()) setState("select");
    } else if (state == "select") {
        showDifficultySelectDialog();
    } else if (state == "prepare") {
        startGame();
    } else if (state == "getready") {
        setState("readywait");
        updateGameIndicators();
        std::weak_ptr<svEggBalance> weak = self;
        countdown.after(Countdown::kLead, nullptr, [weak] {
            auto v = weak.lock();
            // A countdown that outlives its run must not start play: suspending or the back key
            // will have changed the state by then.
            if (!v || v->destroyed() || v->state != "readywait") return;
            // Loops until the channel is stopped, which stopGame and onSystem do.
            if (auto a = audio()) a->play("mg_eb_stopwatchtick", tbl({{"channel", kTick}, {"loops", -1}, {"fadein", 250}}));
            v->showGameUI();
            v->setState("playing");
            // Must be set before changeWind, which returns at once while wind is disabled.
            v->windEnabled = true;
            v->changeWind();
        });
    } else if (state == "readywait" || state == "paused") {
        // Cleared every frame, so the road stands still through the countdown and a pause. play
        // forces set a new speed on the first playing frame.
        scrollSpeed = 0;
        if (world) world->setScrollSpeed(0);
        if (state == "readywait") updateGameIndicators();
    } else if (state == "playing") {
        playStep(dt);
    } else if (state == "finishing") {
        auto a = actor();
        // The egg is set upright for a moment only to learn its upright height, then put back into
        // its lean and eased there. An egg finishing at 12 degrees is read at 12, levelled,
        // returned to 12 and turned to 0 over one second.
        const double r = getEggRotation(), y = a && a->eui ? a->eui->y() : 0;
        setEggRotation(0);
        if (a && a->eui) {
            const double uy = a->eui->y();
            a->eui->setRotation(r);
            a->eui->setY(y);
            platform::engine().transitions.to(a->eui, {{"rotation", 0}, {"y", uy}}, timed(1000));
        }
        setState("finishwait");
        endTimer = util::later(self, 1000, [](svEggBalance& s) {
            s.endTimer = nullptr;
            if (s.state == "finishwait") s.setState("ended");
        });
    } else if (state == "ending") {
        hideGameUI();
        auto a = actor();
        const double r = getEggRotation();
        // Picks the side of the fall from the sign of the lean. At -45 degrees the egg drifts 25 *
        // 45 / 90 = 12.5 to the left, and at 90 degrees a full 25 to the right.
        const double sgn = r >= 0 ? 1 : -1;
        if (a && a->group()) {
            // The actor's own update would pull its group back; the tween moves it alone.
            eggUpdatesEnabled = false;
            platform::engine().transitions.to(a->group(),
                                              {{"rotation", fallRotation(r, lastEggForce)},
                                               {"x", a->group()->x() + sgn * 25 * std::abs(r) / 90},
                                               {"y", AS().content.height}},
                                              timed(850));
        }
        addons::playSound("mg_eb_fall");
        setState("falling");
        // Lasts as long as the fall's tween, so the run ends when the egg reaches the bottom.
        endTimer = util::later(self, 850, [](svEggBalance& s) {
            s.endTimer = nullptr;
            if (s.state == "falling") s.setState("ended");
        });
    } else if (state == "ended") {
        hideGameUI();
        // Moves the state to over, and the next frame opens the results.
        stopGame();
    } else if (state == "over") {
        showEndGameDialog();
    } else if (state == "disappear") {
        // The egg goes back before the room takes over, and state becomes term first so that no
        // later frame leaves a second time.
        giveEggBack();
        setState("term");
        frame.quitToRoom(host_);
    }
}

// One frame of the run. The order matters: the distance is read first, the wind moves next, and
// the forces then use this frame's wind with the lean left by the previous frame. The indicators,
// cheer and end test come last so they see the new values.
void svEggBalance::playStep(double dt) {
    const auto& c = tables.constants;
    if (world) {
        // Applies the speed worked out in the previous frame; the one computed below reaches the
        // road a frame later.
        world->setScrollSpeed(scrollSpeed);
        distance = world->getDistance();
    }
    updateWind(dt);
    const Forces f = playForces(settings, c, tilt.degX, tilt.degY, getEggRotation(), wind.speed, wind.direction, dt, lastEggForce);
    savedForceX = f.forceX, savedForceY = f.forceY, savedAngleX = f.angleX, savedAngleY = f.angleY;
    scrollSpeed = f.speed;
    // The lean feeds back: it is read from the egg, changed by the forces and written to the egg
    // again. There is no separate copy.
    setEggRotation(f.lean);
    savedControlAngle = f.controlAngle;
    savedSpeedRatio = f.speedRatio;
    // Carried into the next frame's forces, and into the turn of the fall if this frame ends the
    // run.
    lastEggForce = f.lastForce;
    updateGameIndicators();
    // A divisor of 0 switches this tilt off instead of dividing by it; the floor below follows the
    // same rule.
    if (implement && c.implementRotationDivisor != 0) implement->setRotation(savedControlAngle / c.implementRotationDivisor);
    if (world && c.floorTiltRotationDivisor != 0) world->setTilt(savedControlAngle / c.floorTiltRotationDivisor);
    updateEggWalkPosition();
    updateCheer();
    checkFinishLine();
    elapsed += dt;
    // An empty name keeps the run going; anything else is the next state. Only finishing counts as
    // reaching the end, and finished then enters the score.
    const std::string next = playCheck(getEggRotation(), distance, settings, c);
    if (next == "finishing") finished = true;
    if (!next.empty()) setState(next);
}

// Only stores the reading. It arrives in its own time, and the next playStep uses the latest one.
void svEggBalance::onAccelerometer(double gx, double gy, double gz) {
    if (destroyed()) return;
    readTilt(tilt, gx, gy, gz);
}

// Silences all three channels whatever the state. A run already finishing or falling keeps its
// state, as its own timer brings it to ended.
void svEggBalance::onSystem(const std::string& type) {
    if (type != "applicationSuspend") return;
    if (auto a = audio()) {
        a->stop(Value(kMusic));
        a->stop(Value(kTick));
        a->stop(Value(kGusts));
    }
    // The run ends; its results open on return.
    if (state == "getready" || state == "readywait" || state == "paused" || state == "playing") state = "ended";
    // Drops the pending countdown, which would otherwise go on over a run that has ended.
    destroyGetReady();
}

void svEggBalance::destroyGetReady() { countdown.clear(); }

// ---- Lean, walk, face ----

double svEggBalance::getEggRotation() const {
    auto a = actor();
    return a && a->eui ? a->eui->rotation() : 0;
}

// leanOf turns a lean into both a rotation and a height, so the two must be set together.
void svEggBalance::setEggRotation(double lean) {
    auto a = actor();
    if (!a || !a->eui) return;
    // Before the first run the easy numbers stand in. The tables must therefore always hold an
    // "easy" entry, because at() throws when the key is missing.
    const Difficulty& d = hasSettings ? settings : tables.difficulties.at("easy");
    const Lean l = leanOf(lean, restY, d);
    a->euiy = restY;
    a->eui->setRotation(l.rotation);
    a->eui->setY(l.y);
}

void svEggBalance::updateEggWalkPosition() {
    if (!playGroup) return;
    const auto [ox, oy] = walkOffset(distance, tables.constants);
    // Set from the resting place plus an offset that depends only on distance, so the same
    // distance always gives the same spot.
    playGroup->setPosition(playX + ox, playY + oy);
}

// Runs every frame. With updates enabled the actor updates itself and the lean is then applied
// again; with them off, as in a fall, just the eyes move. The mood follows the state and the lean
// in both cases.
void svEggBalance::updateEgg() {
    auto a = actor();
    if (!a) return;
    const Difficulty& d = hasSettings ? settings : tables.difficulties.at("easy");
    if (eggUpdatesEnabled) {
        a->update();
        // The actor's update puts its body group back on its shadow; the lean keeps its rise.
        if (hasSettings) setEggRotation(getEggRotation());
    } else if (a->eyes) {
        a->eyes->update();
    }
    a->setMood(moodFor(state, getEggRotation(), d));
}

// ---- Runs ----

void svEggBalance::startGame() {
    if (idleTimer) Log::debug("Cancelling callback to restore system idle timer");
    // A previous run may have left a timer that lets the device sleep again; it must not go off in
    // the middle of this one.
    cancel(idleTimer);
    Log::debug("Disabling system idle timer");
    platform::native::device().setIdleTimer(false);
    // Tells teardown that sleep was switched off and has to be given back.
    idleHeld_ = true;
    settings = tables.difficulties.count(difficulty) ? tables.difficulties.at(difficulty) : tables.difficulties.at("easy");
    hasSettings = true;
    if (pauseText) pauseText->removeSelf();
    pauseText = nullptr;
    // A bad table is only logged, and the run goes ahead with it.
    if (const std::string broken = checkTable(settings, tables.constants); !broken.empty())
        Log::error("svEggBalance: the '{}' table is wrong: {}", difficulty, broken);
    if (world) {
        world->setTilt(0);
        world->setDistance(0);
    }
    // Taken before the egg is posed on the implement; stopGame returns to this pose.
    startSnapshot = getEggSnapshot();
    auto& as = AS();
    if (implement) implement->removeSelf();
    implement = nullptr;
    // Used when the implement's picture is missing, so the egg still has a height to stand at.
    double implTop = as.content.height - 100;
    if (sheet && playGroup)
        if (auto f = art::getFrameIndex(sheetTable, settings.implement)) {
            implement = disp::newImage(playGroup, sheet, *f);
            implement->name = "implement";
            implement->toBack();
            // With a content height of 768, a 200 tall implement and no offset, the centre is at
            // 668 and the top edge at 568. Line by line below, a stage 1 egg then stands at 578
            // and a stage 3 egg at 584.
            implement->setPosition(as.content.width / 2, as.content.height - implement->height() / 2 + settings.implementOffsetY);
            implTop = implement->y() - implement->height() / 2;
        }
    eggUpdatesEnabled = false;
    if (auto a = actor(); a && a->group() && a->eui) {
        a->group()->setRotation(0);
        a->eui->setRotation(0);
        a->x = as.content.width / 2;
        a->z = 0;
        // Stages below 1 count as 1, so the term in the egg's height cannot turn negative.
        const int stage = std::max(1, a->showGrowthStage);
        // The body's bottom stands on the implement's top edge.
        restY = 0;
        a->euiy = restY;
        a->y = implTop + 10 + 3 * (stage - 1);
        a->eui->setY(0);
        a->group()->setPosition(a->x, a->y - a->z);
    }
    // Called once settings hold the new difficulty, so the height belongs to this run's numbers.
    setEggRotation(0);
    elapsed = distance = 0;
    wind.speed = wind.direction = 0;
    updateEggWalkPosition();
    if (auto a = actor()) a->group()->setVisible(true);
    // The last run's end or a fall left this off, and the egg would keep a frozen pose if it
    // stayed so.
    eggUpdatesEnabled = true;
    updateEgg();
    if (playGroup) {
        const double h = playGroup->contentHeight();
        // Starts the group half its height plus 50 below its place and slides it up: a 400 tall
        // group starts 250 lower.
        playGroup->setY(playY + h / 2 + 50);
        platform::engine().transitions.to(playGroup, {{"y", playY}}, timed(300, 50));
    }
    addons::playSound("swoosh3");
    showGameIndicators();
    updateGameIndicators();
    if (auto h = host_.lock(); h && !h->destroyed()) h->trackMinigamePlays("eggbalance");
    setState("getready");
}

// Ends a run from any point, whether finished, fallen, exited or suspended. It scores first, then
// clears the run's sounds, wind and pose. distance, elapsed and finished are left as they are,
// because showEndGameDialog works out the score from them again.
void svEggBalance::stopGame() {
    if (!idleTimer) {
        Log::debug("Setting up system idle timer restore callback");
        // Sleep returns after ten seconds rather than at once, and startGame cancels the wait on a
        // quick replay. The callback captures nothing, so it can run after the game is gone.
        idleTimer = platform::engine().timers.performWithDelay(10000, [](const Value&) {
            Log::debug("Enabling system idle timer");
            platform::native::device().setIdleTimer(true);
        });
    }
    if (hasSettings) {
        const double sc = score(distance, elapsed, finished, settings, tables.constants);
        // The values handed back are those from before this run; the results need them to compare
        // with the new best. The record is written out later, by showEndGameDialog.
        const Before b = keepBest(record, difficulty, distance, elapsed, sc, rank(sc, settings));
        prevBestScore = b.bestScore;
        prevHighestRank = b.highestRank;
    }
    if (pauseText) pauseText->removeSelf();
    pauseText = nullptr;
    destroyGetReady();
    hideGameIndicators();
    if (implement) implement->removeSelf();
    implement = nullptr;
    windEnabled = false;
    cancel(windTimer);
    if (auto a = audio()) {
        a->stop(Value(kGusts));
        a->stop(Value(kTick));
    }
    scrollSpeed = 0;
    if (world) {
        world->setScrollSpeed(0);
        world->setTilt(0);
    }
    if (auto a = actor(); a && a->group()) {
        // A fall or a settling tween still running would go on moving the egg after the pose is
        // restored.
        platform::engine().transitions.cancel(a->group());
        if (a->eui) platform::engine().transitions.cancel(a->eui);  // the finish's settling
    }
    restoreToEggSnapshot(startSnapshot);
    // Emptied so that a second stop finds an invalid snapshot and leaves the pose alone.
    startSnapshot = Snapshot();
    eggUpdatesEnabled = false;
    if (auto a = actor()) a->group()->setVisible(false);
    setEggRotation(0);
    updateEgg();
    stopPetals(true, true);
    setState("over");
}

// Saves the record, pays out the coins and opens the results. Their two buttons come back through
// onQuitRelease and onReplayRelease.
void svEggBalance::showEndGameDialog() {
    saveData();
    coinsEarned = hasSettings ? coins(score(distance, elapsed, finished, settings, tables.constants), settings) : 0;
    frame.settle(coinsEarned, data::models::tuning("EGG_BALANCE_ENERGY_COST_MULTIPLIER", 30),
                 data::models::tuning("EGG_BALANCE_ENERGY_COST_MIN", 1200), data::models::tuning("EGG_BALANCE_ENERGY_COST_MAX", 7200));
    if (auto a = audio()) a->fadeOut(Value(kMusic));
    addons::playSound("game_won");
    const Difficulty& d = hasSettings ? settings : tables.difficulties.at("easy");
    const double sc = hasSettings ? score(distance, elapsed, finished, settings, tables.constants) : 0;
    popups::minigameover::Args a;
    a.gamename = "eggbalance";
    a.score = sc;
    // Read after keepBest has run, while prevHighScore holds the value from before it.
    a.highScore = record[("mgebBestScore_" + difficulty).c_str()].toNumber();
    a.prevHighScore = prevBestScore;
    a.rank = rank(sc, d);
    a.prevHighestRank = prevHighestRank;
    a.coinReward = coinsEarned;
    a.tiers = d.tiers;
    a.charms = d.charms;
    a.difficulty = difficulty;
    a.label = L("MINIGAME_LABEL_POINTS");
    a.analyticEvent = "svbalanceresults";
    a.analyticData = tbl({{"difficulty", difficulty}, {"timeSpent", elapsed}});
    std::weak_ptr<svEggBalance> weak = std::static_pointer_cast<svEggBalance>(shared_from_this());
    a.onQuitRelease = [weak] {
        if (auto s = weak.lock(); s && !s->destroyed()) s->onQuitRelease();
    };
    a.onReplayRelease = [weak] {
        if (auto s = weak.lock(); s && !s->destroyed()) s->onReplayRelease();
    };
    // step has no branch for this state, so the results open once and the game waits for a button.
    setState("overwait");
    results = popups::minigameover::open(a);
}

void svEggBalance::onQuitRelease() {
    results = nullptr;
    setState("disappear");
}

// A replay goes back to the difficulty choice, without the how-to page. If the room is gone or the
// minigame is no longer available, it leaves as the quit button does.
void svEggBalance::onReplayRelease() {
    results = nullptr;
    auto h = host_.lock();
    if (!h || h->destroyed() || !h->minigameAvailable()) {
        setState("disappear");
        return;
    }
    resetCheer();
    resetFinishLine();
    setState("select");
}

// Answers only while playing and after the button has faded in fully, so a tap during the
// countdown or a fade does nothing. The run is scored as far as it got.
void svEggBalance::exitPressed() {
    if (state != "playing" || !frame.quitButton || !frame.quitButton->isEnabled()) return;
    addons::playSound("uibeep");
    hideGameUI();
    stopGame();
}

// Handles the back key by state. Before the first run it leaves, during a run it goes to the
// results, and in the remaining states it only clears the countdown.
void svEggBalance::handleABK() {
    destroyGetReady();
    // Before the first run there is nothing to score: the game leaves.
    if (!hasSettings && (state == "init" || state == "appear" || state == "appearwait" || state == "tutorial" ||
                         state == "tutorialwait" || state == "select")) {
        cancel(appearTimer);
        setState("disappear");
        return;
    }
    // A run finishing or falling stops at once too: its results open now, and the pending end
    // timer, which acts only in its own state, finds the run over.
    if (state == "getready" || state == "readywait" || state == "playing" || state == "paused" || state == "finishing" ||
        state == "finishwait" || state == "ending" || state == "falling") {
        hideGameUI();
        stopGame();
    }
}

// A normal choice also closes this dialog, but chooseDifficulty has by then moved the state on
// from selectwait, so the first test lets it pass.
void svEggBalance::notifyDialogClosing(const std::shared_ptr<comps::dialogBase>& closing) {
    // Only the back key on the difficulty dialog leaves the game.
    if (state != "selectwait" || !dialog || closing != dialog) return;
    dialog = nullptr;
    setState("disappear");
}

// Holds the wind as well as the road: the pending change is cancelled, or the wind would turn
// during the pause. step then keeps the scroll speed at 0.
void svEggBalance::pauseGame() {
    windEnabled = false;
    cancel(windTimer);
    auto& as = AS();
    if (!pauseText) {
        pauseText = disp::newText(group(), "Paused", as.w50, as.h30, "native.systemFontBold", 48);
        pauseText->setFillColor(0, 0, 0.5);
        pauseText->name = "pauseText";
    }
    setState("paused");
    if (auto a = audio()) {
        a->pause(kTick);
        a->pause(kMusic);
    }
}

void svEggBalance::resumeGame() {
    if (auto a = audio()) {
        a->resume(kTick);
        a->resume(kMusic);
    }
    if (pauseText) pauseText->removeSelf();
    pauseText = nullptr;
    windEnabled = true;
    changeWind();
    // Resuming goes through the countdown again. Distance, time and lean are kept, as only
    // startGame resets them.
    setState("getready");
}

// ---- Wind and petals ----

void svEggBalance::changeWind() {
    if (!windEnabled || !hasSettings) return;
    // The picker returns whole numbers with both ends included. For 2 to 5, a random value of 0
    // gives 2 and 0.99 gives floor(3.96) + 2 = 5.
    const WindChange ch = eggbalance::changeWind(wind, settings, elapsed, [](double a, double b) {
        return std::floor(qvl1000::rng().random() * (b - a + 1)) + a;
    });
    Log::debug("{}", util::formatv("Changing wind to : %2.2f @ %3.2f degrees (multiplier: %3.2f, actual %3.2f)", ch.base, ch.direction,
                                   ch.multiplier, ch.base * ch.multiplier));
    // One change is pending at a time.
    cancel(windTimer);
    // The table holds seconds and the timer takes milliseconds, so an update of 3 waits 3000.
    windTimer = util::later(std::static_pointer_cast<svEggBalance>(shared_from_this()), settings.wind.update * 1000, [](svEggBalance& s) {
        s.windTimer = nullptr;
        if (s.windEnabled) s.changeWind();
    });
}

// Moves the wind and remakes the petals whenever its speed or direction changes, because an
// emitter gets its force when it is created. Stopping comes before blowing each time, since
// blowPetals does nothing while an emitter exists.
void svEggBalance::updateWind(double dt) {
    const WindStep st = eggbalance::updateWind(wind, dt, tables.constants);
    if (st.speedMoved) {
        stopPetals(false, false);
        lastWindLR = windSide(wind.direction);
        blowPetals(lastWindLR, windForce(wind, settings));
    }
    if (st.directionMoved) {
        const std::string side = windSide(wind.direction);
        // Fades the old layer only when the wind changes side. lastWindLR is updated afterwards,
        // as stopPetals uses it to find the layer to fade.
        stopPetals(side != lastWindLR, false);
        lastWindLR = side;
        blowPetals(side, windForce(wind, settings));
    }
    // Gusts now and then, by the wind's strength.
    if (windEnabled) {
        auto a = audio();
        // Tried each frame while the channel is idle. At 60 frames a second, 0.05 passes about
        // three times a second, so a strong wind gusts almost without a break; a band outside 1 to
        // 3 stays silent.
        if (a && !a->isChannelPlaying(kGusts) && qvl1000::rng().random() < 0.05) {
            const int band = gustBand(wind.speed, tables.constants);
            if (band == 1) a->play("mg_eb_windgust1", tbl({{"channel", kGusts}}));
            else if (band == 2) a->play("mg_eb_windgustheavy1", tbl({{"channel", kGusts}}));
            else if (band == 3) a->play("mg_eb_windgustheavy2", tbl({{"channel", kGusts}}));
        }
    }
    // Covers the first frame of a run, when the last stop has left no emitter and the wind may not
    // have moved yet.
    if (!petals) {
        lastWindLR = windSide(wind.direction);
        blowPetals(lastWindLR, windForce(wind, settings));
    }
}

// Starts one emitter just off the edge the wind comes from. Wind to the left starts at the right
// edge with a negative sideways force: a force of 0.5 gives -500 to -450, with the smaller number
// as the minimum.
void svEggBalance::blowPetals(const std::string& direction, double force) {
    if (petals) return;
    auto layer = direction == "left" ? layerL : layerR;
    if (!layer) return;
    auto& as = AS();
    const Value table = art::loadTable(kPetals);
    const Value frames = art::sheetOptions(table)["frames"];
    const bool left = direction == "left";
    Value o = tbl({{"name", "petals"},
                   {"rate", 50},
                   {"autostart", false},
                   {"emitDie", true},
                   {"offMin", platform::arr({-0.3 * as.content.centerX, as.content.height * 0.2 + as.screen.top, 0})},
                   {"offMax", platform::arr({0.3 * as.content.centerX, as.content.height * 0.7 + as.screen.top, 0})},
                   {"gMin", platform::arr({0, 75, 0})},
                   {"gMax", platform::arr({0, 85, 0})},
                   {"forMin", platform::arr({left ? -1000 * force : 900 * force, -50, 0})},
                   {"forMax", platform::arr({left ? -900 * force : 1000 * force, 50, 0})},
                   {"x", left ? as.content.width + 100 - as.screen.left : -100 + as.screen.left},
                   {"timek", layer->timek},
                   {"pargs", tbl({{"sources", platform::arr({platform::arr({std::string(kPetals) + ".png", frames})})},
                                  {"scaleMin", 0.6},
                                  {"scaleMax", 1},
                                  {"rot", 12},
                                  {"rotRate", 0.9},
                                  {"alphaRate", 0},
                                  {"blendMode", "normal"},
                                  {"parentOffset", tbl({{"x", 0}, {"y", -150}})},
                                  {"lifeMin", 5},
                                  {"lifeMax", 7},
                                  {"ignoreall", true}})}});
    petals = qvl1000::qvParticleEmitterBase::create(o);
    petals->classes.push_back(qvl1000::qvParticleEmitterBase::classOf<fx::partblob>());
    layer->emit(petals);
    petals->start();
    if (auto g = layer->group()) {
        // An earlier stop may have left this layer fading or fully clear, which would hide the new
        // petals.
        platform::engine().transitions.cancel(g);
        g->setAlpha(1);
    }
}

// Ends the emitter and lets go of it, so blowPetals can make another. With fade, the layer of the
// last wind side goes clear in 1.5 seconds when slow and in half a second otherwise.
void svEggBalance::stopPetals(bool fade, bool slowly) {
    if (!petals) return;
    if (fade) {
        auto layer = lastWindLR == "left" ? layerL : layerR;
        if (layer && layer->group()) platform::engine().transitions.to(layer->group(), {{"alpha", 0}}, timed(slowly ? 1500 : 500));
    }
    petals->stop();
    petals = nullptr;
}

// ---- Screens ----

void svEggBalance::showDifficultySelectDialog() {
    setState("selectwait");
    frame.startMusic("bgm_minigame_fast", kMusic, 250);
    auto& as = AS();
    auto opened = addons::addonDialog::openDialog(tbl({{"title", L("emDifficultyTitle")}, {"buttons", platform::arr({})}}));
    dialog = comps::dialogOf(opened.dialog);
    auto d = dialog;
    if (!d || !d->gui) return;
    d->name = "difficultyDialog";
    d->gui->setAlpha(0);
    platform::engine().transitions.to(d->gui, {{"alpha", 1}}, timed(250));
    auto body = disp::newText(d->gui, platform::TextOptions::fromValue(tbl({{"text", L("emDifficultyBody")},
                                                                             {"x", as.content.centerX},
                                                                             {"y", as.screen.top * 0.5 + as.content.centerY - 115},
                                                                             {"width", 560},
                                                                             {"font", popups::kit::fontAndes()},
                                                                             {"fontSize", 35},
                                                                             {"align", "center"}})));
    if (body) {
        body->setFillColor(0.192, 0.184, 0.459);
        body->name = "difficultyBody";
    }
    const Value shared = art::loadTable(kShared);
    auto s = art::newSheet(kShared);
    if (!s) return;
    const double cx = as.content.width / 2, cy = as.content.height / 2 + 70;
    if (auto f = art::getFrameIndex(shared, "bx_difficulty")) disp::newImage(d->gui, s, *f)->setPosition(cx, cy);
    // The list is shared by the three touch listeners, which hold it weakly: it owns the pictures,
    // so a strong pointer inside their listeners would keep them alive in a ring.
    auto taken = std::make_shared<std::vector<platform::ImageObjectPtr>>();
    std::weak_ptr<svEggBalance> weak = std::static_pointer_cast<svEggBalance>(shared_from_this());
    for (int i = 0; i < 3; ++i) {
        auto f = art::getFrameIndex(shared, kDiffImages[i]);
        if (!f) continue;
        auto img = disp::newImage(d->gui, s, *f);
        // Places the pictures at -145, 0 and 145 from the centre.
        img->setPosition(cx + (i - 1) * 145, cy + 5);
        img->name = kDiffKeys[i];
        taken->push_back(img);
        const std::string key = kDiffKeys[i];
        std::weak_ptr<platform::ImageObject> wimg = img;
        std::weak_ptr<std::vector<platform::ImageObjectPtr>> wall = taken;
        img->addEventListener("touch", [weak, key, wimg, wall](const Value& e) -> Value {
            // Other touch phases are reported as handled but do nothing, so a choice is made on
            // release.
            if (e["phase"].toString() != "ended") return Value(true);
            auto sv = weak.lock();
            auto all = wall.lock();
            if (!sv || sv->destroyed() || !all || all->empty()) return Value(true);
            addons::playSound("uibeep");
            // Once one is chosen the other two no longer answer.
            all->clear();
            const double end = minigames::bounceThrice(wimg.lock());
            util::later(sv, end, [key](svEggBalance& s2) {
                auto dlg = s2.dialog;
                if (!dlg || !dlg->gui) return;
                std::weak_ptr<svEggBalance> w2 = std::static_pointer_cast<svEggBalance>(s2.shared_from_this());
                auto out = timed(250);
                out.onComplete = [w2, dlg, key](const platform::TweenablePtr&) {
                    auto t = w2.lock();
                    // The choice comes before the close: while the state is still selectwait,
                    // notifyDialogClosing would take the closing as a wish to leave. The dialog is
                    // compared too, so a tween from an older dialog cannot choose for a newer one.
                    if (t && !t->destroyed() && t->state == "selectwait" && t->dialog == dlg) t->chooseDifficulty(key);
                    addons::addonDialog::closeDialog(Value(std::static_pointer_cast<platform::Object>(dlg)));
                    if (t && t->dialog == dlg) t->dialog = nullptr;
                };
                platform::engine().transitions.to(dlg->gui, {{"alpha", 0}}, out);
            });
            return Value(true);
        });
    }
    // The images answer only while listed.
    choices_ = taken;
}

void svEggBalance::chooseDifficulty(const std::string& key) {
    if (state != "selectwait") return;
    difficulty = key;
    setState("prepare");
}

void svEggBalance::showGameUI() {
    if (auto q = frame.quitButton) {
        // A hide fade still running would end by making the button invisible again.
        platform::engine().transitions.cancel(q);
        q->setVisible(true);
        q->setAlpha(0);
        std::weak_ptr<popups::kit::GameButton> wq = q;
        auto o = timed(250);
        o.onComplete = [wq](const platform::TweenablePtr&) {
            if (auto b = wq.lock()) b->setEnabled(true);
        };
        platform::engine().transitions.to(q, {{"alpha", 1}}, o);
    }
    if (pauseButton) pauseButton->setVisible(true);
}

void svEggBalance::hideGameUI() {
    if (auto q = frame.quitButton) {
        // Disabled at once, not at the end of the fade, so a button on its way out cannot be
        // pressed.
        q->setEnabled(false);
        platform::engine().transitions.cancel(q);
        std::weak_ptr<popups::kit::GameButton> wq = q;
        auto o = timed(250);
        o.onComplete = [wq](const platform::TweenablePtr&) {
            if (auto b = wq.lock()) b->setVisible(false);
        };
        platform::engine().transitions.to(q, {{"alpha", 0}}, o);
    }
    if (pauseButton) pauseButton->setVisible(false);
}

// Creates what is missing and clears the saved readings. The time text survives hideGameIndicators
// and is reused by the next run, hence the test for null.
void svEggBalance::showGameIndicators() {
    savedForceX = savedForceY = savedAngleX = savedAngleY = savedControlAngle = savedSpeedRatio = 0;
    auto& as = AS();
    if (!timeText && stopwatch) {
        // Above the stopwatch, dark on the sand: under it the time would leave the screen, and white
        // on the watch's white face could not be read.
        timeText = disp::newText(group(), "0:00:0", stopwatch->x(), stopwatch->y() - stopwatch->height() / 2 - 26,
                                 popups::kit::fontAndesExtraBold(), 40);
        timeText->setFillColor(0.192, 0.184, 0.459);
        timeText->name = "ebTime";
    }
    if (debug && dials.empty()) {
        // The order is fixed: updateGameIndicators addresses these dials by index, with the wind
        // as number 3.
        dials.push_back(std::make_unique<DirIndicator>(debugGroup, as.content.width / 2, 70, 25, "Accelerometer"));
        dials.push_back(std::make_unique<DirIndicator>(debugGroup, as.content.width / 2 + 80, 70, 25, "X ang"));
        dials.push_back(std::make_unique<DirIndicator>(debugGroup, as.content.width / 2 + 160, 70, 25, "Y ang"));
        dials.push_back(std::make_unique<DirIndicator>(debugGroup, as.screen.left + 50, as.screen.top + 90, 25, "Wind"));
    }
}

// Redraws time, progress and pace from the current values; the dials and debug texts follow only
// in debug. It is also called during the countdown, so the HUD is right before play begins.
void svEggBalance::updateGameIndicators() {
    const auto& c = tables.constants;
    const Difficulty& d = hasSettings ? settings : tables.difficulties.at("easy");
    if (timeText) timeText->setText(eggbalance::timeText(elapsed));
    const double yards = yardsOf(distance, true, c);
    // 50 yards of 200 put the marker at 0.25, and running past the finish leaves it at 1.
    if (meter && d.finishDistance > 0) meter->setValue(std::clamp(yards / d.finishDistance, 0.0, 1.0));
    if (speedNeedle) speedNeedle->setRotation(paceNeedle(scrollSpeed, d, c));
    if (!debug) return;
    if (dials.size() == 4) {
        dials[0]->setForces(tilt.forceX, tilt.forceY);
        dials[1]->setAngleAndForce(savedAngleX, savedForceX);
        dials[2]->setAngleAndForce(savedAngleY, savedForceY);
        // Keeps the division below defined when the table gives no high wind.
        const double high = d.wind.high != 0 ? d.wind.high : 1;
        dials[3]->setAngleAndForce(wind.direction, std::clamp(wind.speed / high, 0.0, 1.0));
    }
    // The debug texts are removed and made anew on each call, so their pointers are valid only
    // until the next one.
    for (auto* t : {&distanceText, &paceText, &windText}) {
        if (*t) (*t)->removeSelf();
        *t = nullptr;
    }
    if (!debugGroup) return;
    auto text = [&](const std::string& s, double x, double y, double size) {
        auto t = disp::newText(debugGroup, s, x, y, "native.systemFontBold", size);
        t->setFillColor(0.12, 0.12, 0.12);
        return t;
    };
    if (meter && meter->bg && stopwatch) {
        distanceText = text(util::formatv("%d/%d", yardsOf(distance, false, c), d.finishDistance), 0, meter->bg->y() + 48, 40);
        // Placed after creation because the shift needs the width of the finished text.
        distanceText->setX(meter->bg->x() + stopwatch->width() / 2 - 25 - distanceText->contentWidth() / 2);
    }
    if (stopwatch) paceText = text(util::formatv("%3.02f mph", pointsToMph(scrollSpeed, c)), stopwatch->x(), stopwatch->y(), 20);
    if (dials.size() == 4)
        windText = text(util::formatv("%4.2f mph", wind.speed * d.wind.conversion), dials[3]->x, dials[3]->y - 25 - 40, 20);
}

void svEggBalance::hideGameIndicators() {
    dials.clear();
    for (auto* t : {&paceText, &windText}) {
        if (*t) (*t)->removeSelf();
        *t = nullptr;
    }
}

void svEggBalance::updateCheer() {
    const auto& c = tables.constants;
    const Difficulty& d = hasSettings ? settings : tables.difficulties.at("easy");
    // Progress runs from 0 to 1, and a finish distance of 0 counts as no progress instead of
    // dividing by it.
    const double p = d.finishDistance > 0 ? std::clamp(yardsOf(distance, true, c) / d.finishDistance, 0.0, 1.0) : 0;
    const Cheer ch = cheerAt(p, c);
    const double cx = AS().content.width / 2;
    auto place = [&](const platform::DisplayObjectPtr& o, double side, double y) {
        if (!o) return;
        // The side is part of the horizontal scale, so -1 mirrors the left-hand picture. At a
        // scale of 0.5 the pair stands 140 to either side of the centre.
        o->setScale(side * ch.scale, ch.scale);
        o->setPosition(cx + side * 280 * ch.scale, y);
    };
    place(cheerLeft, -1, ch.standY);
    place(cheerRight, 1, ch.standY);
    place(confettiLeft, -1, ch.confettiY);
    place(confettiRight, 1, ch.confettiY);
}

// Places the stands as at the start by setting distance to 0 for one call. The real value is put
// back, since startGame is what resets it.
void svEggBalance::resetCheer() {
    const double saved = distance;
    distance = 0;
    updateCheer();
    distance = saved;
}

void svEggBalance::checkFinishLine() {
    const Difficulty& d = settings;
    // The line is put on the road once, 20 yards ahead: for a finish at 200 it appears at 180.
    // finishLineShowing blocks a second one until resetFinishLine.
    if (finishLineShowing || !world || yardsOf(distance, true, tables.constants) < d.finishDistance - 20) return;
    world->removeHiddenProps();
    if (auto f = art::getFrameIndex(sheetTable, "mg_eb_finishline")) world->createSpecificProp(sheet, *f);
    world->disableObjects = true;
    finishLineShowing = true;
}

// Clears finished too. startGame does not, so a replay must come through here or it would be
// scored as a completed run.
void svEggBalance::resetFinishLine() {
    if (world) {
        world->removeShowingProps();
        world->disableObjects = false;
    }
    finishLineShowing = false;
    finished = false;
}

void svEggBalance::loadData() {
    const Value r = frame.readRecord(kRecord);
    // Anything but a table, such as a first visit with no record, is replaced by an empty record
    // so later lookups have something to read.
    record = r.isTable() ? r : emptyRecord();
}

void svEggBalance::saveData() { frame.writeRecord(kRecord, record); }

// ---- Photo hooks and leaving ----

void svEggBalance::preScreenCapFunc() {
    if (debugGroup) debugGroup->setVisible(false);
    // Only a bar that shows is taken off for the photo, so the photo never brings one back.
    auto app = game::context();
    barHiddenForPhoto_ = debug && app && app->dbgt;
    if (barHiddenForPhoto_) app->toggleDebugBar();
    for (auto& d : dials)
        for (auto* o : {&d->bgCircle, &d->borderCircle, &d->lineGravity, &d->tipGravity})
            if (*o) (*o)->setVisible(false);
    if (countdown.sprite) countdown.sprite->setVisible(false);
    if (pauseText) pauseText->setVisible(false);
    if (frame.quitButton) frame.quitButton->setVisible(false);
}

void svEggBalance::postScreenCapFunc() {
    if (debugGroup) debugGroup->setVisible(true);
    if (auto app = game::context(); barHiddenForPhoto_ && app && !app->dbgt) app->toggleDebugBar();
    barHiddenForPhoto_ = false;
    for (auto& d : dials)
        for (auto* o : {&d->bgCircle, &d->borderCircle, &d->lineGravity, &d->tipGravity})
            if (*o) (*o)->setVisible(true);
    if (countdown.sprite) countdown.sprite->setVisible(true);
    if (pauseText) pauseText->setVisible(true);
    // Shown again only in play; in other states hideGameUI has taken it away and the photo must
    // not return it.
    if (frame.quitButton && state == "playing") frame.quitButton->setVisible(true);
}

// Returns the egg to the room. It is called on leaving and again from teardown, and eggTaken_
// makes the second call do nothing.
void svEggBalance::giveEggBack() {
    auto a = actor();
    auto h = host_.lock();
    if (!a || !eggTaken_) return;
    eggTaken_ = false;
    // Tweens go first, or they would pull the egg out of its restored place.
    platform::engine().transitions.cancel(a->group());
    if (a->eui) platform::engine().transitions.cancel(a->eui);
    // Back into the room's layer before the pose is restored, so the saved position counts in the
    // parent it was taken in.
    if (h && h->gamelayer && !h->gamelayer->destroyed()) h->gamelayer->add(a->group());
    restoreToEggSnapshot(entrySnapshot);
    entrySnapshot = Snapshot();
    a->busy = false;
    a->statusMuted = false;
    a->setRotation(0);
    a->group()->setVisible(true);
}

// Undoes init from any state. Timers go first so nothing fires halfway, and the egg goes back
// before the groups that hold it are removed.
void svEggBalance::teardown() {
    for (auto* t : {&appearTimer, &endTimer, &windTimer}) cancel(*t);
    // A run cut short by leaving still gives the device its idle sleep back.
    if (idleHeld_ && !idleTimer)
        idleTimer = platform::engine().timers.performWithDelay(10000, [](const Value&) { platform::native::device().setIdleTimer(true); });
    windEnabled = false;
    // Results still opening or open when the game goes close with it, so their buttons never act on it.
    if (results && !results->destroyed && results->close) results->close(tbl({{"force", true}}));
    results = nullptr;
    if (dialog) addons::addonDialog::closeDialog(Value(std::static_pointer_cast<platform::Object>(dialog)));
    dialog = nullptr;
    destroyGetReady();
    if (auto a = audio()) {
        a->stop(Value(kGusts));
        a->stop(Value(kTick));
    }
    giveEggBack();
    if (auto a = actor()) a->group()->setVisible(true);
    if (listening_) {
        listening_ = false;
        for (auto* id : {&frameId_, &sysId_, &accId_}) {
            if (*id) platform::runtime().removeEventListener(*id);
            *id = 0;
        }
        // With a shiny actor the interval is left as the game set it; otherwise it goes to 10.
        auto a = actor();
        if (a && a->shiny) Log::debug("Did not restore accelerometer interval!");
        else platform::native::accelerometer().setInterval(10);
        if (auto app = game::context(); debug && app) app->removeDebugBar();
    }
    dials.clear();
    cleanUpTouchRects();
    // The button itself was removed by the call above, so the pointer must not be used again.
    pauseButton = nullptr;
    if (implement) implement->removeSelf();
    implement = nullptr;
    petals = nullptr;
    auto app = game::context();
    for (auto* layer : {&layerL, &layerR}) {
        if (!*layer) continue;
        // Taken off the app's list before it is destroyed, so the app does not update a dead
        // layer.
        if (app) app->removeUpdater(*layer);
        (*layer)->destroy();
        *layer = nullptr;
    }
    // Destroyed while scrollLayer, the parent it was created in, still exists.
    if (world) world->destroy();
    world = nullptr;
    if (scrollLayer) scrollLayer->removeSelf();
    scrollLayer = playGroup = nullptr;
    meter.reset();
    frame.interstitial = true;
    frame.leave();
    choices_.reset();
    // The base comes last, because the steps above still use this object's group and members.
    qvl1100::qvSpriteBase::teardown();
}

}  // namespace minigames::eggbalance
