// The playroom's feeding gesture: the kitchen's circles around a fixed point above the egg, inside
// a ring, for every food alike (two circles), quieter and with the pupils on the finger.
#include <cmath>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/data/items/ItemBase.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/microgames/dragItem.h"
#include "game/util/time/clock.h"
#include "game/util/random.h"
#include "game/views/care/svPlayroom.h"
#include "game/views/care/svKitchen.h"
#include "game/views/care/feedGesture.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {
using util::clock::gameMs;

// Clears the actor's busy mark after ms; not kept, so neither a new drag nor the room's end stops it.
void unsetBusyLater(const std::shared_ptr<comps::zaririactor>& actor, double ms) {
    std::weak_ptr<comps::zaririactor> weak = actor;
    platform::engine().timers.performWithDelay(ms, [weak](const Value&) {
        if (auto a = weak.lock(); a && !a->destroyed()) a->busy = false;
    });
}
}  // namespace

// selected is set before the dispatch because feedCircle takes the crumb pictures from it and
// feedDropped takes the food itself. An event without a usable item changes nothing.
bool svPlayroom::onSelectedMove(const Value& event) {
    auto h = scene();
    auto cell = microgames::draggedCell(event);
    if (!h || !cell || !cell->item) return true;
    if (event["started"].truthy()) showSwirl();
    selected = cell;
    feedGesture::dispatch(event, [this](const Value& ev) { feedMoved(ev); },
                          [this](const Value& ev, bool cancelled) { feedDropped(ev, cancelled); });
    return true;
}

void svPlayroom::feedMoved(const Value& ev) {
    auto h = scene();
    auto actor = h ? h->actor : nullptr;
    if (!actor) return;
    // Forgetting the dizziness here keeps updateFeeding from resetting the gesture for it later.
    if (!feedGesture::mayCircle(*actor, circcur)) {
        wasDizzy = false;
        return;
    }
    const double x = ev["x"].toNumber(), y = ev["y"].toNumber();
    actor->eyeFollow(x, y);
    // Squared distance against the squared ring limits. With the default ring, a finger 100 right
    // of and 100 below the centre gives 20000 and counts; one 50 away gives 2500, under 3600, and
    // is too close to the mouth.
    const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    if (d2 < inc2 || d2 > outc2) {
        // Out of the ring: the gesture ends unless the mouth is open.
        if (readytimer == 0) resetMotion();
        return;
    }
    // Shifts atan2's range to 0 to 360 degrees. As y grows downward the angle grows clockwise: 90
    // above the centre, 180 to the right, 270 below.
    const double a = std::atan2(y - cy, x - cx) * 180 / M_PI + 180;
    // turn works on the angles kept between events and calls feedCircle for a completed circle;
    // when it returns false the gesture starts over.
    if (!feedGesture::turn({startr, lastr, lasttr, curdeg, oldcurd, rounds}, a, [this] { feedCircle(); })) resetMotion();
}

// With circmax 2, the first circle only counts, the second and third open the mouth, each renewing
// its closing time, the fourth makes the egg dizzy and the fifth makes it sick. Dizziness and
// sickness both zero readytimer, so a drop then no longer feeds.
void svPlayroom::feedCircle() {
    auto h = scene();
    auto actor = h ? h->actor : nullptr;
    if (!actor) return;
    ++circcur;
    if (circcur >= circmax && circcur <= circmax + 1) {
        actor->setMood("eatWant");
        readytimer = gameMs() + data::models::tuning("eatOpenMouthTime", 2500);
    } else if (circcur == circmax + 2) {
        actor->goDizzy(data::models::tuning("eatDizzyDuration", 3000));
        readytimer = 0;
        wasDizzy = true;
    } else if (circcur > circmax + 2) {
        // The quiet reset zeroes the count but leaves the mood alone, as puke() follows.
        resetMotion(true);
        actor->puke();
        // updateFeeding watches this mark and stops the crumbs once the actor is no longer sick.
        waspuking = true;
        if (eatemit) eatemit->stop();
        Value imgs = selected && selected->item ? selected->item->def["partimgs"] : Value();
        if (h->gamelayer)
            eatemit = h->gamelayer->emit(tbl({{"classes", "parts.partfood"}, {"count", -1}, {"rate", 50},
                                              {"scale", platform::arr({1, 2})}, {"forMin", platform::arr({-200, -100, 0})},
                                              {"forMax", platform::arr({200, 300, 0})}, {"x", actor->x},
                                              {"y", actor->getMouthY()}, {"pargs", tbl({{"partimgs", imgs}})}}));
        readytimer = 0;
    }
}

