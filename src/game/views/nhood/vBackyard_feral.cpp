// The backyard's runaway (feral) eggs: they hide beside the props and creatures of the yard in
// view and peek out now and then; tapping a peeking one starts the tap game (a countdown, then
// five taps on peeking runaway eggs before the time runs out, decoys peeking among them). A win
// tames every runaway egg and leads to the nursery; a loss fades to black and back.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/utils/qvSpring.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/sprite.h"
#include "platform/display/textobject.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/art/sheets.h"
#include "game/comps/weather/DustCloud.h"
#include "game/comps/effects/confettivfx.h"
#include "game/comps/actor/feralEggGameActor.h"
#include "game/comps/meters/feralGameMeter.h"
#include "game/comps/shelf/harvestObject.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/tuning/balancing.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/widgets/popups/toolkit.h"
#include "game/uiservices/pinchZoom.h"
#include "game/util/random.h"
#include "game/views/nhood/vBackyard.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

// One path serves twice: as the sprite sheet's name and as the folder of the single picture that
// showGetReady falls back to.
constexpr const char* kCommon = "art/backyard/backyard_common";
// This is the total of eggs in play, not the number of decoys. With two runaway eggs four decoys
// are added; with six or more runaways none are.
constexpr int kDecoyTarget = 6;
// The winning tap is the one that finds the meter at 4, because onFeralTap reads the meter before
// it increments it.
constexpr int kTapsToWin = 5;
constexpr double kActorScale = 0.4;
// Seconds of a game when the tuning table has no limit for any count up to the one in play.
constexpr double kDefaultTimeLimit = 20;

// Every deadline an egg carries (nextPeek, peekTime, disappearTime, reappearTime) is taken from
// this clock and compared with it, so another clock must not be mixed in.
double systemMs() { return platform::engine().clock.platformMs(); }

using addons::playSound;

// A null easing or an empty callback leaves that option at its default, so a plain fade needs just
// a time.
platform::TransitionOptions tween(double ms, const char* easing = nullptr,
                                  std::function<void(const platform::TweenablePtr&)> done = nullptr) {
    platform::TransitionOptions o;
    o.time = ms;
    if (easing) o.easing = easing;
    if (done) o.onComplete = std::move(done);
    return o;
}

}  // namespace

// ---- One egg in play ----

platform::DisplayObjectPtr vBackyard::FeralEgg::ui() const { return actor ? actor->ui : decoy ? decoy->ui : nullptr; }

// Returns a reference into the actor or the decoy, so placeEgg moves the egg by assigning to it.
// One of the two must be set: unlike ui(), there is no null result to fall back on.
double& vBackyard::FeralEgg::x() { return actor ? actor->x : decoy->x; }
double& vBackyard::FeralEgg::y() { return actor ? actor->y : decoy->y; }

// Gives the spring's present value, not its target, so the dust cloud can follow the swing while
// it is still under way. An egg without a spring counts as upright.
double vBackyard::FeralEgg::lean() const {
    auto& s = actor ? actor->rsp : decoy->rsp;
    return s ? s->cv : 0;
}

void vBackyard::FeralEgg::update() {
    if (actor) actor->update();
    else if (decoy) decoy->update();
}

// Leaning out goes to the side in tiltRight, which placeEgg sets anew for each spot. Leaning back
// needs no side.
void vBackyard::FeralEgg::lean(bool out) {
    if (actor) {
        if (out) actor->poseInv(tiltRight, false);
        else actor->poseNormal(false);
    } else if (decoy) {
        if (out) decoy->poseInv(tiltRight);
        else decoy->poseNormal();
    }
}

// Target and value both go to zero; clearing just one would leave the spring swinging towards the
// other when the egg is next shown.
void vBackyard::FeralEgg::snapLean() {
    auto& s = actor ? actor->rsp : decoy->rsp;
    if (!s) return;
    s->tv = 0;
    s->snap(0);
}

