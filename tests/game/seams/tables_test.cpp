// The shipped tables read together: every reference one makes into another names something that
// is there (room keys, item ids, egg types, sheet frames, popup templates, sound names). Each test
// gathers every fault it finds and fails on those not listed: the faults being mended on other
// branches, and the references the design makes on purpose (which must stay true).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/data/progressionUnlocks.h"
#include "game/data/stats/stattables.h"
#include "game/seams/source_events.h"
#include "platform/value/value.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kAssets = HW_SOURCE_ASSETS;

// Each table read once and kept for the run, so parts of it can be walked in place.
const json& load(const std::string& rel) {
    static std::map<std::string, json> read;
    auto it = read.find(rel);
    if (it != read.end()) return it->second;
    std::ifstream in(kAssets / rel);
    EXPECT_TRUE(in) << rel << " is missing";
    std::stringstream s;
    s << in.rdbuf();
    return read.emplace(rel, json::parse(s.str(), nullptr, false)).first->second;
}

std::set<std::string> keys(const json& j) {
    std::set<std::string> out;
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it) out.insert(it.key());
    return out;
}

std::string q(const std::string& s) { return "\"" + s + "\""; }

// Every string under a key the test names, anywhere in the document, with its path.
void walk(const json& j, const std::string& path, const std::function<void(const std::string& key, const json& v, const std::string& path)>& f,
          const std::string& key = "") {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) walk(it.value(), path + "." + it.key(), f, it.key());
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) walk(j[i], path + "[" + std::to_string(i + 1) + "]", f, key);
    } else {
        f(key, j, path);
    }
    if (j.is_object()) f(key, j, path);
}

// The faults found, against those known: `pending` are being mended on other branches (once a
// mend lands its entry is only noted, and the entry can go); `kept` are references the design
// makes on purpose, each with its reason beside it, and must stay true.
void report(const std::vector<std::string>& found, const std::set<std::string>& pending, const std::set<std::string>& kept = {}) {
    std::set<std::string> seen(found.begin(), found.end());
    for (const auto& f : found)
        if (!pending.count(f) && !kept.count(f)) ADD_FAILURE() << f;
    for (const auto& p : pending)
        if (!seen.count(p)) std::cerr << "note: mended, its pending entry can go: " << p << "\n";
    for (const auto& k : kept)
        if (!seen.count(k)) ADD_FAILURE() << "no longer so: delete it from the list: " << k;
}

std::set<std::string> itemIds() {
    std::set<std::string> ids;
    for (const auto& e : fs::directory_iterator(kAssets / "data/db")) {
        const json& t = load("data/db/" + e.path().filename().string());
        for (const auto& k : keys(t.value("data", json::object()))) ids.insert(k);
    }
    return ids;
}

std::set<std::string> roomNames() { return keys(load("data/rooms.json")["data"]["rooms"]); }

std::set<std::string> eggTypes() {
    std::set<std::string> t(data::stats::stattables::lookupTypes().begin(), data::stats::stattables::lookupTypes().end());
    for (const auto& k : keys(load("data/stats/bodies.json")["body"])) t.insert(k);
    return t;
}

std::set<std::string> soundNames() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(kAssets / ".." / "sound" / "recipes"))
        if (e.path().extension() == ".json") names.insert(e.path().stem().string());
    return names;
}

TEST(TableSeams, RoomKeysNameRooms) {
    const auto rooms = roomNames();
    ASSERT_GT(rooms.size(), 5u);
    std::vector<std::string> found;
    auto room = [&](const std::string& where, const std::string& name) {
        if (!rooms.count(name)) found.push_back(where + ": " + q(name) + " is no room of rooms.json");
    };
    const json& r = load("data/rooms.json")["data"];
    for (auto it = r["directions"].begin(); it != r["directions"].end(); ++it) {
        room("rooms.json directions", it.key());
        for (const auto& to : keys(it.value())) room("rooms.json directions." + it.key(), to);
    }
    for (const auto& n : r["roomOrder"]) room("rooms.json roomOrder", n.get<std::string>());
    for (const auto& n : r["navRooms"]) room("rooms.json navRooms", n["room"].get<std::string>());
    for (const auto& [kind, n] : r["requestRooms"].items()) room("rooms.json requestRooms." + kind, n.get<std::string>());
    for (const auto& k : keys(r["minigameBackgrounds"])) room("rooms.json minigameBackgrounds", k);
    // A room's shelf tabs are item tables (db_<tab>.json), or the minigame list.
    for (const auto& [key, tabs] : r["shelfTabs"].items()) {
        room("rooms.json shelfTabs", key);
        for (const auto& t : tabs)
            if (t != "minigames" && !fs::exists(kAssets / "data/db" / ("db_" + t.get<std::string>() + ".json")))
                found.push_back("rooms.json shelfTabs." + key + ": " + q(t.get<std::string>()) + " is no item table");
    }
    for (const auto& [kind, n] : load("data/nursery.json")["data"]["requestRooms"].items())
        room("nursery.json requestRooms." + kind, n["default"].get<std::string>());
    const json& games = load("data/minigamedata.json")["data"]["games"];
    for (size_t i = 0; i < games.size(); ++i) room("minigamedata.json games[" + std::to_string(i + 1) + "].room", games[i]["room"].get<std::string>());
    // A chained request to a minigame names its room.
    for (const auto& [from, next] : load("data/balancing.json")["data"]["ChainedRequests"].items())
        if (next.value("category", "") == "minigame") room("balancing.json ChainedRequests." + from, next["item"].get<std::string>());
    report(found, {});
}

