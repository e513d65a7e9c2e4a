// The backyard's creature handling: tap, hold and drag, the drop with its swap, the task menu,
// gift tasks and rewards.
#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/utils/InputFocusManager.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/art/palette.h"
#include "game/art/sheets.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/comps/actor/critterBubble.h"
#include "game/comps/shelf/rewardicon.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/data/tuning/balancing.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/uiservices/pinchZoom.h"
#include "game/util/random.h"
#include "game/vfx/flyOutAnimation.h"
#include "game/views/nhood/vBackyard.h"
#include "game/comps/hud/radialmenu.h"
#include "game/widgets/radialmenu.h"
#include "game/views/nhood/backyardCommon.h"

namespace game::views {

using namespace backyardCommon;

using platform::arr;
using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

using data::balancing::number;
// pickUp takes the touch focus under this name and dropSelected gives it back under the same one.
constexpr const char* kFocusName = "vBackyard";

using addons::playSound;

// Without an app context the time is 0, which does not get past ttime, so no hold can complete.
double gameTime() {
    auto app = game::context();
    return app ? app->gtime : 0;
}

}  // namespace

// Turns a screen point into the coordinates of the scrolled row, in which slots and yard creatures
// are placed. toScreen is the way back.
std::pair<double, double> vBackyard::toRow(double sx, double sy) const {
    auto p = cui->contentToLocal(sx, sy);
    return {p.x, p.y};
}

std::pair<double, double> vBackyard::toScreen(double rx, double ry) const {
    auto p = cui->localToContent(rx, ry);
    return {p.x, p.y};
}

// Clearing these also calls off a pending hold, because pickUp does nothing without ctouched and
// tcrit.
void vBackyard::clearTouchedCrit() {
    ctouched = nullptr;
    tcrit = nullptr;
    tcrite = Value();
}

bool vBackyard::onCritTouch(const Value& event, const comps::critterPtr& crit) {
    // During the tap game touches go on to the eggs.
    if (microGameActive) return false;
    const bool tutorialDone = user && user->sess("tutAll") == Value("done");
    // While handling is blocked the touch is swallowed rather than passed on. bumping covers the
    // time in which a pushed creature is still flying to its new slot.
    if (blockCreaturePickup || !bready || !tutorialDone || data::models::appSession()["intutorial"].truthy() || bumping)
        return true;
    // During a drag the listener added by pickUp does the work, so this one stands aside.
    if (selected) return false;
    const std::string phase = event["phase"].toString();
    if (phase == "began") {
        clearTouchedCrit();
        // The bubble's outside-touch close ran on this touch's start, before it reached the creature.
        bubbleClosedByThisTouch = taskBubble && taskBubbleFor == crit && taskBubble->closedBy(event);
        for (auto& r : rewards)
            if (r->critter == crit) {
                // onAwardTouch erases the entry from rewards, which invalidates this loop's
                // iterator, so the break must follow it.
                onAwardTouch(event, r.get());
                break;
            }
        ctouched = crit->ui;
        tcrit = crit;
        tcrite = event;
        // The earliest time for a pick-up. With the default 450 and a game time of 10000, pickUp
        // acts once the time is past 10450.
        ttime = gameTime() + number("CRITTER_HOLD_TIME", 450);
        return true;
    }
    if (phase == "moved") {
        if (!tcrite.isTable()) return false;
        const double dz = number("SCROLL_DEADZONE", 10);
        // Each axis is measured alone from the touch's start. With the default of 10, a finger
        // that went down at 100 may reach 110; at 111 the hold is dropped and the touch is passed
        // on.
        if (std::abs(event["x"].toNumber() - tcrite["x"].toNumber()) > dz ||
            std::abs(event["y"].toNumber() - tcrite["y"].toNumber()) > dz) {
            clearTouchedCrit();
            return false;
        }
        return true;
    }
    if (phase == "ended" || phase == "cancelled") {
        // pickUp clears ctouched, so letting go of a creature that was held does not count as a
        // tap. A cancelled touch does not either.
        const bool tap = ctouched && tcrit == crit && phase == "ended";
        if (tap && !releasing) {
            if (!crit->data["onTask"].truthy()) {
                if (!creatureTasksMenu) openTaskMenu(crit);
            } else {
                // The touch that just closed the bubble from outside does not open it again.
                if (!bubbleClosedByThisTouch) showTaskBubble(crit);
                if (auto app = game::context(); app && app->coind) app->coind->showBank();
            }
        }
        clearTouchedCrit();
        return true;
    }
    return true;
}