// Draws a time between two tuning values, both cut to whole numbers first. A missing maximum takes
// the minimum, and an equal or smaller one also yields the minimum: 1500.7 with no maximum gives
// 1500.
double vBackyard::feralDraw(const char* minKey, const char* maxKey) {
    Value b = data::balancing::B();
    const double lo = std::floor(b[minKey].toNumber(0)), hi = std::floor(b[maxKey].toNumber(lo));
    if (hi <= lo) return lo;
    return std::floor(util::random(lo, hi));
}

// Walks down from n to 1 and skips entries that are not numbers or not above zero. With n = 3, no
// entry for 3 and 25.9 for 2, the result is 25. A count below 1 goes straight to the default.
double vBackyard::feralTimeLimit(int n) {
    Value b = data::balancing::B();
    // A count without its own key takes the nearest lower count's value.
    for (int k = n; k >= 1; --k) {
        Value v = b["FERAL_GAME_TIME_LIMIT_" + std::to_string(k)];
        if (v.isNumber() && v.toNumber() > 0) return std::floor(v.toNumber());
    }
    return kDefaultTimeLimit;
}

// The clamp keeps the number at two digits, as the minutes are fixed text: 7 gives 00:07, 120
// gives 00:99 and -1 gives 00:00.
std::string vBackyard::timeText(int s) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "00:%02d", std::clamp(s, 0, 99));
    return buf;
}

int vBackyard::runawayCount() const {
    int n = 0;
    for (const auto& e : feralEggs)
        if (!e->isDecoy) ++n;
    return n;
}

// ---- At scene start ----

void vBackyard::initFeralEggs() {
    // Clears what an earlier call set up, so the function can run again. Spots go back to their
    // yards before the list is emptied; otherwise each dropped egg would take a hiding place with
    // it.
    for (auto& e : feralEggs) {
        if (e->spot) hidingSpots[e->spot->yard].push_back(*e->spot);
        if (e->dustCloud) e->dustCloud->removeSelf();
        // A decoy is destroyed outright, while a runaway's actor was obtained from its model, so
        // just its picture is taken off the display.
        if (e->decoy) e->decoy->destroy();
        else if (auto ui = e->ui()) ui->removeSelf();
    }
    feralEggs.clear();
    comps::DustCloud::load();
    auto app = game::context();
    // While visiting, the list stays empty; the update functions stop on the same flag.
    if (!app || !app->manager || visiting) return;
    // The loop below runs over this copy, so nothing a model does there can disturb an iteration
    // over the manager's own map. The shared pointers also keep the models alive meanwhile.
    std::vector<std::shared_ptr<data::models::modelEgg>> models;
    for (const auto& [id, m] : app->manager->eggs)
        if (m) models.push_back(m);
    for (const auto& m : models) {
        const bool shared = m->data["isMultiplayer"].truthy();
        // A shared egg takes part when this player is its current owner and there is a connection;
        // if either is missing it is left out.
        if (shared && !(m->isCurrentOwner() && hasConnection)) {
            Log::debug("Skipping {} in feral initialization due to connection issues!", m->data["name"]);
            continue;
        }
        if (m->getStatus() != "feral") continue;
        // Marked as seen before the actor is fetched, so an egg whose actor cannot be made still
        // counts as seen.
        m->setSeenFeral();
        auto actor = m->getActor(true, tbl({{"noClothes", true}}));
        if (!actor || !actor->ui) continue;
        actor->ui->setScale(kActorScale, kActorScale);
        // Reseeded from the runner's clocks: a headless run with a fixed start time repeats.
        util::randomseed(platform::engine().clock.wallSeconds() * 1000 + systemMs());
        auto e = std::make_unique<FeralEgg>();
        e->actor = actor;
        e->model = m;
        // Each egg draws its own delay, which keeps the eggs from all peeking at the same moment.
        e->nextPeek = systemMs() + feralDraw("FERAL_IDLE_TIME_MIN", "FERAL_IDLE_TIME_MAX");
        e->state = "hiding";
        actor->busy = true;
        actor->setMood("excited");
        // The zero position is provisional; placeEgg moves the cloud to the egg's spot.
        auto dust = comps::DustCloud::play(tbl({{"x", 0},
                                                {"y", 0},
                                                {"xScale", 2.6 * kActorScale},
                                                {"yScale", 2.6 * kActorScale},
                                                {"parent", Value(std::static_pointer_cast<platform::Object>(cui))}}));
        if (dust) {
            dust->setAlpha(0.8);
            dust->setAnchor(0.5, 1);
            dust->userData().set("dust", true);
            e->dustCloud = dust;
        }
        // The egg is owned through a unique_ptr, so this address stays valid when the vector grows
        // and moves its elements. It ends when the egg leaves feralEggs, and the listener must not
        // outlive that.
        FeralEgg* raw = e.get();
        feralEggs.push_back(std::move(e));
        placeEgg(*raw);
        auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
        // The view is held weakly, since the actor's picture can outlast it. Once the view is gone
        // the touch is reported as not handled.
        actor->ui->addEventListener("touch", [weak, raw](const Value& ev) -> Value {
            auto self = weak.lock();
            return self ? Value(self->onFeralTap(ev, raw)) : Value(false);
        });
    }
    if (!feralEggs.empty()) platform::runtime().dispatchEvent(tbl({{"name", "evtFeralEgg"}}));
}

