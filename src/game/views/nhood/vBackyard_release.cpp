// The backyard's yard purchase, the homelands panel (a hatch without room, or a release from the
// task menu), the release itself and the bring-back offer after a purchase.
#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/data/tuning/balancing.h"
#include "game/data/critters/critterData.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/shine.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/widgets/popups/base.h"
#include "game/popups/storepurchase.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/koreanParticles.h"
#include "game/util/l10n.h"
#include "game/uiservices/pinchZoom.h"
#include "game/util/textBox.h"
#include "game/views/nhood/vBackyard.h"
#include "game/widgets/radialmenu.h"
#include "game/views/nhood/backyardCommon.h"

namespace game::views {

using namespace backyardCommon;

using platform::arr;
using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

constexpr const char* kPanelImage = "art/menus/creatures/homelands/bg_panel_homelands.png";
// Shared by two moments: buyYard fades this channel out when the purchase opens, and
// onReleaseButtonPressed starts its tune on it, so both must name the same channel.
constexpr int kMusicChannel = 13;
// Offset below the panel image's own position, since createHomelandsDialog adds it to
// drelease->y(); it is not a screen coordinate.
constexpr double kPanelCreatureY = 155;
// The panel's title: smaller than the design's 38 so the drag hint fits the narrower panel.
constexpr double kTitleSize = 30;

using data::balancing::number;

std::shared_ptr<addons::addonAudio> audio() { return addons::addonAudio::service(); }

platform::TransitionOptions fadeIn(double t) {
    platform::TransitionOptions o;
    o.time = t;
    o.easing = "outQuad";
    return o;
}

// The creature's name: its record's, else its kind's title.
std::string nameOf(const comps::critterPtr& c) {
    if (!c) return "";
    std::string n = c->data["name"].toString("");
    if (!n.empty()) return n;
    const std::string id = c->data["id"].toString("");
    return id.empty() ? "" : L("critTitle_" + id);
}

// A brought-back creature's id: the egg type and the personality, or the tutorial creature's.
std::string critterIdOf(const Value& entry) {
    // Both parts are lowered before they are joined, so an eggtype of "Fire" with the personality
    // "Shy" gives "fireshy". For "Tutorial" the personality is dropped, whatever it holds.
    std::string type = entry["eggtype"].toString(""), pers = entry["personality"].toString("");
    std::transform(type.begin(), type.end(), type.begin(), ::tolower);
    std::transform(pers.begin(), pers.end(), pers.begin(), ::tolower);
    return type == "tutorial" ? "tutorial" : type + pers;
}

}  // namespace

// The suffix is the number of yards already owned, not the number of the yard being bought:
// buyYard passes numYards(), so a user with 2 yards buys "PZ_PID_House1Yard2" and gets yard 3.
std::string vBackyard::yardProduct(int yards) { return "PZ_PID_House1Yard" + std::to_string(yards); }

// ---- Buttons ----

void vBackyard::hidebuttons() {
    if (btnBack) btnBack->setVisible(false);
    if (auto app = game::context(); app && app->shelf) app->shelf->setVisible(false);
}

// Each flag leaves one button out: backonly skips the shelf, shelfonly skips the back button, and
// with both set nothing is shown. A button that was already visible drops to alpha 0 and fades in
// again.
void vBackyard::showbuttons(bool backonly, bool shelfonly) {
    auto show = [](const platform::DisplayObjectPtr& o) {
        if (!o) return;
        o->setVisible(true);
        o->setAlpha(0);
        platform::engine().transitions.to(o, {{"alpha", 1}}, fadeIn(300));
    };
    if (!backonly)
        if (auto app = game::context(); app && app->shelf) show(std::static_pointer_cast<platform::DisplayObject>(app->shelf));
    if (!shelfonly) show(btnBack);
}

void vBackyard::disableYardButton() {
    if (!bnBuyYard) return;
    bnBuyYard->setEnabled(false);
    bnBuyYard->setAlpha(0.5);
}