// A 25 ms fade to a target; an object already heading there is left alone.
// Markers only fade, so their older fade is cancelled; a creature's other tweens are left running.
static void fadeTo(const platform::DisplayObjectPtr& o, double a, bool cancelOthers = true) {
    if (!o) return;
    Value u = o->userData();
    // The remembered target is compared, because alpha itself lies in between during a fade. A
    // drag calls this for every marker on each move, and without the test the fade would start
    // over each time.
    if (u["fadeTarget"].isNumber() ? u["fadeTarget"].toNumber() == a : o->alpha() == a) return;
    u.set("fadeTarget", a);
    if (cancelOthers) platform::engine().transitions.cancel(o);
    platform::engine().transitions.to(o, {{"alpha", a}}, ms(25));
}

// pickUp calls this with 0 and 1 to show the outlines, and dropSelected with 0 and 0 to hide
// everything again.
void vBackyard::setMarkersAlpha(double glow, double outline) {
    // Slots count from 1 to kSlots, as they do in the creature's record, and index the markers
    // directly.
    for (auto& [yard, markers] : slotCircles)
        for (int s = 1; s <= kSlots; ++s) {
            auto& m = markers[static_cast<size_t>(s)];
            fadeTo(m.glow, glow);
            fadeTo(m.outline, outline);
        }
}

void vBackyard::pickUp() {
    // Waits for the hold to last past ttime. Clearing ctouched below makes it run once for each
    // hold.
    if (!ctouched || !tcrit || selected || gameTime() <= ttime) return;
    if (pinch) pinch->disable();
    ctouched = nullptr;
    selected = tcrit;
    hideSpin();
    auto c = selected;
    c->pause();
    // Scale and place are kept for returnSelected. The stored ox and oy are the resting place from
    // the last drop or flight; without them the present position is used.
    oScale = c->ui->xScale();
    ox = c->ui->userData()["ox"].toNumber(c->x);
    oy = c->ui->userData()["oy"].toNumber(c->y);
    // A creature in the panel has its position in dui's coordinates and the others in the row's,
    // so each needs its own conversion to the screen.
    const bool inPanel = restGroup(c) == dui;
    auto [sx, sy] = inPanel ? std::pair<double, double>{dui->localToContent(c->x, c->y).x, dui->localToContent(c->x, c->y).y}
                            : toScreen(c->x, c->y);
    // The creature moves out of the zoomed group, so it takes over that group's scale to keep its
    // size on screen.
    const double rowScale = inPanel ? 1 : mgui->xScale();
    topGroup->insert(c->ui);
    c->x = sx;
    c->y = sy;
    c->ui->setScale(rowScale, rowScale);
    c->update();
    // The places beside the creature go with it, so eggs cannot choose them during the drag.
    removeHidingSpot(c);
    const double tx = tcrite["x"].toNumber(sx), ty = tcrite["y"].toNumber(sy);
    // The grip is kept, so the creature does not jump under the finger: pressed at 320 with the
    // creature at 300, the difference is 20, and a move to 350 puts it at 330.
    differenceX = tx - c->x;
    differenceY = ty - c->y;
    const double target = number("CRITTER_DRAG_SCALE", 1.25) * rowScale;
    platform::TransitionOptions t;
    t.time = 40;
    platform::engine().transitions.to(c->ui, {{"xScale", target}, {"yScale", target}}, t);
    setMarkersAlpha(0, 1);
    auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
    // The listener's id is stored on the creature so that dropSelected can remove it; left in
    // place, another would be added with each pick-up.
    c->ui->userData().set("dragListener", static_cast<double>(c->ui->addEventListener("touch", [weak](const Value& e) -> Value {
        auto self = weak.lock();
        return self ? Value(self->onSelectedMove(e)) : Value(false);
    })));
    utils::InputFocusManager::setFocus(c->ui, std::nullopt, Value(std::static_pointer_cast<platform::Object>(shared_from_this())), kFocusName);
    keepLoaded = c->data["yard"].toInt(1);
}

