// Speech bubbles: the tail rule, sizing, text, fades and the tooltip close.
#include "game/widgets/infobubble.h"
#include "platform/display/touch.h"
#include "game/util/textBox.h"

#include "platform/core/runtime.h"
#include "toolkit_fixture.h"

using platform::tbl;
using platform::Value;
using widgets::InfoBubble;

namespace {

TEST(InfoBubbleTail, Rule) {
    // half-size 100 x 50, corners 24, tip offset 7
    struct Case {
        const char* what;
        double dx, dy;
        double x, y, rotation;
    } cases[] = {
        {"at the centre: bottom middle", 0, 0, 0, 57, 0},
        {"far below, right beyond w - corner", 90, 500, 76, 57, 0},
        {"far above", 0, -400, 0, -57, 180},
        {"far left at the same height", -1000, 0, -107, 0, 90},
        {"far right, a little low", 1000, 40, 107, 26, -90},
        {"inside, nearer the right edge", 80, 10, 107, 10, -90},
        {"inside, nearer the bottom edge", 10, 40, 10, 57, 0},
    };
    for (const auto& c : cases) {
        // The offset from the bubble's centre decides the side, and the tip stands 7 outside that
        // edge. Offset (90, 500) is below, so y = 50 + 7 = 57, and x is held at 100 - 24 = 76 to
        // keep the tip off the corner. Inside the bubble the nearest edge wins: (80, 10) is 20
        // from the right and 40 from the bottom, so the tip goes right.
        widgets::TipPlace t = widgets::tipRule(100, 50, c.dx, c.dy, 24, 24, 7);
        EXPECT_DOUBLE_EQ(t.x, c.x) << c.what;
        EXPECT_DOUBLE_EQ(t.y, c.y) << c.what;
        EXPECT_DOUBLE_EQ(t.rotation, c.rotation) << c.what;
    }
}

TEST(InfoBubbleTail, NineSliceKeepsCornersAndStretchesTheMiddle) {
    struct Case {
        double t, T, C, S, expect;
    } cases[] = {
        {0.1, 128, 36, 300, 30.0 / 128},                // in the first corner: its own size
        {0.95, 128, 36, 300, (128 - 15.0) / 128},       // in the last corner
        {0.5, 128, 36, 300, 0.5},                        // the middle, stretched
        {0.5, 128, 36, 72, 36.0 / 128},                  // no middle at all: no division by zero
    };
    // At size 300, t = 0.1 is 30 units in, inside the 36 wide corner, so it reads 30 of 128. t =
    // 0.5 is 150, halfway through the stretched 228, so it lands halfway through the 56 between
    // the corners: (36 + 28) / 128 = 0.5. At size 72 the two corners meet and the middle is 0
    // wide.
    for (const auto& c : cases) EXPECT_NEAR(widgets::nineSlice(c.t, c.T, c.C, c.S), c.expect, 1e-9) << c.t << " " << c.S;
}

struct InfoBubbleTest : ToolkitFixture {
    void SetUp() override {
        ToolkitFixture::SetUp();
        // These settings fix numbers used in the tests below: padding 16 and corners 24 set the
        // sizes, and the times advanced must run past the 250 fade or the 4000 wait before
        // closing.
        data::models::modelUser::B.set(Value("INFO_BUBBLE_CONTENTS_PADDING"), Value(16));
        data::models::modelUser::B.set(Value("INFO_BUBBLE_DEFAULT_CORNER_WIDTH"), Value(24));
        data::models::modelUser::B.set(Value("INFO_BUBBLE_DEFAULT_CORNER_HEIGHT"), Value(24));
        data::models::modelUser::B.set(Value("INFOBUBBLE_CLOSE_TRANSITION_TIME"), Value(250));
        data::models::modelUser::B.set(Value("INFOBUBBLE_AUTO_CLOSE_TIME"), Value(4000));
    }
    static void touch(double x, double y, int id) {
        // Sent straight to the runtime's listeners, so no object is hit first; the bubble has to
        // judge by the coordinates whether the touch was outside.
        platform::runtime().dispatchEvent(tbl({{"name", "evtTouch"}, {"phase", "began"}, {"x", x}, {"y", y}, {"id", id}}));
    }
};

TEST_F(InfoBubbleTest, EmptyBubbleIsTwicePaddingButNeverUnderTwoCorners) {
    auto b = InfoBubble::create(tbl({{"x", 300}, {"y", 200}}));
    EXPECT_EQ(b->bg->width(), 48);  // 2 x 16 padding < 2 x 24 corner
    EXPECT_EQ(b->bg->height(), 48);
    auto c = InfoBubble::create(tbl({{"contentsPadding", 40}}));
    EXPECT_EQ(c->bg->width(), 80);
    ASSERT_TRUE(b->bg->fillEffect());
    EXPECT_EQ(b->bg->fillEffect()->name, "filter.custom.nineslice");
    // The bubble grows to its contents plus padding on both sides: 200 + 2 x 16 = 232 and 60 + 2 x
    // 16 = 92.
    b->insert(platform::display::newRect(nullptr, 0, 0, 200, 60));
    EXPECT_EQ(b->bg->width(), 232);
    EXPECT_EQ(b->bg->height(), 92);
    b->removeSelf();
    c->removeSelf();
}

TEST_F(InfoBubbleTest, SameTextTwiceChangesNothing) {
    auto b = InfoBubble::create(tbl({{"x", 300}, {"y", 200}}));
    b->setText(tbl({{"text", "Hello"}, {"width", 300}}));
    auto first = b->text;
    ASSERT_TRUE(first);
    // An equal text leaves the text object as it is, so the new width 100 is dropped too and a
    // later text still gets 300.
    b->setText(tbl({{"text", "Hello"}, {"width", 100}}));
    EXPECT_EQ(b->text, first);
    b->setText("Another text");
    EXPECT_NE(b->text, first);
    EXPECT_EQ(b->text->args["width"].toNumber(), 300) << "keeps the first text's width";
    b->removeSelf();
}

TEST_F(InfoBubbleTest, TooltipsCloseOnOutsideTouchesOnly) {
    int hidden = 0;
    Value onHide(platform::NativeFunction([&](const platform::Args&) {
        ++hidden;
        return Value();
    }));
    auto b = InfoBubble::create(tbl({{"x", 300}, {"y", 200}, {"width", 200}, {"height", 100}, {"tooltip", true}, {"onHide", onHide}}));
    platform::Bounds bb = b->ui()->contentBounds();
    // The corner of the content bounds counts as inside, so the comparison must include the edges.
    touch(bb.xMax, bb.yMin, 5);  // on the border: stays
    EXPECT_FALSE(b->fadeout);
    EXPECT_EQ(hidden, 0);
    touch(900, 600, 6);
    EXPECT_TRUE(b->fadeout);
    EXPECT_EQ(b->closeEventId, Value(6));
    // The callback comes when closing starts, not when the fade ends, as no time has passed yet.
    EXPECT_EQ(hidden, 1);
    advance(400);
    EXPECT_EQ(b->ui()->alpha(), 0);
    touch(900, 600, 7);  // closed already: no second close
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(b->closeEventId, Value(6));
    b->removeSelf();
    EXPECT_TRUE(InfoBubble::tooltips().empty());
}

// A bubble faded out by a fade of its own group (as the tutorial's hide leaves it: visible, alpha
// 0) takes no touch, so a button under it works; shown, it takes the touch as before.
TEST_F(InfoBubbleTest, AFadedOutBubbleLetsTouchesThroughToWhatLiesUnder) {
    int under = 0;
    // Made before the bubble, so it lies under it, and larger, so a press at the shared centre
    // could hit both.
    auto below = platform::display::newRect(nullptr, 300, 200, 400, 300);
    below->addEventListener("touch", [&under](const Value& e) -> Value {
        if (e["phase"].toString() == "began") ++under;
        return Value(true);
    });
    auto b = InfoBubble::create(tbl({{"x", 300}, {"y", 200}, {"width", 200}, {"height", 100}}));
    auto press = [] {
        // These go through the display's input, unlike the fixture's touch, so the bubble and the
        // rectangle compete for the press and the alpha decides.
        platform::display::input().touch(platform::display::TouchPhase::Began, 300, 200, 1);
        platform::display::input().touch(platform::display::TouchPhase::Ended, 300, 200, 1);
    };
    for (const double alpha : {1.0, 0.0}) {
        b->ui()->setAlpha(alpha);
        under = 0;
        press();
        advance(600);  // past the button's lockout
        EXPECT_EQ(under, alpha == 0 ? 1 : 0) << "alpha " << alpha;
    }
    b->removeSelf();
    below->removeSelf();
}

TEST_F(InfoBubbleTest, FadeInStayWaitsForATouchAndAutoCloseOtherwise) {
    auto stay = InfoBubble::create(tbl({{"hidden", true}}));
    stay->fadeIn(true);
    auto timed = InfoBubble::create(tbl({{"hidden", true}}));
    timed->fadeIn();
    timed->fadeIn();  // running: no new timer
    advance(300);
    EXPECT_EQ(stay->ui()->alpha(), 1);
    EXPECT_EQ(timed->ui()->alpha(), 1);
    // 300 + 4500 = 4800 is past the 4000 wait and the 250 fade, so the timed bubble has faded out
    // while the one started with true still waits.
    advance(4500);
    EXPECT_EQ(stay->ui()->alpha(), 1);
    EXPECT_EQ(timed->ui()->alpha(), 0);
    stay->removeSelf();
    timed->removeSelf();
}

TEST_F(InfoBubbleTest, TailFollowsAMovingTarget) {
    auto target = platform::display::newRect(nullptr, 300, 400, 10, 10);
    auto b = InfoBubble::create(tbl({{"x", 300}, {"y", 200}, {"width", 200}, {"height", 100}, {"target", Value(target)}}));
    EXPECT_EQ(b->tip->rotation(), 0);
    EXPECT_EQ(b->tip->y(), 57);
    target->setPosition(300, 0);
    advance(40);
    EXPECT_EQ(b->tip->rotation(), 180);
    b->removeSelf();
    // Frames go on after the removal, so a follow step left running would get its chance to fail
    // here.
    advance(40);
}

TEST_F(InfoBubbleTest, TheGroupOwnsTheBubble) {
    // A layer dropped without removeSelf frees its bubble, also one whose tail points at the layer.
    for (bool pointsAtLayer : {false, true}) {
        std::weak_ptr<InfoBubble> weak;
        std::weak_ptr<platform::Group> group;
        {
            auto layer = platform::Group::create();
            Value opts = tbl({{"parent", Value(layer)}, {"tooltip", true}});
            // The layer holds the bubble's group, and the group owns the bubble, so a bubble that
            // held its target strongly would close a ring and none of them would be freed.
            if (pointsAtLayer) opts.set("target", Value(std::static_pointer_cast<platform::Object>(layer)));
            auto b = InfoBubble::create(opts);
            b->setText("Hello");
            b->fadeIn();
            weak = b;
            group = b->ui();
        }
        // Longer than the 4000 wait and the fade together, so a timer that held the bubble has let
        // go by now.
        advance(5000);
        EXPECT_TRUE(weak.expired()) << pointsAtLayer;
        EXPECT_TRUE(group.expired()) << pointsAtLayer;
    }
    // Held by its group alone, a bubble on the screen still answers and goes with its removal.
    std::weak_ptr<InfoBubble> weak = InfoBubble::create(tbl({{"x", 300}, {"y", 200}, {"tooltip", true}}));
    // The pointer returned by create is gone after that statement, so the group on the display is
    // what keeps the bubble alive.
    ASSERT_FALSE(weak.expired());
    touch(900, 600, 3);
    advance(400);
    auto b = weak.lock();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->ui()->alpha(), 0);
    b->removeSelf();
    b.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(InfoBubble::tooltips().empty());
}

}  // namespace
