/*
 * Drives the egg picking screen from building its widgets to leaving for the nursery. init() lays
 * out the cover flow, the info panel and the tags. onStart() then fills the list a few eggs at a
 * time, and eggsLoaded() fades it in, picks the opening position and reports the start as done.
 * From then on the flow's snap event records the egg in front in cegg, while update() watches the
 * flow's speed to slide the panel and tags out during movement and back in at rest. The stored
 * setting adoptionScroll selects between the one-time automatic run and a direct opening, and
 * several steps read it. Delayed callbacks hold the view weakly, and teardown() cancels the
 * timers.
 */
#include "game/views/nursery/vAdoption.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/art/sheets.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/data/HauntingEvents.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/stats/stattables.h"
#include "game/online/sharedEggs.h"
#include "game/util/l10n.h"
#include "game/util/time/timestamp.h"
#include "game/widgets/button.h"
#include "game/uiservices/egginfopanel.h"
#include "platform/core/engine.h"
#include "platform/display/content.h"
#include "platform/display/display.h"
#include "game/addons/addonAudio.h"

namespace game::views {

using platform::tbl;
using platform::Value;

namespace adoption {

// The order is also the order of the places in the flow, since onStart() copies this list and
// addItem() appends one item per entry. The static is built on the first call, so the returned
// reference stays valid.
const std::vector<std::string>& eggTypes() {
    static const std::vector<std::string> types = {"golden", "normal", "sprout", "circuit", "sugar",  "ember",
                                                   "sundae", "coral",  "pixie",  "fossil",  "rainbow", "shadow"};
    return types;
}

// Places count from 1 to match the flow's item numbers: "golden" gives 1 and "normal" gives 2.
int getEggTypeIndex(const std::string& type) {
    const auto& t = eggTypes();
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == type) return static_cast<int>(i) + 1;
    return 1;
}

// Takes the answer from the info panel module's describe(), so no second locking rule is kept
// here.
bool isEggLocked(const std::string& type) { return widgets::egginfopanel::describe(type, widgets::gameContext()).locked; }

// 86400 is the number of seconds in a day. A sale of 216000 seconds is 2.5 days and counts as 3.
int Sale::days() const { return static_cast<int>(std::ceil((end - start) / 86400)); }

// Goes from the type's stat body to its store name, and from there to the sale table of the store
// record. A type without a store name, a context without a storeRecord function or a record
// without a sale table all end in no sale. A missing salePrice reads as 0.
std::optional<Sale> getSaleData(const std::string& type, double now) {
    auto ctx = widgets::gameContext();
    Value body = data::stats::stattables::getBody(type);
    const std::string storename = body["storename"].toString("");
    if (storename.empty() || !ctx.storeRecord) return std::nullopt;
    Value sale = ctx.storeRecord(storename)["sale"];
    if (!sale.isTable()) return std::nullopt;
    Sale s{util::makeTimeStamp(sale["startDate"]), util::makeTimeStamp(sale["endDate"]), sale["salePrice"].toNumber(0)};
    // The end is exclusive: with start 1000 and end 2000, a now of 1999 still finds the sale and
    // 2000 does not.
    if (s.start <= now && now < s.end) return s;
    return std::nullopt;
}

}  // namespace adoption

namespace {

constexpr const char* kSheet = "art/menus/adoption/adoption";
constexpr const char* kExp1 = "art/menus/adoption/adoption_expression_1";
constexpr const char* kExp2 = "art/menus/adoption/adoption_expression_2";
constexpr double kSlideMs = 200;
constexpr double kPanelLeft = 0;
constexpr double kItemScale = 0.7;

// Looks a frame up by name and places it in parent. When the name or the sheet cannot be found it
// logs a warning and returns null, so a caller that goes on to use the picture has to test it
// first.
platform::ImageObjectPtr frameOf(const platform::GroupPtr& parent, const char* table, const std::string& name) {
    auto idx = art::getFrameIndex(art::loadTable(table), name);
    auto sheet = art::newSheet(table);
    if (!idx || !sheet) {
        Log::warn("vAdoption: no frame \"{}\" in {}", name, table);
        return nullptr;
    }
    return platform::display::newImage(parent, sheet, *idx);
}

// 0 means the automatic run is still to come, which is also the reading when nothing has been
// stored. Without an app or manager the answer is 1: the end of the run could not be recorded
// then, so the run is skipped.
double adoptionScroll() {
    auto app = game::context();
    return app && app->manager ? app->manager->getLSItem("adoptionScroll", Value(0)).toNumber(0) : 1;
}

}  // namespace

