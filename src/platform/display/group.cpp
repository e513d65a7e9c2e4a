/*
 * Keeps an ordered list of children and works out from it, on demand, their joint bounds, their
 * offset, their world transform and the box used for hit tests. Changes to the list or to a box
 * only set dirty marks, walking up through the parents, and move the shared transform epoch; the
 * const getters then recompute what is marked and cache it in mutable fields. Containers take the
 * offset from their own size instead of the children's bounds, and the stage starts with no
 * offset.
 */
#include "platform/display/group.h"

#include <algorithm>

#include "platform/display/defaults.h"
#include "platform/display/log.h"

namespace platform {

// The default is read once, here: changing it later leaves existing groups as they are.
Group::Group() : DisplayObject(0, 0), anchorChildren_(display::defaults().anchorChildren) {
    isGroup_ = true;
    placesByBounds_ = anchorChildren_;
}

GroupPtr Group::create() { return detail::makeShared<Group>(); }

// Children can outlive the group when someone else holds them, so their raw parent pointer is
// cleared, and their world transform, which included this group's, is marked stale.
Group::~Group() {
    if (!children_.empty()) detail::bumpTransformEpoch();
    for (auto& c : children_) {
        c->parent_ = nullptr;
        c->worldDirty_ = true;
        c->hitPending_ = false;
    }
}

DisplayObjectPtr Group::child(int index) const {
    if (index < 1 || index > numChildren()) return nullptr;
    return children_[static_cast<size_t>(index - 1)];
}

int Group::indexOf(const DisplayObject* obj) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == obj) return static_cast<int>(i + 1);
    return 0;
}

// With children A B C D and order {D, A}, the slots held are 0 and 3 and the pool is D, A, so the
// result is D B C A. Outside this call each child's orderSlot_ is kNone, which the checks below
// rely on.
bool Group::reorderChildren(const std::vector<DisplayObject*>& order) {
    constexpr uint32_t kNone = ~0u;
    const size_t m = order.size();
    if (m > children_.size()) return false;
    for (size_t j = 0; j < m; ++j) {
        DisplayObject* o = order[j];
        // A child listed twice is caught by the slot its first entry took. The entries before j
        // are then reset, so that a refused call leaves no slot set for the next one.
        if (!o || o->parent_ != this || o->orderSlot_ != kNone) {
            for (size_t k = 0; k < j; ++k) order[k]->orderSlot_ = kNone;
            return false;
        }
        o->orderSlot_ = static_cast<uint32_t>(j);
    }
    // The listed children leave their slots into a pool by the place asked for, then fill the
    // same slots in pool order. Moves only: no reference counts change.
    // Kept from call to call: a sorted layer reorders every frame. Nothing here calls out, so
    // no second call can come while one runs.
    static thread_local std::vector<DisplayObjectPtr> pool;
    static thread_local std::vector<size_t> slots;
    pool.resize(m);
    slots.clear();
    for (size_t k = 0; k < children_.size(); ++k) {
        DisplayObject* c = children_[k].get();
        if (c->orderSlot_ == kNone) continue;
        slots.push_back(k);
        pool[c->orderSlot_] = std::move(children_[k]);
    }
    for (size_t j = 0; j < m; ++j) {
        pool[j]->orderSlot_ = kNone;
        children_[slots[j]] = std::move(pool[j]);
    }
    // Order decides only drawing and which child a touch meets first: no box or transform changes.
    return true;
}

bool Group::canInsert(const DisplayObjectPtr& obj) const {
    if (!obj) return false;
    if (isRemoved() || obj->isRemoved()) {
        display::warn("insert: a removed object can't be inserted or receive children");
        return false;
    }
    if (obj->type() == DisplayType::Stage) return false;
    // Walking up from this group finds obj if it is the group itself or one of its ancestors;
    // inserting it would close a loop and the upward walks would never end.
    for (const Group* g = this; g; g = g->parent_) {
        if (g == obj.get()) {
            display::warn("insert: a group can't be inserted into itself or its own children");
            return false;
        }
    }
    return true;
}

bool Group::insert(const DisplayObjectPtr& obj) { return insert(numChildren() + 1, obj); }

