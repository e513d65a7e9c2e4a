#include "game/galleries/vDevGallery.h"
#include "game/galleries/places/dressingGallery.h"
#include "game/galleries/places/gaugesGallery.h"
#include "game/galleries/places/microgameGallery.h"
#include "game/galleries/places/deathGallery.h"
#include "game/galleries/places/microgameGallery2.h"
#include "game/galleries/places/roomsGallery.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/context.h"
#include "game/addons/addonDialog.h"
#include "game/addons/addonEggPrefs.h"
#include "game/comps/dialogs/charmsPopup.h"
#include "game/data/RiskyRequestData.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "platform/core/runtime.h"
#include "game/widgets/popups/base.h"
#include "game/popups/nrDoctor.h"
#include "game/popups/nrNewsLocal.h"
#include "game/popups/riskyRequest.h"
#include "game/popups/storepurchase.h"
#include "game/widgets/popups/templates.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/galleries/places/adoptionGallery.h"
#include "game/galleries/places/backyardGallery.h"
#include "game/galleries/places/yardsGallery.h"
#include "game/galleries/pieces/effectsGallery.h"
#include "game/galleries/pieces/particlesGallery.h"
#include "game/galleries/pieces/flyerGallery.h"
#include "game/galleries/pieces/minigameArtGallery.h"
#include "game/galleries/pieces/stripsGallery.h"
#include "game/addons/addonTutorial.h"
#include "game/galleries/places/tutorialGallery.h"
#include "game/galleries/pieces/actorGallery.h"
#include "game/galleries/pieces/shareGallery.h"
#include "game/galleries/places/booksGallery.h"
#include "game/galleries/places/shelfMenuGallery.h"
#include "game/galleries/pieces/creatureGallery.h"
#include "game/galleries/pieces/shelfGallery.h"
#include "game/galleries/pieces/hudGallery.h"
#include "game/galleries/places/leftoversGallery.h"
#include "game/galleries/places/mailGallery.h"
#include "game/galleries/pieces/smallDialogGallery.h"
#include "game/galleries/pieces/templatesGallery.h"
#include "game/galleries/pieces/gamePopupsGallery.h"
#include "game/galleries/pieces/gamePopups2Gallery.h"
#include "platform/display/display.h"

