// The companion watch's requests against a fake watch: a quick care tops up one meter of one of the
// player's eggs for the price the game sets, whatever the watch names; anything else costs nothing.
#include <gtest/gtest.h>

#include "game/addons/addonWatch.h"
#include "game/care/care_senders.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelEgg.h"
#include "game/dialogs/app_fixture.h"
#include "platform/display/display.h"
#include "platform/value/json.h"

namespace {

using platform::tbl;
using platform::Value;

struct WatchTest : testdialogs::AppFixture {
    std::shared_ptr<addons::addonWatch> watch;
    std::vector<Value> synced;
    std::shared_ptr<data::models::modelEgg> egg;
    void SetUp() override {
        AppFixture::SetUp();
        watch = addons::addonWatch::create();
        watch->native.watchIsSupported = [] { return true; };
        watch->native.watchSync = [this](const Value& d) { synced.push_back(d); };
        egg = app->session["egg"].as<data::models::modelEgg>();
        ASSERT_TRUE(egg);
    }
};

TEST_F(WatchTest, AQuickCarePaysTheGamesPriceForAKnownMeterAndEggOnly) {
    const Value costs = addons::addonWatch::careCosts();
    struct Case {
        const char* what;
        Value id;
        const char* attribute;
        double coins;
        bool done;
    } cases[] = {
        {"food", Value(), "food", 1000, true},
        {"clean: all four zones", Value(), "clean", 1000, true},
        {"a meter the game does not know", Value(), "hp", 1000, false},
        {"an egg the player does not have", "NotAnEgg42", "food", 1000, false},
        {"not enough coins", Value(), "mood", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* k : {"food", "mood", "clean1", "clean2", "clean3", "clean4"}) egg->data.set(k, 100);
        user()->data.set("coins", c.coins);
        synced.clear();
        const bool changed =
            watch->onRequest(tbl({{"request", "basicCare"}, {"id", c.id.isNil() ? Value(egg->_id) : c.id}, {"attribute", c.attribute}, {"cost", 0}}));
        EXPECT_EQ(changed, c.done);
        EXPECT_TRUE(synced.empty()) << "the burst goes out a moment later";
        const Value meters = Value(egg->data.table()->shallowCopy());  // before the needs run on
        run(150);
        EXPECT_EQ(synced.size(), 1u) << "the watch hears back either way";
        const double paid = c.coins - user()->getCoins();
        EXPECT_EQ(paid, c.done ? costs[c.attribute].toNumber() : 0);
        if (!c.done) continue;
        if (std::string(c.attribute) == "clean") {
            for (const char* k : {"clean2", "clean3", "clean4"}) EXPECT_EQ(meters[k].toNumber(), meters["clean1"].toNumber());
            EXPECT_GT(meters["clean1"].toNumber(), 100);
        } else {
            EXPECT_EQ(meters[c.attribute].toNumber(), egg->bodydata[c.attribute]["max"].toNumber());
        }
        EXPECT_EQ(synced[0]["coins"]["coins"].toNumber(), user()->getCoins());
    }
}

// A picture's way to the watch and back: the table marks the egg while its file is under way, the
// watch names the egg back by the file, and a full resend sends each egg's last picture again.
TEST_F(WatchTest, TheWatchNamesTheEggOfADeliveredPictureByItsFile) {
    std::vector<std::pair<std::string, std::string>> pictures;
    watch->native.watchSendImage = [&](const std::string& id, const std::string& path) { pictures.emplace_back(id, path); };
    auto picture = platform::display::newGroup(nullptr);
    platform::display::newRect(picture, 0, 0, 60, 80);
    ASSERT_TRUE(watch->sendImage(*picture, egg->_id));
    ASSERT_EQ(pictures.size(), 1u);
    ASSERT_FALSE(synced.empty());
    EXPECT_EQ(synced.back()["fileTransfer"][egg->_id.c_str()], Value(true));
    const std::string file = pictures[0].second.substr(pictures[0].second.rfind('/') + 1);

    synced.clear();
    EXPECT_FALSE(watch->onRequest(tbl({{"request", "fileTransferComplete"}, {"filename", "Stranger.png"}})));
    EXPECT_TRUE(synced.empty());
    EXPECT_TRUE(watch->synchronizedData["fileTransfer"]["Stranger"].isNil()) << "the watch adds no entries";
    const double now = data::models::modelBase::now();
    EXPECT_TRUE(watch->onRequest(tbl({{"request", "fileTransferComplete"}, {"filename", file}})));
    ASSERT_EQ(synced.size(), 1u);
    EXPECT_EQ(synced[0]["fileTransfer"][egg->_id.c_str()], Value(false));
    EXPECT_GE(synced[0]["timestamp"].toNumber(), now + 1);
    EXPECT_LE(synced[0]["timestamp"].toNumber(), now + 2);

    // A full resend: the picture again (no new one is made), within the limit too, and one table.
    synced.clear();
    EXPECT_TRUE(watch->onRequest(tbl({{"request", "needsSync"}})));
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[1], pictures[0]);
    ASSERT_EQ(synced.size(), 1u);
    EXPECT_TRUE(synced[0]["eggs"][egg->_id.c_str()].isTable());
    EXPECT_EQ(synced[0]["fileTransfer"][egg->_id.c_str()], Value(true));
    picture->removeSelf();
}

// An egg event as its sender makes it: the adoption names the house too, a used item carries the
// shelf's item and its definition, the sleep microgame's wake-up names nothing.
Value eggEvent(const std::string& name, const std::shared_ptr<data::models::modelEgg>& egg) {
    Value e = tbl({{"name", name}});
    if (name == "eggWakeupEvent") return e;
    e.set("egg", Value(egg));
    if (name == "evtEggAdopted") e.set("house", Value(data::models::sessionHouse()));
    if (name == "evtItemUsed") {
        const Value item = testcare::shelfItem("fdtangelo");
        e.set("item", item);
        if (auto it = item.as<comps::ItemBase>()) e.set("def", it->def);
    }
    return e;
}

// Loaded, the service sends the quick-care prices a moment later and the eggs on each egg event.
TEST_F(WatchTest, ALoadedWatchHearsThePricesAndEveryEggEvent) {
    const double now = data::models::modelBase::now();
    watch->load();
    EXPECT_TRUE(synced.empty());
    run(150);
    ASSERT_EQ(synced.size(), 1u);
    EXPECT_EQ(platform::jsonEncode(synced[0]["careCosts"]), platform::jsonEncode(addons::addonWatch::careCosts()));
    // Whole seconds of the wall clock: the frames run may carry it past a second's edge.
    EXPECT_GE(synced[0]["timestamp"].toNumber(), now + 1);
    EXPECT_LE(synced[0]["timestamp"].toNumber(), now + 2);
    for (const char* name : addons::addonWatch::kEggEvents) {
        SCOPED_TRACE(name);
        synced.clear();
        egg->data.set("name", name);
        platform::runtime().dispatchEvent(eggEvent(name, egg));
        ASSERT_EQ(synced.size(), 1u);
        EXPECT_EQ(synced[0]["eggs"][egg->_id.c_str()]["name"], Value(name));
    }
}

}  // namespace