bool Group::insert(int index, const DisplayObjectPtr& obj) {
    if (!canInsert(obj)) return false;
    if (obj->parent_ == this) {
        // Taken out before the index is clamped, so the index counts the list without it: in A B
        // C, moving A to 3 gives B C A, and an append asks for 4 and is clamped to 3.
        int cur = indexOf(obj.get());
        children_.erase(children_.begin() + (cur - 1));
    } else if (obj->parent_) {
        obj->parent_->detach(obj.get());
    }
    int n = numChildren();
    index = std::clamp(index, 1, n + 1);
    children_.insert(children_.begin() + (index - 1), obj);
    obj->parent_ = this;
    obj->worldDirty_ = true;
    detail::bumpTransformEpoch();
    childGeometryChanged();
    return true;
}

bool Group::remove(int index) {
    auto c = child(index);
    if (!c) return false;
    c->removeSelf();
    return true;
}

bool Group::remove(const DisplayObjectPtr& obj) {
    if (!obj || obj->parent_ != this) return false;
    obj->removeSelf();
    return true;
}

void Group::detach(DisplayObject* obj) {
    int i = indexOf(obj);
    if (!i) return;
    // The list may own the last reference; this one keeps obj alive for the writes after the
    // erase.
    auto hold = children_[static_cast<size_t>(i - 1)];
    children_.erase(children_.begin() + (i - 1));
    obj->parent_ = nullptr;
    obj->worldDirty_ = true;
    detail::bumpTransformEpoch();
    // The hit box must shrink, and no pending entry may outlive the child's membership.
    for (auto* c : hitChanged_) c->hitPending_ = false;
    hitChanged_.clear();
    obj->hitPending_ = false;
    childGeometryChanged();
}

void Group::setAnchorChildren(bool v) {
    if (v == anchorChildren_) return;
    anchorChildren_ = v;
    placesByBounds_ = v && !clips();
    offsetInputsChanged();
}

void Group::offsetInputsChanged() {
    offsetDirty_ = true;
    detail::bumpTransformEpoch();
    childGeometryChanged();
}

// A null child makes this group rebuild its hit box in full, while the groups above only list the
// group below them as changed.
void Group::childGeometryChanged(DisplayObject* child) {
    // The bounds of every group above change with it, and any of them may place its children by
    // their bounds.
    DisplayObject* c = child;
    for (Group* g = this; g; c = g, g = g->parent_) {
        // Read before the marks are set below, since it tells whether an earlier change already
        // went up from here.
        bool marked = g->childBoundsDirty_ && g->parentBoxDirty_ && g->ownBoxDirty_;
        if (g->placesByBounds_) {
            g->offsetDirty_ = true;
            detail::bumpTransformEpoch();
        }
        g->childBoundsDirty_ = true;
        g->parentBoxDirty_ = true;
        g->ownBoxDirty_ = true;
        bool listed = true;
        if (!c) {
            g->hitBoundsFull_ = true;
            listed = false;
        } else if (!c->hitPending_ && !g->hitBoundsFull_) {
            c->hitPending_ = true;
            g->hitChanged_.push_back(c);
            listed = false;
        }
        // Marked before and the change already known here: the groups above were marked with it
        // (their marks clear only through this group's), save the offsets they may place by.
        if (marked && listed && (g->hitPending_ || !g->parent_ || g->parent_->hitBoundsFull_)) {
            detail::bumpTransformEpoch();
            return;
        }
    }
}

// Between rebuilds the box only grows, so it may be too large but still holds every child. With 10
// children the full walk comes back once more than 56 changes have been added up.
const Bounds& Group::hitBounds() const {
    if (!hitBoundsFull_ && hitGrows_ + hitChanged_.size() > 4 * children_.size() + 16) hitBoundsFull_ = true;
    if (hitBoundsFull_) {
        Bounds b;
        for (const auto& c : children_) b.add(c->hitBoxInParent());
        hitBounds_ = b;
        // Entries listed before the full rebuild was asked for are covered by it; their flags must
        // be cleared with the list, or those children would not be listed again.
        for (auto* c : hitChanged_) c->hitPending_ = false;
        hitChanged_.clear();
        hitGrows_ = 0;
        hitBoundsFull_ = false;
    } else if (!hitChanged_.empty()) {
        constexpr size_t kAhead = 8;
        for (size_t i = 0, n = hitChanged_.size(); i < n; ++i) {
            if (i + kAhead < n) hitChanged_[i + kAhead]->prefetchPlacement();
            DisplayObject* c = hitChanged_[i];
            if (c->isGroup_) hitBounds_.add(c->hitBoxInParent());
            else hitBounds_.add(c->boundsInParent());
            c->hitPending_ = false;
        }
        hitGrows_ += hitChanged_.size();
        hitChanged_.clear();
    }
    return hitBounds_;
}

