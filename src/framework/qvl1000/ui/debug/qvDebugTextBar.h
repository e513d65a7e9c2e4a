#pragma once
// The developer's debug bar: an opaque black strip with one line of white text (frame time and
// memory figures, written by the application's frame step).

#include <string>

#include "platform/display/shapes.h"
#include "platform/display/textobject.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"

namespace qvl1000 {

class qvDebugTextBar : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.ui.debug.qvDebugTextBar";

    static std::shared_ptr<qvDebugTextBar> create(const platform::Value& options = {}) {
        return make<qvDebugTextBar>(options);
    }
    const char* typeName() const override { return "qvDebugTextBar"; }

    double width = 440;
    double height = 35;
    double fontsize = 20;
    std::string text;
    platform::RectObjectPtr background;
    platform::TextObjectPtr label;

    // Options: width, height, fontsize, text and the sprite's.
    void init(const platform::Value& options) override;
    // Sets the text with its top-left corner at (5, 5) and brings the bar to the front.
    void setText(const std::string& text);
};

}  // namespace qvl1000
