// The share button reached from the developer gallery as a player would: shown over the nursery
// with its tooltip, a tap in the screen's top-right corner shares a capture of the screen, which
// the desktop's share writes into the Pictures folder with the invitation text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/run/hatchwell_process.h"
#include "platform/core/files.h"
#include "platform/value/json.h"

using platform::Value;

namespace {

class HatchwellShareButton : public hwrun::HatchwellProcess {};

}  // namespace

TEST_F(HatchwellShareButton, ATapInTheCornerSharesTheNurserysCapture) {
    ASSERT_TRUE(platform::writeFile(path("share.json"), R"([{"wait": 2000}, {"tap-key": "DOWNLOAD_ENTER"}, {"wait": 4500}, {"key": "f9"}, {"wait": 800},
        {"tap-text": "Share button >"}, {"wait": 600}, {"tap-text": "Nursery capture"}, {"wait": 4000},
        {"dump-tree": "shown.json"},
        {"touch": [920, 40], "phase": "began"}, {"touch": [920, 40], "phase": "ended"}, {"wait": 600},
        {"dump-tree": "pressed.json"}])"));
    const std::string pictures = path("pictures");
    setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    hwrun::Result r = runInGallery("share.json");
    unsetenv("XDG_PICTURES_DIR");
    ASSERT_EQ(r.code, 0) << r.err;
    Value shown = readTree("shown.json"), pressed = readTree("pressed.json");
    Value group = hwrun::findNode(shown, "sharesheet");
    ASSERT_TRUE(group.isTable()) << "no share button";
    EXPECT_TRUE(group["isVisible"].truthy());
    EXPECT_EQ(group["alpha"], Value(1));
    EXPECT_TRUE(hwrun::findNode(shown, "sharesheettooltip")["isVisible"].truthy()) << "a capture shows the tooltip";
    EXPECT_FALSE(hwrun::findNode(pressed, "sharesheettooltip")["isVisible"].truthy()) << "gone after the press";
    EXPECT_TRUE(hwrun::findNode(pressed, "sharesheetbutton")["isVisible"].truthy()) << "the button is back after the capture";

    std::string jpg, txt;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(pictures + "/hatchwell", ec)) {
        const std::string n = e.path().filename().string();
        if (n.ends_with("-screenshot.jpg")) jpg = e.path().string();
        if (n.ends_with(".txt")) txt = e.path().string();
    }
    ASSERT_FALSE(jpg.empty()) << "no shared screenshot in " << pictures;
    EXPECT_GT(std::filesystem::file_size(jpg, ec), 1000u);
    std::string text;
    ASSERT_TRUE(platform::readFile(txt, text));
    EXPECT_NE(text.find("Hatchwell"), std::string::npos) << text;
}
