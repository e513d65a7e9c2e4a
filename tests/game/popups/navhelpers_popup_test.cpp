// The navigation helpers' questions through the popup engine: a question closed by a tap outside
// it is a Cancel.
#include "game/util/navHelpers.h"
#include "popup_fixture.h"

using namespace popuptest;
namespace nh = util::navHelpers;

namespace {

struct NavPopupTest : PopupTest {
    int hidden = 0;
    std::string house = "standard";
    void SetUp() override {
        PopupTest::SetUp();
        nh::resetNav();
        nh::nav().hideLoad = [this] { ++hidden; };
        nh::nav().showLoad = [](std::function<void()> shown) { shown(); };
        nh::nav().gotoView = [](const std::string&, const Value&) {};
        nh::nav().userHouseType = [this] { return house; };
    }
    void TearDown() override {
        nh::resetNav();
        PopupTest::TearDown();
    }
    popups::PopupPtr ask() {
        nh::gotoHouse("haunted", [this] { house = "haunted"; }, nh::kNhood, nullptr, "haunted", Value());
        settle();
        return std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    }
};

TEST_F(NavPopupTest, AnOutsideTapIsACancel) {
    auto p = ask();
    ASSERT_TRUE(p);
    tap(4, 4);  // the backdrop, outside the popup
    settle();
    EXPECT_TRUE(p->destroyed);
    EXPECT_EQ(house, "standard") << "nothing moves";
    EXPECT_EQ(hidden, 1) << "the caller's loading overlay is hidden";
}

TEST_F(NavPopupTest, OkMovesAndCancelDoesNot) {
    auto p = ask();
    ASSERT_TRUE(p);
    press(p, "ok");
    settle();
    EXPECT_EQ(house, "haunted");
    EXPECT_EQ(hidden, 0);
    house = "standard";
    p = ask();
    ASSERT_TRUE(p);
    press(p, "cancel");
    settle();
    EXPECT_EQ(house, "standard");
    EXPECT_EQ(hidden, 1);
}

}  // namespace
