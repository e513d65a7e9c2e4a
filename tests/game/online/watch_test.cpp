// The companion watch's requests against a fake watch: a quick care tops up one meter of one of the
// player's eggs for the price the game sets, whatever the watch names; anything else costs nothing.
#include <gtest/gtest.h>

#include "game/addons/addonWatch.h"
#include "game/data/models/modelEgg.h"
#include "game/dialogs/app_fixture.h"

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
        EXPECT_EQ(synced.size(), 1u) << "the watch hears back either way";
        const double paid = c.coins - user()->getCoins();
        EXPECT_EQ(paid, c.done ? costs[c.attribute].toNumber() : 0);
        if (!c.done) continue;
        if (std::string(c.attribute) == "clean") {
            for (const char* k : {"clean2", "clean3", "clean4"}) EXPECT_EQ(egg->data[k].toNumber(), egg->data["clean1"].toNumber());
            EXPECT_GT(egg->data["clean1"].toNumber(), 100);
        } else {
            EXPECT_EQ(egg->data[c.attribute].toNumber(), egg->bodydata[c.attribute]["max"].toNumber());
        }
        EXPECT_EQ(synced[0]["coins"]["coins"].toNumber(), user()->getCoins());
    }
}

}  // namespace