TEST(TableSeams, ItemIdsNameItems) {
    const auto items = itemIds();
    ASSERT_GT(items.size(), 50u);
    std::vector<std::string> found;
    auto item = [&](const std::string& where, const std::string& id) {
        if (!items.count(id)) found.push_back(where + ": " + q(id) + " is no item of the item tables");
    };
    // Every "item" field of every table but the texts names an item; a chained request names
    // an item only for the shelf's kinds (a microgame or a minigame goes by its own name).
    for (const auto& e : fs::recursive_directory_iterator(kAssets / "data")) {
        const std::string rel = fs::relative(e.path(), kAssets).generic_string();
        if (e.path().extension() != ".json" || rel.find("/l10n/") != std::string::npos || rel.find("/l10g/") != std::string::npos) continue;
        walk(load(rel), rel, [&](const std::string& key, const json& v, const std::string& path) {
            if (key != "item" || !v.is_string()) return;
            if (path.find(".ChainedRequests.") != std::string::npos) return;
            // The badges' rewards are giveItems records, where the currencies are items too.
            if (rel == "data/AchievementData.json" && (v == "charms" || v == "coins")) return;
            // So are the pig wizard's presents in the tuning table.
            const bool present = path.find(".BIRTHDAY_GIFTS") != std::string::npos || path.find(".GIVEAWAY_GIFTS") != std::string::npos;
            if (rel == "data/balancing.json" && present && (v == "charms" || v == "coins")) return;
            item(path, v.get<std::string>());
        });
    }
    for (const auto& [from, next] : load("data/balancing.json")["data"]["ChainedRequests"].items()) {
        const std::string cat = next.value("category", "");
        if (cat != "minigame" && cat != "microgame") item("balancing.json ChainedRequests." + from, next["item"].get<std::string>());
    }
    const json& h = load("data/harvestData.json")["data"];
    for (const auto& id : h["neighborhood"]["items"]) item("harvestData.json neighborhood.items", id.get<std::string>());
    for (size_t i = 0; i < h["backyard"].size(); ++i)
        for (const auto& id : h["backyard"][i].value("items", json::array())) item("harvestData.json backyard[" + std::to_string(i + 1) + "].items", id.get<std::string>());
    for (const auto& s : load("data/sicknessData.json")["data"]) item("sicknessData.json " + s["id"].get<std::string>() + ".cure", s["cure"].get<std::string>());
    for (const auto& [id, kind] : load("data/spellAnimations.json")["data"].items()) item("spellAnimations.json", id);
    // The shops' floors name item tables.
    for (const char* shop : {"data/mrpeegstore.json", "data/spellstore.json"})
        for (const auto& floor : load(shop)["floors"])
            for (const auto& db : floor["db"])
                if (!fs::exists(kAssets / "data/db" / ("db_" + db.get<std::string>() + ".json")))
                    found.push_back(std::string(shop).substr(5) + " floors: " + q(db.get<std::string>()) + " is no item table");
    // The unlocks reward store products.
    data::progressionUnlocks::unlocks().table()->forEach([&](const platform::Value& name, const platform::Value& u) {
        for (size_t i = 1; i <= u["rewards"].length(); ++i)
            item("progressionUnlocks.json " + name.toString() + ".rewards", u["rewards"][static_cast<int>(i)]["item"].toString());
    });
    report(found, {},
           {
                      // Spells the online world sends as gifts: the shop sells none of them, the animation table plays them.
                      "spellAnimations.json: \"spbirthday\" is no item of the item tables",
                      "spellAnimations.json: \"sppartyinacan\" is no item of the item tables",
                      "spellAnimations.json: \"spwelcome\" is no item of the item tables",
                  });
    data::progressionUnlocks::reset();
}

