#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "game/creatures/creatures_fixture.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/shelf/harvestObject.h"
#include "game/data/models/modelOwner.h"
#include "game/widgets/infobubble.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "platform/value/json.h"

using namespace platform;
using comps::harvestObject;
namespace hd = data::harvestData;

namespace {

struct HarvestTree : creaturetest::CreatureFixture {
    GroupPtr layer;
    std::vector<Value> sent;
    std::vector<std::string> sounds;
    void SetUp() override {
        CreatureFixture::SetUp();
        layer = display::newGroup();
        util::l10n::setTable("en", tbl({{"HARVEST_TIME_REMAINING", "Ready in %s"},
                                        {"NESTARA_DR_HOUR_SUFFIX", "h"},
                                        {"NESTARA_DR_MINUTE_SUFFIX", "m"}}));
        util::l10n::setLanguage("en");
        user->data.set("coins", 0);
        user->data.set("charms", 0);
    }
    void TearDown() override {
        util::l10n::reset();
        layer.reset();
        CreatureFixture::TearDown();
    }
    std::shared_ptr<harvestObject> tree(bool nhood, int yard = 0, bool visiting = false) {
        harvestObject::Options o;
        o.parent = layer;
        o.isNeighborHood = nhood;
        o.yard = yard;
        o.user = user;
        o.house = house;
        o.visiting = visiting;
        o.sound = [this](const std::string& n) { sounds.push_back(n); };
        o.analytics = [this](const std::string& k, const Value& f) { sent.push_back(tbl({{"key", k}, {"fields", f}})); };
        return harvestObject::create(o);
    }
};

}  // namespace

TEST_F(HarvestTree, SettingsAsGivenAndEveryItemExists) {
    Value n = hd::neighborhood();
    ASSERT_TRUE(n.isTable());
    EXPECT_EQ(n["image"].str(), "harvesttree_1");
    EXPECT_EQ(n["charmChance"], Value(100));
    const char* images = "2212121211212";
    std::ifstream in(std::string(HW_SOURCE_ASSETS) + "/data/db/db_food.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Value food;
    ASSERT_TRUE(jsonDecode(text, food));
    for (int y = 1; y <= 13; ++y) {
        SCOPED_TRACE(y);
        Value s = hd::backyard(y);
        ASSERT_TRUE(hd::goodSettings(s));
        EXPECT_EQ(s["image"].str(), std::string("harvesttree_") + images[y - 1]);
        EXPECT_EQ(s["readyTime"], Value(24));
        EXPECT_EQ(s["coins"], Value(25));
        EXPECT_EQ(s["itemChance"], Value(10));
        EXPECT_EQ(s["charmChance"], Value(5));
        ASSERT_EQ(s["items"].length(), 6u);
        for (size_t i = 1; i <= 6; ++i) EXPECT_TRUE(food["data"][s["items"][static_cast<int>(i)]].isTable());
    }
    EXPECT_EQ(hd::kYards, data::storedata::maxBackyardExpansions() + 1);
    EXPECT_TRUE(hd::backyard(0).isNil());
    EXPECT_TRUE(hd::backyard(14).isNil());
    // A downloaded record of the wrong shape gives way to the shipped one.
    download("data.harvestData", R"({"neighborhood": {"readyTime": -1}, "backyard": [{"coins": 40}]})");
    EXPECT_EQ(hd::neighborhood()["readyTime"], Value(24));
    EXPECT_EQ(hd::backyard(1)["coins"], Value(40));
    EXPECT_TRUE(logged("the neighbourhood tree are not usable"));
}

TEST_F(HarvestTree, Rolls) {
    struct Case {
        bool nhood;
        int roll;
        const char* extra;
    };
    Value n = hd::neighborhood(), y = hd::backyard(1);
    for (const Case& c : std::vector<Case>{{true, 1, "charms"}, {true, 9, "charms"}, {true, 99, "charms"}, {true, 100, ""},
                                           {false, 1, "charms"}, {false, 4, "charms"}, {false, 5, "fdtangelo"},
                                           {false, 9, "fdtangelo"}, {false, 10, ""}, {false, 100, ""}})
        EXPECT_EQ(harvestObject::extraReward(c.roll, c.nhood ? n : y, 0), c.extra) << c.nhood << " " << c.roll;
    EXPECT_EQ(harvestObject::extraReward(7, y, 0.99), "fdfingerling");
}

TEST_F(HarvestTree, ReadyAfterADay) {
    struct Case {
        const char* what;
        Value stamp;
        int state;
    };
    const double day = 24 * 3600;
    for (const Case& c : std::vector<Case>{{"never harvested", Value(), harvestObject::kReady},
                                           {"exactly a day ago", Value(testdata::kNow - day), harvestObject::kReady},
                                           {"a second less", Value(testdata::kNow - day + 1), harvestObject::kGrowing},
                                           {"the clock set back", Value(testdata::kNow + 600), harvestObject::kGrowing}}) {
        SCOPED_TRACE(c.what);
        user->data.set("harvestObject", c.stamp);
        auto t = tree(true);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->coinGroup->alpha(), c.state == harvestObject::kReady ? 1 : 0);
        EXPECT_TRUE(user->data["harvestObject"].isNumber()) << "the first build stores 0";
    }
    EXPECT_FALSE(tree(false, 14));
    EXPECT_FALSE(tree(false, 0));
}

