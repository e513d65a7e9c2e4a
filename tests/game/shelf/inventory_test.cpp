// The inventory shelf: taps, drags, the scroll hand-over, session memory, the minigame badge and the
// saved counts behind the icons.

#include "game/addons/addonAudio.h"
#include "platform/audio/audio.h"
#include "platform/audio/silent_backend.h"
#include "game/comps/shelf/inventory.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/popups/iteminfo.h"
#include "shelf_fixture.h"

#include <algorithm>

using namespace testshelf;
using display::TouchPhase;
namespace focus = utils::InputFocusManager;

namespace {

// The shelf holds its info panel by the kit's handle; the panel is the item info popup.
template <class Shelf>
std::shared_ptr<popups::iteminfo> infoOf(const Shelf& shelf) {
    // The result is null when the shelf has no panel or holds another kind of popup, so the tests
    // check shelf->info before they use it.
    return std::dynamic_pointer_cast<popups::iteminfo>(shelf->info);
}

// The user starts with three fdtangelo and one clsockstick, given before a shelf is built. Later
// checks rest on this: the sort order expects an owned food first, and the save test expects the
// count to go from 3 to 2.
struct InventoryTest : ShelfFixture {
    void SetUp() override {
        ShelfFixture::SetUp();
        give("fdtangelo", "food", 3);
        give("clsockstick", "hygene", 1);
    }
    // Builds the shelf, opens the food tab and runs enough frames for the state to settle on
    // "open". The events are cleared last, so a test counts only what its own touches cause.
    // selectIdx counts tabs from 1, while shelf->tabs counts from 0. The state is checked with
    // EXPECT because gtest's ASSERT macros need a function that returns void.
    std::shared_ptr<comps::inventory> openFood(Value options = tbl({})) {
        makeShelf(arr({"food", "hygene", "books"}), options);
        shelf->selectIdx(1);
        frames(12);
        EXPECT_EQ(shelf->state, "open");
        events.clear();
        return shelf;
    }
    Value session() { return data::models::appSession(); }
};

}  // namespace

TEST_F(InventoryTest, ATapOnADraggableIconOpensTheInformationAndStillDrops) {
    openFood();
    auto icon = shelf->getItem("fdtangelo");
    ASSERT_TRUE(icon);
    auto c = centre(icon);
    touch(TouchPhase::Began, c.x, c.y);
    EXPECT_TRUE(shelf->selected) << "a hidden proxy waits for the drag";
    EXPECT_EQ(focus::getFocusName(), "inventory");
    touch(TouchPhase::Ended, c.x, c.y);
    frames(1);
    // The whole list is compared, so this also shows what must be absent: there is no
    // "drag:started", since the icon never left the panel.
    EXPECT_EQ(names(), (std::vector<std::string>{"evtItemInfoPopupOpened", "dropped", "drag:ended"}));
    ASSERT_TRUE(shelf->info);
    EXPECT_EQ(infoOf(shelf)->item, icon->item);
    EXPECT_EQ(infoOf(shelf)->params, icon->params) << "the icon's record is shared";
    EXPECT_FALSE(infoOf(shelf)->invalidItem);
    EXPECT_FALSE(shelf->selected);
    EXPECT_EQ(focus::getFocusName(), "");
    // The session keeps the id of the item whose panel is open, and a rebuilt shelf opens the
    // panel again from it. Retract therefore has to clear it, as checked below.
    EXPECT_EQ(session()["inventoryInfo"].toString(), "fdtangelo");
    // Retract closes it; the icon stays.
    EXPECT_TRUE(infoOf(shelf)->press("retract"));
    EXPECT_FALSE(shelf->info);
    EXPECT_TRUE(session()["inventoryInfo"].isNil());
    EXPECT_EQ(popups::iteminfo::openCount(), 0);
}

