// Visiting another player's house, and keeping the session record the player's own around it.
//
// While a visit runs the user model's house, egg, basket, golden-basket and backyard lists and
// house type, and the manager's house and egg maps, show the visited player. The home values wait
// in APP.session.home; the visited ones live in APP.session.visiting. The visited models are never
// entered in the session record, and every save puts the home values back for its length.

#include <string>
#include <utility>

#include "game/data/nestara.h"
#include "framework/Lumarind/lmLog.h"
#include "game/data/HouseData.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelUser.h"
#include "game/data/socialData.h"

namespace data {

using models::modelBase;
using models::modelEgg;
using models::modelHouse;
using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

constexpr const char* kTickleHouseTypes[] = {"standard", "enchanted", "haunted"};

template <class M>
Value modelMapValue(const std::map<std::string, std::shared_ptr<M>>& models) {
    Value map = tbl();
    for (auto& [id, model] : models)
        if (model) map.set(id, model);
    return map;
}

template <class M>
std::map<std::string, std::shared_ptr<M>> modelMapFrom(const Value& map) {
    std::map<std::string, std::shared_ptr<M>> models;
    if (!map.isTable()) return models;
    map.table()->forEach([&](const Value& k, const Value& v) {
        if (auto model = v.as<M>(); model && k.isString()) models[k.str()] = model;
        return true;
    });
    return models;
}

// A fresh list with the same elements: the session record's own lists are never handed out.
Value copyList(const Value& list) {
    Value out = arr();
    if (list.isTable())
        for (size_t i = 1; i <= list.length(); ++i) out.table()->append(list[static_cast<int>(i)]);
    return out;
}

}  // namespace

void eggmanager::putVisitListsInPlace(bool homeValues) {
    Value from = appsession[homeValues ? "home" : "visiting"];
    if (!from.isTable()) return;
    houses = modelMapFrom<modelHouse>(from["houses"]);
    eggs = modelMapFrom<modelEgg>(from["eggs"]);
    auto user = currentuser;
    if (!user || !user->data.isTable()) return;
    Value rec = user->data;
    rec.set("baskets", from["baskets"].isTable() ? from["baskets"] : arr());
    rec.set("goldenBaskets", from["goldenBaskets"].isTable() ? from["goldenBaskets"] : arr());
    rec.set("houses", from["housenames"].isTable() ? from["housenames"] : arr());
    rec.set("eggs", from["eggnames"].isTable() ? from["eggnames"] : arr());
    rec.set("backyard", from["backyard"].isTable() ? from["backyard"] : arr());
    // Set in place, not through the setter: a swap is no move of the player's and marks nothing.
    rec.set("houseType", from["houseType"].toString("standard"));
}

namespace {
// The record fields a visit swaps, by the name they keep in APP.session.home and .visiting.
constexpr std::pair<const char*, const char*> kSwappedFields[] = {
    {"baskets", "baskets"}, {"goldenBaskets", "goldenBaskets"}, {"housenames", "houses"},
    {"eggnames", "eggs"},   {"backyard", "backyard"},           {"houseType", "houseType"},
};
}  // namespace

Value eggmanager::putHomeInPlaceForVisit() {
    if (!isVisiting()) return Value();
    // What is shown now, not APP.session.visiting: the visit may have changed the maps and lists
    // since it began, and a frame's save must leave the visit as it found it.
    Value shown = tbl({{"houses", modelMapValue(houses)}, {"eggs", modelMapValue(eggs)}});
    if (auto user = currentuser; user && user->data.isTable())
        for (auto [key, field] : kSwappedFields) shown.set(key, user->data[field]);
    putVisitListsInPlace(true);
    return shown;
}

void eggmanager::putShownBack(const Value& shown) {
    if (!shown.isTable()) return;
    houses = modelMapFrom<modelHouse>(shown["houses"]);
    eggs = modelMapFrom<modelEgg>(shown["eggs"]);
    if (auto user = currentuser; user && user->data.isTable())
        for (auto [key, field] : kSwappedFields) user->data.set(field, shown[key]);
}

