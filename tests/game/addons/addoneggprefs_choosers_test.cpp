// The option choosers: time of day, the adjustment map, minigames, microgames and items.
#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <string>

#include "game/addons/addonEggPrefs.h"
#include "game/addons/addonEnvEffects.h"
#include "game/data/items/dbmanager.h"
#include "game/data/db/DBTypes.h"
#include "game/data/egg_fixture.h"

using namespace platform;
using addons::addonEggPrefs;
using data::models::modelEgg;

namespace {

// Each test gets its own prefs applied to the fixture's manager. Teardown destroys it before the
// base fixture goes, and clears modelUser::B because that override table is static and would
// otherwise reach the next test.
struct ChoosersTest : eggtest::EggFixture {
    std::shared_ptr<addonEggPrefs> prefs;
    void SetUp() override {
        EggFixture::SetUp();
        prefs = addonEggPrefs::apply(mgr);
    }
    void TearDown() override {
        if (prefs) prefs->destroy();
        prefs.reset();
        data::models::modelUser::B = Value();
        EggFixture::TearDown();
    }
    // Seconds of a local time on 14 November 2023 (autumn in the north).
    static double localAt(int hour, int minute) {
        // tm counts years from 1900 and months from 0, so 123 and 10 give November 2023. An isdst
        // of -1 lets mktime work out daylight saving for that date instead of being told.
        std::tm tm{};
        tm.tm_year = 123;
        tm.tm_mon = 10;
        tm.tm_mday = 14;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_isdst = -1;
        return static_cast<double>(std::mktime(&tm));
    }
    // A list with one empty meter, so no other stat can compete for being the lowest.
    static Value meter(const char* stat, bool sweet = false) {
        return arr({tbl({{"stat", stat}, {"value", 0}, {"percent", 0}, {"sweet", sweet}})});
    }
};

}  // namespace

TEST_F(ChoosersTest, TheTimeOfDayTurnsAtSevenAndSix) {
    struct Case {
        int h, m;
        const char* when;
    };
    // Each turn is tested on its last minute before and its first minute after: 18:59 is still day
    // and 19:00 is night. Midnight shows that night runs across the change of date.
    for (const Case& c : {Case{18, 59, "day"}, Case{19, 0, "night"}, Case{5, 59, "night"}, Case{6, 0, "day"}, Case{0, 0, "night"}})
        EXPECT_EQ(addonEggPrefs::getTimeOfDay(localAt(c.h, c.m)), c.when) << c.h << ":" << c.m;
}

TEST_F(ChoosersTest, TheAdjustmentMapTakesTheLaterSourceForAKey) {
    // The day's weather and season of the test's date (the weather of a date is fixed).
    const auto [w, season] = addons::addonEnvEffects::getWeather(localAt(12, 0));
    // Must differ from whatever season getWeather returned, or the entry meant to be ignored would
    // be a matching one.
    const std::string other = season == "summer" ? "winter" : "summer";
    data::models::modelUser::B = tbl({{"DynamicWeights",
                                       tbl({{"season", tbl({{season, tbl({{w, tbl({{"eggbalance", 5}, {"high", 3}})}})},
                                                            {"all", tbl({{w, tbl({{"eggbalance", 7}, {"low", 1}})}})},
                                                            {other, tbl({{w, tbl({{"vuvirezu", 9}})}})}})},
                                            {"timeofday", tbl({{"night", tbl({{"low", -4}})}, {"day", tbl({{"rirevide", 2}})}})}})}});
    // Both 22:00 and 12:00 lie on the date whose weather was read above, so only the time-of-day
    // part differs between the two maps. Sources apply in the order season, "all", time of day:
    // eggbalance goes from 5 to 7, and low from 1 to -4 at night.
    setWall(localAt(22, 0));
    Value night = prefs->buildDynamicWeights(nullptr);
    EXPECT_EQ(night["eggbalance"].toNumber(), 7);
    EXPECT_EQ(night["high"].toNumber(), 3);
    EXPECT_EQ(night["low"].toNumber(), -4) << "replaced, not summed";
    EXPECT_TRUE(night["vuvirezu"].isNil()) << "another season's entry";
    EXPECT_TRUE(night["rirevide"].isNil());
    setWall(localAt(12, 0));
    Value day = prefs->buildDynamicWeights(nullptr);
    EXPECT_EQ(day["low"].toNumber(), 1);
    EXPECT_EQ(day["rirevide"].toNumber(), 2);
}

