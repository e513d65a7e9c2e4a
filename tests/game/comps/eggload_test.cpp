// The loading overlay: fades counted in frames, fast loads, delayed ends and touches.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/comps/loads/eggload.h"
#include "game/data/data_fixture.h"
#include "platform/display/display.h"
#include "platform/display/touch.h"
#include "framework/qvl1000/utils/qvAppSize.h"

using namespace platform;
using comps::eggload;

namespace {

// Puts a touch-counting rectangle under the overlay, so a test can tell whether a tap was
// swallowed or got through to the scene.
struct EggloadTest : testdata::DataFixture {
    std::shared_ptr<eggload> load;
    int sceneTaps = 0;
    RectObjectPtr scene;

    // The scene is created before the overlay so that the overlay lies above it and gets touches
    // first.
    void SetUp() override {
        DataFixture::SetUp();
        display::reset();
        AS().refresh();
        scene = display::newRect(nullptr, 480, 320, 960, 640);
        scene->addEventListener("touch", [this](const Value& e) {
            if (e["phase"] == Value("began")) ++sceneTaps;
            return Value(true);
        });
        load = eggload::create(tbl({{"dev", true}}));
    }
    // The overlay goes while the display still exists; resetting the display first would take its
    // objects away underneath it.
    void TearDown() override {
        load->destroy();
        load.reset();
        scene.reset();
        display::reset();
        DataFixture::TearDown();
    }
    // One frame: the engine's timers, then the overlay's update as the application runs it.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            step();
            load->update();
        }
    }
    // Returns how many touch starts this one tap delivered: 1 when it got through, 0 when the
    // overlay took it. The ended phase closes the touch so that the next tap starts fresh.
    int tapScene() {
        int before = sceneTaps;
        display::input().touch(display::TouchPhase::Began, 300, 300);
        display::input().touch(display::TouchPhase::Ended, 300, 300);
        return sceneTaps - before;
    }
};

}  // namespace

TEST_F(EggloadTest, FadesCountFrames) {
    EXPECT_EQ(tapScene(), 1) << "hidden: touches reach the scene";
    int covered = 0;
    load->startLoading(false, "Loading", [&] { ++covered; });
    EXPECT_EQ(tapScene(), 0) << "the scrim takes every touch";
    for (int f = 1; f <= 12; ++f) {
        frame();
        EXPECT_EQ(covered, 0) << "frame " << f;
    }
    frame();
    EXPECT_EQ(covered, 1) << "covered on the 13th frame";
    EXPECT_EQ(load->group()->alpha(), 1);

    int hidden = 0;
    load->endLoading(0, [&] { ++hidden; });
    frame(6);
    EXPECT_EQ(hidden, 0);
    frame();
    EXPECT_EQ(hidden, 1) << "uncovered on the 7th frame";
    EXPECT_FALSE(load->group()->isVisible());
    EXPECT_EQ(tapScene(), 1);
    // Runs well past both fades to catch a callback that fires a second time.
    frame(20);
    EXPECT_EQ(covered + hidden, 2) << "each callback once";
}

TEST_F(EggloadTest, FastLoad) {
    // order numbers the callbacks as they run. No frame is stepped in this test, so both must run
    // inside the calls that take them.
    int shown = 0, order = 0, hiddenAt = 0;
    load->startLoading(true, "", [&] { shown = ++order; });
    EXPECT_EQ(shown, 1) << "at once";
    EXPECT_EQ(load->group()->alpha(), 1);
    EXPECT_FALSE(load->bgScrim->isVisible()) << "nothing dims";
    EXPECT_EQ(tapScene(), 0) << "yet taps do nothing";
    load->endLoading(0, [&] {
        hiddenAt = ++order;
        EXPECT_TRUE(load->group()->isVisible()) << "the callback runs before the overlay goes";
    });
    EXPECT_EQ(hiddenAt, 2);
    EXPECT_FALSE(load->group()->isVisible());
    EXPECT_EQ(tapScene(), 1);
    EXPECT_FALSE(load->getLoading());
    EXPECT_FALSE(load->getFastLoad());
}

