// The dares: rewards by egg type, draws within a range of levels, display records.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/data/RiskyRequestData.h"
#include "game/data/egg_fixture.h"
#include "game/util/l10n.h"
#include "platform/core/modules.h"

using namespace platform;
namespace rr = data::RiskyRequestData;

namespace {

// Resets the dare table before and after each test, because DisplayRecords writes into a map that
// the table itself holds. English is loaded and selected in SetUp since the display records carry
// translated text.
struct RiskyRequestDataTest : eggtest::EggFixture {
    void SetUp() override {
        EggFixture::SetUp();
        util::l10n::load("en");
        util::l10n::setLanguage("en");
        rr::reset();
    }
    void TearDown() override {
        rr::reset();
        util::l10n::reset();
        EggFixture::TearDown();
    }
    static std::set<std::string> names(const char* level) {
        std::set<std::string> out;
        Value list = rr::dares(level);
        // Value lists count from 1, so the loop includes length() itself and starting at 0 would
        // miss the last dare.
        for (size_t i = 1; i <= list.length(); ++i) out.insert(list[static_cast<int>(i)]["name"].str());
        return out;
    }
};

}  // namespace

TEST_F(RiskyRequestDataTest, TheSixFirstLowDaresPayByEggType) {
    const char* six[] = {"skateboard", "crafts", "littleleague", "beach", "antfarm", "bakesale"};
    // Only the first six places are fixed; the list may grow behind them. The C++ array counts
    // from 0 and the Value list from 1, so six[0] is compared with low[1].
    Value low = rr::dares("low");
    ASSERT_GE(low.length(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(low[i + 1]["name"].str(), six[i]);
        struct Case {
            const char* type;
            double coins;
        };
        // The reward follows the egg type alone for these six: a golden egg gets 500 coins for
        // "skateboard" and for "bakesale" alike.
        for (const Case& c : {Case{"golden", 500}, Case{"normal", 15}, Case{"shadow", 300}, Case{"galaxy", 100}}) {
            Value r = rr::rewardFor(six[i], c.type);
            EXPECT_EQ(r["kind"].str(), "coins");
            EXPECT_EQ(r["coins"].toNumber(), c.coins) << six[i] << " " << c.type;
        }
    }
    EXPECT_TRUE(rr::rewardFor("nonesuch", "normal").isNil());
    EXPECT_EQ(rr::levelOf("skydive"), "high");
    EXPECT_EQ(rr::levelOf("nonesuch"), "");
}

TEST_F(RiskyRequestDataTest, DrawsStayWithinTheirRange) {
    struct Case {
        const char* lo;
        const char* hi;
        // A set of pointers is ordered by address and not by text. That does no harm here, because
        // the levels are only walked through and not looked up.
        std::set<const char*> levels;
    };
    const Case cases[] = {{"low", "high", {"low", "medium", "high"}}, {"medium", "high", {"medium", "high"}},
                          {"high", "high", {"high"}}, {"low", "low", {"low"}}};
    for (const auto& c : cases) {
        std::set<std::string> allowed;
        for (const char* l : c.levels)
            for (const auto& n : names(l)) allowed.insert(n);
        // Each draw has to be in the union of the lists of its range. For "medium" to "high" that
        // is the medium and the high names, so a dare listed only under low fails the check.
        for (int i = 0; i < 100; ++i) {
            const std::string d = rr::getRandomRequest(c.lo, c.hi);
            EXPECT_TRUE(allowed.count(d)) << c.lo << "-" << c.hi << " drew " << d;
        }
    }
    // A range that selects no list gives no dare.
    EXPECT_EQ(rr::getRandomRequest("high", "low"), "");
    // A level name that does not exist gives the empty string too, and does not widen the range to
    // all lists.
    EXPECT_EQ(rr::getRandomRequest("extreme", "extreme"), "");
}

TEST_F(RiskyRequestDataTest, DisplayRecords) {
    Value info = rr::getRequestInfoByName("skateboard");
    ASSERT_TRUE(info.isTable());
    EXPECT_EQ(info["risk"].str(), "low");
    EXPECT_EQ(info["requestImage"].str(), "art/menus/preference/request_skateboard.png");
    EXPECT_EQ(info["successImage"], info["requestImage"]);
    EXPECT_EQ(info["failureImage"].str(), "art/menus/preference/failure_skateboard.png");
    // Compares against the key and not the wording, so the English text can be edited freely while
    // a missing translation is still noticed.
    EXPECT_NE(info["requestText"].str(), "RISKYREQUEST_SKATEBOARD") << "English text for the key";
    // The record's reward is the table's own map.
    info["reward"].set("probe", 1);
    // The probe shows up in a second look-up, so a caller that changes a reward changes it for
    // later callers as well.
    EXPECT_EQ(rr::getRequestInfoByName("skateboard")["reward"]["probe"].toNumber(), 1);
    EXPECT_TRUE(rr::getRequestInfoByName("nonesuch").isNil());
    std::set<std::string> feral;
    for (int i = 0; i < 50; ++i) {
        Value f = rr::getRequestInfoByName("feral");
        EXPECT_TRUE(f["requestImage"].isNil());
        const std::string img = f["failureImage"].str();
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(img.rfind("art/menus/preference/failure_", 0), 0u);
        feral.insert(img);
    }
    // Two different pictures in fifty calls are enough. Even with just two equally likely
    // pictures, fifty equal draws would have a chance of 1 in 2^49.
    EXPECT_GT(feral.size(), 1u) << "each call draws anew";
}
