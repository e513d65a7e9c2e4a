/*
 * Runs feeding in the kitchen: food dragged from the shelf must be circled round the egg's mouth
 * until it opens, then dropped there. Drag events enter at onSelectedMove(), which rates the food,
 * sets the number of circles needed and passes the event to moved() or dropped(). Completed
 * circles reach circleDone(), which opens the mouth or, after too many, makes the egg dizzy or
 * sick. The pieces share circcur, circmax and readytimer, where a readytimer other than 0 means
 * the mouth is open; update() ends these states as time passes.
 */
#include "game/views/care/svKitchen.h"
#include "game/util/time/clock.h"
#include "game/views/care/feedGesture.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/data/items/ItemBase.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/db/DBTypes.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/microgames/dragItem.h"
#include "game/microgames/microBase.h"
#include "game/util/random.h"
#include "game/util/require.h"
#include "game/views/care/vKitchen.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {
using util::clock::gameMs;
using addons::playSound;
// circleDone() picks its sound by index 0 or 1, so the two airplane sounds must stay first.
const char* const kSounds[] = {"food_airplane_01", "food_airplane_02", "food_chew", "food_puke", "food_splat", "food_success"};
}  // namespace

void svKitchen::registerClass() {
    const std::string path = std::string(util::kGameNamespace) + ".views.svKitchen";
    auto& reg = qvl1000::classes();
    if (!reg.has(path)) reg.add<svKitchen>(path);
}

// Circles needed for a food class: 1 liked, 2 indifferent, 3 disliked; other numbers are clamped
// into that range. A tuning value that is missing, fractional or outside 0 to 20 is logged and
// replaced by the row's own number: 2.5 for class 3 gives 3.
int svKitchen::circlesFor(int cls) {
    struct Row {
        const char* key;
        int shipped;
    };
    static const Row rows[] = {{"CIRCLE_COUNT_LIKE", 1}, {"CIRCLE_COUNT_INDIFF", 2}, {"CIRCLE_COUNT_DISLIKE", 3}};
    const Row& r = rows[std::clamp(cls, 1, 3) - 1];
    Value v = data::models::tuningValue(r.key);
    const double n = v.toNumber(NAN);
    if (!v.isNumber() || !std::isfinite(n) || n != std::floor(n) || n < 0 || n > 20) {
        Log::warn("svKitchen: {} {} is no whole number from 0 to 20; using {}", r.key, v.toString(), r.shipped);
        return r.shipped;
    }
    return static_cast<int>(n);
}

// The host while it is alive and not destroyed, otherwise null. The sub-view holds it weakly, so
// each caller has to test the result.
std::shared_ptr<vGame> svKitchen::scene() const {
    auto h = host.lock();
    return h && !h->destroyed() ? h : nullptr;
}

