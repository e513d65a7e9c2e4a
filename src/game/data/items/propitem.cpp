/*
 * Turns an item definition into a display image and counts how many live pictures use each prop
 * sheet. A request picks the sheet's cache entry, building it on a miss, then chooses a frame,
 * makes the image and raises the entry's count. Each sheet picture carries its sheet name in
 * userData, and its removal handler reads that name to lower the count again. The cache is the one
 * state shared by the functions here, so creating, removing and querying pictures all meet in it.
 */
#include "game/data/items/propitem.h"

#include <unordered_map>

#include "game/art/sheets.h"
#include "game/data/db/DBTypes.h"
#include "game/util/dataoverride.h"
#include "platform/core/log.h"
#include "platform/display/display.h"

namespace comps::propitem {

using data::db::DBTypes;
using platform::Table;
using platform::TablePtr;
using platform::Value;

namespace {

// One cached sheet. The count goes up only after an image exists and comes down in release, so it
// equals the number of pictures still holding the sheet.
struct Entry {
    platform::ImageSheetPtr sheet;
    int count = 0;
    Value names;  // frame name -> number, or nil
};

std::unordered_map<std::string, Entry>& cache() {
    static std::unordered_map<std::string, Entry> c;
    return c;
}

// Category flags by bit, lowest first; CLOTHES, CLOTHING and TUTORIAL never name a folder.
constexpr std::pair<uint32_t, const char*> kFolders[] = {
    {DBTypes::FOOD, "food"},       {DBTypes::BOOKS, "books"},   {DBTypes::SLEEP, "sleep"},
    {DBTypes::TOYS, "toys"},       {DBTypes::HYGENE, "hygene"}, {DBTypes::MEDICINE, "medicine"},
    {DBTypes::STICKER, "sticker"}, {DBTypes::HAT, "hat"},       {DBTypes::HAIR, "hair"},
    {DBTypes::EYEWEAR, "acc"},     {DBTypes::ONSIE, "onsie"},   {DBTypes::EYES, "eyes"},
    {DBTypes::MOUTH, "mouth"},     {DBTypes::ACC, "acc"},       {DBTypes::MERCHANDISE, "merchandise"},
    {DBTypes::CRAFTING, "crafting"}, {DBTypes::FURNISHINGS, "furnishings"}, {DBTypes::SPELLS, "spells"},
    {DBTypes::STORE, "store"},     {DBTypes::EGG, "egg"},       {DBTypes::YARDS, "yards"},
    {DBTypes::COINS, "coins"},     {DBTypes::HOUSE, "house"},   {DBTypes::POTION, "potion"},
    {DBTypes::TICKETUPGRADE, "ticketupgrade"}, {DBTypes::PACKS, "packs"}, {DBTypes::PROMO, "promo"},
    {DBTypes::CHARMS, "charms"},
};

// Builds a sheet entry: the table, its overrides, the image sheet.
bool build(const std::string& name, const std::string& folder, Entry& out) {
    // A missing table is logged once per sheet name, since the same item may be drawn many times.
    // No cache entry is made, so the next request tries the load again.
    Value table = art::loadTable("data/props/" + name);
    if (!table.isTable()) {
        platform::logOnce("prop sheet " + name, platform::LOG_WARN, "no prop table data/props/" + name);
        return false;
    }
    Value frames, names;
    // A table with frameIndex gets its frames from art::getSheet and can look frames up by name.
    // Any other table is itself taken as the frame list and has no names unless an override brings
    // them.
    if (table.get("frameIndex").isTable()) {
        frames = art::getSheet(table);
        names = table.get("frameIndex");
    } else {
        // List tables: a fresh list of entries 1..n, so the merge never touches the table itself.
        TablePtr list = Table::make();
        for (size_t i = 1; i <= table.length(); ++i) list->set(static_cast<int64_t>(i), table[static_cast<int>(i)]);
        frames = Value(list);
    }
    frames = util::applyDataOverride(frames, "data.props." + name);
    if (names.isTable()) names = util::applyDataOverride(names, "data.props." + name + "_lookup");
    else if (auto lookup = util::findDataOverride("data.props." + name + "_lookup"); lookup && lookup->isTable())
        names = *lookup;  // a list table gains names
    TablePtr opts = Table::make();
    opts->set("frames", frames);
    auto sheet = platform::display::newImageSheet("art/props/" + folder + "/" + name + ".png", Value(opts));
    if (!sheet) return false;
    out.sheet = sheet;
    out.count = 0;
    out.names = names;
    return true;
}

// Finding no entry is normal and does nothing. With two pictures of a sheet, the first release
// takes the count from 2 to 1 and the second erases the entry.
void release(const std::string& name) {
    auto it = cache().find(name);
    if (it == cache().end()) return;
    if (--it->second.count <= 0) cache().erase(it);
}

}  // namespace

// The first match in kFolders wins, so a type with both FOOD and STORE set gives "food". The three
// general flags are masked off first and can't decide the folder.
std::string folderWord(uint32_t type) {
    type &= ~(DBTypes::CLOTHES | DBTypes::CLOTHING | DBTypes::TUTORIAL);
    for (auto& [bit, word] : kFolders)
        if (type & bit) return word;
    return "";
}

platform::ImageObjectPtr create(const Value& item, std::optional<int> frame, const platform::GroupPtr& parent) {
    if (!item.isTable()) return nullptr;
    // Either an item object or a bare definition works: without a def table the value itself is
    // read as the definition.
    Value def = item.get("def").isTable() ? item.get("def") : item;
    platform::ImageObjectPtr image;
    Value sheetName = def.get("sheet");
    if (!sheetName.isString() || sheetName.str().empty()) {
        if (!def.get("img").isString()) return nullptr;
        // A plain image has no sheetname and no removal handler, so it never touches the cache or
        // its counts.
        image = platform::display::newImage(parent, def.get("img").str());
    } else {
        const std::string name = sheetName.str();
        uint32_t type = DBTypes::of(def.get("type"));
        // The key is the sheet name alone. The folder comes from the type of the item that caused
        // the build, and later items naming that sheet share the entry whatever their own type.
        auto it = cache().find(name);
        if (it == cache().end()) {
            Entry e;
            if (!build(name, folderWord(type), e)) return nullptr;
            it = cache().emplace(name, std::move(e)).first;
        }
        // References to unordered_map elements stay valid when the map grows, so the entry can be
        // used until the end of the block.
        Entry& entry = it->second;
        int n = 1;
        std::optional<int> byId;
        if (entry.names.isTable() && !def.get("id").isNil()) {
            Value v = entry.names.get(Value(def.get("id").toString()));
            if (v.isNumber()) byId = static_cast<int>(v.toInt());
        }
        // The order is the caller's frame, the id's entry in the names, img, imgf, imgb, then 1.
        // For example, an id listed as frame 7 with img 3 draws frame 7, while passing frame 2
        // draws frame 2.
        if (frame) n = *frame;
        else if (byId) n = *byId;
        else if (def.get("img").isNumber()) n = static_cast<int>(def.get("img").toInt());
        else if (def.get("imgf").isNumber()) n = static_cast<int>(def.get("imgf").toInt());
        else if (def.get("imgb").isNumber()) n = static_cast<int>(def.get("imgb").toInt());
        image = platform::display::newImage(parent, entry.sheet, n);
        if (!image) return nullptr;
        // Counted only once the image exists, because a failed newImage leaves no picture that
        // could give the hold back.
        ++entry.count;
        Value ud = image->userData();
        ud.set("sheetname", Value(name));
        if (type & (DBTypes::EYES | DBTypes::MOUTH)) ud.set("sheet", Value(entry.sheet));
        // Removing the picture any way gives its hold back, once.
        image->onRemoveSelf = [](platform::DisplayObject& self) {
            // The name is cleared before release, so a second run finds no string and can't lower
            // the count twice. The handler then passes on to baseRemoveSelf, which it has to call
            // itself.
            Value u = self.userData();
            if (u.get("sheetname").isString()) {
                std::string held = u.get("sheetname").str();
                u.set("sheetname", Value());
                release(held);
            }
            self.baseRemoveSelf();
        };
    }
    if (image && def.get("rot").isNumber()) image->setRotation(def.get("rot").toNumber());
    return image;
}

// The count isn't touched here: removeSelf runs the handler set in create, so both ways of
// removing a picture share one path.
void destroy(const platform::ImageObjectPtr& image) {
    if (image) image->removeSelf();
}

// Uses find rather than the index operator, which would add an empty entry for an unknown name.
int sheetUsers(const std::string& sheetName) {
    auto it = cache().find(sheetName);
    return it == cache().end() ? 0 : it->second.count;
}

platform::ImageSheetPtr cachedSheet(const std::string& sheetName) {
    auto it = cache().find(sheetName);
    return it == cache().end() ? nullptr : it->second.sheet;
}

void reset() { cache().clear(); }

}  // namespace comps::propitem
