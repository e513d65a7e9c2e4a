// The shop-keeper's word on creature gifts in the backyard as a player's run shows it: a shake
// sends the creatures to new spots, and none of them lands under him.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/data/models/modelHouse.h"
#include "game/data/models/modelUser.h"
#include "game/run/hatchwell_process.h"
#include "game/run/script_steps.h"
#include "platform/core/files.h"
#include "platform/value/json.h"
#include "support/script_runs.h"

namespace {

namespace fs = std::filesystem;
using platform::Bounds;
using platform::tbl;
using platform::Value;

class HatchwellBackyardHint : public hwrun::HatchwellProcess {
protected:
    // A returning player's save with five creatures on the first five of the yard's six spots,
    // before the gift hint was ever said.
    fs::path yardOfFive() {
        const fs::path data = path("data");
        fs::create_directories(data);
        hwscript::writeSave(data, [](game::Application& app) {
            auto user = app.manager->sessionUser();
            for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) user->sess(f, "done");
            const char* ids[] = {"normalcute", "coralpretty", "emberathletic", "galaxynerdy", "sproutnormal"};
            for (int i = 0; i < 5; ++i) {
                Value rec = data::models::modelHouse::makeCritterData(
                    tbl({{"id", ids[i]}, {"yard", 1}, {"slot", i + 1}, {"egg_id", "c" + std::to_string(i)}, {"name", "C"}}));
                rec.set("rewarded", true);
                user->addCritter(rec);
            }
        });
        return data;
    }
    Value tree(const char* name) {
        std::string s;
        EXPECT_TRUE(platform::readFile(path(name), s)) << name;
        return platform::jsonDecode(s);
    }
};

Bounds boundsOf(const Value& n) {
    const Value b = n["bounds"];
    return b.length() == 4 ? Bounds::box(b[1].toNumber(), b[2].toNumber(), b[3].toNumber(), b[4].toNumber()) : Bounds();
}

bool shown(const Value& n) { return n["isVisible"].toBool(true) && n["alpha"].toNumber(1) > 0.01; }

bool meet(const Bounds& a, const Bounds& b) {
    return std::min(a.xMax, b.xMax) > std::max(a.xMin, b.xMin) && std::min(a.yMax, b.yMax) > std::max(a.yMin, b.yMin);
}

// Each creature's body: the box its touches land in.
void creatures(const Value& n, std::vector<Bounds>& out) {
    if (!n.isTable()) return;
    const Value kids = n["children"];
    if (n["name"].toString("") == "critter" && shown(n)) {
        for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i)
            if (kids[static_cast<int>(i)]["type"].toString("") == "rect") out.push_back(boundsOf(kids[static_cast<int>(i)]));
        return;
    }
    for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i) creatures(kids[static_cast<int>(i)], out);
}

// What of him is drawn, when he shows: the pig in the lower middle of his square picture, and his
// cloud's shown pictures.
std::vector<Bounds> shopKeeper(const Value& tree) {
    std::vector<Bounds> out;
    const Value z = hwrun::findNode(tree, "zaru");
    if (!shown(z)) return out;
    const Value kids = z["children"];
    for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i) {
        const Value k = kids[static_cast<int>(i)];
        if (!shown(k)) continue;
        if (k["type"].toString("") == "sprite") {
            const Bounds b = boundsOf(k);
            out.push_back(Bounds::box(b.xMin + b.width() / 4, b.yMin + b.height() * 0.35, b.xMax - b.width() / 4, b.yMax));
        }
        const Value parts = k["children"];
        for (size_t j = 1; parts.isTable() && j <= parts.length(); ++j)
            if (shown(parts[static_cast<int>(j)])) out.push_back(boundsOf(parts[static_cast<int>(j)]));
    }
    return out;
}

std::string covered(const Value& tree) {
    std::vector<Bounds> crits;
    creatures(tree, crits);
    std::string what;
    for (const auto& p : shopKeeper(tree))
        for (const auto& c : crits)
            if (meet(p, c)) what += " creature at " + std::to_string(int(c.xMin)) + "," + std::to_string(int(c.yMin));
    return what;
}

// Five creatures in a yard of six spots, the gift hint said; the real shake (the device's), and a
// look once the creatures have bounced to their new spots.
TEST_F(HatchwellBackyardHint, AShakeLeavesNoCreatureUnderTheShopKeeper) {
    const fs::path data = yardOfFive();
    hwrun::Script s;
    s.toNursery().tapName("backDoor", 5500).look(path("before.json"));
    s.steps.table()->append(tbl({{"shake", true}}));
    s.wait(2000).look(path("after.json"));
    ASSERT_TRUE(platform::writeFile(path("steps.json"), platform::jsonEncode(s.steps)));
    const hwrun::Result r = run({"--headless", "--data-dir", data.string(), "--script", path("steps.json")});
    ASSERT_EQ(r.code, 0) << r.err;
    const Value before = tree("before.json"), after = tree("after.json");
    std::vector<Bounds> crits;
    creatures(after, crits);
    ASSERT_EQ(crits.size(), 5u) << "the yard's creatures after the shake";
    ASSERT_FALSE(shopKeeper(before).empty()) << "the gift hint is said before the shake";
    EXPECT_EQ(covered(before), "");
    EXPECT_EQ(covered(after), "") << "the shop-keeper over a shaken creature";
}

// What of each creature is there: its body (the box its touches land in) and its shown pictures.
void creatureLooks(const Value& n, std::vector<Bounds>& out) {
    if (!n.isTable()) return;
    const Value kids = n["children"];
    if (n["name"].toString("") == "critter" && shown(n)) {
        for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i) {
            const Value k = kids[static_cast<int>(i)];
            if (k["type"].toString("") == "rect" || shown(k)) out.push_back(boundsOf(k));
        }
        return;
    }
    for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i) creatureLooks(kids[static_cast<int>(i)], out);
}

// The hint's bubble stands clear of the yard's creatures, which were not among what it keeps off
// (no place was clear of everything, and it kept its place over the one in the middle): its
// words, background and tail cover none of them, neither a body nor a picture.
TEST_F(HatchwellBackyardHint, TheGiftHintsBubbleCoversNoCreature) {
    const fs::path data = yardOfFive();
    hwrun::Script s;
    s.toNursery().tapName("backDoor", 5500).shot(path("hint.png")).look(path("hint.json"));
    ASSERT_TRUE(platform::writeFile(path("steps.json"), platform::jsonEncode(s.steps)));
    const hwrun::Result r = run({"--headless", "--data-dir", data.string(), "--script", path("steps.json")});
    ASSERT_EQ(r.code, 0) << r.err;
    const Value hint = tree("hint.json");
    const Value bubble = hwrun::findNode(hint, "zaruBubble");
    ASSERT_TRUE(shown(bubble) && bubble["alpha"].toNumber(1) > 0.9) << "the gift hint is said";
    std::vector<Bounds> parts;
    const Value kids = bubble["children"];
    for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i)
        if (shown(kids[static_cast<int>(i)])) parts.push_back(boundsOf(kids[static_cast<int>(i)]));
    ASSERT_FALSE(parts.empty());
    std::vector<Bounds> looks;
    creatureLooks(hint, looks);
    ASSERT_GE(looks.size(), 10u) << "five creatures, each a body and a picture";
    for (const auto& p : parts)
        for (const auto& c : looks)
            EXPECT_FALSE(meet(p, c)) << "the bubble's part at " << p.xMin << "," << p.yMin << " over a creature at " << c.xMin << "," << c.yMin;
}

}  // namespace