void svPlayroom::feedDropped(const Value& ev, bool cancelled) {
    auto h = scene();
    auto actor = h ? h->actor : nullptr;
    // Copied first, because selected is cleared before the outcome is known and each path below
    // still needs the food.
    auto cell = selected;
    hideSwirl();
    selected = nullptr;
    if (actor) actor->eyeNoFollow();
    if (!actor || !h->egg) return;
    if (cancelled || !cell || !cell->item) {
        resetMotion();
        return;
    }
    auto item = cell->item;
    const auto d = microgames::hitItem(cell);
    Value itemValue = Value(std::static_pointer_cast<platform::Object>(item));
    // Feeding needs both an open mouth and a hit on it. A hit on a shut mouth is handled like any
    // other drop on the body.
    if (readytimer != 0 && actor->isOverMouth(d)) {
        actor->busy = true;
        h->egg->applyItem(itemValue);
        actor->setMood("eatHappy");
        actor->setMood("happy", 2500);
        actor->setMood("default", 3000);
        if (eatemit) eatemit->stop();
        if (h->gamelayer)
            eatemit = h->gamelayer->emit(tbl({{"classes", "parts.partspit"}, {"count", -1}, {"rate", 200}, {"duration", 2500},
                                              {"scale", platform::arr({1, 2})}, {"forMin", platform::arr({-200, -300, 0})},
                                              {"forMax", platform::arr({200, -100, 0})}, {"x", actor->x},
                                              {"y", actor->getMouthY()}, {"pargs", tbl({{"partimgs", item->def["partimgs"]}})}}));
        unsetBusyLater(actor, 5000);
        item->decCount();
        // The mouth time ends here, or updateFeeding would later see it run out and reset the
        // mood. The reset after it is quiet so that the moods just set are kept.
        readytimer = 0;
        resetMotion(true);
        if (auto app = game::context()) app->AT("micro_feed", tbl({{"item", item->id}}));
        platform::runtime().dispatchEvent(tbl({{"name", "evtEggFeedingSuccess"}, {"item", itemValue}, {"egg", Value(h->egg)}}));
        return;
    }
    // With the inventory open, a drop over the body is not a miss: it falls through to the plain
    // reset and the food is not used up.
    if (actor->isOver(&d) && !(h->inv && h->inv->isOpen())) {
        const double x = ev["x"].toNumber(), y = ev["y"].toNumber();
        if (actor->canEat()) {
            actor->busy = true;
            actor->setMood("sadclosed");
            actor->setMood("default", 2000);
            item->decCount();
            if (h->gamelayer)
                h->gamelayer->emit(tbl({{"classes", "parts.partfood"}, {"count", util::random(5, 10)}, {"rate", 0},
                                        {"scale", platform::arr({1, 2})}, {"forMin", platform::arr({-500, -900, 0})},
                                        {"forMax", platform::arr({500, 500, 0})}, {"x", x}, {"y", y},
                                        {"pargs", tbl({{"partimgs", item->def["partimgs"]}})}}));
            const double direction = x <= AS().w50 ? 1 : -1;
            const double bodyY = actor->bodyui ? actor->bodyui->y() : 0;
            // Food landing in the left half or the middle pushes one way, in the right half the
            // other. With bodyY 0, a drop level with the actor's group gives the full 120, one 225
            // above it gives 60 and one 450 above it gives none.
            actor->impulse(direction * 120 * std::fabs(450 - (actor->group()->y() - y) + bodyY) / 450);
            unsetBusyLater(actor, 1900);
        }
        h->egg->applyItem(tbl({{"clean", data::models::tuning("foodhitdirty", -14400)}, {"cost", item->def["cost"]}}));
        resetMotion(true);
        platform::runtime().dispatchEvent(tbl({{"name", "evtEggFeedingFailed"}, {"item", itemValue}}));
        return;
    }
    // Dropped away from the egg: the gesture is cleared and the item keeps its count.
    resetMotion();
}

// Ends the states that run out on their own, once a frame: dizziness, sickness and the open mouth.
void svPlayroom::updateFeeding() {
    auto h = scene();
    auto actor = h ? h->actor : nullptr;
    if (!actor) return;
    if (wasDizzy && !actor->isDizzy()) resetMotion();
    if (waspuking && !actor->isPuking()) {
        if (eatemit) eatemit->stop();
        eatemit.reset();
        waspuking = false;
    }
    if (readytimer != 0 && readytimer < gameMs()) {
        // Zeroed before the reset, because resetMotion restores the default mood only when no
        // mouth time is running.
        readytimer = 0;
        if (actor->canEat()) resetMotion();
    }
}

void svPlayroom::showSwirl() {
    auto h = scene();
    if (!h || !h->hud || !h->actor) return;
    // A drag that starts while an old swirl is still shown replaces it, so two never overlap.
    if (swirl) swirl->removeSelf();
    swirl = disp::newImage(h->hud, svKitchen::kSwirl);
    if (!swirl) return;
    swirl->name = "playroomSwirl";
    swirl->setScale(2.2, 2.2);
    swirl->setPosition(h->actor->x, h->actor->y - 240);
}

void svPlayroom::hideSwirl() {
    if (swirl) swirl->removeSelf();
    swirl.reset();
}

// Leaves readytimer and rounds as they are, so an open mouth survives a reset. quiet is for
// callers that have just set a mood of their own or are about to.
void svPlayroom::resetMotion(bool quiet) {
    // The last angles go; curdeg and oldcurd stay, as the gesture has always kept them.
    lastr.reset();
    lasttr.reset();
    startr.reset();
    wasDizzy = false;
    circcur = 0;
    if (quiet) return;
    auto h = scene();
    if (h && h->actor && h->actor->canEat() && readytimer == 0) h->actor->setMood("default");
}

}  // namespace game::views
