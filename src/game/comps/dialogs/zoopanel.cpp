/*
 * Builds the picking panel, turns touches into picks and hands the confirmed picks over.
 * createBody lays out background, list, slots, entries and collect button in that order, since
 * later steps use sizes and groups made by earlier ones. Touches arrive through onCritTouch from
 * an entry and through onScroll from the list; touchedCrit, shared by both, decides whether a
 * release counts as a tap, which ends in pick or unpick. Those two keep critIndex, chosenCount,
 * the slots and the entries' selectionIndex in step. update shows the collect button from the
 * count, and onButtonPressed opens the confirmation whose OK calls the callback.
 */
#include "game/comps/dialogs/zoopanel.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "platform/core/engine.h"
#include "platform/display/content.h"
#include "game/addons/addonDialog.h"
#include "game/comps/shelf/zooitem.h"
#include "game/data/tuning/balancing.h"
#include "game/data/models/modelHouse.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"

namespace comps {

using platform::arr;
using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

constexpr const char* kWood = "art/global_assets/misc_panels/bg_wood.png";
constexpr const char* kMask = "art/menus/mailbox/bg_mailbox_mask.png";
constexpr const char* kPickEmpty = "art/menus/creatures/homelands/pick_empty.png";
constexpr const char* kPickFull = "art/menus/creatures/homelands/pick_full.png";
constexpr const char* kRemove = "art/menus/bcancel.png";
constexpr const char* kOk = "art/global_assets/buttons/btn_ok.png";

// Bytes above 127 may be negative as plain char, which std::tolower does not allow, so each one
// passes through as unsigned char.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

double zoopanel::topOffset() { return display::content().screenOriginY(); }

// The id is type and personality joined in lower case: "Fire" with "Bold" gives "firebold", while
// "Tutorial" gives plain "tutorial" whatever the personality. The timestamp is put on the finished
// record because addCritters sorts by it.
Value zoopanel::recordOf(const Value& r) {
    const std::string type = lower(r["eggtype"].toString("")), pers = lower(r["personality"].toString(""));
    Value rec = data::models::modelHouse::makeCritterData(
        tbl({{"id", type == "tutorial" ? type : type + pers}, {"egg_id", r["instanceid"]}, {"name", r["name"]}}));
    rec.set("timestamp", r["timestamp"]);
    return rec;
}

void zoopanel::init(const Value& options) {
    name = "zoopanel";
    // Any value but 6 becomes 5, a missing one included, so the layout and the texts have just two
    // cases to tell apart.
    numToReturn = options["numToReturn"].toInt(5) == 6 ? 6 : 5;
    releasedCritters = options["releasedCritters"];
    callback = options["callback"];
    list.clear();
    chosen.clear();
    chosenCount = 0;
    // One entry per slot; 0 stands for empty, which is why list positions count from 1.
    critIndex.assign(static_cast<size_t>(numToReturn), 0);
    touchedCrit = nullptr;
    dialogBase::init(options);
    // The wood panel is larger than the screen: the whole panel is shown smaller.
    if (gui && dw > 0 && dh > 0) {
        auto& as = AS();
        // The smallest factor wins and 1 caps it, so the panel is never enlarged: dw 1200 and dh
        // 800 on a 1024 x 768 screen give 0.8192 and 0.9216, hence k = 0.8192. createBackground
        // sets dw and dh, so this works only once the body is built.
        const double k = std::min({1.0, 0.96 * as.screen.width / dw, 0.96 * as.screen.height / dh});
        gui->setScale(k, k);
    }
}

bool zoopanel::createBody(const Value&) {
    auto& as = AS();
    gui->setPosition(as.content.centerX, (topOffset() + as.content.height) / 2);
    createBackground();
    createScrollView();
    // The same sum as y1 in createScrollView, so the slots start right at the list's lower edge;
    // the two must change together.
    const double slotY0 = bottom + (-250 - topOffset() / 2);
    for (int i = 1; i <= numToReturn; ++i) {
        Slot s;
        s.empty = display::newImage(gui, kPickEmpty);
        const double h = s.empty->height(), w = s.empty->width();
        // The step between slots comes from the picture's height, not its width. With h = 80, five
        // slots sit 108 apart from x = -217.72 to 214.28, and six sit 87 apart from -229.88 to
        // 205.12.
        s.x = numToReturn == 5 ? i * (h + 28) - HORIZONTAL_OFFSET * 4.79 : i * (h + 7) - HORIZONTAL_OFFSET * 4.66;
        s.y = slotY0 + h / 2;
        s.empty->setPosition(s.x, s.y);
        s.full = display::newImage(gui, kPickFull);
        s.full->setPosition(s.x, s.y);
        s.full->setVisible(false);
        // The panel keeps the button in its slot, so the handler holds the panel weakly; a strong
        // pointer would form a cycle and keep both alive. The captured i is the 1-based slot
        // number that unpick expects.
        auto weak = std::weak_ptr<zoopanel>(std::static_pointer_cast<zoopanel>(shared_from_this()));
        auto rb = popups::kit::GameButton::create(tbl({{"defaultFile", kRemove},
                                                       {"onRelease", platform::fn([weak, i](const platform::Args&) -> Value {
                                                            if (auto self = weak.lock()) self->unpick(i);
                                                            return {};
                                                        })}}));
        if (rb) {
            gui->insert(rb);
            rb->setScale(0.3, 0.3);
            rb->setPosition(s.x + 0.4 * w, s.y - 0.4 * h);
            rb->setVisible(false);
            s.removeButton = rb;
        }
        chosen.push_back(s);
    }
    addCritters();
    createZooButtons();
    return true;
}

void zoopanel::createBackground() {
    dbg = display::newImage(gui, kWood);
    dbg->setPosition(0, 0);
    dw = dbg->width();
    dh = dbg->height();
    // The wood picture is centred on the origin of gui, so the edges lie symmetrically around 0,
    // with y growing downwards. The later layout steps are all measured from these four values.
    left = -dw / 2;
    right = dw / 2;
    top = -dh / 2;
    bottom = dh / 2;
    const double sot = 100 + topOffset() / 2;
    const std::string key = numToReturn == 5 ? "PICK_FROM_ZOO_TITLE_FIVE" : "PICK_FROM_ZOO_TITLE_SIX";
    // With no offset the title sits 75 below the panel's top (0.75 * 100); with a top offset of
    // -40, sot is 80 and the title sits 40 below it.
    makeTitleText(L(key), HORIZONTAL_OFFSET, top + sot * (topOffset() != 0 ? 0.5 : 0.75), std::nullopt, 25,
                  platform::Color{1, 1, 1, 1});
}

void zoopanel::createScrollView() {
    // Half the top offset goes to each end of the list: at -40, sot is 80 and sob is -230, so the
    // list starts 20 higher and ends 20 lower than with no offset.
    const double sot = 100 + topOffset() / 2, sob = -250 - topOffset() / 2;
    const double x0 = left + SCROLLVIEW_OFFSET_LEFT, x1 = right + SCROLLVIEW_OFFSET_RIGHT;
    const double y0 = top + sot, y1 = bottom + sob;
    auto weak = std::weak_ptr<zoopanel>(std::static_pointer_cast<zoopanel>(shared_from_this()));
    scrollView = platform::widgets::ScrollView::create(tbl({
        {"left", x0},
        {"top", y0},
        {"width", x1 - x0},
        {"height", y1 - y0},
        {"horizontalScrollDisabled", true},
        {"hideBackground", true},
        {"listener", platform::fn([weak](const platform::Args& a) -> Value {
             auto self = weak.lock();
             return self && !a.empty() ? Value(self->onScroll(a[0])) : Value(false);
         })},
    }));
    if (scrollView) gui->insert(scrollView);
    auto mask = display::newImage(gui, kMask);
    // Anchored at its bottom edge, so the picture ends exactly where the list does.
    mask->setAnchor(0.5, 1);
    mask->setPosition(HORIZONTAL_OFFSET, y1);
    content = platform::Group::create();
    if (scrollView) scrollView->insert(content);
}

void zoopanel::addCritters() {
    std::vector<Value> recs;
    if (releasedCritters.isTable())
        for (size_t i = 1; i <= releasedCritters.table()->arraySize(); ++i) recs.push_back(recordOf(releasedCritters[static_cast<int>(i)]));
    // Newest first. Records with equal timestamps keep the order they came in, and one without a
    // timestamp counts as 0 and sinks to the end.
    std::stable_sort(recs.begin(), recs.end(),
                     [](const Value& a, const Value& b) { return a["timestamp"].toNumber(0) > b["timestamp"].toNumber(0); });
    const double pad = data::balancing::B()["invItemVPad"].toNumber(30);
    double y = 20 + pad;
    auto weak = std::weak_ptr<zoopanel>(std::static_pointer_cast<zoopanel>(shared_from_this()));
    for (const Value& r : recs) {
        auto e = zooitem::create(tbl({{"item", r}, {"parent", Value(std::static_pointer_cast<platform::Object>(content))}, {"x", 20}, {"y", y}}));
        if (!e) continue;
        // The listener hangs on the entry's own ui, so it holds the entry weakly as well as the
        // panel.
        std::weak_ptr<zooitem> we = e;
        e->ui->addEventListener("touch", [weak, we](const Value& ev) -> Value {
            auto self = weak.lock();
            auto entry = we.lock();
            return self && entry ? Value(self->onCritTouch(ev, entry)) : Value(false);
        });
        list.push_back(e);
        // Taken after the push, so the first entry gets 1 and 0 stays free to mean an empty slot.
        // A record whose entry could not be created has already been skipped and uses up no
        // number.
        e->critIndex = static_cast<int>(list.size());
        // The frame is a sibling of the entry inside content, not its child: it scrolls along with
        // it, but update has to fade it separately.
        auto frame = display::newRoundedRect(content, e->ui->x() + 0.757 * e->dw, e->ui->y() + 20, e->dw, e->dh, 10);
        frame->setFillColor(0, 0, 0, 0);
        frame->setStrokeColor(1, 0.85, 0);
        frame->setStrokeWidth(5);
        frame->setVisible(false);
        e->selectionRect = frame;
        e->selectionIndex = 0;
        y += e->dh + pad;
    }
}

void zoopanel::createZooButtons() {
    collectGroup = display::newGroup(gui);
    auto weak = std::weak_ptr<zoopanel>(std::static_pointer_cast<zoopanel>(shared_from_this()));
    auto b = popups::kit::GameButton::create(tbl({{"defaultFile", kOk},
                                                  {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                       if (auto self = weak.lock()) self->onButtonPressed("collect");
                                                       return {};
                                                   })}}));
    if (b) {
        b->key = "collect";
        collectGroup->insert(b);
    }
    const double cw = collectGroup->contentWidth(), ch = collectGroup->contentHeight();
    // Below the pick slots: at its first place it lay over the third slot and its creature.
    double y = bottom + (-85 - topOffset() / 2) - ch / 2;
    if (!chosen.empty() && chosen[0].empty) {
        const double slotsBottom = chosen[0].y + chosen[0].empty->height() / 2;
        // The lower of two places wins. With slots 120 high, a button 60 high and an edge buffer
        // of 8, the first place is bottom - 115 and the slots end at bottom - 130, so y becomes
        // bottom - 130 + 8 + 30 = bottom - 92.
        y = std::max(y, slotsBottom + data::balancing::number("edgeBuffer", 8) + ch / 2);
    }
    // left is -dw / 2 and the two halves of cw cancel out, so x is simply HORIZONTAL_OFFSET.
    collectGroup->setPosition(left + dw / 2 - cw / 2 + HORIZONTAL_OFFSET + cw / 2, y);
    collectGroup->setVisible(false);
}