void vBackyard::enableYardButton() {
    if (!bnBuyYard) return;
    bnBuyYard->setEnabled(true);
    bnBuyYard->setAlpha(1);
}

// ---- Buying a yard ----

void vBackyard::buyYard() {
    // The count before the purchase is captured by the completion callback, which compares it with
    // the count at that time.
    const int n = numYards();
    if (n >= kMaxYards || !user) return;
    if (auto a = audio()) a->fadeOut(Value(kMusicChannel));
    const std::string id = yardProduct(n);
    // The view keeps the popup in buyYardPopup and the popup keeps these callbacks, so a strong
    // pointer here would make a cycle that keeps both alive.
    auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
    // The popup adds the yard to the user record, takes the charms and saves before it calls back;
    // the count of yards tells whether that happened, so a completion never adds a second tile.
    auto popup = popups::storepurchase::create(tbl({
        {"iap", tbl({{"id", id}})},
        {"returnArgs", tbl({{"egg", Value(std::static_pointer_cast<platform::Object>(egg))}, {"buyMoreSpace", !creatureHomelandActive}})},
        {"onComplete", platform::fn([weak, n](const platform::Args&) -> Value {
             auto self = weak.lock();
             // Two checks, because the object can outlive its teardown while something else still
             // holds a pointer to it; destroyed_ covers that case.
             if (!self || self->destroyed_) return {};
             self->buyYardPopup = nullptr;
             if (self->numYards() > n) self->onTransactionComplete();
             else Log::warn("vBackyard: the purchase of a yard completed without a new yard");
             return {};
         })},
        {"buttons", tbl({{"cancel", tbl({{"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                              if (auto self = weak.lock()) self->buyYardPopup = nullptr;
                                              return {};
                                          })}})}})},
    }));
    buyYardPopup = popup;
}

// Adds the scenery for one new yard without rebuilding the row. The yard must already be in the
// user's record, and bgTiles must hold exactly as many tiles as the new yard's number, with the
// right end tile last. For yard 2 that means two tiles; with another count the call does nothing.
void vBackyard::appendBackyardTile(int yard) {
    const int N = numYards();
    if (yard < 2 || yard > N || static_cast<int>(bgTiles.size()) != yard) return;
    Value rec = user ? user->getBackyard(Value(yard)) : Value();
    int t = rec["template"].toInt(0);
    // Templates are numbered from 1. A record without a usable number falls back by parity: yard 2
    // gets template 2, yard 3 gets template 3, yard 4 gets template 2 again.
    if (t < 1 || t > static_cast<int>(templates.size())) t = yard % 2 ? 3 : 2;
    // The right end tile moves one place on; the new yard takes its place.
    auto endTile = bgTiles.back();
    // The end tile is taken off the list while the new one is built and pushed back afterwards, so
    // that back() still finds it at the next purchase.
    bgTiles.pop_back();
    endTile->translate(W, 0);
    buildTile(yard + 1, templates[static_cast<size_t>(t - 1)], t);
    bgTiles.push_back(endTile);
    if (rightBuffer) rightBuffer->translate(W, 0);
    if (bnBuyYard) bnBuyYard->translate(W, 0);
    buildSlotMarkers(yard);
    // The order matters: each toBack goes beneath the one before, so bbg ends up at the very
    // bottom, then bgui, then mgui.
    mgui->toBack();
    bgui->toBack();
    bbg->toBack();
}