TEST_F(HarvestTree, HarvestPaysOnceAndReachesTheSave) {
    auto t = tree(true);
    ASSERT_EQ(t->state, harvestObject::kReady);
    user->dirty = false;
    util::randomseed(3);
    t->tap();
    EXPECT_EQ(t->state, harvestObject::kGrowing);
    EXPECT_EQ(user->data["harvestObject"], Value(testdata::kNow));
    EXPECT_TRUE(user->dirty);
    EXPECT_EQ(user->getCoins(), 25);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["fields"]["location"].str(), "neighborhood");
    EXPECT_EQ(sent[0]["fields"]["coinsCollected"], Value(25));
    const double charms = user->getCharms();
    EXPECT_EQ(charms, sent[0]["fields"]["rewardCollected"].str() == "charms" ? 1 : 0);
    // A second tap opens the bubble and pays nothing.
    setWall(testdata::kNow + 5);
    t->tap();
    EXPECT_EQ(user->getCoins(), 25);
    EXPECT_EQ(user->getCharms(), charms);
    EXPECT_EQ(t->bubbleText->text, "Ready in 23h 59m");
    EXPECT_EQ(sounds, (std::vector<std::string>{"gift_collected", "uibeep"}));
    step(10);
    t->tap();  // the bubble is open: this tap only closes it, silently
    EXPECT_FALSE(t->bubbleOpen());
    step(400);
    EXPECT_FALSE(t->bubble->isVisible()) << "faded out, it takes no touches";
    EXPECT_EQ(sounds.size(), 2u);
    t->tap();
    EXPECT_TRUE(t->bubbleOpen());
    EXPECT_EQ(sounds.size(), 3u);
    // Another build of the tree of another house grows too: the stamp is the player's.
    EXPECT_EQ(tree(true)->state, harvestObject::kGrowing);
    // A tree that came due while its scene stayed open harvests at the next tap.
    setWall(testdata::kNow + 24 * 3600);
    t->tap();
    EXPECT_EQ(user->getCoins(), 50);
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(HarvestTree, YardTreeItemsDisabledAndVisiting) {
    Value yards = user->data["backyard"];
    ASSERT_TRUE(yards[1].isTable());
    auto t = tree(false, 1);
    ASSERT_TRUE(t);
    EXPECT_EQ(yards[1]["harvestObject"], Value(0));
    t->isEnabled = false;
    t->tap();
    EXPECT_EQ(user->getCoins(), 0);
    EXPECT_EQ(t->state, harvestObject::kReady);
    t->isEnabled = true;
    // Find a seed whose roll gives a food.
    for (double seed = 1; seed < 500; ++seed) {
        util::randomseed(seed);
        int roll = static_cast<int>(util::random(100));
        if (roll >= 5 && roll <= 9) {
            util::randomseed(seed);
            break;
        }
    }
    t->tap();
    EXPECT_EQ(user->getCoins(), 25);
    std::string got = sent.back()["fields"]["rewardCollected"].str();
    EXPECT_EQ(sent.back()["fields"]["location"].str(), "backyard1");
    ASSERT_EQ(got.rfind("fd", 0), 0u) << got;
    EXPECT_TRUE(user->hasItem(got));
    EXPECT_EQ(yards[1]["harvestObject"], Value(testdata::kNow));

    auto s = tree(false, 1, true);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->scenery);
    s->tap();
    EXPECT_EQ(yards[1]["harvestObject"], Value(testdata::kNow)) << "scenery reads and writes no stamp";
}

