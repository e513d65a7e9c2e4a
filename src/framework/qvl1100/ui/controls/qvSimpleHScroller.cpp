/*
 * Moves the content group sui sideways by touch and lets it glide after release. onTouch sets the
 * position during a drag and turns the latest movement into vx; step then applies vx, damps it and
 * bounces at minX and maxX, and settle takes over at low speed when snapon is set. sx doubles as
 * the sign that a touch has begun, so moves without it are ignored. The content's own x is the
 * only stored position.
 */
#include "framework/qvl1100/ui/controls/qvSimpleHScroller.h"

#include <algorithm>
#include <cmath>

#include "platform/display/display.h"
#include "framework/qvl1000/qvOptions.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/utils/InputFocusManager.h"

namespace qvl1100 {

using platform::Value;
namespace focus = utils::InputFocusManager;
namespace opt = qvl1000::opt;

void qvSimpleHScroller::init(const Value& options) {
    qvSpriteBase::init(options);
    swidth = AS().width;
    sheight = AS().height;
    opt::number(options, "width", swidth);
    opt::number(options, "height", sheight);
    opt::number(options, "damp", damp);
    opt::number(options, "bounce", bounce);
    opt::number(options, "sidepad", sidepad);
    // An unusable distance turns snapping off; 0 is the value that step tests for.
    if (opt::number(options, "snapon", snapon) && !(snapon > 0 && std::isfinite(snapon))) snapon = 0;

    auto g = group();
    tmask = platform::display::newRect(g, swidth / 2, sheight / 2, swidth, sheight);
    tmask->name = "tmask";
    if (opt::isTrue(options, "debug")) {
        tmask->setFillColor(1, 1, 1, 150.0 / 255.0);
    } else {
        tmask->setVisible(false);
        // Lets the hidden rectangle go on taking touches.
        tmask->setHitTestable(true);
    }
    sui = platform::display::newGroup(g);
    sui->name = "sui";
    std::string maskfile;
    if (opt::isTrue(options, "usemask") && opt::string(options, "maskfile", maskfile) && !maskfile.empty()) {
        if (auto mask = platform::display::newMask(maskfile)) {
            mask->x = swidth / 2;
            mask->y = sheight / 2;
            // The mask is stretched from kMaskSize to the area: a width of 320 gives a scale of
            // 1.25.
            mask->xScale = swidth / kMaskSize;
            mask->yScale = sheight / kMaskSize;
            ui->setMask(mask);
        }
    }
    auto self = std::static_pointer_cast<qvSimpleHScroller>(shared_from_this());
    touchListener_ = qvl1000::controls::listenTouch(ui, self, &qvSimpleHScroller::onTouch);
    std::weak_ptr<qvSimpleHScroller> weak = self;
    focusWatch_.start(self, [weak] {
        auto s = weak.lock();
        if (s && s->hasfocus) s->endDrag(false);
    });
}

// With an area 320 wide, content 550 wide and sidepad 10, this is -240. Narrow content would give
// a value above maxX; the min keeps the range from turning over, which std::clamp in onTouch
// requires.
double qvSimpleHScroller::minX() const { return std::min(maxX(), swidth - (sui->width() + sidepad)); }

void qvSimpleHScroller::reset() {
    // idx is left alone, so the next settling on another step still reports the change.
    sui->setX(0);
    vx = 0;
}

void qvSimpleHScroller::update() { step(qvl1000::controls::appFrameSeconds()); }

void qvSimpleHScroller::step(double frameSeconds) {
    if (destroyed() || !sui) return;
    if (hasfocus) {
        // Sampled once a frame, so a finger that rests before release yields a weak fling.
        qvl1000::controls::pushRecent(lastx, sui->x());
        return;
    }
    if (!scrollable()) return;  // narrower content stays where it is
    double x = sui->x();
    if (std::fabs(vx) > kRestSpeed) {
        // vx is in points per second but damp applies per frame: at 60 frames a second a speed of
        // 300 moves 5 points and drops to 270.
        x += vx * frameSeconds;
        vx *= damp;
    }
    if (x > maxX()) {
        x = maxX();
        vx = -vx * bounce;
    } else if (x < minX()) {
        x = minX();
        vx = -vx * bounce;
    }
    sui->setX(x);
    if (snapon > 0) settle(frameSeconds);
}

// Once the glide has slowed down, eases onto the nearest multiple of snapon within the range.
void qvSimpleHScroller::settle(double) {
    if (std::fabs(vx) > kSnapSpeed) return;
    double x = sui->x();
    // The small addition lets a quotient that rounding left just under a whole number count as
    // that number.
    double last = std::floor((maxX() - minX()) / snapon + 1e-9);  // steps that fit the range
    // With snapon 100 and x at -130 this is step 1, so rest is -100 and idx would become 2.
    double k = std::clamp(std::round(-x / snapon), 0.0, std::max(last, 0.0));
    double rest = -k * snapon;
    // Landing exactly on rest ends the easing, and the equality test below relies on it. From 30
    // points away one frame covers 7.5.
    if (std::fabs(rest - x) < 0.5) {
        x = rest;
        vx = 0;
    } else {
        x += (rest - x) * kSnapEase;
    }
    sui->setX(x);
    int at = static_cast<int>(k) + 1;
    if (x == rest && at != idx) {
        oldidx = idx;
        idx = at;
        ui->dispatchEvent(platform::tbl({{"name", "snapped"}, {"idx", idx}, {"oldidx", oldidx}}));
    }
}

void qvSimpleHScroller::endDrag(bool release) {
    bool held = hasfocus;
    // The drag state goes before the focus is released, so a callback from that call sees no drag.
    sx.reset();
    hasfocus = false;
    if (release && held) focus::clearFocus(Value(shared_from_this()), FOCUS_NAME);
}

void qvSimpleHScroller::disableScroll() {
    if (!senabled) return;
    // Stops touches only: step does not read senabled, so a glide that has begun runs on.
    senabled = false;
    endDrag(true);
}

void qvSimpleHScroller::enableScroll() { senabled = true; }

Value qvSimpleHScroller::onTouch(const Value& event) {
    // Each path returns nil, so the scroller does not claim the touch even while it drags.
    if (!senabled || destroyed()) return {};
    std::string phase = event.get("phase").str();
    if (phase == "began") {
        if (!scrollable()) return {};
        // With the content at -50 and a touch starting at 200, sx is 250; a finger at 170 then
        // puts the content at -80.
        sx = event.get("xStart").toNumber(event.get("x").toNumber()) - sui->x();
        lastx = {sui->x()};
        vx = 0;
    } else if (phase == "moved") {
        if (!sx) return {};
        double x = event.get("x").toNumber();
        if (!hasfocus) {
            // How far the content would have to move. Once past the dead zone it follows the whole
            // distance at once, the first 20 points included.
            double d = sui->x() - (x - *sx);
            if (d > -kDeadZone && d < kDeadZone) return {};
            hasfocus = true;
            auto target = event.get("target").as<platform::DisplayObject>();
            focus::setFocus(target ? target : ui, std::nullopt, Value(shared_from_this()), FOCUS_NAME);
            ui->dispatchEvent(platform::tbl({{"name", "moving"}}));
            // A listener may have ended the drag, and teardown does so too, so this also covers a
            // scroller destroyed meanwhile.
            if (!hasfocus || !sx) return {};
        }
        sui->setX(std::clamp(x - *sx, minX() - kOverDrag, maxX() + kOverDrag));
    } else if (phase == "ended") {
        // Content at -80 with a recorded mean of -74 leaves with a speed of -60 points per second.
        if (hasfocus) vx = kFlingFactor * (sui->x() - qvl1000::controls::mean(lastx));
        endDrag(true);
    } else if (phase == "cancelled") {
        endDrag(true);
    }
    return {};
}

void qvSimpleHScroller::teardown() {
    // The watch has to stop before endDrag gives up the focus, or it could report that change
    // back.
    focusWatch_.stop();
    endDrag(true);
    if (ui && touchListener_) ui->removeEventListener(touchListener_);
    touchListener_ = 0;
    qvSpriteBase::teardown();
}

}  // namespace qvl1100