// Shows the picture whose name matches and hides the other; a name other than these two hides
// both. Either picture may be null when its frame was not found.
void vAdoption::Item::setSequence(const std::string& n) {
    sequence = n;
    if (exp1) exp1->setVisible(n == "exp1");
    if (exp2) exp2->setVisible(n == "exp2");
}

void vAdoption::registerView() {
    auto& reg = qvl1000::classes();
    if (!reg.has(kModulePath)) reg.add<vAdoption>(kModulePath);
}

// Builds the widgets but adds no eggs; onStart() does that. A non-empty eggToBuy puts the screen
// in single egg mode, which is also noted in the session until teardown() clears it.
void vAdoption::init(const Value& options) {
    qvl1000::qvViewBase::init(options);
    auto app = game::context();
    auto& as = AS();
    opts = options.isTable() ? options : tbl();
    if (app && app->coind) app->coind->inhibitStoreButtons(false, true);
    if (app && app->audio) app->audio->loadSound("adoption_scroll");
    eggToBuy = opts["eggToBuy"].toString("");
    if (!eggToBuy.empty() && app) app->session.set("singleEggBuyMode", true);
    auto house = data::models::sessionHouse();
    // The egg is free just for "shadow" in single egg mode, in a haunted house whose haunting
    // event is running. updatePanel() uses the flag to leave out the sale tag.
    freeEgg = eggToBuy == "shadow" && house && house->data["housetype"].toString("") == "haunted" &&
              data::HauntingEvents::isHauntingEventActive(house);

    auto g = group();
    auto bg = platform::display::newImageRect(g, "art/menus/adoption/bg_type.png", 1204, 720);
    bg->setPosition(as.content.centerX, as.content.centerY);
    // The list stands over the shelf, right of the panel.
    const double listWidth = 0.8 * as.content.width;
    flow = qvl1100::qvCoverFlow::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(g))},
                                             {"xf", 2.06},
                                             {"xd", data::models::tuning("ADOPTION_LINEUP_SPACING", 300)},
                                             {"sd", 0.6},
                                             {"sf", 1.75},
                                             {"yd", 180},
                                             {"yf", 1.2},
                                             {"width", listWidth},
                                             {"snapon", 0.3 * as.content.width},
                                             {"updateitems", false}}));
    // Puts the middle of the list at left + 650, the x of the foreground picture. With a content
    // width of 1000 the list is 800 wide and starts at left + 250.
    flow->ui->setX(as.content.left + 650 - listWidth / 2);
    // The view owns the flow and the flow keeps the listener, so a shared pointer captured here
    // would form a cycle and keep the view alive.
    std::weak_ptr<vAdoption> weak = std::static_pointer_cast<vAdoption>(shared_from_this());
    flow->ui->addEventListener(qvl1100::qvCoverFlow::SNAPPED_EVENT, [weak](const Value& e) -> Value {
        if (auto s = weak.lock(); s && !s->destroyed()) s->snapped(static_cast<int>(e["idx"].toNumber(0)));
        return {};
    });
    if (auto fg = frameOf(g, kSheet, "fg_type")) {
        fg->setPosition(as.content.left + 650, as.content.top + 0.7 * as.content.height);
        // The foreground lies over the list, so it must let touches through to the eggs.
        fg->setHitTestable(false);
    }
    auto exitBtn = widgets::Button::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(g))},
                                                {"defaultFile", "art/global_assets/buttons/btn_exit.png"},
                                                {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                     if (auto s = weak.lock()) s->exitToNursery(true);
                                                     return {};
                                                 })}}));
    if (exitBtn) {
        exitButton = exitBtn;
        const double eb = data::models::tuning("edgeBuffer", 8);
        exitButton->setPosition(as.content.right - eb - exitButton->contentWidth() / 2,
                                as.content.bottom - eb - exitButton->contentHeight() / 2);
    }
    if (app && app->coind) {
        app->coind->showHouse(false);
        app->coind->showBank(false);
    }
    // The panel gets the full list of types even in single egg mode; eggToBuy is passed beside it.
    Value all = platform::arr({});
    for (const auto& t : adoption::eggTypes()) all.table()->append(Value(t));
    Value storeReturn = tbl({{"isMultiplayer", opts["isMultiplayer"]}, {"ownerList", opts["ownerList"]}, {"friendToAdd", opts["friendToAdd"]}});
    panel = widgets::EggInfoPanel::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(g))},
                                               {"left", kPanelLeft},
                                               {"top", 0},
                                               {"eggList", all},
                                               {"freeEgg", freeEgg},
                                               {"zaruStoreReturnArgs", storeReturn},
                                               {"ownerList", opts["ownerList"]},
                                               {"isMultiplayer", opts["isMultiplayer"]},
                                               {"friendToAdd", opts["friendToAdd"]},
                                               {"eggToBuy", eggToBuy.empty() ? Value() : Value(eggToBuy)}}),
                                          widgets::gameContext());
    if (panel) {
        panel->setEggType(eggToBuy.empty() ? "normal" : eggToBuy);
        panelX_ = panel->ui->x();
        // Before the automatic run the panel waits 400 to the left, the same place
        // slidePanel(false) moves it to, and slides in when the run comes to rest. panelX_ has to
        // be read before this shift, because it is the resting place.
        if (adoptionScroll() == 0) panel->ui->setX(panelX_ - 400);
    }
    // Tags beside the front egg, out of sight below the bottom edge until the list rests.
    tagY_ = as.content.bottom - 70;
    lockedTag = platform::display::newGroup(g);
    frameOf(lockedTag, kSheet, "bx_locked");
    saleTag = platform::display::newGroup(g);
    frameOf(saleTag, kSheet, "bx_sale_days");
    saleText = platform::display::newText(saleTag, "", 0, 0, "BangoPro", 22);
    saleText->setFillColor(1, 1, 1);
    // Both tags start hidden at the y that slideTags(false) uses, so the first slide in begins
    // from the right place. updatePanel() decides which of them is visible.
    for (const auto& t : {lockedTag, saleTag}) {
        t->setPosition(as.content.left + 650 + 150, as.content.bottom + 120);
        t->setVisible(false);
    }
}