// ---- Spots ----

bool vBackyard::placeEgg(FeralEgg& e) {
    // Indexing creates an empty list for a yard that has none yet, which the next test then treats
    // as having no free spot.
    auto& spots = hidingSpots[currentYard];
    // More eggs than free spots (or too few creatures): this one waits for its next turn.
    if (spots.empty()) return false;
    const auto n = spots.size();
    // The draw counts from 1 and the index from 0. With four spots a draw of 4 picks index 3, and
    // the clamp keeps an odd draw such as 0 or 5 inside the list.
    const size_t i = std::clamp<size_t>(static_cast<size_t>(util::random(static_cast<double>(n))), 1, n) - 1;
    HidingSpot spot = spots[i];
    // A taken spot leaves the pool, so two eggs cannot share it. It was copied first because
    // erasing ends the element. poofActorOut and resetFeralEgg put it back.
    spots.erase(spots.begin() + static_cast<std::ptrdiff_t>(i));
    e.x() = spot.xPos;
    // Screen y grows downwards, so a positive offset lifts the egg above the spot's own point.
    e.y() = spot.yPos - data::balancing::B()["FERAL_EGG_Y_OFFSET"].toNumber(0);
    e.tiltRight = !spot.tiltRight;
    e.update();
    if (e.dustCloud) {
        e.dustCloud->setPosition(e.x(), e.y() - 20);
        e.dustCloud->setVisible(true);
    }
    // The egg has to be in the row's group before depthSort runs, or it would not be ordered among
    // the props and creatures.
    cui->insert(e.ui());
    e.spot = spot;
    depthSort(cui);
    return true;
}

// Sends the egg away for a drawn time and frees its spot. updateFeralEggState calls placeEgg again
// when that time is over, so the egg may come back somewhere else.
void vBackyard::poofActorOut(FeralEgg& e) {
    e.reappearTime = systemMs() + feralDraw("FERAL_INVISIBLE_TIME_MIN", "FERAL_INVISIBLE_TIME_MAX");
    if (auto ui = e.ui()) ui->setVisible(false);
    if (e.actor) e.actor->poofOut(cui);
    else if (e.decoy) e.decoy->poofOut(cui);
    if (e.dustCloud) e.dustCloud->setVisible(false);
    e.state = "invisible";
    // The spot returns to the yard it was taken from, which need not be the one in view: taken in
    // yard 2 and released while yard 3 is shown, it goes back to yard 2's list.
    if (e.spot) hidingSpots[e.spot->yard].push_back(*e.spot);
    e.spot.reset();
    // Leaned back while out of sight, so the egg is not still tilted when it reappears.
    e.lean(false);
    depthSort(cui);
}

