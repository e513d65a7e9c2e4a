// The wardrobe shelf and the worn-item edit box on the started game.

#include "game/data/items/clothslotspots.h"
#include "game/comps/shelf/editItemBox.h"
#include "game/comps/shelf/editSelectBox.h"
#include "game/comps/hud/infoPanel.h"
#include "game/comps/shelf/wardrobeInventory.h"
#include "game/data/db/DBTypes.h"
#include "game/shelf/shelf_fixture.h"
#include "platform/value/json.h"

using namespace testshelf;
using display::TouchPhase;

namespace {

// Drives the wardrobe shelf and its two edit boxes on the started game with simulated touches,
// stepping the engine frame by frame and reading the results from public fields. The shelf made by
// make() is kept in w, where step() updates it after each engine frame and TearDown() destroys it.
// The edit box fixtures build on this one without making a shelf: they put a hat visual on an egg
// and check how a box turns edits of it into the saved entry. Each SetUp() runs its base first and
// each TearDown() runs its base last, so what a fixture builds goes before what it stands on.
struct WardrobeTest : ShelfFixture {
    std::shared_ptr<comps::wardrobeInventory> w;
    void SetUp() override {
        ShelfFixture::SetUp();
        comps::dbmanager::instance()->load(std::vector<std::string>{"clothes"});
        app->session.set("inventoryIdx", 0);
    }
    void TearDown() override {
        // The edit box tests make no shelf, so w may be null here. The shelf goes before the base
        // fixture takes down the game it lives in.
        if (w) w->destroy();
        w = nullptr;
        ShelfFixture::TearDown();
    }
    std::shared_ptr<comps::wardrobeInventory> make(int mode = comps::wardrobeInventory::ModeNormal) {
        // Storing the result in w is what lets step() and TearDown() reach it. One call a test: a
        // second would replace the pointer and leave the first shelf undestroyed.
        w = comps::wardrobeInventory::create(tbl({{"parent", Value(app->currentView->group())}, {"mode", mode}}));
        return w;
    }
    void step(int n) {
        for (int i = 0; i < n; ++i) {
            // The frame comes first, then the shelf's own update. Nothing else in the fixture
            // calls update(), so a test that waits for the shelf has to go through step().
            platform::engine().stepFrames(1);
            if (w) w->update();
        }
    }
    // n made-up hats, ids hat0000 ...
    static std::vector<comps::ItemPtr> hats(int n) {
        std::vector<comps::ItemPtr> out;
        auto real = comps::dbmanager::instance()->getRecord("htpartyhat", "clothes");
        for (int i = 0; i < n; ++i) {
            // A fresh table for each hat: setting the id on the record itself would rename the one
            // in the database and give all the hats the same id. The copy is shallow, so nested
            // tables stay shared with the real record.
            Value def = tbl({});
            real.table()->forEach([&](const Value& k, const Value& v) { def.set(k, v); });
            // "hat" and four digits need 8 bytes with the terminator, for example hat0012 for i =
            // 12. Past 9999 the id grows a digit but still fits, and snprintf cuts off rather than
            // overruns.
            char id[16];
            std::snprintf(id, sizeof id, "hat%04d", i);
            def.set("id", id);
            out.push_back(comps::ItemBase::create(tbl({{"def", def}})));
        }
        return out;
    }
};

}  // namespace