bool vBackyard::onSelectedMove(const Value& event) {
    auto c = selected;
    if (!c) return false;
    const std::string phase = event["phase"].toString();
    if (phase == "moved") {
        // During a drag x and y are screen coordinates, so they are converted to the row before
        // being compared with the slots.
        c->x = event["x"].toNumber() - differenceX;
        c->y = event["y"].toNumber() - differenceY;
        c->ui->toFront();
        c->update();
        auto [rx, ry] = toRow(c->x, c->y);
        for (auto& [yard, markers] : slotCircles)
            for (int s = 1; s <= kSlots; ++s) {
                auto& m = markers[static_cast<size_t>(s)];
                if (!m.outline) continue;
                // The marker is the centre of its box: an outline 120 wide reaches 60 to either
                // side, edges included.
                const bool in = std::abs(rx - m.x) <= m.outline->width() / 2 && std::abs(ry - m.y) <= m.outline->height() / 2;
                fadeTo(m.glow, in ? 1 : 0);
                fadeTo(m.outline, in ? 0 : 1);
                // The creature that would be pushed away turns half transparent as a preview of
                // the swap. Its other tweens are left running.
                if (m.crit && m.crit != c) fadeTo(m.crit->ui, in ? 0.5 : 1, false);
            }
        return true;
    }
    // A cancelled touch drops the creature where it is, just as a release does, so the drag cannot
    // be left open.
    if (phase == "ended" || phase == "cancelled") dropSelected(event);
    return true;
}

// Undoes pickUp with the saved scale and place. Hiding spots come back for a creature in the row;
// one resting in the panel has none.
void vBackyard::returnSelected(const comps::critterPtr& c) {
    restGroup(c)->insert(c->ui);
    c->ui->setScale(oScale, oScale);
    c->x = ox;
    c->y = oy;
    c->update();
    if (restGroup(c) == cui) addCritterHidingSpots(c);
}