// Runs once the new yard is in the user's record, so the count is also the new yard's number. It
// builds the yard, then either offers to bring released creatures back or, during a hatch, goes
// straight on to afterHatchExpansion. With an offer open, the hatch waits for the answer.
void vBackyard::onTransactionComplete() {
    const int n = numYards();
    appendBackyardTile(n);
    hidingSpots[n].clear();
    loadHarvestObject(n);
    loadProps(n);
    if (n >= kMaxYards && bnBuyYard) {
        bnBuyYard->setVisible(false);
        bnBuyYard->setEnabled(false);
    }
    std::vector<Value> released = items(user ? user->getReleasedCritters() : Value());
    auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
    if (!released.empty()) {
        Log::info("Found {} critters ready to be added back to the yard", released.size());
        // While a hatch is waiting for room, one slot of the new yard is held back for the
        // creature in the panel; otherwise the offer may fill all kSlots.
        const size_t count = std::min<size_t>(releasing ? kSlots - 1 : kSlots, released.size());
        // Newest release first, so the resize below cuts off the oldest ones. An entry without a
        // timestamp counts as 0 and sorts last, and entries with equal times keep their recorded
        // order.
        std::stable_sort(released.begin(), released.end(), [](const Value& a, const Value& b) {
            return a["timestamp"].toNumber(0) > b["timestamp"].toNumber(0);
        });
        released.resize(count);
        // Every way out of the offer goes through here: OK, cancel, a tap on the scrim, and a
        // popup that could not be opened. Without it a waiting hatch would stay stuck with its
        // panel open.
        auto finish = [weak] {
            if (auto self = weak.lock(); self && !self->destroyed_) {
                self->bringBackPopup = nullptr;
                if (self->releasing) self->afterHatchExpansion();
            }
        };
        // The chosen entries are copied into the callback, so OK brings back the list that was
        // settled when the offer opened.
        Value ok = tbl({{"onRelease", platform::fn([weak, released, finish](const platform::Args&) -> Value {
                            auto self = weak.lock();
                            if (!self || self->destroyed_) return {};
                            Log::info("adding the {} most recently released critters back to yard", released.size());
                            // The creatures are brought back before finish schedules the hatch, so
                            // they take their slots ahead of the creature from the panel.
                            self->bringBack(released);
                            finish();
                            return {};
                        })}});
        Value cancel = tbl({{"onRelease", platform::fn([finish](const platform::Args&) -> Value {
                                finish();
                                return {};
                            })}});
        bringBackPopup = popups::openTemplate(
            "OkCancel", tbl({{"title", tbl({{"text", L("bringBackFromZooTitle")}})},
                             {"body", tbl({{"text", L("bringBackFromZooBody")}})},
                             {"scrimCancelCallback", cancel["onRelease"]},
                             {"buttons", tbl({{"ok", ok}, {"cancel", cancel}})}}));
        if (!bringBackPopup) finish();
    } else if (releasing) {
        afterHatchExpansion();
    }
    // A purchase leaves at least two yards, so zooming out over the row makes sense now; the other
    // places that set pinchEnabled use the same rule of more than one yard.
    if (pinch) {
        pinch->enable();
        pinch->pinchEnabled = true;
    }
    cui->toFront();
    depthSort(cui);
    if (user) user->save(true);
}

// Turns released entries into fresh creature records and places them until the list or the free
// slots run out. The caller has sorted and shortened the list, so if slots run short the most
// recent releases win.
void vBackyard::bringBack(const std::vector<Value>& entries) {
    auto app = game::context();
    for (const Value& e : entries) {
        const std::string eggId = e["instanceid"].toString("");
        // The egg's own shine rule on its hatched record (a transfer above 0, not unshined).
        bool shiny = false;
        if (app && app->manager) {
            Value hatched = app->manager->getHatchedEggData(eggId);
            shiny = hatched.isTable() && data::models::isShinyRecord(hatched);
        }
        Value rec = data::models::modelHouse::makeCritterData(
            tbl({{"id", critterIdOf(e)}, {"egg_id", eggId}, {"name", e["name"]}, {"shiny", shiny}}));
        auto [yard, slot] = getFreeSlot();
        // Yard 0 means there is no free slot; the loop ends and the entries left over are not
        // added.
        if (!yard) break;
        rec.set("yard", yard);
        rec.set("slot", slot);
        rec.set("rewarded", true);
        auto crit = data::critters::getCritter(rec, false, tbl());
        if (crit) {
            loadedYards[yard] = true;
            crit->ui->setAlpha(0);
            placeCritter(crit);
        }
        // Outside the test on crit: the record goes to the user even if no creature could be
        // created for display.
        if (user) user->addCritter(rec);
    }
    depthSort(cui);
    // Saved again here because the save in onTransactionComplete has already run by the time the
    // player answers the offer.
    if (user) user->save(true);
}

