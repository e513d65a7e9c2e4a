// The photo's seasonal themes by date, on the engine's wall clock.
#include "game/uiservices/screencapture.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace sc = util::screencapture;

namespace {

// Local noon of a date as wall seconds.
double noon(int y, int m, int d) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return static_cast<double>(std::mktime(&t));
}

TEST(SeasonalTheme, ShortestRangeInForceWins) {
    struct Case {
        int y, m, d;
        const char* theme;
    } cases[] = {
        {2026, 10, 15, "fall"},    {2026, 12, 1, "winter"},  {2026, 8, 31, "default"},
        {2026, 9, 1, "fall"},      {2026, 11, 30, "fall"},   {2027, 1, 15, "winter"},
        {2026, 12, 20, "winter"},  {2027, 2, 28, "winter"},  {2027, 3, 1, "default"},
        {2028, 2, 29, "default"},  // leap year: the winter range ends on the 28th
        {2028, 2, 28, "winter"},   {2028, 3, 1, "default"},  {2027, 2, 10, "valentine"},
        {2027, 2, 14, "valentine"}, {2027, 2, 15, "winter"}, {2026, 1, 1, "winter"},
        {2026, 6, 15, "default"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        platform::engine().clock.setWallSeconds(noon(c.y, c.m, c.d));
        EXPECT_EQ(sc::getSeasonalTheme().value_or("none"), c.theme);
    }
    platform::engine().reset();
}

TEST(SeasonalTheme, DefaultAndFallAreAsGivenAndIconsFollowTheTheme) {
    const auto* def = sc::findTheme("default");
    const auto* fall = sc::findTheme("fall");
    ASSERT_TRUE(def && fall);
    EXPECT_EQ(def->start.month, 1);
    EXPECT_EQ(def->finish.day, 31);
    EXPECT_EQ(fall->start.month, 9);
    EXPECT_EQ(fall->finish.month, 11);
    EXPECT_EQ(fall->finish.day, 30);
    EXPECT_EQ(sc::getCameraIcon().get("filename").str(), "art/menus/camera.png");
    EXPECT_EQ(sc::getCameraIcon().get("options").get("width").toNumber(), 118);
    platform::engine().clock.setWallSeconds(noon(2026, 10, 2));
    EXPECT_EQ(sc::getCameraIcon(platform::tbl({{"theme", "seasonal"}})).get("filename").str(),
              "art/menus/postcard/camera_fall.png");
    EXPECT_EQ(sc::getCameraIcon(platform::tbl({{"theme", "nosuch"}})).get("filename").str(), "art/menus/camera.png");
    EXPECT_EQ(sc::dayOfYear(2028, {3, 1}), 61);
    EXPECT_EQ(sc::dayOfYear(2027, {3, 1}), 60);
    platform::engine().reset();
}

}  // namespace

namespace {

// Every picture a postcard or a camera button names is one the build makes, at the size the theme
// gives the camera: a missing one would be drawn as a labelled stand-in on the player's photo.
TEST(SeasonalTheme, EveryPictureOfEveryThemeIsShipped) {
    const std::string root = std::string(HW_SOURCE_ASSETS) + "/";
    for (const auto& t : sc::themes()) {
        SCOPED_TRACE(t.name);
        int w = 0, h = 0;
        const std::string icon = t.icon["filename"].toString("");
        ASSERT_TRUE(platform::display::pictureSize(root + icon, w, h)) << icon;
        EXPECT_EQ(w, t.icon["options"]["width"].toNumber());
        EXPECT_EQ(h, t.icon["options"]["height"].toNumber());
        for (const auto& pass : t.layers)
            for (const auto& e : pass)
                for (const auto& img : e.imgs) EXPECT_TRUE(platform::display::pictureSize(root + img, w, h)) << img;
    }
}

}  // namespace