void vBackyard::dropSelected(const Value& event) {
    auto c = selected;
    setMarkersAlpha(0, 0);
    utils::InputFocusManager::clearFocus(Value(std::static_pointer_cast<platform::Object>(shared_from_this())), kFocusName);
    // The pick-up's scaling may still be running and would overwrite the scale set below.
    platform::engine().transitions.cancel(c->ui);
    if (Value id = c->ui->userData()["dragListener"]; id.isNumber())
        c->ui->removeEventListener(static_cast<platform::ListenerId>(id.toNumber()));
    // Cleared before the drop is worked out, so touches reach onCritTouch again; c keeps the
    // creature for the rest.
    selected = nullptr;
    // The target: the first slot of each yard holding the creature; a later yard wins.
    auto [rx, ry] = toRow(c->x, c->y);
    int ty = 0, ts = 0;
    for (auto& [yard, markers] : slotCircles)
        for (int s = 1; s <= kSlots; ++s) {
            auto& m = markers[static_cast<size_t>(s)];
            if (!m.outline) continue;
            if (std::abs(rx - m.x) <= m.outline->width() / 2 && std::abs(ry - m.y) <= m.outline->height() / 2) {
                ty = yard;
                ts = s;
                break;
            }
        }
    // Over the homelands panel (the finger decides) the target is the panel's place.
    const bool toPanel = panelInUse() && !releaseFromMenu && overPanel(event["x"].toNumber(), event["y"].toNumber());
    if (toPanel) {
        // The panel's place is recorded as yard 1 with the slot after the last ordinary one.
        ty = 1;
        ts = kSlots + 1;
    }
    const int oyard = c->data["yard"].toInt(1), oslot = c->data["slot"].toInt(1);
    const bool fromPanel = oslot == kSlots + 1;
    // A drop outside all slots, during loading, or from the panel back to the panel changes
    // nothing and returns the creature.
    if (!ty || loadingCritters || (toPanel && fromPanel)) {
        returnSelected(c);
    } else {
        Marker* target = marker(ty, ts);
        Marker* origin = marker(oyard, oslot);
        // Dropping a creature on its own slot pushes nobody.
        comps::critterPtr pushed = target && target->crit != c ? target->crit : nullptr;
        // In a yard the creature stays where it was let go inside the slot; in the panel it goes
        // to the fixed place.
        const double dropX = toPanel ? panelMarker.x : rx, dropY = toPanel ? panelMarker.y : ry;
        (toPanel ? dui : cui)->insert(c->ui);
        c->data.set("yard", ty);
        c->data.set("slot", ts);
        c->ui->setScale(1, 1);
        c->x = dropX;
        c->y = dropY;
        c->ui->userData().set("ox", dropX);
        c->ui->userData().set("oy", dropY);
        // The place is stored relative to the slot: dropped at 340 in a slot at 300, the x offset
        // is 40.
        c->data.set("offset", toPanel ? tbl({{"x", 0}, {"y", 0}}) : tbl({{"x", rx - target->x}, {"y", ry - target->y}}));
        c->update();
        depthSort(cui);
        if (!toPanel) addCritterHidingSpots(c);
        if (pushed) {
            // The pushed creature's spots go now, while it still stands at its old place;
            // flyPushed adds new ones where it lands.
            removeHidingSpot(pushed);
            pushed->data.set("yard", oyard);
            pushed->data.set("slot", oslot);
            // A preview fade or other tween still running would compete with the coming flight.
            platform::engine().transitions.cancel(pushed->ui);
        }
        double backX = ox, backY = oy;
        if ((toPanel || fromPanel) && pushed) {
            panelExchange(c, pushed, toPanel);
            // The pushed creature changes group at the same place on screen.
            auto from = pushed->ui->parent();
            auto to = toPanel ? cui : dui;
            if (from) {
                // Goes from the old group's coordinates to the screen and from there into the new
                // group's.
                auto p = from->localToContent(pushed->x, pushed->y);
                auto q = to->contentToLocal(p.x, p.y);
                pushed->x = q.x;
                pushed->y = q.y;
            }
            to->insert(pushed->ui);
            pushed->update();
            // The dragged creature came from the panel, so the pushed one takes the panel's place.
            if (fromPanel) {
                backX = panelMarker.x;
                backY = panelMarker.y;
            }
        } else if (ty != oyard && user) {
            // On a change of yard both records are removed by egg id and added again, after their
            // yard values were changed. Within one yard the dirty mark below is enough.
            user->removeCritterByEggId(c->data["egg_id"].toString());
            user->addCritter(c->data);
            if (pushed) {
                user->removeCritterByEggId(pushed->data["egg_id"].toString());
                user->addCritter(pushed->data);
            }
        }
        if (user) user->dirty = true;
        // Exchange the markers' creatures.
        if (origin && origin != target) origin->crit = pushed;
        target->crit = c;
        if (pushed) flyPushed(pushed, backX, backY);
        if (!toPanel) platform::runtime().dispatchEvent(tbl({{"name", "evtCritterRepositioned"}}));
    }
    // Ends the pause from pickUp, whether the creature moved or went back. The zoom is given back
    // here too.
    c->play();
    keepLoaded.reset();
    if (pinch) pinch->enable();
    // Its reward icon follows it.
    for (auto& r : rewards)
        if (r->critter == c) placeRewardIcon(*r);
}

void vBackyard::flyPushed(const comps::critterPtr& pushed, double toX, double toY) {
    const double d = std::hypot(toX - pushed->x, toY - pushed->y);
    platform::TransitionOptions t;
    // The flight time follows the distance up to a limit. With the defaults, 240 units take 200
    // ms, while 600 would take 500 and are cut to 400.
    t.time = std::min(number("CRITTER_MOVE_MAX_TIME", 400), d / number("CRITTER_MOVE_SPEED", 1200) * 1000);
    bumping = true;
    pushed->ui->setAlpha(1);
    pushed->data.set("offset", tbl({{"x", 0}, {"y", 0}}));
    pushed->ui->toFront();
    // The icon does not travel with the creature: it fades out now, and is placed again and faded
    // in on landing.
    for (auto& r : rewards)
        if (r->critter == pushed) platform::engine().transitions.to(r->icon, {{"alpha", 0}}, ms(25));
    auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
    std::weak_ptr<comps::critter> wc = pushed;
    t.onComplete = [weak, wc](const platform::TweenablePtr&) {
        auto self = weak.lock();
        auto c = wc.lock();
        if (!self) return;
        // Released before the creature is checked, or a creature gone during the flight would
        // leave all touches blocked.
        self->bumping = false;
        if (!c) return;
        // The tween moved the picture alone, so the creature's own position and its resting place
        // are taken from it here.
        c->x = c->ui->x();
        c->y = c->ui->y();
        c->ui->userData().set("ox", c->x);
        c->ui->userData().set("oy", c->y);
        for (auto& r : self->rewards)
            if (r->critter == c) {
                self->placeRewardIcon(*r);
                platform::engine().transitions.to(r->icon, {{"alpha", 1}}, ms(25));
            }
        // A creature that landed in the panel offers no hiding places in the yard.
        if (c->data["slot"].toInt(0) != kSlots + 1) self->addCritterHidingSpots(c);
        self->depthSort(self->cui);
    };
    platform::engine().transitions.to(pushed->ui, {{"x", toX}, {"y", toY}, {"xScale", 1}, {"yScale", 1}}, t);
}