TEST_F(EggloadTest, DelayedEndReplacesAPendingOne) {
    load->startLoading(false, "", nullptr);
    // Completes the 13-frame fade-in, so the delays below are measured from a fully covered
    // screen.
    frame(13);
    int first = 0, second = 0;
    load->endLoading(500, [&] { ++first; });
    frame(6);  // 200 ms
    load->endLoading(500, [&] { ++second; });
    // 14 frames are about 467 ms since the second call, still short of its 500, but 667 ms since
    // the first, whose end would have begun.
    frame(14);  // 667 ms: the first would have ended by now
    EXPECT_TRUE(load->group()->isVisible());
    // The second delay runs out about 15 frames after its call and the fade takes 7 more, so 24
    // frames in all are enough.
    frame(10);
    EXPECT_EQ(first, 0) << "replaced: its callback never runs";
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(load->group()->isVisible());
    EXPECT_TRUE(logged(eggload::kTwiceEnded)) << "the second end had no load";
}

TEST_F(EggloadTest, EverySequenceEndsHiddenAndUntouchable) {
    // frames is read only by the w step; the other steps ignore it.
    struct Step {
        char op;  // s: slow show, f: fast show, e: end, d: delayed end, w: frames
        int frames;
    };
    const std::vector<std::vector<Step>> sequences = {
        {{'s', 0}, {'w', 3}, {'e', 0}},                     // ended while fading in
        {{'s', 0}, {'w', 20}, {'e', 0}, {'w', 2}, {'s', 0}, {'w', 2}, {'e', 0}},
        {{'f', 0}, {'s', 0}, {'w', 5}, {'e', 0}},           // fast, then slow over it
        {{'s', 0}, {'f', 0}, {'e', 0}},                     // slow, then fast over it
        {{'s', 0}, {'d', 0}, {'s', 0}, {'w', 30}, {'e', 0}},
        {{'e', 0}, {'e', 0}},                               // ends without a show
        {{'f', 0}, {'e', 0}, {'e', 0}},
    };
    // One overlay serves all the sequences in turn, so each also starts from whatever state the
    // one before left.
    for (size_t i = 0; i < sequences.size(); ++i) {
        for (const auto& st : sequences[i]) {
            switch (st.op) {
                case 's': load->startLoading(false, "x"); break;
                case 'f': load->startLoading(true, ""); break;
                case 'e': load->endLoading(0); break;
                case 'd': load->endLoading(300); break;
                case 'w': frame(st.frames); break;
            }
        }
        // 40 frames are about 1333 ms, which outlasts the 300 ms delayed end and the fade after
        // it.
        frame(40);
        EXPECT_FALSE(load->group()->isVisible()) << "sequence " << i;
        EXPECT_FALSE(load->getLoading()) << "sequence " << i;
        // A hidden overlay could still swallow touches, so the tap is checked as well as the
        // visibility.
        EXPECT_EQ(tapScene(), 1) << "sequence " << i;
    }
}

TEST_F(EggloadTest, TextAndScrim) {
    load->setText(std::string(60, 'W'));
    // The content width includes the scale, so this measures the text as drawn.
    double w = load->text->contentWidth();
    EXPECT_NEAR(w, 600, 1e-6) << "shrunk to 600";
    EXPECT_NEAR(load->text->xScale(), load->text->yScale(), 1e-12) << "height in proportion";
    load->setText("Hi");
    // The fit is worked out afresh for each text; a scale kept from the long one would leave short
    // texts small.
    EXPECT_EQ(load->text->xScale(), 1);
    EXPECT_LT(load->text->contentBounds().xMax, load->egg->contentBounds().xMin) << "left of the egg";

    // A value that is not a list is refused with false and a log line.
    EXPECT_FALSE(load->setScrimColor(Value("black")));
    EXPECT_TRUE(logged("setScrimColor must be passed a table {r,g,b,a}"));
    EXPECT_TRUE(load->setScrimColor(arr({0, 0, 0, 1})));
}