void svKitchen::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    dizzylength = data::models::tuning("eatDizzyDuration", 3000);
    eatreadytime = data::models::tuning("eatOpenMouthTime", 2500);
    auto h = options["host"].as<vGame>();
    host = h;
    group()->name = "sv_kitchen";
    if (!h) return;
    auto app = game::context();
    const bool tutorial = app && app->session["intutorial"].truthy();
    if (h->egg) {
        Log::debug("EGG LIKES:");
        Value like = h->egg->data["basePref"]["like"];
        if (like.isTable()) like.table()->forEach([](const Value& k, const Value&) { Log::debug("   {}", k.toString()); });
    }
    h->setBG();
    // The drag function and the listener are stored outside this object, so they hold it weakly; a
    // strong pointer there could keep the sub-view alive after its scene is done with it.
    std::weak_ptr<svKitchen> weak = std::static_pointer_cast<svKitchen>(shared_from_this());
    h->setDragFn([weak](const Value& e) {
        auto s = weak.lock();
        return s && !s->destroyed() ? s->onSelectedMove(e) : true;
    });
    // In the tutorial neither the food list nor the shelf menu is set here, and openedListener_
    // stays unset, which teardown() checks before removing it.
    if (!tutorial) {
        comps::dbmanager::instance()->load(std::vector<std::string>{"food"});
        h->setShelfMenu(platform::arr({"food", "minigames"}));
        openedListener_ = platform::runtime().addEventListener("evtInventoryOpened", [weak](const Value&) -> Value {
            if (auto s = weak.lock(); s && !s->destroyed()) s->clearFoodTracker();
            return {};
        });
    }
    if (app && app->audio)
        for (const char* s : kSounds) app->audio->loadSound(s);
    if (app) app->AT("svkitchen");
    if (h->ticklemg) h->ticklemg->enable(true);
    // The mouth's position is read once, here; moved() measures every angle round this point.
    if (h->actor) {
        cx = h->actor->getMouthX();
        cy = h->actor->getMouthY();
    }
    dir = 1;
    circmax = 2;
    circcur = 0;
    // An angle of 0 is not the same as an empty one: the very first move then has a delta above 0
    // and starts the turn at once, while after resetMotion() the first move only records its
    // angle.
    lastr = 0;
    h->showMeters();
    if (app && app->isLoading()) app->hideLoad(nullptr, data::models::tuning("appMinLoadSpinTime", 300));
    if (h->gamelayer && h->gamelayer->group()) {
        finger = comps::finger::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(h->gamelayer->group()))},
                                            {"flipped", false},
                                            {"autod", false}}));
        if (finger && finger->ui) {
            finger->ui->name = "kitchenFinger";
            finger->ui->setVisible(false);
        }
    }
}

// Rates a food for this egg as 1 liked, 2 indifferent or 3 disliked. Without an egg, or without
// usable categories, the rating starts from 2.
int svKitchen::foodClass(const Value& def) const {
    auto h = scene();
    if (!h || !h->egg) return 2;
    int cls = 2;
    Value cats = def["categories"];
    if (!cats.isNil() && !cats.isTable()) {
        Log::warn("svKitchen: the categories of {} are no map; taken as none", def["id"].toString());
    } else if (cats.isTable()) {
        auto hits = [&](const char* which) {
            Value set = h->egg->data["basePref"][which];
            bool any = false;
            if (set.isTable())
                set.table()->forEach([&](const Value& k, const Value&) {
                    // A category counts only when its value in the food's map is truthy; a key
                    // that is present but false is no match.
                    if (!cats.get(k).isNil() && cats.get(k).truthy()) any = true;
                    return true;
                });
            return any;
        };
        const bool dislike = hits("dislike"), like = hits("like");
        // A food with both a liked and a disliked category comes out as 2, the same as one with
        // neither.
        cls = dislike && !like ? 3 : like && !dislike ? 1 : 2;
    }
    // Being sick of a food overrides the categories, so even a liked food becomes 3.
    if (h->egg->isSickOfFood(def["id"].toString())) cls = 3;
    return cls;
}

// Entry point for every drag event of the shelf. The class, circmax and selected are set before
// the event is handed on, because moved(), circleDone() and dropped() read them.
bool svKitchen::onSelectedMove(const Value& event) {
    auto h = scene();
    auto cell = microgames::draggedCell(event);
    if (!h || !cell || !cell->item) return true;
    auto app = game::context();
    const bool tutorial = app && app->session["intutorial"].truthy();
    lastClass = foodClass(cell->item->def);
    // A new drag ends the pause after the last meal early. The timer has to be cancelled too, or
    // it would clear busy in the middle of a later meal.
    if (unsetBusy) {
        platform::engine().timers.cancel(unsetBusy);
        unsetBusy = {};
        if (h->actor) h->actor->busy = false;
    }
    circmax = circlesFor(lastClass);
    // The tutorial treats every food alike: class 2 and three circles, whatever the egg prefers or
    // the tuning says.
    if (tutorial) {
        lastClass = 2;
        circmax = 3;
    }
    // selected is still empty only on the first event of a drag, so the hint is started once; with
    // circmax 0 there is none.
    if (!selected && circmax >= 1) showSwirl();
    selected = cell;
    feedGesture::dispatch(event, [this](const Value& ev) { moved(ev); },
                          [this](const Value& ev, bool cancelled) { dropped(ev, cancelled); });
    return true;
}

void svKitchen::moved(const Value& ev) {
    auto h = scene();
    auto actor = h ? h->actor : nullptr;
    if (!actor) return;
    if (!feedGesture::mayCircle(*actor, circcur)) {
        wasDizzy = false;
        return;
    }
    // The egg's eyes follow the food only while the mouth is closed and a turn has started or the
    // egg is dizzy.
    if (readytimer == 0 && (startr || actor->isDizzy()) && selected && selected->ui) actor->trackTarget(Value(selected->ui));
    const double x = ev["x"].toNumber(), y = ev["y"].toNumber();
    // atan2 gives -180 to 180, and adding 180 makes it 0 to 360. With y growing downwards, left of
    // the mouth is the seam at 0 and 360, above is 90, right is 180 and below is 270, so clockwise
    // motion raises the angle.
    const double a = std::atan2(y - cy, x - cx) * 180 / M_PI + 180;
    const bool forward = feedGesture::turn({startr, lastr, lasttr, curdeg, oldcurd, rounds}, a, [this] { circleDone(); }, [&] {
        // rounds is already counted up when this runs, so the event goes out only at the first
        // crossing of the seam since the turn started.
        if (game::context() && game::context()->session["intutorial"].truthy() && rounds == 1)
            platform::runtime().dispatchEvent(tbl({{"name", "evtEatingGestureSuccess"}, {"item", Value(selected)}, {"egg", Value(h->egg)}}));
    });
    if (!forward) {
        // Turning back throws away the circles counted so far, without bringing the hint back.
        resetMotion(false, true);
        return;
    }
    // Circling counts as activity and renews a running inactivity timer; one that stands at 0 is
    // left alone.
    if (h->inactiveTimer != 0) {
        h->inactiveTimer = gameMs();
        platform::runtime().dispatchEvent(tbl({{"name", "evtActivityReset"}}));
    }
}

// Decides what one more full circle does. With circmax 2, the first circle only plays a sound, the
// second and third open the mouth, the fourth makes the egg dizzy and any further one makes it
// puke.
void svKitchen::circleDone() {
    auto h = scene();
    auto actor = h ? h->actor : nullptr;
    if (!actor) return;
    ++circcur;
    playSound(kSounds[circcur % 2]);  // the two airplane sounds in turn
    Log::debug("FEEDING CIRCLES: {}/{}", circcur, circmax);
    const bool tutorial = game::context() && game::context()->session["intutorial"].truthy();
    if (circcur >= circmax && circcur <= circmax + 1) {
        hideSwirl();
        actor->setMood("eatWant");
        readytimer = gameMs() + eatreadytime;
    } else if (circcur == circmax + 2) {
        actor->goDizzy(dizzylength);
        // Zero closes the mouth for feeding: a drop from now on can't take the success path in
        // dropped(). wasDizzy lets update() reset the gesture when the dizziness is over.
        readytimer = 0;
        wasDizzy = true;
        if (tutorial) platform::runtime().dispatchEvent(tbl({{"name", "evtEggEatingFailed"}, {"item", Value(selected)}, {"egg", Value(h->egg)}}));
    } else if (circcur > circmax + 2) {
        actor->puke();
        playSound("food_puke");
        waspuking = true;
        // An earlier emitter is stopped before the field is overwritten, since eatemit is the
        // handle through which update() and teardown() stop it.
        if (eatemit) eatemit->stop();
        Value imgs = selected && selected->item ? selected->item->def["partimgs"] : Value();
        eatemit = emit(tbl({{"classes", "parts.partfood"}, {"count", -1}, {"rate", 50}, {"scale", platform::arr({1, 2})},
                            {"forMin", platform::arr({-200, -100, 0})}, {"forMax", platform::arr({200, 300, 0})},
                            {"x", actor->group()->x()}, {"y", cy}, {"pargs", tbl({{"partimgs", imgs}})}}));
        readytimer = 0;
        if (tutorial) platform::runtime().dispatchEvent(tbl({{"name", "evtEggEatingFailed"}, {"item", Value(selected)}, {"egg", Value(h->egg)}}));
    } else if (lastClass == 1) {
        actor->setMood("eatWant");
        readytimer = gameMs() + eatreadytime;
        circcur = 0;
    }
}

