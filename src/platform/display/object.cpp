/*
 * Holds what display objects have in common: placement, cached boxes and transforms, removal,
 * events, paint and access for transitions. Setters store a value and mark caches stale; boxes and
 * the world transform are worked out again by the update methods. A change of placement or
 * geometry is passed up to the parent group, while children find out about a moved parent by
 * comparing version numbers. Removal runs finalize listeners first, then detaches the object and
 * takes its whole subtree apart.
 */
#include "platform/display/object.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/display/defaults.h"
#include "platform/display/group.h"

namespace platform {

// With no default case a compiler can point out a new type that has no name here.
const char* displayTypeName(DisplayType t) {
    switch (t) {
        case DisplayType::Group: return "group";
        case DisplayType::Container: return "container";
        case DisplayType::Stage: return "stage";
        case DisplayType::Image: return "image";
        case DisplayType::Sprite: return "sprite";
        case DisplayType::Text: return "text";
        case DisplayType::EmbossedText: return "embossedText";
        case DisplayType::Rect: return "rect";
        case DisplayType::RoundedRect: return "roundedRect";
        case DisplayType::Circle: return "circle";
        case DisplayType::Line: return "line";
        case DisplayType::Polygon: return "polygon";
    }
    return "object";
}

// Held by shared pointer so that a dispatch in progress and the listener list see the same removed
// flag.
struct DisplayObject::Listener {
    ListenerId id;
    std::string name;
    EventFn fn;
    bool removed = false;
};

namespace {
// Ids start at 1, which leaves 0 free for addEventListener to report a refusal.
ListenerId nextListenerId() {
    static ListenerId next = 1;
    return next++;
}
bool finite(double v) { return std::isfinite(v); }
}  // namespace

// The defaults are read once, at construction. The fill is assigned directly rather than through
// setFill, so fillSet_ does not record it as chosen.
DisplayObject::DisplayObject(double width, double height)
    : width_(width), height_(height), anchorX_(display::defaults().anchorX), anchorY_(display::defaults().anchorY) {
    fill_ = Paint::solid(display::defaults().fillColor);
}

DisplayObject::~DisplayObject() = default;

// The table is made on first use, and any value that is not a table is replaced by a new one.
const Value& DisplayObject::userData() {
    if (!userData_.isTable()) userData_ = Value(Table::make());
    return userData_;
}

// ---- Placement ----

void DisplayObject::transformChanged() {
    // Only this object is marked. Descendants are not visited: each compares its parent's version
    // in updateWorldTransform and recomputes when it differs.
    worldDirty_ = true;
    detail::bumpTransformEpoch();
    placementChanged();
}

void DisplayObject::placementChanged() {
    // While the box in the parent is stale and the parent's hit box has this change to take in,
    // every group above is marked already: whatever clears their marks reads this object again
    // first (which clears these marks).
    if (parentBoxDirty_ && (!parent_ || hitPending_ || parent_->hitBoundsFull_)) return;
    parentBoxDirty_ = true;
    if (parent_) parent_->childMoved(this);
}

// For changes of size or anchor. The local box is stale and so is the box in the parent derived
// from it, but the object's own position, scale and rotation still hold, so the world transform is
// not marked.
void DisplayObject::geometryChanged() {
    ownBoxDirty_ = true;
    parentBoxDirty_ = true;
    if (parent_) parent_->childGeometryChanged(this);
}

void DisplayObject::updateLocalBox() const {
    ownBox_ = computeLocalBox();
    ownBoxDirty_ = false;
}

void DisplayObject::updateParentBox() const {
    parentBox_ = localTransform().mapBox(localBox());
    parentBoxDirty_ = false;
}

// A plain object, or a group that clips, answers with its ordinary bounds. Any other group uses
// the hit bounds of its contents, which are shifted by the child offset before the local transform
// is applied: x from 0 to 10 with an offset of -5 becomes -5 to 5.
Bounds DisplayObject::hitBoxInParent() const {
    if (!isGroup_ || static_cast<const Group&>(*this).clips()) return boundsInParent();
    const auto& g = static_cast<const Group&>(*this);
    const Bounds& h = g.hitBounds();
    // An empty box is passed on as it is, without offset or transform.
    if (h.empty()) return h;
    Point o = g.childOffset();
    return localTransform().mapBox(Bounds::box(h.xMin + o.x, h.yMin + o.y, h.xMax + o.x, h.yMax + o.y));
}

// As in the other placement setters, a value that is not finite is ignored, which keeps NaN out of
// every transform below, and an unchanged value leaves the caches valid.
void DisplayObject::setX(double v) {
    if (!finite(v) || v == x_) return;
    x_ = v;
    transformChanged();
}
void DisplayObject::setY(double v) {
    if (!finite(v) || v == y_) return;
    y_ = v;
    transformChanged();
}
// Both coordinates are taken or neither is: one that is not finite rejects the pair. The caches
// are marked once instead of twice.
void DisplayObject::setPosition(double x, double y) {
    if (!finite(x) || !finite(y) || (x == x_ && y == y_)) return;
    x_ = x;
    y_ = y;
    transformChanged();
}
void DisplayObject::setXScale(double v) {
    if (!finite(v) || v == xScale_) return;
    xScale_ = v;
    transformChanged();
}
void DisplayObject::setYScale(double v) {
    if (!finite(v) || v == yScale_) return;
    yScale_ = v;
    transformChanged();
}
void DisplayObject::setScale(double sx, double sy) {
    if (!finite(sx) || !finite(sy) || (sx == xScale_ && sy == yScale_)) return;
    xScale_ = sx;
    yScale_ = sy;
    transformChanged();
}
// The angle is not wrapped, so 370 is stored and read back as 370 and a transition can run through
// several turns.
void DisplayObject::setRotation(double degrees) {
    if (!finite(degrees) || degrees == rotation_) return;
    rotation_ = degrees;
    transformChanged();
}
void DisplayObject::setAlpha(double v) {
    // Only NaN needs rejecting, since the clamp turns infinities into 0 or 1. Alpha moves nothing,
    // so no cache is marked.
    if (std::isnan(v)) return;
    alpha_ = std::clamp(v, 0.0, 1.0);
}
void DisplayObject::setAnchorX(double v) {
    if (!finite(v) || v == anchorX_) return;
    anchorX_ = v;
    geometryChanged();
    // A group's child offset has to be told about a new anchor as well, because geometryChanged
    // covers only the boxes.
    if (isGroup()) static_cast<Group*>(this)->offsetInputsChanged();
}
void DisplayObject::setAnchorY(double v) {
    if (!finite(v) || v == anchorY_) return;
    anchorY_ = v;
    geometryChanged();
    if (isGroup()) static_cast<Group*>(this)->offsetInputsChanged();
}
void DisplayObject::setAnchor(double ax, double ay) {
    setAnchorX(ax);
    setAnchorY(ay);
}

void DisplayObject::setWidth(double w) {
    if (!finite(w)) return;
    // Negative sizes become 0. There is no test for an equal value, so setting the same width
    // again still marks the boxes.
    width_ = std::max(0.0, w);
    geometryChanged();
}
void DisplayObject::setHeight(double h) {
    if (!finite(h)) return;
    height_ = std::max(0.0, h);
    geometryChanged();
}

// The object's origin lies at its anchor point. A width of 100 spans -50 to 50 with anchor 0.5,
// and 0 to 100 with anchor 0.
Bounds DisplayObject::computeLocalBox() const {
    double w = width(), h = height();
    return Bounds::box(-anchorX_ * w, -anchorY_ * h, (1 - anchorX_) * w, (1 - anchorY_) * h);
}

// ---- Transforms ----

void DisplayObject::updateTrig() const {
    Affine::rotationCosSin(rotation_, cos_, sin_);
    // Records which angle the stored cosine and sine belong to.
    trigFor_ = rotation_;
}

// Recomputes only if this object is marked or its parent's version has moved on, and raises
// worldVersion_ only when world_ was really rebuilt.
const Affine& DisplayObject::updateWorldTransform() const {
    worldEpoch_ = detail::transformEpoch;
    if (parent_) {
        // The parent's transform is fetched before its version is read, so that a refresh made by
        // this call is already counted in pv.
        const Affine& pw = parent_->childTransform();
        uint64_t pv = parent_->childVersion_;
        if (worldDirty_ || pv != seenParentVersion_) {
            world_ = pw * localTransform();
            seenParentVersion_ = pv;
            worldDirty_ = false;
            ++worldVersion_;
        }
    } else if (worldDirty_) {
        world_ = localTransform();
        worldDirty_ = false;
        ++worldVersion_;
    }
    return world_;
}

Bounds DisplayObject::contentBounds() const { return worldTransform().mapBox(localBox()); }

Point DisplayObject::localToContent(double lx, double ly) const {
    // For a group, local points are in the space of its children, so the child transform is used
    // here and in contentToLocal.
    const Affine& m = isGroup() ? static_cast<const Group*>(this)->childTransform() : worldTransform();
    return m.apply(lx, ly);
}

Point DisplayObject::contentToLocal(double cx, double cy) const {
    const Affine& m = isGroup() ? static_cast<const Group*>(this)->childTransform() : worldTransform();
    Affine inv;
    // A scale of 0 leaves no inverse; the answer is then (0, 0), which a caller cannot tell from a
    // real result.
    if (!m.inverse(inv)) return {0, 0};
    return inv.apply(cx, cy);
}

// ---- Hierarchy ----

GroupPtr DisplayObject::parent() const {
    if (!parent_) return nullptr;
    // parent_ is a bare pointer and keeps nothing alive; the caller gets an owning pointer made
    // from it.
    return std::static_pointer_cast<Group>(parent_->weak_from_this().lock());
}

int DisplayObject::index() const { return parent_ ? parent_->indexOf(this) : 0; }

bool DisplayObject::toFront() {
    if (!parent_) return false;
    // The object itself is still counted here, so in a group of 3 the index passed is 4.
    return parent_->insert(parent_->numChildren() + 1, self());
}

bool DisplayObject::toBack() {
    if (!parent_) return false;
    return parent_->insert(1, self());
}

// With a hook set, the hook takes the place of the normal removal and the object stays unless the
// hook removes it. A removeSelf called from inside the hook finds inRemoveHook_ set and goes
// straight to baseRemoveSelf, which prevents endless recursion.
void DisplayObject::removeSelf() {
    if (removed_ || type() == DisplayType::Stage) return;
    if (onRemoveSelf && !inRemoveHook_) {
        // Keeps the object alive until the flag below has been reset, even if the hook drops the
        // last other reference.
        auto keep = self();
        auto hook = onRemoveSelf;  // the hook may replace itself
        inRemoveHook_ = true;
        hook(*this);
        inRemoveHook_ = false;
        return;
    }
    baseRemoveSelf();
}

void DisplayObject::dispatchFinalize() {
    if (hasEventListener("finalize")) dispatchEvent(tbl({{"name", "finalize"}}));
    if (isGroup()) {
        // A copy, since a finalize listener may add or remove children during the walk. Parents
        // are told before their children.
        auto kids = static_cast<Group*>(this)->children_;
        for (auto& c : kids) c->dispatchFinalize();
    }
}

void DisplayObject::baseRemoveSelf() {
    if (removed_ || type() == DisplayType::Stage) return;
    auto keep = self();
    // Listeners run while the object is still in its group, so they can use its parent and
    // children.
    dispatchFinalize();
    if (removed_) return;  // a finalize listener removed it already
    if (parent_) parent_->detach(this);
    detail::bumpTransformEpoch();
    // The whole subtree, held until every node is marked.
    std::vector<DisplayObjectPtr> all{keep};
    // The vector grows during the walk, so it is indexed rather than iterated. Parents come before
    // their children, and the shared pointers keep every node alive while the links between them
    // are cut.
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i]->isGroup())
            for (auto& c : static_cast<Group*>(all[i].get())->children_) all.push_back(c);
    for (auto& o : all) {
        o->hitPending_ = false;
        o->removed_ = true;
        o->listeners_.reset();
        // removeSelf calls a copy of the hook, so it can be cleared here even while it runs.
        o->onRemoveSelf = nullptr;
        o->onRemoved();
        if (o->isGroup()) {
            auto* g = static_cast<Group*>(o.get());
            // Children lose their parent too: a subtree is not kept together after removal. The
            // mark makes each work out its world transform afresh without the old parent.
            for (auto& c : g->children_) {
                c->parent_ = nullptr;
                c->worldDirty_ = true;
            }
            g->children_.clear();
            g->hitChanged_.clear();
            g->hitBoundsFull_ = true;
        }
    }
}

