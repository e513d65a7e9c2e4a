// The wardrobe room on the started game: dressing (a displaced hat goes back), edit mode (selection,
// pinch, layer moves, removal) with records the clothes table does not know or that have no
// picture, and what reaches the saved game.
#include "game/care/care_fixture.h"
#include "game/care/play_steps.h"
#include "game/addons/addonAchievementTracker.h"

#include <algorithm>

#include "framework/qvl1100/qvSessionManager.h"
#include "game/data/items/dbmanager.h"
#include "game/data/db/DBTypes.h"
#include "game/comps/actor/zaririactor.h"
#include "game/util/require.h"
#include "game/views/care/svWardrobe.h"
#include "game/views/care/svWardrobe_dev.h"
#include "game/comps/shelf/editSelectBox.h"
#include "game/comps/shelf/invitem.h"
#include "game/comps/shelf/wardrobeInventory.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppConsts.h"
#include "game/widgets/personalityemblem.h"
#include "platform/value/json.h"

namespace testcare {
namespace {

using game::views::svWardrobe;

struct Wardrobe : CareFixture {
    std::vector<platform::ListenerId> listeners;
    std::vector<std::string> added, removed;

    void SetUp() override {
        CareFixture::SetUp();
        if (HasFatalFailure()) return;
        for (const char* id : {"htpartyhat", "htpumpkinhat", "acbatwings", "stsparklesticker", "hrcurlywig"})
            user()->adjustItem(tbl({{"id", id}, {"src", "clothes"}, {"count", 1}}));
        user()->unlockItem("htpumpkinhat");
        listeners.push_back(platform::runtime().addEventListener("evtEggClothingAdded", [this](const Value& e) -> Value {
            added.push_back(e["item"].toString());
            return {};
        }));
        listeners.push_back(platform::runtime().addEventListener("evtEggClothingRemoved", [this](const Value& e) -> Value {
            removed.push_back(e["item"].toString());
            return {};
        }));
    }
    void TearDown() override {
        for (auto id : listeners) platform::runtime().removeEventListener(id);
        CareFixture::TearDown();
    }
    std::shared_ptr<svWardrobe> wardrobe() {
        auto s = scene();
        return s ? std::dynamic_pointer_cast<svWardrobe>(s->sv) : nullptr;
    }
    std::shared_ptr<svWardrobe> openWardrobe() {
        auto s = open(tbl({{"firstRoom", "wardrobe"}}));
        EXPECT_TRUE(s);
        run(200);
        return wardrobe();
    }
    // The player's own item (bound to the inventory entry).
    comps::ItemPtr owned(const std::string& id) {
        for (const auto& it : user()->getInv(platform::arr({"hat", "acc", "sticker", "hair", "onsie"})))
            if (it->id == id) return it;
        return nullptr;
    }
    double count(const std::string& id) {
        auto it = owned(id);
        return it ? it->getCount() : 0;
    }
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        Value v = egg->data["visuals"];
        for (size_t i = 1; i <= v.length(); ++i) out.push_back(v[static_cast<int>(i)][1].toString());
        return out;
    }
    // The egg's `visuals` entry of a worn item, or nil.
    Value visualRecord(const std::string& id) const {
        Value v = egg->data["visuals"];
        for (size_t i = 1; v.isTable() && i <= v.length(); ++i)
            if (v[static_cast<int>(i)][1].toString() == id) return v[static_cast<int>(i)];
        return {};
    }
    // The shelf cell of an edit-list item.
    comps::InventoryItemPtr cell(const std::shared_ptr<svWardrobe>& w, const std::string& id) {
        for (const auto& ic : w->inv->list)
            if (ic->item && ic->item->id == id) return ic;
        return nullptr;
    }
    // A worn item's entry in the saved egg, or nil.
    Value savedRecord(const std::string& id, bool saveFirst = true) {
        Value saved = savedEgg(saveFirst);
        for (size_t i = 1; saved.isTable() && i <= saved["visuals"].length(); ++i)
            if (saved["visuals"][static_cast<int>(i)][1].toString() == id) return saved["visuals"][static_cast<int>(i)];
        return {};
    }
    // The wardrobe in edit mode with the bat wings just put on and held by the edit box.
    std::shared_ptr<svWardrobe> editingBatWings() {
        auto w = openWardrobe();
        if (!w || !w->addItemToEgg(owned("acbatwings"))) return nullptr;
        run(50);
        return w->editmode && w->box && w->box->target ? w : nullptr;
    }
    // Moves the held item by (dx, dy) as the box's one-finger move does, without letting it go.
    static void moveHeld(svWardrobe& w, double dx, double dy) {
        auto target = w.box->target;
        target->setPosition(target->x() + dx, target->y() + dy);
        w.box->state.set(2, target->x());
        w.box->state.set(3, target->y());
    }
};

}  // namespace

