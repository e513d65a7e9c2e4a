#pragma once
// Content scaling: the game draws in content units on a content area set by the configuration
// (640 x 960 on the device's portrait axes, letterboxed). The game runs in landscape, so the content
// area it sees is 960 wide and 640 high; the screen may show more than that (the margins), which
// the screen origin gives as negative coordinates.
//
// Alignment is applied on the landscape screen: the content area sits against the right edge
// horizontally and in the middle vertically, so the whole horizontal margin is left of x = 0 and
// half the vertical one above y = 0.

#include <string>

#include "platform/display/geometry.h"
#include "platform/value/value.h"

namespace platform::display {

struct ContentConfig {
    double width = 640, height = 960;  // on the portrait axes
    std::string scale = "letterbox";   // "letterbox" | "zoomEven"
    std::string xAlign = "right";      // "left" | "center" | "right"
    std::string yAlign = "center";     // "top" | "center" | "bottom"
    double imageSuffixScale = 1.6;     // "@2x" pictures from this many pixels per content unit
    std::string imageSuffix = "@2x";
    std::string orientation = "landscapeRight";
};

class Content {
public:
    Content();
    void configure(const ContentConfig& c);
    const ContentConfig& config() const { return config_; }
    // The screen (window) size in pixels, as the player sees it (landscape).
    void setScreenSize(double pixelWidth, double pixelHeight);

    bool landscape() const;
    double contentWidth() const { return contentW_; }    // 960
    double contentHeight() const { return contentH_; }   // 640
    double contentCenterX() const { return contentW_ / 2; }
    double contentCenterY() const { return contentH_ / 2; }
    // The whole screen in content units.
    double actualContentWidth() const { return actualW_; }
    double actualContentHeight() const { return actualH_; }
    // Content coordinates of the screen's top-left corner (negative in the margins).
    double screenOriginX() const { return originX_; }
    double screenOriginY() const { return originY_; }
    // The part of the content area that is on the screen.
    double viewableContentWidth() const;
    double viewableContentHeight() const;
    // Pixel size on the device's portrait axes (as the game reads it) ...
    double pixelWidth() const;
    double pixelHeight() const;
    // ... and on the screen as it is seen.
    double screenPixelWidth() const { return screenW_; }
    double screenPixelHeight() const { return screenH_; }
    // Content units per pixel (both axes), and its inverse, pixels per content unit.
    double contentScaleX() const { return 1 / scaleX_; }
    double contentScaleY() const { return 1 / scaleY_; }
    double scaleFactor() const { return scaleX_; }
    // "@2x" at a scale factor of imageSuffixScale or more, else "".
    std::string imageSuffix() const;

    Point screenToContent(double px, double py) const;
    Point contentToScreen(double cx, double cy) const;

    // {name = "orientation", type = "landscapeRight", delta = 0}
    Value orientationEvent() const;
    // Sends the one orientation event of start-up to the runtime.
    void sendStartOrientation() const;

private:
    void recompute();
    ContentConfig config_;
    double screenW_ = 960, screenH_ = 640;
    double contentW_ = 960, contentH_ = 640;
    double scaleX_ = 1, scaleY_ = 1;
    double actualW_ = 960, actualH_ = 640;
    double originX_ = 0, originY_ = 0;
};

Content& content();

}  // namespace platform::display