void zoopanel::pick(const std::shared_ptr<zooitem>& entry) {
    if (!entry || entry->selectionIndex != 0 || chosenCount >= numToReturn) return;
    int slot = 0;
    // Searching from the front lets a slot emptied in the middle be refilled first: with critIndex
    // {4, 0, 7, 0, 0} the next pick goes to slot 2.
    for (int i = 1; i <= numToReturn; ++i)
        if (critIndex[static_cast<size_t>(i - 1)] == 0) {
            slot = i;
            break;
        }
    if (!slot) return;
    Slot& s = chosen[static_cast<size_t>(slot - 1)];
    if (entry->selectionRect) entry->selectionRect->setVisible(true);
    ++chosenCount;
    s.full->setVisible(true);
    if (s.removeButton) s.removeButton->setVisible(true);
    s.empty->setVisible(false);
    const std::string path = zooitem::imagePath(entry->item);
    if (!path.empty()) {
        auto img = display::newImage(gui, path);
        // Fits the picture into 100 x 100 with its proportions kept: 200 x 150 is halved, and 50 x
        // 40 is doubled. The lower bound of 1 prevents a division by zero.
        const double k = std::min(100 / std::max(1.0, img->height()), 100 / std::max(1.0, img->width()));
        img->setScale(k, k);
        img->setPosition(s.x, s.y);
        s.icon = img;
    }
    s.name = entry->item["name"].toString("");
    // The link is stored both ways: unpick finds the entry by its slot number, and the callback
    // gets the list position held in critIndex.
    entry->selectionIndex = slot;
    critIndex[static_cast<size_t>(slot - 1)] = entry->critIndex;
}