TEST_F(Wardrobe, ADisplacedHatGoesBackAndTheNewOneComesFirst) {
    auto w = openWardrobe();
    ASSERT_TRUE(w);
    EXPECT_EQ(scene()->curroom, "wardrobe");
    // The personality emblem waits, transparent and disabled, for a change of personality.
    ASSERT_TRUE(w->hiddenPersonalityEmblem);
    EXPECT_FALSE(w->hiddenPersonalityEmblem->enabled);
    EXPECT_EQ(w->hiddenPersonalityEmblem->group->alpha(), 0);
    ASSERT_TRUE(w->addItemToEgg(owned("htpumpkinhat")));
    EXPECT_EQ(count("htpumpkinhat"), 0);
    ASSERT_TRUE(w->addItemToEgg(owned("htpartyhat")));
    EXPECT_EQ(count("htpartyhat"), 0);
    EXPECT_EQ(count("htpumpkinhat"), 1) << "the displaced hat is back";
    const auto now = ids();
    EXPECT_EQ(now.front(), "htpartyhat");
    EXPECT_EQ(std::count(now.begin(), now.end(), "htpumpkinhat"), 0);
    run(50);
    EXPECT_EQ(added, (std::vector<std::string>{"htpumpkinhat", "htpartyhat"}));
    // The outfit and the counts reach the save.
    Value saved = savedEgg();
    ASSERT_TRUE(saved.isTable());
    EXPECT_EQ(saved["visuals"][1][1].toString(), "htpartyhat");
}

// An item let go while its icon still overlaps the shelf puts nothing on, though the finger is
// already past the panel's edge; clear of the shelf it dresses the egg.
TEST_F(Wardrobe, AnItemReleasedWhileItsIconOverlapsTheShelfPutsNothingOn) {
    auto w = openWardrobe();
    ASSERT_TRUE(w && w->inv);
    auto icon = testplay::shelfIcon(*w, "htpartyhat");
    ASSERT_TRUE(icon);
    const auto panel = w->inv->touchbg->contentBounds();
    const double y = panel.yMin + panel.height() / 2;
    auto drop = [&](double x) {
        w->inv->startDrag(icon, tbl({{"phase", "moved"}, {"x", panel.xMax - 20}, {"y", y}}));
        run(20);
        EXPECT_TRUE(w->inv->isOver(*w->inv->dragProxy)) << "over the shelf while the finger is on it";
        w->inv->onDragTouch(tbl({{"phase", "moved"}, {"x", x}, {"y", y}}));
        const bool over = w->inv->isOver(*w->inv->dragProxy);
        w->inv->onDragTouch(tbl({{"phase", "ended"}, {"x", x}, {"y", y}}));
        run(50);
        return over;
    };
    EXPECT_TRUE(drop(panel.xMax + 10)) << "the icon's box still overlaps the touch area";
    EXPECT_TRUE(added.empty()) << "nothing put on over the shelf";
    EXPECT_EQ(count("htpartyhat"), 1);
    EXPECT_FALSE(drop(panel.xMax + 300));
    EXPECT_EQ(added, (std::vector<std::string>{"htpartyhat"}));
}