// ---- Events ----

ListenerId DisplayObject::addEventListener(const std::string& name, EventFn fn) {
    // An empty function or a removed object gives 0, and nothing is stored.
    if (!fn || removed_) return 0;
    if (!listeners_) listeners_ = std::make_unique<std::vector<std::shared_ptr<Listener>>>();
    ListenerId id = nextListenerId();
    listeners_->push_back(std::make_shared<Listener>(Listener{id, name, std::move(fn)}));
    return id;
}

// The flag is set before the erase because a dispatch under way may still hold this listener in
// its snapshot and must skip it.
bool DisplayObject::removeEventListener(ListenerId id) {
    if (!listeners_) return false;
    for (auto it = listeners_->begin(); it != listeners_->end(); ++it) {
        if ((*it)->id == id) {
            (*it)->removed = true;
            listeners_->erase(it);
            return true;
        }
    }
    return false;
}

// Removes every listener of that name, flagging each one for a dispatch under way.
bool DisplayObject::removeEventListener(const std::string& name) {
    if (!listeners_) return false;
    bool found = false;
    std::erase_if(*listeners_, [&](const std::shared_ptr<Listener>& l) {
        if (l->name != name) return false;
        l->removed = true;
        found = true;
        return true;
    });
    return found;
}

bool DisplayObject::hasEventListener(const std::string& name) const {
    if (!listeners_) return false;
    for (const auto& l : *listeners_)
        if (l->name == name) return true;
    return false;
}