// ---- Task menu, gift task and bubble ----

void vBackyard::openTaskMenu(const comps::critterPtr& crit) {
    auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
    std::weak_ptr<comps::critter> wc = crit;
    creatureTasksMenu = widgets::radialmenu::create(data::radialmenu::describe()["creatureTasks"]);
    if (!creatureTasksMenu) return;
    // Wraps a menu action so that it runs only if both the view and the creature still exist. The
    // menu itself keeps neither alive.
    auto act = [weak, wc](std::function<void(vBackyard&, const comps::critterPtr&)> fn) {
        return [weak, wc, fn] {
            auto self = weak.lock();
            auto c = wc.lock();
            if (self && c) fn(*self, c);
        };
    };
    data::radialmenu::setCallBack(*creatureTasksMenu, "creatureInfo", act([](vBackyard& s, const comps::critterPtr& c) {
        if (auto app = game::context()) {
            // Scroll and zoom are stored before the view is left, while mgui still holds them.
            data::models::appSession().set("yardStart", tbl({{"x", s.mgui->x()}, {"y", s.mgui->y()}, {"scale", s.mgui->xScale()}}));
            // Takes along the record rather than the creature, which may be gone with this view
            // when loading calls back.
            app->showLoad([rec = c->data] {
                if (auto a = game::context()) a->gotoView("views.vCreatureHatchedDetails", tbl({{"critterdata", rec}}));
            });
        }
    }));
    data::radialmenu::setCallBack(*creatureTasksMenu, "creatureGift", act([](vBackyard& s, const comps::critterPtr& c) {
        s.creatureGift(c);
        if (s.creatureTasksMenu) s.creatureTasksMenu->close();
    }));
    data::radialmenu::setCallBack(*creatureTasksMenu, "creatureHomeland", act([](vBackyard& s, const comps::critterPtr& c) {
        if (s.releasing || s.panelInUse()) return;
        s.critter = c;
        c->ui->setAlpha(1);
        s.createHomelandsDialog(true);
        // Centres the creature but stops at the last yard. With three yards of 1000, a half width
        // of 500 and a creature at 2900, centring asks for -2400 and the limit gives -2000.
        s.scrollToPosition(std::max(-c->x + AS().w50, -(s.numYards() - 1) * s.W));
        s.critToRelease = c;
    }));
    // Attached to one item alone, so the clean-up is not started again for each button.
    if (auto* first = creatureTasksMenu->item("creatureInfo"))
        first->onClose = platform::fn([weak](const platform::Args&) -> Value {
            // Forgotten 200 ms after it closes, so the next tap can open a new one.
            if (auto self = weak.lock())
                self->timers_.push_back(platform::engine().timers.performWithDelay(200, [weak](const Value&) {
                    if (auto s = weak.lock()) {
                        s->clearTouchedCrit();
                        // Discarded, scrim and all, so nothing of it catches touches.
                        if (auto m = s->creatureTasksMenu) {
                            if (m->scrim) m->scrim->removeSelf();
                            if (m->group) m->group->removeSelf();
                        }
                        s->creatureTasksMenu = nullptr;
                    }
                }));
            return {};
        });
    critterRadialGroup->setPosition(crit->x + crit->hitbox->x(), crit->y + crit->hitbox->y());
    critterRadialGroup->insert(creatureTasksMenu->group);
    critterRadialGroup->toFront();
    // Must come after the group is inserted, because it measures on screen, and before open(),
    // because it works from the folded buttons.
    keepTaskMenuClear();
    creatureTasksMenu->open();
}