TEST_F(WardrobeTest, TabsListTheirKindOwnedFirstAndCullIconsOutOfView) {
    // This one owned hat is what the order check below looks for at the front of the list.
    give("htpumpkinhat", "clothes", 1);
    user()->unlockItem("htpumpkinhat");  // out of its season: listed because it is unlocked
    make();
    w->setMenu(arr({"onsie", "hat", "hair", "acc", "sticker"}));
    ASSERT_EQ(w->tabs.size(), 5u);
    EXPECT_EQ(w->getTabWithType(data::db::DBTypes::HAT | data::db::DBTypes::CLOTHES)->tid, "hat");
    // Both flags have a tab here. The sticker tab is the answer although the hat tab stands
    // earlier in the menu, so menu order does not decide.
    EXPECT_EQ(w->getTabWithType(data::db::DBTypes::STICKER | data::db::DBTypes::HAT)->tid, "sticker");
    // A kind without a tab gives null, so callers must check before they read tid.
    EXPECT_EQ(w->getTabWithType(data::db::DBTypes::FOOD), nullptr);
    // Tab indexes count from 1: in the menu above, 2 is "hat", which the type check on the list
    // confirms.
    w->selectIdx(2);
    ASSERT_FALSE(w->list.empty());
    EXPECT_EQ(w->list.front()->item->id, "htpumpkinhat") << "owned first";
    for (const auto& ic : w->list) EXPECT_TRUE(ic->item->isType(data::db::DBTypes::HAT));
    // The chosen tab is also written to the session. SetUp() puts this value back to 0 so that one
    // test's choice does not reach the next.
    EXPECT_EQ(app->session["inventoryIdx"].toNumber(), 2);
    w->selectIdx(9);
    EXPECT_EQ(w->selectedidx, 2) << "no tab there: nothing changes";

    // A long list: only what is in view builds its picture.
    w->setItems(hats(300));
    const int shown = w->shownCount();
    EXPECT_GT(shown, 0);
    // A loose bound: it has to hold for the screen's height and the icon size, yet stay far below
    // the 300 that a shelf without culling would show.
    EXPECT_LT(shown, 30);
    EXPECT_TRUE(w->list.back()->hidden);
    w->scroll->setOffset(-2000);
    // The test moves the scroll directly, so it asks for the recount itself. The negative offset
    // carries the content up, which takes the first hat out of view and brings later ones in.
    w->toggleItems();
    EXPECT_TRUE(w->list.front()->hidden);
    EXPECT_GT(w->shownCount(), 0);
    // Asked for by its item, an icon out of view shows, wearing its piece once.
    auto first = w->list.front();
    w->show(*first->item);
    EXPECT_FALSE(first->hidden);
    ASSERT_TRUE(first->manImg);
    EXPECT_EQ(first->manImg->numChildren(), 1);
    // Showing an icon that is already shown must not build its picture again; a second child would
    // mean the piece is worn twice.
    w->show(*first->item);
    EXPECT_EQ(first->manImg->numChildren(), 1);
    // An empty tab still shows one shelf.
    w->setItems({});
    EXPECT_EQ(w->shelves->numChildren(), 1);
}

TEST_F(WardrobeTest, ViewOnlyTapOpensThePanelWithoutBuyingAndNoPreview) {
    make(comps::wardrobeInventory::ModeViewOnly);
    std::vector<std::string> seen;
    for (const char* n : {"previewitem", "newitem"})
        w->ui->addEventListener(n, [&seen, n](const Value&) -> Value {
            seen.push_back(n);
            return {};
        });
    auto items = hats(3);
    w->setItems(items, false, false, true);
    step(2);
    ASSERT_EQ(w->list.size(), 3u);
    w->openInfo(w->list[0]);
    step(3);
    ASSERT_TRUE(w->panelInfo);
    EXPECT_FALSE(w->panelInfo->buying);
    EXPECT_FALSE(w->panelInfo->badge);
    EXPECT_TRUE(seen.empty());
    // Opening the panel in this mode leaves no trace in the session either.
    EXPECT_TRUE(app->session["inventoryInfo"].isNil());
    w->panelInfo->close();
    // close() also clears the shelf's pointer to the panel, so this tests the pointer and not a
    // flag of the panel.
    EXPECT_FALSE(w->panelInfo);
}

TEST_F(WardrobeTest, ReorderingRefusesAcrossLayersAndASecondFingerEndsIt) {
    make();
    w->smaller();
    auto items = hats(3);
    // One record for each hat, in the same order and numbered from 1, in place before setItems()
    // builds the icons that go with them.
    for (int i = 0; i < 3; ++i) w->wornInfo.push_back(tbl({{"_stidx", i + 1}}));
    w->setItems(items, true, true);
    step(2);
    ASSERT_EQ(w->list.size(), 3u);
    int refused = 0;
    w->ui->addEventListener("upitem", [&](const Value& e) -> Value {
        // The event table is shared with the sender, so setting a field on it is how a listener
        // answers. With abort set the shelf refuses the move.
        e.set("abort", true);  // another layer
        ++refused;
        return {};
    });
    auto held = w->list[2];
    // Half the icon's size from its own origin, converted to content coordinates because touches
    // are given in those.
    auto c = held->ui->localToContent(held->dw / 2, held->dh / 2);
    touch(TouchPhase::Began, c.x, c.y);
    step(3);
    EXPECT_FALSE(w->reordering) << "not held long enough yet";
    platform::engine().clock.advance(0);
    // The frame limit turns a hold that never begins into a failed assertion below instead of an
    // endless loop.
    for (int i = 0; i < 40 && !w->reordering; ++i) step(1);
    ASSERT_TRUE(w->reordering);
    // Up past the neighbour: refused, the bound stops 60 points below it.
    const double neighbourY = w->list[1]->ui->y();
    // Six moves of 40 points carry the finger up 240 in all, with a frame after each so that the
    // shelf handles them one by one.
    for (int i = 1; i <= 6; ++i) {
        touch(TouchPhase::Moved, c.x, c.y - i * 40);
        step(1);
    }
    EXPECT_GT(refused, 0);
    // Y grows downwards, so staying below the neighbour means a larger y. The tiny allowance is
    // for floating-point rounding.
    EXPECT_GE(held->ui->y(), neighbourY + 60 - 1e-9);
    // A second finger ends it (the room switches multitouch on).
    utils::InputFocusManager::enableMultitouch(true);
    display::input().touch(TouchPhase::Began, c.x + 100, c.y, 2);
    step(1);
    // The switch is global and not part of the fixture, so it goes back before the test ends; left
    // on, it would change how later tests handle touches.
    utils::InputFocusManager::enableMultitouch(false);
    EXPECT_FALSE(w->reordering);
}