// The time-left bubble is the game's info bubble: its tail points at the tree, it closes by itself
// after the info bubble's time, a touch that begins outside it closes it (and the tap of that same
// touch on the tree opens nothing), and near the screen's top it stays on the screen.
TEST_F(HarvestTree, TheTimeLeftBubbleIsAnInfoBubble) {
    setWall(testdata::kNow);
    user->data.set("harvestObject", testdata::kNow - 3600);
    auto t = tree(true);
    ASSERT_TRUE(t && t->info);
    ASSERT_EQ(t->state, harvestObject::kGrowing);
    auto wait = [](double ms) { step(static_cast<int>(std::ceil(ms / platform::engine().frames.frameMs())) + 1); };
    t->group->setPosition(400, 420);
    t->tap();
    ASSERT_TRUE(t->bubbleOpen());
    ASSERT_TRUE(t->info->tip);
    EXPECT_TRUE(t->info->tip->isVisible()) << "a tail";
    EXPECT_EQ(t->bubbleText->text, "Ready in 23h 0m");
    const auto tail = t->info->tip->localToContent(0, 0), bubbleAt = t->bubble->localToContent(0, 0);
    EXPECT_GT(tail.y, bubbleAt.y) << "the tail is on the side of the tree, below";
    EXPECT_LT(t->bubble->y(), t->group->y());
    // By itself after the info bubble's time.
    const double close = data::models::tuning("INFOBUBBLE_AUTO_CLOSE_TIME", 4000);
    wait(close - 200);
    EXPECT_TRUE(t->bubbleOpen());
    wait(800);
    EXPECT_FALSE(t->bubbleOpen());
    EXPECT_FALSE(t->bubble->isVisible());
    // A touch beginning outside closes it; the tap of that touch on the tree does not reopen it.
    t->tap();
    ASSERT_TRUE(t->bubbleOpen());
    wait(300);
    const size_t beeps = sounds.size();
    // (A mouse gives every touch the same id: the same id a moment later is another touch.)
    const double ms = platform::engine().clock.platformMs();
    widgets::InfoBubble::onTouch(tbl({{"phase", "began"}, {"x", 5}, {"y", 5}, {"id", 77}}));
    EXPECT_FALSE(t->bubbleOpen());
    t->tap(tbl({{"id", 77}, {"x", 5}, {"y", 5}, {"ms", ms}}));
    wait(400);
    EXPECT_FALSE(t->bubble->isVisible());
    EXPECT_EQ(sounds.size(), beeps) << "silently";
    t->tap(tbl({{"id", 77}, {"x", 5}, {"y", 5}, {"ms", platform::engine().clock.platformMs()}}));
    EXPECT_TRUE(t->bubbleOpen()) << "the next touch opens it again";
    // A tree at the top of the screen: the bubble stays below the screen's top edge.
    t->closeBubble();
    wait(400);
    t->group->setPosition(400, AS().screen.top + 40);
    t->tap();
    ASSERT_TRUE(t->bubbleOpen());
    EXPECT_GE(t->info->bg->contentBounds().yMin, AS().screen.top - 0.5);
    // In a host zoomed out to half and scrolled up, it still stands over the tree, on the screen.
    t->closeBubble();
    wait(400);
    layer->setScale(0.5, 0.5);
    layer->setPosition(0, -300);
    t->group->setPosition(800, 900);
    t->tap();
    ASSERT_TRUE(t->bubbleOpen());
    const auto b = t->info->bg->contentBounds(), tree = t->group->contentBounds();
    EXPECT_LT(b.yMax, tree.yMin + 1) << "above the tree";
    EXPECT_NEAR((b.xMin + b.xMax) / 2, (tree.xMin + tree.xMax) / 2 - (b.xMax - b.xMin) / 4, 1);
    t->group->setPosition(800, 610);
    t->closeBubble();
    wait(400);
    t->tap();
    EXPECT_NEAR(t->info->bg->contentBounds().yMin, AS().screen.top, 1) << "held at the screen's top";
}