// The shelf menu's button is drawn over the row: a task button opened under it would lose its taps
// to the shelf, so the menu's origin moves down until every opened button is clear of it.
void vBackyard::keepTaskMenuClear() {
    auto app = game::context();
    auto menu = creatureTasksMenu;
    auto parent = critterRadialGroup ? critterRadialGroup->parent() : nullptr;
    if (!app || !app->shelf || !app->shelf->hamburger || !menu || !menu->group || !parent) return;
    const platform::DisplayObjectPtr btn = app->shelf->hamburger;
    // A shelf button that is not shown needs no room.
    if (!btn->isVisible() || !app->shelf->isVisible() || !app->shelf->button->isVisible()) return;
    const platform::Bounds shelfBox = btn->contentBounds();
    if (shelfBox.empty()) return;
    constexpr double kGap = 6;
    double down = 0;
    for (const auto& it : menu->items) {
        if (!it.object) continue;
        auto [x, y] = widgets::radialmenu::slotPosition(menu->startAngle, menu->endAngle, menu->maxChildIndex, it.index, menu->radius);
        const auto at = menu->group->localToContent(x, y);
        // Its box where it opens: the folded box moved by the way from its place to its slot.
        const auto from = it.object->localToContent(0, 0);
        const double dx = at.x - from.x, dy = at.y - from.y;
        platform::Bounds b = it.object->contentBounds();
        b = platform::Bounds::box(b.xMin + dx, b.yMin + dy, b.xMax + dx, b.yMax + dy);
        // The boxes count as meeting when they overlap or come closer than the gap on both axes.
        const bool meets = b.xMin < shelfBox.xMax + kGap && b.xMax > shelfBox.xMin - kGap && b.yMin < shelfBox.yMax + kGap &&
                           b.yMax > shelfBox.yMin - kGap;
        // The largest shift any button needs wins. With the shelf's lower edge at 100 and a
        // button's top at 80, that is 100 + 6 - 80 = 26.
        if (meets) down = std::max(down, shelfBox.yMax + kGap - b.yMin);
    }
    if (down <= 0) return;
    const auto here = critterRadialGroup->localToContent(0, 0);
    // The shift is measured on screen, so it is applied there and converted back; added directly
    // to the group's position it would be wrong under zoom.
    const auto moved = parent->contentToLocal(here.x, here.y + down);
    critterRadialGroup->setPosition(moved.x, moved.y);
}

void vBackyard::creatureGift(const comps::critterPtr& crit) {
    if (auto app = game::context()) app->AT("sendcreature", tbl({{"creatureType", crit->data["id"]}}));
    platform::runtime().dispatchEvent(tbl({{"name", "evtCritterSentForGift"}}));
    // Stores the end of the task, not its length: started at 1000000 with the default of 7200, it
    // ends at 1007200. addReward compares this value with the same clock.
    crit->data.set("timestamp", comps::critter::wallNow() + crit->def["update"].toNumber(7200));
    crit->data.set("onTask", true);
    if (user) user->dirty = true;
    updateHidingSpot(crit);
    std::weak_ptr<comps::critter> wc = crit;
    platform::TransitionOptions t;
    t.time = kFadeMs;
    // The picture is exchanged at the end of the fade, while it cannot be seen, and then shown
    // again.
    t.onComplete = [wc](const platform::TweenablePtr&) {
        if (auto c = wc.lock()) {
            c->getCutout();
            c->ui->setAlpha(1);
        }
    };
    platform::engine().transitions.to(crit->ui, {{"alpha", 0}}, t);
}

