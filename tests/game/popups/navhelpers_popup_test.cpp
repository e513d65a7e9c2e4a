// The navigation helpers' questions through the popup engine: a question closed by a tap outside
// it is a Cancel.
#include "game/uiservices/navHelpers.h"
#include "game/art/sheets.h"
#include "game/widgets/Banner.h"
#include "popup_fixture.h"

using namespace popuptest;
namespace nh = util::navHelpers;

namespace {

// Replaces the navigation hooks with fakes that leave traces: hidden counts calls to hide the
// loading overlay, and house is both the answer to the current house type and what a confirmed
// move changes.
struct NavPopupTest : PopupTest {
    int hidden = 0;
    std::string house = "standard";
    void SetUp() override {
        PopupTest::SetUp();
        nh::resetNav();
        nh::nav().hideLoad = [this] { ++hidden; };
        // Calls its continuation at once, so a move does not wait for an overlay to appear.
        nh::nav().showLoad = [](std::function<void()> shown) { shown(); };
        nh::nav().gotoView = [](const std::string&, const Value&) {};
        nh::nav().userHouseType = [this] { return house; };
    }
    void TearDown() override {
        // The hooks capture this fixture, so they are dropped before it goes away.
        nh::resetNav();
        PopupTest::TearDown();
    }
    // Returns the question once its opening transition has ended, so that taps meet buttons at
    // rest. The result is empty if no popup is active or it is of another class.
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
    // OK leaves the overlay alone, so the count of 1 at the end comes from the cancel by itself.
    EXPECT_EQ(hidden, 0);
    // Set back so that a move made by the second question would show.
    house = "standard";
    p = ask();
    ASSERT_TRUE(p);
    press(p, "cancel");
    settle();
    EXPECT_EQ(house, "standard");
    EXPECT_EQ(hidden, 1);
}

// The move question wears the house type's banner in its colour, hung above the face, and shows
// the house's island from the online world's island sheet beside a centred body.
TEST_F(NavPopupTest, TheMoveQuestionShowsTheHousesBannerAndIsland) {
    struct Case {
        const char* type;
        const char* banner;
        double r, g, b;
        const char* island;
    } cases[] = {
        {"standard", "art/neighborhood/dock/banner_mushroom_house.png", 0.549, 0.439, 0.314, "island_mushroomhouse"},
        {"haunted", "art/neighborhood/dock/banner_haunted_house.png", 0.91, 0.749, 0.412, "island_hauntedhouse"},
        {"enchanted", "art/neighborhood/dock/banner_enchanted_castle.png", 0.588, 0.369, 0.471, "island_enchantedcastle"},
    };
    Value islands = art::loadTable(nh::kIslands);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Matches none of the cases, so each one asks about a move to a different type of house.
        house = "elsewhere";
        nh::gotoHouse(c.type, nullptr, nh::kNhood, nullptr, c.type, Value());
        settle();
        auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
        ASSERT_TRUE(p);
        auto banner = popups::field(*p, "title").as<comps::Banner>();
        ASSERT_TRUE(banner && banner->ribbon && banner->text);
        EXPECT_NE(banner->ribbon->file().find(c.banner), std::string::npos) << banner->ribbon->file();
        EXPECT_FALSE(banner->ribbon->isMissing());
        EXPECT_EQ(banner->text->fill().color, (platform::Color{c.r, c.g, c.b, 1}));
        EXPECT_DOUBLE_EQ(banner->text->size(), 36);
        // Y grows downwards, so the banner's top is 22 above the face's.
        EXPECT_NEAR(banner->ui->contentBounds().yMin, p->childNamed("background")->contentBounds().yMin - 22, 1);
        auto icon = std::dynamic_pointer_cast<platform::ImageObject>(p->childNamed("icon"));
        ASSERT_TRUE(icon && icon->sheet());
        // A frame name missing from the table gives -1 instead of an exception, and the comparison
        // reports it.
        EXPECT_EQ(icon->frameIndex(), art::getFrameIndex(islands, c.island).value_or(-1));
        EXPECT_FALSE(icon->sheet()->missing);
        EXPECT_EQ(popups::argsOf(*p->childNamed("body"))["align"], Value("center"));
        // Closes the question so that the next round's active popup is its own.
        press(p, "cancel");
        settle();
    }
}

}  // namespace
