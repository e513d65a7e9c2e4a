/*
 * Checks the questions asked before the player changes house or leaves an area while recording.
 * The fixture replaces the hooks of the shared navigation object with lambdas that write to a log,
 * keep the last question and read plain fields, so no real view is opened. A test sets the fields,
 * calls a helper, then answers the kept question itself and looks at the log and the fields. Since
 * the question waits in the fixture, a test can also look at the state between asking and
 * answering.
 */
#include "game/uiservices/navHelpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/data/data_fixture.h"

using platform::Value;
namespace nh = util::navHelpers;

namespace {

// Records what the helpers do; the question is answered by the test.
struct NavTest : testdata::DataFixture {
    std::vector<std::string> log;
    std::optional<nh::Question> asked;
    std::string houseType = "standard";
    bool visiting = false, purchased = false, rec = false;
    int count = 0;
    void SetUp() override {
        DataFixture::SetUp();
        // Sets the number of times the recording question may be asked to 2, which the limit test
        // below counts on.
        data::models::modelUser::B = platform::tbl({{"CONFIRM_STOP_POPUP_COUNT", Value(2)}});
        nh::Nav& n = nh::nav();
        n.confirm = [this](const nh::Question& q) { asked = q; };
        // Calls back at once, so whatever a helper does after the overlay is shown has already
        // happened when the helper returns.
        n.showLoad = [this](std::function<void()> shown) {
            log.push_back("showLoad");
            shown();
        };
        n.hideLoad = [this] { log.push_back("hideLoad"); };
        // Writes the new house type before the old one. Options that aren't set print as empty
        // text.
        n.gotoView = [this](const std::string& v, const Value& o) {
            log.push_back("goto " + v + " from " + o["fromView"].toString() + " " + o["housetype"].toString() + "/" +
                          o["oldhousetype"].toString());
        };
        n.currentViewName = [] { return std::string("vDock"); };
        n.isVisiting = [this] { return visiting; };
        n.userHouseType = [this] { return houseType; };
        // Reading the flag also clears it, so one purchase can skip the question only once.
        n.takeJustPurchasedHouse = [this] { return std::exchange(purchased, false); };
        n.clearCareScenePlace = [this] { log.push_back("clearPlace"); };
        n.recording = [this] { return rec; };
        n.stopRecording = [this] {
            rec = false;
            log.push_back("stopRecording");
        };
        n.confirmCount = [this] { return count; };
        n.setConfirmCount = [this](int c) { count = c; };
        n.userName = [] { return std::string(); };
    }
    void TearDown() override {
        // The hooks capture this fixture, so they have to be gone before it is destroyed, or the
        // shared object would keep calling into a dead test.
        nh::resetNav();
        DataFixture::TearDown();
    }
    // The callback stands in for saving the new house type, so houseType shows whether the move
    // really went through.
    void move(const std::string& to) {
        nh::gotoHouse(to, [this, to] { houseType = to; }, nh::kNhood, nullptr, to, Value());
    }
};

TEST_F(NavTest, SameTypeEntersAtOnceOtherTypeAsks) {
    move("standard");
    EXPECT_FALSE(asked);
    EXPECT_EQ(log, (std::vector<std::string>{"showLoad", "clearPlace", "goto views.vNhood from vDock standard/standard"}));
    // Emptied so that the last entry checked below can only come from the second move.
    log.clear();
    move("haunted");
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->icon, "island_hauntedhouse");
    EXPECT_EQ(houseType, "standard") << "nothing moves before OK";
    asked->answer(true);
    EXPECT_EQ(houseType, "haunted");
    // The old type is still the one from before the move, although houseType has changed by now.
    EXPECT_EQ(log.back(), "goto views.vNhood from vDock haunted/standard");
}

TEST_F(NavTest, AJustBoughtHouseIsMovedIntoWithoutAQuestion) {
    purchased = true;
    move("enchanted");
    EXPECT_FALSE(asked);
    EXPECT_EQ(houseType, "enchanted");
    EXPECT_FALSE(purchased);
}

TEST_F(NavTest, DismissedMoveQuestionIsACancel) {
    // the caller opened the loading overlay; the question is closed by a tap outside it
    move("haunted");
    ASSERT_TRUE(asked);
    asked->answer(false);
    EXPECT_EQ(houseType, "standard");
    // Cancelling only takes the overlay down: there is no goto entry and the place isn't cleared.
    EXPECT_EQ(log, (std::vector<std::string>{"hideLoad"}));
}

TEST_F(NavTest, RecordingQuestionIsAskedALimitedNumberOfTimes) {
    rec = true;
    int called = 0, cancelled = 0;
    // The first callback carries on with what the player wanted, the second runs when the question
    // is turned down.
    auto go = [&] { nh::displayReplayConfirmationAndCallFunction([&] { ++called; }, false, [&] { ++cancelled; }); };
    go();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->title, "video_record_exit_area_title");
    asked->answer(false);  // dismissed: the recording runs on
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(rec);
    asked.reset();
    go();
    ASSERT_TRUE(asked);
    asked->answer(true);
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(rec);
    rec = true;
    asked.reset();
    // The dismissed question counted as well: one dismissal and one OK use up both askings. The
    // third call stops the recording and carries on directly, and the count stays at 2.
    go();  // the limit of 2 is reached: stops without asking
    EXPECT_FALSE(asked);
    EXPECT_FALSE(rec);
    EXPECT_EQ(called, 2);
    EXPECT_EQ(count, 2);
}

TEST_F(NavTest, DismissedStopQuestionHidesTheOverlayOfTheViewVariants) {
    rec = true;
    nh::gotoNestara();
    ASSERT_TRUE(asked);
    asked->answer(false);
    // No goto entry: turning the question down keeps the player in the current view, and the
    // overlay must go or it would stay on top of it.
    EXPECT_EQ(log, (std::vector<std::string>{"hideLoad"}));
    rec = false;
    nh::gotoNestara();
    // This view is opened without a previous view or house types, hence the empty places in the
    // entry.
    EXPECT_EQ(log.back(), "goto views.vNestaraCentral from  /");
}

}  // namespace
