/*
 * Runs the clothes room of the care scene: a dressing mode that puts shelf items on the egg, and
 * an edit mode that moves, reorders and removes what is worn. Both work on the records in the
 * egg's `visuals`; edititems mirrors them while edit mode is open, pairing a record with its item
 * and, where found, its picture. Shelf events reach the methods through listeners set in init.
 * Init also hides parts of the scene and saves the shelf index, and teardown settles the edit box
 * before it releases the shelf, the actor and the egg.
 */
#include "game/views/care/svWardrobe.h"
#include "game/util/later.h"
#include "game/views/care/svWardrobe_dev.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/ui/buttons/qvImageButton.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/data/items/clothslotspots.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/meters/meterHatch.h"
#include "game/comps/hud/superNav.h"
#include "game/comps/actor/zaririactor.h"
#include "game/addons/addonDisplayEffects.h"
#include "game/data/tuning/TweakUI.h"
#include "game/art/sheets.h"
#include "game/widgets/personalityemblem.h"
#include "game/data/db/DBTypes.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/microgames/microBase.h"
#include "game/util/require.h"
#include "platform/core/engine.h"
#include "game/data/eggs/eggmanager.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace game::views {

using platform::arr;
using platform::tbl;
using platform::Value;
namespace disp = platform::display;
using data::db::DBTypes;

namespace {

using data::models::tuning;
std::shared_ptr<data::models::modelUser> user() { return data::models::sessionUser(); }
Value obj(const std::shared_ptr<platform::Object>& o) { return Value(o); }
void clearNav() { platform::runtime().dispatchEvent(tbl({{"name", "clearNav"}})); }
void playSound(const char* name) {
    if (auto& a = addons::addonAudio::service()) a->play(name);
}
// Free may be set on the item itself or on the slot it occupies; either one is enough.
bool freeDef(const Value& def) {
    return def["free"].truthy() || comps::clothslotspots::getMSlot(def["slots"])["free"].truthy();
}
// The position of a record in a list: the very entry, else the first with the id.
size_t findRecord(const Value& list, const Value& record, const Value& id, bool fromEnd = false) {
    // Positions count from 1, so 0 means not found and callers can test the result as a condition.
    if (!list.isTable()) return 0;
    const size_t n = list.length();
    for (size_t k = 1; k <= n; ++k) {
        // With five records, fromEnd visits 5, 4, 3, 2, 1. It affects this pass only; the search
        // by id below runs from the front.
        const size_t i = fromEnd ? n + 1 - k : k;
        if (list[static_cast<int>(i)] == record) return i;
    }
    // Without an id there is no second guess: only the very record counts. addItemToEgg relies on
    // this so that it does not remove another record of the same item.
    if (id.isNil()) return 0;
    for (size_t i = 1; i <= n; ++i)
        if (list[static_cast<int>(i)].isTable() && list[static_cast<int>(i)][1] == id) return i;
    return 0;
}

// The wardrobe shelf as the care scene's request taps use a room's shelf: its tabs and items.
class WardrobeShelf : public careShelf {
public:
    // Holds the shelf weakly. Once the shelf is gone the calls do nothing, or answer 0, null or
    // not visible.
    explicit WardrobeShelf(std::weak_ptr<comps::wardrobeInventory> inv) : inv_(std::move(inv)) {}
    void setMenu(const Value& tabs) override {
        if (auto i = inv_.lock()) i->setMenu(tabs);
    }
    // The wardrobe's shelf stands open for the whole visit, so requests to show, hide or close it
    // are ignored, in keeping with state and neverClose below.
    void show(bool) override {}
    void hide() override {}
    void close() override {}
    void selectIdx(int tab) override {
        // The shelf is small while edit mode lists the worn items; picking a tab then would
        // replace that list, so the request is dropped. scrollToItem keeps the same rule.
        if (auto i = inv_.lock(); i && !i->issmall) i->selectIdx(tab);
    }
    std::string state() const override { return "open"; }
    bool isVisible() const override { return !inv_.expired(); }
    void destroy() override {}
    int getIdx() const override {
        auto i = inv_.lock();
        // 0 stands both for no tab chosen and for a shelf that is gone.
        return i ? i->getIdx().value_or(0) : 0;
    }
    void scrollToItem(const std::string& id) override {
        if (auto i = inv_.lock(); i && !i->issmall) i->scrollToItem(id);
    }
    bool neverClose() const override { return true; }
    platform::GroupPtr group() const override {
        auto i = inv_.lock();
        return i ? i->group() : nullptr;
    }

private:
    std::weak_ptr<comps::wardrobeInventory> inv_;
};

}  // namespace

void svWardrobe::registerClass() {
    const std::string path = game::Context::viewModule("views.svWardrobe");
    auto& reg = qvl1000::classes();
    if (!reg.has(path)) reg.add<svWardrobe>(path);
}

// Tabs are chosen by position, so the order matters: init opens position 1, the onsies, when none
// is chosen, and onEditDone goes back to the position held in lastidx.
Value svWardrobe::tabs() { return arr({"onsie", "hat", "hair", "acc", "sticker"}); }

// Timers started here are recorded, and teardown cancels those still waiting, so delayed work does
// not reach a closed wardrobe. Anything that has to happen even after closing cannot go through
// this method.
void svWardrobe::later(double ms, std::function<void(svWardrobe&)> fn) {
    timers_.push_back(util::later(std::static_pointer_cast<svWardrobe>(shared_from_this()), ms, std::move(fn)));
}

