/*
 * Maps the configured content area onto the screen and converts points between the two.
 * configure() and setScreenSize() supply the inputs, and both end in recompute(), which derives
 * the content size, scale, visible size and origin that the getters and conversions read. Nothing
 * is derived lazily, so a new input needs a recompute() before those values are right.
 */
#include "platform/display/content.h"

#include <algorithm>
#include <cmath>

#include "platform/core/runtime.h"
#include "platform/display/log.h"

namespace platform::display {

Content::Content() { recompute(); }

Content& content() {
    static Content c;
    return c;
}

void Content::configure(const ContentConfig& c) {
    config_ = c;
    // Written as !(x > 0) so that NaN is caught too; recompute() divides by these sizes.
    if (!(config_.width > 0) || !(config_.height > 0)) {
        warn("content size must be positive; using 640 x 960");
        config_.width = 640;
        config_.height = 960;
    }
    if (config_.scale != "letterbox" && config_.scale != "zoomEven") {
        warnOnce("scale:" + config_.scale, "content scale \"" + config_.scale + "\" is not supported; using letterbox");
        config_.scale = "letterbox";
    }
    recompute();
}

void Content::setScreenSize(double pixelWidth, double pixelHeight) {
    // A refused size leaves the previous screen and everything derived from it in force.
    if (!(pixelWidth > 0) || !(pixelHeight > 0) || !std::isfinite(pixelWidth) || !std::isfinite(pixelHeight)) {
        warn("screen size must be positive");
        return;
    }
    screenW_ = pixelWidth;
    screenH_ = pixelHeight;
    recompute();
}

bool Content::landscape() const {
    const std::string& o = config_.orientation;
    return o == "landscapeRight" || o == "landscapeLeft";
}

void Content::recompute() {
    // The configured size is on the portrait axes; landscape swaps them.
    contentW_ = landscape() ? std::max(config_.width, config_.height) : std::min(config_.width, config_.height);
    contentH_ = landscape() ? std::min(config_.width, config_.height) : std::max(config_.width, config_.height);
    double sx = screenW_ / contentW_, sy = screenH_ / contentH_;
    // On a 1920 x 1080 screen with 960 x 640 content, letterbox takes min(2, 1.6875), leaving a
    // 177.8 unit margin across; zoomEven takes 2, so only 540 of 640 units fit in height and that
    // margin is -100.
    double s = config_.scale == "zoomEven" ? std::max(sx, sy) : std::min(sx, sy);
    scaleX_ = scaleY_ = s;
    actualW_ = screenW_ / s;
    actualH_ = screenH_ / s;
    double mx = actualW_ - contentW_, my = actualH_ - contentH_;
    auto origin = [](const std::string& align, const char* low, const char* high, double margin) {
        if (align == low) return 0.0;
        if (align == high) return -margin;
        // Any other alignment word centres. A negative margin gives a positive origin: -100
        // becomes 50, cutting both edges equally.
        return -margin / 2;
    };
    originX_ = origin(config_.xAlign, "left", "right", mx);
    originY_ = origin(config_.yAlign, "top", "bottom", my);
}

double Content::viewableContentWidth() const { return std::min(contentW_, actualW_); }
double Content::viewableContentHeight() const { return std::min(contentH_, actualH_); }

double Content::pixelWidth() const { return landscape() ? std::min(screenW_, screenH_) : screenW_; }
double Content::pixelHeight() const { return landscape() ? std::max(screenW_, screenH_) : screenH_; }

std::string Content::imageSuffix() const {
    return scaleFactor() >= config_.imageSuffixScale ? config_.imageSuffix : std::string();
}

Point Content::screenToContent(double px, double py) const {
    return {originX_ + px / scaleX_, originY_ + py / scaleY_};
}

// Exact inverse of screenToContent(): with originX_ -177.8 and scale 1.6875, content x = 0 lands
// on pixel 300.
Point Content::contentToScreen(double cx, double cy) const {
    return {(cx - originX_) * scaleX_, (cy - originY_) * scaleY_};
}

Value Content::orientationEvent() const {
    return tbl({{"name", "orientation"}, {"type", config_.orientation}, {"delta", 0}});
}

void Content::sendStartOrientation() const { runtime().dispatchEvent(orientationEvent()); }

}  // namespace platform::display
