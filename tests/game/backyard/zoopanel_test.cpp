// The homeland pick panel as a dialog: the list newest first, picks and unpicks (by tap and by
// the remove button), the scroll threshold, the confirmation and the picks handed over once;
// the entry's date and duration texts.
#include <gtest/gtest.h>

#include "game/addons/addonDialog.h"
#include "game/backyard/backyard_fixture.h"
#include "game/comps/shelf/zooitem.h"
#include "game/comps/dialogs/zoopanel.h"
#include "game/widgets/popups/base.h"
#include "platform/core/clock.h"

namespace {

using comps::zooitem;
using comps::zoopanel;
using platform::arr;
using platform::tbl;
using platform::Value;

struct ZooPanel : testbackyard::Backyard {
    std::vector<Value> picks;
    int calls = 0;
    void TearDown() override {
        addons::addonDialog::closeAllDialogs();
        testbackyard::Backyard::TearDown();
    }
    std::shared_ptr<zoopanel> open(int n, int creatures) {
        Value list = arr();
        // Hatched in order: "c1" oldest.
        for (int i = 1; i <= creatures; ++i)
            list.table()->append(tbl({{"instanceid", "c" + std::to_string(i)},
                                      {"timestamp", 1.45e9 + 1000.0 * i},
                                      {"eggtype", "Normal"},
                                      {"personality", "Cute"},
                                      {"name", "N" + std::to_string(i)}}));
        auto opened = addons::addonDialog::openDialog(Value(zoopanel::kModulePath),
                                                      tbl({{"numToReturn", n},
                                                           {"releasedCritters", list},
                                                           {"callback", platform::fn([this](const platform::Args& a) -> Value {
                                                                ++calls;
                                                                if (!a.empty()) picks.push_back(a[0]);
                                                                return {};
                                                            })}}));
        run(100);
        return std::dynamic_pointer_cast<zoopanel>(opened.dialog);
    }
    // A tap on the entry (the list's window shows the first three; the others are tapped
    // through the panel's touch handler as the list hands their touches on).
    static void drag(const std::shared_ptr<zoopanel>& panel, const std::shared_ptr<zooitem>& e) {
        if (e->critIndex <= 3) {
            auto p = e->bg->localToContent(0, 0);
            touch(platform::display::TouchPhase::Began, p.x, p.y);
            touch(platform::display::TouchPhase::Ended, p.x, p.y);
        } else {
            panel->onCritTouch(tbl({{"phase", "began"}, {"x", 0}, {"y", 0}}), e);
            panel->onCritTouch(tbl({{"phase", "ended"}, {"x", 0}, {"y", 0}}), e);
        }
        run(50);
    }
};

TEST_F(ZooPanel, ListsNewestFirstAndPicksIntoTheLowestEmptySlot) {
    auto p = open(5, 6);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->list.size(), 6u);
    EXPECT_EQ(p->list[0]->item["egg_id"].toString(), "c6");
    EXPECT_EQ(p->list[5]->item["egg_id"].toString(), "c1");
    EXPECT_EQ(p->list[0]->item["id"].toString(), "normalcute");
    EXPECT_EQ(p->chosen.size(), 5u);
    // Taps on entries 1..5 fill slots 1..5; the collect button shows only then.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(p->collectGroup->isVisible());
        drag(p, p->list[static_cast<size_t>(i)]);
        EXPECT_EQ(p->chosenCount, i + 1);
    }
    run(40);
    EXPECT_TRUE(p->collectGroup->isVisible());
    // Full: a sixth entry picks nothing.
    drag(p, p->list[5]);
    EXPECT_EQ(p->chosenCount, 5);
    EXPECT_EQ(p->list[5]->selectionIndex, 0);
    // Tapping entry 2 again empties slot 2; the remove button of slot 4 empties slot 4.
    drag(p, p->list[1]);
    EXPECT_EQ(p->list[1]->selectionIndex, 0);
    EXPECT_FALSE(p->list[1]->selectionRect->isVisible());
    EXPECT_EQ(p->critIndex[1], 0);
    p->unpick(4);
    EXPECT_EQ(p->list[3]->selectionIndex, 0);
    EXPECT_EQ(p->chosenCount, 3);
    EXPECT_TRUE(p->chosen[3].empty->isVisible());
    EXPECT_FALSE(p->chosen[3].full->isVisible());
    EXPECT_FALSE(p->chosen[3].removeButton->isVisible());
    // The next picks take slot 2, then slot 4.
    drag(p, p->list[5]);
    EXPECT_EQ(p->list[5]->selectionIndex, 2);
    drag(p, p->list[1]);
    EXPECT_EQ(p->list[1]->selectionIndex, 4);
    EXPECT_EQ(p->critIndex, (std::vector<int>{1, 6, 3, 2, 5}));
}

TEST_F(ZooPanel, ADragOfMoreThanTenPointsScrollsInsteadOfPicking) {
    auto p = open(6, 7);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->chosen.size(), 6u);
    struct Case {
        double dy;
        bool picks;
    } cases[] = {{10, true}, {-10, true}, {11, false}, {-11, false}};
    for (const auto& c : cases) {
        const int before = p->chosenCount;
        // On an entry not picked yet.
        std::shared_ptr<zooitem> e;
        for (auto& x : p->list)
            if (x->selectionIndex == 0) e = x;
        ASSERT_TRUE(e);
        p->onCritTouch(tbl({{"phase", "began"}, {"x", 100}, {"y", 300}}), e);
        p->onScroll(tbl({{"phase", "moved"}, {"x", 100}, {"y", 300 + c.dy}, {"yStart", 300}}));
        p->onScroll(tbl({{"phase", "ended"}, {"x", 100}, {"y", 300 + c.dy}, {"yStart", 300}}));
        EXPECT_EQ(p->chosenCount, before + (c.picks ? 1 : 0)) << c.dy;
    }
}

