/*
 * Turns a hygiene item dragged over the egg into washing. onDragging measures how far the finger
 * got from an anchor point; once that is far enough it wears the item through adjustDurability and
 * then calls scrub for each step, which applies the item to the zone from zoneAt. The wear comes
 * first and can swap the item's record or end the drag, so the steps check again what is left.
 * reportClean is tried after a scrub, on each update and at the end of the drag.
 */
#include "game/microgames/mgCleaning.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "game/context.h"
#include "game/addons/addonWatch.h"
#include "game/addons/addonAudio.h"
#include "game/data/items/ItemBase.h"
#include "game/comps/shelf/invitem.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/microgames/dragItem.h"
#include "game/microgames/host.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace microgames {

using platform::tbl;
using platform::Value;

namespace {
void play(const char* name, int channel) {
    if (auto app = game::context(); app && app->audio) app->audio->play(name, tbl({{"channel", channel}}));
}
}  // namespace

void mgCleaning::init(const Value& options) {
    microBase::init(options);
    name = "mgCleaning";
    // The shelf menu's "micro debug" switch.
    if (auto app = game::context()) debug = debug || app->microdebug;
    scrubImpulse = tuning("scrubImpulse", 5);
    minD = tuning("scrubMinDist", 65);
    // minD2 divides the squared distance in onDragging, so zero or a non-finite value must not get
    // through. With 65 it becomes 4225.
    if (!std::isfinite(minD) || minD <= 0) {
        Log::warn("mgCleaning: scrubMinDist {} is no distance above 0; using 65", minD);
        minD = 65;
    }
    minD2 = minD * minD;
    item = options["selected"].as<comps::InventoryItem>();
    checkItem();
    if (auto app = game::context(); app && app->audio)
        for (const char* s : {"clean_scrub_left", "clean_scrub_right", "clean_item_consumed"}) app->audio->loadSound(s);
    if (!actor || !actor->bodybgui || !actor->eui) return;
    bui = actor->bodybgui;
    // Measured upright, in the body-background group's own units.
    const double rot = actor->eui->rotation();
    // The bounds of a tilted egg would not be its upright size, so the rotation is taken off for
    // the measurement and put back right after.
    actor->eui->setRotation(0);
    const auto b = bui->contentBounds();
    const double xs = actor->eui->xScale() != 0 ? actor->eui->xScale() : 1, ys = actor->eui->yScale() != 0 ? actor->eui->yScale() : 1;
    // Half the size with the egg's scale taken out: bounds 200 wide at scale 2 give w = 50. A
    // scale of 0 counts as 1, which avoids a division by zero.
    const double w = b.width() / 2 / xs, h = b.height() / 2 / ys;
    actor->eui->setRotation(rot);
    // A and B mirror each other about x = 0 and cross at about 0.85 h, which leaves one zone
    // above, one below and one on either side of the crossing.
    a1 = {-0.5 * w, 0.3 * h};
    a2 = {0.8 * w, 1.74 * h};
    b1 = {-0.8 * w, 1.74 * h};
    b2 = {0.5 * w, 0.3 * h};
}

// Downloaded hygiene records may lack what the rub needs: the shipped value stands in.
void mgCleaning::checkItem() {
    if (!item || !item->item) return;
    Value def = item->item->def;
    Value shipped = shippedRecord("hygene", item->item->id);
    const double dur = def["durability"].toNumber(0);
    if (!def["durability"].isNumber() || !std::isfinite(dur) || dur <= 0) {
        const double use = shipped["durability"].toNumber(20700);
        Log::warn("mgCleaning: {} has durability {}; using {}", item->item->id, def["durability"].toString(), use);
        def.set("durability", use > 0 ? use : 20700);
    }
    if (!def["clean"].isNumber() || !std::isfinite(def["clean"].toNumber())) {
        const double use = shipped["clean"].toNumber(400);
        Log::warn("mgCleaning: {} has no clean amount; using {}", item->item->id, use);
        def.set("clean", use);
    }
}

// Sign of the cross product. For P1 (0, 0) and P2 (10, 0) the point (5, 5) gives 10 * 5 - 0 = 50,
// so it is true; a point on the line gives 0 and false.
bool mgCleaning::linetest(platform::Point p1, platform::Point p2, platform::Point q) {
    return (p2.x - p1.x) * (q.y - p1.y) - (p2.y - p1.y) * (q.x - p1.x) > 0;
}

