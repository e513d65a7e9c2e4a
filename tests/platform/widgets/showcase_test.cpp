// Every widget in one scene on the headless runner: laid out on the screen, usable together, and
// written as a screenshot under the build folder when the renderer's capture is connected.

#include "platform/native/showcase.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/app/headless.h"
#include "platform/app/rendering.h"
#include "platform/native/keyboard.h"

using namespace platform;
using platform::display::TouchPhase;

namespace {

// The runner h is a member, so it exists before SetUp and outlives TearDown. The alerts, the text
// input and the keyboard focus are shared by the whole process, so both ends of a test reset what
// they touch, and a test that stopped at a failed ASSERT leaves nothing to the next one.
class ShowcaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        native::alerts().reset();
        native::textInput().reset();
        // The hook is process-wide and would stay set after the test, which is why TearDown clears
        // it.
        platform::testing::onTextInput() = [](const std::string& t) { return native::textInput().onText(t); };
    }
    void TearDown() override {
        platform::testing::onTextInput() = nullptr;
        native::alerts().reset();
        native::setKeyboardFocus(nullptr);
        native::textInput().reset();
    }
    static void tapOn(platform::testing::Headless& h, const DisplayObjectPtr& o) {
        // Aims at the middle of the bounds and lifts at the same point, with no move and no frame
        // between the two touches.
        Bounds b = o->contentBounds();
        double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
        h.touch(x, y, TouchPhase::Began);
        h.touch(x, y, TouchPhase::Ended);
    }
    platform::testing::Headless h;
};

TEST_F(ShowcaseTest, EveryWidgetFitsTheScreenWithoutOverlap) {
    auto s = native::buildShowcase(false);
    std::vector<std::pair<const char*, DisplayObjectPtr>> parts = {
        {"play", s.play},           {"cancel", s.cancel},     {"plus", s.plus},       {"checkOff", s.checkOff},
        {"checkOn", s.checkOn},     {"toggleOff", s.toggleOff}, {"toggleOn", s.toggleOn}, {"list", s.list},
        {"picker", s.picker},       {"name", s.name},         {"email", s.email}};
    for (auto& [name, o] : parts) {
        // Stops the test at a null widget, since the lines below and the pair loop dereference
        // each entry.
        ASSERT_TRUE(o) << name;
        Bounds b = o->contentBounds();
        EXPECT_GE(b.xMin, 0) << name;
        EXPECT_GE(b.yMin, 0) << name;
        EXPECT_LE(b.xMax, 960) << name;
        EXPECT_LE(b.yMax, 640) << name;
    }
    // Starting j past i checks each pair once and never a widget against itself: 11 parts make 55
    // pairs.
    for (size_t i = 0; i < parts.size(); ++i)
        for (size_t j = i + 1; j < parts.size(); ++j) {
            Bounds a = parts[i].second->contentBounds(), b = parts[j].second->contentBounds();
            // Strict comparisons let neighbours share an edge: spans 0..100 and 100..200 fail 100
            // < 100, so they do not overlap.
            bool overlap = a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
            EXPECT_FALSE(overlap) << parts[i].first << " and " << parts[j].first;
        }
}

TEST_F(ShowcaseTest, TheSceneWorksOnTheHeadlessRunner) {
    h.start();
    auto s = native::buildShowcase(true);
    ASSERT_TRUE(s.alert && s.alert->isShowing());
    int plays = 0;
    s.play->addEventListener("touch", [&](const Value& e) -> Value {
        if (e["phase"].str() == "ended") ++plays;
        return Value();
    });
    tapOn(h, s.play);
    EXPECT_EQ(plays, 0) << "the alert is modal";
    // The alert must be gone before the steps below, as it would keep their touches from the
    // widgets, just as it kept the tap on play.
    EXPECT_TRUE(native::handleKey("back", "down"));
    EXPECT_TRUE(native::handleKey("back", "up"));
    EXPECT_FALSE(s.alert->isShowing());

    // The list scrolls under a finger that starts on one of its buttons.
    double before = s.list->getContentPosition().y;
    // Five moves of 30 carry the finger from y 400 to 250, a frame before each. The check wants
    // more than those 150 units, so the list has to travel on during the 60 frames after the lift.
    h.touch(515, 400, TouchPhase::Began);
    for (int i = 1; i <= 5; ++i) {
        h.stepFrames(1);
        h.touch(515, 400 - 30 * i, TouchPhase::Moved);
    }
    h.touch(515, 250, TouchPhase::Ended);
    h.stepFrames(60);
    EXPECT_LT(s.list->getContentPosition().y, before - 150);

    // The focused field takes what the script types.
    EXPECT_TRUE(h.typeText("! 😀"));
    // Nothing tapped this field, so it held the focus already. The typed text lands after what the
    // field contained, and its multi-byte characters must arrive whole.
    EXPECT_EQ(s.name->text(), "Ann 日本 é! 😀");
    tapOn(h, s.email);
    EXPECT_TRUE(s.email->hasFocus());
    EXPECT_TRUE(h.typeText("parent@example.com"));
    EXPECT_EQ(s.email->text(), "parent@example.com");

    tapOn(h, s.checkOff);
    EXPECT_TRUE(s.checkOff->isOn());
    tapOn(h, s.toggleOn);
    h.stepFrames(10);
    EXPECT_FALSE(s.toggleOn->isOn());
    // Touches beside the picker's own x and y, 45 to the left and 40 down, and gives it 15 frames
    // before the selection is read.
    h.touch(s.picker->x() - 45, s.picker->y() + 40, TouchPhase::Began);
    h.touch(s.picker->x() - 45, s.picker->y() + 40, TouchPhase::Ended);
    h.stepFrames(15);
    EXPECT_EQ(s.picker->selectedLabel(1), "April");
}

TEST_F(ShowcaseTest, ScreenshotUnderTheBuildFolder) {
    native::buildShowcase(true);
    h.stepFrames(1);
    platform::installRenderer();
    ASSERT_TRUE(platform::testing::captureScreenshot()) << "the renderer's screen capture is not connected";
    std::string path = std::string(HW_BUILD_DIR) + "/widgets_showcase.png";
    // A picture left by an earlier run would otherwise pass the size check below. Removing a file
    // that does not exist is no error.
    std::filesystem::remove(path);
    std::string err;
    ASSERT_TRUE(h.screenshot(path, &err)) << err;
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace
