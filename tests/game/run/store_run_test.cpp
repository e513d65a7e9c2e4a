// The shop-keeper's store as a returning player reaches it: from start, the house, out of the
// nursery, the neighbourhood dragged to the shop and the shop tapped. The store's welcome bubble
// points up at the shop-keeper, who stands on his ladder before the shelves of the store's picture;
// the back key leads on to the neighbourhood.
#include <gtest/gtest.h>

#include <string>

#include "game/run/care_save.h"
#include "game/run/hatchwell_process.h"
#include "platform/core/files.h"
#include "platform/render/image_io.h"

namespace {

using platform::Value;

class HatchwellStore : public hwrun::HatchwellProcess {};

// The neighbourhood dragged a screen to the left, as far as one finger goes.
std::string dragLeft() {
    std::string s = R"({"touch": [900, 600], "phase": "began"},)";
    for (int x = 860; x >= 20; x -= 60) s += R"({"wait": 33}, {"touch": [)" + std::to_string(x) + R"(, 600], "phase": "moved"},)";
    return s + R"({"wait": 33}, {"touch": [20, 600], "phase": "ended"}, {"wait": 800},)";
}

TEST_F(HatchwellStore, TheWelcomeBubblePointsAtTheShopKeeperAndBackLeadsOn) {
    ASSERT_TRUE(hwcare::writeCareSave(path("data")));
    const std::string script = std::string(R"([{"wait": 500},
        {"touch": [480, 300], "phase": "began"}, {"touch": [480, 300], "phase": "ended"}, {"wait": 3500},
        {"touch": [480, 330], "phase": "began"}, {"touch": [480, 330], "phase": "ended"}, {"wait": 3000},
        {"touch": [940, 622], "phase": "began"}, {"touch": [940, 622], "phase": "ended"}, {"wait": 3000},)") +
                               dragLeft() + dragLeft() + R"(
        {"touch": [363, 300], "phase": "began"}, {"touch": [363, 300], "phase": "ended"}, {"wait": 4000},
        {"screenshot": "store.png"}, {"dump-tree": "store.json.tree"},
        {"key": "back"}, {"wait": 3000}, {"dump-tree": "back.json.tree"}])";
    ASSERT_TRUE(platform::writeFile(path("store.json"), script));
    const std::string shots = keptShots();
    hwrun::Result r = run({"--headless", "--data-dir", path("data"), "--start-time", "2027-03-02T12:00:00", "--script", path("store.json")});
    ASSERT_EQ(r.code, 0) << r.err;
    if (std::filesystem::is_directory(shots))
        std::filesystem::copy_file(path("store.png"), shots + "/store_welcome.png", std::filesystem::copy_options::overwrite_existing);

    Value tree = readTree("store.json.tree");
    ASSERT_TRUE(hwrun::findNode(tree, "vMrZaruStore").isTable()) << "not in the store";
    // The bubble's picture children: the box, then the tail.
    Value bubble = hwrun::findNode(tree, "infoBubble");
    ASSERT_TRUE(bubble.isTable() && bubble["isVisible"].toBool(true)) << "no welcome bubble";
    Value tail = bubble["children"][2]["bounds"];
    const double tx = (tail[1].toNumber() + tail[3].toNumber()) / 2, top = tail[2].toNumber();
    ASSERT_LT(top, bubble["children"][1]["bounds"][2].toNumber()) << "the tail points up out of the box";
    // Right above the tail's tip stands the pig: his pink chin and snout.
    platform::render::Pixels shot;
    ASSERT_TRUE(platform::render::readImageFile(path("store.png"), shot));
    const double k = shot.width / 960.0;
    int pink = 0;
    for (int y = static_cast<int>((top - 24) * k); y < static_cast<int>((top - 2) * k); ++y)
        for (int x = static_cast<int>((tx - 6) * k); x <= static_cast<int>((tx + 6) * k); ++x) {
            const uint8_t* p = shot.at(x, y);
            if (p[0] > 235 && p[1] > 120 && p[1] < 195 && p[2] > 180 && p[2] < 230) ++pink;
        }
    EXPECT_GT(pink, static_cast<int>(40 * k * k)) << "the welcome bubble's tail points at nobody";
    EXPECT_TRUE(hwrun::findNode(readTree("back.json.tree"), "vNhood").isTable()) << "the store's back key left no way on";
}

}  // namespace
