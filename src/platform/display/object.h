#pragma once
// Display objects: the nodes of the display tree. Everything the game shows is one of these, held
// by std::shared_ptr; a group holds its children, a child knows its parent without owning it.
//
// Coordinates: an object sits at (x, y) in its parent's child space, rotated (degrees, clockwise)
// and scaled about that point. Its own frame has the origin at (x, y); its box spans
// [-anchorX * width, (1 - anchorX) * width] and likewise for y, so the anchor point is the origin.
// Content coordinates are the stage's (the 960 x 640 content area of the game).
//
// World transforms are cached: each object keeps its world matrix with the version of its parent's
// child space it was built from, so a query recomputes only what changed since the last one.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/tweenable.h"
#include "platform/display/geometry.h"
#include "platform/display/paint.h"
#include "platform/value/value.h"

namespace platform {

class Group;
class DisplayObject;
using DisplayObjectPtr = std::shared_ptr<DisplayObject>;
using GroupPtr = std::shared_ptr<Group>;

enum class DisplayType {
    Group, Container, Stage, Image, Sprite, Text, EmbossedText, Rect, RoundedRect, Circle, Line, Polygon
};

const char* displayTypeName(DisplayType t);

namespace detail {
// Moves on every change that can alter a world transform; a transform validated at the current
// epoch is known good without walking up the parents.
inline uint64_t transformEpoch = 1;
inline void bumpTransformEpoch() { ++transformEpoch; }

// Makes an object of a type whose constructors are protected in one allocation with its reference
// counts, as make_shared would: the counts a weak reference checks (a transition's "is the target
// still there") then share a cache line with the object's first fields.
template <class T> struct Made final : T {
    template <class... A> explicit Made(A&&... a) : T(std::forward<A>(a)...) {}
};
template <class T, class... A> std::shared_ptr<T> makeShared(A&&... a) {
    return std::make_shared<Made<T>>(std::forward<A>(a)...);
}
}  // namespace detail

class DisplayObject : public Object, public Tweenable {
public:
    ~DisplayObject() override;
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    virtual DisplayType type() const = 0;
    const char* typeName() const override { return displayTypeName(type()); }
    bool isGroup() const { return isGroup_; }
    DisplayObjectPtr self() { return std::static_pointer_cast<DisplayObject>(shared_from_this()); }

    // The game's own fields on this object (a table, made on first use). A reference, so the
    // frame's many reads take no count on the table.
    const Value& userData();

    // ---- Placement ----
    double x() const { return x_; }
    double y() const { return y_; }
    void setX(double v);
    void setY(double v);
    void setPosition(double x, double y);
    void translate(double dx, double dy) { setPosition(x_ + dx, y_ + dy); }
    double xScale() const { return xScale_; }
    double yScale() const { return yScale_; }
    void setXScale(double v);
    void setYScale(double v);
    void setScale(double sx, double sy);
    void scale(double fx, double fy) { setScale(xScale_ * fx, yScale_ * fy); }
    double rotation() const { return rotation_; }
    void setRotation(double degrees);
    void rotate(double degrees) { setRotation(rotation_ + degrees); }
    double alpha() const { return alpha_; }
    void setAlpha(double v);  // clamped to 0..1
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    // Hit-testable while invisible: an invisible object still receives touches.
    bool isHitTestable() const { return hitTestable_; }
    void setHitTestable(bool v) { hitTestable_ = v; }
    // Where the object takes touches: its whole box (the default) or only the part of its picture
    // that is drawn (a trimmed frame inside a cell with empty margins).
    enum class TouchArea : uint8_t { Box, Drawn };
    TouchArea touchArea() const { return touchArea_; }
    void setTouchArea(TouchArea a) { touchArea_ = a; }
    double anchorX() const { return anchorX_; }
    double anchorY() const { return anchorY_; }
    void setAnchorX(double v);
    void setAnchorY(double v);
    void setAnchor(double ax, double ay);

    // Size in the object's own frame (before its scale). Setting it resizes shapes and images;
    // groups, text, lines and polygons change their scale to reach it.
    virtual double width() const { return width_; }
    virtual double height() const { return height_; }
    virtual void setWidth(double w);
    virtual void setHeight(double h);

    // ---- Content coordinates ----
    virtual Bounds contentBounds() const;
    double contentWidth() const { return contentBounds().width(); }
    double contentHeight() const { return contentBounds().height(); }
    // A point of this object's frame (for groups: the frame their children are placed in) to
    // content coordinates, and back.
    Point localToContent(double lx, double ly) const;
    Point contentToLocal(double cx, double cy) const;