void vBackyard::showTaskBubble(const comps::critterPtr& crit) {
    // There is one bubble at a time. It is kept for further taps on the same creature and replaced
    // for another one.
    if (taskBubble && taskBubbleFor != crit) {
        taskBubble->group->removeSelf();
        taskBubble = nullptr;
    }
    const double bx = crit->x + crit->hitbox->x();
    const double by = crit->y + crit->hitbox->y() - crit->hitbox->height() / 2;
    if (!taskBubble) {
        comps::critterBubble::Options o;
        o.parent = cui;
        o.name = crit->data["name"].toString();
        o.endTime = crit->data["timestamp"].toNumber();
        o.x = bx;
        o.y = by;
        o.target = tbl({{"x", bx}, {"y", by}});
        auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
        std::weak_ptr<comps::critter> wc = crit;
        o.onPurchase = [weak, wc] {
            auto self = weak.lock();
            auto c = wc.lock();
            if (!self || !c) return;
            // The bubble fades itself out and stays with the creature for its later tasks.
            c->data.set("timestamp", comps::critter::wallNow());
            self->addReward(c);
        };
        o.analytics = [](const std::string& key, const Value& fields) {
            if (auto app = game::context()) app->AT(key, fields);
        };
        taskBubble = comps::critterBubble::create(o);
        taskBubbleFor = crit;
        if (!taskBubble) return;
        taskBubble->group->userData().set("ignoreSort", true);
        // Sits on the hit box, but never above the top of the screen.
        const double top = cui->contentToLocal(0, AS().screen.top).y;
        const double h = taskBubble->group->contentHeight();
        taskBubble->group->setPosition(bx, std::max(by - h / 2, top + h / 2));
    } else {
        taskBubble->updateTime(crit->data["timestamp"].toNumber());
        taskBubble->group->setPosition(bx, by);
    }
    taskBubble->group->toFront();
    taskBubble->fadeIn();
}

// ---- Rewards ----

void vBackyard::placeRewardIcon(Reward& r) {
    auto c = r.critter;
    if (!c || !c->hitbox || !r.icon) return;
    const double x = c->x + c->hitbox->x();
    double y = c->y + c->hitbox->y() - c->hitbox->height() / 2 - r.icon->contentHeight() / 2;
    // Above the creature's whole picture, which takes taps too, not only above its hit box.
    if (c->ui && cui) {
        const auto b = c->ui->contentBounds();
        // Takes the higher of the two places, the smaller y. The picture's bounds are in screen
        // coordinates and must be converted to the row first.
        if (!b.empty()) y = std::min(y, cui->contentToLocal(b.xMin, b.yMin).y - r.icon->contentHeight() / 2);
    }
    // Its bob down stops at the creature's top.
    y -= kRewardBob;
    r.icon->setPosition(x, y);
    r.oy = y;
}

void vBackyard::addReward(const comps::critterPtr& crit, bool skipSort) {
    if (visiting || !crit || !crit->data.isTable() || crit->ui->userData()["justHatched"].truthy()) return;
    // A creature shows one reward at a time, so repeated calls add nothing.
    for (auto& r : rewards)
        if (r->critter == crit) return;
    Value rec = crit->data;
    if (rec["onTask"].truthy()) {
        Value ts = rec["timestamp"];
        // A task with no end time, or one still to come, gives no reward yet.
        if (!ts.isNumber() || ts.toNumber() > comps::critter::wallNow()) return;
        // The task is over: the record is opened for a new reward first, then the hit box, picture
        // and hiding spots are brought back from their on-task state.
        rec.set("rewarded", false);
        rec.set("onTask", false);
        rec.set("canReward", true);
        if (user) user->dirty = true;
        crit->resetHitbox();
        crit->refreshImage();
        updateHidingSpot(crit);
        platform::engine().transitions.to(crit->ui, {{"alpha", 1}}, ms(kFadeMs));
        crit->play();
    }
    if (rec["rewarded"].truthy()) return;
    const std::string kind = crit->getRewardType(user.get());
    // A sticker needs no finished task; every other kind needs canReward, which is set above when
    // a task ends.
    if (kind != "sticker" && !rec["canReward"].truthy()) return;
    rec.set("reward", kind);
    auto r = std::make_unique<Reward>();
    r->critter = crit;
    if (kind == "sticker") {
        r->sticker = true;
        Value st = crit->getSticker();
        // The sticker picture: the creature's still drawn small on a round card.
        auto g = display::newGroup(cui);
        auto disc = display::newCircle(g, 0, 0, number("BACKYARD_STICKER_DIAMETER", 90) / 2);
        disc->setFillColor(1, 0.992, 0.969);
        disc->setStrokeColor(art::kInk);
        disc->setStrokeWidth(4);
        auto pic = display::newImageRect(g, "art/critters/" + crit->def["img"].toString() + ".png",
                                         number("BACKYARD_STICKER_DIAMETER", 90) * 0.8, number("BACKYARD_STICKER_DIAMETER", 90) * 0.8);
        (void)pic;
        r->icon = g;
        // The sticker goes to state 1 when it is offered here and to state 2 when onAwardTouch
        // collects it.
        if (user) user->setStickerState(st, 1);
    } else {
        Value rw = crit->getReward(kind);
        r->item = rw["item"].toString();
        r->quantity = rw["quantity"].toNumber(1);
        auto icon = comps::rewardicon::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(cui))},
                                                   {"item", r->item},
                                                   {"quantity", r->quantity},
                                                   {"background", false}}));
        // The reward holds on to the icon object as well as its picture, so both last as long as
        // the entry.
        r->holder = icon;
        r->icon = icon ? icon->ui : nullptr;
        if (r->icon) r->icon->setScale(0.5, 0.5);
    }
    // Without a picture nothing could be tapped, so the entry is dropped before it is listed.
    if (!r->icon) return;
    r->icon->userData().set("isgift", true);
    r->rd = static_cast<int>(util::random(1, 500));
    r->wd = static_cast<int>(util::random(-12, 12));
    placeRewardIcon(*r);
    Reward* raw = r.get();
    auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
    // The pointer may be out of date when a late touch arrives. onAwardTouch first looks for it in
    // the list and does not follow it if it is missing.
    r->icon->addEventListener("touch", [weak, raw](const Value& e) -> Value {
        auto self = weak.lock();
        return self ? Value(self->onAwardTouch(e, raw)) : Value(false);
    });
    crit->ui->userData().set("showingreward", true);
    rewards.push_back(std::move(r));
    if (!skipSort) depthSort(cui);
    raw->icon->setAlpha(0);
    platform::engine().transitions.to(raw->icon, {{"alpha", 1}}, ms(kFadeMs));
}