bool vAdoption::onStart() {
    auto app = game::context();
    if (app) app->AT("viewadoption");
    if (eggToBuy.empty()) list = adoption::eggTypes();
    else list = {eggToBuy};
    // Keeps the list invisible while the batches arrive; eggsLoaded() fades it in.
    flow->ui->setAlpha(0);
    fillBatch(0);
    return true;  // the view starts once the list is shown
}

// Adds up to three eggs and schedules itself for the rest, so that the loading is spread over
// several timer steps. Twelve eggs take four calls, from 0, 3, 6 and 9. The last call finds i at
// 12 and schedules eggsLoaded() instead.
void vAdoption::fillBatch(size_t from) {
    if (destroyed()) return;
    size_t i = from;
    for (; i < list.size() && i < from + 3; ++i) addItem(list[i]);
    flow->update();
    std::weak_ptr<vAdoption> weak = std::static_pointer_cast<vAdoption>(shared_from_this());
    if (i >= list.size()) {
        timers_.push_back(platform::engine().timers.performWithDelay(30, [weak](const Value&) {
            if (auto s = weak.lock(); s && !s->destroyed()) s->eggsLoaded();
        }));
        return;
    }
    timers_.push_back(platform::engine().timers.performWithDelay(20, [weak, i](const Value&) {
        if (auto s = weak.lock()) s->fillBatch(i);
    }));
}

// Appends the egg to items and to the flow in the same step. The two orders must stay equal,
// because snapped() uses the flow's number to find the entry in items.
void vAdoption::addItem(const std::string& type) {
    auto item = Item::create(tbl());
    item->eggtype = type;
    item->isLocked = adoption::isEggLocked(type);
    item->exp1 = frameOf(item->group(), kExp1, type + "_1");
    item->exp2 = frameOf(item->group(), kExp2, type + "_2");
    // Anchored at the bottom edge, both pictures stand on the same line even if their heights
    // differ.
    for (const auto& e : {item->exp1, item->exp2})
        if (e) e->setAnchorY(1);
    // On the first visit every egg starts as "exp1". On later visits they start as "exp2" and
    // snapped() changes the one in front.
    item->setSequence(adoptionScroll() == 0 ? "exp1" : "exp2");
    auto& as = AS();
    // The eggs stand on the shelf at seven tenths of their picture's size.
    item->ui->setScale(kItemScale, kItemScale);
    item->ui->setY(as.content.top + 0.64 * as.content.height);
    items.push_back(item);
    flow->addItem(Value(std::static_pointer_cast<platform::Object>(item)));
}