// ---- The edit box ----

namespace {
// A worn hat ready for editing: vis is its picture on the egg, entry its saved values and icon the
// shelf item that ties them together. The tests change vis through the box and then read entry.
struct EditBoxTest : WardrobeTest {
    platform::GroupPtr egg;
    platform::ImageObjectPtr vis;
    Value entry;
    comps::InventoryItemPtr icon;
    std::shared_ptr<comps::editSelectBox> box;
    void SetUp() override {
        WardrobeTest::SetUp();
        egg = display::newGroup(app->currentView->group());
        egg->setPosition(480, 320);
        vis = display::newImage(egg, "art/missing.png");
        auto item = comps::dbmanager::instance()->getById("htpartyhat", "clothes");
        // These four fields give the definition an offset, rotation and scale of its own, so a box
        // that forgets to take them off fails. TearDown() resets them on the same definition.
        item->def.set("scale", 0.8);
        item->def.set("free", true);
        item->def.set("dx", 5);
        item->def.set("rot", 10);
        icon = comps::InventoryItem::create(tbl({{"item", Value(item)}, {"hidden", true}}));
        // Counted from 1: the id, then x offset 3, y offset 4, rotation 0 and scale factor 1, as
        // restore() reads them.
        entry = arr({"htpartyhat", 3, 4, 0, 1});
        icon->params.set("_vis", Value(std::static_pointer_cast<platform::Object>(vis)));
        icon->params.set("_pdat", tbl({{"free", true}}));
        // The icon gets the same table, not a copy, so what a box writes can be read through
        // entry.
        icon->params.set("_state", entry);
        box = comps::editSelectBox::create(tbl({{"parent", Value(app->currentView->group())}}));
    }
    void TearDown() override {
        // The box goes before the icon it may still target. It is null in the handle box tests,
        // which destroy it early.
        if (box) box->destroy();
        if (icon) icon->destroy();
        // item() reads through icon, so the pointer has to stay set after icon->destroy().
        item()->def.set("scale", Value());
        item()->def.set("free", Value());
        item()->def.set("dx", 0);
        item()->def.set("rot", Value());
        WardrobeTest::TearDown();
    }
    comps::ItemPtr item() { return icon->item; }
    // The visual where the actor restores the entry: slot spot + own offset + stored values.
    void restore() {
        const Value slot = comps::clothslotspots::getMSlot(item()->def["slots"]);
        // With the first entry x is fx + 5 + 3 and y is fy + 4. The 5 here, and the 10 and 0.8
        // below, repeat the definition's values from SetUp() and must change with them.
        vis->setPosition(slot["fx"].toNumber(0) + 5 + entry[2].toNumber(), slot["fy"].toNumber(0) + entry[3].toNumber());
        vis->setRotation(10 + entry[4].toNumber());
        vis->setScale(0.8 * entry[5].toNumber(), 0.8 * entry[5].toNumber());
    }
};
}  // namespace

TEST_F(EditBoxTest, SelectingAndLettingGoWithoutAnEditKeepsTheEntry) {
    // The visual has to stand where the entry puts it before it is selected; otherwise the box
    // would find a difference and write it back as an edit.
    restore();
    box->setTarget(icon);
    EXPECT_TRUE(box->editable);
    box->setTarget(nullptr);
    // Comparing the whole entry as JSON also catches an element that was added or dropped.
    EXPECT_EQ(platform::jsonEncode(entry), R"(["htpartyhat",3,4,0,1])");
}

