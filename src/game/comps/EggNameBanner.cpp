/*
 * Builds a ribbon, a white name label and, when the options allow it, a camera button under a
 * given parent group. create is the only way to get a banner, and it gives null when the parent is
 * not a group.
 */
#include "game/comps/EggNameBanner.h"

#include "game/popups/toolkit.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

std::shared_ptr<EggNameBanner> EggNameBanner::create(const Value& options) {
    auto parent = std::dynamic_pointer_cast<platform::Group>(options["parent"].object());
    if (!parent) return nullptr;
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<EggNameBanner> b(new EggNameBanner());
    b->ui = disp::newGroup(parent);
    b->ui->name = "banner";
    auto ribbon = disp::newImage(b->ui, "art/menus/banner/bx_name_banner.png");
    ribbon->setPosition(0, 0);
    b->label = disp::newText(b->ui, options["text"].toString(), 0, -4, popups::kit::fontAndesExtraBold(), 30);
    b->label->setFillColor(1, 1, 1);
    b->label->name = "bannerName";
    Value cb = options["cameraCB"];
    // All three conditions must hold; otherwise cameraButton stays null, so users of the banner
    // check it first.
    if (options["inCareRoom"].truthy() && !options["hideButton"].truthy() && cb.isFunction()) {
        b->cameraButton = platform::widgets::Button::create(tbl({
            {"defaultFile", "art/global_assets/buttons/btn_camera.png"},
            {"x", 210},
            {"y", 0},
            {"isEnabled", !options["disableButton"].truthy()},
            {"parent", Value(std::static_pointer_cast<platform::Object>(b->ui))},
            {"onRelease", cb},
        }));
        if (b->cameraButton) b->cameraButton->name = "cameraButton";
    }
    return b;
}

}  // namespace comps
