#pragma once
// The icon scroller ("Item Scroller"): the vertical scroll area of the shelves. The player drags the
// content group `sui` up and down; after release it glides on with momentum, stops against its
// bounds with a small bounce, and can be sent to an offset at a constant speed (scrollTo). A
// vertical deadzone (B.INV_DEADZONE_VERTICAL) lets the icons inside use a touch first: only a touch
// that has moved farther is taken over, announced by "moving" on `ui`.
//
// Input focus: the scroller holds it under the name "iconscroller" while it owns a touch.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "platform/display/display.h"

namespace comps {

// Objects of a scroller standing in rows from the top down (a shelf's icons, its planks): those
// near the view show and the rest are left out of the screen's walk (invisible), so a long list
// costs what is shown. at(i) gives the i-th object; near is within a view's height above or below
// the view, so an object's own size and anchor never matter. The run shown is found by halving and
// kept, so only the objects leaving it are hidden again.
struct RunInView {
    size_t lo = 0, hi = 0;
    void reset() { lo = hi = 0; }
    template <class At>
    void update(size_t n, At at, double offset, double viewHeight) {
        size_t a = 0, b = n;
        while (a < b) {
            const size_t m = (a + b) / 2;
            if (at(m).y() + offset < -viewHeight) a = m + 1;
            else b = m;
        }
        size_t c = a, d = n;
        while (c < d) {
            const size_t m = (c + d) / 2;
            if (at(m).y() + offset <= 2 * viewHeight) c = m + 1;
            else d = m;
        }
        for (size_t i = std::min(lo, n); i < std::min(hi, n); ++i)
            if (i < a || i >= c) at(i).setVisible(false);
        for (size_t i = a; i < c; ++i) at(i).setVisible(true);
        lo = a;
        hi = c;
    }
};

class iconscroller : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.iconscroller";
    static constexpr const char* kFocusName = "iconscroller";
    static constexpr double bounce = 0.05;

    static std::shared_ptr<iconscroller> create(const platform::Value& options) { return make<iconscroller>(options); }
    const char* typeName() const override { return "Item Scroller"; }

    double swidth = 0, sheight = 0;
    double damp = 0.85, toppad = 10, bottompad = 80;
    bool mhide = false;
    platform::DisplayObjectPtr tmask;
    platform::GroupPtr sui;
    double vy = 0;
    bool hasfocus = false, senabled = true;
    bool autoscroll = false;
    std::optional<double> scrollToY;
    int scrollDir = 0;
    bool locked = false;
    double maxy = 0;
    bool stopped = true;
    std::vector<double> lasty;
    std::optional<double> sy;
    double bmax = 0;
    // The content's height when its owner knows it (a shelf from its rows): measuring a group of
    // a thousand icons every frame would cost a walk over all of them.
    std::optional<double> knownHeight;
    // Gets every touch of the scroller first.
    std::function<void(const platform::Value&)> sharewith;

    // Options: parent, x, y, width, height (required), damp, toppad, bottompad, usemask, maskfile,
    // mhide, debug.
    void init(const platform::Value& options) override;
    void update() override;
    // True when the touch is taken.
    bool onTouch(const platform::Value& event);
    void scrollTo(double target);
    bool isAutoScrolling() const { return autoscroll; }
    void cancelAutoScroll();
    void reset();
    void lock();
    void unlock();
    void disableScroll();
    void enableScroll() { senabled = true; }

    double offset() const { return sui ? sui->y() : 0; }
    void setOffset(double v) {
        if (sui) sui->setY(v);
    }

private:
    double contentHeight() const;
    void letGo();
    // Frame time in seconds.
    static double frameSeconds();
};

using iconscrollerPtr = std::shared_ptr<iconscroller>;

}  // namespace comps
