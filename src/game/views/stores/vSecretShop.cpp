/*
 * Runs a sale whose prices are written into the catalogue items themselves for as long as the view
 * is open. init builds the scene, notes each sale item with its catalogue prices and sets up a
 * one-tab shelf from vMrZaruStore::makeShelf; once the loading cover has gone, writePrices puts
 * the sale prices in and the items go to the shelf. Meanwhile the pig's bobbing and the random
 * dialog keep themselves going, each step starting the next. teardown stops both chains, destroys
 * the shelf and gives the catalogue prices back.
 */
#include "game/views/stores/vSecretShop.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/art/sheets.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/shelf/inventory.h"
#include "game/data/store/storeTables.h"
#include "game/uiservices/navHelpers.h"
#include "game/util/random.h"
#include "game/views/stores/vMrZaruStore.h"
#include "game/widgets/button.h"
#include "platform/core/engine.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {
Value obj(const platform::GroupPtr& g) { return Value(std::static_pointer_cast<platform::Object>(g)); }
// Not the channel vMrZaruStore plays its music on, which is 1.
constexpr int kAmbientChannel = 4;
}  // namespace

void vSecretShop::registerView() {
    auto& reg = qvl1000::classes();
    if (!reg.has(kModulePath)) reg.add<vSecretShop>(kModulePath);
}

std::weak_ptr<vSecretShop> vSecretShop::weakSelf() { return std::static_pointer_cast<vSecretShop>(shared_from_this()); }