// The state "stopped" matches no branch of updateFeralEggState, so the egg stays frozen until the
// game start or the end of a loss sets it to "hiding" again.
void vBackyard::resetFeralEgg(FeralEgg& e) {
    e.state = "stopped";
    e.tapped = false;
    e.snapLean();
    if (e.spot) hidingSpots[e.spot->yard].push_back(*e.spot);
    e.spot.reset();
}

// ---- Every frame ----

void vBackyard::updateFeralEggState(FeralEgg& e) {
    if (visiting) return;
    const double now = systemMs();
    auto ui = e.ui();
    if (!ui) return;
    // An egg goes round hiding, peeking, unpeeking, invisible and back to hiding, and each step
    // sets the deadline of the next. A peek that begins at 10000 ms with a draw of 1500 ends on
    // the first frame at or after 11500.
    if (e.state == "hiding") {
        if (e.exposed) {
            // Its creature was picked up and took the spot with it: nothing is given back.
            e.exposed = false;
            // Dropping the spot here, before the state changes, matters: pushing it back would let
            // placeEgg put an egg beside a creature that is no longer there.
            e.spot.reset();
            e.reappearTime = now + feralDraw("FERAL_INVISIBLE_TIME_MIN", "FERAL_INVISIBLE_TIME_MAX");
            ui->setVisible(false);
            if (e.actor) e.actor->poofOut(cui);
            else if (e.decoy) e.decoy->poofOut(cui);
            if (e.dustCloud) e.dustCloud->setVisible(false);
            depthSort(cui);
            e.state = "invisible";
        } else if (e.nextPeek <= now) {
            e.peekTime = now + feralDraw("FERAL_PEEK_TIME_MIN", "FERAL_PEEK_TIME_MAX");
            // Each peek allows one counted tap, so the mark from an earlier peek is cleared as the
            // new one starts.
            e.tapped = false;
            e.lean(true);
            if (e.actor) e.actor->setMood("extrahappy");
            e.state = "peeking";
        }
    } else if (e.state == "peeking") {
        if (e.peekTime <= now) {
            // This wait gives the egg time to lean back behind its cover before it vanishes.
            e.disappearTime = now + feralDraw("FERAL_WAIT_TIME_MIN", "FERAL_WAIT_TIME_MAX");
            e.lean(false);
            e.state = "unpeeking";
        }
    } else if (e.state == "unpeeking") {
        if (e.disappearTime <= now) poofActorOut(e);
    } else if (e.state == "invisible") {
        if (e.reappearTime <= now) {
            if (!placeEgg(e)) {
                // No free spot in the yard in view: stay away and try again later.
                e.reappearTime = now + feralDraw("FERAL_INVISIBLE_TIME_MIN", "FERAL_INVISIBLE_TIME_MAX");
                return;
            }
            e.nextPeek = now + feralDraw("FERAL_IDLE_TIME_MIN", "FERAL_IDLE_TIME_MAX");
            if (e.actor) e.actor->setMood("excited");
            e.update();
            depthSort(cui);
            // Shown after the move, the update and the sort, so it does not flash up at its old
            // place or depth.
            ui->setVisible(true);
            e.state = "hiding";
        }
    } else if (e.state == "win") {
        // Eggs that were away when the game was won are brought back to celebrate. If no spot is
        // free the attempt is repeated on the next frame; eggs already in view keep their place.
        if (!ui->isVisible() && (e.spot || placeEgg(e))) {
            e.update();
            depthSort(cui);
            ui->setVisible(true);
            if (e.dustCloud) e.dustCloud->setVisible(true);
        }
        e.lean(true);
    }
}

