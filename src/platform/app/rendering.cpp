#include "platform/app/rendering.h"

#include "platform/app/headless.h"
#include "platform/display/display.h"
#include "platform/render/capture.h"
#include "platform/render/decode_ahead.h"

namespace platform {
namespace {
constexpr int kWatchWidth = 240, kWatchHeight = 160;
}

void installRenderer() {
    testing::captureScreenshot() = [](const std::string& path, std::string* err) {
        return render::writeScreenshot(path, err);
    };
    // The window's frames, drawn small: what matters is whether a frame draws, and why.
    testing::drawScreenFrame() = [](std::string* why) {
        static render::TargetId target = 0;
        render::SceneDrawer* scene = render::graphics().scene();
        if (!scene) return false;
        if (!target) target = scene->renderer().createTarget(kWatchWidth, kWatchHeight);
        if (!scene->drawScreen(*display::stage(), render::screenFrame(target, kWatchWidth, kWatchHeight))) return false;
        if (why) *why = scene->drawReason();
        return true;
    };
    // Pictures are read on worker threads from when the game names them until their first draw.
    display::setPictureNamedListener([](const std::string& path) { render::decodeAhead(path); });
}

}  // namespace platform
