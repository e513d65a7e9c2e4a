// The opening flight's gallery row run as a player would run the game
// (tools/scripts/intro_gallery.json): the scene's frame step on the runner's virtual clock, its one
// "camerapathdone" just after the path's end, and the island at rest drawn island, egg, leaf,
// grass, over the day sky, with the space sky faded out and the passed clouds gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/run/hatchwell_process.h"
#include "platform/core/files.h"
#include "platform/value/json.h"

namespace {

class HatchwellIntroGallery : public hwrun::HatchwellProcess {};

TEST_F(HatchwellIntroGallery, TheFlightEndsAtRestBeforeTheEggsIsland) {
    std::filesystem::copy_file(std::string(HW_SOURCE_DIR) + "/tools/scripts/intro_gallery.json", path("gallery.json"));
    setenv("HW_ENV", "dev", 1);
    setenv("HW_GALLERY", "on", 1);
    hwrun::Result r = run({"--headless", "--data-dir", path("data"), "--script", path("gallery.json")});
    unsetenv("HW_ENV");
    unsetenv("HW_GALLERY");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string log = r.out + r.err;
    const std::string event = "intro gallery: camerapathdone at scene time ";
    const size_t at = log.find(event);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(log.find(event, at + 1), std::string::npos) << "raised once";
    const double t = std::stod(log.substr(at + event.size(), 12));
    EXPECT_GT(t, 15.17);
    EXPECT_LT(t, 15.17 + 0.034) << "on the first frame after the path's end";
    EXPECT_NE(log.find("0 stand-ins drawn"), std::string::npos);
    for (const char* shot : {"intro_0s_space.png", "intro_3.5s_push.png", "intro_8.5s_clouds.png", "intro_12s_island.png",
                             "intro_15.3s_rest.png"})
        EXPECT_TRUE(std::filesystem::exists(path(shot))) << shot;
    std::string text;
    ASSERT_TRUE(platform::readFile(path("intro_rest_tree.json"), text));
    const platform::Value tree = platform::jsonDecode(text);
    // The named objects of the scene in drawing order, with their visibility.
    std::vector<std::pair<std::string, bool>> drawn;
    std::function<void(const platform::Value&)> walk = [&](const platform::Value& n) {
        if (!n.isTable()) return;
        const std::string name = n["name"].toString();
        for (const char* k : {"farbgwhite", "farbgblack", "EggIsland2_31", "egg", "leaf2_26", "foreGrass_27", "cloud_1_a"})
            if (name == k) drawn.emplace_back(name, n["isVisible"].toBool(true));
        for (size_t i = 1; i <= n["children"].length(); ++i) walk(n["children"][static_cast<int>(i)]);
    };
    walk(tree);
    const std::vector<std::pair<std::string, bool>> expected = {{"farbgwhite", true},    {"farbgblack", false},
                                                                {"EggIsland2_31", true}, {"egg", true},
                                                                {"leaf2_26", true},      {"foreGrass_27", true},
                                                                // Of the four "cloud_1_a", the first faded out before the
                                                                // camera reached it; the others were passed and are gone.
                                                                {"cloud_1_a", false}};
    EXPECT_EQ(drawn, expected);
}

}  // namespace
