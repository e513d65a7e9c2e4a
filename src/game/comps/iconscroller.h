#pragma once
// The icon scroller ("Item Scroller"): the vertical scroll area of the shelves. The player drags the
// content group `sui` up and down; after release it glides on with momentum, stops against its
// bounds with a small bounce, and can be sent to an offset at a constant speed (scrollTo). A
// vertical deadzone (B.INV_DEADZONE_VERTICAL) lets the icons inside use a touch first: only a touch
// that has moved farther is taken over, announced by "moving" on `ui`.
//
// Input focus: the scroller holds it under the name "iconscroller" while it owns a touch.

#include <memory>
#include <optional>
#include <vector>

#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "platform/display/display.h"

namespace comps {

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
