/*
 * Lets the player drag, turn and scale one selected item, keeping the edit in a working copy until
 * the item is let go. setTarget copies the entry into state, replaces positions 2 to 5 with what
 * the visual shows and builds a faded highlight; the edit methods then change the visual, and
 * refresh makes the highlight follow. Drags and arrow turns go into state at once, while pinch
 * scaling and turning reach it through applyScale and applyRotation. writeEntry turns state back
 * into relative values when the selection changes or the box is torn down.
 */
#include "game/comps/shelf/editSelectBox.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/utils/InputFocusManager.h"
#include "game/data/items/clothslotspots.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelOwner.h"
#include "game/util/numbers.h"
#include "platform/core/engine.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace display = platform::display;
namespace focus = utils::InputFocusManager;

namespace {
using data::models::tuning;
using util::num;
// Copies the top level of a 1-based list, so that setting positions in the copy leaves the source
// alone. Anything that is not a table gives an empty list.
Value copyList(const Value& list) {
    Value out = platform::arr({});
    if (list.isTable())
        for (size_t i = 1; i <= list.length(); ++i) out.set(static_cast<int>(i), list[static_cast<int>(i)]);
    return out;
}
// A definition may hold a list of slots or a single one; the first of a list is the one used.
Value firstSlot(const Value& slots) { return slots.isTable() ? slots[1] : slots; }
}  // namespace

void editSelectBox::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    auto g = group();
    g->name = "editSelectBox";
    if (auto actor = options["actor"].as<zaririactor>()) {
        std::weak_ptr<zaririactor> wa = actor;
        isWithin = [wa](double x, double y, double r) {
            // A weak hold on the actor; once it is gone the point is passed back as inside, and
            // drags are no longer limited.
            Within w;
            if (auto a = wa.lock()) {
                auto in = a->isWithin(x, y, r);
                w.inside = in.inside;
                w.x = in.x;
                w.y = in.y;
            } else {
                w.x = x;
                w.y = y;
            }
            return w;
        };
    }
    auto& as = AS();
    // Invisible but still hit by touches, so a drag can start anywhere on the screen and not just
    // on the item.
    auto rect = display::newRect(g, as.content.centerX, as.content.centerY, as.screen.width, as.screen.height);
    rect->setVisible(false);
    rect->setHitTestable(true);
    rect->name = "dragSurface";
    std::weak_ptr<editSelectBox> weak = std::static_pointer_cast<editSelectBox>(shared_from_this());
    rect->addEventListener("touch", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        // A true result comes from the "began" of a touch while an item is selected; the other
        // phases hand back an empty value.
        return s && s->onCenterTouch(e) ? Value(true) : Value();
    });
    surface = rect;
    if (Value on = data::models::tuningValue("enableRotateArrows"); on.truthy()) {
        for (bool left : {true, false}) {
            // Held, an arrow turns the item again after the repeat delay and then every tick.
            auto b = qvl1000::qvImageButton::create(tbl({{"img", kArrow},
                                                         {"hflip", !left},
                                                         {"repeatable", true},
                                                         {"rdelay", tuning("repeatrotateRepeatDelay", 400)},
                                                         {"rtick", tuning("rotateRepeatTick", 120)},
                                                         {"parent", Value(std::static_pointer_cast<platform::Object>(g))}}));
            b->ui->setVisible(false);
            // A click turns the item one step through onRotate, which reports "focused";
            // "clickend" reports "done".
            b->ui->addEventListener("click", [weak, left](const Value&) -> Value {
                if (auto s = weak.lock()) s->onRotate(left);
                return true;
            });
            b->ui->addEventListener("clickend", [weak](const Value&) -> Value {
                if (auto s = weak.lock()) s->dispatch("done");
                return true;
            });
            (left ? rleft : rright) = b;
        }
    }
}

void editSelectBox::dispatch(const char* type) {
    if (auto g = group()) g->dispatchEvent(tbl({{"name", "editboxevent"}, {"type", type}}));
}

// Turns displayed values into stored ones by taking off the slot spot and the item's own offsets.
// With fx 100 and dx 5, a displayed x of 130 is stored as 25; a displayed scale of 1.2 for an item
// of scale 0.8 is stored as 1.5. Items that are not freely placed get a plain copy. A missing or
// zero item scale counts as 1, which keeps the division defined.
Value editSelectBox::entryFor(const Value& st, const Value& def, bool freePlaced) {
    Value out = copyList(st);
    if (!freePlaced) return out;
    const Value slot = clothslotspots::getMSlot(firstSlot(def["slots"]));
    const double fx = num(slot["fx"]), fy = num(slot["fy"]);
    const double itemScale = num(def["scale"], 1) != 0 ? num(def["scale"], 1) : 1;
    out.set(2, num(st[2]) - (fx + num(def["dx"])));
    out.set(3, num(st[3]) - (fy + num(def["dy"])));
    out.set(4, num(st[4]) - num(def["rot"]));
    out.set(5, num(st[5], 1) / itemScale);
    return out;
}

