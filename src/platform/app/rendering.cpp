#include "platform/app/rendering.h"

#include "platform/app/headless.h"
#include "platform/display/display.h"
#include "platform/render/capture.h"
#include "platform/render/decode_ahead.h"

namespace platform {

void installRenderer() {
    testing::captureScreenshot() = [](const std::string& path, std::string* err) {
        return render::writeScreenshot(path, err);
    };
    // Pictures are read on worker threads from when the game names them until their first draw.
    display::setPictureNamedListener([](const std::string& path) { render::decodeAhead(path); });
}

}  // namespace platform
