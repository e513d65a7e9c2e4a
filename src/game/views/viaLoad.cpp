/*
 * Switches views once the loading overlay is up, either directly or from a button callback.
 */
#include "game/views/viaLoad.h"

#include <memory>

#include "game/context.h"

namespace game::views {

void gotoViaLoad(const std::string& view) {
    auto app = game::context();
    if (!app) return;
    // A weak reference, so a waiting callback does not keep the application alive.
    std::weak_ptr<game::Context> wa = app;
    app->showLoad([wa, view]() {
        if (auto a = wa.lock()) a->gotoView(view);
    });
}

platform::Value releaseGoesViaLoad(const std::string& view) {
    return platform::fn([view](const platform::Args&) -> platform::Value {
        gotoViaLoad(view);
        return true;
    });
}

}  // namespace game::views