namespace {
template <class L>
Value runListeners(DisplayObject& obj, const std::unique_ptr<std::vector<std::shared_ptr<L>>>& listeners,
                   const Value& event, bool stopAtHandled) {
    if (!listeners) return {};
    const std::string name = event.get("name").str();
    // Listeners added during the dispatch wait for the next event, and the list may change freely
    // while handlers run.
    std::vector<std::shared_ptr<L>> snapshot;
    for (const auto& l : *listeners)
        if (l->name == name) snapshot.push_back(l);
    if (snapshot.empty()) return {};
    // A handler may remove the object and drop the last reference to it.
    auto keep = obj.self();
    Value result;
    for (auto& l : snapshot) {
        if (l->removed) continue;
        EventFn fn = l->fn;
        Value r = fn(event);
        // The first truthy result wins. If the second of three listeners returns one, that is the
        // answer in both modes; the third still runs for dispatchEvent but not for
        // dispatchUntilHandled.
        if (r.truthy() && result.isNil()) {
            result = r;
            if (stopAtHandled) break;
        }
    }
    return result;
}
}  // namespace

Value DisplayObject::dispatchEvent(const Value& event) {
    if (!event.isTable()) return {};
    // A target the sender set stays: a cell's "remove" names the cell, not the group it goes through.
    if (event.get("target").isNil()) event.set("target", Value(self()));
    return runListeners(*this, listeners_, event, false);
}