// Settles the end of a drag: fed, splattered on the egg, or missed. A cancelled drag only resets
// the gesture and the mood, and the item is not used up.
void svKitchen::dropped(const Value& ev, bool cancelled) {
    auto h = scene();
    auto actor = h ? h->actor : nullptr;
    auto cell = selected;
    hideSwirl();
    if (actor) {
        actor->trackTarget(Value());
        actor->busy = false;
    }
    // Cleared early, with the cell kept in a local, so that a later resetMotion() from update()
    // doesn't show the hint for food no longer held.
    selected = nullptr;
    if (!actor || !h->egg) return;
    if (cancelled) {
        resetMotion(true);
        actor->setMood("default");
        return;
    }
    if (!cell || !cell->item) return;
    auto item = cell->item;
    const auto d = microgames::hitItem(cell);
    Value itemValue = Value(std::static_pointer_cast<platform::Object>(item));
    // Both are needed for a meal: the mouth opened by enough circles and not yet timed out, and
    // the food over it.
    if (readytimer != 0 && actor->isOverMouth(d)) {
        actor->busy = true;
        h->egg->applyItem(itemValue);
        playSound("food_chew", tbl({{"loops", 3}}));
        playSound("food_success");
        actor->setMood("eatHappy");
        // The happy eating mood holds for 2.5 seconds, then plain happy for half a second, then
        // the default.
        restoreMood(2500, "happy");
        restoreMood(3000, "default");
        if (eatemit) eatemit->stop();
        eatemit = emit(tbl({{"classes", "parts.partspit"}, {"count", -1}, {"rate", 200}, {"duration", 2500},
                            {"scale", platform::arr({1, 2})}, {"forMin", platform::arr({-200, -300, 0})},
                            {"forMax", platform::arr({200, -100, 0})}, {"x", actor->group()->x()},
                            {"y", actor->getMouthY()}, {"pargs", tbl({{"partimgs", item->def["partimgs"]}})}}));
        startUnsetBusy(5000);
        item->decCount();
        resetMotion(true);
        if (auto app = game::context()) app->AT("micro_feed", tbl({{"item", item->id}}));
        platform::runtime().dispatchEvent(tbl({{"name", "evtEggFeedingSuccess"}, {"item", itemValue}, {"egg", Value(h->egg)}}));
        // Disliked food is still eaten; this extra event follows the success event. Class 3
        // doesn't occur in the tutorial, where onSelectedMove() sets 2.
        if (lastClass == 3) platform::runtime().dispatchEvent(tbl({{"name", "evtEggFeedingUnhappy"}, {"item", itemValue}}));
        return;
    }
    // While the inventory is open, a drop over the egg's body counts as a miss and costs nothing.
    if (actor->isOver(&d) && !(h->inv && h->inv->isOpen())) {
        const double x = ev["x"].toNumber(), y = ev["y"].toNumber();
        // The splat, the push and the loss of the item need an egg that can eat. The dirt and the
        // failure event below come in either case.
        if (actor->canEat()) {
            actor->busy = true;
            actor->setMood("sadclosed");
            restoreMood(2000, "default");
            item->decCount();
            playSound("food_splat");
            emit(tbl({{"classes", "parts.partfood"}, {"count", util::random(5, 10)}, {"rate", 0}, {"scale", platform::arr({1, 2})},
                      {"forMin", platform::arr({-500, -900, 0})}, {"forMax", platform::arr({500, 500, 0})},
                      {"x", x}, {"y", y}, {"pargs", tbl({{"partimgs", item->def["partimgs"]}})}}));
            // The push is positive for a hit on the left half of the screen and negative on the
            // right, and weakens with height up to 450 above the egg's origin. With the body's y
            // at 0, a hit at the origin gives 120 and one 225 above it gives 120 * 225 / 450 = 60.
            const double direction = x <= AS().w50 ? 1 : -1;
            const double bodyY = actor->bodyui ? actor->bodyui->y() : 0;
            actor->impulse(direction * 120 * std::fabs(450 - (actor->group()->y() - y) + bodyY) / 450);
            startUnsetBusy(1900);
        }
        h->egg->applyItem(tbl({{"clean", data::models::tuning("foodhitdirty", -14400)}, {"cost", item->def["cost"]}}));
        resetMotion(true);
        platform::runtime().dispatchEvent(tbl({{"name", "evtEggFeedingFailed"}, {"item", itemValue}}));
        return;
    }
    resetMotion(true);
    actor->setMood("default");
}