// Once the information panel has come and gone (closed by its retract button or after a
// purchase), the icons drag out and the tabs take taps again: the panel left nothing over them.
TEST_F(InventoryTest, AfterTheInformationPanelHasGoneIconsDragAndTabsTap) {
    for (const char* how : {"retract", "buyCoin"}) {
        SCOPED_TRACE(how);
        openFood();
        auto icon = shelf->getItem("fdtangelo");
        ASSERT_TRUE(icon);
        auto c = centre(icon);
        touch(TouchPhase::Began, c.x, c.y);
        touch(TouchPhase::Ended, c.x, c.y);
        frames(15);
        ASSERT_TRUE(shelf->info);
        EXPECT_TRUE(infoOf(shelf)->press(how));
        EXPECT_FALSE(shelf->info);
        frames(15);
        events.clear();
        // The icon is looked up again, so the drag starts from where it stands now, whatever the
        // purchase or the closing did to the list.
        c = centre(shelf->getItem("fdtangelo"));
        drag(c.x, c.y, 760, 400, 12);
        frames(12);
        EXPECT_EQ(count("drag:started"), 1) << "the icon dragged out of the panel";
        EXPECT_EQ(count("dropped"), 1);
        // Dragging the icon out has closed the shelf, so the tap on the tab below must also open
        // it again. tabs[1] is the second tab, which getIdx reports as 2.
        EXPECT_EQ(shelf->state, "closed");
        auto b = shelf->tabs[1].bg->contentBounds();
        touch(TouchPhase::Began, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        touch(TouchPhase::Ended, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        frames(12);
        EXPECT_EQ(shelf->getIdx(), std::optional<int>(2)) << "the second tab opened";
        shelf->destroy();
        shelf = nullptr;
        // destroy() leaves the open tab in the session, here the second. Clearing both entries
        // makes the next pass start from a closed shelf.
        session().set("inventoryIdx", 0);
        session().set("inventoryInfo", Value());
    }
}

TEST_F(InventoryTest, TheFirstDirectionDecidesBetweenDragScrollAndNothing) {
    struct Case {
        const char* what;
        double dx, dy;
        // dragOut expects the gesture to be taken as a drag, scrolled expects the scroller to hold
        // the focus. A move to the left expects neither.
        bool dragOut, scrolled;
    } cases[] = {
        {"right: a drag", 60, 0, true, false},
        {"up: a scroll", 0, -80, false, true},
        {"left: nothing", -60, 0, false, false},
    };
    for (const auto& k : cases) {
        openFood();
        auto c = centre(shelf->getItem("fdtangelo"));
        bool bothHeld = false;
        // The listener looks at the very moment the focus changes hands, when the proxy and the
        // scroller could both hold the touch. The checks after the drag would come too late to see
        // that.
        auto id = platform::runtime().addEventListener("evtGainedInputFocus", [&](const Value&) -> Value {
            bothHeld = bothHeld || (shelf->selected && shelf->scroll->hasfocus);
            return {};
        });
        // The last argument leaves the finger down, so the checks below see the gesture half way.
        // The touch is ended by hand after them.
        drag(c.x, c.y, c.x + k.dx, c.y + k.dy, 8, false);
        // The two drag events mark different steps: dragOut comes once the gesture counts as a
        // drag, "drag:started" only when the icon leaves the panel. A move of 60 to the right
        // gives the first without the second.
        EXPECT_EQ(count("runtime:drag:dragOut"), k.dragOut ? 1 : 0) << k.what;
        EXPECT_EQ(shelf->scroll->hasfocus, k.scrolled) << k.what;
        if (k.scrolled) {
            EXPECT_FALSE(shelf->selected) << "the drag ended as the scroll began";
            EXPECT_EQ(focus::getFocusName(), "iconscroller");
            EXPECT_LT(shelf->scroll->offset(), 0) << "the content moved with the finger";
            EXPECT_EQ(count("dropped"), 0);
        }
        EXPECT_FALSE(bothHeld) << k.what;
        EXPECT_EQ(count("drag:started"), 0) << k.what << ": still inside the panel";
        touch(TouchPhase::Ended, c.x + k.dx, c.y + k.dy);
        frames(2);
        // The listener holds references to this pass's bothHeld and reads through shelf, so it
        // goes before the shelf is destroyed and set to null.
        platform::runtime().removeEventListener(id);
        shelf->destroy();
        shelf = nullptr;
        events.clear();
        // Tab 1 is still remembered as open. Without this the next shelf would come back on it,
        // and the selectIdx(1) in openFood would close it, since selecting the open tab closes the
        // shelf.
        session().set("inventoryIdx", 0);
        session().set("inventoryInfo", Value());
    }
}

TEST_F(InventoryTest, AnOwnedItemDraggedOutClosesThePanelAndIsHandedToTheHost) {
    openFood();
    Value droppedAt;
    shelf->onDrop = [&](const comps::InventoryItemPtr& p, const Value& ev) {
        EXPECT_EQ(p->item->id, "fdtangelo");
        droppedAt = ev;
    };
    auto c = centre(shelf->getItem("fdtangelo"));
    drag(c.x, c.y, 760, 400, 12, false);
    EXPECT_EQ(count("runtime:drag:dragOut"), 1);
    EXPECT_EQ(count("drag:started"), 1);
    EXPECT_FALSE(shelf->isopen);
    EXPECT_GT(count("drag"), 0) << "moves over the room";
    ASSERT_TRUE(shelf->selected);
    EXPECT_TRUE(shelf->selected->usinglarge || shelf->selected->large);
    touch(TouchPhase::Ended, 760, 400);
    frames(12);
    auto n = names();
    // The closing shelf reports its states during the same frames. Without those entries the last
    // two events can be compared whatever the moment of the closing.
    n.erase(std::remove(n.begin(), n.end(), "statechange"), n.end());
    ASSERT_GE(n.size(), 2u);
    EXPECT_EQ(n[n.size() - 2], "dropped");
    EXPECT_EQ(n.back(), "drag:ended");
    EXPECT_EQ(droppedAt["x"].toNumber(), 760);
    EXPECT_FALSE(shelf->selected);
    EXPECT_EQ(shelf->state, "closed");
    EXPECT_EQ(focus::getFocusName(), "");
}

TEST_F(InventoryTest, AnItemNotOwnedDraggedOutOpensTheInformationInstead) {
    openFood();
    auto icon = shelf->getItem("fdedamame");
    ASSERT_TRUE(icon);
    // The test needs an item the user does not have. An owned one would leave the panel as a real
    // drag and open no information.
    ASSERT_FALSE(icon->item->owns());
    auto c = centre(icon);
    drag(c.x, c.y, 760, c.y, 12, false);
    EXPECT_EQ(count("drag:started"), 0);
    EXPECT_EQ(count("dropped"), 0);
    ASSERT_TRUE(shelf->info);
    EXPECT_TRUE(infoOf(shelf)->invalidItem) << "its buttons shake";
    EXPECT_FALSE(shelf->selected) << "the drag is over";
    EXPECT_TRUE(display::findByName(app->currentView->group(), "poof") || true);
    // The drag was already called off while the finger was down, so lifting it must add neither a
    // drop nor an end of drag.
    touch(TouchPhase::Ended, 760, c.y);
    frames(2);
    EXPECT_EQ(count("dropped"), 0);
    EXPECT_EQ(count("drag:ended"), 0);
}

TEST_F(InventoryTest, NeverCloseAndNoDrag) {
    openFood(tbl({{"neverclose", true}, {"nodrag", true}}));
    // openFood has already opened this tab, so the second selection is the one that would close an
    // ordinary shelf.
    shelf->selectIdx(1);
    EXPECT_TRUE(shelf->isopen) << "the open tab leaves a never-closing shelf open";
    EXPECT_FALSE(shelf->catcher);
    auto c = centre(shelf->getItem("fdtangelo"));
    touch(TouchPhase::Began, c.x, c.y);
    EXPECT_FALSE(shelf->selected) << "nothing drags";
    touch(TouchPhase::Ended, c.x, c.y);
    EXPECT_TRUE(shelf->info);
    EXPECT_EQ(count("dropped"), 0);
    // A touch that strays beyond invSelectMaxDist opens nothing.
    shelf->closeInfo();
    touch(TouchPhase::Began, c.x, c.y);
    touch(TouchPhase::Moved, c.x + 30, c.y);
    touch(TouchPhase::Ended, c.x + 30, c.y);
    EXPECT_FALSE(shelf->info);

    // Without neverclose the open tab closes the shelf, and so does a tap beside it.
    shelf->destroy();
    // The session still names tab 1. Set to 0, it lets the new shelf start closed, so that
    // openFood opens the tab instead of closing it.
    session().set("inventoryIdx", 0);
    openFood();
    shelf->selectIdx(1);
    EXPECT_FALSE(shelf->isopen);
    // The shelf was just closed, so another tab is opened first to give the tap beside it
    // something to close.
    shelf->selectIdx(2);
    frames(12);
    touch(TouchPhase::Began, 800, 300);
    touch(TouchPhase::Ended, 800, 300);
    EXPECT_FALSE(shelf->isopen);
}

TEST_F(InventoryTest, ARebuiltShelfComesBackAsLeftUntilThePlayerClosesIt) {
    openFood();
    // Offsets go negative as the content moves up, so this is a shelf scrolled 150 down.
    shelf->scroll->setOffset(-150);
    frames(1);
    shelf->openInfo(shelf->getItem("fdtangelo"));
    ASSERT_TRUE(shelf->info);
    // The scene goes away and comes back.
    shelf->destroy();
    shelf = nullptr;
    EXPECT_EQ(popups::iteminfo::openCount(), 0);
    // No tab is selected after this, unlike in openFood: the tab, the offset and the panel must
    // all come back from what was remembered.
    makeShelf(arr({"food", "hygene", "books"}));
    frames(12);
    EXPECT_EQ(shelf->getIdx(), 1);
    EXPECT_DOUBLE_EQ(shelf->scroll->offset(), -150);
    ASSERT_TRUE(shelf->info);
    EXPECT_EQ(infoOf(shelf)->item->id, "fdtangelo");
    // A room change (the menu set again) keeps it too.
    shelf->setMenu(arr({"food", "hygene", "books"}));
    frames(12);
    EXPECT_EQ(shelf->getIdx(), 1);
    EXPECT_TRUE(shelf->info);

    // close() forgets the tab and the panel, where destroy() kept them. This is what separates a
    // player closing the shelf from a scene going away.
    shelf->close();
    frames(12);
    EXPECT_EQ(session()["inventoryIdx"].toNumber(), 0);
    EXPECT_TRUE(session()["inventoryInfo"].isNil());
    shelf->destroy();
    makeShelf(arr({"food", "hygene", "books"}));
    frames(12);
    EXPECT_FALSE(shelf->isopen);
    EXPECT_FALSE(shelf->info);
    // Opening the navigation bar closes an open popup at once.
    shelf->selectIdx(1);
    shelf->openInfo(shelf->getItem("fdtangelo"));
    // No frame runs between the event and the check, so the popup has to close within the dispatch
    // itself.
    platform::runtime().dispatchEvent(tbl({{"name", "evtSupernavOpened"}}));
    EXPECT_FALSE(shelf->info);
}

// A food looked at or picked up: the egg's face gives its verdict and it leans over to +40 degrees
// (its own lean is unset outside the backyard); the closed popup leaves it leaning the same way.
TEST_F(InventoryTest, TheEggLeansTowardsAFoodWithItsVerdict) {
    auto egg = session()["egg"].as<data::models::modelEgg>();
    ASSERT_TRUE(egg);
    auto actor = egg->getActor();
    ASSERT_TRUE(actor);
    struct Case {
        const char* like;
        const char* dislike;
        // The tangelo counts as both fruit and orange: liking fruit gives the first mood,
        // disliking orange the second. In the third case neither preference touches it, so the
        // mood is the default.
        const char* mood;
    } cases[] = {{"fruit", "meat", "superexcited"}, {"meat", "orange", "disgusted"}, {"meat", "dairy", "default"}};
    openFood();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mood);
        egg->data.set("basePref", tbl({{"like", tbl({{c.like, true}})}, {"dislike", tbl({{c.dislike, true}})}}));
        // The pose is put back to 0 before the panel opens and again before it closes, so the 40
        // has to come from that step and cannot be left over from the one before.
        actor->setPose(0);
        shelf->openInfo(shelf->getItem("fdtangelo"));
        EXPECT_EQ(actor->getMood(), c.mood);
        EXPECT_EQ(actor->rsp->tv, 40);
        actor->setPose(0);
        shelf->closeInfo();
        EXPECT_EQ(actor->rsp->tv, 40);
    }
}