TEST(TableSeams, EggTypesNameEggTypes) {
    const auto types = eggTypes();
    ASSERT_GT(types.size(), 10u);
    const auto items = itemIds();
    std::vector<std::string> found;
    auto type = [&](const std::string& where, const std::string& t) {
        if (!types.count(t) && !(t == "tutorial" && data::stats::stattables::getBody("tutorial").isTable()))
            found.push_back(where + ": " + q(t) + " is no egg type");
    };
    const json& creatures = load("data/critters.json")["data"]["CDAT"];
    for (const auto& [id, c] : creatures.items()) type("critters.json CDAT." + id, c["egg"].get<std::string>());
    // Every egg type hatches into a creature of each personality.
    for (const auto& t : data::stats::stattables::lookupTypes())
        for (const auto& p : data::stats::stattables::lookupPerst())
            if (!creatures.contains(t + p)) found.push_back("critters.json CDAT: no creature " + q(t + p) + " for the egg type " + q(t));
    for (const auto& [file, key] : {std::pair<const char*, const char*>{"data/eye_highlight_states.json", "states"}, {"data/eye_masks.json", "masks"}})
        for (const auto& t : keys(load(file)[key])) type(std::string(file).substr(5) + " " + key, t);
    const json& risky = load("data/RiskyRequestData.json");
    for (const char* band : {"low", "medium", "high"})
        for (const auto& r : risky[band])
            for (const auto& t : keys(r["reward"]))
                if (t != "default") type(std::string("RiskyRequestData.json ") + band + "." + r["name"].get<std::string>(), t);
    for (const auto& s : load("data/sicknessData.json")["data"])
        for (const auto& t : keys(s.value("textureFillColor", json::object())))
            if (t != "default") type("sicknessData.json " + s["id"].get<std::string>() + ".textureFillColor", t);
    // Each egg type is sold as its store product, and a type sold for coins is unlocked by the
    // number of eggs hatched (the free first type is not).
    const json& store = load("data/db/db_store.json")["data"];
    std::set<std::string> unlocked;
    data::progressionUnlocks::unlocks().table()->forEach([&](const platform::Value&, const platform::Value& u) {
        for (size_t i = 1; i <= u["rewards"].length(); ++i) unlocked.insert(u["rewards"][static_cast<int>(i)]["item"].toString());
    });
    for (const auto& t : data::stats::stattables::lookupTypes()) {
        const std::string product = data::stats::stattables::eggCosts()[t.c_str()]["product"].toString();
        if (!items.count(product)) {
            found.push_back("eggCosts: the product " + q(product) + " of " + q(t) + " is no item of the item tables");
            continue;
        }
        if (store.contains(product) && store[product].value("cost", 0.0) > 0 && !unlocked.count(product))
            found.push_back("progressionUnlocks.json: the coin-priced egg type " + q(t) + " is unlocked by no entry");
    }
    report(found, {});
    data::progressionUnlocks::reset();
}

// A {sheet, frame} pair names a frame of the sheet's table (made by the art tool beside the atlas).
TEST(TableSeams, SheetFramesExist) {
    std::vector<std::string> found;
    int pairs = 0;
    for (const auto& e : fs::recursive_directory_iterator(kAssets / "data")) {
        const std::string rel = fs::relative(e.path(), kAssets).generic_string();
        if (e.path().extension() != ".json") continue;
        walk(load(rel), rel, [&](const std::string&, const json& v, const std::string& path) {
            if (!v.is_object() || !v.contains("sheet") || !v.contains("frame") || !v["sheet"].is_string() || !v["frame"].is_string()) return;
            ++pairs;
            const fs::path table = fs::path(v["sheet"].get<std::string>()).replace_extension(".json");
            if (!fs::exists(kAssets / table)) {
                found.push_back(path + ": the sheet " + q(v["sheet"].get<std::string>()) + " has no table");
                return;
            }
            const json& t = load(table.generic_string());
            if (!t.contains("frameIndex") || !t["frameIndex"].contains(v["frame"].get<std::string>()))
                found.push_back(path + ": " + q(v["frame"].get<std::string>()) + " is no frame of " + q(table.generic_string()));
        });
    }
    EXPECT_GT(pairs, 50) << "the sheets' tables are made by the art target";
    report(found, {});
}