void vBackyard::updateFeralEggs() {
    if (visiting) return;
    for (size_t i = 0; i < feralEggs.size(); ++i) {
        FeralEgg& e = *feralEggs[i];
        // The state comes first because it may move or tilt the egg, then the update applies that,
        // and the cloud follows last with half the lean: an egg at 200 leaning by 12 puts its
        // cloud at 206.
        updateFeralEggState(e);
        e.update();
        if (e.dustCloud) e.dustCloud->setX(e.x() + e.lean() / 2);
    }
}

// ---- Taps ----

bool vBackyard::onFeralTap(const Value& event, FeralEgg* e) {
    // Only the start of a touch counts, so one press cannot act a second time when it moves or
    // ends.
    if (destroyed_ || !e || event["phase"].toString() != "began") return false;
    // A decoy costs no time and no progress. A peeking one plays a sound, and the touch is passed
    // on in either case.
    if (e->isDecoy) {
        if (e->state == "peeking") playSound("invalid_action");
        return false;
    }
    // A runaway egg that is not peeking swallows the touch without any effect.
    if (e->state != "peeking") return true;
    // The tap that opens the game is not counted; it just leads to the countdown.
    if (!microGameActive) {
        showGetReady();
        return true;
    }
    // gameTimer is set from the game's start until its win or loss, so taps outside that span do
    // nothing. The tapped mark stops a second tap on the same peek from filling another cell.
    if (!gameTimer || e->tapped || !eggMeter) return true;
    e->tapped = true;
    // Read before the increment, so the values run from 0 to 4: they index the five sounds, and 4
    // marks the fifth tap.
    const int v = eggMeter->getValue();
    // One rising note a tap, the meter's cell picking it.
    static const char* const kTapSounds[] = {"feral_tap_01", "feral_tap_02", "feral_tap_03", "feral_tap_04", "feral_tap_05"};
    playSound(kTapSounds[std::clamp(v, 0, 4)]);
    eggMeter->increment();
    // The egg that wins is not sent away; it stays in view to celebrate with the others.
    if (v == kTapsToWin - 1) onFeralGameWin();
    else poofActorOut(*e);
    return true;
}

// ---- The game ----

void vBackyard::showGetReady() {
    if (auto& audio = addons::addonAudio::service()) audio->fadeOut(Value(13));
    if (pinch) pinch->disable();
    // Every egg gives up its spot and goes out of sight, so the game starts with the whole pool
    // free.
    for (auto& e : feralEggs) {
        resetFeralEgg(*e);
        if (auto ui = e->ui()) ui->setVisible(false);
        if (e->actor) e->actor->poofOut(cui);
        if (e->dustCloud) e->dustCloud->setVisible(false);
    }
    depthSort(cui);
    // From here creature touches are passed on, and a further tap on an egg cannot open a second
    // game.
    microGameActive = true;
    if (auto it = harvestObjects.find(currentYard); it != harvestObjects.end() && it->second) it->second->isEnabled = false;
    // The icons are just made transparent and stay in the list; the end of a lost game sets them
    // back to full.
    for (auto& r : rewards)
        if (r->icon) platform::engine().transitions.to(r->icon, {{"alpha", 0}}, tween(200));
    goToYard(currentYard);

    auto& as = AS();
    const double eb = data::balancing::B()["edgeBuffer"].toNumber(8);
    feralui = display::newGroup(group());
    eggMeter = comps::feralGameMeter::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(feralui))}}));
    if (eggMeter && eggMeter->group)
        eggMeter->group->setPosition(as.screen.left + eggMeter->group->contentWidth() / 2 + eb,
                                     as.screen.top + eggMeter->group->contentHeight() / 2 + eb);
    auto sheet = art::newSheet(kCommon);
    auto index = art::getFrameIndex(art::loadTable(kCommon), "timer_feral");
    // If the sheet or its frame cannot be found, the plate is loaded as a single picture.
    platform::ImageObjectPtr plate = sheet && index ? display::newImage(feralui, sheet, *index)
                                                    : display::newImage(feralui, std::string(kCommon) + "/timer_feral.png");
    plate->setPosition(as.screen.right - plate->width() / 2 - eb, as.screen.top + plate->height() / 2 + eb);
    // Set by the number of runaways alone, before the decoys join, and used later as the number of
    // ticks of the game timer.
    seconds = static_cast<int>(feralTimeLimit(runawayCount()));
    timeTextObj = display::newText(feralui, timeText(seconds), plate->x() + 30, plate->y() - 2, popups::kit::fontAndesExtraBold(), 40);
    timeTextObj->setFillColor(0, 0, 0);
    // The last seconds slide the label to the left, so its starting place is kept for each tick to
    // restore.
    timeTextStartX = timeTextObj->x();
    feralui->setAlpha(0);
    platform::engine().transitions.to(feralui, {{"alpha", 1}}, tween(300));
    hidebuttons();
    disableYardButton();

    auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
    // The game starts when the countdown's 3745 ms are over, by a timer of that length: the
    // countdown's picture keeps its own clock and only shows the seconds.
    auto sprite = comps::countdownAnimation::play(feralui, [] {});
    std::weak_ptr<platform::SpriteObject> ws = sprite;
    timers_.push_back(platform::engine().timers.performWithDelay(5 * comps::countdownAnimation::kFrameMs, [weak, ws](const Value&) {
        if (auto sp = ws.lock()) sp->removeSelf();
        // The game starts once: a gameTimer already running, an inactive game or a view that is
        // gone makes this do nothing.
        if (auto self = weak.lock(); self && !self->destroyed_ && !self->gameTimer && self->microGameActive) self->onFeralGameStart();
    }));
    playSound("mg_eb_countdown", tbl({{"channel", 14}}));
}