TEST_F(EditBoxTest, APinchedScaleIsStoredRelativeToTheItemsOwn) {
    entry.set(5, 1);
    restore();
    box->setTarget(icon);
    // The argument is a factor on the current scale: 0.8 x 1.5 = 1.2.
    box->percentScale(1.2 / 0.8);  // displayed 1.2
    box->applyScale();
    EXPECT_DOUBLE_EQ(vis->xScale(), 1.2);
    EXPECT_EQ(entry[5].toNumber(), 1) << "nothing written while the item is selected";
    box->setTarget(nullptr);
    // Letting go writes the entry, as 1.2 / 0.8 = 1.5. Stored as 1.2 it would come back as 0.8 x
    // 1.2 = 0.96.
    EXPECT_DOUBLE_EQ(entry[5].toNumber(), 1.5);
    restore();
    EXPECT_DOUBLE_EQ(vis->xScale(), 1.2) << "the actor restores the displayed scale";
}

TEST_F(EditBoxTest, RotationStepsRoundDownAndDragsEndOnASecondFinger) {
    restore();
    box->setTarget(icon);
    // Replaces the 10 degrees from restore() so that the rounding starts from a whole zero.
    vis->setRotation(0);
    box->onRotate(true);
    box->onRotate(true);
    EXPECT_EQ(vis->rotation(), -16) << "-7.5 floors to -8, then -15.5 to -16";
    std::vector<std::string> types;
    box->ui->addEventListener("editboxevent", [&](const Value& e) -> Value {
        types.push_back(e["type"].toString());
        return {};
    });
    const double x0 = vis->x();
    box->onCenterTouch(tbl({{"phase", "began"}, {"x", 400}, {"y", 300}, {"id", 1}}));
    box->onCenterTouch(tbl({{"phase", "moved"}, {"x", 403}, {"y", 300}, {"id", 1}}));
    EXPECT_EQ(vis->x(), x0) << "inside the dead zone";
    // The first move past the dead zone becomes the new starting point, so x stays. The next move,
    // from 430 to 450, then gives exactly 20.
    box->onCenterTouch(tbl({{"phase", "moved"}, {"x", 430}, {"y", 300}, {"id", 1}}));
    EXPECT_EQ(vis->x(), x0) << "no jump by the dead zone";
    box->onCenterTouch(tbl({{"phase", "moved"}, {"x", 450}, {"y", 300}, {"id", 1}}));
    EXPECT_DOUBLE_EQ(vis->x(), x0 + 20);
    // Another finger id ends the drag, which sends "done"; later moves of finger 1 find no drag to
    // continue.
    box->onCenterTouch(tbl({{"phase", "began"}, {"x", 100}, {"y", 100}, {"id", 2}}));
    EXPECT_EQ(types, (std::vector<std::string>{"focused", "done"}));
    box->onCenterTouch(tbl({{"phase", "moved"}, {"x", 480}, {"y", 300}, {"id", 1}}));
    EXPECT_DOUBLE_EQ(vis->x(), x0 + 20) << "the ended drag moves nothing";
    // Kept on the egg: the actor's nearest point wins.
    box->isWithin = [](double, double, double) { return comps::editSelectBox::Within{false, 0, 0}; };
    box->onCenterTouch(tbl({{"phase", "began"}, {"x", 400}, {"y", 300}, {"id", 3}}));
    box->onCenterTouch(tbl({{"phase", "moved"}, {"x", 600}, {"y", 300}, {"id", 3}}));
    auto p = vis->localToContent(0, 0);
    EXPECT_NEAR(p.x, 0, 1e-6);
}