// Entries scrolled out of the list's window are clear (they would lie under the pick slots),
// and come back when the list scrolls them in; a selected one's frame goes and comes with it.
TEST_F(ZooPanel, OnlyEntriesInTheListsWindowAreShown) {
    auto p = open(5, 7);
    ASSERT_TRUE(p);
    drag(p, p->list[0]);
    run(20);
    const auto window = p->scrollView->contentBounds();
    auto inWindow = [&](const std::shared_ptr<zooitem>& e) {
        const auto b = e->ui->contentBounds();
        return b.yMax > window.yMin && b.yMin < window.yMax;
    };
    auto check = [&](const char* when) {
        int shown = 0;
        for (auto& e : p->list) {
            EXPECT_EQ(e->ui->alpha(), inWindow(e) ? 1 : 0) << when << " entry " << e->critIndex;
            EXPECT_EQ(e->selectionRect->alpha(), e->ui->alpha()) << when << " entry " << e->critIndex;
            shown += e->ui->alpha() > 0;
        }
        EXPECT_GT(shown, 0) << when;
        EXPECT_LT(shown, 7) << when;
    };
    check("at the top");
    EXPECT_EQ(p->list[0]->ui->alpha(), 1);
    EXPECT_EQ(p->list[6]->ui->alpha(), 0);
    // Scrolled to the end: the last entries in, the first out.
    p->content->translate(0, -(p->list[6]->ui->contentBounds().yMax - window.yMax));
    run(20);
    check("at the end");
    EXPECT_EQ(p->list[0]->ui->alpha(), 0);
    EXPECT_EQ(p->list[6]->ui->alpha(), 1);
}

// Cancel keeps the picks; OK hands them over once and the panel goes 50 ms later.
TEST_F(ZooPanel, ConfirmingHandsThePicksOverOnce) {
    auto p = open(5, 5);
    ASSERT_TRUE(p);
    for (int i = 4; i >= 0; --i) drag(p, p->list[static_cast<size_t>(i)]);
    p->onButtonPressed("collect");
    run(500);
    auto popup = std::dynamic_pointer_cast<popups::Popup>(p->confirmPopup);
    ASSERT_TRUE(popup);
    tapOn(*popup->button("cancel"));
    run(500);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(p->chosenCount, 5);
    p->onButtonPressed("collect");
    run(500);
    popup = std::dynamic_pointer_cast<popups::Popup>(p->confirmPopup);
    ASSERT_TRUE(popup);
    tapOn(*popup->button("ok"));
    run(20);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(picks.size(), 1u);
    Value got = picks[0];
    ASSERT_EQ(got.length(), 5u);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(got[i].toInt(), 6 - i) << i;
    EXPECT_TRUE(addons::addonDialog::registry()->dialogs.size() >= 1);
    run(100);
    for (auto& d : addons::addonDialog::registry()->dialogs) EXPECT_NE(d, p);
    EXPECT_EQ(calls, 1);
}

TEST_F(ZooPanel, DateAndDurationTexts) {
    platform::DateRecord d;
    d.year = 2016;
    d.month = 1;
    d.day = 1;
    d.hour = 12;
    double t = 0;
    ASSERT_TRUE(platform::localToSeconds(d, -1, t));
    EXPECT_EQ(zooitem::dateText(t), "16/1/1");
    d.year = 2015;
    d.month = 3;
    d.day = 7;
    ASSERT_TRUE(platform::localToSeconds(d, -1, t));
    EXPECT_EQ(zooitem::dateText(t), "15/3/7");
    struct Case {
        double s;
        const char* text;
    } cases[] = {{90061, "1d1h1m1s"}, {3600, "1h"}, {0, ""}, {59, "59s"}, {86400 * 2 + 60, "2d1m"}, {-5, ""}};
    for (const auto& c : cases) EXPECT_EQ(zooitem::durationToString(c.s), c.text) << c.s;
}

}  // namespace

namespace {

// Each entry's group leads back to that entry and to no other; the panel's own group to none; the
// link is weak, so a group kept after the panel closed names nothing and keeps no entry alive.
TEST_F(ZooPanel, AnEntrysGroupNamesItsEntry) {
    auto p = open(5, 5);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->list.size(), 5u);
    for (const auto& e : p->list) EXPECT_EQ(zooitem::ownerOf(*e->ui), e) << e->item["egg_id"].toString();
    EXPECT_EQ(zooitem::ownerOf(*p->ui), nullptr);
    const auto kept = p->list[0]->ui;
    const std::weak_ptr<zooitem> entry = p->list[0];
    addons::addonDialog::closeAllDialogs();
    p = nullptr;
    run(1000);
    EXPECT_TRUE(entry.expired()) << "the group keeps its entry alive";
    EXPECT_EQ(zooitem::ownerOf(*kept), nullptr);
}

}  // namespace
