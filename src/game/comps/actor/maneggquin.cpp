/*
 * Draws the egg figure and hangs clothing pictures on it. buildOutfit walks a pack's list and
 * hands each entry to addProp, which finds the item, takes its icon into the three layers and
 * moves, turns and scales it by the placement rules for the figure's size. No state is kept here
 * between calls; the pictures live in the caller's groups.
 */
#include "game/comps/actor/maneggquin.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/art/sheets.h"
#include "game/data/items/clothslotspots.h"
#include "game/data/items/dbmanager.h"
#include "game/data/iteminfoRules.h"

namespace comps::maneggquin {

using platform::Value;
namespace display = platform::display;

platform::DisplayObjectPtr newFigure(const platform::GroupPtr& parent, bool gold) {
    const char* name = gold ? kGoldFigure : kFigure;
    auto frame = art::getFrameIndex(art::loadTable(kSheet), name);
    platform::DisplayObjectPtr fig;
    if (auto sheet = art::newSheet(kSheet); sheet && frame) fig = display::newImage(parent, sheet, *frame);
    else fig = display::newImage(parent, std::string("art/store/") + name + ".png");
    fig->name = "maneggquin";
    return fig;
}

platform::DisplayObjectPtr addProp(const Layers& layers, const Figure& figure, const std::string& id,
                                   const std::string& table, const Value& placementIn, ItemPtr item,
                                   const char* errorText) {
    const Value placement = placementIn.isTable() ? placementIn : platform::tbl({});
    auto db = dbmanager::instance();
    bool loadedHere = false;
    // An item passed in skips the table altogether. loadedHere is set only when this call's own
    // load took effect, so the unload below leaves a table the caller had loaded alone.
    if (!item && db && !table.empty() && !db->isLoaded(table)) {
        db->load(std::vector<std::string>{table});
        loadedHere = db->isLoaded(table);
    }
    if (!item && db) item = db->getById(id, table);
    platform::DisplayObjectPtr pic = item ? item->getIcon(layers.main, false, layers.back, layers.front) : nullptr;
    if (!pic) {
        Log::error(errorText);
    } else {
        const Value slot = clothslotspots::getMSlot(item->def["slots"]);
        auto place = popups::iteminfoRules::propPlacement(placement, item->def, slot["fx"].toNumber(0),
                                                          slot["fy"].toNumber(0), figure.scale, figure.height);
        // dx is added to the x the icon came with, while y, angle and scale replace the icon's
        // own.
        pic->setX(pic->x() + place.dx);
        pic->setY(place.y);
        pic->setRotation(place.angle);
        pic->setScale(place.scale, place.scale);
    }
    // Unloading comes last because the placement steps above still read the item's definition.
    if (loadedHere) db->unload(table);
    return pic;
}

int buildOutfit(const Layers& layers, const Figure& figure, const ItemBase& pack, const char* errorText) {
    const Value clothes = pack.def.path("contents.inv.clothes");
    if (!clothes.isTable()) return 0;
    int n = 0;
    for (size_t i = 1; i <= clothes.length(); ++i) {
        // Lists count from 1: entry[1] is the id and entry[3] the placement, while the count in
        // entry[2] is not used. Of three entries with one that yields no picture, the result is 2.
        const Value entry = clothes[static_cast<int>(i)];
        if (addProp(layers, figure, entry[1].toString(""), "clothes", entry[3], nullptr, errorText)) ++n;
    }
    return n;
}

}  // namespace comps::maneggquin