// A rotate arrow held under a finger turns the item at once, again after the tuning table's repeat
// delay and then every repeat tick; the release ends the edit.
TEST_F(EditBoxTest, AHeldRotateArrowRepeatsByTheTuningTablesDelayAndTick) {
    restore();
    box->setTarget(icon);
    ASSERT_TRUE(box->rleft && box->rleft->ui->isVisible());
    vis->setRotation(0);
    std::vector<std::string> types;
    box->ui->addEventListener("editboxevent", [&](const Value& e) -> Value {
        types.push_back(e["type"].toString());
        return {};
    });
    const auto c = box->rleft->ui->localToContent(0, 0);
    const double t0 = platform::engine().clock.platformMs();
    auto until = [&](double ms) {
        while (platform::engine().clock.platformMs() - t0 < ms) step(1);
    };
    display::input().touch(TouchPhase::Began, c.x, c.y, 7);
    EXPECT_EQ(vis->rotation(), -8) << "at once";
    // Frames of the virtual clock fall every 33.3 ms; each check stands a frame clear of a click.
    until(350);
    EXPECT_EQ(vis->rotation(), -8) << "before repeatrotateRepeatDelay (400 ms)";
    until(410);
    EXPECT_EQ(vis->rotation(), -16);
    until(490);
    EXPECT_EQ(vis->rotation(), -16) << "rotateRepeatTick (120 ms) not yet past";
    until(540);
    EXPECT_EQ(vis->rotation(), -24);
    // The same finger id as the press, since the hold belongs to that finger.
    display::input().touch(TouchPhase::Ended, c.x, c.y, 7);
    step(1);
    EXPECT_EQ(types, (std::vector<std::string>{"focused", "focused", "focused", "done"})) << "a turn a click, one end";
    until(900);
    EXPECT_EQ(vis->rotation(), -24) << "the release ends the repeat";
}

namespace {

// The handle box edits the entry itself at every move: its own position, its rotation less the
// definition's, its own scale within half and one and a half times the definition's scale.
struct HandleBoxTest : EditBoxTest {
    std::shared_ptr<comps::editItemBox> hbox;
    void SetUp() override {
        EditBoxTest::SetUp();
        if (box) box->destroy();
        // Cleared as well as destroyed, because the base TearDown() destroys box whenever it is
        // set.
        box = nullptr;
        // Placed without restore(): this box stores the visual's own position, so starting at zero
        // makes the stored numbers equal the displacement.
        vis->setPosition(0, 0);
        vis->setRotation(10);
        vis->setScale(0.8, 0.8);
        hbox = comps::editItemBox::create(tbl({{"parent", Value(app->currentView->group())}}));
    }
    void TearDown() override {
        if (hbox) hbox->destroy();
        EditBoxTest::TearDown();
    }
    // Builds the event table for direct calls to the handlers, with one fixed finger. It hides the
    // inherited touch(), which goes through the input system.
    static Value touch(const char* phase, double x, double y) { return tbl({{"phase", phase}, {"x", x}, {"y", y}, {"id", 1}}); }
};

}  // namespace