namespace game::views {

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

// Rows by page, pages in the order first added ("" is the main page).
std::vector<std::pair<std::string, std::vector<vDevGallery::Row>>>& pages() {
    static std::vector<std::pair<std::string, std::vector<vDevGallery::Row>>> p;
    return p;
}

std::vector<vDevGallery::Row>& addedRows(const std::string& page = "") {
    auto& p = pages();
    for (auto& [name, rows] : p)
        if (name == page) return rows;
    p.emplace_back(page, std::vector<vDevGallery::Row>{});
    return p.back().second;
}

Value text(const char* key) { return tbl({{"text", L(key)}}); }

constexpr const char* kSampleIcon = "art/menus/multiplayer/bed_rental_normal.png";

// Sample arguments per template: the texts its real openers pass, an icon where it has one.
Value sampleArguments(const std::string& name) {
    Value a = tbl({{"title", text("galleryTitle")}, {"body", text("galleryBody")}, {"icon", tbl({{"filename", kSampleIcon}})}});
    if (name == "RetryCancel") {
        a.set("title", text("PACKAGE_ERROR_NETWORK_TITLE"));
        a.set("body", text("PACKAGE_ERROR_NETWORK_BODY"));
        a.set("icon", tbl({{"filename", "art/menus/loading/icon_popup_wifi.png"}}));
    } else if (name == "BasketRental") {
        a.set("title", text("basket_rental_title"));
        a.set("body", text("basket_rental_body1"));
    } else if (name == "Next") {
        a.set("title", text("screenCapTitle"));
        a.set("body", text("screenCapDesc"));
    } else if (name == "OkSprite") {
        a.set("title", text("bankCongrats"));
        a.set("body", text("bankCongratsDesc"));
        a.set("sprite", tbl({{"filename", "art/iap/spritesheet_zaru.png"},
                             {"options", tbl({{"width", 200}, {"height", 230}, {"numFrames", 1}})}}));
    } else if (name == "OneReward" || name == "TwoReward") {
        a.set("title", text("nestaraTickleGiftTitle"));
        a.set("body", text("nestaraTickleGiftBody"));
        Value group = tbl({{"reward1", tbl({{"item", "coins"}, {"quantity", 50}})}});
        if (name == "TwoReward") group.set("reward2", tbl({{"item", "charms"}, {"quantity", 2}}));
        a.set("rewardGroup", group);
    } else if (name == "Valentine") {
        a.set("title", tbl({{"text", util::format(L("VALENTINE_GIFT_TITLE"), {Value("Pip")})}}));
        a.set("body1", text("VALENTINE_GIFT_BODY_01"));
        a.set("body2", text("VALENTINE_GIFT_BODY_02"));
        a.set("body3", text("VALENTINE_GIFT_BODY_03"));
        a.set("body4", tbl({{"text", util::format(L("VALENTINE_GIFT_BODY_04"), {Value(25)})}}));
        // The template's own face is "art/missing.png": the gallery gives the large face and the
        // nursery's Valentine picture, as the nursery does.
        a.set("background", tbl({{"filename", "art/global_assets/popup/popup_landscape_large.png"}}));
        a.set("icon", tbl({{"filename", "art/menus/valentine_hearts.png"}}));
    } else if (name == "OkCancelTwoBodies") {
        a.set("body1", text("galleryBody"));
        a.set("body2", text("galleryBody2"));
    } else if (name == "UseItem" || name == "ReviveFailed") {
        a.set("usesTag", tbl({{"label", text("galleryUses")}}));
    } else if (name.rfind("PigWizard", 0) == 0) {
        a.set("title", Value());
        a.set("icon", tbl({{"filename", "art/npc/pigwizard_happy.png"}}));
        a.set("nobg", true);
        a.set("closeOnOutsideTap", false);
    } else if (name == "SmallNext") {
        // The tutorial shows it without a scrim and without an icon.
        a.set("nobg", true);
        a.set("icon", Value());
    }
    return a;
}

// Templates whose buttons are states its opener chooses between (price, confirm, too few coins)
// open through that opener, as the game opens them: shown bare, every state lies over the others.
// Openers that need an egg act on the gallery's sample egg.
bool openAsTheGameDoes(const std::string& name) {
    if (name == "Basket_Charms" || name == "ReviveEgg" || name == "HousePurchase" || name == "HousePurchaseSale") {
        Value o = tbl({{"template", name},
                       {"titleText", L("galleryTitle")},
                       {"bodyText", L("galleryBody")},
                       {"iconFilename", kSampleIcon},
                       {"price", 5},
                       {"callBack", platform::fn([name](const platform::Args&) -> Value {
                            Log::info("vDevGallery: \"{}\" confirmed; the gallery buys nothing", name);
                            return {};
                        })}});
        if (name != "Basket_Charms" && name != "ReviveEgg") {
            // The dock's own texts: the house popup's price box stands under two short lines.
            o.set("titleText", L("CUSTOM_HOUSE_HH_TITLE"));
            o.set("bodyText", L("HOUSE_PURCHASE"));
            o.set("body2Text", L("HOUSE_NO_WORRY"));
        }
        if (name == "HousePurchaseSale") {
            o.set("oldPrice", 10);
            o.set("discount", "50%");
        }
        comps::charmsPopup::create(o);
        return true;
    }
    if (name == "StorePurchase") {
        popups::storepurchase::create(tbl({{"iap", tbl({{"id", "PZ_PID_Sprout"}})}}));
        return true;
    }
    if (name == "Basket") {
        // The nursery's coin basket with coins enough: the price, not the too-few-coins button.
        if (auto p = popups::openTemplate(name, sampleArguments(name)))
            if (auto b = p->button("buy")) b->setVisible(false);
        return true;
    }
    if (name == "RiskyRequest") {
        // A medium dare, with its caution banner; the heart monitor shows only after OK.
        Value list = data::RiskyRequestData::dares("medium");
        const std::string dare = list.isTable() && list.length() > 0 ? list[1]["name"].toString(list[1].toString("")) : "";
        if (!popups::riskyRequest::create(tbl({{"request", dare}})))
            Log::warn("vDevGallery: no medium dare to show the risky request with");
        return true;
    }
    if (name == "NrDoctor" || name == "NrNewsLocal") {
        vDevGallery::sampleEgg();
        if (name == "NrDoctor") popups::nrDoctor::create();
        else popups::nrNewsLocal::create();
        return true;
    }
    return false;
}

void openPlainDialog() {
    addons::addonDialog::openDialog(tbl({{"title", L("galleryTitle")}, {"text", L("galleryBody")}}));
}

void openThreeButtonDialog() {
    addons::addonDialog::openDialog(
        tbl({{"title", L("galleryTitle")}, {"text", L("galleryBody")}, {"buttons", arr({"cancel", "no", "ok"})}}));
}

// A popup asked for while a dialog is up waits until the dialog has closed.
void openPopupBehindDialog() {
    openPlainDialog();
    popups::openTemplate("Ok", tbl({{"title", text("galleryWaitingTitle")}, {"body", text("galleryWaitingBody")}}));
}

// The gallery's sample egg: made once in the session house's first basket and put under watch, so
// the stat engine acts on the grow and hatch buttons' events for it.

void forceGrow() {
    if (auto egg = vDevGallery::sampleEgg()) platform::runtime().dispatchEvent(tbl({{"name", "forcegrow"}, {"id", egg->_id}}));
}

void forceHatch(bool skipGrow, bool instahatch) {
    if (auto egg = vDevGallery::sampleEgg())
        platform::runtime().dispatchEvent(
            tbl({{"name", "forcehatch"}, {"id", egg->_id}, {"skipGrow", skipGrow}, {"instahatch", instahatch}}));
}

// The buy dialog as the item panel opens it: the house's coins as the source, the player paying.
void openBuy(double userCoins, double cost) {
    if (auto user = data::models::sessionUser()) user->adjustCoins(tbl({{"coins", userCoins - user->getCoins()}}));
    auto house = data::models::sessionHouse();
    addons::addonDialog::openDialog(Value("dialogBuy"), tbl({{"coinsource", "house"},
                                                             {"total", house ? house->getCoins() : 0},
                                                             {"cost", cost},
                                                             {"itemsrc", "art/menus/icon_instahatch.png"}}));
}

// The player finishes the first-run tutorial (growth and hatch rewards are paid from then on).
void finishTutorial() {
    if (auto user = data::models::sessionUser()) user->sess("tutAll", "done");
}

}  // namespace

