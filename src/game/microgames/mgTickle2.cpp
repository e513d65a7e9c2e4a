/*
 * Turns finger moves into counters, and lets the per-frame update turn those counters into moods,
 * rewards and saved state. touch() raises idleCount until startGame() runs, and after that hands
 * each point to tickle(), which feeds tickles and spotCount. update() drains the levels, derives
 * tickleratio from tickles, has computeMoods() queue a mood in moodq and shows it at the next mood
 * step. The record ts is part of the egg's own data, so what is set there goes out with the next
 * save. init() has to run first: it fills the tuning, ts and the touch listener.
 */
#include "game/microgames/mgTickle2.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/utils/InputFocusManager.h"
#include "game/context.h"
#include "game/comps/hud/superNav.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/util/random.h"
#include "game/microgames/host.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace microgames {

using platform::tbl;
using platform::Value;
namespace IFM = utils::InputFocusManager;
namespace disp = platform::display;

namespace {

// Wall time in seconds, for the saved record, which has to go on counting while no game runs.
// Deadlines use gameTime() in ms instead.
double wallNow() { return data::models::modelBase::now(); }

// A positive finite number, else the fallback.
double positive(const Value& v, double fallback) {
    // The NAN default makes a value that is not a number fail isfinite() and end at the fallback,
    // as zero and negatives do.
    const double n = v.toNumber(NAN);
    return std::isfinite(n) && n > 0 ? n : fallback;
}

}  // namespace

void mgTickle2::init(const Value& options) {
    microBase::init(options);
    name = "mgTickle2";
    if (auto app = game::context()) debug = debug || app->microdebug || app->session["microdebug"].truthy();
    if (!options["playmode"].isNil()) playmode = options["playmode"].truthy();
    // The egg type's body table first, then B; a value that is no positive number is not taken.
    Value body = egg && egg->hasBody() ? egg->bodydata : actor ? actor->edata : Value();
    // A bad body value falls through to the tuning value, and a bad tuning value to the shipped
    // one: tickleMax -5 in the body and 0 in the tuning gives 100. Several of these numbers are
    // divisors later, so none may be zero.
    auto pick = [&](const char* key, double shipped) {
        if (body.isTable() && !body[key].isNil()) return positive(body[key], positive(data::models::tuningValue(key), shipped));
        return positive(data::models::tuningValue(key), shipped);
    };
    tickleAnnoyAt = pick("tickleAnnoyAt", 0.5);
    tickleMax = pick("tickleMax", 100);
    annoyMax = pick("tickleAnnoyMax", 60);
    annoyCoolDown = pick("tickleAnnoyCooldown", 2000);
    moodCooldown = pick("tickleMoodCooldown", 500);
    tickleCooldown = pick("tickleTickleCooldown", 150);
    tickleLaughRewardTick = pick("tickleLaughRewardTick", 6);
    tickleLaughMoodReward = pick("tickleLaughMoodReward", 2100);
    tickleMaxCoinsPerSess = pick("tickleMaxCoinsPerSess", 25);

    const auto& c = AS().content;
    spot = {c.width / 2, c.height / 2, 50, 2500};
    if (actor && actor->body) {
        auto b = actor->body->contentBounds();
        W = b.width();
        H = b.height();
        // The rings are squared distances, so they grow with the square of the scale: a body shown
        // at half its own width has sx 0.5 and ring1 625 instead of 2500.
        const double own = actor->body->width();
        const double sx = own > 0 && W > 0 ? W / own : 1;
        ring1 = 2500 * sx * sx;
        ring2 = 10000 * sx * sx;
    }
    if (playmode && egg && egg->data.isTable()) {
        Value sess = egg->data["session"];
        if (!sess.isTable()) {
            sess = tbl({});
            egg->data.set("session", sess);
        }
        if (!sess["tickle"].isTable()) {
            sess.set("tickle", tbl({{"annoys", 0}}));
            egg->dirty = true;
            egg->save();
            egg->dirty = true;
        }
        ts = sess["tickle"];
    }
    if (!actor || !actor->group()) return;
    eggGroup_ = actor->group();
    // The listener holds the microgame weakly, so the egg's group does not keep it alive; once it
    // is gone or destroyed, touches are passed on as not taken.
    std::weak_ptr<mgTickle2> weak = weakSelf<mgTickle2>();
    listener_ = eggGroup_->addEventListener("touch", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        if (!s || s->destroyed()) return Value(false);
        return Value(s->touch(e));
    });
}

