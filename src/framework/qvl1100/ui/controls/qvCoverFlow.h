#pragma once
// qvCoverFlow: a horizontal row of items of which the one at the snap point stands at full size
// while the others shrink, rise and crowd towards the sides the farther they are from it. A drag
// moves the row 1.2 times as far as the finger; on release it glides with the drag's momentum and
// settles, through a damped spring, on the item nearest the snap point.
//
// Events on `ui`: "snapped" {idx, oldidx} whenever the item nearest the snap point changes,
// "moving" when a drag starts. Each item's display object gets "hideItem" / "showItem" {target}
// when it shrinks out of sight or comes back (items hide and show themselves). The owner calls
// update once a frame and may set nx, vx and sidx directly.
//
// Positions are 1-based where the game counts them (sidx, oldidx, the events); `list` is a
// vector, so item i is list[i - 1].

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "framework/qvl1000/ui/controls/qvControlsCommon.h"
#include "framework/qvl1000/ui/qvSpriteCommon.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"

namespace qvl1100 {

// Something that wants every touch of a control first (the cover flow's `sharewith`).
class qvTouchSharer {
public:
    virtual ~qvTouchSharer() = default;
    virtual platform::Value onTouch(const platform::Value& event) = 0;
};

class qvCoverFlow : public qvSpriteBase, public qvTouchSharer {
public:
    static constexpr const char* FOCUS_NAME = "qvCoverFlow";
    static constexpr const char* SNAPPED_EVENT = "snapped";
    static constexpr const char* MOVING_EVENT = "moving";
    static constexpr const char* HIDE_EVENT = "hideItem";
    static constexpr const char* SHOW_EVENT = "showItem";
    static constexpr double kDragThreshold = 10;  // points the finger moves before the drag starts
    static constexpr double kDragFactor = 1.2;    // row movement per point of finger movement
    static constexpr double kOverDrag = 10;       // points a drag may pull beyond either end
    static constexpr double kReleaseFactor = 2;   // release speed per point of the last movement
    static constexpr double kHideScale = 0.45;    // items below this scale are hidden
    // A longer frame is taken as this long, so a stall cannot throw the spring out of bounds.
    static constexpr double kMaxFrameSeconds = 0.1;

    static std::shared_ptr<qvCoverFlow> create(const platform::Value& options = {}) {
        return make<qvCoverFlow>(options);
    }
    const char* typeName() const override { return "qvCoverFlow"; }

    // An item: a sprite (its ui is moved and scaled) or a plain display object.
    struct Item {
        std::shared_ptr<qvl1000::qvSpriteCommon> sprite;
        platform::DisplayObjectPtr object;
        double oy = 0;                  // rest y, when added
        std::optional<double> _oscale;  // x scale when first scaled
        platform::DisplayObjectPtr display() const { return sprite ? sprite->ui : object; }
        platform::Value value() const { return sprite ? platform::Value(sprite) : platform::Value(object); }
    };

    // Options and class values.
    double snapon = 0;
    double snapat = 0.5;
    double swidth = 0, sheight = 0;
    double xf = 2.9, xd = 0, yf = 1.5, yd = 120, sf = 1.75, sd = 0.7;
    double bounce = 0.05;
    bool updateitems = true;  // kept; the list does not read it
    double k = 0.7, d = 1.1, t = 5;
    platform::Value sharewith;  // a qvTouchSharer object or a function, given every touch first
    platform::Value itemui;     // where items go: a group or a 2D layer (the list's ui by default)
    // Puts an item into itemui; an owner may put its own way in place.
    std::function<void(const Item& item)> insertItem;

    // State.
    std::vector<Item> list;
    double snapcenter = 0;
    double nx = 0, fx = 0;  // vx is the sprite base's
    double maxr = 10;
    double sdx = 0;
    int sidx = 0, oldidx = 0;
    bool hasfocus = false;
    bool senabled = true;
    bool waitForLoading = true;
    std::optional<double> sx;  // drag start x; none until a "began" reaches the list
    double ox = 0;
    std::vector<double> lastx;  // newest first
    platform::RectObjectPtr tmask;

    // Options: snapon (required), snapat, width, height, itemui (a group, a 2D layer or a record
    // with an insert function), xf, xd, yf, yd, sf, sd,
    // sharewith, bounce, updateitems, debug and the sprite options.
    void init(const platform::Value& options) override;

    // Appends the item (a sprite or a display object; nothing for anything else), puts it into
    // itemui unless noInsert, and places and scales it for the current position. Returns it (nil
    // when refused).
    platform::Value addItem(const platform::Value& item, bool noInsert = false);
    // One frame of movement with the application's frame time.
    void update() override;
    void step(double frameSeconds);
    // The index nearest the snap point and the layout of every item.
    void onMove();
    // Both scales of the item's display object: factor x the x scale it had when first scaled.
    void scale(Item& item, double factor);
    void onSnapped();
    platform::Value onTouch(const platform::Value& event) override;
    void loadingComplete();
    void unlockForLoading();
    // Every item flat at x = snapon * (position - 1).
    void layout();

    // nx at which item i (1-based) stands at the snap point.
    double restFor(int i) const { return snapcenter - (i - 1) * snapon; }

protected:
    void teardown() override;

private:
    void placeItem(Item& item, int position, double p, bool events);
    void endDrag(bool release);
    platform::ListenerId touchListener_ = 0;
    qvl1000::controls::FocusWatch focusWatch_;
};

}  // namespace qvl1100