void vSecretShop::init(const Value& options) {
    qvl1000::qvViewBase::init(options);
    auto g = group();
    auto& as = AS();
    auto a = game::context();
    if (a && a->audio) {
        a->audio->loadSound("zaru_dialog");
        a->audio->loadStream("store_ambient");
    }
    auto weak = weakSelf();
    platform::engine().timers.performWithDelay(1, [weak](const Value&) {
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        if (auto a = game::context(); a && a->audio)
            a->audio->play("store_ambient", tbl({{"channel", kAmbientChannel}, {"fadein", 500}, {"loops", -1}}));
    });
    // The shop-keeper and his poster stand above the shelf.
    for (auto* layer : {&backgroundGroup, &inventoryGroup, &overInventoryGroup, &underZaruGroup, &mrZaruGroup,
                        &overZaruGroup, &previewItemGroup, &foregroundGroup})
        *layer = display::newGroup(g);
    previewItemGroup->name = "previewItemGroup";
    // The shop-keeper's store after dark: the room of the store in its secret colours.
    auto bg = display::newImage(backgroundGroup, "art/neighborhood/store/bg_secretshop.png");
    // Centred above the 80 units left free at the bottom: a height of 768 gives y 344.
    bg->setPosition(as.content.centerX, (as.height - 80) / 2);

    exitButton = widgets::Button::create(tbl({{"defaultFile", "art/menus/btn_back_neighborhood.png"},
                                              {"parent", obj(foregroundGroup)},
                                              {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                   // Leaving does not depend on the view still being
                                                   // there; only closing the shelf does.
                                                   util::navHelpers::gotoNeighborhood();
                                                   if (auto s = weak.lock(); s && s->inv) s->inv->close(true, false, true);
                                                   return {};
                                               })}}));
    if (exitButton) {
        exitButton->name = "exitButton";
        // Puts the button's left edge 30 units right of the middle: at a width of 1024, a button
        // 100 wide has its centre at 592.
        exitButton->setPosition(as.width / 2 + exitButton->width() / 2 + 30, as.height - exitButton->height() / 2 - 10);
    }

    inv = vMrZaruStore::makeShelf(inventoryGroup, true);
    // A visitor gets the scene without the shelf; the sale is still prepared below.
    if (a && a->isVisiting()) inv->hide();

    // The sale: each item of its table, with its catalogue prices kept to give back.
    auto db = comps::dbmanager::instance();
    const Value list = data::storeTables::get("WHALE_SALES");
    // The list counts from 1. If the table is missing the loop does not run and the sale stays
    // empty.
    for (size_t i = 1; list.isTable() && i <= list.length(); ++i) {
        const Value sale = list[static_cast<int>(i)];
        auto found = db->loadDatabaseForId(sale["item"].toString(""), sale["db"].toString(""));
        if (found.def.isNil()) continue;
        // Looked up in the table where the search found the item, which is the one to trust over
        // the name in the sale row.
        auto item = db->getById(sale["item"].str(), found.table);
        if (!item) continue;
        // Both prices are read before any sale price is written, so even an item listed twice has
        // its catalogue prices noted each time.
        sales.push_back({item, item->def["cost"], item->def["charms"], sale});
        itemList.push_back(item);
    }
    inv->setMenu(platform::arr({"whale"}));
    for (const char* ev : {"evtItemInfoPopupOpened", "evtItemInfoPopupChanged"})
        inv->ui->addEventListener(ev, [weak](const Value& e) -> Value {
            if (auto s = weak.lock(); s && !s->destroyed()) s->setPreviewItem(e["argItem"].as<comps::ItemBase>());
            return {};
        });
    inv->ui->addEventListener("evtItemInfoPopupClosed", [weak](const Value&) -> Value {
        if (auto s = weak.lock(); s && !s->destroyed()) s->setPreviewItem(nullptr);
        return {};
    });
    if (a) {
        a->hideLoad([weak] {
            platform::engine().timers.performWithDelay(1, [weak](const Value&) {
                auto s = weak.lock();
                // The shelf may have been destroyed between the hiding of the cover and this
                // timer.
                if (!s || s->destroyed() || !s->inv) return;
                s->inv->selectIdx(1);
                // Has to come before setItems, so that the shelf receives items that already carry
                // their sale prices.
                s->writePrices();
                s->inv->setItems(s->itemList);
            });
        });
    }

    // The pig, bobbing for as long as he lives.
    Value frames = art::sheetOptions(art::loadTable("data/mrpeegframes"));
    auto sheet = display::newImageSheet("art/iap/spritesheet_zaru.png", frames);
    if (sheet) {
        // Eight frames in 1000 ms make 125 ms a frame, and a loop count of 0 repeats without end.
        auto pig = display::newSprite(mrZaruGroup, sheet,
                                      tbl({{"name", "normalIdle"}, {"start", 1}, {"count", 8}, {"time", 1000}, {"loopCount", 0}}));
        if (pig) {
            pig->setPosition(as.width / 2 + pig->width() + 120, pig->height());
            pig->play();
            // Must be set before bobTo, which returns at once while there is no sprite.
            mrZaruSprite = pig;
            bobTo(50);
        }
    }
    // The mock poster: every touch is its own; a lift on it asks for an advert.
    posterGroup = display::newGroup(underZaruGroup);
    posterGroup->name = "poster";
    auto paper = display::newRect(posterGroup, 0, 0, 125, 150);
    paper->setFillColor(1, 1, 1);
    platform::TextOptions to;
    to.text = "WATCH AD\nOBEY\nCONSUME\nCONFORM\nSUBMIT";
    to.font = "native.systemFont";
    to.fontSize = 16;
    to.width = 120;
    to.align = "center";
    auto words = display::newText(posterGroup, to);
    words->setFillColor(0, 0, 0);
    paper->addEventListener("touch", [](const Value& e) -> Value {
        if (e["phase"].toString() == "ended")
            if (auto a = game::context()) {
                a->triggerInterstitial();
                a->checkShowAd(true);
            }
        // Returning true marks the touch as handled, so it does not go on to objects underneath.
        return true;
    });
    posterGroup->setPosition(as.width / 2 + 125 + 120, 150 + 100);
    // Item pictures hang 190 units below the poster's centre: at a width of 1024 the poster is at
    // 757, 250 and the preview at 757, 440.
    previewItemGroup->setPosition(posterGroup->x(), posterGroup->y() + 190);
    startRandomDialog();
}