// Returns true only for a move that starts a game or lands on the egg during one. The moves that
// merely build up idleCount return false.
bool mgTickle2::touch(const Value& event) {
    auto h = host();
    auto app = game::context();
    if (!h || !actor || (app && app->session["disabledEgg"].truthy()) || !enabled || h->mgDragUnderWay()) return false;
    const std::string phase = event["phase"].toString();
    if (phase == "moved") {
        bool took = false;
        const double x = event["x"].toNumber(), y = event["y"].toNumber();
        if (actor->isOver(x, y)) {
            if (!tickling) {
                tickling = true;
                if (auto nav = h->mgNav()) nav->clear();
                IFM::setFocus(event["target"].as<platform::DisplayObject>(), std::nullopt,
                              Value(std::static_pointer_cast<platform::Object>(shared_from_this())), kFocusName);
            }
            if (state == 0) {
                idleCount += 1;
                if (idleCount >= idleMax) {
                    idleCount = 0;
                    startGame();
                    // The decay deadline is set only when none is pending, so rubbing on does not
                    // postpone it. Each step takes decayrate off idleCount, which means the twenty
                    // moves must come faster than the decay.
                    took = true;
                } else if (!startIdletick) {
                    startIdletick = gameTime() + kStartDecayStep;
                }
            } else {
                tickle(x, y);
                took = true;
            }
        }
        if (!took) activityReset();
        return took;
    }
    if ((phase == "ended" || phase == "cancelled") && tickling) {
        tickling = false;
        releaseFocus();
    }
    return false;
}

void mgTickle2::releaseFocus() {
    // Focus is given back only while it still carries this microgame's name, so a holder that took
    // it meanwhile keeps it.
    if (IFM::getFocusName() == kFocusName) IFM::clearFocus(Value(std::static_pointer_cast<platform::Object>(shared_from_this())), kFocusName);
}

void mgTickle2::startGame() {
    const double now = gameTime();
    state = 1;
    gift.clear();
    decayrate = 1;
    gameIdletick = now + tuning("tickleGameIdle", 2000);
    if (playmode && ts.isTable()) {
        const double wall = wallNow();
        const Value start = ts["sessionstart"];
        // An expired or missing session clears coins and annoys before annoys is read below, so a
        // new session starts calm and with the full coin allowance.
        if (!start.isNumber() || wall - start.toNumber() >= tuning("tickleGameSession", 3600)) {
            ts.set("sessionstart", wall);
            ts.set("coins", 0);
            ts.set("annoys", 0);
        }
        const double at = ts["annoytime"].toNumber(wall);
        const double elapsed = wall - at;
        double carried = std::max(0.0, ts["annoys"].toNumber(0));
        // The wall clock went backwards: annoytime restarts from now and the annoyance is kept
        // whole.
        if (elapsed < 0) {
            ts.set("annoytime", wall);
        } else {
            // Within the second of annoytime this is -1: taking it would add annoyance for nothing.
            const double n = std::max(0.0, std::floor((elapsed - 0.5) * 1000 / annoyCoolDown));
            // With a cooldown of 2000 ms and 10 s gone, n is floor(9.5 * 1000 / 2000) = 4, so a
            // saved 10 becomes 6. When n is 0, annoytime stays as it was and the wait so far still
            // counts.
            if (n > 0) {
                carried = std::max(0.0, carried - n);
                ts.set("annoys", carried);
                ts.set("annoytime", wall);
            }
        }
        annoys = std::min(carried, annoyMax);
        if (egg) egg->dirty = true;
    }
    resetMood();
    moodTick = now + moodCooldown;
    if (auto h = host(); h && h->mgNav()) h->mgNav()->clear();
    makeCircle();
    // Carried annoyance needs its drain armed and its mood queued here, so that the first mood
    // step already shows it: 50 of 60 queues level 4.
    if (annoys > 0) {
        if (!annoyCooltick) annoyCooltick = now + annoyCoolDown;
        computeMoods();
    }
}

// Scores by squared distance beyond the spot's own r2, so the inner zone reaches r * sqrt(2). With
// r 40 and unscaled rings the limits lie at about 57, 64 and 108 units, for 2, 1 and 0 points.
// When r2 is at least ring1 the middle zone is empty, as the first test catches it. The new
// tickles reach tickleratio, and so the mood, only at the next decay step in update().
void mgTickle2::tickle(double x, double y) {
    const double now = gameTime();
    gameIdletick = now + tuning("tickleGameIdle", 2000);
    const double dx = x - spot.x, dy = y - spot.y;
    const double e = dx * dx + dy * dy - spot.r2;
    double points = 0, strength = 0.15;
    if (e <= spot.r2) {
        points = 2;
        strength = 1;
    } else if (e <= ring1) {
        points = 1;
        strength = 0.5;
    } else if (e <= ring2) {
        strength = 0.25;
    }
    const double impulse = tuning("tickleImpulse", 40) * strength;
    // A touch left of the spot pushes positive, one on or right of it negative. Even a touch
    // outside all zones gives 0.15 of the impulse.
    if (actor) actor->impulse(dx < 0 ? impulse : -impulse);
    spotCount += points;
    tickles = std::clamp(tickles + points, 0.0, tickleMax);
    if (auto h = host(); h && h->mgNav() && h->mgNav()->showing) h->mgNav()->clear();
    if (actor) actor->busy = true;
    if (!tickleCooltick) tickleCooltick = now + tickleCooldown;
}

