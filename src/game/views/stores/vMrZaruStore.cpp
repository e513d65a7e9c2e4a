/*
 * Runs one shop view in two variants, and init settles which one from the view stack and the
 * visiting state before anything that depends on it is built. init then makes the layers, the
 * shelf and the figure, loads the missing item tables and hooks the listeners; the first tab is
 * selected only after the loading cover has gone. From there events drive the view: the shelf's
 * popup events reach setPreviewItem, and evtInventoryOpened reaches onInventoryOpened, which
 * handles the poster. Delayed work holds weak pointers and gives up once the view is destroyed.
 * teardown hands back the shared state: tables, coin button setting, runtime listener and weather.
 */
#include "game/views/stores/vMrZaruStore.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonDisplayEffects.h"
#include "game/addons/addonEnvEffects.h"
#include "game/art/sheets.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/shelf/inventory.h"
#include "game/comps/actor/maneggquin.h"
#include "game/data/tuning/TweakUI.h"
#include "game/data/db/DBTypes.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelOwner.h"
#include "game/comps/shelf/menus/shelfmenu.h"
#include "game/data/store/storedata.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/widgets/button.h"
#include "platform/core/engine.h"
#include "platform/native/device.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace display = platform::display;
namespace T = data::TweakUI;

namespace {
constexpr int kMusicChannel = 1;
constexpr const char* kMusic = "bgm_standard";
constexpr const char* kPosterSparkles = "webstoreposter";
constexpr const char* kAddPropError = "_view:AddProp() - unable to load item";

// Falls back to the single instance when there is no context or it has no item manager, so init
// and teardown can use the result without a context check.
std::shared_ptr<comps::dbmanager> itemDb() {
    auto a = game::context();
    return a && a->items ? a->items : comps::dbmanager::instance();
}
// The art tool writes PNG: a background named as JPEG is drawn from its PNG.
std::string asDrawn(std::string path) {
    // The match is case-sensitive and needs at least one character before the ending: "a.jpg"
    // becomes "a.png", while a bare ".jpg" stays as it is.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0) path.replace(path.size() - 4, 4, ".png");
    return path;
}
Value objectValue(const platform::GroupPtr& g) { return Value(std::static_pointer_cast<platform::Object>(g)); }
}  // namespace

void vMrZaruStore::registerView() {
    auto& reg = qvl1000::classes();
    if (!reg.has(kModulePath)) reg.add<vMrZaruStore>(kModulePath);
}

// shared_from_this works only once a shared_ptr owns the view, so this must not be called from the
// constructor.
std::weak_ptr<vMrZaruStore> vMrZaruStore::weakSelf() {
    return std::static_pointer_cast<vMrZaruStore>(shared_from_this());
}

// Timers started here are not cancelled in teardown; the check when they fire is what keeps fn
// from running on a view that has gone.
void vMrZaruStore::after(double ms, std::function<void(vMrZaruStore&)> fn) {
    auto weak = weakSelf();
    platform::engine().timers.performWithDelay(ms, [weak, fn](const Value&) {
        if (auto s = weak.lock(); s && !s->destroyed()) fn(*s);
    });
}

bool vMrZaruStore::webstoreOn() {
    auto a = game::context();
    // Without a context or manager the web shop counts as off, as it does when the setting was
    // never stored.
    if (!a || !a->manager) return false;
    return a->manager->getLSItem("webstoreFlag", 0).toNumber(0) == 1;
}

vMrZaruStore::TabsData vMrZaruStore::getTabsData(const std::string& floorModule, bool web) {
    TabsData out;
    // floors() gives the tab order (floorpos, then those without one, then by name).
    for (const auto& f : data::storedata::floors(floorModule)) {
        // The tables are gathered before the merchandise test, so a hidden merchandise floor still
        // has its tables listed and loaded.
        out.dbs.insert(out.dbs.end(), f.db.begin(), f.db.end());
        if (f.tab == "merchandise" && !web) continue;
        out.tabs.push_back(f.tab);
    }
    return out;
}

