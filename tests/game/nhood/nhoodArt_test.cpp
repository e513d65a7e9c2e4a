// The neighbourhood's art choice as tables: months, states, moon phases and the fallbacks to the
// standard type; the scroll limits; the dock picture's list.
#include <gtest/gtest.h>

#include "framework/Lumarind/log_capture.h"
#include "game/data/HouseData.h"
#include "game/data/moonPhases.h"
#include "game/views/nhood/nhoodArt.h"
#include "platform/app/cli.h"
#include "platform/value/json.h"

namespace {

using platform::Value;
namespace art = game::views::nhoodArt;

// The standard type is what the others fall back to, so the lookups that can fall back take S() as
// their second argument.
Value S() { return data::HouseData::getType("standard"); }
Value T(const char* t) { return data::HouseData::getType(t); }
Value json(const char* text) { return platform::jsonDecode(text); }

TEST(NhoodArt, IslandsDecorationsAndStationDetailsByMonth) {
    struct Case {
        const char* month;
        const char* island;
        const char* detail2;
        const char* station1;
    };
    // The months cover each set of art: m12 and m02 winter, m03 spring, m11 fall, and m07 the
    // plain files without a suffix. The station detail changes in the winter months alone.
    const Case cases[] = {
        {"m02", "island_winter.png", "details_2_winter.png", "feral_rock_1_winter"},
        {"m03", "island_spring.png", "details_2_spring.png", "feral_rock_1"},
        {"m07", "island.png", "details_2.png", "feral_rock_1"},
        {"m11", "island_fall.png", "details_2_fall.png", "feral_rock_1"},
        {"m12", "island_winter.png", "details_2_winter.png", "feral_rock_1_winter"},
    };
    for (const auto& c : cases) {
        // The castle has no islands of its own: the standard island of the month.
        EXPECT_EQ(art::houseBackground(T("enchanted"), S(), c.month).img, std::string("art/neighborhood/houses/mushroom/") + c.island)
            << c.month;
        EXPECT_EQ(art::houseDetails(T("enchanted"), S(), c.month, 2).img, std::string("art/neighborhood/houses/enchanted/") + c.detail2)
            << c.month;
        // Frame and sheet have to change together, because the winter frame belongs to the winter
        // sheet; the expected sheet is therefore derived from the expected frame's name.
        Value st = art::stationDetails(T("haunted"), S(), c.month, 1);
        EXPECT_EQ(st["frame"].toString(), c.station1) << c.month;
        EXPECT_EQ(st["sheet"].toString(), std::string(c.station1).find("winter") != std::string::npos
                                              ? "art/backyard/backyard_winter.png" : "art/backyard/backyard.png");
    }
}

TEST(NhoodArt, HousePictureFallsBackByStateThenToTheStandardType) {
    const Value std_ = S();
    // Three incomplete types, one for each turn of the search: bare has a normal picture but no
    // locked one, empty has no state at all, and noMonth has a locked record without July. The
    // first two move on, to the type's own normal and to the standard house, but a record that
    // exists ends the search, so noMonth gives an empty path.
    const Value bare = json(R"({"normal": {"houses": {"m07": {"img": "art/x/normal.png", "offsetX": 1, "offsetY": 2}}}})");
    const Value empty = json(R"({"index": 9})");
    const Value noMonth = json(R"({"locked": {"houses": {"m01": {"img": "art/x/jan.png"}}}})");
    struct Case {
        Value type;
        const char* state;
        const char* want;
    } cases[] = {
        {T("enchanted"), "locked", "art/neighborhood/houses/enchanted/house_locked.png"},
        {T("enchanted"), "normal", "art/neighborhood/houses/enchanted/house.png"},
        {T("enchanted"), "new", "art/neighborhood/houses/enchanted/house.png"},   // no record: the type's normal
        {bare, "locked", "art/x/normal.png"},                                       // the type's normal
        {empty, "normal", "art/neighborhood/houses/mushroom/house.png"},           // the standard's
        {noMonth, "locked", ""},  // a record without the month is not passed over
    };
    for (const auto& c : cases) EXPECT_EQ(art::houseImage(c.type, std_, c.state, "m07").img, c.want) << c.state << " " << c.want;
    const auto h = art::houseImage(bare, std_, "normal", "m07");
    EXPECT_TRUE(h.hasOffsets);
    EXPECT_EQ(h.offsetY, 2);
}

TEST(NhoodArt, AMissingBuildingRecordFallsBackToTheStandardOneWithALogLine) {
    LogCapture log;
    // The capture and the level are in place before the lookups, since the line searched for below
    // is written while building() falls back for zaruStore.
    Log::debugLevel = Log::LEVEL_INFO;
    const Value damaged = json(R"({"nHoodBuildings": {"mailBox": {"m07": {"img": "art/x/mail.png"}}}})");
    EXPECT_EQ(art::building(damaged, S(), "mailBox", "m07").img, "art/x/mail.png");
    EXPECT_EQ(art::building(damaged, S(), "zaruStore", "m07").img, "art/neighborhood/houses/mushroom/store.png");
    EXPECT_EQ(art::nestaraDock(damaged, S(), "m01", true).img, "art/neighborhood/houses/mushroom/nestara_dock_visiting_winter.png");
    bool logged = false;
    for (const auto& l : log.lines) logged = logged || l.find("no zaruStore picture") != std::string::npos;
    EXPECT_TRUE(logged);
    // Neither has it: nothing to draw, no crash.
    EXPECT_FALSE(art::building(damaged, json("{}"), "backyard", "m07"));
}

TEST(NhoodArt, MoonByPhaseAndWindowUpToItsLastSecond) {
    // The window runs from 1000 to 44200 with its end excluded: 44199 still gives normal, 44200
    // gives locked. A normal moon needs both the full phase and a window holding the moment, so t
    // 5000 is locked without a window, and also with one when the phase is first.
    const std::pair<double, double> window{1000, 1000 + 12 * 3600};
    struct Case {
        double t;
        const char* phase;
        bool inWindow;
        const char* state;
    } cases[] = {
        {1000, "full", true, "normal"},
        {window.second - 1, "full", true, "normal"},
        {window.second, "full", true, "locked"},  // the window's end second: the locked moon
        {5000, "full", false, "locked"},
        {5000, "first", true, "locked"},
    };
    for (const auto& c : cases) {
        auto w = c.inWindow ? std::optional<std::pair<double, double>>(window) : std::nullopt;
        EXPECT_EQ(art::moonState(c.t, c.phase, w), c.state) << c.t;
    }
    // Types differ in the moons they have: standard has a picture for normal and none for locked,
    // so a caller must accept an empty result, while haunted has one for locked.
    EXPECT_EQ(art::houseMoon(S(), "normal", "m07").img, "art/neighborhood/moon_full.png");
    EXPECT_FALSE(art::houseMoon(S(), "locked", "m07")) << "the standard house has no locked moon";
    EXPECT_EQ(art::houseMoon(T("haunted"), "locked", "m07").img, "art/neighborhood/moon.png");
    // From the table: 22:00 of the full moon of 29 July 2026 is in its window; noon is not.
    double night = 0, noon = 0;
    ASSERT_TRUE(platform::app::parseLocalIsoTime("2026-07-29T22:00:00", night));
    ASSERT_TRUE(platform::app::parseLocalIsoTime("2026-07-29T12:00:00", noon));
    EXPECT_EQ(art::moonStateAt(night), "normal");
    EXPECT_EQ(art::moonStateAt(noon), "locked");
}

TEST(NhoodArt, TimeOfDayScrollLimitsCloudsAndTheDockList) {
    // Day starts exactly at 06:00:00 and ends before 19:00:00; each limit is tried one second
    // before it and right on it.
    struct Tod {
        const char* at;
        const char* want;
    } tods[] = {{"2026-07-29T05:59:59", "night"}, {"2026-07-29T06:00:00", "day"}, {"2026-07-29T18:59:59", "day"},
                {"2026-07-29T19:00:00", "night"}};
    for (const auto& t : tods) {
        double s = 0;
        ASSERT_TRUE(platform::app::parseLocalIsoTime(t.at, s));
        EXPECT_EQ(art::timeOfDay(s), t.want) << t.at;
    }
    // At zoom 1 from island 1 centred to island 2 centred; narrower than the screen: the seam held.
    EXPECT_EQ(art::bounds(480, 1, 900), (std::pair<double, double>{480, -420}));
    // Above, the second limit is 480 - 900 = -420. Here both limits come out at 280, which leaves
    // nothing to scroll.
    EXPECT_EQ(art::bounds(480, 0.5, 400), (std::pair<double, double>{280, 280}));
    EXPECT_FALSE(art::cloudsIn(S(), "m01"));
    EXPECT_TRUE(art::cloudsIn(S(), "m07"));
    // The type passed in is left out and the rest keep the order enchanted, haunted, standard.
    // Whole vectors are compared, so a change of order fails too.
    EXPECT_EQ(art::dockTypes(data::HouseData::HTYPES(), "standard"), (std::vector<std::string>{"enchanted", "haunted"}));
    EXPECT_EQ(art::dockTypes(data::HouseData::HTYPES(), "enchanted"), (std::vector<std::string>{"haunted", "standard"}));
    EXPECT_EQ(art::dockTypes(data::HouseData::HTYPES(), "haunted"), (std::vector<std::string>{"enchanted", "standard"}));
}

}  // namespace
