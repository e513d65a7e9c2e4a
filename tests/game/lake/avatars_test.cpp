#include <gtest/gtest.h>

#include "game/addons/addonDialog.h"
#include "game/comps/dialogs/dialogSocialRegistration.h"
#include "game/data/icons.h"
#include "game/lake/lake_fixture.h"
#include "game/online/registration.h"
#include "game/widgets/popups/base.h"
#include "game/views/online/vAvatarList.h"
#include "game/views/online/vNestaraProfile.h"
#include "platform/display/touch.h"

namespace testlake {
namespace {

using game::views::vAvatarList;
namespace grid = game::views::avatarGrid;

Value def(const char* type, int listpos, const char* key) {
    return tbl({{"eggtype", type}, {"listpos", listpos}, {"key", key}, {"img", "x.png"}, {"scale", 1}});
}

// Egg types by their place in the egg price list, each type's avatars by listpos; a type outside
// the thirteen has no place.
TEST(AvatarGrid, OrdersByEggTypeThenListPosition) {
    const Value defs = arr({def("coral", 1, "coral_a"), def("normal", 2, "normal_b"), def("galaxy", 1, "galaxy_a"),
                            def("normal", 1, "normal_a"), def("tutorial", 1, "tut"), def("sundae", 1, "sundae_a")});
    EXPECT_EQ(grid::order(defs), (std::vector<int>{3, 6, 4, 2, 1}));
    // The shipped table: galaxy's first, coral's last, every avatar once.
    const Value shipped = data::icons::getAvatarIconDefs();
    const auto o = grid::order(shipped);
    ASSERT_EQ(o.size(), shipped.length());
    EXPECT_EQ(shipped[o.front()]["eggtype"].str(), "galaxy");
    EXPECT_EQ(shipped[o.back()]["eggtype"].str(), "coral");
}

TEST(AvatarGrid, FourColumnsAndEnoughRows) {
    const std::pair<size_t, int> rows[] = {{1, 1}, {4, 1}, {12, 3}, {13, 4}, {78, 20}};
    for (const auto& [n, want] : rows) EXPECT_EQ(grid::rows(n), want) << n;
    EXPECT_DOUBLE_EQ(grid::contentHeight(13, 110), 4 * 160 + 50);
    // Columns 50 apart around the 940-point list's middle, for a chosen frame 120 wide.
    const double want[] = {215, 385, 555, 725};
    for (int c = 1; c <= 4; ++c) EXPECT_DOUBLE_EQ(grid::columnX(c, 120), want[c - 1]) << c;
    EXPECT_DOUBLE_EQ(grid::rowY(1, 110), 105);
    EXPECT_DOUBLE_EQ(grid::rowY(4, 110), 585);
}

TEST(AvatarGrid, UnlockedByAHatchedCreatureAndTheChosenCell) {
    const Value hatched = tbl({{"normalcute", 1}, {"galaxy_dark", 1}, {"tutorial", 1}});
    const std::pair<const char*, bool> keys[] = {
        {"normal_cute", true}, {"galaxy_dark", true}, {"normal_dark", false}, {"", false}, {"normalcute", true}};
    for (const auto& [k, want] : keys) EXPECT_EQ(grid::unlocked(k, hatched), want) << k;
    EXPECT_FALSE(grid::unlocked("normal_cute", Value()));
    const std::vector<int> order = {5, 9, 2};
    const std::pair<Value, size_t> chosen[] = {{Value(9), 1}, {Value(2), 2}, {Value(0), 0}, {Value(509), 0}, {Value(), 0}, {Value("9"), 0}};
    for (const auto& [icon, want] : chosen) EXPECT_EQ(grid::chosenCell(order, icon), want) << icon.toString();
}

struct Avatars : LakeWorld {
    int normalCute = 0;
    void SetUp() override {
        LakeWorld::SetUp();
        normalCute = data::icons::avatarForCreature("normalcute");
        ASSERT_GT(normalCute, 0);
        user()->data.path("encyc.hatchedeggs").set("normalcute", 1);
    }
    std::shared_ptr<vAvatarList> enter(const Value& options = tbl()) {
        app->gotoView("views.vAvatarList", options);
        run(300);
        return std::dynamic_pointer_cast<vAvatarList>(app->getCurrentView());
    }
    static int cellOf(const vAvatarList& s, int avatar) {
        for (size_t i = 0; i < s.cells.size(); ++i)
            if (s.cells[i].avatarIndex == avatar) return static_cast<int>(i);
        return -1;
    }
    // The cell brought into view and tapped as a finger does: down, up, no move.
    void tapCell(vAvatarList& s, int i) {
        auto b = s.cells[i].group->contentBounds();
        const double y0 = s.scrollView->contentBounds().yMin, y1 = s.scrollView->contentBounds().yMax;
        if (b.yMax > y1 || b.yMin < y0) {
            s.scrollView->scrollToPosition(0, -(s.cells[i].group->y() - 200), 0);
            run(50);
            b = s.cells[i].group->contentBounds();
        }
        tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        run(50);
    }
    Value icon() const { return user()->data["nestara"]["avatarIcon"]; }
};

// Nothing chosen yet or a trophy number: the first cell carries the mark; the player's own avatar
// carries it otherwise.
TEST_F(Avatars, TheChosenMarkStandsOnThePlayersAvatarElseOnTheFirstCell) {
    const std::pair<Value, bool> cases[] = {{Value(0), false}, {Value(500 + normalCute), false}, {Value(normalCute), true}};
    for (const auto& [n, own] : cases) {
        user()->data["nestara"].set("avatarIcon", n);
        auto s = enter();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->selected, own ? cellOf(*s, normalCute) : 0) << n.toString();
        EXPECT_EQ(s->selectedBG->parent(), s->cells[s->selected].group);
        app->gotoView("views.vNhood");
        run(1500);
    }
}

// An unlocked avatar becomes the player's and asks for a share (again when it already was); the
// saved file has it at once. A locked one explains itself and changes nothing.
TEST_F(Avatars, ATapChoosesAnUnlockedAvatarAndExplainsALockedOne) {
    auto s = enter();
    ASSERT_TRUE(s);
    // Cells fill rows of four from the left: the thirteenth starts the fourth row in column 1.
    ASSERT_GT(s->cells.size(), 13u);
    EXPECT_DOUBLE_EQ(s->cells[12].group->x(), s->cells[0].group->x());
    EXPECT_DOUBLE_EQ(s->cells[12].group->y() - s->cells[8].group->y(), s->cells[8].group->y() - s->cells[4].group->y());
    EXPECT_DOUBLE_EQ(s->cells[3].group->y(), s->cells[0].group->y());
    EXPECT_GT(s->cells[3].group->x(), s->cells[2].group->x());
    const int locked = cellOf(*s, normalCute) + 1;
    ASSERT_TRUE(s->cells[locked].locked);
    EXPECT_FALSE(s->cells[cellOf(*s, normalCute)].locked);
    tapCell(*s, locked);
    auto notice = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(notice);
    EXPECT_DOUBLE_EQ(icon().toNumber(0), 0);
    notice->close(tbl({{"force", true}}));
    run(800);
    for (int round = 0; round < 2; ++round) {
        user()->setShareRequired(false);
        tapCell(*s, cellOf(*s, normalCute));
        EXPECT_FALSE(popups::getActivePopup());
        EXPECT_DOUBLE_EQ(icon().toNumber(0), normalCute);
        EXPECT_TRUE(user()->isShareRequired()) << "round " << round;
        EXPECT_EQ(s->selected, cellOf(*s, normalCute));
    }
    platform::engine().stepFrames(1);
    EXPECT_DOUBLE_EQ(savedUser()["nestara"]["avatarIcon"].toNumber(0), normalCute);
}

// A drag of more than 10 points up or down that begins on a cell scrolls the list and chooses
// nothing.
TEST_F(Avatars, ADragFromACellScrollsAndChoosesNothing) {
    auto s = enter();
    ASSERT_TRUE(s);
    const int own = cellOf(*s, normalCute);
    s->scrollView->scrollToPosition(0, -(s->cells[own].group->y() - 250), 0);
    run(50);
    auto b = s->cells[own].group->contentBounds();
    const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    const double before = s->scrollView->getContentPosition().y;
    auto& in = platform::display::input();
    in.touch(platform::display::TouchPhase::Began, x, y, 1);
    for (int k = 1; k <= 6; ++k) {
        run(20);
        in.touch(platform::display::TouchPhase::Moved, x, y - 10 * k, 1);
    }
    run(200);
    in.touch(platform::display::TouchPhase::Ended, x, y - 60, 1);
    run(1500);
    EXPECT_LT(s->scrollView->getContentPosition().y, before - 30) << "the list followed the finger";
    EXPECT_DOUBLE_EQ(icon().toNumber(0), 0);
    EXPECT_FALSE(popups::getActivePopup());
}

// The sign-up's road: the form's avatar opens the chooser with the form's back callback; the
// choice made there is the avatar of the form that comes back.
TEST_F(Avatars, TheSignUpFormComesBackWithTheAvatarChosen) {
    user()->data["nestara"].set("userName", "");
    online::RegistrationOptions o;
    o.backBtnCallBack = platform::fn([](const platform::Args&) -> Value {
        online::RegistrationOptions again;
        online::startRegistration(again);
        return {};
    });
    online::startRegistration(o);
    run(1500);
    auto form = std::dynamic_pointer_cast<comps::dialogSocialRegistration>(addons::addonDialog::topDialog());
    ASSERT_TRUE(form);
    form->avatarTapped();
    form.reset();
    run(1500);
    auto s = std::dynamic_pointer_cast<vAvatarList>(app->getCurrentView());
    ASSERT_TRUE(s) << "the chooser opens from the form";
    tapCell(*s, cellOf(*s, normalCute));
    tapOn(*s->backButton);
    run(2500);
    form = std::dynamic_pointer_cast<comps::dialogSocialRegistration>(addons::addonDialog::topDialog());
    ASSERT_TRUE(form) << "the back button brings the form back";
    EXPECT_DOUBLE_EQ(form->getAvatarIcon(), normalCute);
}

}  // namespace
}  // namespace testlake