void eggmanager::enterVisitMode(const Value& resultdata) {
    // The result comes from the online world: only its checked fields are used.
    Value result = socialData::checkVisitResult(resultdata);
    if (!result.isTable()) {
        Log::warn("enterVisitMode: the visit result holds no house snapshot; no visit");
        return;
    }
    auto user = currentuser;
    if (!user || !user->data.isTable()) {
        Log::warn("enterVisitMode: no user; no visit");
        return;
    }
    if (isVisiting()) leaveVisitMode();

    Value tickle = tbl();
    for (const char* type : kTickleHouseTypes) {
        Value states = arr();
        for (int b = 0; b < models::modelUser::kBasketCount; ++b)
            states.table()->append(data::nestara::kTickleGiftStateNotGifted);
        tickle.set(type, states);
    }
    Value visiting = tbl({
        {"baskets", arr()},
        {"goldenBaskets", arr()},
        {"eggs", tbl()},
        {"eggnames", arr()},
        {"houses", tbl()},
        {"housenames", arr()},
        {"houseType", "standard"},
        {"backyard", arr()},
        {"tickleValue", 0},
        {"tickleGiftState", tickle},
        {"heartingEggs", tbl()},
    });
    Value home = tbl();

    Value snapshot = result["sharedData"];
    auto visited = socialData::loadFromSnapshot(snapshot, result["CV"].toNumber(0));
    if (visited.goldenBaskets.isTable()) visiting.set("goldenBaskets", copyList(visited.goldenBaskets));
    for (auto& [id, house] : visited.houseModels) {
        if (!house) continue;
        visiting["houses"].set(id, house);
        visiting["housenames"].table()->append(id);
    }
    for (auto& [id, egg] : visited.eggModels) {
        if (!egg || !egg->data.isTable()) continue;
        visiting["baskets"].table()->append(egg->data["slot"]);
        visiting["eggs"].set(id, egg);
        egg->data.set("isMultiplayer", false);
        egg->data.set("tantrum", tbl({{"ready", false}, {"expiry", 0}}));
        egg->data.set("request", tbl({{"lastTime", 0}, {"expiry", 0}}));
        visiting["eggnames"].table()->append(id);
    }
    std::string type = HouseData::houseTypeFromNumber(static_cast<int>(snapshot["activeHouse"].toNumber(1)));
    visiting.set("houseType", type.empty() ? std::string("standard") : type);
    if (visited.backyard.isTable()) visiting.set("backyard", visited.backyard);

    Value rec = user->data;
    home.set("baskets", rec["baskets"]);
    home.set("goldenBaskets", rec["goldenBaskets"]);
    home.set("housenames", rec["houses"]);
    home.set("eggnames", rec["eggs"]);
    home.set("houseType", user->getHouseType());
    home.set("backyard", rec["backyard"]);
    home.set("houses", modelMapValue(houses));
    home.set("eggs", modelMapValue(eggs));

    // The stats engine leaves the player's own eggs alone while they are away.
    for (auto& [id, egg] : eggs)
        if (egg) egg->unwatch();

    // Set before the swap: the house type change sends no analytics during a visit.
    appsession.set("visiting", visiting);
    appsession.set("home", home);
    putVisitListsInPlace(false);

    appsession.set("visitUN", result["UN"].isString() && !result["UN"].str().empty() ? result["UN"] : Value("???"));
    for (const char* key : {"EID", "AI", "H", "B1H", "B2H", "B3H", "B4H", "B5H", "B6H"})
        appsession.set(std::string("visit") + key, result[key]);

    // The snapshot carries shortened names; the result has the whole ones.
    for (auto& [id, egg] : visited.eggModels) {
        if (!egg || !egg->data.isTable()) continue;
        std::string name = egg->data["name"].toString();
        std::string key = "B";  // appended, not "B" + ...: GCC 12 warns falsely (-Wrestrict) on that
        key += egg->data["slot"].toString();
        key += "EN";
        Value full = result[key];
        if (full.isString() && full.str() != name && full.str().rfind(name, 0) == 0) {
            egg->data.set("name", full);
            name = full.str();
        }
        Log::debug("FIXED EGG NAME : {}", name);
    }

    if (Value friends = rec.path("nestara.friends"); friends.isTable() && result["UN"].isString()) {
        for (size_t i = 1; i <= friends.length(); ++i) {
            Value f = friends[static_cast<int>(i)];
            if (f.isTable() && f["UN"] == result["UN"]) {
                f.set("H", result["H"]);
                f.set("D", modelBase::now());
                user->dirty = true;
                break;
            }
        }
    }
    appsession.set("houseidx", Value());
}

void eggmanager::leaveVisitMode() {
    Value visiting = appsession["visiting"];
    if (!visiting.isTable()) return;
    auto visitedEggs = modelMapFrom<modelEgg>(visiting["eggs"]);
    auto visitedHouses = modelMapFrom<modelHouse>(visiting["houses"]);

    auto house = sessionHouse();
    for (auto& [id, egg] : visitedEggs) {
        if (!egg) continue;
        if (house) house->removeEggById(tbl({{"id", id}}));
        // Whatever the house left behind: no visited egg outlives the visit.
        if (!egg->deleted) egg->delete_();
        eggs.erase(id);
    }
    for (auto& [id, h] : visitedHouses)
        if (h && !h->deleted) h->delete_();

    putVisitListsInPlace(true);
    for (const char* key : {"visiting", "home", "visitMode", "houseidx"}) appsession.set(key, Value());
}

}  // namespace data