std::shared_ptr<data::models::modelEgg> vDevGallery::sampleEgg() {
    static std::weak_ptr<data::models::modelEgg> kept;
    if (auto e = kept.lock(); e && e->loaded) return e;
    auto app = game::context();
    auto house = data::models::sessionHouse();
    if (!app || !app->manager || !house) {
        Log::warn("vDevGallery: no saved game to make the sample egg in");
        return nullptr;
    }
    std::shared_ptr<data::models::modelEgg> made;
    app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", 1}, {"name", "Pip"}, {"eggtype", "galaxy"}}),
                            [&](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) {
                                made = std::dynamic_pointer_cast<data::models::modelEgg>(e);
                            });
    if (!made) return nullptr;
    // As an adopted egg has: the doctor and the kitchen read its likes.
    if (!made->data["basePref"]["like"].isTable()) made->data.set("basePref", addons::addonEggPrefs::generateRandomPreferences());
    made->watch();
    data::models::appSession().set("egg", Value(made));
    kept = made;
    return made;
}

bool vDevGallery::onAPage(const std::string& name) {
    for (const auto& [page, list] : pages()) {
        if (page.empty()) continue;
        for (const auto& r : list)
            if (r.name == name) return true;
    }
    return false;
}

void vDevGallery::addRow(const std::string& name, std::function<void()> open) { addRow("", name, std::move(open)); }

void vDevGallery::addRow(const std::string& page, const std::string& name, std::function<void()> open) {
    auto& rows = addedRows(page);
    for (auto& r : rows)
        if (r.name == name) {
            r.open = std::move(open);
            return;
        }
    rows.push_back({name, std::move(open)});
}

