/*
 * Tests alerts from request to answer: they queue, show one at a time in front of the stage, and
 * report through a callback once pressed, answered by the back key or cancelled. Taps go through
 * the real touch input and keys through the key handler, so the tests also cover who gets an input
 * first. The alert queue, display and engine are shared by the whole process, so the fixture
 * resets them around each test.
 */
#include "platform/native/alert.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/touch.h"
#include "platform/native/keyboard.h"

using namespace platform;
using platform::display::TouchPhase;

namespace {

class AlertTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        display::reset();
        native::alerts().reset();
    }
    void TearDown() override {
        // Runs in the reverse order of SetUp. Callbacks made by ask hold a pointer to this
        // fixture, so none may stay queued once it is gone.
        native::alerts().reset();
        display::reset();
        engine().reset();
    }
    // Logs each answer as "title:action", such as "Quit:clicked2". The callback keeps the title as
    // a bare pointer, so callers must pass text that outlives the alert, as string literals do.
    native::AlertPtr ask(const char* title, std::vector<std::string> buttons) {
        return native::alerts().show(title, "Are you sure?", std::move(buttons),
                                     [this, title](const Value& e) { answers.push_back(std::string(title) + ":" + describe(e)); });
    }
    // The index is added only for a click; a cancelled alert gives just "cancelled".
    static std::string describe(const Value& e) {
        std::string a = e["action"].str();
        return a == "clicked" ? a + std::to_string(e["index"].toInt()) : a;
    }
    // A press needs both phases; sending them at the same point, the centre of the bounds, keeps
    // it a tap and not a drag.
    static void tapOn(const DisplayObjectPtr& o) {
        Bounds b = o->contentBounds();
        double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
        display::input().touch(TouchPhase::Began, x, y);
        display::input().touch(TouchPhase::Ended, x, y);
    }
    std::vector<std::string> answers;
};

TEST_F(AlertTest, ButtonPressAnswersItsIndex) {
    auto a = ask("Quit", {"No", "Yes", "Later"});
    ASSERT_TRUE(a->isShowing());
    // The child at numChildren is the frontmost, so the alert's group covers whatever the game has
    // drawn.
    EXPECT_EQ(display::stage()->child(display::stage()->numChildren()), a->group());
    // Buttons count from 1, so 3 is the last of the three, and the index in the answer counts the
    // same way.
    ASSERT_TRUE(a->button(3));
    EXPECT_EQ(a->button(2)->getLabel(), "Yes");
    tapOn(a->button(2));
    EXPECT_EQ(answers, (std::vector<std::string>{"Quit:clicked2"}));
    EXPECT_FALSE(a->isShowing());
    EXPECT_TRUE(a->isDone());
    EXPECT_EQ(display::stage()->numChildren(), 0);
}

TEST_F(AlertTest, BackKeyAnswersAsTheLastButtonAndTheGameNeverSeesIt) {
    ask("Quit", {"Cancel", "OK"});
    EXPECT_TRUE(native::handleKey("back", "down"));
    // The release belongs to the alert as well, though the press is answered just once; otherwise
    // the game would see an "up" without its "down".
    EXPECT_TRUE(native::handleKey("back", "up"));
    EXPECT_EQ(answers, (std::vector<std::string>{"Quit:clicked2"}));
    EXPECT_FALSE(native::handleKey("back", "down")) << "no alert: the back key is the game's";
    EXPECT_FALSE(native::handleKey("back", "up"));
}

TEST_F(AlertTest, OneAtATimeInOrder) {
    auto a = ask("A", {"OK"});
    auto b = ask("B", {"OK"});
    auto c = ask("C", {"OK"});
    EXPECT_TRUE(a->isShowing());
    EXPECT_FALSE(b->isShowing());
    // Counts only those queued behind the one showing: b and c.
    EXPECT_EQ(native::alerts().waiting(), 2u);
    // A waiting alert can be cancelled before it was ever shown. Its callback runs right away,
    // which is why B comes first in answers, and a second cancel finds nothing.
    EXPECT_TRUE(native::cancelAlert(b));
    EXPECT_FALSE(native::cancelAlert(b));
    // Answers A with its only button. B has left the queue, so C shows at once, without a frame
    // step.
    native::alerts().back();
    EXPECT_TRUE(c->isShowing());
    tapOn(c->button(1));
    EXPECT_EQ(answers, (std::vector<std::string>{"B:cancelled", "A:clicked1", "C:clicked1"}));
    EXPECT_EQ(native::alerts().current(), nullptr);
}

TEST_F(AlertTest, AnAnswerMayAskAgain) {
    native::alerts().show("First", "", {"Go"}, [this](const Value&) {
        answers.push_back("first");
        // Shows a new alert from inside the answer to the old one. It must become the current
        // alert and not be lost as the first one closes.
        ask("Second", {"OK"});
    });
    native::alerts().back();
    ASSERT_TRUE(native::alerts().current());
    EXPECT_EQ(native::alerts().current()->title(), "Second");
    native::alerts().back();
    EXPECT_EQ(answers, (std::vector<std::string>{"first", "Second:clicked1"}));
}

TEST_F(AlertTest, ModalAndInFrontOfLaterObjects) {
    int below = 0;
    // Centred at (480, 320) and 960 by 640 in size, it spans 0..960 by 0..640, so it lies under
    // both touches at (50, 50).
    auto under = display::newRect(nullptr, 480, 320, 960, 640);
    under->addEventListener("touch", [&](const Value&) -> Value {
        ++below;
        return true;
    });
    auto a = ask("Modal", {"OK"});
    display::input().touch(TouchPhase::Began, 50, 50);
    display::input().touch(TouchPhase::Ended, 50, 50);
    EXPECT_EQ(below, 0);
    display::newRect(nullptr, 10, 10, 5, 5);  // the game goes on drawing
    // The new rect went on the stage in front of the alert; the frame step is what brings the
    // alert forward again.
    engine().stepFrame();
    EXPECT_EQ(display::stage()->child(display::stage()->numChildren()), a->group());
    native::cancelAlert(a);
    // With the alert gone the same touch reaches the rect, which shows that the alert was what
    // held it back before.
    display::input().touch(TouchPhase::Began, 50, 50);
    EXPECT_EQ(below, 1);
}

TEST_F(AlertTest, GameFormsAndDefaults) {
    std::vector<Value> got;
    // An empty value for the buttons gives a single "OK".
    auto a = native::showAlert("Hello", "World", Value(), fn([&](const Args& args) -> Value {
                                   got.push_back(args[0]);
                                   return Value();
                               }));
    ASSERT_EQ(a->buttons(), (std::vector<std::string>{"OK"}));
    // There is no second button, so the press is refused and the alert stays up for the valid
    // press that follows.
    EXPECT_FALSE(native::alerts().press(2));
    EXPECT_TRUE(native::alerts().press(1));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["name"].str(), "completion");
    EXPECT_EQ(got[0]["action"].str(), "clicked");
    EXPECT_EQ(got[0]["index"].toInt(), 1);
    // Leaves out the callback, which is optional, and pairs a long message with four buttons to
    // force the stacked layout.
    auto b = native::showAlert("Long", std::string(400, 'x'), arr({"One", "Two", "Three", "Four"}));
    ASSERT_EQ(b->buttons().size(), 4u);
    // Four buttons stand one above the other inside the panel.
    EXPECT_LT(b->button(1)->y(), b->button(4)->y());
    EXPECT_DOUBLE_EQ(b->button(1)->x(), b->button(4)->x());
}

}  // namespace
