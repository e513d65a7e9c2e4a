// The item information popup's rules that need no screen: fitting, the maneggquin placement, the
// attribute meter, the stamps, prices, the countdown, the counter's pace and the shake.
#include <gtest/gtest.h>

#include "game/data/iteminfoRules.h"

namespace {

using platform::tbl;
using platform::Value;
namespace rules = popups::iteminfoRules;

TEST(ItemInfoRules, ShrinkToFitNeverEnlargesAndTheLargerOvershootDecides) {
    // The side with the larger overshoot in points sets the scale. For 400 x 200 in 166 x 157 the
    // overshoots are 234 and 43, so the width decides and the scale is 166 / 400 = 0.415. In the
    // tie both are 34 and the height's 157 / 191, about 0.822, is also the smaller of the two
    // scales. A zero width or box width gives 1, not a division by zero.
    struct Case {
        double w, h, W, H, scale;
        const char* what;
    } cases[] = {
        {100, 50, 166, 157, 1, "fits: unscaled"},
        {332, 100, 166, 157, 0.5, "too wide"},
        {100, 314, 166, 157, 0.5, "too tall"},
        {400, 200, 166, 157, 166.0 / 400, "both: the width exceeds by more"},
        {200, 400, 166, 157, 157.0 / 400, "both: the height exceeds by more"},
        {200, 191, 166, 157, 157.0 / 191, "both exceed by 34: the height decides the tie"},
        {0, 50, 166, 157, 1, "no width: left alone"},
        {50, 50, 0, 157, 1, "no box: left alone"},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(rules::shrinkToFit(c.w, c.h, c.W, c.H), c.scale) << c.what;
}

TEST(ItemInfoRules, APieceOnTheManeggquinTakesPlacementOverDefinition) {
    // Offsets are the piece's own plus the slot's, times 0.589473, times the piece's scale, times
    // one half. With dx 10 and scale 2 that makes 10 x 0.589473 x 2 x 0.5 = 5.89473. The result's
    // scale leaves out the half. When a placement is given, the definition's offsets, scale and
    // rotation are ignored and not mixed in.
    struct Case {
        Value placement, def;
        double fx, fy;
        double dx, y, angle, scale;
        const char* what;
    } cases[] = {
        {Value(), Value(tbl({})), 0, 0, 0, -50, 0, 0.589473, "nothing given: centred on top"},
        {Value(), tbl({{"dx", 10}, {"dy", 20}, {"scale", 2}, {"rot", 15}}), 0, 0, 10 * 0.589473 * 2 * 0.5,
         20 * 0.589473 * 2 * 0.5 - 50, 15, 2 * 0.589473, "the definition's"},
        {tbl({{"x", 4}, {"y", 6}, {"scale", 1}, {"angle", -5}}), tbl({{"dx", 10}, {"dy", 20}, {"scale", 2}, {"rot", 15}}), 2, 4,
         (4 + 2) * 0.589473 * 0.5, (6 + 4) * 0.589473 * 0.5 - 50, -5, 0.589473, "the placement wins, slot offsets add"},
    };
    for (const auto& c : cases) {
        // The last two arguments are the maneggquin's scale and a height. Half the height is taken
        // from y, which gives the -50 in every case.
        auto p = rules::propPlacement(c.placement, c.def, c.fx, c.fy, 1, 100);
        EXPECT_NEAR(p.dx, c.dx, 1e-9) << c.what;
        EXPECT_NEAR(p.y, c.y, 1e-9) << c.what;
        EXPECT_DOUBLE_EQ(p.angle, c.angle) << c.what;
        EXPECT_NEAR(p.scale, c.scale, 1e-12) << c.what;
    }
    // The maneggquin's own scale multiplies.
    EXPECT_NEAR(rules::propPlacement(Value(), tbl({}), 0, 0, 0.5, 0).scale, 0.5 * 0.589473, 1e-12);
}

TEST(ItemInfoRules, TheMeterShowsTheStrongestAttributeByItsThresholds) {
    // The level is one more than the number of thresholds the value exceeds. With 5, 20 and 40, a
    // value of 5 gives 1, 10 gives 2, 30 gives 3 and 50 gives 4. Clean has a much coarser scale
    // than the other three.
    Value scales = tbl({{"food", platform::arr({5, 20, 40})},
                        {"mood", platform::arr({5, 20, 40})},
                        {"energy", platform::arr({5, 20, 40})},
                        {"clean", platform::arr({1000, 20000, 50000})}});
    struct Case {
        Value def;
        const char* table;
        const char* attribute;
        const char* color;
        int level;
        const char* what;
    } cases[] = {
        {tbl({{"clean", 600}, {"uses", 5}}), "hygene", "clean", "green", 4, "600 with uses is measured at 60000: above every threshold"},
        {tbl({{"food", 10}, {"mood", 50}}), "food", "food", "green", 2, "a food item measures only food"},
        {tbl({{"food", 10}, {"mood", 50}}), "toys", "mood", "green", 4, "other tables: the highest level leads"},
        {tbl({{"mood", -30}}), "toys", "mood", "red", 3, "a loss is red, measured by its size"},
        {tbl({{"food", 5}}), "food", "food", "green", 1, "a threshold equal to the value holds it"},
        {tbl({{"food", 20}, {"energy", 20}}), "toys", "food", "green", 2, "equal levels: the earlier attribute"},
        {tbl({}), "toys", "", "", 0, "no attribute: an empty meter"},
    };
    for (const auto& c : cases) {
        auto m = rules::attributeMeter(c.def, c.table, scales);
        EXPECT_EQ(m.attribute, c.attribute) << c.what;
        EXPECT_EQ(m.level, c.level) << c.what;
        // An empty meter has no level, and its colour is not checked.
        if (c.level) {
            EXPECT_EQ(m.color, c.color) << c.what;
        }
    }
    // The meter has four icons: level 3 fills three in the loss colour and leaves the last one
    // gray.
    auto icons = rules::attributeMeter(tbl({{"mood", -30}}), "toys", scales).icons();
    EXPECT_EQ(icons, (std::vector<std::string>{"art/menus/meter/icon_mood_red.png", "art/menus/meter/icon_mood_red.png",
                                               "art/menus/meter/icon_mood_red.png", "art/menus/meter/icon_mood_gray.png"}));
    // The attribute is called clean, but its picture file says cleanliness, so the name can't be
    // built from the attribute alone.
    EXPECT_EQ(rules::attributeMeter(tbl({{"clean", 1}}), "hygene", scales).icons()[0], "art/menus/meter/icon_cleanliness_green.png");
    EXPECT_TRUE(rules::attributeMeter(tbl({}), "toys", scales).icons().empty());
}

TEST(ItemInfoRules, StampsAreTheTwoHeaviestWeights) {
    // Weights are ranked by absolute value, so -0.5 comes before 0.2. Presence is what counts, so
    // a weight of 0 still earns a stamp. On a tie the rules' own list decides: pretty comes before
    // cute although the case names cute first.
    struct Case {
        Value person;
        std::vector<std::string> stamps;
        const char* what;
    } cases[] = {
        {tbl({{"cute", 0.2}, {"dark", -0.5}}), {"stamp_dark", "stamp_cute"}, "the weight's size decides"},
        {tbl({{"cute", 0.2}, {"dark", -0.5}, {"nerdy", 0.3}}), {"stamp_dark", "stamp_nerdy"}, "three weights: two stamps"},
        {tbl({{"nerdy", 0}}), {"stamp_nerdy"}, "a zero weight is present"},
        {tbl({{"cute", 0.4}, {"pretty", 0.4}}), {"stamp_pretty", "stamp_cute"}, "equal weights keep the list order"},
        {Value(), {}, "no weights"},
    };
    for (const auto& c : cases) {
        auto got = rules::personalityStamps(c.person);
        std::vector<std::string> want;
        for (const auto& s : c.stamps) want.push_back("art/particles/stamps/" + s + ".png");
        EXPECT_EQ(got, want) << c.what;
    }
}

TEST(ItemInfoRules, UnitPricesCountdownsAndLabels) {
    // The sale price counts only while the sale flag is set. Charms are chosen by the field being
    // present, so 0 charms wins over a cost of 40. An item without any price comes out at 1000000
    // and not as free.
    struct Price {
        Value def;
        bool sale;
        double amount;
        bool charms;
        const char* what;
    } prices[] = {
        {tbl({{"cost", 40}, {"salePrice", 30}}), true, 30, false, "sale price during a sale"},
        {tbl({{"cost", 40}, {"salePrice", 30}}), false, 40, false, "regular price outside it"},
        {tbl({{"charms", 0}, {"cost", 40}}), false, 0, true, "a charm price, even 0, is in charms"},
        {tbl({}), false, 1000000, false, "no price at all"},
    };
    for (const auto& c : prices) {
        auto p = rules::unitPrice(c.def, c.sale);
        EXPECT_EQ(p.amount, c.amount) << c.what;
        EXPECT_EQ(p.charms, c.charms) << c.what;
    }
    // The countdown's texts, in each language: Localiser.TheScenesOwnWordsAreTheLanguagesWords.
    // The counter: 1 ms, then 500 / k.
    EXPECT_EQ(rules::counterDelay(0), 1);
    // The wait shrinks with each step of a held button: 500 ms, then 250, then about 167.
    EXPECT_EQ(rules::counterDelay(1), 500);
    EXPECT_EQ(rules::counterDelay(2), 250);
    EXPECT_NEAR(rules::counterDelay(3), 166.667, 1e-3);
    // The shake: three periods of 167 ms, 10 points each way, back on the line after.
    EXPECT_NEAR(rules::shakeOffset(167.0 / 4), 10, 1e-9);
    // Three quarters of a period is 125.25 ms, the first swing to the other side.
    EXPECT_NEAR(rules::shakeOffset(167.0 * 3 / 4), -10, 1e-9);
    EXPECT_NEAR(rules::shakeOffset(167.0 * 2 + 167.0 / 4), 10, 1e-9);
    // 501 is the end of the third period. The comparison is exact, so the offset must be a true
    // zero there and not a tiny rest of the wave that would leave the row off its line.
    EXPECT_EQ(rules::shakeOffset(501), 0);
    // Days and badges.
    EXPECT_EQ(rules::daysLabel(1).key, "INVITE_OVERLAY_DAY_REMAINING");
    // Two days left is the last count shown in red.
    EXPECT_TRUE(rules::daysLabel(2).red);
    EXPECT_FALSE(rules::daysLabel(3).red);
    EXPECT_EQ(rules::daysLabel(99).key, "INVITE_OVERLAY_DAYS_REMAINING");
    // The badge shows real numbers until they grow too long, then "99+" at size 25. With the first
    // argument false there is no text, whatever the count.
    EXPECT_EQ(rules::countBadge(true, 150).text, "99+");
    EXPECT_EQ(rules::countBadge(true, 150).size, 25);
    EXPECT_EQ(rules::countBadge(true, 7).text, "7");
    EXPECT_EQ(rules::countBadge(false, 7).text, "");
}

}  // namespace
