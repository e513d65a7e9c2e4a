/*
 * Puts an outline and drag handles around one worn item, and turns touches on them into changes of
 * the visual and its entry. setTarget measures the item and stores origin, base size and scale
 * limits; refresh draws from those fields, and the two touch handlers update them and call refresh
 * again on each move. A gesture starts with "began", which notes the starting values and takes the
 * input focus, and later phases are worked out against those notes. setTarget must have found a
 * visual and an entry table first, since without a visual the handlers swallow touches and refresh
 * does nothing.
 */
#include "game/comps/shelf/editItemBox.h"

#include <algorithm>
#include <cmath>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/utils/InputFocusManager.h"
#include "game/data/items/ItemBase.h"
#include "game/comps/actor/zaririactor.h"
#include "game/util/numbers.h"
#include "platform/display/shapes.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace display = platform::display;
namespace focus = utils::InputFocusManager;

namespace {
constexpr double kPi = 3.14159265358979323846;
using util::num;
// The angle of (x, y) in degrees, from 0 up to 360.
double angleOf(double x, double y) {
    // atan2 gives -180 to 180, so negative results are moved up a full turn: (0, -1) gives -90 and
    // comes out as 270.
    double a = std::atan2(y, x) * 180 / kPi;
    return a < 0 ? a + 360 : a;
}
}  // namespace

void editItemBox::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    auto g = group();
    g->name = "editItemBox";
    if (auto actor = options["actor"].as<zaririactor>()) {
        // Held weakly so that the box does not keep the actor alive. Once the actor is gone, any
        // point counts as inside and comes back unchanged, so dragging goes on without a limit.
        std::weak_ptr<zaririactor> wa = actor;
        isWithin = [wa](double x, double y, double r) {
            Within w{true, x, y};
            if (auto a = wa.lock()) {
                auto in = a->isWithin(x, y, r);
                w = {in.inside, in.x, in.y};
            }
            return w;
        };
    }
    auto& as = AS();
    auto r = display::newRect(g, 0, 0, as.content.width, as.content.height);
    r->setVisible(false);
    r->setHitTestable(true);
    r->name = "handleBoxArea";
    hitRect = r;
}

// Focus is released first, while the old handles still exist. Dropping the handles and clearing
// corners makes refresh build a new set of four; stale corners would add to that set. A null icon,
// an icon without a visual or an entry that is not a table ends with nothing drawn and visual
// null.
void editItemBox::setTarget(const InventoryItemPtr& ic) {
    releaseFocus();
    icon = ic;
    visual = ic ? ic->params["_vis"].as<platform::DisplayObject>() : nullptr;
    entry = ic ? ic->params["_state"] : Value();
    if (handles) handles->removeSelf();
    handles = nullptr;
    centre = nullptr;
    corners.clear();
    if (!visual || !entry.isTable()) {
        if (outline) outline->removeSelf();
        outline = nullptr;
        visual = nullptr;
        return;
    }
    const Value def = ic->item ? ic->item->def : Value();
    origRot = num(def["rot"]);
    editable = visual->userData()["_editable"] != Value(false);
    auto g = group();
    auto p = visual->localToContent(0, 0);
    auto o = g->contentToLocal(p.x, p.y);
    originX = o.x;
    originY = o.y;
    // Measured unturned; the turn is put back after.
    const double rot = visual->rotation();
    visual->setRotation(0);
    // A definition scale of zero counts as 1, otherwise both limits would be zero and the clamp
    // would shrink the item to nothing. A definition scale of 0.8 allows 0.4 to 1.2.
    const double defScale = num(def["scale"], 1) != 0 ? num(def["scale"], 1) : 1;
    minScale = defScale * 0.5;
    maxScale = defScale * 1.5;
    // The bounds are an upright box around the visual, so a turned item would measure too large: a
    // 100 by 100 square turned by 45 degrees would give about 141 by 141.
    auto b = visual->contentBounds();
    auto lo = g->contentToLocal(b.xMin, b.yMin), hi = g->contentToLocal(b.xMax, b.yMax);
    // The base size is the size at scale 1, so later scaling needs no new measurement. A visual 90
    // wide at scale 1.5 has baseW 60, and scaling it to 2 gives boxW 120. A zero scale is read as
    // 1 to keep the divisions defined.
    scale = visual->xScale() != 0 ? std::fabs(visual->xScale()) : 1;
    baseW = std::fabs(hi.x - lo.x) / scale;
    baseH = std::fabs(hi.y - lo.y) / scale;
    visual->setRotation(rot);
    boxW = baseW * scale;
    boxH = baseH * scale;
    refresh();
}

