// The popup engine as the dialog stack shares it: the layer gActivePopups, the engine's opened and
// closed events, the turn of a waiting template popup, and the kit's sound and native fields. Set
// as the game's library loads, so the stack (which lies below the popups) never reaches up.
#include "game/addons/addonDialog.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/toolkit.h"
#include "platform/core/runtime.h"

namespace popups {

namespace {

void dispatch(const char* name) { platform::runtime().dispatchEvent(platform::tbl({{"name", name}})); }

struct DialogLayer : addons::addonDialog::PopupEngine {
    platform::GroupPtr layer() override { return activeLayer(); }
    void opened() override { dispatch(kOpenedEvent); }
    void closed() override { dispatch(kClosedEvent); }
    void openQueuedPopup() override { popups::openQueuedPopup(); }
    void playSound(const std::string& name) override { kit::playSound(name); }
    void hideNativeFields() override { kit::hideNativeFields(); }
    void showNativeFields() override { kit::showNativeFields(); }
};

[[maybe_unused]] const bool kEngineSet = [] {
    addons::addonDialog::setPopupEngine(std::make_shared<DialogLayer>());
    return true;
}();

}  // namespace

}  // namespace popups
