/*
 * Gives the models one place to find the live player, houses and eggs, and passes coin and item
 * changes on to the session user. A process-wide slot holds the published owner: setOwner fills
 * it, and owner() hands out a shared pointer, so a caller keeps the owner alive while it works
 * with it. Lookups answer null, nil, an empty string, false or 0 when the owner, the user or the
 * record is missing. The tuning readers take their values from modelUser::B instead and work
 * without an owner.
 */
#include "game/data/models/modelOwner.h"

#include <cmath>
#include <map>
#include <string>

#include "framework/Lumarind/lmLog.h"
#include "game/data/items/clothslotspots.h"
#include "game/data/items/dbmanager.h"
#include "game/data/db/DBTypes.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelUser.h"
#include "game/util/numbers.h"

namespace data::models {

using platform::Value;

namespace {

// The static sits inside the function so that it is built at first use, whatever the order in
// which other statics start.
std::shared_ptr<modelOwner>& ownerSlot() {
    static std::shared_ptr<modelOwner> o;
    return o;
}

using util::num;

}  // namespace

std::shared_ptr<modelOwner> owner() { return ownerSlot(); }
void setOwner(std::shared_ptr<modelOwner> o) { ownerSlot() = std::move(o); }

Value tuningValue(const char* key) { return modelUser::B[key]; }

double tuning(const char* key, double fallback) { return num(modelUser::B[key], fallback); }

double positiveTuning(const char* key, double shipped, const char* who) {
    const Value v = modelUser::B[key];
    // Zero, negative numbers, NaN, infinity and text all fall through: a stored 0 with a shipped
    // 30 gives 30.
    if (v.isNumber() && std::isfinite(v.toNumber()) && v.toNumber() > 0) return v.toNumber();
    // Said once for each key and value: a damaged download is read every frame by some.
    static std::map<std::string, std::string> told;
    const std::string seen = v.describe();
    // Only the last bad value is remembered for each key, so a steady one is logged once and a
    // changed one is logged again.
    if (told[key] != seen) {
        told[key] = seen;
        Log::error("{}: tuning {} is {} and no positive number; the shipped {} stands", who, key, seen, shipped);
    }
    return shipped;
}

std::string currentUserName() {
    auto o = owner();
    auto u = o ? o->sessionUser() : nullptr;
    if (!u) return "";
    Value name = u->data.path("nestara.userName");
    return name.isString() ? name.str() : "";
}

Value listAt(const Value& list, int pos) {
    if (!list.isTable()) return {};
    // The number key is tried first and wins if both forms exist. Anything but a table gave nil
    // above, so callers may pass damaged entries.
    Value v = list.get(Value(pos));
    if (v.isNil()) v = list.get(Value(std::to_string(pos)));
    return v;
}

std::shared_ptr<modelEgg> modelOwner::getEggById(const std::string& id) const {
    auto it = eggs.find(id);
    return it == eggs.end() ? nullptr : it->second;
}

std::shared_ptr<modelHouse> modelOwner::getHouseById(const std::string& id) const {
    auto it = houses.find(id);
    return it == houses.end() ? nullptr : it->second;
}

std::shared_ptr<modelHouse> modelOwner::getHouseByEgg(const modelEgg& egg) const {
    Value id = egg.data["house_id"];
    if (!id.isString() || id.str().empty()) {
        Log::debug("getHouseByEgg failed because the egg or egg id was missing");
        return nullptr;
    }
    auto h = getHouseById(id.str());
    if (!h) Log::debug("Failed to find a house for egg with house_id {}", id);
    return h;
}

std::shared_ptr<modelHouse> modelOwner::sessionHouse() const {
    auto u = sessionUser();
    if (!u || !u->data.isTable()) return nullptr;
    Value type = u->data["houseType"];
    std::string want = type.isString() && !type.str().empty() ? type.str() : "standard";
    Value list = u->data["houses"];
    if (!list.isTable()) return nullptr;
    size_t n = list.length();
    for (size_t i = 1; i <= n; ++i) {
        Value id = list[static_cast<int>(i)];
        if (!id.isString()) continue;
        // An id without a live model, or with a model of another type, is passed over and the
        // search goes on, so the list order decides between several matches.
        auto h = getHouseById(id.str());
        if (h && h->data.isTable() && h->data["housetype"] == Value(want)) return h;
    }
    return nullptr;
}

// The shift is relative to the stored offsets and leaves no mark on the entry, so a second run
// over the same list would move the clothes again.
void modelOwner::fixPre1010Visuals(const Value& visuals) {
    if (!visuals.isTable()) return;
    using data::db::DBTypes;
    const uint32_t mask = DBTypes::HAT | DBTypes::HAIR | DBTypes::EYEWEAR | DBTypes::ONSIE | DBTypes::ACC |
                          DBTypes::STICKER;
    auto db = comps::dbmanager::instance();
    size_t n = visuals.length();
    for (size_t i = 1; i <= n; ++i) {
        Value e = visuals[static_cast<int>(i)];
        Value id = listAt(e, 1);
        if (!id.isString()) continue;
        auto item = db->getById(id.str(), "clothes");
        if (!item || !(item->type() & mask)) continue;
        const Value& def = item->def;
        Value spot = comps::clothslotspots::getMSlot(def["slots"]);
        e.set(5, 1);
        // With olddx the two dx terms cancel out, leaving x - olddx - fx. For x 50, dx 4, fx 10
        // and olddx 6: 50 - 4 - 10 = 36, then 36 + 4 - 6 = 34.
        double x = num(listAt(e, 2), 0) - num(def["dx"], 0) - num(spot["fx"], 0);
        if (def["olddx"].isNumber()) x += num(def["dx"], 0) - num(def["olddx"], 0);
        double y = num(listAt(e, 3), 0) - num(def["dy"], 0) - num(spot["fy"], 0);
        if (def["olddy"].isNumber()) y += num(def["dy"], 0) - num(def["olddy"], 0);
        e.set(2, x);
        e.set(3, y);
    }
}

// This and the calls below go through the virtual sessionUser(), so a subclass that answers with
// another player redirects them all.
std::pair<Value, bool> modelOwner::adjustUserItem(const Value& options) {
    if (auto u = sessionUser()) return u->adjustItem(options);
    Log::debug("no user to take an item change");
    return {Value(), false};
}

std::pair<Value, bool> modelOwner::updateUserItem(const Value& options) {
    if (auto u = sessionUser()) return u->updateItem(options);
    Log::debug("no user to take an item change");
    return {Value(), false};
}

double modelOwner::adjustUserCoins(const Value& options) {
    if (auto u = sessionUser()) return u->adjustCoins(options);
    Log::debug("no user to take a coin change");
    return 0;
}

void modelOwner::showUserCoins(double delayMs) {
    if (auto u = sessionUser()) u->showCoins(delayMs);
}

void modelOwner::syncUserCoinsWithWatch() {
    if (auto u = sessionUser()) u->syncCoinsWithWatch();
}

}  // namespace data::models