void vMrZaruStore::init(const Value& options) {
    // A second call returns here; running the body twice would add a second set of layers and
    // listeners.
    if (built_) return;
    built_ = true;
    qvl1000::qvViewBase::init(options);
    auto a = game::context();
    auto g = group();
    auto& as = AS();
    returnArgs = options["returnArgs"];
    charmsAsked = options["category"].toString("") == comps::coinDisplay::kCategoryCharms;

    // The spell store when reached from the online world or a visit.
    spellStore = a && (a->isViewInStack("vNestaraCentral") || a->isVisiting());
    // The name must be settled before the weather is paused at the end of init, because teardown
    // compares the same name to decide whether to resume it.
    name = spellStore ? "vSpellStore" : "vMrZaruStore";
    // createInvPanel passes this on to the shelf, so it has to be set before the panel is made.
    holdPurchases = !spellStore;
    if (a && a->coind) a->coind->inhibitStoreButtons(!spellStore);

    const bool web = webstoreOn();
    TabsData tabs = getTabsData(spellStore ? data::storedata::kSpellFloors : data::storedata::kShopKeeperFloors, web);
    dbs = tabs.dbs;
    initialTabIndex = 1;
    if (!spellStore && web && options["category"].toString("") == "cmerch") {
        auto it = std::find(tabs.tabs.begin(), tabs.tabs.end(), "merchandise");
        // Tab positions count from 1: with "merchandise" second in the list the iterator offset is
        // 1 and the index becomes 2.
        if (it != tabs.tabs.end()) initialTabIndex = static_cast<int>(it - tabs.tabs.begin()) + 1;
    }

    if (a && a->audio) {
        a->audio->loadStream(kMusic);
        // Sampled before the delayed play below starts the store's own music; afterwards the
        // channel would look busy in any case. backBtnHandler uses it to decide whether to fade
        // the channel out.
        wasMusicPlaying = a->audio->isChannelPlaying(kMusicChannel);
    }
    after(1, [](vMrZaruStore&) {
        if (auto a = game::context(); a && a->audio)
            a->audio->play(kMusic, tbl({{"channel", kMusicChannel}, {"fadein", 500}, {"loops", -1}}));
    });

    // Later groups are drawn over earlier ones, so the order of this list is the stacking order.
    for (auto* layer : {&backgroundGroup, &underZaruGroup, &mrZaruGroup, &overZaruGroup, &inventoryGroup,
                        &overInventoryGroup, &previewItemGroup, &foregroundGroup})
        *layer = display::newGroup(g);
    backgroundGroup->name = "backgroundGroup";
    inventoryGroup->name = "inventoryGroup";
    previewItemGroup->name = "previewItemGroup";
    foregroundGroup->name = "foregroundGroup";
    auto bg = display::newImage(backgroundGroup, asDrawn(spellStore ? kSpellBackground : kStoreBackground));
    bg->setPosition(as.content.centerX, (as.height - 80) / 2);
    // The picture covers the whole scene whatever size it comes in.
    if (bg->width() > 0 && bg->height() > 0) {
        // The picture's centre sits above the middle of the screen, so the farther edge decides
        // the height needed. With a screen from 0 to 768 and y at 344 the distances are 344 and
        // 424, which gives 848; a picture 768 high is then scaled by about 1.104, unless the width
        // asks for more.
        const double tall = 2 * std::max(bg->y() - as.screen.top, as.screen.bottom - bg->y());
        const double s = std::max(as.screen.width / bg->width(), tall / bg->height());
        bg->setScale(s, s);
    }

    auto weak = weakSelf();
    exitButton = widgets::Button::create(tbl({
        {"defaultFile", kExitButton},
        {"parent", objectValue(foregroundGroup)},
        {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
             // The view owns the button, so a strong pointer in its handler would make the two
             // keep each other alive.
             if (auto s = weak.lock(); s && !s->destroyed()) s->backBtnHandler();
             return {};
         })},
    }));
    if (exitButton) {
        const double edge = data::models::tuning("edgeBuffer", 8);
        exitButton->name = "exitButton";
        // The position is the button's centre: with the right edge at 1024, a width of 100 and the
        // default edge of 8, x is 966.
        exitButton->setPosition(as.screen.right - edge - exitButton->width() / 2,
                                as.screen.bottom - edge - exitButton->height() / 2);
    }

    // Needs inventoryGroup and holdPurchases from above, and must come before the menu and the
    // listeners below, which use inv without a check.
    createInvPanel();
    auto db = itemDb();
    for (const auto& t : dbs) {
        // dbs may repeat a table, and a table may have been loaded elsewhere already; both are
        // skipped. For "a", "b", "a" with "b" loaded before, only "a" is loaded and noted.
        if (db->isLoaded(t) || std::find(loadedHere.begin(), loadedHere.end(), t) != loadedHere.end()) continue;
        db->load(std::vector<std::string>{t});
        // A table whose load failed is not noted, so teardown does not try to unload it.
        if (db->isLoaded(t)) loadedHere.push_back(t);
    }
    Value menu = platform::arr({});
    for (const auto& t : tabs.tabs) menu.table()->append(Value(t));
    // The menu keeps the order of tabs.tabs, which is what makes initialTabIndex point at the
    // right tab.
    inv->setMenu(menu);
    for (const char* ev : {"evtItemInfoPopupOpened", "evtItemInfoPopupChanged"}) {
        inv->ui->addEventListener(ev, [weak](const Value& e) -> Value {
            auto item = e["argItem"].as<comps::ItemBase>();
            // The item may be on the event itself or on its target. If neither has one, the null
            // item simply fades the preview out.
            if (!item) item = e["target"]["argItem"].as<comps::ItemBase>();
            if (auto s = weak.lock(); s && !s->destroyed()) s->setPreviewItem(item);
            return {};
        });
    }
    inv->ui->addEventListener("evtItemInfoPopupClosed", [weak](const Value&) -> Value {
        if (auto s = weak.lock(); s && !s->destroyed()) s->setPreviewItem(nullptr);
        return {};
    });

    // The spell store asks for the cover to be hidden here; the shop-keeper's store does it in
    // onStart, so each variant selects its first tab once.
    if (spellStore && a) {
        a->hideLoad([weak] {
            if (auto s = weak.lock(); s && !s->destroyed())
                s->after(1, [](vMrZaruStore& v) {
                    if (v.inv) v.inv->selectIdx(1);
                    if (v.charmsAsked) data::shelfmenu::videoPressed();
                });
        });
    }
    // This listener sits on the runtime and not on an object of the view, so teardown has to
    // remove it by its id.
    openedListener_ = platform::runtime().addEventListener("evtInventoryOpened", [weak](const Value& e) -> Value {
        if (auto s = weak.lock(); s && !s->destroyed()) s->onInventoryOpened(e);
        return {};
    });

    // The maneggquin.
    previewBackgroundGroup = display::newGroup(previewItemGroup);
    // Made between the background group and the on-egg group, so that props can lie behind the
    // figure as well as in front of it.
    maneggquinGroup = display::newGroup(previewItemGroup);
    previewOnEggGroup = display::newGroup(previewItemGroup);
    previewForegroundGroup = display::newGroup(previewItemGroup);
    previewOnEggGroup->name = "previewOnEggGroup";
    // Kept in a field because previewFigure hands the same scale to the prop code, so that props
    // fit the figure.
    maneggquinscale = T::num("MrZaruManeggequinScale", 1);
    previewManeggquin = comps::maneggquin::newFigure(maneggquinGroup);
    previewManeggquin->setScale(maneggquinscale, maneggquinscale);
    // Without tuning values the figure stands at 80% of the width and 75% of the height, for
    // example 819.2 and 576 on 1024 by 768.
    previewItemGroup->setPosition(T::num("MrZaruManeggequinOffsetX", as.width * 0.8),
                                  T::num("MrZaruManeggequinOffsetY", as.height * 0.75));
    previewItemGroup->setVisible(false);
    // Starting at zero alpha lets the first showPreview(true) fade in from nothing.
    previewItemGroup->setAlpha(0);

    addons::addonEnvEffects::pauseAndClearWeather(name);
}