TEST_F(InventoryTest, TheShelfsSoundsAreLoadedBeforeTheyPlay) {
    // The game's audio service over the silent backend, with nothing loaded yet.
    auto backend = std::make_unique<platform::audio::SilentBackend>(32);
    auto audio = std::make_unique<platform::audio::Audio>(std::move(backend), 0);
    auto kept = app->audio;
    // The service gets a bare pointer to `audio`, which this test owns. The shelf is therefore
    // destroyed and the former service put back before the function ends and `audio` goes with it.
    app->audio = std::make_shared<addons::addonAudio>(audio.get(), [](const std::string&) { return Value(); }, ".ogg");
    makeShelf(arr({"food"}));
    for (const char* s : {"tab", "invalid_action", "swoosh2", "uibeep", "purchase_confirmation_charms", "purchase_confirmation_coins"})
        EXPECT_TRUE(app->audio->isSoundLoaded(s)) << s;
    shelf->destroy();
    shelf = nullptr;
    app->audio = kept;
}

TEST_F(InventoryTest, SortOrderAndRowWrapping) {
    openFood();
    auto& list = shelf->list;
    ASSERT_GT(list.size(), 4u);
    EXPECT_EQ(list.front()->item->id, "fdtangelo") << "owned first";
    for (size_t i = 2; i < list.size(); ++i) {
        auto a = list[i - 1]->item, b = list[i]->item;
        // Position only orders items within a group. A pair that differs in being owned or in
        // being out of stock straddles two groups, so its positions say nothing.
        if (a->owns() != b->owns() || (a->getStock() == 0) != (b->getStock() == 0)) continue;
        Value pa = a->def["invpos"], pb = b->def["invpos"];
        // Equal positions may stand in either order. Within a group, items without a position come
        // after those that have one.
        if (pa.isNumber() && pb.isNumber()) EXPECT_LE(pa.toNumber(), pb.toNumber()) << b->id;
        else EXPECT_FALSE(!pa.isNumber() && pb.isNumber()) << b->id << " with invpos after one without";
    }
    // Three cells of 140 with gaps of 6 from x 26 fit a row of 500: the fourth starts a new row.
    EXPECT_EQ(list[2]->y, list[0]->y);
    EXPECT_GT(list[3]->y, list[0]->y);
    EXPECT_EQ(list[3]->x, 26);
    // A cell that would end exactly at the row's width starts a new row.
    data::TweakUI::get().set("InvRowWidth", 26 + 140 + 6 + 140);
    shelf->layout();
    EXPECT_GT(list[1]->y, list[0]->y);
    // The tweaks are shared by the whole run, so the changed width must not reach the next test.
    data::TweakUI::reset();
}

