// The house mail icon: up with unread mail and nothing open, down while any paired overlay is
// open (each hide waiting for its own show), up again when the last one closes.
#include "hud_fixture.h"

#include "game/comps/hud/housemailicon.h"
#include "game/views/care/vGame.h"

using namespace testhud;
using comps::housemailicon;

namespace {

struct MailIcon : HudFixture {
    std::shared_ptr<housemailicon> icon;
    void TearDown() override {
        if (icon) icon->remove();
        icon = nullptr;
        housemailicon::setMailPresent(false);
        HudFixture::TearDown();
    }
    void make() {
        icon = housemailicon::create(tbl({{"parent", obj(host)},
                                          {"events", platform::arr({tbl({{"hide", "evtInventoryOpened"}, {"show", "evtInventoryClosed"}}),
                                                                    tbl({{"hide", "evtMinigameStarted"}, {"show", "evtMinigameLeft"}})})}}));
        ASSERT_TRUE(icon);
    }
    static void send(const char* name) { platform::runtime().dispatchEvent(tbl({{"name", name}})); }
    // The overlays' own announcements as their senders make them: the shelf names its tab, the care
    // scene's leaving a minigame names its egg.
    static void shelfOpened(const char* tab = "food") {
        platform::runtime().dispatchEvent(tbl({{"name", "evtInventoryOpened"}, {"tab", tab}}));
    }
    static void shelfClosed(const char* tab = "food") {
        platform::runtime().dispatchEvent(tbl({{"name", "evtInventoryClosed"}, {"tab", tab}}));
    }
    void minigameLeft() const {
        platform::runtime().dispatchEvent(tbl({{"name", "evtMinigameLeft"}, {"egg", app->session["egg"]}}));
    }
    std::shared_ptr<game::views::vGame> scene() const {
        return std::dynamic_pointer_cast<game::views::vGame>(app->currentView);
    }
    bool up() {
        run(500);
        return icon->button->y() == icon->toY;
    }
    bool down() {
        run(500);
        return icon->button->y() == icon->oy;
    }
};

TEST_F(MailIcon, ComesUpWithMailAndStepsAsideForEachOverlay) {
    make();
    EXPECT_TRUE(down());
    icon->show();  // no mail: stays down
    EXPECT_TRUE(down());
    housemailicon::setMailPresent(true);
    icon->show();
    EXPECT_TRUE(up());
    EXPECT_TRUE(icon->timer);
    shelfOpened();
    EXPECT_TRUE(down());
    EXPECT_FALSE(icon->timer);
    send("evtMinigameStarted");
    shelfClosed();
    EXPECT_TRUE(down());  // the minigame still holds it
    minigameLeft();
    EXPECT_TRUE(up());
    // The same hide twice (the shelf and the wardrobe's) needs its show twice.
    shelfOpened();
    shelfOpened("clothes");
    shelfClosed();
    EXPECT_TRUE(down());
    shelfClosed("clothes");
    EXPECT_TRUE(up());
}

TEST_F(MailIcon, AMessageArrivingWhileBlockedWaitsForTheClose) {
    make();
    // The care scene's own shelf, opened and closed as its tabs do.
    auto s = scene();
    ASSERT_TRUE(s && s->inv);
    s->inv->selectIdx(1);
    ASSERT_TRUE(s->inv->isOpen());
    send("evtMessageInserted");
    EXPECT_TRUE(housemailicon::mailPresent());
    EXPECT_TRUE(down());
    s->inv->close();
    ASSERT_FALSE(s->inv->isOpen());
    EXPECT_TRUE(up());
    // Removed: its listeners go with it.
    icon->remove();
    s->inv->selectIdx(1);
    run(100);
}

}  // namespace

#include "game/comps/shelf/houseSelectionObject.h"

namespace {

TEST_F(MailIcon, AHousePreviewHidesOnceAndShowsAgain) {
    auto p = comps::houseSelectionObject::create(tbl({{"parent", obj(host)}, {"img", "art/global_assets/icon/icon_coin.png"}}));
    auto g = p->group();
    for (const char* e : {"hideItem", "hideItem"}) g->dispatchEvent(tbl({{"name", e}}));
    EXPECT_EQ(p->hides, 1);
    EXPECT_FALSE(g->isVisible());
    g->dispatchEvent(tbl({{"name", "showItem"}}));
    EXPECT_TRUE(g->isVisible());
    EXPECT_EQ(p->loadState, comps::houseSelectionObject::LOADING);
    p->destroy();
}

}  // namespace