void svWardrobe::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    auto g = group();
    g->name = "svWardrobe";
    auto h = options["host"].as<vGame>();
    host = h;
    auto app = game::context();
    if (!h) return;
    egg = h->egg;
    actor = h->actor;
    // Read before the scene's shelf is emptied and written back straight after, because the
    // changes to that shelf in between may alter the session's index. teardown writes the same
    // value once more for the next room.
    prevInventoryIdx = app ? app->session["inventoryIdx"] : Value();
    // 2. The scene's own parts give way.
    h->setBG();
    h->hideMeters();
    h->setShelfMenu(arr({}));
    h->hideInv();
    if (h->mui) h->mui->setVisible(false);
    if (h->nui) h->nui->setVisible(false);
    // The hatch meter stands where the egg stands here.
    if (h->hatchMeter && h->hatchMeter->ui && h->hatchMeter->ui->isVisible()) {
        // Only a meter that was visible is hidden and noted, so teardown does not bring up one
        // that was already hidden.
        h->hatchMeter->ui->setVisible(false);
        hatchMeterHidden_ = true;
    }
    if (app) app->session.set("inventoryIdx", prevInventoryIdx);
    auto& as = AS();
    // The callbacks below capture this weak pointer. They are held by objects the wardrobe itself
    // owns or by the runtime, and a strong pointer would keep the wardrobe alive after it closes.
    std::weak_ptr<svWardrobe> weak = std::static_pointer_cast<svWardrobe>(shared_from_this());
    // An edit the box still holds reaches the saved game if the application is suspended or
    // ends mid-edit (the box writes the item's entry only when it lets go).
    systemListener_ = platform::runtime().addEventListener("system", [weak](const Value& e) -> Value {
        const std::string type = e["type"].toString();
        // Other system events, such as a resume, pass by without a save.
        if (type != "applicationSuspend" && type != "applicationExit") return {};
        if (auto s = weak.lock(); s && !s->destroyed()) s->keepEditInProgress();
        return {};
    });
    // 3. The pinch, off until an item is selected; touches over the shelf never start one.
    pgest = qvl1100::pinchGestureOld::create(
        tbl({{"fn", platform::fn([weak](const platform::Args& a) -> Value {
                 if (auto s = weak.lock(); s && !s->destroyed() && a.size() > 0) s->onPinch(a[0]);
                 return {};
             })},
             {"minD", tuning("minPinchDistToStart", 400)},
             {"leftMin", as.w30 - 10},
             {"host", obj(g)},
             {"debug", false}}));
    pgest->disable();
    // 4. Sounds, the actor's place, the tickle game off.
    if (app && app->audio) app->audio->loadSound("wardrobe_edit_mode");
    if (actor) {
        actor->x = as.w70 + 34;
        actor->y = as.height - 50;
        actor->update();
    }
    if (h->ticklemg) h->ticklemg->enable(false);
    // 5. The shelf.
    comps::dbmanager::instance()->load(std::vector<std::string>{"clothes"});
    inv = comps::wardrobeInventory::create(tbl({{"parent", obj(g)}, {"x", as.screen.left}, {"y", as.screen.top}}));
    shelfAdapter_ = std::make_unique<WardrobeShelf>(inv);
    auto sg = inv->group();
    sg->addEventListener("drag", [weak](const Value& e) -> Value {
        if (auto s = weak.lock(); s && !s->destroyed()) s->onShelfDrag(e);
        return {};
    });
    sg->addEventListener("newitem", [weak](const Value& e) -> Value {
        if (auto s = weak.lock(); s && !s->destroyed()) s->addItemToEgg(e["item"].as<comps::ItemBase>());
        return {};
    });
    sg->addEventListener("previewitem", [weak](const Value& e) -> Value {
        // The item is taken out of the event now because the preview is made a millisecond later,
        // after this handler has returned. The closure keeps its own reference until then.
        auto item = e["item"].as<comps::ItemBase>();
        if (auto s = weak.lock()) s->later(1, [item](svWardrobe& w) { w.addPreviewItemToEgg(item); });
        return {};
    });
    sg->addEventListener("clearpreviewitem", [weak](const Value&) -> Value {
        if (auto s = weak.lock()) s->later(1, [](svWardrobe& w) { w.clearPreviewItem(); });
        return {};
    });
    sg->addEventListener("select", [weak](const Value& e) -> Value {
        if (auto s = weak.lock(); s && !s->destroyed()) s->onInvSelect(e["item"].as<comps::InventoryItem>());
        return {};
    });
    sg->addEventListener("remove", [weak](const Value& e) -> Value {
        if (auto s = weak.lock(); s && !s->destroyed()) s->removeItem(e["item"].as<comps::InventoryItem>());
        return {};
    });
    for (const char* ev : {"upitem", "downitem"}) {
        const bool up = std::string(ev) == "upitem";
        sg->addEventListener(ev, [weak, up](const Value& e) -> Value {
            auto s = weak.lock();
            if (!s || s->destroyed()) return {};
            auto cell = e["item"].as<comps::InventoryItem>();
            // A refused move, for instance at the end of the list or against an item of another
            // order, is reported back by setting `abort` on the sender's own event.
            if (!(up ? s->upItem(cell) : s->downItem(cell))) e.set("abort", true);
            return {};
        });
    }
    // 6. The buttons.
    makeButtons();
    // 7. The no-edit icon, the tabs, the touch handlers.
    noediticon = disp::newImage(h->hud ? h->hud : g, kNoEditIcon);
    if (noediticon) noediticon->setVisible(false);
    // The menu is filled only after the listeners are on, so events sent while filling it are
    // heard. The first tab is chosen only if setting the menu left none chosen.
    inv->setMenu(tabs());
    if (!inv->getIdx()) inv->selectIdx(1);
    // 8. The hidden emblem that turns while a worn item changes the egg's personality.
    if (!h->visiting && user() && user()->sess("tutAll").toString() == "done" && h->hud) {
        hiddenPersonalityEmblem = widgets::personalityemblem::create(
            tbl({{"source", Value(std::static_pointer_cast<platform::Object>(egg))},
                 {"parent", obj(h->hud)},
                 {"image", Value(std::static_pointer_cast<platform::Object>(art::newSheet(widgets::personalityemblem::kSheet)))},
                 {"enabled", false},
                 {"x", as.w70 - 13},
                 {"y", as.h10 - 5}}));
        if (hiddenPersonalityEmblem && hiddenPersonalityEmblem->group) hiddenPersonalityEmblem->group->setAlpha(0);
    }
    if (app) app->AT("svwardrobe");
    // The order of these two calls sets the stacking: the shelf comes above the room, and the
    // buttons above the shelf.
    sg->toFront();
    svbuiGroup->toFront();
    setVisListeners();
    // 9. The loading overlay goes; then the advert check, and a clothes request makes its tab pulse.
    if (app && app->isLoading()) {
        app->hideLoad([weak] {
            if (auto s = weak.lock(); s && !s->destroyed()) s->overlayGone();
        }, tuning("appMinLoadSpinTime", 300));
    } else {
        overlayGone();
    }
    devButtons = wardrobeDevButtons::make(*this);
    Log::info("svWardrobe: opened");
}