std::vector<vDevGallery::Row> vDevGallery::rows(const std::string& page) {
    auto pageRow = [](const std::string& target) {
        return Row{target + " >", [target] {
                       if (auto app = qvl1100::APP())
                           app->gotoView(kModulePath, tbl({{"noCollapse", true}, {"page", target}}));
                   }};
    };
    std::vector<Row> out;
    if (page == kMessagesPage) {
        for (const auto& name : popups::templates::names()) {
            if (name == "PersonalityChart") continue;  // needs an egg: the row "Personality" opens it
            if (onAPage(name)) continue;                // a page opens it with its openers' texts
            // The Adoption page renames an egg and the Game popups page shows items, each through
            // its opener; bare, these templates show every state of their buttons at once.
            if (name == "Rename" || name == "ItemInfo") continue;
            out.push_back({name, [name] {
                               if (!openAsTheGameDoes(name)) popups::openTemplate(name, sampleArguments(name));
                           }});
        }
        return out;
    }
    if (page == kDialogsPage) {
        out.push_back({"dialogBase", openPlainDialog});
        out.push_back({"dialogBase x3", openThreeButtonDialog});
        out.push_back({"Ok under dialog", openPopupBehindDialog});
        out.push_back({"dialogGrow", forceGrow});
        out.push_back({"forcehatch", [] { forceHatch(false, false); }});
        out.push_back({"hatch skipGrow", [] { forceHatch(true, false); }});
        out.push_back({"hatch instahatch", [] { forceHatch(true, true); }});
        out.push_back({"buy enough", [] { openBuy(2000, 800); }});
        out.push_back({"buy short", [] { openBuy(300, 800); }});
        return out;
    }
    if (!page.empty()) return addedRows(page);
    out.push_back(pageRow(kMessagesPage));
    out.push_back(pageRow(kDialogsPage));
    out.push_back({"tutorial done", finishTutorial});
    for (const auto& r : addedRows()) out.push_back(r);
    for (const auto& [name, list] : pages())
        if (!name.empty()) out.push_back(pageRow(name));
    return out;
}

platform::Point vDevGallery::rowCentre(size_t index) {
    return {FIRST_X + static_cast<double>(index % COLUMNS) * STEP_X, FIRST_Y + static_cast<double>(index / COLUMNS) * STEP_Y};
}

void vDevGallery::init(const Value& options) {
    qvl1000::qvViewBase::init(options);
    // Entered while a scene was loading (F9 during a scene change): the gallery is the scene now,
    // and the loading overlay would otherwise stay over it and take every touch.
    if (auto app = game::context(); app && app->isLoading()) app->hideLoad();
    // Entered over a hint (F9 while the shop-keeper talks, the pig wizard flies in): the hint's
    // lock and bubbles stay in front of every scene and would take the rows' taps.
    if (auto app = game::context(); app && app->tutorial) app->tutorial->leftForDevView();
    auto g = group();
    auto& as = AS();
    auto bg = platform::display::newRect(g, as.content.centerX, as.content.centerY, as.width, as.height);
    bg->setFillColor(0.2, 0.22, 0.3);
    page = options["page"].toString("");
    auto heading = platform::display::newText(g, page.empty() ? std::string("Popup gallery") : page,
                                              as.content.centerX, 40, popups::kit::fontBangoPro(), 36);
    heading->setFillColor(1, 1, 1);
    size_t i = 0;
    for (const auto& row : rows(page)) {
        platform::Point c = rowCentre(i++);
        auto cell = platform::display::newGroup(g);
        cell->setPosition(c.x, c.y);
        auto face = platform::display::newRoundedRect(cell, 0, 0, ROW_W, ROW_H, 8);
        face->setFillColor(0.93, 0.9, 0.8);
        face->setHitTestable(true);
        auto label = platform::display::newText(cell, row.name, 0, 0, popups::kit::fontAndesExtraBold(), 20);
        label->setFillColor(0.212, 0.196, 0.478);
        auto open = row.open;
        std::string name = row.name;
        face->addEventListener("tap", [open, name](const Value&) -> Value {
            Log::info("vDevGallery: opening \"{}\"", name);
            if (open) open();
            // A row sets up its sample records by hand (a stage, a ticket count, a name): the
            // frame it runs in writes the record whole, as a change of the game's own would be.
            if (auto app = game::context(); app && app->manager) app->manager->requestSessionWrite();
            return true;
        });
        rowButtons_.push_back(cell);
    }
}

void vDevGallery::teardown() {
    rowButtons_.clear();
    qvl1000::qvViewBase::teardown();
}