// Ends the loading begun in onStart(): sets the opening position, hides the load screen and calls
// startDone(), for which onStart() held the start back by returning true.
void vAdoption::eggsLoaded() {
    if (destroyed()) return;
    platform::TransitionOptions fade;
    fade.time = 200;
    platform::engine().transitions.to(flow->ui, {{"alpha", 1}}, fade);
    const double n = static_cast<double>(items.size());
    // This is the place in the full list. In single egg mode the flow holds one item, so the rest
    // position of item 1 is used below instead.
    const int normalAt = adoption::getEggTypeIndex("normal");
    // The rest of an item: where the list's offset puts it in front.
    const double normalRest = n > 1 ? flow->restFor(normalAt) : flow->restFor(1);
    std::weak_ptr<vAdoption> weak = std::static_pointer_cast<vAdoption>(shared_from_this());
    if (adoptionScroll() == 0) {
        // Starts at the far end, with senabled off until the run has reached the normal egg.
        flow->nx = flow->snapcenter + flow->maxr;
        flow->senabled = false;
        autoScrolling = true;
        const double speed = data::models::tuning("autoScrollSpeed", 3) * 100;
        // Stops a little before the rest position: with a snapon of 300 the run ends 60 short of
        // it.
        const double stopAt = normalRest - 0.2 * flow->snapon;
        // The first timer is the pause before the run; its callback replaces autoScrollTimer with
        // the repeating one. The handle thus refers to whichever is pending, and teardown() needs
        // just one cancel.
        autoScrollTimer = platform::engine().timers.performWithDelay(
            data::models::tuning("autoScrollDelay", 0.5) * 1000,
            [weak, speed, stopAt](const Value&) {
                auto s = weak.lock();
                if (!s || s->destroyed()) return;
                s->autoScrollTimer = platform::engine().timers.performWithDelay(
                    1,
                    [weak, speed, stopAt](const Value&) {
                        auto s2 = weak.lock();
                        if (!s2 || s2->destroyed()) return;
                        s2->flow->vx = speed;
                        // A single egg (or the normal egg's side reached) ends the run: the spring
                        // then settles on the normal egg.
                        if (s2->items.size() <= 1 || s2->flow->nx >= stopAt) {
                            s2->flow->vx = 0;
                            s2->flow->senabled = true;
                            s2->autoScrolling = false;
                            platform::engine().timers.cancel(s2->autoScrollTimer);
                            // Stored at the end of the run, not at its start, so a player who
                            // leaves halfway sees the run again on the next visit.
                            if (auto a = game::context(); a && a->manager) a->manager->setLSItem("adoptionScroll", Value(1));
                        }
                    },
                    -1);
            });
    } else {
        flow->nx = normalRest;
    }
    flow->loadingComplete();
    if (auto app = game::context()) app->hideLoad(nullptr, data::models::tuning("appMinLoadSpinTime", 300));
    startDone();
}

// idx counts from 1. A missing idx arrives as 0 and is ignored, as is a number beyond the list.
void vAdoption::snapped(int idx) {
    if (idx < 1 || idx > static_cast<int>(items.size())) return;
    auto next = items[static_cast<size_t>(idx) - 1];
    // During the run the expressions stay as they are, but cegg still follows the egg in front, so
    // updatePanel() has the right one when the list comes to rest.
    if (adoptionScroll() != 0 && !autoScrolling) {
        // The old egg is reset before the new one is set. If the same egg snaps again, cegg and
        // next are one item, and the reverse order would leave it on "exp2".
        if (cegg) cegg->setSequence("exp2");
        next->setSequence("exp1");
    }
    cegg = next;
}

