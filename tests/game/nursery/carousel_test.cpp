// The carousel's arithmetic without a display: turning to a basket, the dead zone, the drag, the
// flick, the settling and turning tables, the drawing order, and seating eggs from stored slots.
#include <gtest/gtest.h>

#include <cmath>

#include "game/data/nurseryCarousel.h"
#include "game/views/nursery/vNursery.h"
#include "platform/value/value.h"

namespace {

namespace N = game::views::nursery;
using platform::Value;

N::Geometry ring() { return *N::geometryFor("standard", 480, 320); }

TEST(NurseryCarousel, TurningToEachBasketPutsItAtTheFrontWithItsScale) {
    for (int i = 1; i <= 6; ++i) {
        // Baskets stand 60 degrees apart from the ring's rotation, basket 1 first.
        const N::Place p = N::place(ring(), N::rotationForBasket(i) + 60 * (i - 1));
        EXPECT_NEAR(std::fmod(p.rot, 360), 90, 1e-9) << i;
        EXPECT_NEAR(p.x, 480, 1e-9) << i;
        EXPECT_NEAR(p.y, 320 + 98 + 45, 1e-9) << i;  // h50 + 143
        EXPECT_NEAR(p.scale, 1.075, 1e-9) << i;
        EXPECT_TRUE(N::isFront(p.sx, p.sy)) << i;
    }
    // The back of the ring.
    const N::Place back = N::place(ring(), 270);
    EXPECT_NEAR(back.scale, 0.625, 1e-9);
    EXPECT_NEAR(back.y, 320 + 98 - 45, 1e-9);
    EXPECT_FALSE(N::isFront(back.sx, back.sy));
}

TEST(NurseryCarousel, OnlyTheThreeHouseTypesHaveARing) {
    for (const char* t : {"standard", "enchanted", "haunted"}) EXPECT_TRUE(N::geometryFor(t, 480, 320)) << t;
    EXPECT_FALSE(N::geometryFor("expanded", 480, 320));
    EXPECT_FALSE(N::geometryFor("", 480, 320));
}

TEST(NurseryCarousel, TheFrontWindowIsAboutFifteenDegreesEitherSide) {
    EXPECT_TRUE(N::isFront(N::place(ring(), 90 + 14).sx, N::place(ring(), 90 + 14).sy));
    EXPECT_FALSE(N::isFront(N::place(ring(), 90 + 15.5).sx, N::place(ring(), 90 + 15.5).sy));
    EXPECT_FALSE(N::isFront(N::place(ring(), 270).sx, N::place(ring(), 270).sy));
}

TEST(NurseryCarousel, DeadZoneDragAndFlick) {
    // 600 points squared: 24 points do not drag, 24.5 do.
    EXPECT_FALSE(N::leftDeadZone(24, 0));
    EXPECT_FALSE(N::leftDeadZone(17, 17));
    EXPECT_TRUE(N::leftDeadZone(24.5, 0));
    EXPECT_TRUE(N::leftDeadZone(0, -25));
    // One degree per seven points, the front following the finger: 70 points right is -10 degrees.
    EXPECT_DOUBLE_EQ(N::dragRotation(30, 100, 170), 20);
    EXPECT_DOUBLE_EQ(N::dragRotation(30, 100, 100), 30);  // re-anchored: no jump
    // Flick: 20 x (now - mean of the last three samples, newest first).
    std::vector<double> s;
    for (double r : {10.0, 12.0, 15.0, 19.0}) N::pushSample(s, r);
    ASSERT_EQ(s, (std::vector<double>{19, 15, 12}));
    EXPECT_DOUBLE_EQ(N::flickVelocity(19, s), 20 * (19 - 46.0 / 3));
    EXPECT_DOUBLE_EQ(N::flickVelocity(7, {7, 7, 7}), 0);  // no movement in the last frames
    EXPECT_DOUBLE_EQ(N::flickVelocity(7, {}), 0);
}

TEST(NurseryCarousel, CoastingDampsPointNinePerFrameOfThirtyAndAsFarAtOtherRates) {
    EXPECT_NEAR(N::dampOver(1.0 / 30), 0.9, 1e-12);
    // Two frames at 60 fps damp as one at 30.
    EXPECT_NEAR(N::dampOver(1.0 / 60) * N::dampOver(1.0 / 60), 0.9, 1e-12);
    // The distance coasted from 300 degrees a second until at rest (|vx| <= 1) at 30 and 60 fps.
    auto coast = [](double fps) {
        double vx = 300, rot = 0;
        while (std::fabs(vx) > 1) {
            rot += vx / fps;
            vx *= N::dampOver(1 / fps);
        }
        return rot;
    };
    EXPECT_NEAR(coast(60), coast(30), 0.06 * coast(30));
}

TEST(NurseryCarousel, SettleTable) {
    const N::Rows t = N::rowsFrom(N::table()["settleTable"]);
    ASSERT_EQ(t.size(), 11u);
    struct Case {
        double sy;
        std::optional<double> speed;
    };
    const Case cases[] = {{1.2, std::nullopt}, {1.3, std::nullopt}, {1.31, 80},  {1.35, 70}, {1.405, 65},
                          {1.4145, 60},        {1.425, 55},         {1.435, 50}, {1.445, 45}, {1.455, 40},
                          {1.465, 35},         {1.475, 30},         {1.485, 25}, {1.49, std::nullopt},
                          {1.5, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(N::settleSpeed(t, c.sy), c.speed) << c.sy;
    // 20 degrees off the front: 65 degrees a second.
    EXPECT_EQ(N::settleSpeed(t, N::place(ring(), 110).sy), 65);
    // Within 6.6 degrees it stays.
    EXPECT_EQ(N::settleSpeed(t, N::place(ring(), 96).sy), std::nullopt);
}

TEST(NurseryCarousel, TurnTable) {
    const N::Rows back = N::rowsFrom(N::table()["turnTableBack"]);
    const N::Rows front = N::rowsFrom(N::table()["turnTableFront"]);
    ASSERT_EQ(back.size(), 18u);
    ASSERT_EQ(front.size(), 16u);
    struct Case {
        double sx, sy;
        bool ownedEmpty;
        std::optional<double> vx;
    };
    const Case cases[] = {
        {0.5, -1.49, false, (1.85 - 0.5) * 300},
        {-0.5, -1.42, false, -(2.13 - 0.5) * 300},  // no row between -1.43 and -1.41
        {1.0, 0, false, (2.4 - 1.0) * 300},
        {1.0, 0.01, false, std::nullopt},  // any basket in the front half is acted on
        {0.2, 1.45, true, (0.6 - 0.2) * 300},  // an empty owned basket still turns at 1.45
        {0.2, 1.46, true, std::nullopt},       // and not at 1.46
        {-0.2, 1.3, true, -(1.2 - 0.2) * 300},
    };
    for (const auto& c : cases) {
        const auto v = N::turnVelocity(back, front, c.sx, c.sy, c.ownedEmpty);
        ASSERT_EQ(v.has_value(), c.vx.has_value()) << c.sy;
        if (v) {
            EXPECT_NEAR(*v, *c.vx, 1e-9) << c.sy;
        }
    }
}

TEST(NurseryCarousel, DrawingOrderIsByHeightAndTheHigherNumberBehindOnEqualHeight) {
    EXPECT_EQ(N::drawOrder({{1, 30}, {2, 10}, {3, 20}}), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(N::drawOrder({{1, 10}, {2, 10}}), (std::vector<int>{2, 1}));
    EXPECT_EQ(N::drawOrder({{4, 5}, {5, 5}, {6, 5}}), (std::vector<int>{6, 5, 4}));
}

TEST(NurseryCarousel, RowsThatAreNotTwoNumbersAreLeftOut) {
    const Value list = platform::arr({platform::arr({1.35, 80}), Value("x"), platform::arr({1.4, Value("70")}),
                                      platform::arr({1.41, 65})});
    EXPECT_EQ(N::rowsFrom(list), (N::Rows{{1.35, 80}, {1.41, 65}}));
    EXPECT_TRUE(N::rowsFrom(Value()).empty());
}

TEST(NurseryBaskets, StoredSlots) {
    struct Case {
        Value slot;
        int basket;
    };
    const Case cases[] = {{Value(2), 2},   {Value(), 1},      {platform::arr({3, 5}), 3}, {Value(0), 0},
                          {Value(7), 0},   {Value(-1), 0},    {Value(2.5), 0},            {Value("2"), 0},
                          {platform::arr({}), 1}, {platform::arr({9}), 0}};
    for (const auto& c : cases) { EXPECT_EQ(N::storedSlot(c.slot), c.basket) << c.slot.describe(); }
}

TEST(NurseryBaskets, BadSlotsAndSecondEggsGoToTheFirstFreeOwnedBasketElseStayOut) {
    const std::vector<bool> owned = {true, true, true, false, false, false};
    // A valid later egg keeps its basket; the bad ones fill the free owned baskets in order.
    EXPECT_EQ(N::seatEggs({Value(9), Value(1), Value(1), Value(2)}, owned), (std::vector<int>{3, 1, 0, 2}));
    EXPECT_EQ(N::seatEggs({Value(2), Value(2)}, owned), (std::vector<int>{2, 1}));
    // An egg in a basket for sale stays where it was stored.
    EXPECT_EQ(N::seatEggs({Value(5)}, owned), (std::vector<int>{5}));
    // Nothing owned is free: it stays out.
    EXPECT_EQ(N::seatEggs({Value(1), Value(2), Value(3), Value("x")}, owned), (std::vector<int>{1, 2, 3, 0}));
}

TEST(NurseryFaults, AReferralEggExpiresOnlyByTimeForward) {
    const double day = 86400;
    EXPECT_FALSE(N::referralExpired(1000, 1000, 3 * day));
    EXPECT_TRUE(N::referralExpired(1000 + 3 * day + 1, 1000, 3 * day));
    // The clock set back far before the egg was made: still fresh.
    EXPECT_FALSE(N::referralExpired(1000 - 10 * day, 1000, 3 * day));
}

TEST(NurseryFaults, AFailedDeleteJoinsTheRetryListOnce) {
    Value list;
    const Value a = platform::tbl({{"UN", "ann"}, {"CEID", "e1"}, {"localUser", "me"}});
    EXPECT_TRUE(N::appendDeleteRequest(list, a));
    for (int i = 0; i < 5; ++i) { EXPECT_FALSE(N::appendDeleteRequest(list, platform::tbl({{"UN", "ann"}, {"CEID", "e1"}}))); }
    EXPECT_TRUE(N::appendDeleteRequest(list, platform::tbl({{"UN", "ann"}, {"CEID", "e2"}})));
    EXPECT_TRUE(N::appendDeleteRequest(list, platform::tbl({{"UN", "bob"}, {"CEID", "e1"}})));
    EXPECT_EQ(list.length(), 3u);
}

TEST(NurseryEvents, TimeoutCountdownText) {
    struct Case {
        double remaining;
        const char* text;
    };
    const Case cases[] = {{305, "5:05"}, {59, "0:59"}, {0, "0:00"}, {-12, "0:00"}, {3725, "62:05"}, {59.7, "0:59"}};
    for (const auto& c : cases) EXPECT_EQ(game::views::vNursery::timeoutText(c.remaining), c.text) << c.remaining;
}

TEST(NurseryData, RequestRoomsClutterAndSoundsAsGiven) {
    const Value rooms = N::table()["requestRooms"];
    const std::pair<const char*, const char*> given[] = {{"minigame", "playroom"}, {"microgame", "playroom"},
                                                        {"food", "kitchen"},      {"hygene", "bathroom"},
                                                        {"books", "playroom"},    {"clothes", "wardrobe"}};
    for (const auto& [kind, room] : given) EXPECT_EQ(rooms[kind]["default"].toString(), room) << kind;
    EXPECT_TRUE(rooms["medicine"].isNil());
    EXPECT_TRUE(rooms["riskyrequest"].isNil());
    const Value clutter = N::table()["clutter"];
    for (const char* set : {"normal", "cute", "dark", "nerdy", "pretty", "athletic", "sickness"}) {
        ASSERT_EQ(clutter[set].length(), 3u) << set;
    }
    EXPECT_EQ(clutter["normal"][1].toString(), "art/props/clutter/clutter_cool_1.png");
    EXPECT_EQ(clutter["sickness"][3].toString(), "art/props/clutter/clutter_sickness_3.png");
    const Value sounds = N::table()["inGameSounds"];
    ASSERT_EQ(sounds.length(), 116u);
    EXPECT_EQ(sounds[1].toString(), "meter_balls");
    EXPECT_EQ(sounds[116].toString(), "sparkle_03");
}

}  // namespace