bool vMrZaruStore::onStart() {
    auto a = game::context();
    if (a) a->AT(spellStore ? "viewspellstore" : "viewstore");
    if (!spellStore && a) {
        auto weak = weakSelf();
        a->hideLoad([weak] {
            if (auto s = weak.lock(); s && !s->destroyed())
                s->after(1, [](vMrZaruStore& v) {
                    if (v.inv) v.inv->selectIdx(v.initialTabIndex);
                    // Sent here for charms (a red buy-charms button): no floor sells them, so the
                    // way charms come is offered over the shelves (a video, or how they are earned
                    // where there are none).
                    if (v.charmsAsked) data::shelfmenu::videoPressed();
                });
        });
    }
    return false;
}

// Static and free of view state, since vSecretShop builds its shelf with it too.
std::shared_ptr<comps::inventory> vMrZaruStore::makeShelf(const platform::GroupPtr& parent, bool hold) {
    Value o = tbl({{"parent", objectValue(parent)},
                   {"x", 0},
                   {"y", 0},
                   {"neverclose", true},
                   {"nodrag", true},
                   {"holdPurchases", hold}});
    // Each key has the same name in the tuning table and in the shelf's options, so a renamed key
    // must change in both.
    for (const char* k : {"InvCellWidth", "InvCellHeight", "InvIconSizeMode", "InvIconSizeData", "InvBackgroundScale",
                          "InvScaleBackgroundToCellSize", "KeepBackgroundAspectRatio", "InvIconPreserveAspectRatio",
                          "InvIconPreserveSmallerSize"})
        o.set(k, T::get()[k]);
    auto shelf = comps::inventory::create(o);
    // The store's shelf runs without dragging: these events need no answer.
    for (const char* ev : {"statechange", "dropped", "drag"})
        shelf->ui->addEventListener(ev, [](const Value&) -> Value { return {}; });
    return shelf;
}