std::shared_ptr<qvl1000::qvParticleEmitterBase> svKitchen::emit(const Value& desc) {
    auto h = scene();
    return h && h->gamelayer ? h->gamelayer->emit(desc) : nullptr;
}

// Sets a mood after a delay. Both the sub-view and the actor are held weakly and tested again when
// the timer fires, as either may be gone by then.
void svKitchen::restoreMood(double ms, const std::string& mood) {
    auto h = scene();
    std::weak_ptr<comps::zaririactor> actor = h ? h->actor : nullptr;
    std::weak_ptr<svKitchen> weak = std::static_pointer_cast<svKitchen>(shared_from_this());
    if (feedMGMoodRestore.size() >= 2) feedMGMoodRestore.clear();
    feedMGMoodRestore.push_back(platform::engine().timers.performWithDelay(ms, [weak, actor, mood](const Value&) {
        auto s = weak.lock();
        auto a = actor.lock();
        if (s && !s->destroyed() && a && !a->destroyed()) a->setMood(mood);
    }));
}

// Frees the egg after a delay. onSelectedMove() has already cancelled any earlier timer when
// dropped() starts a new one.
void svKitchen::startUnsetBusy(double ms) {
    std::weak_ptr<svKitchen> weak = std::static_pointer_cast<svKitchen>(shared_from_this());
    unsetBusy = platform::engine().timers.performWithDelay(ms, [weak](const Value&) {
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        // The handle is emptied once the timer has fired, so the next drag doesn't take it for a
        // pause still running.
        s->unsetBusy = {};
        if (auto h = s->scene(); h && h->actor) h->actor->busy = false;
    });
}

// Ends, frame by frame, what circleDone() started: dizziness, puking with its particles, and the
// open mouth.
void svKitchen::update() {
    qvl1100::qvSpriteBase::update();
    auto h = scene();
    auto actor = h ? h->actor : nullptr;
    if (!actor) return;
    if (wasDizzy && !actor->isDizzy() && actor->canEat()) resetMotion();
    if (waspuking && !actor->isPuking()) {
        if (eatemit) eatemit->stop();
        eatemit.reset();
        waspuking = false;
        if (actor->canEat()) resetMotion();
    }
    if (readytimer != 0 && readytimer < gameMs()) {
        // Set to 0 before the reset, because resetMotion() gives back the default mood only when
        // readytimer is 0.
        readytimer = 0;
        if (actor->canEat()) resetMotion();
    }
}

