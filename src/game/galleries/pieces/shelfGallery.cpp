/*
 * Puts an inventory shelf into the current scene and fills one of its tabs with items made up on
 * the spot. show() drops any earlier shelf, loads the item tables, gives the player a few items,
 * creates the shelf and adds three runtime listeners; drop() takes down the shelf and the
 * listeners, and also runs after a view closes. The shelf and the listener ids sit in one static
 * State, so one shelf is tracked at a time. The listeners hold the shelf weakly, which leaves
 * drop() free to end it.
 */
#include "game/galleries/pieces/shelfGallery.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/context.h"
#include "game/data/items/dbmanager.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/galleries/vDevGallery.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace game::views::shelfGallery {

using platform::arr;
using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

struct State {
    std::shared_ptr<comps::inventory> shelf;
    // 0 means that no listener is registered; drop() goes by this.
    platform::ListenerId frame = 0, closed = 0, opened = 0;
};
State& state() {
    static State s;
    return s;
}

// May be called with nothing shown, since zero ids and a null shelf are skipped. The listeners go
// before the shelf is destroyed, so no frame or tab event reaches it afterwards.
void drop() {
    auto& s = state();
    if (s.frame) platform::runtime().removeEventListener(s.frame);
    if (s.closed) platform::runtime().removeEventListener(s.closed);
    if (s.opened) platform::runtime().removeEventListener(s.opened);
    s.frame = s.closed = s.opened = 0;
    if (s.shelf) s.shelf->destroy();
    s.shelf = nullptr;
}

// Makes an item from a copy of a database record with some fields replaced. changes must be a
// table with "_tag", which goes into the id and is not copied to the item: "fdgrapes" tagged
// "limited" becomes "sample_fdgrapes_limited". An id that is not in the table gives null, which
// sampleItems() leaves out.
comps::ItemPtr sample(const std::string& id, const std::string& table, const Value& changes, const Value& entry = {}) {
    auto db = comps::dbmanager::instance();
    Value rec = db->getRecord(id, table);
    if (!rec.isTable()) return nullptr;
    // The record belongs to the database, so the changes are made on a deep copy; otherwise the
    // real item would change too.
    Value def = Value(rec.table()->deepCopy());
    def.set("id", "sample_" + id + "_" + changes["_tag"].toString());
    for (const auto& [k, v] : changes.table()->entries())
        if (k.str() != "_tag") def.set(k, v);
    auto item = comps::ItemBase::create(tbl({{"def", def}, {"src", table}}));
    if (entry.isTable()) item->setData(entry);
    return item;
}

// Counts from now, and a negative number gives a past date: -1 is 86400 seconds ago, 3 is 259200
// seconds ahead.
Value dateIn(double days) { return platform::osDate("*t", platform::engine().clock.wallSeconds() + days * 86400); }

}  // namespace

std::shared_ptr<comps::inventory> current() { return state().shelf; }

std::vector<comps::ItemPtr> sampleItems() {
    std::vector<comps::ItemPtr> out;
    auto add = [&](comps::ItemPtr p) {
        if (p) out.push_back(std::move(p));
    };
    // The sale began yesterday and ends in three days, so it is running whenever the tab is
    // opened.
    add(sample("fdcupcake", "food", tbl({{"_tag", "sale"}, {"saleStart", dateIn(-1)}, {"saleEnd", dateIn(3)}, {"salePrice", 3}, {"cost", 10}})));
    add(sample("fdgrapes", "food", tbl({{"_tag", "limited"}, {"flags", tbl({{"limited", true}, {"featured", true}})}})));
    add(sample("fdwatermelon", "food", tbl({{"_tag", "featured"}, {"flags", tbl({{"featured", true}, {"popular", true}})}})));
    add(sample("fdstarfruit", "food", tbl({{"_tag", "popular"}, {"flags", tbl({{"popular", true}, {"new", true}})}})));
    add(sample("fdedamame", "food", tbl({{"_tag", "new"}, {"new", true}})));
    add(sample("fdpickledbeet", "food", tbl({{"_tag", "lowstock"}, {"stock", 4}})));
    add(sample("fdfingerling", "food", tbl({{"_tag", "soldout"}, {"stock", 0}})));
    // Starts in three days, so the item is not yet available.
    add(sample("fdtangelo", "food", tbl({{"_tag", "unlocks"}, {"availStart", dateIn(3)}, {"availEnd", dateIn(20)}})));
    add(sample("mdrashaid", "medicine", tbl({{"_tag", "charms"}, {"charms", 12}})));
    // The first value repeats the id that sample() builds from the record's id and the tag, so a
    // new tag has to be entered in both places. The same holds for the next item, which show()
    // also looks up by its full id.
    add(sample("bkcosmic", "books", tbl({{"_tag", "uses"}, {"uses", 5}}), arr({Value("sample_bkcosmic_uses"), Value("books"), 2, 3})));
    add(sample("clsockstick", "hygene", tbl({{"_tag", "meter"}}), arr({Value("sample_clsockstick_meter"), Value("hygene"), 150})));
    return out;
}