// A popup template's children come from the shared library, anchor to their own siblings, and
// every template the code opens by name is there.
TEST(TableSeams, TemplatesNameTheirChildren) {
    const json& templates = load("data/popups/templates.json")["data"];
    const auto library = keys(load("data/popups/commonChildren.json")["data"]);
    ASSERT_FALSE(library.empty());
    std::vector<std::string> found;
    std::function<void(const std::string&, const json&, const std::set<std::string>&, const std::string&)> child =
        [&](const std::string& tn, const json& c, const std::set<std::string>& siblings, const std::string& path) {
            if (c.contains("from") && !library.count(c["from"].get<std::string>()))
                found.push_back("templates.json " + tn + "." + path + ": " + q(c["from"].get<std::string>()) + " is no child of commonChildren.json");
            for (const char* axis : {"anchorX", "anchorY"})
                if (c.contains(axis) && c[axis].is_object())
                    for (const auto& o : c[axis].value("objects", json::array()))
                        if (!siblings.count(o.get<std::string>()))
                            found.push_back("templates.json " + tn + "." + path + "." + axis + ": " + q(o.get<std::string>()) + " is no sibling");
            std::set<std::string> inner = siblings;
            for (auto it = c.begin(); it != c.end(); ++it)
                if (it->is_object() && (it->contains("from") || it->contains("type"))) inner.insert(it.key());
            for (auto it = c.begin(); it != c.end(); ++it)
                if (it->is_object() && (it->contains("from") || it->contains("type"))) child(tn, it.value(), inner, path + "." + it.key());
        };
    for (auto t = templates.begin(); t != templates.end(); ++t) {
        std::set<std::string> names;
        for (auto c = t->begin(); c != t->end(); ++c)
            if (c->is_object()) names.insert(c.key());
        for (auto c = t->begin(); c != t->end(); ++c)
            if (c->is_object()) child(t.key(), c.value(), names, c.key());
    }
    // The code's names: openTemplate("X"), {"template", "X"}, and the popups' kTemplate = "X".
    int named = 0;
    for (const auto& s : seams::readTree(std::string(HW_SOURCE_DIR) + "/src/game")) {
        for (const auto& lit : s.literals) {
            const std::string before = s.code.substr(lit.pos >= 24 ? lit.pos - 24 : 0, lit.pos >= 24 ? 24 : lit.pos);
            const std::string head = before.substr(0, before.find_last_not_of(" \t\n") + 1);
            auto endsWith = [&](const std::string& tail) {
                return head.size() >= tail.size() && head.compare(head.size() - tail.size(), tail.size(), tail) == 0;
            };
            const bool byName = endsWith("openTemplate(") || endsWith("kTemplate =") ||
                                (endsWith(",") && before.find("{\"template\"") != std::string::npos);
            if (!byName || lit.value.empty()) continue;
            ++named;
            if (!templates.contains(lit.value))
                found.push_back(s.file + ":" + std::to_string(s.lineOf(lit.pos)) + ": " + q(lit.value) + " is no template of templates.json");
        }
    }
    EXPECT_GT(named, 20);
    report(found, {});
}

TEST(TableSeams, SoundNamesNameSounds) {
    const auto sounds = soundNames();
    ASSERT_GT(sounds.size(), 100u);
    std::vector<std::string> found;
    auto sound = [&](const std::string& where, const std::string& n) {
        if (!sounds.count(n)) found.push_back(where + ": " + q(n) + " is no sound of sound/recipes");
    };
    for (const auto& n : load("data/sounds.json")["data"]) sound("sounds.json", n.get<std::string>());
    for (const auto& n : load("data/soundpreload.json")["data"]) sound("soundpreload.json", n.get<std::string>());
    for (const auto& [button, n] : load("data/buttonsounds.json")["data"].items()) sound("buttonsounds.json " + button, n.get<std::string>());
    for (const auto& n : load("data/nursery.json")["data"]["inGameSounds"]) sound("nursery.json inGameSounds", n.get<std::string>());
    // Every "sound" field of every other table.
    for (const auto& e : fs::recursive_directory_iterator(kAssets / "data")) {
        const std::string rel = fs::relative(e.path(), kAssets).generic_string();
        if (e.path().extension() != ".json") continue;
        walk(load(rel), rel, [&](const std::string& key, const json& v, const std::string& path) {
            if (key == "sound" && v.is_string()) sound(path, v.get<std::string>());
        });
    }
    std::set<std::string> distinct(found.begin(), found.end());
    report({distinct.begin(), distinct.end()}, {},
           {
               // The sickness particles name a sound the actor never plays (particle sounds are not played).
               "data/sicknessData.json.data[1].particles[1].sound: \"sfx_polkapox\" is no sound of sound/recipes",
               "data/sicknessData.json.data[2].particles[1].sound: \"sfx_polkapox\" is no sound of sound/recipes",
               "data/sicknessData.json.data[4].particles[1].sound: \"sfx_polkapox\" is no sound of sound/recipes",
           });
}

}  // namespace