void zoopanel::unpick(int slot) {
    // An empty slot is turned away here, so chosenCount drops only for a slot that was really
    // filled and stays equal to the number of non-zero values in critIndex.
    if (slot < 1 || slot > numToReturn || critIndex[static_cast<size_t>(slot - 1)] == 0) return;
    Slot& s = chosen[static_cast<size_t>(slot - 1)];
    s.full->setVisible(false);
    if (s.removeButton) s.removeButton->setVisible(false);
    s.empty->setVisible(true);
    if (s.icon) s.icon->removeSelf();
    s.icon = nullptr;
    s.name.clear();
    for (auto& e : list)
        if (e->selectionIndex == slot) {
            e->selectionIndex = 0;
            if (e->selectionRect) e->selectionRect->setVisible(false);
        }
    critIndex[static_cast<size_t>(slot - 1)] = 0;
    --chosenCount;
}

bool zoopanel::onCritTouch(const Value& event, const std::shared_ptr<zooitem>& entry) {
    const std::string phase = event["phase"].toString();
    if (phase == "began") {
        touchedCrit = entry;
        touchStartY = event["y"].toNumber();
        return false;  // the list may still take the touch over for a scroll
    }
    return onScroll(event);
}

// Serves both the list's listener and the entries' later touch phases. Without a pending
// touchedCrit it does nothing, so a release that arrives by both ways toggles the entry once.
bool zoopanel::onScroll(const Value& event) {
    const std::string phase = event["phase"].toString();
    if (!touchedCrit) return false;
    if (phase == "moved") {
        const double startY = event["yStart"].isNumber() ? event["yStart"].toNumber() : touchStartY;
        // Once past the threshold the touch is a scroll for good, even if the finger returns to
        // its start. From y = 200, a move to 210 may still be a tap, but 211 is not.
        if (std::abs(event["y"].toNumber() - startY) > kScrollThreshold) touchedCrit = nullptr;
        return false;
    }
    if (phase == "ended") {
        // touchedCrit is cleared before the pick, while the local pointer keeps the entry alive
        // for the rest of the call.
        auto e = touchedCrit;
        touchedCrit = nullptr;
        const double startY = event["yStart"].isNumber() ? event["yStart"].toNumber() : touchStartY;
        // Checked again because the last stretch of a drag may come with the release and no
        // "moved" event before it.
        if (std::abs(event["y"].toNumber() - startY) > kScrollThreshold) return false;
        if (e->selectionIndex == 0) pick(e);
        else unpick(e->selectionIndex);
        return true;
    }
    if (phase == "cancelled") touchedCrit = nullptr;
    return false;
}