    // ---- Hierarchy ----
    GroupPtr parent() const;
    Group* parentRaw() const { return parent_; }
    // 1-based position among the parent's children; 0 without a parent.
    int index() const;
    bool toFront();
    bool toBack();
    // Removes the object (and its children) from the display: runs the object's onRemoveSelf hook
    // when it has one (which should end by calling baseRemoveSelf), else baseRemoveSelf.
    void removeSelf();
    // Sends "finalize" to the object and then to its descendants, detaches it from its parent,
    // drops its listeners and marks it and its descendants removed. Runs once.
    void baseRemoveSelf();
    bool isRemoved() const { return removed_; }

    // ---- Events on this object ("touch", "tap", "sprite", "finalize", "click", "drag", ...) ----
    ListenerId addEventListener(const std::string& name, EventFn fn);
    bool removeEventListener(ListenerId id);
    // Removes every listener of that name; false when there was none.
    bool removeEventListener(const std::string& name);
    bool hasEventListener(const std::string& name) const;
    // Calls the listeners of event.name in registration order (target set to this object when the
    // event has none); every listener runs, the first truthy answer is returned.
    Value dispatchEvent(const Value& event);
    // Calls listeners one by one and stops at the first truthy answer (touch delivery).
    Value dispatchUntilHandled(const Value& event);

    // ---- Paint ----
    const Paint& fill() const { return fill_; }
    void setFill(const Paint& p);
    // Paint from a game value (colour list, gradient or image table); false when it is not one.
    bool setFill(const Value& v);
    void setFillColor(double grey, double a = 1);
    void setFillColor(double r, double g, double b, double a = 1);
    void setFillColor(const Color& c);
    void setFillGradient(const Gradient& g);
    // Whether a fill was given to the object. A group's given colour tints its children (and its
    // alpha fades them), multiplied down the tree; a group that was given none tints nothing.
    bool fillSet() const { return fillSet_; }
    const Paint& stroke() const { return stroke_; }
    void setStrokeColor(double grey, double a = 1);
    void setStrokeColor(double r, double g, double b, double a = 1);
    void setStrokeColor(const Color& c);
    // Stroke paint from a game value (colour list, gradient or image table); false when it is not one.
    bool setStroke(const Value& v);
    double strokeWidth() const { return strokeWidth_; }
    void setStrokeWidth(double w);
    BlendMode blendMode() const { return blend_; }
    void setBlendMode(BlendMode m) { blend_ = m; }
    void setBlendMode(std::string_view name) { blend_ = blendModeFromName(name); }
    // Per-corner offsets (rectangles and images); made on first use, null for other objects.
    const PathOffsetsPtr& path();
    const PathOffsetsPtr& pathOffsets() const { return path_; }
    virtual bool supportsPathOffsets() const { return false; }
    const MaskPtr& mask() const { return mask_; }
    void setMask(MaskPtr m) { mask_ = std::move(m); }
    const FillEffectPtr& fillEffect() const { return effect_; }
    // Sets a fill effect by name (default parameters); an empty name clears it. Returns the effect.
    FillEffectPtr setFillEffect(const std::string& name);
    void setFillEffect(FillEffectPtr e) { effect_ = std::move(e); }

    // ---- Tweenable: x, y, xScale, yScale, rotation, alpha, width, height, anchorX, anchorY,
    // strokeWidth, maskX, maskY, maskScaleX, maskScaleY, maskRotation (and each type's own) ----
    bool tweenGet(std::string_view prop, double& out) const override;
    bool tweenSet(std::string_view prop, double value) override;
    // The names above but the mask's have slots, which call the same setters; a batch of x, y,
    // scales and rotation marks the caches once. A subclass adds its own names on the named path
    // (tweenGet/tweenSet); one that gives a base name another meaning overrides tweenSlot too.
    int tweenSlot(std::string_view prop) const override;
    void tweenSetSlot(int slot, double value) override;
    void tweenSetSlots(const int* slots, const double* values, size_t n) override;

