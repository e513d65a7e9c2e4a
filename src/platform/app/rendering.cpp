#include "platform/app/rendering.h"

#include "platform/app/headless.h"
#include "platform/render/capture.h"

namespace platform {

void installRenderer() {
    testing::captureScreenshot() = [](const std::string& path, std::string* err) {
        return render::writeScreenshot(path, err);
    };
}

}  // namespace platform