// Finishes a hatch that had to wait for room: it closes the panel, puts the creatures into slots,
// reports the hatch and clears the panel's state. The work runs from a timer shortly afterwards,
// not inside the caller's callback.
void vBackyard::afterHatchExpansion() {
    auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
    timers_.push_back(platform::engine().timers.performWithDelay(10, [weak](const Value&) {
        auto self = weak.lock();
        // releasing is tested when the timer fires and cleared at the end of this function, so if
        // two calls were scheduled the second one does nothing.
        if (!self || self->destroyed_ || !self->releasing) return;
        self->hideReleaseDialog();
        if (self->egg && self->critter) {
            const double now = comps::critter::wallNow();
            // An original creation time wins over the current one. If neither is a number, the
            // time falls back to now and the duration is 0.
            Value created = self->egg->data["originalcreated"].isNumber() ? self->egg->data["originalcreated"]
                                                                           : self->egg->data["created"];
            const double outOfGame = now - created.toNumber(now);
            self->markEggHatched();
            // True when the player has dragged the new creature into a yard and pushed another one
            // into the panel; panelExchange records that in critToRelease.
            const bool exchanged = self->critToRelease && self->critToRelease != self->critter;
            if (exchanged) {
                // The new creature stands in a yard already; the one in the panel takes a free slot.
                auto inPanel = self->critToRelease;
                // The record is taken before its creature is removed, because a new creature is
                // built from it below. Slot 0 stands for no slot, replacing the panel's kSlots +
                // 1.
                Value rec = inPanel->data;
                self->removeCritter(inPanel, false);
                rec.set("slot", 0);
                if (self->newCrit) self->addCritterToUser(self->newCrit);
                if (auto back = data::critters::getCritter(rec, false, tbl())) self->addCritterToUser(back);
            } else {
                // The panel's copy goes; a new creature takes a free slot (in the new yard).
                if (self->newCrit) self->removeCritter(self->newCrit, false);
                if (auto placed = data::critters::getCritter(self->critter->data, false, tbl())) {
                    placed->data.set("slot", 0);
                    self->addCritterToUser(placed);
                }
            }
            self->newCrit = nullptr;
            self->sendHatchEvent(outOfGame);
            self->finishHatch();
        }
        self->panelMarker = Marker{};
        // The panel image is a child of dui and goes with the group, so both pointers are dropped
        // together; overPanel and restGroup test them.
        if (self->dui) self->dui->removeSelf();
        self->dui = nullptr;
        self->drelease = nullptr;
        self->releasing = false;
        data::models::appSession().set("originalBackYardData", Value());
        self->critToRelease = nullptr;
        self->checkForRewards();
    }));
}

// ---- The homelands panel ----

platform::GroupPtr vBackyard::restGroup(const comps::critterPtr& crit) const {
    // Slot kSlots + 1 is no real slot but the mark for the place in the panel, given in
    // createHomelandsDialog. Such a creature belongs in the panel's group, any other in the
    // creatures' group of the row.
    return crit && dui && crit->data["slot"].toInt(0) == kSlots + 1 ? dui : cui;
}

bool vBackyard::overPanel(double sx, double sy) const {
    if (!drelease || !panelInUse()) return false;
    // In the panel's own coordinates its centre is 0, so a panel 300 wide covers x from -150 to
    // 150, edges included.
    auto p = drelease->contentToLocal(sx, sy);
    return std::abs(p.x) <= drelease->width() / 2 && std::abs(p.y) <= drelease->height() / 2;
}