bool vBackyard::onAwardTouch(const Value& event, Reward* reward) {
    auto it = std::find_if(rewards.begin(), rewards.end(), [&](const auto& r) { return r.get() == reward; });
    if (it == rewards.end()) return true;  // collected already
    const std::string phase = event["phase"].toString();
    // The start or the end of a touch collects, whichever comes first; other phases are swallowed.
    if (phase != "began" && phase != "ended") return true;
    // Taken out of the list before anything is paid, so the end of the same touch finds no entry
    // and cannot pay twice.
    std::unique_ptr<Reward> r = std::move(*it);
    rewards.erase(it);
    auto c = r->critter;
    if (r->sticker) {
        if (user) user->setStickerState(c->getSticker(), 2);
        playSound("gift_collected");
        r->icon->removeSelf();
    } else {
        // Coins go to the house and everything else to the user's items.
        if (r->item == "coins") {
            if (house) house->adjustCoins(tbl({{"coins", r->quantity}}));
        } else if (user) {
            user->giveItems(platform::arr({tbl({{"item", r->item}, {"quantity", r->quantity}})}));
        }
        playSound("gift_collected");
        vfx::flyOutAnimation::Options fo;
        fo.displayObject = r->icon;
        fo.startDelay = 1;
        fo.xDelta = 0;
        fo.yTarget = r->icon->y() + 50;
        fo.scaleTarget = 0.5;
        // The animation removes the icon when it is done, so unlike the sticker's picture it is
        // not removed here.
        fo.removeSelf = true;
        vfx::flyOutAnimation::Play(fo);
    }
    c->data.set("reward", Value());
    // This keeps addReward from offering the reward again until the next finished task resets it.
    c->data.set("rewarded", true);
    c->data.set("canReward", false);
    c->ui->userData().set("showingreward", false);
    if (house) house->dirty = true;
    if (user && !releasing) user->dirty = true;
    if (user) user->save();
    // The gift as the badges read it: a sticker's carries `sticker`, every gift its creature.
    Value gift = tbl({{"item", r->item}, {"quantity", r->quantity}, {"critter", c ? c->data : Value()}});
    if (r->sticker) gift.set("sticker", true);
    // Sent last, when the reward has been handed over and the creature's record changed, so
    // listeners find the new state.
    platform::runtime().dispatchEvent(tbl({{"name", "newrewardtouched"}, {"reward", gift}, {"item", r->item}, {"quantity", r->quantity}, {"sticker", r->sticker}}));
    return true;
}

}  // namespace game::views