// Unlike dispatchEvent this does not fill in a target, so the sender has to supply one if the
// handlers need it.
Value DisplayObject::dispatchUntilHandled(const Value& event) {
    if (!event.isTable()) return {};
    return runListeners(*this, listeners_, event, true);
}

// ---- Paint ----

void DisplayObject::setFill(const Paint& p) {
    fill_ = p;
    fillSet_ = true;
}

bool DisplayObject::setFill(const Value& v) {
    Paint p;
    // Parsed into a local paint first, so a bad value leaves the current fill as it was.
    if (!paintFromValue(v, p)) return false;
    fill_ = p;
    fillSet_ = true;
    return true;
}

void DisplayObject::setFillColor(const Color& c) {
    // An image keeps its picture and takes the colour as a tint.
    if (fill_.kind != Paint::Kind::Image) {
        fill_.kind = Paint::Kind::Color;
        fill_.gradient.reset();
    }
    fill_.color = c;
    fillSet_ = true;
}
void DisplayObject::setFillColor(double grey, double a) { setFillColor(Color::grey(grey, a)); }
void DisplayObject::setFillColor(double r, double g, double b, double a) { setFillColor(Color{r, g, b, a}); }

void DisplayObject::setFillGradient(const Gradient& g) {
    fill_.kind = Paint::Kind::Gradient;
    // The fill gets its own copy of the gradient, so later changes to g do not reach it.
    fill_.gradient = std::make_shared<Gradient>(g);
    // With the picture gone, a later setFillColor replaces the gradient instead of tinting.
    fill_.image.reset();
    fillSet_ = true;
}