// Clothes dragged from the shelf onto the egg raise the dressing badge to the worn count (the
// egg's visuals beyond its two own entries); taking one off never lowers it.
TEST_F(Wardrobe, ClothesPutOnFromTheShelfRaiseTheDressingBadge) {
    ASSERT_TRUE(app->achievements);
    auto w = openWardrobe();
    ASSERT_TRUE(w && w->inv);
    const size_t bare = egg->data["visuals"].length();
    auto putOn = [&](const std::string& id) {
        auto icon = testplay::shelfIcon(*w, id);
        ASSERT_TRUE(icon) << id;
        testplay::dragOff(*w, icon, w->inv->touchbg->contentBounds().xMax + 300);
        if (w->editmode && w->box) {  // a free item opens edit mode: done with it
            w->onEditDone();
            run(50);
        }
    };
    putOn("htpartyhat");
    putOn("hrcurlywig");
    ASSERT_EQ(added, (std::vector<std::string>{"htpartyhat", "hrcurlywig"}));
    const double worn = static_cast<double>(egg->data["visuals"].length()) - 2;
    EXPECT_EQ(egg->data["visuals"].length(), bare + 2);
    EXPECT_EQ(app->achievements->getProgress("bundleup").toNumber(0), worn);
}

TEST_F(Wardrobe, OnASharedEggOnlyTheOwnersOwnItemsGoBack) {
    egg->data.set("isMultiplayer", true);
    egg->data.set("owners", platform::arr({user()->_id, "U2"}));
    user()->data.path("nestara").set("userName", "me");
    struct Case {
        Value putter;
        double back;
    };
    for (const Case& c : {Case{Value("me"), 1}, Case{Value("friend"), 0}}) {
        egg->data.set("visuals", platform::arr({platform::arr({"htpumpkinhat", 0, 0, 0, 1, false, c.putter})}));
        if (auto a = egg->getActor()) a->restoreVisuals();
        auto w = openWardrobe();
        ASSERT_TRUE(w);
        const double before = count("htpumpkinhat");
        ASSERT_TRUE(w->addItemToEgg(owned("htpartyhat")));
        EXPECT_EQ(count("htpumpkinhat") - before, c.back) << c.putter.toString();
        EXPECT_EQ(ids().front(), "htpartyhat");
        user()->adjustItem(tbl({{"id", "htpartyhat"}, {"src", "clothes"}, {"count", 1}}));
        scene()->gotoRoom("playroom", true);
    }
}

TEST_F(Wardrobe, AFreeItemOpensEditModeSelectedAndKeepsItsPlaceScaleAndTurn) {
    auto w = openWardrobe();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->addItemToEgg(owned("acbatwings")));
    run(50);
    ASSERT_TRUE(w->editmode);
    ASSERT_TRUE(w->selectedItm);
    EXPECT_EQ(w->selectedItm->item->id, "acbatwings");
    ASSERT_TRUE(w->box && w->box->target);
    auto target = w->box->target;
    // Pinching to twice the finger distance asks for four times the scale: clamped.
    w->onPinch(tbl({{"state", "pinchstart"}, {"percent", 1}, {"drot", 0}}));
    w->onPinch(tbl({{"state", "pinch"}, {"percent", 4}, {"drot", 15}}));
    w->onPinch(tbl({{"state", "pinchdone"}}));
    EXPECT_DOUBLE_EQ(target->xScale(), data::models::tuning("maxItemScale", 2.5));
    EXPECT_DOUBLE_EQ(target->rotation(), 15);
    target->setPosition(target->x() + 12, target->y() - 8);
    w->box->state.set(2, target->x());
    w->box->state.set(3, target->y());
    // Leaving for another room while selected writes the record.
    scene()->gotoRoom("playroom", true);
    Value rec;
    Value v = egg->data["visuals"];
    for (size_t i = 1; i <= v.length(); ++i)
        if (v[static_cast<int>(i)][1].toString() == "acbatwings") rec = v[static_cast<int>(i)];
    ASSERT_TRUE(rec.isTable());
    EXPECT_DOUBLE_EQ(rec[2].toNumber(), 12);
    EXPECT_DOUBLE_EQ(rec[3].toNumber(), -8);
    EXPECT_DOUBLE_EQ(rec[4].toNumber(), 15);
    EXPECT_DOUBLE_EQ(rec[5].toNumber(), 2.5);
    Value saved = savedEgg();
    ASSERT_TRUE(saved.isTable());
    bool found = false;
    for (size_t i = 1; i <= saved["visuals"].length(); ++i) {
        Value r = saved["visuals"][static_cast<int>(i)];
        if (r[1].toString() != "acbatwings") continue;
        found = true;
        EXPECT_DOUBLE_EQ(r[2].toNumber(), 12);
        EXPECT_DOUBLE_EQ(r[5].toNumber(), 2.5);
    }
    EXPECT_TRUE(found);
}