// The lines are converted at the time of the call, so the zones follow the egg as it rocks. A
// point right of both is 4, right of A alone 2, right of B alone 3; without bui the answer is 1.
int mgCleaning::zoneAt(double x, double y) const {
    if (!bui) return 1;
    auto c = [&](platform::Point p) { return bui->localToContent(p.x, p.y); };
    const bool a = linetest(c(a1), c(a2), {x, y}), b = linetest(c(b1), c(b2), {x, y});
    if (a && b) return 4;
    if (a) return 2;
    if (b) return 3;
    return 1;
}

bool mgCleaning::onDragging(const Value& event) {
    if (auto cell = draggedCell(event)) item = cell;
    Value ev = event["ev"];
    const std::string phase = ev["phase"].toString();
    if (phase == "moved" && actor && item) {
        const double x = ev["x"].toNumber(), y = ev["y"].toNumber();
        const auto d = hitItem(item);
        if (actor->isOver(&d)) {
            // The first point over the egg only sets the anchor, so the way travelled outside is
            // not counted.
            if (isoff) {
                xstart = x;
                ystart = y;
                isoff = false;
            } else {
                const double dx = x - xstart, dy = y - ystart, d2 = dx * dx + dy * dy;
                int n = 0;
                // The anchor stays put until minD is reached, so short moves in one direction add
                // up. Steps come from squared distances: 65 points give 4225 / 4225 = 1, 130 give
                // 16900 / 4225 = 4, and 200 give 9, capped at 8.
                if (d2 >= minD2) {
                    xstart = x;
                    ystart = y;
                    n = static_cast<int>(std::min<double>(std::floor(d2 / minD2), kMaxStepsPerMove));
                }
                // A sound plays only when the side differs from the last one; a dx of 0 keeps the
                // last side.
                if (dx < 0 && lastSignDX != -1) {
                    play("clean_scrub_left", 13);
                    lastSignDX = -1;
                } else if (dx > 0 && lastSignDX != 1) {
                    play("clean_scrub_right", 14);
                    lastSignDX = 1;
                }
                if (n > 0) {
                    adjustDurability(-std::sqrt(d2), ev);
                    for (int i = 0; i < n; ++i) {
                        // The wear just charged, or the scrub before, may have ended the game or
                        // taken the item away, so this is asked before each step.
                        if (destroyed() || !actor || !item || !item->item) return true;
                        scrub(ev, item);
                        actor->impulse(cellContentPosition(item).x < actor->group()->x() ? scrubImpulse : -scrubImpulse);
                        actor->setMood("cleanmeh");
                        if (item->item->def["partdat"].isTable()) {
                            auto h = host();
                            const auto at = cellContentPosition(item);
                            auto layer = h ? h->mgGameLayer() : nullptr;
                            auto g = layer ? layer->group() : nullptr;
                            const auto local = g ? g->contentToLocal(at.x, at.y) : at;
                            auto desc = drawParticles(item->item->def, local.x, local.y);
                            if (!desc) return true;
                            if (layer) layer->emit(*desc);
                        }
                    }
                }
            }
        } else {
            isoff = true;
        }
        activityReset();
        return true;
    }
    if (phase == "ended" || phase == "cancelled" || ev.isNil()) {
        reportClean();  // the frame's pictures are up to date; the game ends before its next update
        if (actor) {
            actor->busy = false;
            actor->setMood("default", 1500);
        }
        lastSignDX = 0;
        if (auto app = game::context(); app && app->manager) app->manager->syncEggsWithWatch();
        if (auto w = addons::addonWatch::instance()) w->sendEggImage(actor, true);
    }
    return true;
}

// The first scrub sends micro_wash and passes applied as false to applyItem; later scrubs of the
// same game pass true.
void mgCleaning::scrub(const Value& touch, const std::shared_ptr<comps::InventoryItem>& cell) {
    if (!cell || !cell->item || !egg) return;
    if (!applied)
        if (auto app = game::context()) app->AT("micro_wash", tbl({{"item", cell->item->id}}));
    const int zone = zoneAt(touch["x"].toNumber(), touch["y"].toNumber());
    egg->applyItem(Value(std::static_pointer_cast<platform::Object>(cell->item)), 1, false, zone, false, applied);
    applied = true;
    cleanPending = true;
    reportClean();
}