TEST_F(ChoosersTest, MinigamesFollowTheirStacksAndTheMap) {
    auto egg = newEgg("A");
    std::set<std::string> seen;
    // The pick is random, so it is repeated often enough for each game to turn up. Comparing whole
    // sets also fails on a name that is not listed.
    for (int i = 0; i < 300; ++i) seen.insert(prefs->getMinigame(egg, tbl())["item"].str());
    EXPECT_EQ(seen, (std::set<std::string>{"eggbalance", "rirevide", "dovovazadev", "rorarizariz", "dozodaderidav", "vuvirezu"}));
    // Five dismissals take 75% off a game's weight; a large negative adjustment removes it.
    user->data.set("requests", tbl({{"dismissStack", 0}, {"minigameStacks", tbl({{"eggbalance", 5}})}}));
    Value none = tbl({{"eggbalance", -100}, {"rirevide", -100}, {"dovovazadev", -100}, {"rorarizariz", -100},
                      {"dozodaderidav", -100}});
    for (int i = 0; i < 50; ++i) EXPECT_EQ(prefs->getMinigame(egg, none)["item"].str(), "vuvirezu");
    // With the last game adjusted away there is nothing to draw from, and the answer is nil rather
    // than a fallback game.
    none.set("vuvirezu", -100);
    EXPECT_TRUE(prefs->getMinigame(egg, none).isNil());
    // Disabled games are never asked for.
    data::models::modelUser::B = tbl({{"MINIGAME_ENABLED_SPACE_EGG", false}});
    // The adjustment goes back to 0, so the nil below comes from the flag and not from the weight.
    none.set("vuvirezu", 0);
    EXPECT_TRUE(prefs->getMinigame(egg, none).isNil());
}

TEST_F(ChoosersTest, TheLowestMeterPicksTheKindOfItem) {
    auto egg = newEgg("A");
    egg->data.set("growthStage", 1);
    Value sleep = prefs->getAnyItemForMeters(egg, tbl(), meter("energy"));
    EXPECT_EQ(sleep["item"].str(), "sleep");
    EXPECT_EQ(sleep["category"].str(), "minigame");
    // Repeated because one draw could return the tickle by luck while a combo was still among the
    // options.
    for (int i = 0; i < 30; ++i) {
        Value mood = prefs->getAnyItemForMeters(egg, tbl(), meter("mood"));
        EXPECT_EQ(mood["category"].str(), "microgame");
        EXPECT_EQ(mood["item"].str(), "tickle") << "combos wait for the growth stage";
    }
    // No coins: no cap, so some food is always found.
    user->data.set("coins", 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(prefs->getAnyItemForMeters(egg, tbl(), meter("food"))["category"].str(), "food");
}

// Eyewear is no tracked category (so it may come again); the other four are asked for once a run.
TEST_F(ChoosersTest, ClothingNeverRepeatsACategoryNorAsksForEyesMouthOrStickers) {
    auto egg = newEgg("A");
    egg->data.set("status", "idle");
    user->data.set("coins", 0);
    auto db = comps::dbmanager::instance();
    uint32_t asked = 0;
    using data::db::DBTypes;
    // The bits of the four tracked categories. Both the check and the record of what was asked are
    // masked with them, so a second piece of eyewear does not count as a repeat.
    const uint32_t categories = DBTypes::ACC | DBTypes::HAIR | DBTypes::HAT | DBTypes::ONSIE;
    for (int round = 0; round < 12; ++round) {
        Value c = prefs->getClothing(egg, tbl(), meter("mood"));
        if (c.isNil()) break;
        EXPECT_EQ(c["category"].str(), "clothes");
        auto found = db->loadDatabaseForId(c["item"].str(), "clothes");
        const uint32_t type = static_cast<uint32_t>(found.def["type"].toNumber());
        // Gives back only what the lookup reports as loaded, so the rounds do not pile up loaded
        // databases.
        if (!found.loaded.empty()) db->unload(found.loaded);
        EXPECT_EQ(type & (DBTypes::EYES | DBTypes::MOUTH | DBTypes::STICKER), 0u) << c["item"].str();
        EXPECT_EQ(type & asked & categories, 0u) << "a category asked for before: " << c["item"].str();
        asked |= type & categories;
        // The request has to be activated and then ended before the next round. Without both steps
        // the category would not be recorded, and the chooser would be free to pick it again.
        prefs->activatePreference(egg, c);
        prefs->expirePreference(egg);  // tracked as it ends
    }
}