void vAdoption::update() {
    qvl1000::qvViewBase::update();
    if (!flow || destroyed()) return;
    flow->update();
    // The sign of the movement since the last frame gives the scroll direction, and 0 means the
    // list stood still.
    const double dx = flow->nx - lastNx;
    const double dir = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    lastNx = flow->nx;
    // Clearing both values once the list is let go lets the next drag sound on its first movement,
    // whatever its direction.
    if (!flow->hasfocus) {
        lastDir = 0;
        lastScrollSound = 0;
    }
    // The list counts as moving while it is held or still coasts faster than 5. Comparing this
    // with scrollPlayerMoving makes the slides below start on a change, not on each frame.
    const bool moving = flow->hasfocus || std::fabs(flow->vx) > 5;
    if (moving && !scrollPlayerMoving) {
        slidePanel(false);
        slideTags(false);
    }
    // Plays at the start of a drag and on each change of direction, at most once in 200 ms. A
    // pause sets lastDir to 0, so going on the same way afterwards counts as a new direction.
    if (flow->hasfocus && dir != 0 && dir != lastDir) {
        const double now = platform::engine().clock.platformMs();
        if (now - lastScrollSound >= 200) {
            if (auto app = game::context(); app && app->audio) app->audio->play("adoption_scroll");
            lastScrollSound = now;
        }
    }
    if (flow->hasfocus) lastDir = dir;
    // The contents change first, while panel and tags are still out of place, and then they slide
    // in with the new egg's data.
    if (!moving && scrollPlayerMoving) {
        updatePanel();
        slidePanel(true);
        slideTags(true);
    }
    scrollPlayerMoving = moving;
}

void vAdoption::slidePanel(bool in) {
    if (!panel) return;
    platform::TransitionOptions o;
    o.time = kSlideMs;
    platform::engine().transitions.to(panel->ui, {{"x", in ? panelX_ : panelX_ - 400}}, o);
}

// Moves both tags together, hidden or not, so they share one height whichever is shown next.
void vAdoption::slideTags(bool in) {
    auto& as = AS();
    platform::TransitionOptions o;
    o.time = kSlideMs;
    for (const auto& t : {lockedTag, saleTag}) platform::engine().transitions.to(t, {{"y", in ? tagY_ : as.content.bottom + 120}}, o);
}

// Brings panel and tags in line with cegg, and does nothing until an egg has snapped to the front.
void vAdoption::updatePanel() {
    if (!cegg) return;
    if (panel) panel->setEggType(cegg->eggtype);
    if (auto app = game::context(); app && app->coind) {
        app->coind->showHouse(false);
        app->coind->showBank(false);
    }
    lockedTag->setVisible(cegg->isLocked);
    saleTag->setVisible(false);
    // The two tags share one place, so a locked egg shows no sale. The sale is looked up against
    // the clock each time, so one that has ended loses its tag at the next rest.
    if (!cegg->isLocked && !freeEgg) {
        if (auto sale = adoption::getSaleData(cegg->eggtype, platform::engine().clock.wallSeconds())) {
            saleText->setText(util::formatv(L("ADOPTION_TAG_SALE_DAYS"), sale->days()));
            saleTag->setVisible(true);
        }
    }
}

std::optional<std::string> vAdoption::handleABK() {
    exitToNursery(false);
    return std::nullopt;
}

// Both the exit button and the back key end here; the button goes through the load screen, the
// back key switches directly. left_ lets the first call through and drops later ones, so a second
// press cannot change the view twice.
void vAdoption::exitToNursery(bool withLoad) {
    if (left_) return;
    left_ = true;
    online::createMultiplayerUpdateTimers();
    // The options are captured by value, so the load callback does not need this view to be alive.
    // endHaunting is true when the screen was opened for a single egg.
    Value o = tbl({{"fromView", "vAdoption"}, {"endHaunting", !eggToBuy.empty()}});
    auto app = game::context();
    if (!app) return;
    if (withLoad)
        app->showLoad([o] {
            if (auto a = game::context()) a->gotoView("views.vNursery", o);
        });
    else
        app->gotoView("views.vNursery", o);
}

// Timers go first, so none can fire into widgets that are being removed. The base class comes
// last, after the members built here have been released.
void vAdoption::teardown() {
    platform::engine().timers.cancel(autoScrollTimer);
    for (auto& t : timers_) platform::engine().timers.cancel(t);
    timers_.clear();
    if (panel) {
        panel->explicitlyRemoveChildren();
        panel->ui->removeSelf();
        panel.reset();
    }
    auto app = game::context();
    // An empty value removes the single egg mark that init() may have set, so it does not outlast
    // this screen.
    if (app) app->session.set("singleEggBuyMode", Value());
    if (app && app->coind) app->coind->hide();
    if (lockedTag) lockedTag->removeSelf();
    if (saleTag) saleTag->removeSelf();
    for (auto& i : items) i->destroy();
    items.clear();
    cegg.reset();
    if (flow) flow->destroy();
    flow.reset();
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views