void vMrZaruStore::createInvPanel() {
    // Keeps a repeated call from replacing the shelf and adding a second poster.
    if (inv) return;
    inv = makeShelf(inventoryGroup, holdPurchases);
    createPoster();
}

void vMrZaruStore::destroyInvPanel() {
    if (inv) inv->destroy();
    // update and the delayed tab selection test inv, so clearing it stops them from using the
    // destroyed shelf.
    inv = nullptr;
}

void vMrZaruStore::createPoster() {
    auto& as = AS();
    posterGroup = display::newGroup(inventoryGroup);
    posterGroup->name = "posterGroup";
    auto scroll = display::newImage(posterGroup, "art/menus/inventory/bx_scroll_large.png");
    scroll->setScale(0.9, 0.9);
    // Sizes as drawn, at least 1 for a picture without a size. The parts are placed from the
    // scroll's centre: a drawn height of 450 puts the icon at -112.5, the text at 56.25 and the
    // button at 185.
    const double h = std::max(1.0, scroll->height() * 0.9), w = std::max(1.0, scroll->width() * 0.9);
    auto icon = display::newImage(posterGroup, "art/menus/inventory/icon_webstoremerch.png");
    icon->setScale(0.9, 0.9);
    icon->setPosition(0, -h / 4);
    platform::TextOptions to;
    to.text = L("MERCH_CONFIRM_BODY");
    to.font = popups::kit::fontBangoPro();
    to.fontSize = 25;
    to.width = 390;
    to.height = 90;
    to.align = "center";
    auto text = display::newText(posterGroup, to);
    text->setPosition(0, h / 8);
    text->setFillColor(0.3, 0.2, 0.1);
    auto ok = widgets::Button::create(tbl({
        {"defaultFile", "art/global_assets/buttons/btn_ok.png"},
        {"parent", objectValue(posterGroup)},
        {"onRelease", platform::fn([](const platform::Args&) -> Value {
             // Only a web address from the tuning table leaves the game.
             const std::string url = data::models::tuningValue("webstoreURL").toString("");
             // Searching backwards from position 0 can match only at the very start, so an empty
             // value, or one with the prefix further in, is logged instead.
             if (url.rfind("https://", 0) == 0) platform::native::device().openURL(url);
             else Log::warn("store: B.webstoreURL is no https address; not opened");
             return {};
         })},
    }));
    if (ok) ok->setPosition(0, h / 2 - 40);
    // Leaves 20 units between the screen's left edge and the scroll: half the drawn width brings
    // the edge to the centre point.
    posterGroup->setPosition(as.screen.left + w / 2 + 20, as.content.centerY);
    posterGroup->setVisible(false);
}