void DisplayObject::setStrokeColor(const Color& c) { stroke_ = Paint::solid(c); }

bool DisplayObject::setStroke(const Value& v) {
    Paint p;
    if (!paintFromValue(v, p)) return false;
    stroke_ = p;
    return true;
}
void DisplayObject::setStrokeColor(double grey, double a) { setStrokeColor(Color::grey(grey, a)); }
void DisplayObject::setStrokeColor(double r, double g, double b, double a) { setStrokeColor(Color{r, g, b, a}); }

void DisplayObject::setStrokeWidth(double w) {
    if (!finite(w)) return;
    strokeWidth_ = std::max(0.0, w);
    // Of all types only a line has its boxes marked when the stroke width changes.
    if (type() == DisplayType::Line) geometryChanged();
}

// Made on first request, and null for types that do not support path offsets.
const PathOffsetsPtr& DisplayObject::path() {
    if (!path_ && supportsPathOffsets()) path_ = std::make_shared<PathOffsets>();
    return path_;
}

FillEffectPtr DisplayObject::setFillEffect(const std::string& name) {
    // An empty name takes the effect away and null is returned.
    if (name.empty()) effect_.reset();
    else effect_ = makeFillEffect(name);
    return effect_;
}

// ---- Tweenable ----

bool DisplayObject::tweenGet(std::string_view p, double& out) const {
    // An unknown name returns false and leaves out untouched. Mask names are passed on, and fail
    // when there is no mask.
    if (p == "x") out = x_;
    else if (p == "y") out = y_;
    else if (p == "xScale") out = xScale_;
    else if (p == "yScale") out = yScale_;
    else if (p == "rotation") out = rotation_;
    else if (p == "alpha") out = alpha_;
    else if (p == "width") out = width();
    else if (p == "height") out = height();
    else if (p == "anchorX") out = anchorX_;
    else if (p == "anchorY") out = anchorY_;
    else if (p == "strokeWidth") out = strokeWidth_;
    else if (p.starts_with("mask")) return mask_ && mask_->tweenGet(p, out);
    else return false;
    return true;
}

// True means that the name is known, not that the value was taken: x with NaN returns true
// although setX ignores it.
bool DisplayObject::tweenSet(std::string_view p, double v) {
    // The properties transitions move most, without string compares.
    if (p.size() == 1) {
        if (p[0] == 'x') setX(v);
        else if (p[0] == 'y') setY(v);
        else return false;
        return true;
    }
    if (p == "alpha") setAlpha(v);
    else if (p == "xScale") setXScale(v);
    else if (p == "yScale") setYScale(v);
    else if (p == "rotation") setRotation(v);
    else if (p == "width") setWidth(v);
    else if (p == "height") setHeight(v);
    else if (p == "anchorX") setAnchorX(v);
    else if (p == "anchorY") setAnchorY(v);
    else if (p == "strokeWidth") setStrokeWidth(v);
    else if (p.starts_with("mask")) return mask_ && mask_->tweenSet(p, v);
    else return false;
    return true;
}

