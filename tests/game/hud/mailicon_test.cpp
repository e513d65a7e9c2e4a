// The house mail icon: up with unread mail and nothing open, down while any paired overlay is
// open (each hide waiting for its own show), up again when the last one closes.
#include "hud_fixture.h"

#include "game/comps/housemailicon.h"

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
    send("evtInventoryOpened");
    EXPECT_TRUE(down());
    EXPECT_FALSE(icon->timer);
    send("evtMinigameStarted");
    send("evtInventoryClosed");
    EXPECT_TRUE(down());  // the minigame still holds it
    send("evtMinigameLeft");
    EXPECT_TRUE(up());
    // The same hide twice needs its show twice.
    send("evtInventoryOpened");
    send("evtInventoryOpened");
    send("evtInventoryClosed");
    EXPECT_TRUE(down());
    send("evtInventoryClosed");
    EXPECT_TRUE(up());
}

TEST_F(MailIcon, AMessageArrivingWhileBlockedWaitsForTheClose) {
    make();
    send("evtInventoryOpened");
    send("evtMessageInserted");
    EXPECT_TRUE(housemailicon::mailPresent());
    EXPECT_TRUE(down());
    send("evtInventoryClosed");
    EXPECT_TRUE(up());
    // Removed: its listeners go with it.
    icon->remove();
    send("evtInventoryOpened");
    run(100);
}

}  // namespace

#include "game/comps/houseSelectionObject.h"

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