void vMrZaruStore::onInventoryOpened(const Value& e) {
    // The item previewed belonged to the shelf as it was before, so the figure fades out whichever
    // tab has opened.
    setPreviewItem(nullptr);
    auto a = game::context();
    if (e["tab"].toString("") != "merchandise") {
        if (posterGroup) posterGroup->setVisible(false);
        // The sparkles run under their own group name, so hiding the poster does not end them.
        if (a && a->displayeffects) a->displayeffects->CancelGroup(kPosterSparkles);
        return;
    }
    if (!posterGroup) return;
    posterGroup->setVisible(true);
    const double move = data::models::tuning("invMoveTime", 250) + 15;
    // The poster slides in only together with an opening shelf; on a mere tab change it appears in
    // place.
    if (inv && inv->state == "opening") {
        auto& as = AS();
        // The resting place is read before the poster is moved away. With the left edge at 0, the
        // default shelf width of 500 and a poster 400 wide, the slide starts at -700.
        const double endX = posterGroup->x();
        posterGroup->setX(as.screen.left - data::models::tuning("invWidth", 500) - posterGroup->width() / 2);
        platform::TransitionOptions o;
        o.time = move;
        platform::engine().transitions.to(posterGroup, {{"x", endX}}, o);
    }
    if (a && a->manager && a->manager->getLSItem("webstoreSeen", 0).toNumber(0) == 0) {
        // Stored before the delay, so the sparkles are started for the first showing only, and
        // they wait until the slide is over (265 ms by default).
        a->manager->setLSItem("webstoreSeen", 1);
        after(move, [](vMrZaruStore& v) {
            auto a = game::context();
            if (!a || !a->displayeffects || !v.posterGroup) return;
            a->displayeffects->sparkle(tbl({{"target", Value(std::static_pointer_cast<platform::Object>(v.posterGroup))},
                                            {"usetargetbounds", true},
                                            {"rate", 6},
                                            {"rotatevel", 12},
                                            {"group", kPosterSparkles},
                                            {"parentGroup", objectValue(v.inventoryGroup)}}));
        });
    }
}

void vMrZaruStore::showPreview(bool shown) {
    if (!previewItemGroup) return;
    // Two running fades would both write the alpha, so the earlier one is cancelled before a new
    // one starts.
    if (previewFade_) platform::engine().transitions.cancel(previewFade_);
    previewFade_ = nullptr;
    previewShown = shown;
    platform::TransitionOptions o;
    o.time = 200;
    if (shown) {
        // The end of a fade-out hides the group, so it must be made visible again before the alpha
        // can show.
        previewItemGroup->setVisible(true);
        previewFade_ = platform::engine().transitions.to(previewItemGroup, {{"alpha", 1}}, o);
        return;
    }
    auto weak = weakSelf();
    o.onComplete = [weak](const platform::TweenablePtr&) {
        auto s = weak.lock();
        // previewShown is tested again at the end of the fade, so that a preview shown in the
        // meantime is not emptied.
        if (!s || s->destroyed() || s->previewShown) return;
        // The props are removed only now, so that they fade out together with the figure.
        s->clearPreviewGroup();
        s->previewItemGroup->setVisible(false);
    };
    previewFade_ = platform::engine().transitions.to(previewItemGroup, {{"alpha", 0}}, o);
}