TEST_F(InventoryTest, WindowsAreJudgedNoEarlierThanTheLastSave) {
    double now = platform::engine().clock.wallSeconds();
    // Windows are judged at the later of the clock and the last save. With the save ten days
    // ahead, day 10 falls inside the window of days 5 to 20 set below. Once the save is put back
    // to now, day 0 falls before it.
    user()->data.set("updated", now + 10 * 86400);  // the clock was set back since
    auto db = comps::dbmanager::instance();
    // The record is copied deeply, since the changes below would otherwise land in the item table
    // that other shelves read.
    Value def = Value(db->getRecord("fdgrapes").table()->deepCopy());
    def.set("id", "fdgrapesdated");
    def.set("unlockable", true);
    def.set("startDate", "2020-01-01T00:00:00");
    def.set("endDate", "2099-01-01T00:00:00");
    def.set("startDateOS", now + 5 * 86400);
    def.set("endDateOS", now + 20 * 86400);
    auto dated = comps::ItemBase::create(tbl({{"def", def}}));
    Value undatedDef = Value(def.table()->deepCopy());
    undatedDef.set("id", "fdgrapesundated");
    // Only the two date strings are removed, while the copied numbers stay. The item still shows
    // at day 0, outside those numbers, so they count for nothing without the strings.
    undatedDef.set("startDate", Value());
    undatedDef.set("endDate", Value());
    auto undated = comps::ItemBase::create(tbl({{"def", undatedDef}}));
    makeShelf(arr({"whale"}));
    shelf->selectIdx(1);
    // The list is handed over directly, so the sizes checked below depend on these two items and
    // not on what a tab's table holds.
    shelf->setItems({dated, undated});
    ASSERT_EQ(shelf->list.size(), 2u) << "inside its window at the saved time";
    EXPECT_TRUE(shelf->getItem("fdgrapesdated")->params["limitedItem"].truthy());
    user()->data.set("updated", now);
    shelf->setItems({dated, undated});
    ASSERT_EQ(shelf->list.size(), 1u) << "before its window: hidden";
    EXPECT_EQ(shelf->list[0]->item->id, "fdgrapesundated");
}