void svWardrobe::overlayGone() {
    if (auto a = game::context()) a->checkShowAd();
    pulseRequestedTab();
}

// Returns true only if a pulse was started. The egg needs an active clothes request, the wanted
// item must be in the clothes table, and the shelf must have a tab for its type.
bool svWardrobe::pulseRequestedTab() {
    auto app = game::context();
    if (!app || !app->displayeffects || !egg || !inv) return false;
    const Value req = egg->getActiveRequest();
    if (!req.isTable() || req["kind"].toString() != "clothes") return false;
    // The request's `name` is looked up, with its `item` as the fallback when there is no name.
    auto item = comps::dbmanager::instance()->getById(req["name"].toString(req["item"].toString()), "clothes");
    const auto* tab = item ? inv->getTabWithType(item->type()) : nullptr;
    if (!tab || !tab->group) return false;
    const double scale = tuning("tutPulseScale", 1.15);
    app->displayeffects->pulse(tbl({{"object", Value(tab->group)}, {"xScale", scale}, {"yScale", scale},
                                    {"group", "wardrobe"}, {"subgroup", "tabpulse"}}));
    const double time = data::TweakUI::num("WInvRequestPulseTime", 2000);
    // The pulse has no end of its own here; this timer stops it by group. pulsingTab_ tells
    // teardown to do the same if the wardrobe closes earlier.
    later(time, [](svWardrobe&) {
        if (auto a = game::context(); a && a->displayeffects) a->displayeffects->CancelGroup("wardrobe", "tabpulse");
    });
    pulsingTab_ = true;
    return true;
}

void svWardrobe::makeButtons() {
    auto g = group();
    auto& as = AS();
    svbuiGroup = disp::newGroup(g);
    svbuiGroup->name = "svbui";
    std::weak_ptr<svWardrobe> weak = std::static_pointer_cast<svWardrobe>(shared_from_this());
    auto button = [&](const char* img, double scale, std::function<void(svWardrobe&)> onRelease) {
        auto b = qvl1000::qvImageButton::create(tbl({{"img", img}, {"endclick", true}, {"parent", obj(svbuiGroup)}}));
        // Scaled before the button is returned, because the callers measure contentBounds to place
        // it and need its size on screen.
        b->ui->setScale(scale, scale);
        // Kept so that teardown can destroy the button objects; the members such as bedit hold
        // only their display parts.
        buttons_.push_back(b);
        b->ui->addEventListener("click", [weak, onRelease](const Value&) -> Value {
            if (auto s = weak.lock(); s && !s->destroyed()) onRelease(*s);
            return true;
        });
        return b->ui;
    };
    const double edge = tuning("edgeBuffer", 8);
    bedit = button(kEditButton, 1, [](svWardrobe& w) {
        playSound("wardrobe_edit_mode");
        w.onEdit();
    });
    bedit->name = "bedit";
    const auto eb = bedit->contentBounds();
    // Half the button's width and the margin are taken off the right edge: on a screen from 0 to
    // 320 with a button 60 wide and a margin of 8, x is 320 - 30 - 8 = 282. The bottom edge gets
    // no margin.
    bedit->setPosition(as.screen.left + as.screen.width - eb.width() / 2 - edge, as.screen.top + as.screen.height - eb.height() / 2);
    bdone = button(kDoneButton, 1.3, [](svWardrobe& w) { w.onEditDone(); });
    bdone->name = "bdone";
    const auto db = bdone->contentBounds();
    bdone->setPosition(as.width - as.screen.left - db.width() / 2 - edge, as.height - db.height() / 2 - edge);
    bdone->setVisible(false);
    wardrobeCamButton = button(kCameraButton, 1, [](svWardrobe& w) {
        if (auto h = w.scene()) h->takePicture();
    });
    wardrobeCamButton->name = "wardrobeCamButton";
    // Below the scene's navigation button, where a screen recording's indicator would stand.
    wardrobeCamButton->setPosition(as.screen.left + as.screen.width - 52, as.screen.top + 160);
}

// ---- Dressing ----

void svWardrobe::onShelfDrag(const Value& e) {
    auto proxy = e["item"].as<comps::InventoryItem>();
    if (!proxy || !actor) return;
    // Dragging from the shelf does not dress the egg during edit mode.
    if (editmode) {
        clearNav();
        return;
    }
    const Value ev = e["ev"];
    if (e["started"].truthy()) {
        // A timer left from an earlier drop would set the default mood in the middle of this drag,
        // so it goes first.
        if (resetMood) platform::engine().timers.cancel(resetMood);
        resetMood.reset();
        actor->setMood("wardrobeDrag");
        return;
    }
    if (e["ended"].truthy()) {
        clearNav();
        actor->clearPreview();
        if (resetMood) platform::engine().timers.cancel(resetMood);
        resetMood.reset();
        // The default mood has to be set before the drop below, because a successful addItemToEgg
        // puts its own mood on the actor for a second.
        actor->setMood("default");
        const double x = ev["x"].toNumber(), y = ev["y"].toNumber();
        // A cancelled drag, or one let go over the shelf, dresses nothing. Otherwise the item
        // lands slightly off the finger: a release at (200, 300) places it at (201, 317).
        if (!e["cancelled"].truthy() && !inv->isOver(*proxy))
            addItemToEgg(proxy->item, e["bitem"].as<comps::InventoryItem>(), x + 1, y + 17);
        return;
    }
    clearNav();
    // While the drag goes on, the preview shows only when the dragged item is clear of the shelf,
    // which matches where a drop would count.
    if (!inv->isOver(*proxy)) addPreviewItemToEgg(proxy->item);
    else actor->clearPreview();
}

void svWardrobe::setMoodFor(const std::string& mood, double backAfterMs) {
    if (!actor) return;
    // Only the latest mood has a timer: without this cancel, an older one could end the new mood
    // too early. The timer is kept apart from timers_ so that it can be replaced.
    if (resetMood) platform::engine().timers.cancel(resetMood);
    actor->setMood(mood);
    std::weak_ptr<svWardrobe> weak = std::static_pointer_cast<svWardrobe>(shared_from_this());
    resetMood = platform::engine().timers.performWithDelay(backAfterMs, [weak](const Value&) {
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        s->resetMood.reset();
        if (s->actor) s->actor->setMood("default");
    });
}