void editSelectBox::writeEntry() {
    if (!titem || !target || !state.isTable()) return;
    Value entry = titem->params["_state"];
    if (!entry.isTable()) return;
    Value values = entryFor(state, tdef, editable);
    // Positions 2 to 5 are replaced in the entry's own table; the other positions keep their
    // values.
    for (int i = 2; i <= 5; ++i) entry.set(i, values[i]);
}

void editSelectBox::setTarget(const InventoryItemPtr& icon) {
    // The old edit has to be written before the fields below change, because writeEntry reads
    // titem, target, tdef, state and editable. Selecting the same icon again writes nothing; its
    // state is rebuilt from the visual, which already shows the edit.
    if (titem && icon != titem) writeEntry();
    if (icgrp) icgrp->removeSelf();
    icgrp = nullptr;
    for (auto& b : {rleft, rright})
        if (b) b->ui->setVisible(false);
    titem = icon;
    target = icon ? icon->params["_vis"].as<platform::DisplayObject>() : nullptr;
    tdef = icon && icon->item ? icon->item->def : Value();
    pdat = icon ? icon->params["_pdat"] : Value();
    editable = false;
    state = platform::arr({});
    startrot.reset();
    if (icon && target) {
        // One of the three flags is enough to make the item freely placed.
        editable = tdef["free"].truthy() || pdat["mslot"]["free"].truthy() || pdat["free"].truthy();
        // A copy, so that edits stay out of the real entry until writeEntry runs.
        state = copyList(icon->params["_state"]);
        state.set(2, target->x());
        state.set(3, target->y());
        state.set(4, target->rotation());
        state.set(5, target->xScale());
        icgrp = display::newGroup(group());
        icgrp->name = "highlight";
        if (icon->item) icon->item->getIcon(icgrp, false);
        icgrp->setAlpha(0);
        platform::TransitionOptions o;
        o.time = 200;
        platform::engine().transitions.to(icgrp, {{"alpha", tuning("selectedItemOverAlpha", 0.7)}}, o);
        offrot = num(pdat["rot"]);
        oscale = target->xScale();
        updateTargetGlobalScale();
        if (editable && rleft && rright) {
            rleft->ui->setVisible(true);
            rright->ui->setVisible(true);
            // Asks the refresh below to place the arrows.
            placearrows = true;
        }
    }
    refresh();
}

// Multiplies the scales from the item up to the root. An item at 0.5 in a parent at 2 in a group
// at 1.5 gives gscalex 1.5 and gparentscalex 3. The first sizes the highlight and the second
// converts finger movement, so this must run again whenever the item's scale changes.
void editSelectBox::updateTargetGlobalScale() {
    if (!target) return;
    gscalex = gscaley = 1;
    for (const platform::DisplayObject* o = target.get(); o; o = o->parent().get()) {
        gscalex *= o->xScale();
        gscaley *= o->yScale();
    }
    gparentscalex = target->xScale() != 0 ? gscalex / target->xScale() : 1;
    gparentscaley = target->yScale() != 0 ? gscaley / target->yScale() : 1;
}

// The highlight lives in the box's group and not beside the item, so it needs the item's full
// scale and a position converted through content coordinates.
void editSelectBox::refresh() {
    if (!target || !icgrp) return;
    icgrp->setScale(gscalex, gscaley);
    auto p = target->localToContent(0, 0);
    auto local = group()->contentToLocal(p.x, p.y);
    icgrp->setPosition(local.x, local.y);
    icgrp->setRotation(target->rotation() - offrot);
    // The arrows are placed on request and not at each refresh, so they stay put under the finger
    // while the item is turned or scaled.
    if (placearrows && rleft && rright) {
        const auto b = icgrp->boundsInParent();
        const double w = b.width() / 2, h = b.height() / 2;
        const double mx = rleft->ui->width() * 0.35, my = rleft->ui->height() * 0.35;
        auto& as = AS();
        // The arrows sit beside the highlight's upper corners but are kept on screen. With a width
        // of 1000 and an arrow 80 wide, the right one goes no further than x = 950.
        rleft->ui->setPosition(std::max(icgrp->x() - w - mx, as.w30 + 15), icgrp->y() - h - my);
        rright->ui->setPosition(std::min(icgrp->x() + w + mx, as.width - (rright->ui->width() / 2 + 10)), icgrp->y() - h - my);
        placearrows = false;
    }
}

// The factor counts from oscale, the last applied scale, so repeated calls in one pinch do not add
// up. With oscale 1.2 and the default limits, a factor of 2.5 gives 3 and is cut to 2.5. state
// stays unchanged until applyScale.
void editSelectBox::percentScale(double factor) {
    if (!target) return;
    double s = oscale * factor;
    const double maxS = tuning("maxItemScale", 2.5), minS = tuning("minItemScale", 0.4);
    if (s > maxS) s = maxS;
    if (s < minS) s = minS;
    target->setScale(s, s);
    updateTargetGlobalScale();
    refresh();
}