void mgCleaning::reportClean() {
    if (!cleanPending || !item || !item->item) return;
    // One patch still of type dirt keeps the report waiting for a later call. Without an actor
    // nothing holds it back.
    if (actor)
        for (const auto& z : actor->dirts)
            if (z && z->type == "dirt") return;
    // Cleared before the event, so a listener that leads back here cannot send it twice.
    cleanPending = false;
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggCleaned"}, {"item", Value(std::static_pointer_cast<platform::Object>(item->item))}}));
}

void mgCleaning::adjustDurability(double delta, const Value& touch) {
    if (!item || !item->item) return;
    auto obj = item->item;
    const double before = obj->getCount();
    obj->adjustDurability(delta);
    bool consumed = false;
    auto h = host();
    if (obj->getCount() != before) {
        const auto at = cellContentPosition(item);
        if (h) h->mgPoof(at.x, at.y);
        platform::engine().timers.performWithDelay(1, [](const Value&) { play("clean_item_consumed", 15); });
        consumed = true;
    }
    platform::runtime().dispatchEvent(tbl({{"name", "evtCleaningItemDepleted"},
                                           {"egg", Value(egg)},
                                           {"item", Value(std::static_pointer_cast<platform::Object>(obj))},
                                           {"consumed", consumed}}));
    if (obj->getCount() <= 0) {
        // obj is the used-up record; another inventory record with the same id may take its place
        // in the cell, and the drag goes on with that one.
        double left = 0;
        if (auto u = data::models::sessionUser())
            for (const auto& it : u->getInv(platform::arr({"hygene"}), false, nullptr))
                if (it->id == obj->id) {
                    item->item = it;
                    left = it->getCount();
                }
        if (left <= 0 && h) {
            // Ended as a drop where the finger is.
            Value drop = touch.isTable() ? Value(touch.table()->shallowCopy()) : Value(platform::Table::make());
            drop.set("phase", "ended");
            h->mgEndShelfDrag(drop);
            return;
        }
    }
    // Share of durability left: 5175 of a maximum of 20700 is 0.25. An unknown maximum counts as
    // 1, and a maximum of 0 gives 0.
    auto fraction = [&] {
        const double max = item->item->getMaxDurability().value_or(1);
        return max > 0 ? item->item->getDurability() / max : 0;
    };
    // showingMeter is set when the timer starts and meterVisible when it fires. Rubbing in between
    // changes no meter, but the timer reads the fraction as it fires and so shows the latest wear.
    if (!showingMeter) {
        showingMeter = true;
        std::weak_ptr<mgCleaning> weak = weakSelf<mgCleaning>();
        meterTimer = platform::engine().timers.performWithDelay(tuning("CLEAN_METER_TRANSITION_TIME", 300), [weak, fraction](const Value&) {
            auto s = weak.lock();
            if (!s || s->destroyed() || !s->item) return;
            s->meterTimer = {};
            s->item->showMeter();
            s->item->setMeter(fraction());
            s->meterVisible = true;
        });
    } else if (meterVisible) {
        item->setMeter(fraction());
    }
}

void mgCleaning::update() {
    microBase::update();
    reportClean();
    if (!debug || !bui) return;
    // The lines are drawn afresh on each update because the egg moves; the old group goes first or
    // they would pile up.
    if (debugLines) debugLines->removeSelf();
    debugLines = platform::display::newGroup(platform::display::stage());
    auto c = [&](platform::Point p) { return bui->localToContent(p.x, p.y); };
    for (auto [p, q] : {std::pair{a1, a2}, std::pair{b1, b2}}) {
        const auto s = c(p), e = c(q);
        auto l = platform::display::newLine(debugLines, s.x, s.y, e.x, e.y);
        l->setStrokeColor(1, 0.5, 0);
        l->setStrokeWidth(4);
    }
}

void mgCleaning::teardown() {
    if (meterTimer) platform::engine().timers.cancel(meterTimer);
    meterTimer = {};
    if (debugLines) debugLines->removeSelf();
    debugLines.reset();
    platform::runtime().dispatchEvent(tbl({{"name", "evtCleaningFinished"}, {"egg", Value(egg)}}));
    microBase::teardown();
}

}  // namespace microgames
