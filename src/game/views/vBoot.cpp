#include "game/views/vBoot.h"

#include <cstdlib>
#include <string>

#include "platform/display/display.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/views/vDevGallery.h"
#include "platform/core/runtime.h"

namespace game::views {

void vBoot::init(const platform::Value& options) {
    qvl1000::qvViewBase::init(options);
    auto g = group();
    auto& as = AS();
    background = platform::display::newRect(g, as.content.centerX, as.content.centerY, as.width, as.height);
    background->setFillColor(0.16, 0.42, 0.36);
    title = platform::display::newText(g, "Hatchwell", as.content.centerX, as.content.centerY, "native.systemFont", 48);
    title->setFillColor(1, 1, 1);
    // developer access to the widget gallery, only when asked for in the environment
    const char* dev = std::getenv("HW_DEV_VIEWS");
    if (!dev || std::string(dev) != "on") return;
    keyListener_ = platform::runtime().addEventListener("key", [](const platform::Value& e) {
        if (e["keyName"].str() != vDevGallery::kOpenKey || e["phase"].str() != "down") return platform::Value();
        if (auto app = qvl1100::APP()) app->gotoView(vDevGallery::kModulePath);
        return platform::Value(true);
    });
}

void vBoot::teardown() {
    if (keyListener_) platform::runtime().removeEventListener(keyListener_);
    keyListener_ = 0;
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views