void vBackyard::listenToTouches(const comps::critterPtr& crit) {
    auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
    // The listener hangs on the creature's own display object, so a strong pointer to the creature
    // would keep it alive through itself.
    std::weak_ptr<comps::critter> wc = crit;
    crit->ui->addEventListener("touch", [weak, wc](const Value& e) -> Value {
        auto self = weak.lock();
        auto c = wc.lock();
        if (!self || !c || !c->hitbox) return false;
        // Only the hit box counts; a touch beside the creature goes on to the row.
        auto p = c->hitbox->contentToLocal(e["x"].toNumber(), e["y"].toNumber());
        const bool inside = std::abs(p.x) <= c->hitbox->width() / 2 && std::abs(p.y) <= c->hitbox->height() / 2;
        // Only the start of a touch must be inside. Later phases are passed on wherever they
        // happen, or a drag would stop as soon as the finger left the hit box.
        if (!inside && e["phase"].toString() == "began") return false;
        return self->onCritTouch(e, c);
    });
}

// Opens the panel in one of two forms. From the menu, creatures cannot be picked up and a cancel
// button is added. After a hatch without room there is no cancel button, but the creature in the
// panel can be dragged and exchanged with one in the yards. In both, the panel shows a clone
// (newCrit) while critter stays the real one.
void vBackyard::createHomelandsDialog(bool fromMenu) {
    if (!critter) return;
    auto& as = AS();
    releaseFromMenu = fromMenu;
    hidebuttons();
    if (fromMenu) blockCreaturePickup = true;
    creatureHomelandActive = true;
    if (pinch) pinch->enable();
    if (creatureTasksMenu) creatureTasksMenu->close();

    dui = display::newGroup(group());
    drelease = display::newImage(dui, kPanelImage);
    const double pw = drelease->width();
    drelease->setPosition(as.screen.left + pw / 2, as.content.centerY + as.screen.top / 2);
    const double eb = number("edgeBuffer", 8);
    platform::TextOptions to;
    to.text = L(fromMenu ? "RELEASE_CRITTER_TITLE_NO_DRAG" : "RELEASE_CRITTER_TITLE");
    to.width = pw * 0.83;
    to.font = popups::kit::fontBangoPro();
    to.fontSize = kTitleSize;
    to.align = "center";
    auto title = display::newText(dui, to);
    title->setAnchor(0.5, 0);
    title->setPosition(drelease->x(), as.screen.top + eb + 20);
    title->setFillColor(1, 1, 1);
    releaseTitle = title;

    // The real creature is only made invisible, so cancelling can show it again simply by
    // restoring its alpha.
    critter->ui->setAlpha(0);
    newCrit = critter->clone(dui);
    if (newCrit) {
        // The clone may come with the scale used in the yard; its image is reloaded only when the
        // panel needs another one.
        if (const double scale = kCreatureImageScale * newCrit->def["scale"].toNumber(1); newCrit->imageScale != scale) {
            newCrit->imageScale = scale;
            newCrit->refreshImage();
        }
        newCrit->x = drelease->x();
        newCrit->y = drelease->y() + kPanelCreatureY;
        newCrit->ui->userData().set("ox", newCrit->x);
        newCrit->ui->userData().set("oy", newCrit->y);
        newCrit->ui->userData().set("justHatched", true);
        newCrit->update();
        if (!fromMenu) {
            newCrit->data.set("yard", 1);
            // One past the last real slot, so it cannot collide with a place in the yard.
            // panelMarker below plays the part of a slot marker for it.
            newCrit->data.set("slot", kSlots + 1);
            panelMarker = Marker{};
            panelMarker.x = newCrit->x;
            panelMarker.y = newCrit->y;
            panelMarker.crit = newCrit;
            listenToTouches(newCrit);
        }
    }
    createReleaseText(newCrit);

    auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
    confirmButton = widgets::Button::create(tbl({
        {"defaultFile", "art/global_assets/buttons/btn_ok.png"},
        {"parent", Value(std::static_pointer_cast<platform::Object>(dui))},
        {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
             if (auto self = weak.lock()) self->confirmRelease();
             return {};
         })},
    }));
    if (confirmButton) confirmButton->setPosition(drelease->x(), as.screen.bottom - eb - confirmButton->contentHeight() / 2);
    if (fromMenu) {
        cancelButton = widgets::Button::create(tbl({
            {"defaultFile", "art/global_assets/buttons/btn_no.png"},
            {"parent", Value(std::static_pointer_cast<platform::Object>(dui))},
            {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                 auto self = weak.lock();
                 if (!self) return {};
                 self->hideReleaseDialog();
                 if (self->newCrit) self->newCrit->destroy();
                 self->newCrit = nullptr;
                 if (self->dui) self->dui->removeSelf();
                 self->dui = nullptr;
                 self->drelease = nullptr;
                 self->critToRelease = nullptr;
                 self->blockCreaturePickup = false;
                 if (auto c = self->critter) {
                     // Done before critter is cleared: the creature goes back into the row's
                     // group, visible again, and the sort restores its depth among the others.
                     self->cui->insert(c->ui);
                     c->ui->setAlpha(1);
                     self->depthSort(self->cui);
                 }
                 self->critter = nullptr;
                 if (self->pinch) self->pinch->pinchEnabled = self->numYards() > 1;
                 return {};
             })},
        }));
        if (cancelButton && confirmButton) {
            const double cw = cancelButton->contentWidth(), ow = confirmButton->contentWidth();
            cancelButton->setPosition(as.screen.left + eb + 25 + cw / 2, as.screen.bottom - eb - cancelButton->contentHeight() / 2);
            confirmButton->setX(drelease->x() + pw / 2 - eb - 28 - ow / 2);
            // On the narrow panel those places overlap: the two then stand side by side about
            // its centre, edgeBuffer apart.
            if (cancelButton->x() + cw / 2 + eb > confirmButton->x() - ow / 2) {
                // Example with a panel 300 wide at the left edge, edgeBuffer 8 and both buttons
                // 120 wide: the first places are 93 and 204, and 93 + 60 + 8 = 161 passes 204 - 60
                // = 144. They move to 86 and 214, which leaves the 8 between 146 and 154.
                cancelButton->setX(drelease->x() - eb / 2 - cw / 2);
                confirmButton->setX(drelease->x() + eb / 2 + ow / 2);
            }
        }
    }
    depthSort(cui);
    if (newCrit) {
        newCrit->ui->toFront();
        newCrit->play();
    }
}