bool svWardrobe::addItemToEgg(const comps::ItemPtr& item, const comps::InventoryItemPtr& cell, std::optional<double> x,
                              std::optional<double> y) {
    // Puts an item on the egg for good. The actor places it first and may refuse; only then is the
    // stock counted down, displaced items are returned and the shelf and listeners refreshed. The
    // result is false when nothing was put on.
    if (!actor) return false;
    actor->clearPreview();
    if (!item) return false;
    auto app = game::context();
    // 2. An item of the current house's own inventory remembers the house's type.
    Value houseType;
    auto o = data::models::owner();
    if (auto house = o ? o->sessionHouse() : nullptr; house && house->hasItem(item->id)) houseType = house->data["housetype"];
    // Without a drop point, as when the item comes from a newitem event, it goes to the actor's x
    // and the height of the mouth.
    Value opts = tbl({{"x", x ? *x : actor->group()->x()}, {"y", y ? *y : actor->getMouthY()}, {"additemvfx", true}});
    if (houseType.isString()) opts.set("housetype", houseType);
    auto res = actor->addProp(item, opts);
    // The stock is touched only after this test, so a refused item costs the player nothing.
    if (!res) return false;
    if (app) app->AT("micro_dress", tbl({{"item", item->id}}));
    item->decCount();
    // 5. Displaced items go back (only a shared egg's own player's) and their records go.
    Value visuals = egg ? egg->data["visuals"] : Value();
    const std::string me = data::models::currentUserName();
    auto user = data::models::sessionUser();
    for (const auto& old : res->displaced) {
        const Value rec = old->pdat["vd"];
        // The search runs from the end and accepts only the very record. If it is no longer in the
        // list the displaced item is skipped, so it is not credited a second time.
        const size_t at = rec.isTable() ? findRecord(visuals, rec, Value(), true) : 0;
        if (!at) continue;
        // In a record, field 1 is the item's id, a truthy field 6 bars its return to the stock,
        // field 7 names who put it on and field 8 holds the house type to credit.
        bool back = rec[1] == old->pdat["id"] && !rec[6].truthy();
        if (back && egg->data["isMultiplayer"].truthy()) {
            bool owner = false;
            const Value owners = egg->data["owners"];
            for (size_t i = 1; owners.isTable() && i <= owners.length(); ++i)
                if (owners[static_cast<int>(i)] == Value(me) || (user && owners[static_cast<int>(i)] == Value(user->_id))) owner = true;
            // On a shared egg the item returns only if the current player put it on and is also
            // listed among the owners, by name or by id. The record is removed in either case.
            back = rec[7] == Value(me) && owner;
        }
        if (back) incItem(rec[1].toString(), rec[8]);
        visuals.table()->remove(at);
        egg->persistChange();  // the player sees the outfit change now
    }
    if (cell) cell->refresh();
    // 7. A free item comes up selected in edit mode.
    if (freeDef(item->def)) {
        later(1, [](svWardrobe& w) {
            // When the onEdit call below succeeds, edit mode is already on as this runs and the
            // tab is left alone. When it is refused, for example because the shelf is scrolling,
            // the current tab is chosen again.
            if (w.inv && !w.editmode) w.inv->selectIdx(w.inv->getIdx().value_or(1));
            w.setVisListeners();
        });
        auto p = res->prop;
        // The prop may be drawn in several pictures; the first that exists of img, imgf and imgb
        // is passed as the one to select.
        onEdit(p->img ? p->img : p->imgf ? p->imgf : p->imgb);
    }
    markChanged();
    setMoodFor("wardrobePlace", 1000);
    // In edit mode the shelf lists worn items and onEdit has just filled it, so the ordinary tab
    // is refreshed only outside it.
    if (!editmode && inv) {
        if (auto i = inv->getIdx()) inv->selectIdx(*i);
        inv->refresh();
    }
    setVisListeners();
    const std::string id = item->id;
    later(10, [id](svWardrobe&) { platform::runtime().dispatchEvent(tbl({{"name", "evtEggClothingAdded"}, {"item", id}})); });
    if (o) o->syncEggsWithWatch();
    return true;
}

void svWardrobe::addPreviewItemToEgg(const comps::ItemPtr& item, std::optional<double> x, std::optional<double> y) {
    if (!actor || !item) return;
    // A preview of the same item stays up and is passed to addProp again with the new position;
    // only a different item clears the old one first.
    if (!actor->propPrev || actor->propPrev->item != item) actor->clearPreview();
    actor->addProp(item, tbl({{"preview", true},
                              {"additemvfx", true},
                              {"x", x ? *x : actor->group()->x()},
                              {"y", y ? *y : actor->getMouthY()}}));
}

void svWardrobe::clearPreviewItem() {
    if (actor) actor->clearPreview();
}

void svWardrobe::incItem(const std::string& id, const Value& houseType) {
    auto o = data::models::owner();
    auto house = o ? o->sessionHouse() : nullptr;
    if (!house) {
        Log::warn("svWardrobe: no house to take back {}", id);
        return;
    }
    Value opts = tbl({{"id", id}, {"src", "clothes"}, {"count", 1}});
    // The house type is passed on only when the record held one as text, so older or plain records
    // credit the item without it.
    if (houseType.isString()) opts.set("housetype", houseType);
    house->adjustItem(opts);
}

void svWardrobe::setVisListeners() {
    if (!actor) return;
    std::weak_ptr<svWardrobe> weak = std::static_pointer_cast<svWardrobe>(shared_from_this());
    auto listen = [&](const platform::DisplayObjectPtr& v) {
        // The mark on the picture makes this method repeatable: it runs after each dressing, and
        // pictures that already listen are skipped instead of handling a touch twice.
        if (!v || v->userData()["__listening"].truthy()) return;
        v->userData().set("__listening", true);
        // The picture holds this listener, so a strong pointer to the picture inside it would keep
        // the picture alive for good.
        std::weak_ptr<platform::DisplayObject> wv = v;
        v->addEventListener("touch", [weak, wv](const Value& e) -> Value {
            auto s = weak.lock();
            auto vis = wv.lock();
            return s && vis && !s->destroyed() && s->onVisItemTouch(vis, e) ? Value(true) : Value();
        });
        listening_.push_back(v);
    };
    for (const auto& v : actor->getBodyVisuals()) listen(v);
    if (actor->body) {
        // The body listens as well, but this mark makes onVisItemTouch decline it, so tapping the
        // bare egg selects nothing.
        actor->body->userData().set("__mainbody", true);
        actor->body->userData().set("_editable", false);
        listen(actor->body);
    }
}

