#pragma once
// Groups hold children (drawn back to front in order); containers clip to their own box and centre
// their children; the stage is the top-level group, the screen itself.

#include <memory>
#include <vector>

#include "platform/display/object.h"

namespace platform {

class Container;
class Stage;
using ContainerPtr = std::shared_ptr<Container>;
using StagePtr = std::shared_ptr<Stage>;

class Group : public DisplayObject {
public:
    // A group that is not in the display yet; display::newGroup puts one on the stage.
    static GroupPtr create();
    ~Group() override;

    DisplayType type() const override { return DisplayType::Group; }

    int numChildren() const { return static_cast<int>(children_.size()); }
    // 1-based, as the game counts; null out of range.
    DisplayObjectPtr child(int index) const;
    const std::vector<DisplayObjectPtr>& children() const { return children_; }
    // Appends (in front of the other children). An object in another group moves here.
    bool insert(const DisplayObjectPtr& obj);
    // Inserts at a 1-based index (clamped to 1..numChildren+1); an object already here moves.
    bool insert(int index, const DisplayObjectPtr& obj);
    // removeSelf of the child at the index / of that child.
    bool remove(int index);
    bool remove(const DisplayObjectPtr& obj);
    // 1-based index of a child, 0 when it is not one.
    int indexOf(const DisplayObject* obj) const;
    // Puts the listed children in the listed order (back to front) in one step, in the places the
    // listed ones hold now; children not listed keep their places. Linear in the number of
    // children, for callers that keep many children ordered each frame. False, and nothing
    // changes, when an entry is null, not a child of this group, or listed twice.
    bool reorderChildren(const std::vector<DisplayObject*>& order);

    // When true the children are shifted so that the anchor point of their joint bounds is the
    // group's origin; when false (default for groups) children are placed from the origin.
    bool anchorChildren() const { return anchorChildren_; }
    void setAnchorChildren(bool v);

    // The joint bounds of the children; setting a size scales the group to it.
    double width() const override { return localBox().width(); }
    double height() const override { return localBox().height(); }
    void setWidth(double w) override;
    void setHeight(double h) override;
    Bounds computeLocalBox() const override;
    // The joint content bounds of the children (the origin alone for an empty group).
    Bounds contentBounds() const override;
    // Groups are hit through their children.
    bool hitLocal(double, double) const override { return false; }
    // Containers clip their children (drawing and hits) to this box in their own frame.
    virtual bool clips() const { return false; }

    // Offset of the children's space from the group's own frame, and the world transform of that
    // space (what the children's placement is relative to).
    Point childOffset() const;
    const Affine& childTransform() const {
        if (childEpoch_ == detail::transformEpoch) return childWorld_;
        return updateChildTransform();
    }
    // Its inverse (cached); null when singular.
    const Affine* childInverse() const;
    // Joint bounds of the children in the children's space (cached until one of them changes).
    const Bounds& childrenBounds() const;
    // A box holding every child (in the children's space) for hit tests: it grows as children move
    // and is rebuilt exactly now and then, so moving children cost no full walk each frame.
    const Bounds& hitBounds() const;

protected:
    Group();
    virtual Point computeChildOffset() const;
    // The box of a child (null: of the children as a whole, or of this group's own frame) changed.
    void childGeometryChanged(DisplayObject* child = nullptr);
    // The same for a child whose placement changed (right after the transform epoch moved), with
    // the frame-by-frame case of groups whose marks are all set done in a few steps.
    inline void childMoved(DisplayObject* child);
    // Something the children's offset depends on changed (size, anchor, anchorChildren).
    void offsetInputsChanged();
    bool placesByBounds_ = false;  // the children's offset follows their bounds

private:
    friend class DisplayObject;
    void detach(DisplayObject* obj);  // without finalize
    // Every mark childGeometryChanged sets here is set (a group placing by bounds never counts).
    bool allMarked() const { return childBoundsDirty_ && parentBoxDirty_ && ownBoxDirty_ && !placesByBounds_; }
    bool canInsert(const DisplayObjectPtr& obj) const;
    const Affine& updateChildTransform() const;

    std::vector<DisplayObjectPtr> children_;
    bool anchorChildren_ = false;
    mutable Point offset_;
    mutable Affine childWorld_;
    mutable bool offsetDirty_ = true, childSpaceDirty_ = true;
    mutable uint64_t childSeenWorld_ = ~0ull;
    mutable uint64_t childVersion_ = 0;
    mutable uint64_t childEpoch_ = 0;
    mutable Affine childInverse_;
    mutable uint64_t childInverseVersion_ = ~0ull;
    mutable bool childInverseOk_ = true;
    mutable Bounds childBounds_;
    mutable bool childBoundsDirty_ = true;
    mutable Bounds hitBounds_;
    mutable bool hitBoundsFull_ = true;
    mutable size_t hitGrows_ = 0;
    mutable std::vector<DisplayObject*> hitChanged_;  // children whose box changed since the last look
};

inline void Group::childMoved(DisplayObject* c) {
    // childGeometryChanged's walk, its first two steps written out for groups whose marks are all
    // set: nothing to mark there but the child's entry in the hit list. (The epoch that walk moves
    // when it stops has just moved.)
    if (!allMarked()) {
        childGeometryChanged(c);
        return;
    }
    if (!c->hitPending_ && !hitBoundsFull_) {
        c->hitPending_ = true;
        hitChanged_.push_back(c);
    } else if (hitPending_ || !parent_ || parent_->hitBoundsFull_) {
        return;
    }
    // On from the parent, this group being the child that changed there.
    Group* p = parent_;
    if (!p) return;
    if (p->allMarked() && (hitPending_ || p->hitBoundsFull_) &&
        (p->hitPending_ || !p->parent_ || p->parent_->hitBoundsFull_))
        return;
    p->childGeometryChanged(this);
}

// Clips to its width and height; children placed at (0, 0) sit at its centre.
class Container : public Group {
public:
    static ContainerPtr create(double width, double height);
    DisplayType type() const override { return DisplayType::Container; }
    double width() const override { return width_; }
    double height() const override { return height_; }
    void setWidth(double w) override;
    void setHeight(double h) override;
    Bounds computeLocalBox() const override { return DisplayObject::computeLocalBox(); }
    Bounds contentBounds() const override { return DisplayObject::contentBounds(); }
    bool clips() const override { return true; }

protected:
    Container(double w, double h);
    Point computeChildOffset() const override;
};

// The screen: it catches every touch no object above it takes.
class Stage : public Group {
public:
    static StagePtr create();
    DisplayType type() const override { return DisplayType::Stage; }
    bool hitLocal(double, double) const override { return true; }

protected:
    Stage() = default;
};

}  // namespace platform