void vBackyard::onFeralGameStart() {
    const double now = systemMs();
    for (auto& e : feralEggs) {
        if (e->isDecoy) continue;
        e->state = "hiding";
        if (auto ui = e->ui()) ui->setVisible(true);
        e->nextPeek = now + feralDraw("FERAL_IDLE_TIME_MIN", "FERAL_IDLE_TIME_MAX");
        // Runaways choose their spots before the decoys are made, so decoys cannot crowd them out.
        // One that finds no spot begins invisible, and updateFeralEggState tries again later.
        if (!placeEgg(*e)) {
            if (auto ui = e->ui()) ui->setVisible(false);
            e->state = "invisible";
            e->reappearTime = now + feralDraw("FERAL_INVISIBLE_TIME_MIN", "FERAL_INVISIBLE_TIME_MAX");
        }
        e->update();
    }
    auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
    // Fills up to the total, so three runaways get three decoys.
    while (static_cast<int>(feralEggs.size()) < kDecoyTarget) {
        auto d = comps::feralEggGameActor::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(cui))}}));
        // Leaving the loop is needed here: with no egg added the size would not grow, and the
        // condition would stay true.
        if (!d || !d->ui) break;
        d->ui->setScale(kActorScale, kActorScale);
        auto e = std::make_unique<FeralEgg>();
        e->decoy = d;
        e->isDecoy = true;
        e->state = "hiding";
        e->nextPeek = now + feralDraw("FERAL_IDLE_TIME_MIN", "FERAL_IDLE_TIME_MAX");
        auto dust = comps::DustCloud::play(tbl({{"xScale", 2.6 * kActorScale},
                                                {"yScale", 2.6 * kActorScale},
                                                {"parent", Value(std::static_pointer_cast<platform::Object>(cui))}}));
        if (dust) {
            dust->setAlpha(0.8);
            dust->setAnchor(0.5, 1);
            dust->userData().set("dust", true);
            e->dustCloud = dust;
        }
        FeralEgg* raw = e.get();
        feralEggs.push_back(std::move(e));
        d->ui->addEventListener("touch", [weak, raw](const Value& ev) -> Value {
            auto self = weak.lock();
            return self ? Value(self->onFeralTap(ev, raw)) : Value(false);
        });
        // With no spot left, the decoy begins hidden and waits for its turn like a runaway egg
        // does.
        if (!placeEgg(*raw)) {
            d->ui->setVisible(false);
            if (raw->dustCloud) raw->dustCloud->setVisible(false);
            raw->state = "invisible";
            raw->reappearTime = now + feralDraw("FERAL_INVISIBLE_TIME_MIN", "FERAL_INVISIBLE_TIME_MAX");
        }
    }
    // Ticks once a second for as many ticks as there are seconds. With a limit of 20 the twentieth
    // tick brings the count to 0 and ends the game.
    gameTimer = platform::engine().timers.performWithDelay(
        1000,
        [weak](const Value&) {
            auto self = weak.lock();
            if (!self || self->destroyed_ || !self->timeTextObj) return;
            --self->seconds;
            self->timeTextObj->setText(timeText(self->seconds));
            if (self->seconds <= 5) {
                auto t = self->timeTextObj;
                // The previous tick's tween left the label enlarged, shifted and faded out. It is
                // cancelled and undone first, or the new second would start invisible.
                platform::engine().transitions.cancel(t);
                t->setScale(1, 1);
                t->setX(self->timeTextStartX);
                t->setAlpha(1);
                t->setFillColor(1, 0, 0);
                // Half growth goes with a shift of a quarter of the width, so a label 80 wide
                // moves 20 to the left. At 950 ms the pulse is over before the next tick.
                platform::engine().transitions.to(
                    t, {{"xScale", 1.5}, {"yScale", 1.5}, {"x", self->timeTextStartX - t->width() / 4}, {"alpha", 0}},
                    tween(950, "outQuart"));
                playSound("feral_time_low");
            }
            // A win cancels this timer, so reaching zero with fewer than five taps is what makes a
            // loss.
            if (self->seconds <= 0 && self->eggMeter && self->eggMeter->getValue() < kTapsToWin) self->onFeralGameLose();
        },
        seconds);
    depthSort(cui);
}