void svWardrobe::clearVisListeners() {
    for (const auto& v : listening_) {
        if (!v) continue;
        v->removeEventListener("touch");
        // The actor outlives the wardrobe. Without clearing the mark, its pictures would be
        // skipped by setVisListeners on the next visit and would not respond to taps.
        v->userData().set("__listening", Value());
    }
    listening_.clear();
}

// ---- Edit mode ----

void svWardrobe::onEdit(const platform::DisplayObjectPtr& select) {
    // Refused when already editing and while the shelf is still scrolling. Callers get no result
    // and have to look at editmode to learn whether it opened.
    if (editmode || !inv || inv->isScrolling) return;
    auto h = scene();
    if (actor) actor->clearPreview();
    clearNav();
    if (h && h->nav) {
        h->nav->cancelTimer();
        h->nav->clear();
        h->nav->disableTapHold();
    }
    if (bedit) bedit->setVisible(false);
    // The button is now hidden by edit mode and not by the wallet, so update must not bring it
    // back when the wallet closes.
    editButtonHiddenByWallet = false;
    if (bdone) bdone->setVisible(true);
    if (actor && actor->eggPrefLayer) {
        // The layer's earlier state is kept so that onEditDone restores it and does not simply
        // show it.
        wasVisible = actor->eggPrefLayer->isVisible();
        actor->eggPrefLayer->setVisible(false);
    }
    // Read before the shelf shrinks and takes the edit list, so that onEditDone can return to the
    // tab the player came from.
    lastidx = inv->getIdx().value_or(0);
    editmode = true;
    inv->smaller();
    box = comps::editSelectBox::create(tbl({{"parent", obj(group())}, {"actor", Value(actor)}}));
    std::weak_ptr<svWardrobe> weak = std::static_pointer_cast<svWardrobe>(shared_from_this());
    box->group()->addEventListener("editboxevent", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        if (!s || !s->pgest) return {};
        // While the box is handling its item the pinch is off, so the two do not work on it at
        // once. It comes back when the box is done, provided an item is still selected.
        if (e["type"].toString() == "focused") s->pgest->disable();
        else if (e["type"].toString() == "done" && s->selectedItm) s->pgest->enable();
        return {};
    });
    layoutEditItems(select);
    inv->group()->toFront();
    svbuiGroup->toFront();
    if (devButtons) devButtons->toFront();
    platform::runtime().dispatchEvent(tbl({{"name", "evtWardrobeEditModeOpened"}}));
}

void svWardrobe::layoutEditItems(const platform::DisplayObjectPtr& select) {
    if (!actor || !egg || !inv) return;
    std::vector<platform::DisplayObjectPtr> visuals = actor->openEditMode();
    edititems.clear();
    const Value list = egg->data["visuals"];
    auto db = comps::dbmanager::instance();
    // Each picture is given to one record at most, so two records cannot share it.
    std::vector<bool> used(visuals.size(), false);
    std::optional<size_t> chosen;
    for (size_t i = 1; list.isTable() && i <= list.length(); ++i) {
        const Value rec = list[static_cast<int>(i)];
        comps::ItemPtr item;
        if (rec.isTable() && rec[1].isString()) item = db->getById(rec[1].str(), "clothes");
        // A record whose item is unknown stays in `visuals` but gets no entry, so the two lists
        // can differ in position. With three records and the second unknown, the third is entry 2.
        // moveItem and removeItem therefore search for the record instead of using the entry's
        // number.
        if (!item) {
            Log::error("svWardrobe: Cannot load user's item into edit list! id:{}, table:clothes", rec);
            continue;
        }
        EditItem e;
        e.item = item;
        e.state = rec;
        e.order = comps::clothslotspots::getMSlot(item->def["slots"])["o"].toNumber(1);
        for (size_t k = 0; k < visuals.size(); ++k) {
            if (used[k] || !(visuals[k]->userData()["pdat"]["vd"] == rec)) continue;
            used[k] = true;
            e.vis = visuals[k];
            // The slot data on the picture wins over the item's own slot order, which remains the
            // fallback for an entry without a picture.
            e.order = visuals[k]->userData()["pdat"]["mslot"]["o"].toNumber(e.order);
            break;
        }
        if (!e.vis) Log::info("   NO VIS?! i,id: {},{}", i, rec);
        else if (select && e.vis == select && !chosen) chosen = edititems.size();
        edititems.push_back(e);
    }
    // Positions count the listed items only, from 1.
    for (size_t k = 0; k < edititems.size(); ++k) edititems[k].stidx = static_cast<int>(k + 1);
    giveEditListToShelf();
    // Selected only after the shelf has its cells, since giveEditListToShelf clears the selection.
    if (chosen) {
        inv->selectItem(edititems[*chosen].item);
        if (pgest) pgest->enable();
    }
}

void svWardrobe::giveEditListToShelf() {
    inv->wornInfo.clear();
    std::vector<comps::ItemPtr> items;
    for (const auto& e : edititems) {
        // wornInfo runs in step with items, one record of details per item in the same order.
        // entryOf later reads `_state` from a cell to find its entry again.
        Value info = tbl({{"_stidx", e.stidx}, {"_state", e.state}});
        if (e.vis) {
            info.set("_vis", Value(std::static_pointer_cast<platform::Object>(e.vis)));
            info.set("_pdat", e.vis->userData()["pdat"]);
        }
        inv->wornInfo.push_back(info);
        items.push_back(e.item);
    }
    selectedItm = nullptr;
    inv->setItems(items, true, true);
}

svWardrobe::EditItem* svWardrobe::entryOf(const comps::InventoryItemPtr& cell) {
    if (!cell) return nullptr;
    const Value state = cell->params["_state"];
    // The record decides when the cell carries one, so two worn pieces of the same item stay
    // apart. The item itself is compared only for a cell without a record.
    for (auto& e : edititems)
        if (state.isTable() ? e.state == state : e.item == cell->item) return &e;
    return nullptr;
}