// Redraws from the stored origin and box size, and takes the rotation from the visual. The outline
// and the centre handle are made anew on each call, while the corner handles are kept and moved,
// so a corner being dragged survives the redraw.
void editItemBox::refresh() {
    auto g = group();
    if (!g || !visual) return;
    if (outline) outline->removeSelf();
    outline = display::newGroup(g);
    outline->name = "outline";
    outline->setPosition(originX, originY);
    auto frame = [&](double off, bool black) {
        auto r = display::newRect(outline, off, off, boxW, boxH);
        r->setFillColor(0, 0, 0, 0);
        if (black) r->setStrokeColor(0, 0, 0);
        else r->setStrokeColor(1, 1, 1);
        r->setStrokeWidth(2);
    };
    // A black and a white frame, offset by 2, so that the outline stands out against dark and
    // light art alike.
    frame(0, true);
    frame(-2, false);
    outline->setRotation(visual->rotation());
    if (!editable) {
        if (handles) handles->removeSelf();
        handles = nullptr;
        centre = nullptr;
        corners.clear();
        return;
    }
    if (!handles) {
        handles = display::newGroup(g);
        handles->name = "handles";
        for (int i = 0; i < 4; ++i) corners.push_back(makeHandle(0, 0, false));
    }
    handles->setPosition(originX, originY);
    const double hw = boxW / 2, hh = boxH / 2;
    // Offsets from the middle of the box, going round the four corners. A box of 120 by 80 puts
    // them at 60 to either side and 40 above and below. They ignore the rotation, because the
    // whole handles group is turned afterwards.
    const double at[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    for (size_t i = 0; i < corners.size(); ++i) corners[i]->setPosition(at[i][0], at[i][1]);
    if (centre) centre->removeSelf();
    centre = makeHandle(0, 0, true);
    handles->setRotation(visual->rotation());
    handles->toFront();
}

// Adds the handle to the handles group, which must exist by then. The smaller inner circle leaves
// a rim 4 wide in the outer colour.
platform::GroupPtr editItemBox::makeHandle(double x, double y, bool isCentre) {
    auto h = display::newGroup(handles);
    h->setPosition(x, y);
    auto outer = display::newCircle(h, 0, 0, 20);
    auto inner = display::newCircle(h, 0, 0, 16);
    if (isCentre) {
        outer->setFillColor(0.92, 0.94, 0.98);
        inner->setFillColor(0.27, 0.53, 0.93);
    } else {
        outer->setFillColor(0.16, 0.14, 0.2);
        inner->setFillColor(1, 0.86, 0.24);
    }
    // The box owns the handle and the handle owns this listener, so a strong pointer here would
    // form a cycle and keep the box alive.
    std::weak_ptr<editItemBox> weak = std::static_pointer_cast<editItemBox>(shared_from_this());
    h->addEventListener("touch", [weak, isCentre](const Value& e) -> Value {
        auto s = weak.lock();
        if (!s) return false;
        return isCentre ? s->onCenterTouch(e) : s->onHandleTouch(e);
    });
    return h;
}

// The box registers itself as the owner of the focus, so releaseFocus can clear it without knowing
// which handle was held. Needs the box to be held by a shared_ptr.
void editItemBox::takeFocus(const platform::DisplayObjectPtr& handle) {
    focus::setFocus(handle, std::nullopt, Value(std::static_pointer_cast<platform::Object>(shared_from_this())), kFocusName);
    focused_ = true;
}

void editItemBox::releaseFocus() {
    // Clears the focus only if this box took it. held_ is dropped in either case, so the centre
    // handler ignores moves until the next "began".
    if (focused_) focus::clearFocus(Value(std::static_pointer_cast<platform::Object>(shared_from_this())), kFocusName);
    focused_ = false;
    held_ = nullptr;
}

bool editItemBox::onCenterTouch(const Value& e) {
    if (!visual) return true;
    const std::string phase = e["phase"].toString("");
    auto g = group();
    const double fx = e["x"].toNumber(), fy = e["y"].toNumber();
    auto f = g->contentToLocal(fx, fy);
    if (phase == "began") {
        held_ = centre;
        takeFocus(centre);
        // The finger is noted in the box's coordinates and the visual in its parent's, which is
        // why a move has to convert before adding the two.
        noteFX_ = f.x;
        noteFY_ = f.y;
        noteX_ = visual->x();
        noteY_ = visual->y();
        visual->setAlpha(0.75);
        return true;
    }
    if (!held_) return true;
    if (phase == "moved") {
        // The finger's displacement in the visual's parent's frame.
        auto parent = visual->parent();
        // Goes from the box's coordinates through content coordinates to the visual's parent.
        // Subtracting two converted points cancels the parent's own position and leaves the
        // displacement in its units: 30 on screen under a parent scaled by 2 becomes 15.
        auto toParent = [&](double bx, double by) {
            auto c = g->localToContent(bx, by);
            return parent ? parent->contentToLocal(c.x, c.y) : platform::Point{c.x, c.y};
        };
        auto a = toParent(noteFX_, noteFY_), b = toParent(f.x, f.y);
        double nx = noteX_ + (b.x - a.x), ny = noteY_ + (b.y - a.y);
        double ox = f.x, oy = f.y;
        if (isWithin) {
            const Within w = isWithin(fx, fy, 20);
            // Outside the allowed area the overshoot is taken off again. With equal scales, a
            // finger at 130 whose nearest allowed point is 120 moves the item 10 less.
            if (!w.inside) {
                auto nearest = g->contentToLocal(w.x, w.y);
                auto n = toParent(nearest.x, nearest.y);
                nx -= b.x - n.x;
                ny -= b.y - n.y;
                ox = nearest.x;
                oy = nearest.y;
            }
        }
        visual->setPosition(nx, ny);
        originX = ox;
        originY = oy;
        entry.set(2, nx);
        entry.set(3, ny);
        refresh();
        // refresh has just replaced the centre handle, so the held pointer and the focus must go
        // to the new one, or the drag would stay tied to a removed object.
        held_ = centre;
        takeFocus(centre);
        return true;
    }
    if (phase == "ended" || phase == "cancelled") {
        visual->setAlpha(1);
        releaseFocus();
    }
    return true;
}

bool editItemBox::onHandleTouch(const Value& e) {
    if (!visual) return true;
    const std::string phase = e["phase"].toString("");
    auto f = group()->contentToLocal(e["x"].toNumber(), e["y"].toNumber());
    // The vector from the item's origin to the finger; its angle drives the rotation and its
    // squared length the scale.
    const double vx = f.x - originX, vy = f.y - originY;
    if (phase == "began") {
        held_ = e["target"].as<platform::DisplayObject>();
        // If the event has no display object as its target, the whole handles group takes the
        // focus instead.
        takeFocus(held_ ? held_ : platform::DisplayObjectPtr(handles));
        startAngle_ = angleOf(vx, vy);
        noteRot_ = visual->rotation();
        noteScale_ = scale;
        // The lower bound keeps the later division defined when the touch starts exactly on the
        // origin.
        d0_ = std::max(vx * vx + vy * vy, 1e-6);
        visual->setAlpha(0.75);
        return true;
    }
    if (!held_ && !focused_) return true;
    if (phase == "moved") {
        // Rotation follows the change of angle since "began", so grabbing a corner causes no jump.
        // Noted rotation 10, start angle 30 and current angle 75 give 55.
        const double rot = noteRot_ + (angleOf(vx, vy) - startAngle_);
        visual->setRotation(rot);
        const double d = vx * vx + vy * vy;
        // Half of the relative change in squared distance is applied. Going from 50 to 60 away
        // gives a ratio of 1.44 and so a factor of 1.22, measured from the scale at "began" and
        // then clamped to the limits.
        scale = std::clamp(noteScale_ * (1 + (d / d0_ - 1) / 2), minScale, maxScale);
        visual->setScale(scale, scale);
        boxW = baseW * scale;
        boxH = baseH * scale;
        entry.set(4, rot - origRot);
        entry.set(5, scale);
        // The corner handles outlive refresh, so unlike in the centre drag the focus need not be
        // taken again.
        refresh();
        return true;
    }
    if (phase == "ended" || phase == "cancelled") {
        visual->setAlpha(1);
        releaseFocus();
    }
    return true;
}

// Focus goes first, because clearing it passes the box itself as the owner and so needs a live
// shared_ptr.
void editItemBox::teardown() {
    releaseFocus();
    if (outline) outline->removeSelf();
    outline = nullptr;
    handles = nullptr;
    centre = nullptr;
    corners.clear();
    isWithin = nullptr;
    icon = nullptr;
    visual = nullptr;
    qvl1100::qvSpriteBase::teardown();
}

}  // namespace comps
