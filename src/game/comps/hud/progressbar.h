#pragma once
// The progress bar: a caption over a background that either grows a plain green fill inside a
// 4-point border or reveals a fill image from the left through the "filter.custom.progressFill"
// effect (defined once per run), and can dim its fill while a download is unpacked.
//
// Options: parent, x, y, scale, rotation, alpha, visible, max (1), value (0, cut to max), background (path or object; default
// "art/menus/loading/meter_update_base.png"), mask, fillImage (path or object), displayPercentage,
// displayUnits, displayPrefix, font (BangoPro), fontSize (34), fontColor ({1, 1, 1}), noShadow.

#include <memory>
#include <string>

#include "platform/display/display.h"
#include "platform/value/value.h"

namespace comps {

class progressbar : public platform::Object {
public:
    static constexpr const char* kModulePath = "comps.progressbar";
    static constexpr const char* kEffect = "filter.custom.progressFill";
    static constexpr double BORDER_WIDTH = 4;
    const char* typeName() const override { return "progressbar"; }

    static std::shared_ptr<progressbar> create(const platform::Value& options = {});

    bool displayPercentage = false;
    std::string displayUnits, displayPrefix;
    platform::GroupPtr ui;
    platform::DisplayObjectPtr bg, fillImage, progress;
    platform::MaskPtr mask;
    platform::TextObjectPtr text, shadow;
    double fraction = 0;  // what the fill shows, 0..1

    // A missing value or maximum changes nothing; a value above the maximum shows the maximum; a
    // maximum of 0 or less shows an empty bar (never a division by it).
    void setProgress(const platform::Value& value, const platform::Value& max);
    void setProgressText(const std::string& t);
    void setProgressBrightness(double b);
    // The caption setProgress writes for a value out of a maximum.
    std::string caption(double value, double max) const;
    void destroy();
    bool destroyed() const { return destroyed_; }

private:
    bool destroyed_ = false;
};

}  // namespace comps