void mgTickle2::makeCircle() {
    spotCount = 0;
    // abs() keeps the radius positive when the actor is mirrored by a negative scale.
    const double sy = actor && actor->eui ? std::abs(actor->eui->yScale() * actor->group()->yScale()) : 1;
    spot.r = util::random(tuning("tickleMinCircleSize", 40), tuning("tickleMaxCircleSize", 70)) * sy;
    spot.r2 = spot.r * spot.r;
    // The height runs from a quarter to three quarters of H, measured upward from the group's y.
    // The upper half gets a narrower band: with W 200 the spot strays up to 45 from the middle
    // there, and up to 75 lower down.
    const double h = H * (0.25 + 0.5 * util::random());
    const double band = h > H / 2 ? 0.45 : 0.75;
    const double off = (util::random() * 2 - 1) * band * (W / 2);
    const double ax = actor && actor->group() ? actor->group()->x() : spot.x;
    const double ay = actor && actor->group() ? actor->group()->y() : spot.y;
    spot.x = ax + off;
    spot.y = ay - h;
}

void mgTickle2::update() {
    microBase::update();
    const double now = gameTime();
    if (debug) drawDebug();
    if (startIdletick && now >= *startIdletick) {
        startIdletick.reset();
        if (idleCount > 0) {
            idleCount = std::max(0.0, idleCount - decayrate);
            if (idleCount > 0) startIdletick = now + kStartDecayStep;
        }
    }
    // tickleratio is refreshed here and not in tickle(), so it holds its value between steps: 62
    // tickles of 100 with decayrate 2 become 60, ratio 0.6.
    if (tickleCooltick && now >= *tickleCooltick) {
        tickleCooltick.reset();
        if (tickles > 0) {
            tickles = std::max(0.0, tickles - decayrate);
            tickleratio = tickles / tickleMax;
            moodsDirty_ = true;
            if (tickles > 0) tickleCooltick = now + tickleCooldown;
        }
    }
    // At the default of 30 points a spot lasts for 15 inner touches, then moves elsewhere.
    if (playing() && spotCount >= tuning("tickleMoveAmount", 30)) makeCircle();
    const double annoyedBefore = annoys;
    if (annoyCooltick && now >= *annoyCooltick) {
        annoyCooltick.reset();
        annoys = std::max(0.0, annoys - 1);
        if (annoys > 0) annoyCooltick = now + annoyCoolDown;
        moodsDirty_ = true;
    }
    if (gameIdletick && now >= *gameIdletick) stop();
    // This counts frames, not ms: at the defaults about 60 frames above half the tickle level fill
    // annoys, while the drain above takes one off every 2000 ms.
    if (tickleratio > tickleAnnoyAt) {
        annoys = std::min(annoys + 1, annoyMax);
        if (!annoyCooltick) annoyCooltick = now + annoyCoolDown;
        moodsDirty_ = true;
    }
    // The egg's annoyance shows in its face now: the saved game has it with this frame, not when
    // the tickling stops (killed meanwhile, the egg came back calm).
    if (annoys != annoyedBefore && !destroyed()) writeBack();
    if (mood == 2) {
        sstime += 1;
        // The test is strictly greater, so with a tick of 6 the first reward falls on the 7th
        // laughing frame. sstime then drops to 1, and the next ones follow every 6 frames.
        if (sstime / tickleLaughRewardTick > 1) {
            sstime -= tickleLaughRewardTick;
            if (egg) {
                egg->adjust("mood", tickleLaughMoodReward);
                egg->dirty = true;
            }
            payLaughCoin();
            ++tickleCount;
            platform::runtime().dispatchEvent(tbl({{"name", "evtEggTickled"}, {"egg", Value(egg)}}));
            // A handler of the event may have destroyed this microgame, so nothing below may run
            // then.
            if (destroyed()) return;
        }
    }
    if (moodsDirty_) computeMoods();
    if (moodTick && now >= *moodTick) {
        // Set before showMood(), because its reset path for level 0 leaves moodTick alone and the
        // mood steps would stop.
        moodTick = now + moodCooldown;
        showMood(moodq);
    }
}