// Leaves maneggquinGroup out, so the figure itself survives from one preview to the next. Children
// count from 1, and the last is removed until none is left.
void vMrZaruStore::clearPreviewGroup() {
    for (auto* g : {&previewBackgroundGroup, &previewOnEggGroup, &previewForegroundGroup})
        if (*g)
            while ((*g)->numChildren() > 0) (*g)->child((*g)->numChildren())->removeSelf();
}

void vMrZaruStore::setPreviewItem(const comps::ItemPtr& item) {
    // Starts a fade-out for every call. For an item that can be worn or a pack, showPreview(true)
    // below cancels it and fades up from the alpha reached so far; for anything else, or null, the
    // fade-out runs on.
    showPreview(false);
    using data::db::DBTypes;
    if (!item || !(item->isType(DBTypes::CLOTHES) || item->isType(DBTypes::PACKS))) return;
    clearPreviewGroup();
    showPreview(true);
    if (item->isType(DBTypes::PACKS)) BuildOutfit(*item);
    else AddProp(item->id, "", Value(), item);
}

comps::maneggquin::Layers vMrZaruStore::previewLayers() const {
    // The order must match the fields of Layers: behind the figure, on it, in front of it.
    return {previewBackgroundGroup, previewOnEggGroup, previewForegroundGroup};
}

comps::maneggquin::Figure vMrZaruStore::previewFigure() const {
    // The height is that of the scaled figure: 200 at a scale of 0.5 gives 100. The absolute value
    // keeps it positive for a flipped figure, and without a figure it is 0.
    return {maneggquinscale, previewManeggquin ? previewManeggquin->height() * std::abs(previewManeggquin->yScale()) : 0};
}

void vMrZaruStore::BuildOutfit(const comps::ItemBase& pack) {
    comps::maneggquin::buildOutfit(previewLayers(), previewFigure(), pack, kAddPropError);
}

bool vMrZaruStore::AddProp(const std::string& id, const std::string& table, const Value& placement, comps::ItemPtr item) {
    return comps::maneggquin::addProp(previewLayers(), previewFigure(), id, table, placement, std::move(item),
                                      kAddPropError) != nullptr;
}

void vMrZaruStore::backBtnHandler() {
    auto a = game::context();
    if (!a) return;
    auto weak = weakSelf();
    // The shelf is closed and the view left only in the callback of the loading cover, and the
    // view is looked up again there because it may have gone by then.
    a->showLoad([weak] {
        auto s = weak.lock();
        auto a = game::context();
        if (!s || !a) return;
        if (s->inv) s->inv->close(true, false, true);
        if (!s->wasMusicPlaying && a->audio) a->audio->fadeOut(Value(kMusicChannel));
        a->gotoView("PREV", s->returnArgs);
    });
}

std::optional<std::string> vMrZaruStore::handleABK() {
    // Put off by a timer, so the key handler has returned before the view change begins.
    after(1, [](vMrZaruStore& v) { v.backBtnHandler(); });
    return std::nullopt;
}

void vMrZaruStore::update() {
    qvl1000::qvViewBase::update();
    if (inv) inv->update();
}

void vMrZaruStore::teardown() {
    auto db = itemDb();
    // Tables that were loaded before the store opened are not in this list and stay loaded.
    for (const auto& t : loadedHere) db->unload(t);
    loadedHere.clear();
    auto a = game::context();
    if (a && a->displayeffects) a->displayeffects->CancelGroup(kPosterSparkles);
    // Lifts the block for both variants; otherwise the coin display's store buttons would stay
    // inhibited after the shop-keeper's store.
    if (a && a->coind) a->coind->inhibitStoreButtons(false);
    destroyInvPanel();
    if (openedListener_) platform::runtime().removeEventListener(openedListener_);
    openedListener_ = 0;
    // Cancelled so that the fade does not go on changing a group that is being taken down.
    if (previewFade_) platform::engine().transitions.cancel(previewFade_);
    // If another view has paused the weather since, the names differ and its pause is left alone.
    if (addons::addonEnvEffects::weatherPausedBy() == name) addons::addonEnvEffects::resumeWeather();
    if (exitButton) exitButton->removeSelf();
    exitButton = nullptr;
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views
