/*
 * Turns the drag of one inventory item into looks, a hit test on release and the use of the item.
 * The move phase steers the egg's eyes and face; the release tests the dragged cell against the
 * actor and passes a hit to applyMedicine before the host is asked to clear the microgame. That
 * order matters, because giving the item still needs the actor, the egg and the host's game layer.
 */
#include "game/microgames/mgConsume.h"

#include "framework/qvl1000/ui/qv2DLayer.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/data/items/ItemBase.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/sicknessData.h"
#include "game/microgames/dragItem.h"
#include "game/microgames/host.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace microgames {

using platform::tbl;
using platform::Value;

void mgConsume::init(const Value& options) {
    microBase::init(options);
    name = "mgConsume";
    if (auto app = game::context(); app && app->audio) app->audio->loadSound("medicine");
}

bool mgConsume::onDragging(const Value& event) {
    Value ev = event["ev"];
    const std::string phase = ev["phase"].toString();
    auto cell = draggedCell(event);
    auto h = host();
    if (phase == "moved") {
        if (actor) {
            actor->eyeFollow(ev["x"].toNumber(), ev["y"].toNumber());
            actor->setMood("surprised");
        }
        activityReset();
    } else if (phase == "ended") {
        if (actor) {
            actor->eyeNoFollow();
            const auto d = hitItem(cell);
            if (cell && cell->item && actor->isOver(&d)) {
                if (!cell->item->def["onmouth"].truthy() || actor->isOverMouth(d)) applyMedicine(cell);
            }
        }
        if (h) h->mgClear();
    } else if (phase == "cancelled") {
        if (actor) actor->eyeNoFollow();
        if (h) h->mgClear();
        if (actor) actor->setMood("default");
    }
    return true;
}

void mgConsume::applyMedicine(const std::shared_ptr<comps::InventoryItem>& cell) {
    if (!cell || !cell->item || !actor || !egg) return;
    auto item = cell->item;
    auto& timers = platform::engine().timers;
    // An earlier timer still pending would cut the new face short: with items given 600 ms apart,
    // the second face would last 400 ms instead of 1000.
    if (resetMood) timers.cancel(resetMood);
    resetMood = {};
    actor->eyeNoFollow();
    actor->setMood("medicine");
    actor->showSpinner();
    auto h = host();
    if (h) actor->spawnHealthParticles(h->mgGameLayer(), item->def);
    actor->busy = true;
    std::weak_ptr<comps::zaririactor> weakActor = actor;
    resetMood = timers.performWithDelay(1000, [weakActor](const Value&) {
        if (auto a = weakActor.lock(); a && !a->destroyed()) a->setMood("default");
    });
    std::string cure;
    // Read before the item is applied, because a cure removes the sickness and the report below
    // has to name what the egg had. An empty value and "none" both leave cure empty, so no item
    // matches it later.
    const std::string sickness = actor->stats["sickness"].toString();
    if (!sickness.empty() && sickness != "none") cure = data::sicknessData::getData(sickness)["cure"].toString();
    platform::runtime().dispatchEvent(tbl({{"name", "evtMedicineUsed"}, {"egg", Value(egg)}}));
    if (auto app = game::context()) {
        std::string lower = sickness.empty() ? "none" : sickness;
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        app->AT("micro_cure", tbl({{"sickness", lower}, {"item", item->id}}));
    }
    Value itemValue = Value(std::static_pointer_cast<platform::Object>(item));
    if (item->id == "shellrepaircream") {
        // The cream goes to the zone with the highest clean value. The comparison is strict, so a
        // tie stays with the lower zone, and zone stays 0 when no value is above 0: 0, 30, 55, 55
        // gives zone 3.
        int zone = 0;
        double best = 0;
        for (int z = 1; z <= 4; ++z) {
            const double v = egg->stat("clean" + std::to_string(z)).toNumber();
            if (v > best) {
                best = v;
                zone = z;
            }
        }
        egg->applyItem(itemValue, 1, false, zone);
        item->decUse();
    } else {
        // The item is applied whether or not it is the cure. A use is taken here only if applyItem
        // reports success; the cream above costs a use in either case.
        if (!cure.empty() && item->id == cure) egg->removeSickness(cure);
        if (egg->applyItem(itemValue)) item->decUse();
    }
    if (auto layer = h ? h->mgGameLayer() : nullptr) {
        const auto at = cellContentPosition(cell);
        auto g = layer->group();
        // The cell's position is in content coordinates, but the particles are drawn in the layer
        // group's own, so the point is converted first.
        const auto local = g ? g->contentToLocal(at.x, at.y) : at;
        auto desc = drawParticles(item->def, local.x, local.y);
        if (item->def["partdat"].isTable() && !desc) return;
        if (desc) layer->emit(*desc);
    }
    if (auto app = game::context(); app && app->audio) app->audio->play("medicine");
}

}  // namespace microgames