    // ---- Geometry for hit tests, bounds and the renderer ----
    // The box of the object in its own frame (anchor applied), cached until it changes.
    const Bounds& localBox() const {
        if (ownBoxDirty_) updateLocalBox();
        return ownBox_;
    }
    // Whether a point of the own frame lies on the object (the box, or the exact shape where the
    // type has one).
    virtual bool hitLocal(double lx, double ly) const { return localBox().contains(lx, ly); }
    // The part of the own box the picture covers (all of it but for trimmed frames).
    virtual Bounds drawnBox() const { return localBox(); }
    // The transform of the object in its parent (the rotation's cosine and sine are kept).
    Affine localTransform() const {
        if (rotation_ == 0) return {xScale_, 0, 0, yScale_, x_, y_};
        if (rotation_ != trigFor_) updateTrig();
        return Affine::trs(x_, y_, cos_, sin_, xScale_, yScale_);
    }
    const Affine& worldTransform() const {
        if (worldEpoch_ == detail::transformEpoch) return world_;
        return updateWorldTransform();
    }
    // Inverse of the world transform; false when it is singular (a zero scale).
    bool inverseWorld(Affine& out) const { return worldTransform().inverse(out); }
    // The object's box mapped into its parent's child space (cached until it moves or resizes).
    const Bounds& boundsInParent() const {
        if (parentBoxDirty_) updateParentBox();
        return parentBox_;
    }
    // A box in the parent's child space holding everything of this object that can be hit.
    Bounds hitBoxInParent() const;
    // Asks the memory for the fields that moves, bounds and hit tests read: a walk over many
    // objects calls it a few objects ahead, so it does not wait on each object in turn.
    void prefetchPlacement() const {
        const char* p = reinterpret_cast<const char*>(this);
        const char* end = reinterpret_cast<const char*>(&ownBox_ + 1);
        for (; p < end; p += 64) __builtin_prefetch(p);
    }

protected:
    explicit DisplayObject(double width = 0, double height = 0);
    // Placement changed: the world matrix and everything below it.
    void transformChanged();
    // The box changed (size or anchor): a parent that places children by their bounds must know.
    void geometryChanged();
    // The box in the own frame; each type with its own geometry computes it here.
    virtual Bounds computeLocalBox() const;
    virtual void onRemoved() {}
    void dispatchFinalize();

private:
    friend class Group;
    struct Listener;

    // Placement data first, in declaration order: what a move, a hit test or a bounds query reads
    // sits in the first cache lines of the object (a move: the flags and x, y; a hit test of a
    // child that did not move: the flags and the box in the parent), the sizes after it all, as
    // they are read again only when the box is remade.
    bool visible_ = true, hitTestable_ = false, removed_ = false, inRemoveHook_ = false;
    mutable bool worldDirty_ = true;
    mutable bool parentBoxDirty_ = true, ownBoxDirty_ = true;
    bool hitPending_ = false;  // listed in the parent's hitChanged_
    TouchArea touchArea_ = TouchArea::Box;

protected:
    bool isGroup_ = false;

private:
    uint32_t orderSlot_ = ~0u;  // scratch of Group::reorderChildren: the place asked for
    Group* parent_ = nullptr;
    double x_ = 0, y_ = 0, xScale_ = 1, yScale_ = 1, rotation_ = 0;
    mutable Bounds parentBox_;
    mutable uint64_t worldEpoch_ = 0;
    mutable uint64_t seenParentVersion_ = ~0ull;
    mutable uint64_t worldVersion_ = 0;
    mutable double trigFor_ = 0, cos_ = 1, sin_ = 0;  // of the rotation trigFor_
    mutable Affine world_;
    mutable Bounds ownBox_;
    double alpha_ = 1;

protected:
    double width_, height_;

private:
    double anchorX_, anchorY_;

    void placementChanged();
    // The slow halves of the cached reads above.
    void updateLocalBox() const;
    void updateTrig() const;
    const Affine& updateWorldTransform() const;
    void updateParentBox() const;

    Paint fill_;
    bool fillSet_ = false;
    Paint stroke_ = Paint::none();
    double strokeWidth_ = 0;
    BlendMode blend_ = BlendMode::Normal;
    PathOffsetsPtr path_;
    MaskPtr mask_;
    FillEffectPtr effect_;
    Value userData_;

    std::unique_ptr<std::vector<std::shared_ptr<Listener>>> listeners_;

public:
    // (Declared last: the placement data above is what hit tests and bounds read, kept together.)
    // A name for logs and tree dumps (the game's own labels); empty by default.
    std::string name;
    // Replaces removeSelf for this object (see removeSelf).
    std::function<void(DisplayObject& self)> onRemoveSelf;
};

}  // namespace platform