void svWardrobe::onInvSelect(const comps::InventoryItemPtr& cell) {
    clearNav();
    if (!editmode || !cell) return;
    auto* e = entryOf(cell);
    // Only a free item with a picture can be selected. For others the tapped cell is let go and
    // the earlier selection, if there was one, is put back on the shelf.
    if (!e || !e->vis || !e->vis->userData()["pdat"]["free"].truthy()) {
        cell->deselect();
        if (selectedItm) selectedItm->select();
        inv->iselect = selectedItm;
        return;
    }
    // Selecting the selected cell again lets it go.
    if (cell == selectedItm) {
        deselectItem();
        return;
    }
    selectedItm = cell;
    if (pgest) pgest->enable();
    if (box) box->setTarget(cell);
    // The scrim darkens the body once an item is selected.
    if (!scrim && actor && actor->bodyui) {
        // At the back of the body layer: the body mask gives it the egg's shape, the clothes stay bright.
        const double W = actor->body ? actor->body->width() : 0, H = actor->body ? actor->body->height() : 0;
        // It takes the body's own size: a body 200 wide and 240 high gives a 200 by 240 rectangle
        // placed at (0, 120).
        scrim = disp::newRect(actor->bodyui, 0, H / 2, W, H);
        scrim->toBack();
        scrim->name = "wardrobeScrim";
        scrim->setFillColor(0, 0, 0);
        scrim->setAlpha(0);
        scrim->setHitTestable(true);
        actor->wardrobeScrim = scrim;
    }
    if (scrim) {
        // A fade-out may still be running from an earlier deselection and would pull the alpha the
        // other way.
        if (scrimtransition) platform::engine().transitions.cancel(scrimtransition);
        platform::TransitionOptions o;
        o.time = 100;
        scrimtransition = platform::engine().transitions.to(scrim, {{"alpha", tuning("wardrobeScrimAlpha", 0.5)}}, o);
    }
    // The pinch lies over the edit box: it lets a first finger through to the box and takes two.
    if (box) box->group()->toFront();
    if (pgest && pgest->tbg) pgest->tbg->toFront();
    // The shelf and buttons go above the pinch layer raised just before, so that they can still be
    // used with an item selected.
    inv->group()->toFront();
    svbuiGroup->toFront();
    if (devButtons) devButtons->toFront();
}

void svWardrobe::deselectItem() {
    if (selectedItm) {
        selectedItm->deselect();
        selectedItm = nullptr;
        if (inv) inv->iselect = nullptr;
        if (pgest) pgest->disable();
        if (box) box->setTarget(nullptr);
    }
    // Runs even with nothing selected, so a call is enough to be sure the body brightens again.
    hidescrim();
}

void svWardrobe::hidescrim() {
    // The scrim is faded and not removed, so the next selection can bring it back.
    if (!scrim) return;
    if (scrimtransition) platform::engine().transitions.cancel(scrimtransition);
    platform::TransitionOptions o;
    o.time = 100;
    scrimtransition = platform::engine().transitions.to(scrim, {{"alpha", 0}}, o);
}

void svWardrobe::onPinch(const Value& e) {
    // A pinch that arrives with no item to work on turns the gesture off; the next selection turns
    // it on again.
    if (!selectedItm || !editmode || !box) {
        if (pgest) pgest->disable();
        return;
    }
    markChanged();
    const std::string state = e["state"].toString("");
    if (state == "pinch") {
        // During the gesture the box gets running values, which are applied for good only on
        // "pinchdone". A missing percent counts as 1, leaving the size alone, and a missing
        // rotation as 0.
        box->percentScale(e["percent"].toNumber(1));
        if (data::models::tuningValue("enablePinchRotation").truthy()) box->absRotate(e["drot"].toNumber(0));
    } else if (state == "pinchdone") {
        box->applyScale();
        box->applyRotation();
    }
}

bool svWardrobe::onVisItemTouch(const platform::DisplayObjectPtr& vis, const Value& e) {
    // Taps on worn pictures count only while nothing is selected; after that, touches belong to
    // the edit box and the pinch.
    if (!editmode || selectedItm || !vis) return false;
    const Value ud = vis->userData();
    if (ud["__mainbody"].truthy() || !ud["pdat"]["free"].truthy()) return false;
    const std::string phase = e["phase"].toString("");
    const double id = e["id"].toNumber(0);
    if (phase == "began") {
        vistouch = id;
        return true;
    }
    // A tap needs its beginning and its end from the same finger on a worn picture. An end from
    // another finger forgets the pending tap without selecting.
    if (phase == "ended" && vistouch && *vistouch == id) {
        vistouch.reset();
        std::weak_ptr<platform::DisplayObject> wv = vis;
        // The selection waits until the touch handler has returned. The picture is held weakly
        // because it may be removed in the meantime, and then nothing happens.
        later(1, [wv](svWardrobe& w) {
            auto v = wv.lock();
            if (!v || !w.inv) return;
            w.deselectItem();
            for (const auto& ed : w.edititems)
                if (ed.vis == v) {
                    w.inv->selectItem(ed.item);
                    break;
                }
            if (w.pgest) w.pgest->enable();
        });
        return true;
    }
    if (phase == "ended") vistouch.reset();
    return false;
}

std::vector<svWardrobe::TouchHit> svWardrobe::checkTouchHit(double x, double y, double half, bool editableOnly,
                                                            bool nonEditableOnly, bool sortByDist) const {
    std::vector<TouchHit> out;
    if (!actor) return out;
    for (const auto& v : actor->getBodyVisualsLayer()) {
        const bool editable = v->userData()["_editable"].truthy();
        // With both filters set no picture can pass, so the result is empty.
        if ((editableOnly && !editable) || (nonEditableOnly && editable)) continue;
        const auto b = v->contentBounds();
        // The touch is a square reaching `half` to each side. For x = 100 and half = 10, a picture
        // starting at 112 is missed, while one starting at 110 still counts.
        if (b.xMax < x - half || b.xMin > x + half || b.yMax < y - half || b.yMin > y + half) continue;
        // The distance goes from the touch to the middle of the picture's bounds and is left
        // squared, which is enough for sorting: 3 across and 4 down gives 25.
        const double cx = (b.xMin + b.xMax) / 2 - x, cy = (b.yMin + b.yMax) / 2 - y;
        out.push_back({v, cx * cx + cy * cy});
    }
    if (sortByDist)
        std::stable_sort(out.begin(), out.end(), [](const TouchHit& a, const TouchHit& b) { return a.dist2 < b.dist2; });
    return out;
}

