// A visit's care scene reached from the developer gallery as a player would: the egg's dropped
// tickle gift is collected by a tap (gone, the gift popup open) and the heart button is there.
#include <gtest/gtest.h>

#include <string>

#include "game/run/hatchwell_process.h"
#include "platform/core/files.h"
#include "platform/value/json.h"

using platform::Value;

namespace {

class HatchwellHudVisit : public hwrun::HatchwellProcess {};

}  // namespace

TEST_F(HatchwellHudVisit, TheDroppedTickleGiftIsCollectedByATap) {
    ASSERT_TRUE(platform::writeFile(path("visit.json"), R"([{"wait": 2000}, {"tap-key": "DOWNLOAD_ENTER"}, {"wait": 4500}, {"key": "f9"}, {"wait": 800},
        {"tap-text": "HUD pieces >"}, {"wait": 800}, {"tap-text": "care visit: gift dropped"}, {"wait": 3000},
        {"screenshot": "visit.png"}, {"dump-tree": "before.json"},
        {"touch": [768, 505], "phase": "began"}, {"touch": [768, 505], "phase": "ended"}, {"wait": 1200},
        {"screenshot": "collected.png"}, {"dump-tree": "after.json"}])"));
    hwrun::Result r = runInGallery("visit.json");
    ASSERT_EQ(r.code, 0) << r.err;
    Value before = readTree("before.json"), after = readTree("after.json");
    Value gift = hwrun::findNode(before, "tickleGift");
    ASSERT_TRUE(gift.isTable()) << "no tickle gift in the visit's care scene";
    EXPECT_TRUE(gift["isVisible"].truthy());
    EXPECT_FALSE(hwrun::findNode(after, "tickleGift")["isVisible"].truthy());
    EXPECT_GT(hwrun::findNode(after, "gActivePopups")["children"].length(), 0u) << "the gift popup";
    EXPECT_TRUE(hwrun::findNode(before, "heartButton").isTable());
}