// Annoyance outranks the tickle level: 40 of 60 gives level 3 even at a ratio of 0.7, and
// decayrate becomes 2 + 1 + 1 = 4. At the defaults laughing needs a ratio above 0.6, which already
// lies in the range that adds annoyance.
void mgTickle2::computeMoods() {
    moodsDirty_ = false;
    const double a = annoys / annoyMax, t = tickleratio;
    int extra = 0;
    if (a > 0.75) {
        moodq = 4;
        extra = 2;
    } else if (a > 0.5) {
        moodq = 3;
        extra = 1;
    } else if (t > 0.6) {
        moodq = 2;
    } else if (t > 0.25) {
        moodq = 1;
    } else {
        moodq = 0;
    }
    decayrate = defaultdecayrate + (t > 0.6 ? 1 : 0) + extra;
}

void mgTickle2::resetMood() {
    if (mood != 0 && actor) actor->setMood("default", 1000);
    mood = 0;
}

void mgTickle2::showMood(int level) {
    static const char* const kMoods[] = {"", "ticklehappy", "ticklelaugh", "tickleannoy", "ticklehurt"};
    if (level <= 0 || level > 4) {
        resetMood();
        return;
    }
    if (actor) actor->setMood(kMoods[level]);
    // Sent at every mood step that shows level 3, not just on the change to it.
    if (level == 3) platform::runtime().dispatchEvent(tbl({{"name", "evtEggIrritated"}, {"egg", Value(egg)}}));
    mood = level;
    if (actor) actor->busy = true;
    moodTick = gameTime() + moodCooldown;
}

void mgTickle2::payLaughCoin() {
    auto app = game::context();
    if (!playmode || !ts.isTable() || (egg && egg->data["eggtype"].toString() == "tutorial")) return;
    // Nothing is paid on a visit, so nothing counts against the owner's cap either.
    if (app && app->isVisiting()) return;
    const double coins = ts["coins"].toNumber(0);
    if (coins >= tickleMaxCoinsPerSess) return;
    // The host is checked before the coin is counted, so the cap is not used up by a coin nobody
    // could pay.
    auto h = host();
    if (!h) return;
    ts.set("coins", coins + 1);
    if (egg) egg->dirty = true;
    h->mgRewardCoin(1);
}

void mgTickle2::writeBack() {
    if (!playmode || !ts.isTable()) return;
    ts.set("annoys", annoys);
    // The stamp goes with the annoys just written; the next startGame() takes off only what cooled
    // since then.
    ts.set("annoytime", wallNow());
    if (egg) {
        egg->dirty = true;
        egg->save();
    }
}

// May be called with no game running; then it only resets. The report needs gift and tickleCount,
// so both are cleared after it. tickles, annoys and their deadlines stay, and update() goes on
// draining them while waiting.
void mgTickle2::stop() {
    const bool wasPlaying = playing();
    if (wasPlaying && tickleCount > 0) {
        if (auto app = game::context())
            app->AT("micro_tickle", tbl({{"room", app->session["room"]}, {"nestara", app->isVisiting()}, {"gift", gift.empty() ? "none" : gift}}));
        platform::runtime().dispatchEvent(tbl({{"name", "evtEggTickleFinished"}, {"egg", Value(egg)}}));
    }
    if (wasPlaying) writeBack();
    gift.clear();
    tickleCount = 0;
    gameIdletick.reset();
    state = 0;
    idleCount = 0;
    moodTick.reset();
    if (actor) actor->busy = false;
    resetMood();
}

void mgTickle2::enable(bool on) {
    enabled = on;
    // Switching either way ends the current stroke; if enabled, the next move over the egg takes
    // focus again.
    if (tickling) {
        tickling = false;
        releaseFocus();
    }
}

void mgTickle2::drawDebug() {
    if (debugGroup_) {
        debugGroup_->removeSelf();
        debugGroup_.reset();
    }
    if (!playing() || !eggGroup_ || !eggGroup_->parent()) return;
    auto parent = eggGroup_->parent();
    debugGroup_ = disp::newGroup(parent);
    auto local = parent->contentToLocal(spot.x, spot.y);
    // The same limits as in tickle(), largest first so that the smaller circles are drawn on top.
    const double radii[] = {std::sqrt(spot.r2 + ring2), std::sqrt(spot.r2 + ring1), std::sqrt(2 * spot.r2)};
    const double alpha[] = {0.15, 0.25, 0.4};
    for (int i = 0; i < 3; ++i) {
        auto c = disp::newCircle(debugGroup_, local.x, local.y, radii[i]);
        c->setFillColor(1, 0.2, 0.6, alpha[i]);
    }
}

void mgTickle2::teardown() {
    // The listener goes first, so no touch can start a game during the teardown. stop() comes
    // before the base teardown because it still uses egg and actor to save the annoyance and reset
    // the mood.
    if (eggGroup_ && listener_) eggGroup_->removeEventListener(listener_);
    listener_ = 0;
    stop();
    if (tickling) {
        tickling = false;
        releaseFocus();
    }
    if (debugGroup_) debugGroup_->removeSelf();
    debugGroup_.reset();
    eggGroup_.reset();
    microBase::teardown();
}

}  // namespace microgames