namespace {
// The five placement slots must come first and in this order, because tweenSetSlots uses them as
// indexes into its member table.
enum TweenSlot : int {
    kSlotX, kSlotY, kSlotXScale, kSlotYScale, kSlotRotation, kSlotAlpha, kSlotWidth, kSlotHeight,
    kSlotAnchorX, kSlotAnchorY, kSlotStrokeWidth
};
}  // namespace

int DisplayObject::tweenSlot(std::string_view p) const {
    // The mask's names stay on the named path: the mask may be replaced while a transition runs.
    static constexpr std::pair<std::string_view, int> kSlots[] = {
        {"x", kSlotX}, {"y", kSlotY}, {"xScale", kSlotXScale}, {"yScale", kSlotYScale},
        {"rotation", kSlotRotation}, {"alpha", kSlotAlpha}, {"width", kSlotWidth}, {"height", kSlotHeight},
        {"anchorX", kSlotAnchorX}, {"anchorY", kSlotAnchorY}, {"strokeWidth", kSlotStrokeWidth}};
    for (const auto& [name, slot] : kSlots)
        if (p == name) return slot;
    // Names without a slot have to go through tweenGet and tweenSet.
    return -1;
}

void DisplayObject::tweenSetSlot(int slot, double v) {
    switch (slot) {
        case kSlotX: setX(v); break;
        case kSlotY: setY(v); break;
        case kSlotXScale: setXScale(v); break;
        case kSlotYScale: setYScale(v); break;
        case kSlotRotation: setRotation(v); break;
        case kSlotAlpha: setAlpha(v); break;
        case kSlotWidth: setWidth(v); break;
        case kSlotHeight: setHeight(v); break;
        case kSlotAnchorX: setAnchorX(v); break;
        case kSlotAnchorY: setAnchorY(v); break;
        case kSlotStrokeWidth: setStrokeWidth(v); break;
        default: break;
    }
}

// Moving x, y and rotation together marks the caches once, where separate setters would do it
// three times.
void DisplayObject::tweenSetSlots(const int* slots, const double* values, size_t n) {
    // Placement values are written as their setters would and marked once; anything else goes
    // through its setter, after the placement written so far is marked.
    static constexpr double DisplayObject::*kPlacement[] = {&DisplayObject::x_, &DisplayObject::y_,
                                                           &DisplayObject::xScale_, &DisplayObject::yScale_,
                                                           &DisplayObject::rotation_};
    static_assert(kSlotX == 0 && kSlotY == 1 && kSlotXScale == 2 && kSlotYScale == 3 && kSlotRotation == 4);
    if (n == 2 && slots[0] == kSlotX && slots[1] == kSlotY) {  // the most common move
        double x = values[0], y = values[1];
        // Each coordinate is judged alone, unlike in setPosition: with x NaN and y valid, y still
        // moves.
        bool mx = finite(x) && x != x_, my = finite(y) && y != y_;
        if (mx) x_ = x;
        if (my) y_ = y;
        if (mx || my) transformChanged();
        return;
    }
    bool moved = false;
    for (size_t i = 0; i < n; ++i) {
        double v = values[i];
        // As unsigned, a slot of -1 becomes a huge number, fails the range test and ends in
        // tweenSetSlot, which ignores it.
        auto slot = static_cast<unsigned>(slots[i]);
        if (slot <= kSlotRotation) {
            double& field = this->*kPlacement[slot];
            if (finite(v) && v != field) {
                field = v;
                moved = true;
            }
            continue;
        }
        // With slots x, alpha, y the move in x is marked here, before alpha is set, and the move
        // in y after the loop. Code run by the setter therefore never meets a new position with
        // caches still thought valid.
        if (moved) transformChanged();
        moved = false;
        tweenSetSlot(slots[i], v);
    }
    if (moved) transformChanged();
}

}  // namespace platform