const Bounds& Group::childrenBounds() const {
    if (childBoundsDirty_) {
        Bounds b;
        for (const auto& c : children_) b.add(c->boundsInParent());
        childBounds_ = b;
        childBoundsDirty_ = false;
    }
    return childBounds_;
}

const Affine* Group::childInverse() const {
    // Must come first: it may raise childVersion_, which the cached inverse is compared with.
    const Affine& m = childTransform();
    if (childInverseVersion_ != childVersion_) {
        childInverseOk_ = m.inverse(childInverse_);
        childInverseVersion_ = childVersion_;
    }
    return childInverseOk_ ? &childInverse_ : nullptr;
}

// Children spanning 10 to 110 with anchorX 0.5 give -(10 + 50) = -60, so they then span -50 to 50
// around the origin.
Point Group::computeChildOffset() const {
    if (!anchorChildren_) return {0, 0};
    Bounds b = childrenBounds();
    if (b.empty()) return {0, 0};
    return {-(b.xMin + anchorX() * b.width()), -(b.yMin + anchorY() * b.height())};
}

Point Group::childOffset() const {
    if (offsetDirty_) {
        Point o = computeChildOffset();
        // An unchanged offset leaves the child space clean, so childVersion_ and the cached
        // inverse can stay.
        if (o.x != offset_.x || o.y != offset_.y) {
            offset_ = o;
            childSpaceDirty_ = true;
        }
        offsetDirty_ = false;
    }
    return offset_;
}

const Affine& Group::updateChildTransform() const {
    // Brings worldVersion_ up to date before it is compared below.
    const Affine& w = worldTransform();
    Point o = childOffset();
    if (childSpaceDirty_ || childSeenWorld_ != worldVersion_) {
        childWorld_ = (o.x == 0 && o.y == 0) ? w : w * Affine::translate(o.x, o.y);
        childSeenWorld_ = worldVersion_;
        childSpaceDirty_ = false;
        ++childVersion_;
    }
    // Recorded even when nothing changed, so childTransform returns the cached matrix until the
    // epoch moves again.
    childEpoch_ = detail::transformEpoch;
    return childWorld_;
}

Bounds Group::computeLocalBox() const {
    Bounds b = childrenBounds();
    if (b.empty()) return b;
    Point o = childOffset();
    return Bounds::box(b.xMin + o.x, b.yMin + o.y, b.xMax + o.x, b.yMax + o.y);
}

Bounds Group::contentBounds() const {
    Bounds b;
    // Joining the children's own content boxes stays tighter under rotation than mapping the
    // group's local box would.
    for (const auto& c : children_) b.add(c->contentBounds());
    if (b.empty()) {
        Point p = worldTransform().apply(0, 0);
        return Bounds::box(p.x, p.y, p.x, p.y);
    }
    return b;
}

// The natural width leaves out the group's own scale: for children 200 wide, setting 100 gives
// xScale 0.5 and width() still returns 200. A group with no width is left alone, as no scale could
// reach the size.
void Group::setWidth(double w) {
    double natural = width();
    if (natural > 0 && w >= 0) setXScale(w / natural);
}

void Group::setHeight(double h) {
    double natural = height();
    if (natural > 0 && h >= 0) setYScale(h / natural);
}

// ---- Container ----

Container::Container(double w, double h) {
    width_ = std::max(0.0, w);
    height_ = std::max(0.0, h);
    setAnchorChildren(true);
    // Needed even though setAnchorChildren leaves it false for a clipping group: when the default
    // already made anchorChildren_ true, that call returns early and the value from Group's
    // constructor would stay.
    placesByBounds_ = false;  // centred on the own box, whatever the children do
}

ContainerPtr Container::create(double width, double height) { return detail::makeShared<Container>(width, height); }

void Container::setWidth(double w) {
    DisplayObject::setWidth(w);
    // The offset is computed from the size, so it has to be marked stale with it.
    offsetInputsChanged();
}

void Container::setHeight(double h) {
    DisplayObject::setHeight(h);
    offsetInputsChanged();
}

// At width 200, anchorX 0 shifts the children by 100, 0.5 by 0 and 1 by -100: each time to the
// middle of the box.
Point Container::computeChildOffset() const {
    if (!anchorChildren()) return {0, 0};
    return {(0.5 - anchorX()) * width_, (0.5 - anchorY()) * height_};
}

// ---- Stage ----

StagePtr Stage::create() {
    auto s = detail::makeShared<Stage>();
    // Overrides a default that may be true, which would shift the whole screen as its children's
    // bounds change.
    s->setAnchorChildren(false);
    return s;
}

}  // namespace platform
