/*
 * Builds, loads, repairs and upgrades house records, and carries out house actions on data held
 * elsewhere. A new house starts from the default record in init, where a house type adds its
 * creation record; a stored one is put right in onDataLoaded. Eggs, yards and golden baskets are
 * read from the session user's lists, while coin and item changes are handed to the owner, so
 * without an owner or user those calls fall back to an empty, placeholder or unapplied result.
 * Edits to a user's list also need markUser, because the house's own dirty flag does not cover the
 * user.
 */
#include "game/data/models/modelHouse.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/data/items/dbmanager.h"
#include "game/data/HouseData.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelStore.h"
#include "game/data/models/modelUser.h"
#include "game/util/numbers.h"
#include "platform/core/clock.h"
#include "platform/core/runtime.h"
#include "framework/qvl1000/utils/qvMath.h"
#include "framework/qvl1100/utils/qvUTable.h"

namespace data::models {

using platform::arr;
using platform::Table;
using platform::tbl;
using platform::Value;

namespace {

using util::finite;
using util::num;

std::shared_ptr<modelUser> user() {
    auto o = owner();
    return o ? o->sessionUser() : nullptr;
}

// The current user's list under the key, or nil.
Value userList(const char* key) {
    auto u = user();
    if (!u || !u->data.isTable()) return {};
    Value l = u->data[key];
    return l.isTable() ? l : Value();
}

void markUser() {
    if (auto u = user()) u->dirty = true;
}

// Built anew on each call and attached to no record, so changes made to it are not kept.
Value placeholderYards() { return arr({tbl({{"critters", arr()}, {"graphics", 1}})}); }

}  // namespace

// The kinds of these values also act as a schema: onDataLoaded checks a stored field against the
// kind of its default, so turning a default from a number into a string changes which stored
// values are accepted.
Value modelHouse::classDefault() {
    return tbl({
        {"_id", ""},
        {"id", ""},
        {"user_id", ""},
        {"couser_id", ""},
        {"created", 0},
        {"updated", 0},
        {"version", kVersion},
        {"rot", 0},
        {"title", "Standard House"},
        {"housetype", "standard"},
        {"state", "normal"},
        {"coinMultiplier", tuning("startHouseCoinMultiplier", 1)},
        {"inv", arr()},
        {"unlocked", tbl()},
    });
}

modelHouse::modelHouse() {
    name = "House Model";
    modelname = "house";
    version = kVersion;
    default_ = classDefault();
}

std::string modelHouse::generateHouseID(const std::string& type) {
    if (type.empty()) Log::warn("generateHouseID: no house type given");
    // The five must match the tail length that decomposeHouseNameOrID cuts off.
    return type + qvl1000::qvMath::makeRID(5);
}

std::pair<std::string, std::string> modelHouse::decomposeHouseNameOrID(std::string_view text) {
    if (text.size() <= 5) return {std::string(text), "standard"};
    std::string rid(text.substr(text.size() - 5));
    std::string_view type = text.substr(0, text.size() - 5);
    // "houseenchantedaB3x_" splits into "aB3x_" and "houseenchanted", which becomes "enchanted";
    // "houseaB3x_" has nothing left once the prefix goes and so gives "standard".
    if (type.substr(0, 5) == "house") type.remove_prefix(5);
    return {rid, type.empty() ? std::string("standard") : std::string(type)};
}

Value modelHouse::makeCritterData(const Value& options) {
    Value o = options.isTable() ? options : Value(Table::make());
    auto pick = [&](const char* key, const Value& fallback) {
        Value v = o[key];
        return v.truthy() ? v : fallback;
    };
    return tbl({
        {"id", pick("id", 0)},
        {"timestamp", 0},
        {"yard", pick("yard", 0)},
        {"slot", pick("slot", 0)},
        {"egg_id", pick("egg_id", false)},
        {"hatchdate", platform::formatTime("%c", now())},
        {"buffs", arr()},
        {"name", pick("name", "JOHN DOH")},
        {"rewarded", false},
        {"item", false},
        {"basketId", pick("basketId", 0)},
        {"offset", tbl({{"x", pick("x", 0)}, {"y", pick("y", 0)}})},
        {"shiny", pick("shiny", false)},
    });
}

std::pair<Value, std::string> modelHouse::getHouseData(const modelHouse& house) {
    std::string id = house.data["_id"].toString(house._id);
    // The type is read from the id, not from the housetype field, so an id must keep its type in
    // front for the right definition to be found.
    std::string type = decomposeHouseNameOrID(id).second;
    Value def = HouseData::getType(type);
    if (!def.isTable()) def = HouseData::getType("standard");
    Value state = house.data["state"];
    return {def, state.isString() && !state.str().empty() ? state.str() : std::string("new")};
}

void modelHouse::init(const Value& options) {
    default_ = classDefault();
    modelBase::init(options);
    Value uid = options["user_id"];
    if (uid.isString() || uid.isNumber()) data.set("user_id", uid.toString());
    Value id = options["_id"];
    if (id.isString() || id.isNumber()) data.set("_id", id.toString());
    // 3. A house of a type: an id of that type, and the type's creation record over the default.
    Value type = options["housetype"];
    if (type.isString() && !type.str().empty()) {
        data.set("housetype", type);
        // A house type replaces any _id from the options with a fresh one. The type and id are set
        // even when the type has no creation record; the default fields then stay as they are.
        _id = generateHouseID(type.str());
        data.set("_id", _id);
        Value entry = HouseData::getType(type.str());
        Value create = entry["create"];
        if (create.isTable()) qvl1100::qvUTable::copy(create.table(), data.table(), true);
        else Log::warn("modelHouse: house type \"{}\" has no creation record", type);
        dirty = true;
    }
}

// ---- Gifts ----

void modelHouse::checkGiftInventoryItems() {
    if (!data.isTable() || data["giftInventory"].isNil()) return;
    // The gift is read from the type's definition; the record's own giftInventory serves only as
    // the mark that a gift is still due. Clearing the mark after the grant is what makes a second
    // call return early. When the type lists no gift, the mark stays.
    Value gifts = getHouseData(*this).first.path("create.giftInventory");
    if (!gifts.isTable()) return;
    giftInventoryItems(gifts);
    data.set("giftInventory", Value());
    dirty = true;
}

void modelHouse::giftInventoryItems(const Value& gifts) {
    if (!gifts.isTable()) return;
    auto db = comps::dbmanager::instance();
    std::string type = data["housetype"].toString("standard");
    gifts.table()->forEach([&](const Value& k, const Value& g) {
        if (!k.isString() || !g.isTable()) return;
        const std::string table = k.str();
        bool loadedHere = false;
        // A table loaded just for this gift is unloaded again once its items are granted, while
        // one that was already loaded is left in place.
        if (!db->isLoaded(table)) {
            db->load(Value(table));
            loadedHere = db->isLoaded(table);
        }
        auto it = db->tables.find(table);
        if (it == db->tables.end() || !it->second) {
            Log::warn("modelHouse: gift table \"{}\" cannot be loaded; its gift is skipped", table);
            return;
        }
        Value defs = it->second->data;
        double count = num(g["count"]);
        // A count hands out the whole table: with count 2, five items and one of them excluded,
        // four items are granted two each. The items list below is handled separately, so one gift
        // may use both.
        if (count > 0) {
            Value excluded = g["excluded"];
            // A snapshot of the ids: granting must not change the walk.
            for (auto& [id, def] : defs.table()->entries()) {
                if (!def.isTable() || (excluded.isTable() && excluded.table()->has(id))) continue;
                adjustItem(tbl({{"id", id}, {"src", table}, {"count", count}, {"uses", def["uses"]}, {"housetype", type}}));
            }
        }
        Value items = g["items"];
        size_t n = items.isTable() ? items.length() : 0;
        for (size_t i = 1; i <= n; ++i) {
            Value id = items[static_cast<int>(i)]["id"];
            Value def = id.isString() ? it->second->get(id.str()) : Value();
            if (!def.isTable()) {
                Log::warn("modelHouse: gift item {} is not in table \"{}\"; skipped", id, table);
                continue;
            }
            adjustItem(tbl({{"id", id}, {"src", table}, {"count", 1}, {"uses", def["uses"]}}));
        }
        if (loadedHere) db->unload(table);
    });
}

Value modelHouse::addCustomerRewardItems(const Value& rewards) {
    Value dbs(Table::make()), invalid(Table::make());
    auto refuse = [&](const std::string& table, const Value& id) {
        if (!invalid[table.c_str()].isTable()) invalid.set(table, Value(Table::make()));
        invalid[table.c_str()].table()->append(id);
    };
    if (rewards.isTable()) {
        auto db = comps::dbmanager::instance();
        rewards.table()->forEach([&](const Value& k, const Value& items) {
            if (!k.isString() || !items.isTable()) return;
            const std::string table = k.str();
            if (!db->isLoaded(table)) {
                db->load(Value(table));
                // Unlike in giftInventoryItems, tables loaded here stay loaded; dbs tells the
                // caller which ones this call brought in.
                if (db->isLoaded(table)) dbs.table()->append(Value(table));
            }
            auto it = db->tables.find(table);
            items.table()->forEach([&](const Value& id, const Value& count) {
                // If the table could not be loaded, no id in it is known, so all its ids end up in
                // invaliditems under the table's name.
                bool known = it != db->tables.end() && it->second && id.isString() && it->second->get(id.str()).isTable();
                // Counts come from outside (a customer code): only positive whole amounts are granted.
                double c = count.toNumber(NAN);
                if (!known || !std::isfinite(c) || c <= 0) {
                    refuse(table, id);
                    return;
                }
                adjustItem(tbl({{"id", id}, {"src", table}, {"count", std::floor(c)}}));
            });
        });
    }
    return tbl({{"dbs", dbs}, {"invaliditems", invalid}});
}

// ---- Loading and saving ----

void modelHouse::onDataLoaded(const Value& record) {
    // The order matters: wrong kinds are put right first, then the version steps run on the
    // result, and missing fields are filled last. All of it changes the record in place.
    if (!record.isTable()) return;
    std::string id = record["_id"].toString(_id);
    bool repaired = false;
    auto reset = [&](const char* field, const Value& v, const char* why) {
        Log::warn("modelHouse: house {}: field \"{}\" {}; default used", id, std::string(field), why);
        record.set(field, v);
        repaired = true;
    };
    // Fields of the wrong kind take their defaults.
    Value def = classDefault();
    def.table()->forEach([&](const Value& k, const Value& d) {
        Value cur = record.get(k);
        // Missing fields are left for the fill at the end, and version is skipped because the
        // steps below need the stored number.
        if (cur.isNil() || k.str() == "version") return;
        bool ok = d.isNumber() ? finite(cur) : d.isString() ? cur.isString() : d.isTable() ? cur.isTable() : true;
        // A number where text is expected, such as a user_id of 123, becomes "123" and is not
        // counted as a repair, so it does not set dirty.
        if (!ok && d.isString() && finite(cur)) {
            record.set(k, cur.toString());
            return;
        }
        if (!ok) reset(k.str().c_str(), d.isTable() ? qvl1100::qvUTable::deepcopy(d) : d, "was of the wrong kind");
    });
    if (Value cm = record["coinMultiplier"]; finite(cm) && cm.toNumber() <= 0)
        reset("coinMultiplier", def["coinMultiplier"], "was not above 0");
    if (Value inv = record["inv"]; inv.isTable()) {
        Value clean(Table::make());
        inv.table()->forEach([&](const Value&, const Value& e) {
            if (e.isTable() && e[1].isString()) clean.table()->append(e);
        });
        if (clean.length() != inv.table()->size()) {
            record.set("inv", clean);
            repaired = true;
        }
    }
    if (!record["goldenBaskets"].isNil() && !record["goldenBaskets"].isTable())
        reset("goldenBaskets", arr(), "was not a list");

    Value stored = record["version"];
    // A version that is missing or not a number counts as 1000. The steps add up: 1000 runs all
    // three, 1001 the last two, 1002 and 1003 only the last, and 1004 none.
    double v = finite(stored) ? stored.toNumber() : 1000;
    if (v == 1000) {
        record.set("baskets", arr());
        // With the yards dropped here, the yard conversion further down finds nil and does nothing
        // for a version 1000 record.
        record.set("backyard", Value());
        record.set("critters", Value());
    }
    if (v <= 1001) {
        double t = now();
        record.set("created", t);
        record.set("updated", t);
    }
    if (v <= 1003) {
        if (!record["state"].isString()) record.set("state", "normal");
        Value ht = record["housetype"];
        if (!ht.isString() || ht.str() == "single") record.set("housetype", "standard");
        if (!finite(record["coinMultiplier"])) record.set("coinMultiplier", 1);
        Value by = record["backyard"];
        if (by.isTable()) {
            // One yard of an old record becomes the list of yards.
            if (!by["critters"].isNil()) by = arr({by});
            record.set("backyard", by);
            size_t n = by.length();
            for (size_t i = 1; i <= n; ++i) {
                Value crit = by[static_cast<int>(i)]["critters"];
                size_t m = crit.isTable() ? crit.length() : 0;
                for (size_t j = 1; j <= m; ++j)
                    if (crit[static_cast<int>(j)].isTable()) crit[static_cast<int>(j)].set("yard", static_cast<double>(i));
            }
        } else if (!by.isNil()) {
            record.set("backyard", Value());
        }
        record.set("graphics", Value());
    }
    if (!record["unlocked"].isTable()) record.set("unlocked", tbl());
    // goldenBaskets is not part of the default record, so the fill below would not supply it.
    if (!record["goldenBaskets"].isTable()) record.set("goldenBaskets", arr());
    // Fields missing from the record.
    def.table()->forEach([&](const Value& k, const Value& d) {
        if (record.get(k).isNil()) record.set(k, d.isTable() ? qvl1100::qvUTable::deepcopy(d) : d);
    });
    // An unknown house type keeps its record; the type table's standard entry stands in for it.
    if (Value ht = record["housetype"]; !HouseData::getType(ht.toString()).isTable())
        Log::warn("modelHouse: house {} has the unknown type \"{}\"; read as a standard house", id, ht);
    // 5, 6.
    if (v != kVersion) Log::debug("Upgrading house data from version {} to {}.", stored, kVersion);
    record.set("version", kVersion);
    // Only a repair sets dirty; an upgrade or a filled-in field alone does not.
    if (repaired) dirty = true;
}

void modelHouse::onSave() {
    if (data.isTable()) data.set("updated", now());
}

// ---- Nursery and backyard ----

double modelHouse::getRot() {
    if (!data.isTable()) return 0;
    // Reading can write: a rot that is not a finite number is stored as 0 and marks the house
    // dirty.
    if (!finite(data["rot"])) setRot(0);
    return num(data["rot"]);
}

void modelHouse::setRot(double angle) {
    if (!data.isTable() || !std::isfinite(angle)) return;
    data.set("rot", angle);
    dirty = true;
}

// Gives 0 when the user has no yard list, although getBackyard then offers one placeholder yard,
// so the two need not agree.
int modelHouse::getNumYards() const {
    if (!data.isTable()) return 0;
    Value l = userList("backyard");
    return l.isTable() ? static_cast<int>(l.length()) : 0;
}

Value modelHouse::getBackyard(std::optional<int> yard) const {
    Value list = data.isTable() ? userList("backyard") : Value();
    if (!list.isTable()) list = placeholderYards();
    if (!yard) return list;
    if (*yard >= 1 && *yard <= static_cast<int>(list.length())) return list[*yard];
    return {};
}

void modelHouse::removeCritterByEggId(const std::string& eggId) {
    if (!data.isTable()) return;
    Value yards = userList("backyard");
    size_t n = yards.isTable() ? yards.length() : 0;
    for (size_t i = 1; i <= n; ++i) {
        Value crit = yards[static_cast<int>(i)]["critters"];
        size_t m = crit.isTable() ? crit.length() : 0;
        for (size_t j = 1; j <= m; ++j)
            if (crit[static_cast<int>(j)]["egg_id"] == Value(eggId)) {
                // Removal shifts the rest of the list and leaves m out of date, which is why the
                // method returns at once. The user is marked as well as the house because the list
                // lives there.
                crit.table()->remove(j);
                dirty = true;
                markUser();
                return;
            }
    }
}

// ---- Coins and items ----

double modelHouse::adjustCoins(const Value& options) {
    if (!data.isTable()) return 0;
    Value opts = options.isTable() ? options : Value(Table::make());
    double coins = opts["coins"].toNumber(0);
    if (!std::isfinite(coins)) coins = 0;
    double amount = coins;
    if (coins > 0) {
        // Both bonuses are worked out from the starting coins and then added: 100 coins with a
        // multiplier of 1.2 and a golden basket at 1.5 give 100 + 20 + 50 = 170, not 180. Zero and
        // losses pass unchanged.
        amount += coins * (num(data["coinMultiplier"], 1) - 1);
        Value basket = opts["basketId"];
        Value golden = userList("goldenBaskets");
        bool gilded = false;
        if (!basket.isNil() && golden.isTable())
            golden.table()->forEach([&](const Value&, const Value& b) {
                if (b == basket) gilded = true;
                return !gilded;
            });
        if (gilded) amount += coins * (tuning("GOLDEN_BASKET_COIN_MULTIPLIER", 1.5) - 1);
    }
    // The result goes into the options table itself, so a caller that reuses the same table for
    // another gain starts from the raised amount.
    opts.set("coins", amount);
    if (auto o = owner()) {
        o->adjustUserCoins(opts);
        o->syncUserCoinsWithWatch();
    }
    return amount;
}

void modelHouse::showCoins(double delayMs) {
    Log::console("Calls to house:showCoins need to be directed at the user model instead");
    if (auto o = owner()) o->showUserCoins(delayMs);
}

void modelHouse::clearInv() {
    if (!data.isTable()) return;
    if (data["inv"].isTable()) data["inv"].table()->clear();
    else data.set("inv", arr());
    dirty = true;
}

std::pair<Value, bool> modelHouse::adjustItem(const Value& options) {
    auto o = owner();
    return o ? o->adjustUserItem(options) : std::pair<Value, bool>{Value(), false};
}

std::pair<Value, bool> modelHouse::updateItem(const Value& options) {
    auto o = owner();
    return o ? o->updateUserItem(options) : std::pair<Value, bool>{Value(), false};
}

// Asks for the raw entry, so the answer does not depend on the item database knowing the item.
bool modelHouse::hasItem(const std::string& id) const { return getItem(id, true).isTable(); }

Value modelHouse::getItem(const std::string& id, bool raw) const {
    Value inv = data["inv"];
    if (!inv.isTable()) return {};
    Value found;
    inv.table()->forEach([&](const Value&, const Value& e) {
        if (e.isTable() && e[1] == Value(id)) found = e;
        return found.isNil();
    });
    if (found.isNil() || raw) return found;
    // An entry holds the item id at 1 and the name of its database table at 2. A nil result here
    // can therefore mean that the database lacks the item, not that the inventory does.
    auto item = comps::dbmanager::instance()->getById(id, found[2].toString());
    return item ? Value(item) : Value();
}

std::vector<comps::ItemPtr> modelHouse::getInv(const Value& typeNames, bool, const std::shared_ptr<modelStore>& store) const {
    Value stock = store && store->data.isTable() ? store->data["inv"] : Value();
    return comps::dbmanager::instance()->getByNames(typeNames, data["inv"], stock);
}

void modelHouse::unlockItem(const std::string& id) {
    if (!data.isTable() || id.empty()) return;
    if (!data["unlocked"].isTable()) data.set("unlocked", tbl());
    if (data["unlocked"][id.c_str()].truthy()) return;
    data["unlocked"].set(id, true);
    dirty = true;
}

Value modelHouse::isItemUnlocked(const std::string& id) const {
    Value v = data["unlocked"][id.c_str()];
    return v.isNil() ? Value(false) : v;
}

// ---- Eggs ----

std::vector<std::shared_ptr<modelEgg>> modelHouse::getEggs() const {
    std::vector<std::shared_ptr<modelEgg>> out;
    auto o = owner();
    Value ids = userList("eggs");
    if (!o || !ids.isTable()) return out;
    size_t n = ids.length();
    // The result can be shorter than the id list, so its positions need not match getEggByIndex:
    // with ids a, b, c and no model for b, c is second here but at index 3 there.
    for (size_t i = 1; i <= n; ++i)
        if (auto egg = o->getEggById(ids[static_cast<int>(i)].toString())) out.push_back(egg);
    return out;
}

std::shared_ptr<modelEgg> modelHouse::getEggByIndex(int index) const {
    auto o = owner();
    Value ids = userList("eggs");
    if (!o || !ids.isTable() || index < 1 || index > static_cast<int>(ids.length())) return nullptr;
    return o->getEggById(ids[index].toString());
}

bool modelHouse::removeEggById(const Value& options) {
    auto o = owner();
    Value ids = userList("eggs");
    Value id = options["id"];
    if (!o || !ids.isTable() || !(id.isString() || id.isNumber())) return false;
    const std::string key = id.toString();
    size_t pos = 0, n = ids.length();
    // Ids are compared as text, so 12 finds "12"; the nil check keeps an empty slot from matching
    // through its text form.
    for (size_t i = 1; i <= n && pos == 0; ++i)
        if (ids[static_cast<int>(i)].toString() == key && !ids[static_cast<int>(i)].isNil()) pos = i;
    if (pos == 0) return false;

    // The egg must be fetched before its map entry is erased; the pointer held here keeps it alive
    // through the steps below.
    auto egg = o->getEggById(key);
    o->eggs.erase(key);
    ids.table()->remove(pos);
    markUser();
    Value reason = options["reason"];
    if (reason.isString() && egg) o->addEggToInactiveList(egg, reason.str());
    dirty = true;
    if (egg) {
        if (egg->loaded && egg->data.isTable()) egg->unwatch();
        // Clothing goes back only for a hatched egg, and ahead of delete_, while the egg is still
        // undeleted. The deleted check below prevents a second delete.
        if (reason == Value("hatched")) egg->putClothingBackToInv();
        if (!options["nodelete"].truthy() && !egg->deleted) egg->delete_();
    }
    o->syncEggsWithWatch();
    return true;
}

// ---- Ownership ----

void modelHouse::setOwned(const std::string& productId) {
    if (auto o = owner()) o->setNewHousePurchased();
    // Listeners run before the state becomes normal, and they run even when the house has no
    // record. The state is then set ahead of save(true) so that the save contains it.
    platform::runtime().dispatchEvent(tbl({{"name", kPurchasedEvent}}));
    if (!data.isTable()) return;
    data.set("state", "normal");
    Log::debug("{} state set to normal!", productId);
    dirty = true;
    save(true);
}

}  // namespace data::models