namespace testlake {
namespace {

// The profile's road: the plaque's avatar opens the chooser, whose list scrolls under the finger.
struct AvatarsAfterTheHub : Avatars {
    bool quietHints() const override { return false; }
};

TEST_F(AvatarsAfterTheHub, TheChooserOpenedFromTheProfileScrolls) {
    app->gotoView("views.vNestaraCentral");
    run(4000);
    app->gotoView("views.vNestaraProfile");
    run(1500);
    auto profile = std::dynamic_pointer_cast<game::views::vNestaraProfile>(app->getCurrentView());
    ASSERT_TRUE(profile && profile->avatarFrame);
    tapOn(*profile->avatarFrame);
    profile.reset();
    run(2500);
    auto s = std::dynamic_pointer_cast<vAvatarList>(app->getCurrentView());
    ASSERT_TRUE(s);
    const double before = s->scrollView->getContentPosition().y;
    auto& in = platform::display::input();
    in.touch(platform::display::TouchPhase::Began, 480, 560, 1);
    for (int k = 1; k <= 8; ++k) {
        run(16);
        in.touch(platform::display::TouchPhase::Moved, 480, 560 - 50 * k, 1);
    }
    run(300);
    in.touch(platform::display::TouchPhase::Ended, 480, 160, 1);
    run(1000);
    EXPECT_LT(s->scrollView->getContentPosition().y, before - 300);
}

}  // namespace
}  // namespace testlake
