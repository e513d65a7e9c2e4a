// The picker wheels' pictures: the frames found by name in their art tables, and a wheel built
// with them takes the background's height.
#include "game/art/sheets.h"
#include "game/widgets/pickerSheet.h"
#include "platform/widgets/pickerwheel.h"
#include "toolkit_fixture.h"

using platform::tbl;
using platform::Value;

namespace {

struct PickerSheetTest : ToolkitFixture {
    void TearDown() override {
        // The art tables stay loaded between tests, so they are dropped here and the next test
        // reads them afresh.
        art::forgetTables();
        ToolkitFixture::TearDown();
    }
};

TEST_F(PickerSheetTest, FramesByNameAndTheWheelTakesTheirSize) {
    for (const char* path : {"art/nestara/online/bx_wheelpicker_date", "art/nestara/spells/bx_wheelpicker"}) {
        SCOPED_TRACE(path);
        Value o = tbl({{"columns", platform::arr({tbl({{"labels", platform::arr({"a", "b", "c"})}, {"width", 140}})})}});
        ASSERT_TRUE(widgets::setPickerWheelSheet(o, path));
        EXPECT_TRUE(o["sheet"].isObject());
        struct Want {
            const char* key;
            int frame;
            double w, h;
        } wants[] = {{"overlayFrame", 1, 320, 222}, {"backgroundFrame", 2, 320, 222}, {"separatorFrame", 3, 8, 222}};
        // Each frame name yields three options: overlayFrame holds the frame number,
        // overlayFrameWidth and overlayFrameHeight its size, here 1, 320 and 222.
        for (const auto& w : wants) {
            const std::string k = w.key;
            EXPECT_EQ(o[k].toNumber(), w.frame) << k;
            EXPECT_EQ(o[k + "Width"].toNumber(), w.w) << k;
            EXPECT_EQ(o[k + "Height"].toNumber(), w.h) << k;
        }
        auto wheel = platform::widgets::PickerWheel::create(o);
        ASSERT_TRUE(wheel);
        // The wheel is given no height of its own; the 222 comes from the frame sizes written into
        // the options above.
        EXPECT_NEAR(wheel->contentBounds().height(), 222, 1);
        wheel->removeSelf();
    }
}

TEST_F(PickerSheetTest, AMissingTableLeavesTheOptionsAlone) {
    Value o = tbl({{"fontSize", 22}});
    // A failed lookup returns false and writes no option, so the caller can go on with the options
    // it had. The path still ends up in the log.
    EXPECT_FALSE(widgets::setPickerWheelSheet(o, "art/nestara/spells/no_such_wheel"));
    EXPECT_TRUE(o["sheet"].isNil());
    EXPECT_TRUE(o["overlayFrame"].isNil());
    EXPECT_EQ(o["fontSize"].toNumber(), 22);
    EXPECT_TRUE(log.has("no_such_wheel"));
}

}  // namespace