// Records the clothes table does not know are left out of the edit list and keep their place;
// a record without a picture is listed; neither breaks selection, moves or removal.
TEST_F(Wardrobe, EditModeCopesWithUnknownRecordsAndRecordsWithoutAPicture) {
    Value unknown = platform::arr({"htnosuchhat", 0, 0, 0, 1, false});
    egg->data.set("visuals", platform::arr({platform::arr({"htpartyhat", 0, 0, 0, 1, false}), unknown,
                                            platform::arr({"hrcurlywig", 0, 0, 0, 1, false})}));
    if (auto a = egg->getActor()) a->restoreVisuals();
    auto w = openWardrobe();
    ASSERT_TRUE(w);
    // A record whose picture is gone: the wig's picture taken off the actor behind the wardrobe's back.
    for (const auto& v : w->actor->getBodyVisuals())
        if (v->userData()["pdat"]["id"].toString() == "hrcurlywig") w->actor->removeProp(v);
    w->onEdit();
    ASSERT_TRUE(w->editmode);
    std::vector<std::string> listed;
    std::vector<int> numbers;
    for (const auto& e : w->edititems) {
        listed.push_back(e.item->id);
        numbers.push_back(e.stidx);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"iNormal", "mNormal", "htpartyhat", "hrcurlywig"}));
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(log.has("Cannot load user's item into edit list"));
    // Selecting the picture-less item is refused quietly.
    auto wig = cell(w, "hrcurlywig");
    ASSERT_TRUE(wig);
    w->onInvSelect(wig);
    EXPECT_FALSE(w->selectedItm);
    // The first item cannot go up, the last not down; a move passes the unknown record by.
    EXPECT_FALSE(w->upItem(cell(w, "iNormal")));
    EXPECT_FALSE(w->downItem(wig));
    EXPECT_TRUE(w->upItem(wig));
    EXPECT_EQ(ids(), (std::vector<std::string>{"iNormal", "mNormal", "hrcurlywig", "htnosuchhat", "htpartyhat"}));
    EXPECT_TRUE(egg->data["visuals"][4] == unknown);
    // Removal of the picture-less item: its record goes, it is back in the inventory.
    const double before = count("hrcurlywig");
    w->removeItem(cell(w, "hrcurlywig"));
    run(50);
    EXPECT_EQ(count("hrcurlywig"), before + 1);
    EXPECT_EQ(ids(), (std::vector<std::string>{"iNormal", "mNormal", "htnosuchhat", "htpartyhat"}));
    EXPECT_EQ(removed, (std::vector<std::string>{"hrcurlywig"}));
    numbers.clear();
    for (const auto& e : w->edititems) numbers.push_back(e.stidx);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    w->onEditDone();
    EXPECT_FALSE(w->editmode);
}