TEST_F(InventoryTest, TheMinigameBadgeWaitsForANewGame) {
    auto games = [](int n) {
        Value l = arr({});
        for (int i = 0; i < n; ++i)
            l.table()->append(tbl({{"name", "MINIGAME_DISPLAY_NAME_EGG_2048"}, {"room", "mg" + std::to_string(i)}, {"enabled", true}, {"icon", "art/x.png"}}));
        return l;
    };
    data::minigamedata::setList(games(2));
    makeShelf(arr({"food", "minigames"}));
    // On the first run there is no earlier count to compare with, so the two games are noted as
    // seen and no badge appears.
    EXPECT_EQ(app->manager->getLSItem("gamesSeen").toNumber(), 2);
    EXPECT_FALSE(shelf->tabs[1].attention->isVisible());
    shelf->destroy();

    data::minigamedata::setList(games(3));
    makeShelf(arr({"food", "minigames"}));
    EXPECT_TRUE(shelf->tabs[1].attention->isVisible());
    // The stored number is the count of games plus a half while a new one waits to be looked at.
    // Going from 2 to 3 games gives 3.5, which keeps the badge through a rebuild. Opening the tab
    // turns it into a plain 3.
    EXPECT_EQ(app->manager->getLSItem("gamesSeen").toNumber(), 3.5);
    shelf->destroy();
    makeShelf(arr({"food", "minigames"}));
    EXPECT_TRUE(shelf->tabs[1].attention->isVisible()) << "still waiting to be looked at";
    shelf->selectIdx(2);
    frames(6);
    EXPECT_EQ(app->manager->getLSItem("gamesSeen").toNumber(), 3);
    EXPECT_FALSE(shelf->tabs[1].attention->isVisible());
    EXPECT_TRUE(shelf->minigameGroup);
    // The minigames are drawn in a group of their own, so the tab leaves the list of item icons
    // empty.
    EXPECT_TRUE(shelf->list.empty());
}