void vBackyard::onFeralGameWin() {
    // Cancelled first, so the countdown cannot run on into a loss. The null pointer also makes
    // onFeralTap ignore further taps.
    if (gameTimer) platform::engine().timers.cancel(gameTimer);
    gameTimer = nullptr;
    int tamed = 0;
    for (auto& e : feralEggs) {
        if (e->isDecoy) {
            e->state = "stopped";
            if (auto ui = e->ui()) platform::engine().transitions.to(ui, {{"alpha", 0}}, tween(300));
            if (e->dustCloud) platform::engine().transitions.to(e->dustCloud, {{"alpha", 0}}, tween(300));
            continue;
        }
        if (e->actor) e->actor->setMood("superexcited");
        // All runaway eggs are tamed, not just the tapped ones. This state keeps them in view,
        // leaning out, until the view is left.
        e->state = "win";
        if (e->model) e->model->goUnferal();
        ++tamed;
    }
    // The timer has stopped, so seconds still holds what was left at the winning tap.
    if (auto app = game::context()) app->AT("micro_feral", tbl({{"numFeralEggs", tamed}, {"result", "win"}, {"timeRemaining", seconds}}));
    platform::runtime().dispatchEvent(tbl({{"name", "evtFeralGameWon"}}));
    if (auto c = comps::confettivfx::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(group()))}}))) c->play(false);
    playSound("game_won");
    auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
    // Two seconds for the celebration before the nursery loads. microGameActive stays set
    // meanwhile, so creatures cannot be picked up.
    timers_.push_back(platform::engine().timers.performWithDelay(2000, [weak](const Value&) {
        auto self = weak.lock();
        if (!self || self->destroyed_) return;
        if (auto app = game::context())
            app->showLoad([] {
                if (auto a = game::context()) a->gotoView("views.vNursery");
            });
    }));
}