TEST_F(Wardrobe, MovesStayWithinALayerOrderAndRemovedItemsOfOthersStayOut) {
    egg->data.set("visuals", platform::arr({platform::arr({"htpartyhat", 0, 0, 0, 1, false}),
                                            platform::arr({"stsparklesticker", 0, 0, 0, 1, false}),
                                            platform::arr({"acbatwings", 5, 5, 0, 1, false, "friend"})}));
    egg->data["visuals"][1].set(6, false);
    if (auto a = egg->getActor()) a->restoreVisuals();
    auto w = openWardrobe();
    ASSERT_TRUE(w);
    w->onEdit();
    ASSERT_TRUE(w->editmode);
    // The face, the hat, the sticker and the wings all share order 1.
    EXPECT_TRUE(w->downItem(cell(w, "htpartyhat")));
    // The face parts have no remove button; the wings were put on by someone else: no return.
    for (const auto& ic : w->inv->list) {
        if (ic->item->isType(data::db::DBTypes::EYES | data::db::DBTypes::MOUTH)) {
            EXPECT_FALSE(ic->removeButton) << ic->item->id;
        }
    }
    const double before = count("acbatwings");
    w->removeItem(cell(w, "acbatwings"));
    EXPECT_EQ(count("acbatwings"), before);
    const auto left = ids();
    EXPECT_EQ(std::count(left.begin(), left.end(), "acbatwings"), 0);
}

}  // namespace testcare

namespace testcare {

TEST_F(Wardrobe, TheEditAndDoneButtonsAnswerTaps) {
    auto w = openWardrobe();
    ASSERT_TRUE(w && w->bedit && w->bdone);
    const auto e = w->bedit->localToContent(0, 0);
    tap(e.x, e.y);
    run(50);
    ASSERT_TRUE(w->editmode);
    EXPECT_FALSE(w->bedit->isVisible());
    const auto d = w->bdone->localToContent(0, 0);
    tap(d.x, d.y);
    run(50);
    EXPECT_FALSE(w->editmode);
    EXPECT_TRUE(w->bedit->isVisible());
}

// The ✕ of a worn item's cell, tapped as the player taps it: the item leaves the egg, comes back
// to the inventory and is gone from the saved egg without anyone asking for a save.
TEST_F(Wardrobe, ATapOnAWornItemsRemoveButtonTakesItOff) {
    egg->data.set("visuals", platform::arr({platform::arr({"htpumpkinhat", 0, 0, 0, 1, false})}));
    if (auto a = egg->getActor()) a->restoreVisuals();
    ASSERT_TRUE(savedRecord("htpumpkinhat").isTable());
    auto w = openWardrobe();
    ASSERT_TRUE(w && w->bedit);
    const auto e = w->bedit->localToContent(0, 0);
    tap(e.x, e.y);
    run(50);
    ASSERT_TRUE(w->editmode);
    auto hat = cell(w, "htpumpkinhat");
    ASSERT_TRUE(hat && hat->removeButton);
    const double before = count("htpumpkinhat");
    const auto x = hat->removeButton->localToContent(0, 0);
    tap(x.x, x.y);
    run(300);
    const auto left = ids();
    EXPECT_EQ(std::count(left.begin(), left.end(), "htpumpkinhat"), 0) << "off the egg's list";
    EXPECT_FALSE(cell(w, "htpumpkinhat")) << "off the worn list";
    EXPECT_EQ(count("htpumpkinhat"), before + 1) << "back in the inventory";
    EXPECT_EQ(removed, std::vector<std::string>{"htpumpkinhat"});
    bool drawn = false;
    for (const auto& p : w->actor->wornProps()) drawn = drawn || (p && p->item && p->item->id == "htpumpkinhat");
    EXPECT_FALSE(drawn) << "off the egg's picture";
    EXPECT_TRUE(savedEgg(false).isTable());
    EXPECT_FALSE(savedRecord("htpumpkinhat", false).isTable()) << "the frame's end wrote it";
}

}  // namespace testcare

#include "game/addons/addonDisplayEffects.h"
#include "game/addons/addonEggPrefs.h"