TEST_F(HandleBoxTest, TheCentreMovesTheCornersTurnAndScaleAndTheEntryFollowsAtOnce) {
    hbox->setTarget(icon);
    ASSERT_TRUE(hbox->editable && hbox->outline && hbox->centre);
    EXPECT_EQ(hbox->corners.size(), 4u);
    // Half and one and a half times the definition's 0.8.
    EXPECT_DOUBLE_EQ(hbox->minScale, 0.4);
    EXPECT_DOUBLE_EQ(hbox->maxScale, 1.2);
    EXPECT_DOUBLE_EQ(hbox->handles->rotation(), 10) << "the handles turn with the visual";
    // The centre: the finger's displacement moves the visual, the entry has it at once.
    hbox->onCenterTouch(touch("began", 480, 320));
    EXPECT_DOUBLE_EQ(vis->alpha(), 0.75);
    hbox->onCenterTouch(touch("moved", 500, 310));
    EXPECT_DOUBLE_EQ(vis->x(), 20);
    EXPECT_DOUBLE_EQ(vis->y(), -10);
    // The visual's x goes in as it is, without taking off the definition's dx of 5.
    EXPECT_DOUBLE_EQ(entry[2].toNumber(), 20);
    EXPECT_DOUBLE_EQ(entry[3].toNumber(), -10);
    hbox->onCenterTouch(touch("ended", 500, 310));
    EXPECT_DOUBLE_EQ(vis->alpha(), 1);
    // Off the egg: the visual stops where the nearest point that fits is.
    hbox->isWithin = [](double, double, double) { return comps::editItemBox::Within{false, 510, 320}; };
    hbox->onCenterTouch(touch("began", 500, 310));
    hbox->onCenterTouch(touch("moved", 560, 310));
    // From x = 20 the finger asks for 80, which is 560 in content since the egg stands at 480.
    // That is 50 past 510, so 80 - 50 = 30.
    EXPECT_DOUBLE_EQ(vis->x(), 30) << "moved by 60, less the 50 past the nearest point";
    hbox->onCenterTouch(touch("ended", 560, 310));
    hbox->isWithin = nullptr;
    // A corner: a quarter turn, and twice the distance doubles the squared length: 1.5 x scale, clamped.
    const double ox = hbox->originX, oy = hbox->originY;
    // The pivot in content coordinates. The corner touches below are placed around it at known
    // distances and angles.
    auto c = hbox->group()->localToContent(ox, oy);
    hbox->onHandleTouch(touch("began", c.x + 40, c.y));
    // From 40 points right of the pivot to 40 points below it: the same distance, so the scale
    // stays, and a quarter turn, so 10 + 90 = 100.
    hbox->onHandleTouch(touch("moved", c.x, c.y + 40));
    EXPECT_NEAR(vis->rotation(), 100, 1e-9);
    EXPECT_NEAR(entry[4].toNumber(), 90, 1e-9) << "less the definition's rot";
    EXPECT_DOUBLE_EQ(vis->xScale(), 0.8);
    hbox->onHandleTouch(touch("moved", c.x, c.y + 80));
    EXPECT_DOUBLE_EQ(vis->xScale(), 1.2) << "0.8 x 2.5, kept within 1.5 x the definition's scale";
    // Here the entry holds the displayed scale itself, unlike the select box, which stores it
    // divided by the definition's.
    EXPECT_DOUBLE_EQ(entry[5].toNumber(), 1.2);
    hbox->onHandleTouch(touch("moved", c.x, c.y + 1));
    // At 1 point of the first 40 the factor is (1 + 1/1600) / 2, which gives about 0.40025. That
    // lies just over the minimum, hence the wider tolerance.
    EXPECT_NEAR(vis->xScale(), 0.4, 1e-3) << "towards half of it";
    EXPECT_GE(vis->xScale(), 0.4);
    hbox->onHandleTouch(touch("ended", c.x, c.y + 1));
    // Not editable: the outline alone.
    vis->userData().set("_editable", false);
    // The flag is set while the icon is already the target, so it is targeted again to make the
    // box look at it.
    hbox->setTarget(icon);
    EXPECT_TRUE(hbox->outline);
    EXPECT_FALSE(hbox->handles);
}

// Scrolled anywhere, by small steps or far jumps, what lies in view is drawn (its icon built and
// shown, its shelf plank shown) and what lies far out of it is left out of the screen's walk.
TEST_F(WardrobeTest, ALongListShowsWhatIsInViewWhereverItIsScrolled) {
    make();
    w->setMenu(arr({"onsie", "hat", "hair", "acc", "sticker"}));
    w->selectIdx(2);
    w->setItems(hats(300));
    const double H = AS().height;
    const double offsets[] = {0, -40, -2000, -2060, -6000, -150, -9000, -1000};
    for (double offset : offsets) {
        SCOPED_TRACE(offset);
        w->scroll->setOffset(offset);
        w->toggleItems();
        // Read back instead of taken from the list, so the checks use the offset the scroll really
        // holds.
        const double s = w->scroll->offset();
        int inView = 0;
        for (const auto& ic : w->list) {
            const double top = ic->top() + s, bottom = ic->bottom() + s;
            ASSERT_EQ(ic->ui->isVisible(), !ic->hidden) << ic->item->id << ": drawn as it counts itself";
            if (top < H && bottom > 0) {
                ++inView;
                EXPECT_FALSE(ic->hidden) << ic->item->id << " is in view";
            }
            // Between the screen's edge and one screen height beyond it neither state is checked,
            // which leaves the shelf room to keep a margin of icons ready.
            if (bottom < -H || top > 2 * H) {
                EXPECT_TRUE(ic->hidden) << ic->item->id << " is far out of view";
            }
        }
        // Without this the loop would pass on an offset where nothing is in view at all.
        EXPECT_GT(inView, 0);
        int planksShown = 0;
        for (const auto& p : w->shelves->children()) {
            const double y = p->y() + s;  // the plank's bottom edge
            // The top edge is the bottom less the scaled height, so a plank counts as in view as
            // soon as part of it is on the screen.
            if (y > 0 && y - p->height() * p->yScale() < H) {
                EXPECT_TRUE(p->isVisible()) << "a plank in view at " << y;
                ++planksShown;
            }
            if (y < -H || y > 2 * H) {
                EXPECT_FALSE(p->isVisible()) << "a plank far out of view at " << y;
            }
        }
        EXPECT_GT(planksShown, 0);
    }
}