void vBackyard::createReleaseText(const comps::critterPtr& crit) {
    if (!dui || !drelease) return;
    const std::string n = nameOf(crit);
    auto ft = util::textBox::createFormattedText(
        tbl({{"text", util::attachParticles((n.empty() ? std::string() : "*" + n + "*") + " " + L("releaseFinalB"))},
             {"parent", Value(std::static_pointer_cast<platform::Object>(dui))},
             {"x", drelease->x()},
             {"y", (releaseTitle ? releaseTitle->y() + releaseTitle->contentHeight() : 0) + 70},
             {"width", drelease->width() * 0.8},
             {"fonts", tbl({{"regular", popups::kit::fontAndes()}, {"bold", popups::kit::fontAndesExtraBold()}})},
             {"fontSize", 30},
             {"fontColor", arr({1, 1, 1})},
             {"align", "center"}}));
    releaseBody = ft ? ft->group() : nullptr;
    if (!releaseBody) return;
    releaseBody->userData().set("formatted", Value(std::static_pointer_cast<platform::Object>(ft)));
    // Below the title, whatever its number of lines.
    if (releaseTitle) {
        // The distance still missing for 24 below the title. With the title ending at 120 and the
        // text starting at 130 the gap is 14 and the text moves down by 14; starting at 150 gives
        // -6 and it stays.
        const double gap = releaseTitle->contentBounds().yMax + 24 - releaseBody->contentBounds().yMin;
        if (gap > 0) releaseBody->translate(0, gap);
    }
}