// Moves the pig by dy from where he is, then calls itself with the sign turned: 50 down in half a
// second, 50 up in the next, so he ends each second where he began it.
void vSecretShop::bobTo(double dy) {
    if (!mrZaruSprite) return;
    platform::TransitionOptions o;
    o.time = 500;
    o.easing = "inOutQuad";
    o.delta = true;
    auto weak = weakSelf();
    o.onComplete = [weak, dy](const platform::TweenablePtr&) {
        if (auto s = weak.lock(); s && !s->destroyed()) s->bobTo(-dy);
    };
    // Each step replaces the handle, so teardown cancels whichever step is running.
    bob_ = platform::engine().transitions.to(mrZaruSprite, {{"y", dy}}, o);
}

void vSecretShop::writePrices() {
    // The flag makes the writing happen once and also tells teardown that there is something to
    // give back.
    if (pricesWritten) return;
    pricesWritten = true;
    for (auto& s : sales) {
        // A charms price wins and sets the coin cost to 0; otherwise only the cost changes. A row
        // with 5 charms gives cost 0 and charms 5, while one with 300 coins and no charms gives
        // cost 300 and leaves the item's charms alone.
        if (s.sale["charms"].toNumber(0) > 0) {
            s.item->def.set("cost", 0);
            s.item->def.set("charms", s.sale["charms"]);
        } else {
            s.item->def.set("cost", s.sale["coins"]);
        }
    }
}

void vSecretShop::startRandomDialog() {
    auto weak = weakSelf();
    // A new wait of 5 to 30 seconds is drawn for each round, so the dialog has no steady beat.
    const double wait = util::random(5000, 30000);
    randDialogTimer = platform::engine().timers.performWithDelay(wait, [weak](const Value&) {
        if (auto s = weak.lock(); s && !s->destroyed()) s->repeatRandomDialog();
    });
}

void vSecretShop::repeatRandomDialog() {
    ++chatter;
    if (auto a = game::context(); a && a->audio) a->audio->play("zaru_dialog");
    // Started again even when there is no audio, so the chain ends only with the view.
    startRandomDialog();
}

void vSecretShop::setPreviewItem(const comps::ItemPtr& item) {
    // Cleared before the null test, so closing the popup empties the preview and changing the item
    // replaces the picture.
    clearPreviewGroup();
    if (!item) return;
    if (auto pic = item->getIcon(previewItemGroup, true)) {
        pic->setPosition(0, 0);
        pic->setScale(1.7, 1.7);
    }
}

void vSecretShop::clearPreviewGroup() {
    while (previewItemGroup && previewItemGroup->numChildren() > 0) previewItemGroup->child(previewItemGroup->numChildren())->removeSelf();
}

bool vSecretShop::onStart() {
    if (auto a = game::context()) {
        a->AT("viewsecretshop");
        // Passes no callback; the shelf is filled by the one given to hideLoad in init.
        a->hideLoad(nullptr, 100);
    }
    return false;
}

void vSecretShop::update() {
    qvl1000::qvViewBase::update();
    if (inv) inv->update();
}

void vSecretShop::teardown() {
    // The dialog timer and the bobbing renew themselves, so both are cancelled before the objects
    // they use are taken away.
    if (randDialogTimer) platform::engine().timers.cancel(randDialogTimer);
    if (bob_) platform::engine().transitions.cancel(bob_);
    if (mrZaruSprite) mrZaruSprite->removeSelf();
    mrZaruSprite = nullptr;
    // Destroyed before the prices are restored, so the shelf is gone by the time the items change
    // back.
    if (inv) inv->destroy();
    inv = nullptr;
    // The catalogue prices come back, only if the sale ever wrote its own.
    if (pricesWritten)
        for (auto& s : sales) {
            // Both prices are put back whichever one the sale changed. This has to happen before
            // sales is cleared, as the list holds the only copy kept here.
            s.item->def.set("cost", s.originalCost);
            s.item->def.set("charms", s.originalCharms);
        }
    sales.clear();
    if (exitButton) exitButton->removeSelf();
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views