namespace testcare {

TEST_F(Wardrobe, AClothesRequestMakesItsTabPulseForAWhile) {
    ASSERT_TRUE(app->manager && app->manager->eggPrefs && app->displayeffects);
    app->manager->eggPrefs->activatePreference(egg, tbl({{"item", "htpartyhat"}, {"category", "clothes"}, {"trigger", "test"}}));
    ASSERT_EQ(egg->getActiveRequest()["kind"].toString(), "clothes");
    auto w = openWardrobe();
    ASSERT_TRUE(w);
    run(500);
    auto [pulse, at] = app->displayeffects->GetGroup("wardrobe", "tabpulse");
    ASSERT_TRUE(pulse);
    EXPECT_EQ(pulse->object.lock(), std::static_pointer_cast<platform::DisplayObject>(w->inv->getTabWithType(data::db::DBTypes::HAT)->group));
    run(2100);
    EXPECT_FALSE(app->displayeffects->GetGroup("wardrobe", "tabpulse").first);
}

}  // namespace testcare

namespace testcare {

TEST_F(Wardrobe, ARequestBubbleTapChoosesTheRequestedItemsTab) {
    auto w = openWardrobe();
    ASSERT_TRUE(w && w->roomShelf());
    w->inv->selectIdx(1);
    app->manager->eggPrefs->activatePreference(egg, tbl({{"item", "acbatwings"}, {"category", "clothes"}, {"trigger", "test"}}));
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggPrefTouched"}, {"eggid", egg->_id}, {"request", egg->getActiveRequest()}}));
    run(100);
    const auto* tab = w->inv->getTabWithType(data::db::DBTypes::ACC);
    ASSERT_TRUE(tab);
    EXPECT_EQ(w->inv->getIdx().value_or(0), tab->idx);
}

}  // namespace testcare

namespace testcare {

TEST_F(Wardrobe, TouchHitsListTheWornItemsUnderAPointByKindAndDistance) {
    egg->data.set("visuals", platform::arr({platform::arr({"htpartyhat", 0, 0, 0, 1, false}),
                                            platform::arr({"acbatwings", 0, 0, 0, 1, false})}));
    if (auto a = egg->getActor()) a->restoreVisuals();
    auto w = openWardrobe();
    ASSERT_TRUE(w);
    platform::DisplayObjectPtr hat, wings;
    for (const auto& v : w->actor->getBodyVisuals()) {
        const std::string id = v->userData()["pdat"]["id"].toString();
        if (id == "htpartyhat") hat = v;
        if (id == "acbatwings") wings = v;
    }
    ASSERT_TRUE(hat && wings);
    const auto hb = hat->contentBounds();
    const double x = (hb.xMin + hb.xMax) / 2, y = (hb.yMin + hb.yMax) / 2;
    auto ids = [](const std::vector<svWardrobe::TouchHit>& hits) {
        std::vector<std::string> out;
        for (const auto& h : hits) out.push_back(h.vis->userData()["pdat"]["id"].toString());
        return out;
    };
    const auto all = ids(w->checkTouchHit(x, y, 1));
    EXPECT_NE(std::find(all.begin(), all.end(), "htpartyhat"), all.end());
    // The hat is fixed, the wings free: each filter keeps its kind.
    const auto free = ids(w->checkTouchHit(x, y, 400, true));
    EXPECT_EQ(std::count(free.begin(), free.end(), "htpartyhat"), 0);
    EXPECT_NE(std::find(free.begin(), free.end(), "acbatwings"), free.end());
    const auto fixed = ids(w->checkTouchHit(x, y, 400, false, true));
    EXPECT_EQ(std::count(fixed.begin(), fixed.end(), "acbatwings"), 0);
    // Sorted, the hat under the point comes before the wings further away.
    const auto near = ids(w->checkTouchHit(x, y, 400, false, false, true));
    ASSERT_FALSE(near.empty());
    EXPECT_EQ(near.front(), "htpartyhat");
    EXPECT_TRUE(w->checkTouchHit(-5000, -5000, 1).empty());
}

}  // namespace testcare