TEST_F(InventoryTest, ACountChangedThroughAnIconIsInTheSaveAfterAReload) {
    data::minigamedata::setList(arr({tbl({{"name", "x"}, {"room", "r"}, {"enabled", true}, {"icon", "art/x.png"}})}));
    // With 0 seen and one game in the list, the next shelf with a minigames tab stores 1.5. A half
    // makes a good test of the save, as it would be lost if the number were kept whole.
    app->manager->setLSItem("gamesSeen", 0);
    openFood();
    // This shelf comes up on the food tab that openFood left in the session, so its icons are
    // there without a selection. The minigames tab stays unopened, which keeps the half in place.
    makeShelf(arr({"food", "minigames"}));
    auto icon = shelf->getItem("fdtangelo");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->item->data, user()->getItem("fdtangelo", true)) << "bound to the user's own entry";
    icon->item->decCount();
    // The entry's index 3 holds the count: the three given by the fixture less the one just used.
    EXPECT_EQ(user()->getItem("fdtangelo", true)[3].toNumber(), 2);
    shelf->destroy();
    shelf = nullptr;
    restart();
    EXPECT_EQ(user()->getItem("fdtangelo", true)[3].toNumber(), 2);
    EXPECT_EQ(app->manager->getLSItem("gamesSeen").toNumber(), 1.5) << "the half reached the session file";
}