std::shared_ptr<comps::inventory> show() {
    // Comes before new listeners are added, because their ids overwrite the old ones, which could
    // then no longer be removed.
    drop();
    auto app = game::context();
    if (!app || !app->currentView) return nullptr;
    auto db = comps::dbmanager::instance();
    // sample() looks its records up in these four tables.
    db->load(std::vector<std::string>{"food", "hygene", "medicine", "books"});
    if (auto user = data::models::sessionUser()) {
        // An item is given only when the player has none, so opening the row again does not pile
        // up counts.
        for (const auto& [id, src, n] : {std::tuple{"fdtangelo", "food", 3}, {"fdgrapes", "food", 120}, {"clsockstick", "hygene", 1}})
            if (!user->hasItem(id)) user->adjustItem(tbl({{"id", id}, {"src", src}, {"count", n}}));
    }
    auto view = app->currentView->group();
    auto shelf = comps::inventory::create(tbl({{"parent", Value(view)}, {"x", 0}, {"y", 0}}));
    // The shelf stores the drop callback itself, so a strong pointer in it would be a cycle that
    // keeps the shelf alive.
    std::weak_ptr<comps::inventory> weak = shelf;
    // An item let go over the room stays there as its large picture.
    shelf->onDrop = [weak, view](const comps::InventoryItemPtr& proxy, const Value& ev) {
        auto self = weak.lock();
        // Items let go while the shelf is open leave no picture.
        if (!self || !ev.isTable() || self->isopen || !proxy || !proxy->item) return;
        auto mark = display::newGroup(view);
        mark->name = "dropped:" + proxy->item->id;
        mark->setPosition(ev["x"].toNumber(), ev["y"].toNumber());
        proxy->item->getIcon(mark, true);
    };
    shelf->setMenu(arr({"food", "hygene", "whale", "minigames"}));
    auto& s = state();
    s.shelf = shelf;
    s.frame = platform::runtime().addEventListener("enterFrame", [weak](const Value&) -> Value {
        if (auto self = weak.lock()) self->update();
        return {};
    });
    s.opened = platform::runtime().addEventListener("evtInventoryOpened", [weak](const Value& e) -> Value {
        auto self = weak.lock();
        // The sample items are made anew at each opening of the "whale" tab; other tabs are left
        // as they are.
        if (!self || e["tab"].toString() != "whale") return {};
        self->setItems(sampleItems());
        if (auto icon = self->getItem("sample_clsockstick_meter")) {
            icon->showMeter();
            icon->setMeter(0.6);
        }
        return {};
    });
    s.closed = platform::runtime().addEventListener("evtViewClosed", [](const Value&) -> Value {
        // drop() removes the very listener that is running here, so it is put off until the event
        // has been dealt with.
        platform::engine().timers.performWithDelay(0, [](const Value&) { drop(); });
        return {};
    });
    return shelf;
}

void addGalleryRow() {
    vDevGallery::addRow(kGalleryRow, [] {
        auto app = game::context();
        if (!app) return;
        app->gotoView("views.vGame", tbl({{"noCollapse", true}}));
        // The scene opens on the next frames; the shelf goes into it then.
        platform::engine().timers.performWithDelay(300, [](const Value&) { show(); });
    });
}

}  // namespace game::views::shelfGallery