namespace testcare {
namespace {

// Fault mended: the edit box writes an item's entry only when it lets go, so a move made just
// before the application was suspended (and then ended by the system) was lost.
TEST_F(Wardrobe, AnEditHeldByTheBoxIsSavedWhenTheApplicationIsSuspended) {
    auto w = editingBatWings();
    ASSERT_TRUE(w);
    moveHeld(*w, 20, -6);
    platform::engine().suspend();
    Value r = savedRecord("acbatwings");
    platform::engine().resume();
    run(50);
    ASSERT_TRUE(r.isTable());
    EXPECT_DOUBLE_EQ(r[2].toNumber(), 20);
    EXPECT_DOUBLE_EQ(r[3].toNumber(), -6);
    EXPECT_TRUE(w->editmode) << "the edit goes on after the resume";
}

}  // namespace
}  // namespace testcare

namespace testcare {
namespace {

// Fault mended: at an exit the application saved before the room's exit listener wrote the held
// edit (and the scene's teardown let the box go after the last save), so a moved, scaled and turned
// item came back at its old place. The care scene now settles the room before the last save.
TEST_F(Wardrobe, AnEditHeldByTheBoxIsSavedWhenTheApplicationExits) {
    auto w = editingBatWings();
    ASSERT_TRUE(w);
    auto target = w->box->target;
    w->onPinch(tbl({{"state", "pinchstart"}, {"percent", 1}, {"drot", 0}}));
    w->onPinch(tbl({{"state", "pinch"}, {"percent", 1.2}, {"drot", -10}}));
    w->onPinch(tbl({{"state", "pinchdone"}}));
    const double scale = target->xScale();
    moveHeld(*w, -14, 9);
    w.reset();
    platform::engine().exit();
    Value rec = savedRecord("acbatwings", false);
    ASSERT_TRUE(rec.isTable());
    EXPECT_DOUBLE_EQ(rec[2].toNumber(), -14);
    EXPECT_DOUBLE_EQ(rec[3].toNumber(), 9);
    EXPECT_DOUBLE_EQ(rec[4].toNumber(), -10);
    // A free item's record keeps its scale against the item's own.
    EXPECT_DOUBLE_EQ(rec[5].toNumber(), scale / comps::dbmanager::instance()->getById("acbatwings", "clothes")->def["scale"].toNumber(1));
}

TEST_F(Wardrobe, AnEditItemTouchIsTakenInEditModeAndOutsideItTheHandlerGoes) {
    auto w = openWardrobe();
    ASSERT_TRUE(w);
    auto r = platform::display::newRect(w->group(), 600, 150, 40, 40);
    int calls = 0;
    r->addEventListener("touch", [&](const Value& e) -> Value {
        ++calls;
        return Value(w->onEditItemTouch(e));
    });
    ASSERT_FALSE(w->editmode);
    tap(600, 150);
    EXPECT_EQ(calls, 1);
    tap(600, 150);
    EXPECT_EQ(calls, 1) << "outside edit mode the handler was taken off";
    ASSERT_TRUE(w->addItemToEgg(owned("acbatwings")));
    run(50);
    ASSERT_TRUE(w->editmode);
    EXPECT_TRUE(w->onEditItemTouch(tbl({{"phase", "began"}, {"target", Value(std::static_pointer_cast<platform::Object>(r))}})));
}

}  // namespace
}  // namespace testcare