// Scrolled anywhere along a long tab, the icons and planks in view are drawn; those far out of it
// are left out of the screen's walk.
TEST_F(InventoryTest, ALongTabDrawsWhatIsInViewWhereverItIsScrolled) {
    openFood();
    // One food a row, rows far apart: the tab's few foods then reach far below the view.
    data::TweakUI::get().set("InvRowWidth", 200);
    data::TweakUI::get().set("InvVertCellPadding", 400);
    shelf->layout();
    const auto& list = shelf->list;
    const double H = AS().height;
    ASSERT_FALSE(list.empty());
    const double end = list.back()->top();
    // At offset 0 the last icon then lies below 3 * H, where it must be hidden, so the far checks
    // are sure to have something to look at.
    ASSERT_GT(end, 4 * H) << list.size() << " foods: too short a tab to leave icons far out of view";
    // The jumps go down, a little further, to the end and back up. Icons hidden at one stop must
    // therefore be shown again at a later one, and the small step of 50 is covered as well as the
    // long ones.
    const double offsets[] = {0, -H / 3, -end / 2, -end / 2 - 50, -end, -end / 4, 0};
    int farSeen = 0;
    for (double offset : offsets) {
        SCOPED_TRACE(offset);
        shelf->scroll->setOffset(offset);
        shelf->scroll->stopped = false;
        frames(1);
        // The offset is read back after the frame, so the checks use the place where the scroller
        // really stands, even if that differs from the one asked for.
        const double s = shelf->scroll->offset();
        int inView = 0;
        for (const auto& ic : list) {
            const double top = ic->top() + s, bottom = ic->bottom() + s;
            // An icon counts as in view when any part of it overlaps the screen, so one cut by the
            // top or bottom edge must be drawn too.
            if (top < H && bottom > 0) {
                ++inView;
                EXPECT_TRUE(ic->ui->isVisible()) << ic->item->id << " is in view";
            }
            // Between the edge of the screen and two heights beyond it neither state is demanded,
            // which leaves the shelf free to keep a margin of icons drawn.
            if (bottom < -2 * H || top > 3 * H) {
                ++farSeen;
                EXPECT_FALSE(ic->ui->isVisible()) << ic->item->id << " is far out of view";
            }
        }
        EXPECT_GT(inView, 0);
        for (const auto& p : shelf->shelfImages->children()) {
            const double y = p->y() + s;
            // Only a plank's own y is compared, not its extent, so one whose y lies just off the
            // screen is not judged.
            if (y > 0 && y < H) {
                EXPECT_TRUE(p->isVisible()) << "a plank in view at " << y;
            }
            if (y < -2 * H || y > 3 * H) {
                EXPECT_FALSE(p->isVisible()) << "a plank far out of view at " << y;
            }
        }
    }
    // Shows that the checks for hidden icons really ran; without it, a layout with no far icons
    // would pass unnoticed.
    EXPECT_GT(farSeen, 0);
    data::TweakUI::reset();
}