void vBackyard::updateReleaseDialog(const comps::critterPtr& crit) {
    if (releaseBody) releaseBody->removeSelf();
    releaseBody = nullptr;
    // critter is shown in the panel through its clone, so the text is made from the clone in that
    // case.
    createReleaseText(crit == critter && newCrit ? newCrit : crit);
}

// Only makes the panel invisible and brings the buttons back. The callers remove dui themselves
// afterwards.
void vBackyard::hideReleaseDialog() {
    if (dui) dui->setAlpha(0);
    creatureHomelandActive = false;
    showbuttons();
}

void vBackyard::confirmRelease() {
    // Whoever stands in the panel after an exchange, else the creature the panel was opened for.
    // onReleaseButtonPressed makes the same choice, so the name in the question matches the
    // creature that leaves.
    auto target = critToRelease ? critToRelease : critter;
    const std::string n = nameOf(target == critter && newCrit ? newCrit : target);
    auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
    Value ok = tbl({{"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                        auto self = weak.lock();
                        if (!self || self->destroyed_) return {};
                        // Must come before critToRelease is cleared, since the release reads it to
                        // find its target.
                        self->onReleaseButtonPressed();
                        self->creatureHomelandActive = false;
                        self->critToRelease = nullptr;
                        self->blockCreaturePickup = false;
                        if (self->pinch) self->pinch->pinchEnabled = self->numYards() > 1;
                        return {};
                    })}});
    popups::openTemplate("OkCancel", tbl({{"title", tbl({{"text", util::format(L("CONFIRM_CREATURE_ZOO_TITLE"), platform::Args{Value(n)})}})},
                                          {"body", tbl({{"text", util::format(L("CONFIRM_CREATUTE_ZOO_BODY"), platform::Args{Value(n)})}})},
                                          {"buttons", tbl({{"ok", ok}, {"cancel", tbl()}})}}));
}