// Swaps a worn item with its neighbour, towards the front of the list for step -1 and towards the
// end for +1. The saved records, the actor's pictures, edititems and the shelf cells all have to
// change together, or they would disagree on the order.
bool svWardrobe::moveItem(const comps::InventoryItemPtr& cell, int step) {
    clearNav();
    auto* e = entryOf(cell);
    if (!e) return false;
    const auto at = static_cast<size_t>(e - edititems.data());
    if ((step < 0 && at == 0) || (step > 0 && at + 1 >= edititems.size())) return false;
    // A step of -1 becomes the largest size_t, and the sum wraps round as intended: 2 plus that
    // value is 1. The bounds test before it keeps the result inside the list.
    EditItem& other = edititems[at + static_cast<size_t>(step)];
    // Only items of the same slot order may change places, so this cannot lift a piece across
    // another layer.
    if (other.order != e->order) return false;
    // The records change places in `visuals`; a record the edit list left out keeps its own.
    Value list = egg->data["visuals"];
    const size_t mine = findRecord(list, e->state, e->item->def["id"]);
    const size_t theirs = findRecord(list, other.state, other.item->def["id"]);
    if (mine && theirs && mine != theirs) {
        const Value a = list[static_cast<int>(mine)], b = list[static_cast<int>(theirs)];
        list.set(static_cast<int>(mine), b);
        list.set(static_cast<int>(theirs), a);
        egg->persistChange();  // the player sees the outfit change now
    }
    // The actor takes the opposite sign: -1 in the list is passed on as 1.
    if (actor && e->vis) actor->reorderProp(e->vis, step < 0 ? 1 : -1);
    std::swap(edititems[at], edititems[at + static_cast<size_t>(step)]);
    for (size_t k = 0; k < edititems.size(); ++k) edititems[k].stidx = static_cast<int>(k + 1);
    // The shelf's cells keep their places by these numbers.
    for (auto& ic : inv->list)
        if (auto* ed = entryOf(ic)) ic->params.set("_stidx", ed->stidx);
    // Comes after the cells have their new numbers, because the shelf places them by those.
    inv->layout(true);
    markChanged();
    return true;
}

void svWardrobe::removeItem(const comps::InventoryItemPtr& cell) {
    clearNav();
    auto* e = entryOf(cell);
    if (!e || !e->state.isTable()) return;
    selectedItm = nullptr;
    if (inv) inv->iselect = nullptr;
    // The box must drop its target while the picture still exists, as removeProp takes it away
    // below.
    if (box) box->setTarget(nullptr);
    hidescrim();
    // A copy, because erasing the entry below leaves `e` pointing at a different entry or past the
    // end, and the rest of the method still needs the item and its record.
    EditItem gone = *e;
    if (gone.vis && actor) {
        if (egg) egg->applyItem(Value(std::static_pointer_cast<platform::Object>(gone.item)), 1, false, 0, true);
        gone.vis->removeEventListener("touch");
        // The list holds strong pointers, so the picture would otherwise stay in memory until
        // teardown.
        listening_.erase(std::remove(listening_.begin(), listening_.end(), gone.vis), listening_.end());
        actor->removeProp(gone.vis);
    }
    edititems.erase(edititems.begin() + (e - edititems.data()));
    for (size_t k = 0; k < edititems.size(); ++k) edititems[k].stidx = static_cast<int>(k + 1);
    Value list = egg->data["visuals"];
    const size_t at = findRecord(list, gone.state, gone.item->def["id"]);
    // Field 6 bars the return here too. An item put on by someone else is not credited to the
    // current player, while a record without a name in field 7 is.
    bool back = !gone.state[6].truthy();
    const Value putter = gone.state[7];
    if (putter.isString() && putter.str() != data::models::currentUserName()) back = false;
    if (at) list.table()->remove(at);
    egg->persistChange();  // the player sees the outfit change now
    if (actor && !gone.item->def["slots"].isNil()) actor->clearSlots(gone.item->def["slots"]);
    if (back) gone.item->incCount(gone.state[8].toString(""));
    const std::string id = gone.item->id;
    later(10, [id](svWardrobe&) { platform::runtime().dispatchEvent(tbl({{"name", "evtEggClothingRemoved"}, {"item", id}})); });
    markChanged();
    // Refills the shelf from the renumbered entries, which also leaves nothing selected.
    giveEditListToShelf();
    if (auto o = data::models::owner()) o->syncEggsWithWatch();
}

void svWardrobe::onEditDone() {
    if (!editmode) return;
    auto h = scene();
    hidescrim();
    clearNav();
    if (h && h->nav) h->nav->enableTapHold();
    if (pgest) pgest->disable();
    if (bedit) bedit->setVisible(true);
    if (bdone) bdone->setVisible(false);
    if (actor && actor->eggPrefLayer) actor->eggPrefLayer->setVisible(wasVisible);
    if (actor) actor->closeEditMode();
    if (box) box->destroy();
    box.reset();
    // Cleared before the shelf is refilled, so that select events sent during the refill are
    // turned away by onInvSelect, and selectIdx through the shelf adapter works again once the
    // shelf is large.
    editmode = false;
    selectedItm = nullptr;
    edititems.clear();
    markChanged();
    if (inv) {
        // These details belong to the worn list; the cells of the ordinary tabs must not pick them
        // up.
        inv->wornInfo.clear();
        inv->larger();
        inv->setMenu(tabs());
        // lastidx is 0 when no tab was chosen on entering edit mode, and then the first tab opens.
        inv->selectIdx(lastidx > 0 ? lastidx : 1);
    }
    platform::runtime().dispatchEvent(tbl({{"name", "evtWardrobeEditModeClosed"}}));
    if (auto o = data::models::owner()) o->syncEggsWithWatch();
}

