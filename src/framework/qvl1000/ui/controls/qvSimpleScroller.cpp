/*
 * Turns touches into the y of the content group sui. onTouch records a grab offset, starts a drag
 * once the finger leaves the dead zone and moves the content within its limits; on release it sets
 * vy, which step then turns into a damped glide. While a drag lasts, step records positions
 * instead, and the release speed is computed from them, so it has to run every frame in both
 * states. hasfocus marks the drag and is shared by the touch handler, step and the focus watch.
 */
#include "framework/qvl1000/ui/controls/qvSimpleScroller.h"

#include <cmath>

#include "platform/display/display.h"
#include "framework/qvl1000/qvOptions.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/utils/InputFocusManager.h"

namespace qvl1000 {

using platform::Value;
namespace focus = utils::InputFocusManager;

void qvSimpleScroller::init(const Value& options) {
    qvSpriteBase::init(options);
    sheight = AS().h80 + 20;
    swidth = AS().width;
    opt::number(options, "height", sheight);
    opt::number(options, "width", swidth);

    auto g = group();
    // Created before sui, so it lies behind the content.
    tmask = platform::display::newRect(g, swidth / 2, sheight / 2, swidth, sheight);
    tmask->name = "tmask";
    if (opt::isTrue(options, "debug")) {
        tmask->setFillColor(1, 1, 1, 150.0 / 255.0);
    } else {
        tmask->setVisible(false);
        // A hidden rectangle would not receive touches by default; this lets a drag begin in the
        // gaps between the content's pieces.
        tmask->setHitTestable(true);
    }
    sui = platform::display::newGroup(g);
    sui->name = "sui";

    std::string maskfile;
    if (opt::isTrue(options, "usemask") && opt::string(options, "maskfile", maskfile) && !maskfile.empty()) {
        double side = kMaskSize;
        // The side is a divisor below, so zero or a negative size falls back to the default. A
        // window 640 wide with a side of 256 gets an xScale of 2.5.
        if (opt::number(options, "masksize", side) && !(side > 0)) side = kMaskSize;
        if (auto mask = platform::display::newMask(maskfile)) {
            mask->x = swidth / 2;
            mask->y = sheight / 2;
            mask->xScale = swidth / side;
            mask->yScale = sheight / side;
            ui->setMask(mask);
        }
    }

    auto self = std::static_pointer_cast<qvSimpleScroller>(shared_from_this());
    touchListener_ = controls::listenTouch(ui, self, &qvSimpleScroller::onTouch);
    // focusWatch_ is a member and stores this callback, so a strong pointer would make the
    // scroller keep itself alive.
    std::weak_ptr<qvSimpleScroller> weak = self;
    focusWatch_.start(self, [weak] {
        auto s = weak.lock();
        if (s && s->hasfocus) s->endDrag(false);  // someone else has the focus now
    });
}

// A window of 400 with content of 1000 gives 400 - 1080 = -680.
double qvSimpleScroller::bottomLimit() const { return sheight - (sui->height() + kEndSpace); }

bool qvSimpleScroller::scrollable() const { return sui->height() >= sheight; }

double qvSimpleScroller::clampToLimits(double y) const {
    // Scrollable content has a bottom limit of -80 or less, below the top limit, so the two tests
    // cannot conflict.
    if (y < bottomLimit()) return bottomLimit();
    if (y > kTopLimit) return kTopLimit;
    return y;
}

void qvSimpleScroller::reset() { sui->setY(0); }

void qvSimpleScroller::update() { step(controls::appFrameSeconds()); }

void qvSimpleScroller::step(double frameSeconds) {
    if (destroyed() || !sui) return;
    if (hasfocus) {
        controls::pushRecent(lasty, sui->y());
        return;
    }
    if (std::fabs(vy) <= kRestSpeed) return;
    // At vy 600 and a frame of 0.02 s the content moves 12 points, and vy drops to 510 for the
    // next call.
    double y = sui->y() + vy * frameSeconds;
    vy *= damp;
    // The second test spares content that fits the window together with its end space: its bottom
    // limit is 0 or more and would push it down.
    if (y < bottomLimit() && sui->height() + kEndSpace > sheight) {
        y = bottomLimit();
        // The rebound uses the damped speed: -400 becomes -340, then 17 in the other direction.
        vy = -vy * bounce;
    } else if (y > kTopLimit) {
        y = kTopLimit;
        vy = -vy * bounce;
    }
    sui->setY(y);
}

void qvSimpleScroller::endDrag(bool release) {
    // The flag is cleared before the focus is released, so the focus event finds no drag and the
    // watch does not end it a second time.
    bool held = hasfocus;
    sy.reset();
    hasfocus = false;
    if (release && held) focus::clearFocus(Value(shared_from_this()), FOCUS_NAME);
}

void qvSimpleScroller::disableScroll() {
    if (!senabled) return;
    senabled = false;
    endDrag(true);
}

void qvSimpleScroller::enableScroll() { senabled = true; }

Value qvSimpleScroller::onTouch(const Value& event) {
    if (!senabled || destroyed()) return {};
    std::string phase = event.get("phase").str();
    if (phase == "began") {
        // No grab offset is set here, so the moves that follow are ignored too.
        if (!scrollable()) return {};
        // A touch starting at 300 with the content at -50 gives 350; a finger at 270 then asks for
        // y -80, the same 30 points up.
        sy = event.get("yStart").toNumber(event.get("y").toNumber()) - sui->y();
        lasty = {sui->y()};
        // A new touch stops a glide at once.
        vy = 0;
    } else if (phase == "moved") {
        if (!sy) return {};
        double y = event.get("y").toNumber();
        if (!hasfocus) {
            double d = sui->y() - (y - *sy);
            if (d > -kDeadZone && d < kDeadZone) return {};
            hasfocus = true;
            auto target = event.get("target").as<platform::DisplayObject>();
            focus::setFocus(target ? target : ui, std::nullopt, Value(shared_from_this()), FOCUS_NAME);
            ui->dispatchEvent(platform::tbl({{"name", MOVING_EVENT}}));
            // Listeners run inside the two calls above, and one that calls disableScroll empties
            // sy, which must not be read after that.
            if (!hasfocus || !sy) return {};  // a listener ended the drag
        }
        sui->setY(clampToLimits(y - *sy));
    } else if (phase == "ended") {
        // With recorded positions {90, 80, 70} and the content at 100, the mean is 80 and vy
        // becomes 20 * 20 = 400. A finger held still long enough brings the difference, and so the
        // fling, to 0.
        if (hasfocus) vy = kFlingFactor * (sui->y() - controls::mean(lasty));
        endDrag(true);
    } else if (phase == "cancelled") {
        endDrag(true);
    }
    return {};
}

void qvSimpleScroller::teardown() {
    // Stopped before endDrag, so releasing the focus cannot call back into a control being torn
    // down.
    focusWatch_.stop();
    endDrag(true);
    if (ui && touchListener_) ui->removeEventListener(touchListener_);
    touchListener_ = 0;
    qvSpriteBase::teardown();
}

}  // namespace qvl1000