// Makes the current scale the base for the next pinch and records it. Without this call the next
// pinch would start from the old scale, and writeEntry would store the old one.
void editSelectBox::applyScale() {
    if (!target) return;
    oscale = target->xScale();
    state.set(5, oscale);
    updateTargetGlobalScale();
}

// Drops a pinch that was not applied by going back to the last applied scale.
void editSelectBox::resetScale() {
    if (!target) return;
    target->setScale(oscale, oscale);
    updateTargetGlobalScale();
}

void editSelectBox::absRotate(double angle) {
    if (!target) return;
    // The first call of a gesture notes the starting rotation, and angle is the total turn since
    // then. Starting at 20, calls with 5 and then 12 give 25 and then 32.
    if (!startrot) startrot = target->rotation();
    target->setRotation(*startrot + angle);
    refresh();
}

void editSelectBox::applyRotation() {
    if (!target) return;
    state.set(4, target->rotation());
    // Forgetting the start lets the next gesture begin from the rotation just recorded.
    startrot.reset();
}

void editSelectBox::onRotate(bool left) {
    if (!target) return;
    const double step = tuning("rotationStep", 7.5) * (left ? -1 : 1);
    // Rounded down to whole degrees: with the default step, turning right from 0 gives 7 and then
    // 14, while turning left from 0 gives -8.
    target->setRotation(std::floor(target->rotation() + step));
    state.set(4, target->rotation());
    dispatch("focused");
    refresh();
}

bool editSelectBox::onCenterTouch(const Value& e) {
    const double id = e["id"].toNumber(0);
    // dragId_ is set once a finger has left the dead zone, so this check concerns a drag already
    // under way.
    if (dragId_ && *dragId_ != id && keptTouch_) {
        // A second finger ends the drag.
        removeTouchAndLoseFocus();
        return false;
    }
    const std::string phase = e["phase"].toString("");
    const double fx = e["x"].toNumber(), fy = e["y"].toNumber();
    if (phase == "began") {
        if (!target) return false;
        keptTouch_ = true;
        inDeadZone_ = true;
        hasFocus_ = false;
        noteX_ = target->x();
        noteY_ = target->y();
        auto p = target->localToContent(0, 0);
        // The item's position is kept twice: in its parent's coordinates for setPosition and in
        // content coordinates for isWithin.
        noteSX_ = p.x;
        noteSY_ = p.y;
        beganX_ = fx;
        beganY_ = fy;
        return true;
    }
    if (!keptTouch_ || !target) return false;
    if (phase == "moved") {
        if (inDeadZone_) {
            const double dz = tuning("WARDROBE_ITEM_DRAG_DEAD_ZONE", 10);
            if (std::hypot(fx - beganX_, fy - beganY_) < dz) {
                Log::debug("In the deadzone for moving freely placed items!");
                return false;
            }
            inDeadZone_ = false;
            dragId_ = id;
            focus::setFocus(surface, std::nullopt, Value(std::static_pointer_cast<platform::Object>(shared_from_this())), kFocusName);
            hasFocus_ = true;
            // Movement counts from where the finger left the dead zone, so the item does not jump.
            // Pressed at 100, out of the zone at 112 and now at 115, the finger has moved the item
            // by 3.
            startFX_ = fx;
            startFY_ = fy;
            dispatch("focused");
        }
        // Finger movement is in content units, so it is divided by the scale of everything above
        // the item: 30 on screen under a combined scale of 3 moves it by 10.
        const double ix = gparentscalex != 0 ? 1 / gparentscalex : 1, iy = gparentscaley != 0 ? 1 / gparentscaley : 1;
        const double dx = fx - startFX_, dy = fy - startFY_;
        double nx = noteX_ + dx * ix, ny = noteY_ + dy * iy;
        if (isWithin) {
            // Tests where the item's origin would land, not the finger, so the grab point does not
            // matter. Outside, the item goes to the nearest allowed point.
            const Within w = isWithin(noteSX_ + dx, noteSY_ + dy, 10);
            if (!w.inside) {
                nx = noteX_ + (w.x - noteSX_) * ix;
                ny = noteY_ + (w.y - noteSY_) * iy;
            }
        }
        target->setPosition(nx, ny);
        state.set(2, nx);
        state.set(3, ny);
        placearrows = true;
        refresh();
        return false;
    }
    if (phase == "ended" || phase == "cancelled") removeTouchAndLoseFocus();
    return false;
}

// Sends "done" even if the finger never left the dead zone, so a plain press and release reports
// "done" without a "focused" before it.
void editSelectBox::removeTouchAndLoseFocus() {
    keptTouch_ = false;
    dragId_.reset();
    if (hasFocus_) focus::clearFocus(Value(std::static_pointer_cast<platform::Object>(shared_from_this())), kFocusName);
    hasFocus_ = false;
    dispatch("done");
}

void editSelectBox::teardown() {
    // Letting go of the item writes the pending edit and removes the highlight, which has to
    // happen before the base class tears down.
    setTarget(nullptr);
    target = nullptr;
    isWithin = nullptr;
    qvl1100::qvSpriteBase::teardown();
}

}  // namespace comps