void svWardrobe::showNoEditIcon(double x, double y) {
    if (!noediticon) return;
    auto& tr = platform::engine().transitions;
    // A second call may come while the icon is still showing. The old transitions are cancelled so
    // that a late fade-out does not hide the icon again.
    if (noEditFade_) tr.cancel(noEditFade_);
    if (noEditGrow_) tr.cancel(noEditGrow_);
    noediticon->setPosition(x + 10, y + 10);
    noediticon->setVisible(true);
    noediticon->setAlpha(0);
    noediticon->setScale(0.5, 0.5);
    platform::TransitionOptions fade;
    fade.time = 100;
    noEditFade_ = tr.to(noediticon, {{"alpha", 1}}, fade);
    platform::TransitionOptions grow;
    grow.time = 300;
    grow.easing = "outElastic";
    noEditGrow_ = tr.to(noediticon, {{"xScale", 2}, {"yScale", 2}}, grow);
    std::weak_ptr<platform::ImageObject> wi = noediticon;
    platform::TransitionOptions out;
    out.time = 500;
    // The timing adds up from the call: fully visible after 100 ms, at full size after 300, fading
    // from 600 and hidden at 1100.
    out.delay = 600;
    out.onComplete = [wi](const platform::TweenablePtr&) {
        if (auto i = wi.lock()) i->setVisible(false);
    };
    noEditFade_ = tr.to(noediticon, {{"alpha", 0}}, out);
}

void svWardrobe::update() {
    qvl1100::qvSpriteBase::update();
    if (hiddenPersonalityEmblem && hiddenPersonalityEmblem->group) hiddenPersonalityEmblem->group->toFront();
    if (inv) inv->update();
    if (editmode && box) box->update();
    // The sharing flag is raised once per visit, at the first update after a change, however many
    // changes follow.
    if (wardrobeChanged && !changeReported) {
        if (auto u = data::models::sessionUser()) u->setShareRequired(true);
        changeReported = true;
    }
    auto app = game::context();
    // The wallet counts as out while either of its displays is visible or still has an auto-hide
    // time running.
    const bool walletOut = app && app->coind && (app->coind->housevis || app->coind->bankvis ||
                                                 app->coind->houseautohidetime || app->coind->bankautohidetime);
    if (walletOut) {
        if (wardrobeCamButton) wardrobeCamButton->setVisible(false);
        // Hidden only if visible and then noted, so the button returns later only when the wallet
        // was the reason it went. In edit mode it is already hidden and stays that way.
        if (bedit && bedit->isVisible()) {
            bedit->setVisible(false);
            editButtonHiddenByWallet = true;
        }
    } else {
        if (wardrobeCamButton) wardrobeCamButton->setVisible(true);
        if (editButtonHiddenByWallet && bedit && !editmode) bedit->setVisible(true);
        editButtonHiddenByWallet = false;
    }
}

bool svWardrobe::onEditItemTouch(const Value& e) {
    if (editmode) return true;
    // Outside edit mode the listener takes itself off the touched object and lets the touch go on.
    if (auto t = e["target"].as<platform::DisplayObject>()) t->removeEventListener("touch");
    return false;
}

void svWardrobe::settleBeforeExit() {
    // There is something to settle only while the box holds an item. The place is written to its
    // record and the egg marked as changed; saving is left to the caller.
    if (!editmode || !box || !box->titem || !egg) return;
    box->writeEntry();
    markChanged();
    egg->dirty = true;
}

void svWardrobe::keepEditInProgress() {
    if (!editmode || !box || !box->titem || !egg) return;
    settleBeforeExit();
    egg->save(true);
    if (auto a = game::context(); a && a->manager) {
        a->manager->requestSessionWrite();
        // The write is waited for because the application may be stopped as soon as the system
        // event has been handled.
        a->manager->waitForSaves();
    }
}

void svWardrobe::teardown() {
    if (devButtons) devButtons->destroy();
    devButtons.reset();
    if (systemListener_) platform::runtime().removeEventListener(systemListener_);
    systemListener_ = 0;
    // Delayed work goes early, before the parts it would use are taken down.
    for (auto& t : timers_) platform::engine().timers.cancel(t);
    timers_.clear();
    if (resetMood) platform::engine().timers.cancel(resetMood);
    resetMood.reset();
    if (scrimtransition) platform::engine().transitions.cancel(scrimtransition);
    if (scrim) scrim->removeSelf();
    scrim.reset();
    // The actor belongs to the scene and lives on, so it must not keep a pointer to the removed
    // scrim.
    if (actor) actor->wardrobeScrim.reset();
    auto& tr = platform::engine().transitions;
    if (noEditFade_) tr.cancel(noEditFade_);
    if (noEditGrow_) tr.cancel(noEditGrow_);
    // The icon stands in the scene's hud when there is one, so removing this view's group would
    // not take it along. The same goes for the emblem.
    if (noediticon) noediticon->removeSelf();
    noediticon.reset();
    if (hiddenPersonalityEmblem) {
        hiddenPersonalityEmblem->removeEventListeners();
        if (hiddenPersonalityEmblem->group) hiddenPersonalityEmblem->group->removeSelf();
    }
    hiddenPersonalityEmblem.reset();
    // The timer that would have ended the pulse was cancelled above, so it has to be stopped here.
    if (pulsingTab_)
        if (auto a = game::context(); a && a->displayeffects) a->displayeffects->CancelGroup("wardrobe", "tabpulse");
    // The edit box lets its item go first, so the item's last place reaches its record.
    if (box) box->destroy();
    box.reset();
    shelfAdapter_.reset();
    if (inv) inv->destroy();
    inv.reset();
    if (actor) {
        actor->clearPreview();
        // Follows the box's destruction, so the box can still reach the actor's pictures in their
        // edit state when it writes its last item.
        actor->closeEditMode();
    }
    clearVisListeners();
    if (auto h = scene()) {
        if (h->ticklemg) h->ticklemg->enable(true);
        if (hatchMeterHidden_ && h->hatchMeter && h->hatchMeter->ui) h->hatchMeter->ui->setVisible(true);
    }
    if (pgest) pgest->destroy();
    pgest.reset();
    for (auto& b : buttons_) b->destroy();
    buttons_.clear();
    // Comes after the shelf is destroyed, so that nothing the shelf stored during the visit
    // replaces the index the next room should find.
    if (auto app = game::context()) app->session.set("inventoryIdx", prevInventoryIdx);
    edititems.clear();
    selectedItm = nullptr;
    actor.reset();
    egg.reset();
    platform::runtime().dispatchEvent(tbl({{"name", "evtInventoryClosed"}}));
    // The base teardown comes last because the steps above still work on parts that hang in this
    // view's group.
    qvl1100::qvSpriteBase::teardown();
}

}  // namespace game::views