namespace testcare {
namespace {

struct WardrobeDev : Wardrobe {
    void setFlags(bool sim, double env) {
        app->env = env;
        auto flags = qvl1000::global("CONST").as<qvl1000::qvAppConsts>();
        ASSERT_TRUE(flags);
        flags->SIM = sim;
    }
    void TearDown() override {
        if (auto flags = qvl1000::global("CONST").as<qvl1000::qvAppConsts>()) flags->SIM = false;
        Wardrobe::TearDown();
    }
    static void press(const platform::widgets::ButtonPtr& b) {
        ASSERT_TRUE(b);
        testdialogs::AppFixture::tapOn(*b);
    }
};

// Only a development build in the simulator has the buttons.
TEST_F(WardrobeDev, TheButtonsNeedADevelopmentBuildInTheSimulator) {
    const struct {
        bool sim;
        double env;
        bool made;
    } cases[] = {
        {false, qvl1100::qvApplicationBase::ENV_DEV, false},
        {true, qvl1100::qvApplicationBase::ENV_LIVE, false},
        {true, qvl1100::qvApplicationBase::ENV_STAGING, false},
        {true, qvl1100::qvApplicationBase::ENV_DEV, true},
    };
    for (const auto& c : cases) {
        setFlags(c.sim, c.env);
        auto w = openWardrobe();
        ASSERT_TRUE(w);
        EXPECT_EQ(static_cast<bool>(w->devButtons), c.made) << c.sim << " " << c.env;
        app->gotoView("views.vNursery");
        run(600);
    }
}

// SHOW slides the row onto the screen and HIDE back; in edit mode the steps reach the selected item
// and its record, outside edit mode they do nothing; the scale never goes below 0.1.
TEST_F(WardrobeDev, ScaleAndRotateStepTheSelectedItemAndItsRecord) {
    setFlags(true, qvl1100::qvApplicationBase::ENV_DEV);
    auto w = openWardrobe();
    ASSERT_TRUE(w && w->devButtons);
    auto d = w->devButtons;
    ASSERT_EQ(d->buttons.size(), 4u);
    EXPECT_LT(d->buttons[0]->contentBounds().yMax, 0) << "the row starts above the screen";
    ASSERT_TRUE(w->addItemToEgg(owned("acbatwings")));
    run(50);
    ASSERT_TRUE(w->editmode && w->box && w->box->target);
    auto target = w->box->target;
    press(d->toggle);
    run(400);
    EXPECT_EQ(d->toggle->label()->text(), "HIDE");
    EXPECT_GT(d->buttons[0]->contentBounds().yMin, 0) << "the row is on the screen";
    press(d->buttons[1]);
    press(d->buttons[1]);
    EXPECT_DOUBLE_EQ(target->xScale(), 1.2);
    EXPECT_EQ(d->buttons[1]->label()->text(), "Scale + 1.2");
    for (int i = 0; i < 15; ++i) press(d->buttons[0]);
    EXPECT_DOUBLE_EQ(d->scale, 0.1);
    EXPECT_DOUBLE_EQ(target->xScale(), 0.1);
    EXPECT_EQ(d->buttons[0]->label()->text(), "Scale - 0.1");
    press(d->buttons[3]);
    press(d->buttons[3]);
    press(d->buttons[2]);
    EXPECT_DOUBLE_EQ(target->rotation(), 5);
    EXPECT_EQ(d->buttons[2]->label()->text(), "Rotate - 5");
    // Done writes what the box holds into the record; afterwards the buttons do nothing.
    w->onEditDone();
    Value rec = visualRecord("acbatwings");
    ASSERT_TRUE(rec.isTable());
    EXPECT_DOUBLE_EQ(rec[4].toNumber(), 5);
    EXPECT_DOUBLE_EQ(rec[5].toNumber(), 0.1 / comps::dbmanager::instance()->getById("acbatwings", "clothes")->def["scale"].toNumber(1)) << "against the item's own scale";
    press(d->buttons[1]);
    EXPECT_DOUBLE_EQ(d->scale, 0.1) << "nothing outside edit mode";
    EXPECT_DOUBLE_EQ(target->xScale(), 0.1);
    press(d->toggle);
    run(400);
    EXPECT_EQ(d->toggle->label()->text(), "SHOW");
    EXPECT_LT(d->buttons[0]->contentBounds().yMax, 0);
}

}  // namespace
}  // namespace testcare
