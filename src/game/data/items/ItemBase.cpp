/*
 * Joins an item definition with the inventory entry and the stock entry that belong to it, and
 * turns counts, uses, wear and stock into changes of those shared entries. Getters read the bound
 * tables directly; a change edits the bound entry in place or, when none is bound, asks the house,
 * the user or the store for one and binds the answer. Uses and durability hand whole units over to
 * adjustCount, which also lets go of an entry that reached 0. Icons are built from the definition
 * alone. A ring of turned segments and a reader for the ids in event values complete the code.
 */
#include "game/data/items/ItemBase.h"

#include "game/data/items/propitem.h"

#include <cmath>
#include <limits>

#include "framework/Lumarind/lmLog.h"
#include "game/data/db/DBTypes.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelStore.h"
#include "game/data/models/modelUser.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"

namespace comps {

using platform::Value;
namespace display = platform::display;

namespace {

// A positive finite number of a field, or 0.
double positive(const Value& v) {
    if (!v.isNumber()) return 0;
    double d = v.toNumber();
    return std::isfinite(d) && d > 0 ? d : 0;
}

// A finite number of an entry's position, or 0.
double finiteAt(const Value& entry, int pos) {
    // A nil entry is read as an empty value, so the getters work without a bound entry.
    Value v = entry.isTable() ? entry[pos] : Value();
    double d = v.isNumber() ? v.toNumber() : 0;
    return std::isfinite(d) ? d : 0;
}

// A house type to pass on: "standard" is the default house and counts as none.
Value houseTypeValue(const std::string& houseType) {
    return houseType.empty() || houseType == "standard" ? Value() : Value(houseType);
}

// Count changes go to the session house, which hands them to the user; without a house straight to
// the user (the same record).
std::pair<Value, bool> houseAdjust(const Value& options) {
    if (auto h = data::models::sessionHouse()) return h->adjustItem(options);
    if (auto o = data::models::owner()) return o->adjustUserItem(options);
    Log::error("ItemBase: no player to take the item change of \"{}\"", options["id"]);
    return {Value(), false};
}

// Picks the receiver as houseAdjust does, but the options carry the resulting count instead of a
// difference; adjustCount calls it only with count 0.
std::pair<Value, bool> houseUpdate(const Value& options) {
    if (auto h = data::models::sessionHouse()) return h->updateItem(options);
    if (auto o = data::models::owner()) return o->updateUserItem(options);
    Log::error("ItemBase: no player to take the item change of \"{}\"", options["id"]);
    return {Value(), false};
}

// The size is asked for only to learn whether the picture can be read; w and h are dropped.
bool pictureExists(const std::string& path) {
    int w = 0, h = 0;
    std::string full = display::resolvePath(path);
    return !full.empty() && display::pictureSize(full, w, h);
}

// The lower-case name of the lowest type bit of a definition ("food", "clothes" ...).
std::string typeFolder(uint32_t type) {
    // The first listed bit that is set decides, so a definition with several types gets one
    // folder; a mask of 0 or without a named bit ends at "props".
    for (const auto& [bit, name] : data::db::DBTypes::VALUENAMES())
        if (type & bit) return name;
    return "props";
}

// The item's prop picture from its sheet: the frame table "data.props.<sheet>" cuts the picture
// "art/props/<type>/<sheet>.png"; without a frame table the whole picture stands in.
platform::ImageObjectPtr propImage(const platform::GroupPtr& parent, const Value& def, uint32_t type) {
    // The shared prop loader cuts the frame from its sheet; the module lookup below is the fallback.
    if (auto pic = propitem::create(def, std::nullopt, parent)) {
        if (def["rot"].isNumber()) pic->setRotation(def["rot"].toNumber());
        return pic;
    }
    const std::string sheet = def["sheet"].toString();
    const std::string file = "art/props/" + typeFolder(type) + "/" + sheet + ".png";
    Value frames;
    // The sheet name comes from the definition, so the path is checked before require gets it;
    // with an invalid one frames stays nil and the whole picture is used.
    if (platform::Modules::validPath("data.props." + sheet)) {
        std::string err;
        Value table = platform::modules().require("data.props." + sheet, &err);
        // A module may keep its frames under "frames" or be the frame list itself.
        frames = table["frames"].isTable() ? table["frames"] : table;
    }
    // img goes before imgf and imgf before imgb: with imgf = 3 and imgb = 5 frame 3 is cut.
    // Without a number in any of them it is frame 1.
    int frame = 1;
    for (const char* f : {"img", "imgf", "imgb"})
        if (def[f].isNumber()) {
            frame = static_cast<int>(def[f].toNumber());
            break;
        }
    platform::ImageObjectPtr img;
    // A frame outside the list leaves img null: with 4 frames, 0 or 5 both lead to the whole
    // picture below.
    if (frames.isTable() && frames.length() >= static_cast<size_t>(frame) && frame >= 1) {
        if (auto s = display::newImageSheet(file, platform::tbl({{"frames", frames}}))) img = display::newImage(parent, s, frame);
    }
    if (!img) img = display::newImage(parent, file);
    if (img && def["rot"].isNumber()) img->setRotation(def["rot"].toNumber());
    return img;
}

}  // namespace

// The definition's id goes before the options' id, while for src the options go first. def has to
// be set before setData runs, which reads its uses, and it is a table from here on, if an empty
// one.
void ItemBase::init(const Value& options) {
    qvClassBase::init(options);
    def = options["def"].isTable() ? options["def"] : Value(platform::Table::make());
    id = def["id"].isString() ? def["id"].str() : options["id"].toString();
    src = options["src"].isString() ? options["src"].str() : def["src"].toString();
    if (options["data"].isTable()) setData(options["data"]);
    if (options["store"].isTable()) setStoreData(options["store"]);
}

uint32_t ItemBase::type() const { return data::db::DBTypes::of(def["type"]); }

bool ItemBase::isType(uint32_t bits) const { return (type() & bits) != 0; }

bool ItemBase::owns() const { return data.isTable() && data[3].toNumber() > 0; }

// Several uses: a stored number up to the definition's, or a value that is no number, stays as it
// is. One use or none: position 4 is overwritten whatever it held.
void ItemBase::setData(const Value& entry) {
    data = entry.isTable() ? entry : Value();
    if (def["id"].isString()) id = def["id"].str();
    if (!data.isTable()) return;
    const auto& t = data.table();
    double defUses = positive(def["uses"]);
    Value uses = t->get(4);
    if (defUses > 1) {
        double u = uses.toNumber();
        if (uses.isNumber() && std::isfinite(u) && u > defUses) {
            // Whole rounds at once: a damaged record with huge uses must not spin here.
            double rounds = std::ceil((u - defUses) / defUses);
            t->set(4, Value(u - rounds * defUses));
            t->set(3, Value(t->get(3).toNumber() + rounds));
        }
    } else {
        t->set(4, Value(defUses > 0 ? defUses : 1.0));
    }
}

void ItemBase::setStoreData(const Value& entry) {
    storeData = entry.isTable() ? entry : Value();
    if (def["id"].isString()) id = def["id"].str();
}

double ItemBase::getCount() const { return finiteAt(data, 3); }
double ItemBase::getUse() const { return finiteAt(data, 4); }
double ItemBase::getDurability() const { return finiteAt(data, 6); }

std::optional<double> ItemBase::getMaxDurability() const {
    if (!def["durability"].isNumber()) return std::nullopt;
    return def["durability"].toNumber();
}

double ItemBase::getStock() const {
    // A bound level of 0 is returned as 0, which keeps "sold out" apart from the -1 of "no limit".
    if (storeData.isTable() && storeData[3].isNumber()) return storeData[3].toNumber();
    if (def["stock"].isNumber()) return def["stock"].toNumber();
    return -1;
}

double ItemBase::getMaxStock() const { return def["stock"].isNumber() ? def["stock"].toNumber() : 0; }

bool ItemBase::limitedStock() const { return positive(def["stock"]) > 0; }

// Unlike getStock, an unlimited item gives infinity, so a test such as stock() >= 5 holds where -1
// would fail. A definition with a stock of 0 or less counts as unlimited here, while getStock
// returns that number as it stands.
double ItemBase::stock() const {
    if (storeData.isTable() && storeData[3].isNumber()) return storeData[3].toNumber();
    if (!limitedStock()) return std::numeric_limits<double>::infinity();
    return positive(def["stock"]);
}

// The definition's src wins even when init took another from the options. With neither the result
// is nil, and stockOptions leaves the field out.
Value ItemBase::defSrc() const {
    if (def["src"].isString()) return def["src"];
    return src.empty() ? Value() : Value(src);
}

// The 0 reaches the house only when no entry is bound; for a bound one adjustCount does not look
// at uses.
void ItemBase::incCount(const std::string& houseType) {
    std::optional<double> uses;
    if (positive(def["uses"]) > 1) uses = 0;  // the user model fills in the item's uses
    adjustCount(1, uses, houseType);
}

void ItemBase::decCount() { adjustCount(-1); }

// A bound entry is counted in place, and the house hears of it only when the count reaches 0: a
// count of 2 with delta -5 is held at 0 and the entry removed. Without an entry the house gets the
// delta itself. A delta of NaN has to be refused first, because std::max(0.0, NaN) yields 0 and
// would remove the entry.
void ItemBase::adjustCount(double delta, std::optional<double> uses, const std::string& houseType) {
    if (!std::isfinite(delta)) {
        Log::error("ItemBase: count change of \"{}\" is not a number; ignored", id);
        return;
    }
    if (id.empty()) return;
    Value house = houseTypeValue(houseType);
    // A binding the user's inventory dropped or replaced meanwhile is stale: work on what it holds now.
    if (auto u = data::models::sessionUser(); u && data.isTable()) {
        // When the user no longer holds the item the object is unbound here, so a negative delta
        // then ends without a change and a positive one asks for a new entry.
        Value now = u->getItem(id, true);
        if (now != data) data = now.isTable() ? now : Value();
    }
    if (!data.isTable()) {
        if (delta <= 0) return;
        // The test is on the optional and not on its value, so the explicit 0 from incCount is
        // passed on instead of being replaced by the definition's uses.
        double u = uses ? *uses : (positive(def["uses"]) > 0 ? positive(def["uses"]) : 1);
        auto [entry, made] = houseAdjust(platform::tbl(
            {{"id", id}, {"src", defSrc()}, {"count", delta}, {"uses", u}, {"housetype", house}}));
        (void)made;
        // If neither house nor owner took the change, the entry is nil and the object stays
        // unbound.
        data = entry.isTable() ? entry : Value();
        return;
    }
    double count = std::max(0.0, finiteAt(data, 3) + delta);
    data.set(3, count);
    if (count <= 0) {
        houseUpdate(platform::tbl({{"id", id}, {"src", defSrc()}, {"count", 0}, {"housetype", house}}));
        data = Value();
    } else if (auto u = data::models::sessionUser()) {
        // The count was written straight into the entry, past the user model, so the model has to
        // be told that it changed.
        u->dirty = true;
    }
}

// The uses are refilled before decCount, because the entry may be unbound afterwards. With 3 uses
// a unit, the last use sets them back to 3 and takes one off the count; if that was the last unit,
// data is nil on return. A stored 0 is treated like a last use.
void ItemBase::decUse() {
    if (!data.isTable()) return;
    double uses = finiteAt(data, 4);
    if (uses > 0) uses -= 1;
    if (uses <= 0) {
        double full = positive(def["uses"]);
        data.set(4, full > 0 ? full : 1.0);
        decCount();
    } else {
        data.set(4, uses);
        if (auto u = data::models::sessionUser()) u->persistChange();  // a use taken is never given back
    }
}

// With 3 uses a unit, 2 becomes 3 and nothing else changes; 3 becomes 4, of which 1 is stored and
// a unit added. A definition without positive uses counts as 1 a unit.
void ItemBase::incUse() {
    if (!data.isTable()) return;
    double full = positive(def["uses"]);
    if (full <= 0) full = 1;
    double uses = finiteAt(data, 4) + 1;
    if (uses > full) {
        // The extra use is a whole unit more.
        data.set(4, uses - full);
        adjustCount(1);
    } else {
        data.set(4, uses);
        if (auto u = data::models::sessionUser()) u->persistChange();  // a use taken is never given back
    }
}

// Wear beyond what the unit has left is dropped, not carried into the next: 5 left of 20 with
// delta -8 gives a fresh 20 and one unit less. A missing durability reads as 0, so wear then takes
// a unit at once. A positive delta has no upper limit.
void ItemBase::adjustDurability(double delta) {
    if (!data.isTable() || !std::isfinite(delta)) return;
    double d = std::max(0.0, finiteAt(data, 6) + delta);
    if (d <= 0) {
        double full = positive(def["durability"]);
        data.set(6, full > 0 ? full : 1.0);
        decCount();
    } else {
        data.set(6, d);
        // The wear shows on the item's meter at once; a kill must not give it back.
        if (auto u = data::models::sessionUser()) u->persistChange();
    }
}

// The number means a difference when the options go to adjustItem and a level when they go to
// updateItem; the caller picks the matching one.
Value ItemBase::stockOptions(double stock) const {
    Value o = platform::tbl({{"id", id}, {"stock", stock}});
    if (Value s = defSrc(); s.isString()) o.set("src", s);
    if (def["stock"].isNumber()) o.set("maxstock", def["stock"]);
    if (def["restock"].isNumber()) o.set("restockDuration", def["restock"]);
    return o;
}

void ItemBase::adjustStock(double delta) {
    auto store = data::models::sessionStore();
    if (!store) {
        Log::error("ItemBase: no store to take the stock change of \"{}\"", id);
        return;
    }
    adjustStock(*store, delta);
}

// No entry means full stock, so unlike adjustCount a negative delta is not dropped here: the store
// gets the difference and works out the level. With an entry the level is worked out here, held at
// 0 or above, and sent as it is.
std::pair<Value, bool> ItemBase::adjustStock(data::models::modelStore& store, double delta) {
    if (!std::isfinite(delta) || id.empty()) return {Value(), false};
    std::pair<Value, bool> result;
    // A binding the store dropped or replaced meanwhile is stale: work on what the store holds now.
    if (Value now = store.getItem(id, true); now != storeData) storeData = now.isTable() ? now : Value();
    if (!storeData.isTable()) {
        result = store.adjustItem(stockOptions(delta));
    } else {
        double level = std::max(0.0, finiteAt(storeData, 3) + delta);
        storeData.set(3, level);
        result = store.updateItem(stockOptions(level));
    }
    // The store keeps an entry only below full stock.
    storeData = result.first.isTable() ? result.first : Value();
    // At exactly full stock the entry is let go and getStock falls back to the definition with the
    // same number: stock 10, level 9 and delta 1 give 10 either way.
    if (storeData.isTable() && def["stock"].isNumber() && finiteAt(storeData, 3) == def["stock"].toNumber())
        storeData = Value();
    return result;
}

// Chooses the group first, then the art. A definition with a sheet whose art field is missing or a
// number is cut from that sheet, where large and picscale have no effect; any other art is the
// name of a picture.
platform::DisplayObjectPtr ItemBase::getIcon(const platform::GroupPtr& parent, bool large,
                                             const platform::GroupPtr& backGroup,
                                             const platform::GroupPtr& frontGroup) const {
    if (!def.isTable() || def.table()->size() == 0) return nullptr;
    platform::GroupPtr into = parent;
    // imgb goes first, but without a backGroup a definition that also has imgf can still land in
    // frontGroup.
    if (def["imgb"].truthy() && backGroup) into = backGroup;
    else if (def["imgf"].truthy() && frontGroup) into = frontGroup;

    Value art;
    // The first field present decides, whatever its kind: an icon name beats a numeric img and so
    // leads away from the sheet.
    for (const char* f : {"icon", "img", "imgb", "imgf", "preview"})
        if (!def[f].isNil()) {
            art = def[f];
            break;
        }
    platform::ImageObjectPtr img;
    double scale = 1;
    if ((art.isNil() || art.isNumber()) && def["sheet"].isString()) {
        img = propImage(into, def, type());
    } else {
        if (large && def["pic"].isString()) {
            art = def["pic"];
            scale = def["picscale"].isNumber() ? def["picscale"].toNumber(1) : 1;
        }
        std::string name = art.toString();
        // A short name is tried as "art/<name>.png" first, then the name as a full path.
        if (!name.empty() && pictureExists("art/" + name + ".png")) img = display::newImage(into, "art/" + name + ".png");
        else if (!name.empty() && pictureExists(name)) img = display::newImage(into, name);
        if (!img) {
            Log::error("unable to find {}", name.empty() ? std::string("nil") : name);
            img = display::newImage(into, "art/missing.png");
        }
    }
    if (img) img->setScale(scale, scale);
    return img;
}

// Also true without a group, so a caller that adds until true comes to an end.
bool itemtimer::add() {
    if (static_cast<int>(imgs.size()) >= kSegments) return true;
    auto g = group();
    if (!g) return true;
    // A pivot at the ring's centre turns the segment beside it.
    auto pivot = display::newGroup(g);
    // The count before the push gives the angle: the first segment stands at 0, the third at 90,
    // the eighth at 315 degrees.
    pivot->setRotation(45.0 * static_cast<double>(imgs.size()));
    auto seg = display::newImage(pivot, kSegment);
    // Moved off the pivot's origin, so the rotation carries it around the ring instead of turning
    // it on the spot.
    if (seg) seg->setPosition(0, -seg->height() / 2);
    // The pivot counts even when its picture failed to load, so the ring still fills after eight
    // calls.
    imgs.push_back(pivot);
    return false;
}

void itemtimer::clear() {
    for (auto& i : imgs)
        if (i) i->removeSelf();
    // The angle comes from the size of imgs, so the next segment starts at 0 again.
    imgs.clear();
}

void itemtimer::teardown() {
    clear();
    qvl1100::qvSpriteBase::teardown();
}

std::string itemIdOf(const Value& item) {
    if (item.isString()) return item.str();
    if (auto obj = item.as<ItemBase>()) return obj->id;
    if (!item.isTable()) return "";
    // The first string wins: a table's own id goes before that of its def, and that before the one
    // of its item.
    for (const Value& v : {item["id"], item["def"]["id"], item["item"]["id"]})
        if (v.isString()) return v.str();
    return "";
}

}  // namespace comps