double vDevGallery::environment(double configured) {
#ifdef NDEBUG
    return configured;
#else
    const char* v = std::getenv("HW_ENV");
    if (!v) return configured;
    std::string s = v;
    if (s == "dev") return qvl1100::qvApplicationBase::ENV_DEV;
    if (s == "staging") return qvl1100::qvApplicationBase::ENV_STAGING;
    if (s == "live") return qvl1100::qvApplicationBase::ENV_LIVE;
    Log::warn("HW_ENV: \"{}\" is not dev, staging or live; kept the configured environment", s);
    return configured;
#endif
}

double vDevGallery::entryEnvironment(double env, const Lumarind::lmDevTools::EnvLookup& lookup) {
#ifdef NDEBUG
    (void)lookup;
    return env;
#else
    std::optional<std::string> v = lookup ? lookup(LIVE_VARIABLE) : std::nullopt;
    if (!lookup)
        if (const char* e = std::getenv(LIVE_VARIABLE)) v = std::string(e);
    if (!v || v->empty()) return env;
    return std::max<double>(env, qvl1100::qvApplicationBase::ENV_DEV);
#endif
}

vDevGallery::Entry::~Entry() {
    if (keyListener_) platform::runtime().removeEventListener(keyListener_);
}

bool vDevGallery::Entry::enter() const {
    auto app = qvl1100::APP();
    if (!app) return false;
    registerModules();
    // A popup or dialog a row left open holds every touch and tap over the screen: the gallery
    // opens with none left (dialogs closed, queued popups dropped, open ones closed), or its rows
    // could not be reached.
    addons::addonDialog::closeAllDialogs();
    for (auto q = popups::queueLayer(); q->numChildren() > 0;) q->child(1)->removeSelf();
    auto layer = popups::activeLayer();
    for (int i = layer->numChildren(); i >= 1; --i)
        if (auto p = std::dynamic_pointer_cast<popups::Popup>(layer->child(i)); p && !p->destroyed && p->close)
            p->close(platform::tbl({{"force", true}}));
    // A developer view outside the view tiers: entered without the history collapse.
    app->gotoView(kModulePath, platform::tbl({{"noCollapse", true}}));
    return true;
}

std::shared_ptr<vDevGallery::Entry> vDevGallery::startFromEnvironment(double env,
                                                                     const Lumarind::lmDevTools::EnvLookup& lookup) {
    std::optional<std::string> value = Lumarind::lmDevTools::setting(VARIABLE, env, lookup);
    if (!value) return nullptr;
    registerModules();
    creatureGallery::addGalleryRow();
    shelfGallery::addGalleryRow();
    smallDialogGallery::addGalleryRows();
    backyardGallery::addGalleryRows();
    yardsGallery::addGalleryRows();
    gaugesGallery::addGalleryRows();
    adoptionGallery::addGalleryRows();
    hudGallery::addGalleryRows();
    shelfMenuGallery::addGalleryRows();
    microgameGallery::addGalleryRows();
    dressingGallery::addGalleryRows();
    deathGallery::addGalleryRows();
    microgameGallery2::addGalleryRows();
    roomsGallery::addGalleryRows();
    gamePopupsGallery::addGalleryRows();
    effectsGallery::addGalleryRows();
    particlesGallery::addGalleryRows();
    gamePopups2Gallery::addGalleryRows();
    templatesGallery::addGalleryRows();
    leftoversGallery::addGalleryRows();
    mailGallery::addGalleryRows();
    stripsGallery::addGalleryRows();
    tutorialGallery::addGalleryRows();
    actorGallery::addGalleryRows();
    shareGallery::addGalleryRows();
    booksGallery::addGalleryRows();
    minigameArtGallery::addGalleryRows();
    flyerGallery::addGalleryRows();
    auto entry = std::make_shared<Entry>();
    std::weak_ptr<Entry> weak = entry;
    entry->keyListener_ = platform::runtime().addEventListener("key", [weak](const Value& e) -> Value {
        auto self = weak.lock();
        if (!self || e.get("keyName").str() != ENTRY_KEY || e.get("phase").str() != "down") return {};
        return Value(self->enter());
    });
    Log::console(std::string("Popup gallery: press ") + ENTRY_KEY + " to open it.");
    return entry;
}

void vDevGallery::registerModules() {
    auto& reg = qvl1000::classes();
    if (!reg.has(kModulePath)) reg.add<vDevGallery>(kModulePath);
}

}  // namespace game::views