// Carries out the confirmed release. Three cases follow: the newly hatched creature leaves, a
// creature chosen from the menu leaves, or one that was exchanged into the panel leaves and the
// new one stays. Afterwards the user or the egg is saved and the panel's state is cleared.
void vBackyard::onReleaseButtonPressed() {
    auto app = game::context();
    auto manager = app ? app->manager : nullptr;
    // An egg here means a hatch is under way; it counts as hatched whichever creature is sent
    // away.
    if (egg) {
        const double now = comps::critter::wallNow();
        Value created = egg->data["originalcreated"].isNumber() ? egg->data["originalcreated"] : egg->data["created"];
        const double outOfGame = now - created.toNumber(now);
        markEggHatched();
        sendHatchEvent(outOfGame);
        Log::info("Setting egg to hatched!");
    }
    auto target = critToRelease ? critToRelease : critter;
    if (app && target) {
        // Counted before anything is removed, so the number still includes creatures that are
        // about to leave the list.
        int count = 0;
        for (const auto& c : critters)
            if (c) ++count;
        app->AT("sendtozoo", tbl({{"creatureType", target->data["id"]}, {"numBackyards", numYards()}, {"numCreatures", count}}));
    }
    if (target == critter && egg) {
        // The new creature itself goes home.
        if (manager) manager->addHatchedEggToEncyclopedia(Value(std::static_pointer_cast<platform::Object>(egg)));
        // The sticker is set only if the creature has not been rewarded and the sticker has no
        // state yet, so an existing state is never overwritten.
        if (user && !critter->data["rewarded"].truthy() && user->getStickerState(critter->getSticker()).isNil())
            user->setStickerState(critter->getSticker(), 2);
        // The egg leaves the house's list, but the object is still needed: it is saved and passed
        // through finishHatch further down.
        if (house) house->removeEggById(tbl({{"id", egg->_id}, {"nodelete", true}, {"reason", "hatched"}}));
        if (newCrit) removeCritter(newCrit, true);
        newCrit = nullptr;
        if (user) user->removeCritterByEggId(critter->data["egg_id"].toString());
        Log::info("Removing newly hatched creature (not yet placed)");
    } else if (target == critter) {
        removeHidingSpot(critter);
        // Reported while the creature still exists, since its egg id and record go along; the
        // branch for an exchanged creature keeps the same order.
        if (manager) manager->critterReleased(critter->data["egg_id"].toString(), critter->data);
        // Two objects go here: the clone in the panel is destroyed, and the real creature is taken
        // out of the yard.
        if (newCrit) newCrit->destroy();
        newCrit = nullptr;
        removeCritter(critter, true);
        Log::info("Removing creature with no new egg");
    } else if (target) {
        if (manager) manager->critterReleased(target->data["egg_id"].toString(), target->data);
        removeCritter(target, true);
        if (egg && newCrit) {
            // The new creature already stands in a yard after the exchange; now it is kept for
            // good.
            removeHidingSpot(newCrit);
            addCritterToUser(newCrit, true);
        }
        Log::info("Removing creature that was placed in the homelands dialog during overflow hatch");
    }
    if (egg) {
        egg->save(true);
        finishHatch();
    } else if (user) {
        user->save(true);
    }
    // Cleared only now, because the branches above compare the target with it.
    critter = nullptr;
    data::models::appSession().set("critter", Value());
    if (panelInUse()) {
        hideReleaseDialog();
        if (dui) dui->removeSelf();
        dui = nullptr;
        drelease = nullptr;
    }
    panelMarker = Marker{};
    newCrit = nullptr;
    releasing = false;
    releaseFromMenu = false;
    data::models::appSession().set("originalBackYardData", Value());
    if (auto a = audio()) a->play("sadviolin", tbl({{"channel", kMusicChannel}}));
}

// ---- Exchanging creatures with the panel ----

void vBackyard::panelExchange(const comps::critterPtr& dragged, const comps::critterPtr& pushed, bool intoPanel) {
    // Seen from the yard: incoming goes from the panel into a yard slot, outgoing from the yard
    // into the panel. Which of the two was dragged depends on the direction of the drag.
    auto incoming = intoPanel ? pushed : dragged;
    auto outgoing = intoPanel ? dragged : pushed;
    incoming->ui->setScale(1, 1);
    outgoing->ui->userData().set("justHatched", true);
    // If the new creature goes into the panel, the one coming back loses the mark; in the other
    // direction the incoming creature keeps its own.
    incoming->ui->userData().set("justHatched", outgoing == newCrit ? Value() : incoming->ui->userData()["justHatched"]);
    if (auto it = std::find(critters.begin(), critters.end(), outgoing); it != critters.end()) {
        critters.erase(it);
        --critcount;
    }
    // critcount must match the list, so a creature that is already in it is neither added nor
    // counted twice.
    if (std::find(critters.begin(), critters.end(), incoming) == critters.end()) {
        critters.push_back(incoming);
        ++critcount;
    }
    // Its reward waits while it stands in the panel.
    for (auto it = rewards.begin(); it != rewards.end();)
        if ((*it)->critter == outgoing) {
            if ((*it)->icon) (*it)->icon->removeSelf();
            it = rewards.erase(it);
        } else {
            ++it;
        }
    if (user) {
        // The saved list follows the exchange at once: the creature in the panel is no longer the
        // user's, the one in the yard is.
        user->removeCritterByEggId(outgoing->data["egg_id"].toString());
        user->addCritter(incoming->data);
    }
    // newCrit is only the clone, so with it in the panel the target is critter. The release code
    // compares with critter to recognise the newly hatched creature and would otherwise take the
    // wrong branch.
    critToRelease = outgoing == newCrit ? critter : outgoing;
    updateReleaseDialog(critToRelease);
}

}  // namespace game::views