void zoopanel::update() {
    if (collectGroup) collectGroup->setVisible(chosenCount == numToReturn);
    // Entries scrolled wholly out of the list's window stay clear (alpha 0, so the list keeps its
    // length): drawn clipped, they would still lie under the pick slots and the title.
    if (!scrollView) return;
    const auto w = scrollView->contentBounds();
    for (auto& e : list) {
        if (!e || !e->ui) continue;
        const auto b = e->ui->contentBounds();
        // Touching edges count as outside: for a window from 100 to 400, an entry ending at 100
        // gets alpha 0 and one ending at 101 gets alpha 1. Selection works through setVisible on
        // the frame, so neither setting overwrites the other.
        const double a = b.yMax > w.yMin && b.yMin < w.yMax ? 1 : 0;
        if (e->ui->alpha() != a) e->ui->setAlpha(a);
        if (e->selectionRect && e->selectionRect->alpha() != a) e->selectionRect->setAlpha(a);
    }
}

void zoopanel::onButtonPressed(const std::string& key) {
    if (key != "collect" || closing_ || chosenCount != numToReturn) return;
    platform::Args names;
    // The names go into the text in slot order, not in the order they were picked.
    for (auto& s : chosen) names.push_back(Value(s.name));
    const std::string body = util::format(L(numToReturn == 5 ? "SURE_FROM_ZOO_BODY_FIVE" : "SURE_FROM_ZOO_BODY_SIX"), names);
    auto weak = std::weak_ptr<zoopanel>(std::static_pointer_cast<zoopanel>(shared_from_this()));
    Value ok = tbl({{"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                        auto self = weak.lock();
                        if (!self || self->closing_) return {};
                        // Set before the callback runs, so a second OK, or a collect press from
                        // inside the callback, finds the panel already closing and returns.
                        self->closing_ = true;
                        Value picks = arr();
                        for (int c : self->critIndex) picks.table()->append(Value(c));
                        if (self->callback.isFunction()) self->callback.call({picks});
                        // The timer carries only the id, so it neither keeps the panel alive nor
                        // touches it should it be gone by then.
                        const int64_t id = self->id;
                        platform::engine().timers.performWithDelay(50, [id](const Value&) { addons::addonDialog::closeDialog(Value(static_cast<double>(id))); });
                        return {};
                    })}});
    auto p = popups::openTemplate("OkCancel", tbl({{"title", tbl({{"text", L("SURE_FROM_ZOO_TITLE")}})},
                                                   {"body", tbl({{"text", body}})},
                                                   {"buttons", tbl({{"ok", ok}, {"cancel", tbl()}})}}));
    // Popups wait for open dialogs; this one belongs over the panel.
    if (p && p->parent() == popups::queueLayer()) p->open();
    confirmPopup = p;
}

// The entries are destroyed while the panel's groups still stand; the base takes its own part down
// afterwards.
void zoopanel::teardown() {
    for (auto& e : list) e->destroy();
    list.clear();
    touchedCrit = nullptr;
    dialogBase::teardown();
}

void registerZooPanel() {
    auto& reg = qvl1000::classes();
    // The check makes a repeated call harmless.
    if (!reg.has(zoopanel::kModulePath)) reg.add<zoopanel>(zoopanel::kModulePath);
}

namespace {
// A static object, so the registration function is handed over during program start-up, without a
// call from elsewhere.
const DialogKind kKind(registerZooPanel);
}  // namespace

}  // namespace comps