void vBackyard::onFeralGameLose() {
    if (gameTimer) platform::engine().timers.cancel(gameTimer);
    gameTimer = nullptr;
    // Runs from the back because decoys are erased on the way; going forwards, each erase would
    // skip the next egg. The test comes before the decrement, so three eggs give 2, 1, 0 and the
    // unsigned index ends the loop at zero.
    for (size_t i = feralEggs.size(); i-- > 0;) {
        FeralEgg& e = *feralEggs[i];
        resetFeralEgg(e);
        if (auto ui = e.ui()) ui->setVisible(false);
        if (e.actor) e.actor->poofOut(cui);
        else if (e.decoy) e.decoy->poofOut(cui);
        if (e.dustCloud) e.dustCloud->setVisible(false);
        // The erase comes last, because e refers to the egg it destroys.
        if (e.isDecoy) {
            if (e.dustCloud) e.dustCloud->removeSelf();
            e.decoy->destroy();
            feralEggs.erase(feralEggs.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (auto app = game::context()) app->AT("micro_feral", tbl({{"numFeralEggs", runawayCount()}, {"result", "lose"}, {"timeRemaining", 0}}));
    depthSort(cui);
    playSound("feral_time_up.L");
    auto& as = AS();
    // The curtain lies in the scrolled group, where yards sit W apart: for yard 3 its centre is
    // two widths beyond that of yard 1.
    loseCurtain = display::newRect(mgui, as.w50 + (currentYard - 1) * W, (as.content.height - (as.height - as.content.height)) / 2,
                                   as.screen.width, as.screen.height);
    loseCurtain->setFillColor(0, 0, 0);
    loseCurtain->setAlpha(0);
    if (feralui) platform::engine().transitions.to(feralui, {{"alpha", 0}}, tween(2000, "outQuad"));
    auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
    // The eggs stay "stopped" while the screen darkens; they are placed again and the icons
    // restored when it is fully black, so none of that is seen.
    platform::engine().transitions.to(
        loseCurtain, {{"alpha", 1}}, tween(2000, "outQuad", [weak](const platform::TweenablePtr&) {
            auto self = weak.lock();
            if (!self || self->destroyed_) return;
            const double now = systemMs();
            for (auto& e : self->feralEggs) {
                e->state = "hiding";
                if (auto ui = e->ui()) ui->setVisible(true);
                e->nextPeek = now + feralDraw("FERAL_IDLE_TIME_MIN", "FERAL_IDLE_TIME_MAX");
                // As at the game's start, an egg without a free spot waits invisible. The decoys
                // are gone by now, so just the runaways compete.
                if (!self->placeEgg(*e)) {
                    if (auto ui = e->ui()) ui->setVisible(false);
                    e->state = "invisible";
                    e->reappearTime = now + feralDraw("FERAL_INVISIBLE_TIME_MIN", "FERAL_INVISIBLE_TIME_MAX");
                }
                e->update();
            }
            for (auto& r : self->rewards)
                if (r->icon) r->icon->setAlpha(1);
            if (auto it = self->harvestObjects.find(self->currentYard); it != self->harvestObjects.end() && it->second)
                it->second->isEnabled = true;
            self->microGameActive = false;
            self->depthSort(self->cui);
            // The meter and the time label were built in this group, so their pointers are dropped
            // along with it.
            if (self->feralui) self->feralui->removeSelf();
            self->feralui = nullptr;
            self->eggMeter = nullptr;
            self->timeTextObj = nullptr;
            if (!self->loseCurtain) return;
            platform::engine().transitions.to(
                self->loseCurtain, {{"alpha", 0}}, tween(2000, "outQuad", [weak](const platform::TweenablePtr&) {
                    auto s = weak.lock();
                    if (!s || s->destroyed_) return;
                    // The controls that showGetReady turned off come back after the curtain has
                    // cleared, so they cannot be used during the fade.
                    s->showbuttons();
                    s->enableYardButton();
                    if (s->pinch) s->pinch->enable();
                    if (s->loseCurtain) s->loseCurtain->removeSelf();
                    s->loseCurtain = nullptr;
                }));
        }));
}

}  // namespace game::views