// Shows the swirl above the egg and a finger that demonstrates the circle. Does nothing while a
// swirl is already up.
void svKitchen::showSwirl() {
    auto h = scene();
    if (swirl || !h || !h->gamelayer || !h->gamelayer->group() || !h->actor) return;
    if (stx) platform::engine().transitions.cancel(stx);
    swirl = disp::newImage(h->gamelayer->group(), kSwirl);
    swirl->setPosition(h->actor->group()->x(), h->actor->group()->y() - 240);
    swirl->setAlpha(0);
    platform::TransitionOptions o;
    o.time = 200;
    stx = platform::engine().transitions.to(swirl, {{"alpha", 1}}, o);
    // A finger that is already circling, or fading in to do so, carries on undisturbed.
    if (!finger || finger->destroyed() || finger->isCurrentAction("circle") || finger->isCurrentAction("fadein")) return;
    finger->stop();
    finger->clearQueue();
    if (finger->ui) finger->ui->toFront();
    // Clockwise through the 90 points, as a turn is counted.
    const double sx = swirl->x(), sy = swirl->y(), radius = 200;
    // The finger fades in at the circle's first point, so it doesn't jump when the circling
    // begins.
    const auto first = comps::finger::getCircleAt(sx, sy, radius, 0, 1);
    finger->queueAction(tbl({{"action", "fadein"}, {"time", 200}, {"sx", first.x}, {"sy", first.y}, {"resetalpha", true}}));
    // Loops until hideSwirl() stops it; only then does the queued fade-out get its turn.
    finger->queueAction(tbl({{"action", "circle"}, {"sx", sx}, {"sy", sy}, {"radius", radius}, {"start", 0}, {"time", 2000}, {"loop", -1}}));
    finger->queueAction(tbl({{"action", "fadeout"}, {"time", 200}}));
}

void svKitchen::hideSwirl() {
    if (!swirl) return;
    auto s = swirl;
    // The field is emptied before the fade, so a second call does nothing and the fading image is
    // removed by its own completion handler.
    swirl.reset();
    if (stx) platform::engine().transitions.cancel(stx);
    platform::TransitionOptions o;
    o.time = 200;
    o.onComplete = [](const platform::TweenablePtr& t) {
        if (auto d = std::dynamic_pointer_cast<platform::DisplayObject>(t)) d->removeSelf();
    };
    stx = platform::engine().transitions.to(s, {{"alpha", 0}}, o);
    if (!finger || finger->destroyed()) return;
    // A stopped endless circle goes on to its queued fade-out; one not yet circling just ends.
    if (finger->isCurrentAction("fadein") || finger->isCurrentAction("none")) finger->clearQueue();
    finger->stop();
}

// Forgets the circles and angles of the gesture. An empty lastr means this has been done already.
// quiet stops there, leaving hint and mood to the caller; noSwirl leaves out the hint alone.
void svKitchen::resetMotion(bool quiet, bool noSwirl) {
    if (!lastr) return;
    lastr.reset();
    lasttr.reset();
    startr.reset();
    oldcurd.reset();
    curdeg.reset();
    wasDizzy = false;
    circcur = 0;
    if (quiet) return;
    if (circmax >= 1 && !noSwirl && selected) showSwirl();
    auto h = scene();
    // readytimer is not touched here and an open mouth keeps its mood. The finger can therefore
    // leave the circle, even backwards, and still bring the food to the mouth in the time left.
    if (h && h->actor && h->actor->canEat() && readytimer == 0) h->actor->setMood("default");
}

// Runs whenever the inventory opens outside the tutorial; gives 0 when there is no scene or egg.
int svKitchen::clearFoodTracker() {
    auto h = scene();
    return h && h->egg ? ::views::vKitchen::clearFoodTracker(*h->egg) : 0;
}

void svKitchen::teardown() {
    if (finger) finger->destroy();
    finger.reset();
    // Locked directly and not through scene(), so that a host already marked destroyed still gives
    // up its drag function.
    auto h = host.lock();
    if (h) h->setDragFn();
    if (unsetBusy) platform::engine().timers.cancel(unsetBusy);
    unsetBusy = {};
    // The timer that would have freed the egg was just cancelled, so busy is cleared here or the
    // egg would stay busy after the kitchen closes.
    if (h && h->actor) h->actor->busy = false;
    for (auto& t : feedMGMoodRestore)
        if (t) platform::engine().timers.cancel(t);
    feedMGMoodRestore.clear();
    if (eatemit) eatemit->stop();
    eatemit.reset();
    if (stx) platform::engine().transitions.cancel(stx);
    // Removed at once, as the cancelled fade can no longer do it.
    if (swirl) swirl->removeSelf();
    swirl.reset();
    if (openedListener_) platform::runtime().removeEventListener(openedListener_);
    openedListener_ = 0;
    selected.reset();
    host.reset();
    qvl1100::qvSpriteBase::teardown();
}

}  // namespace game::views
