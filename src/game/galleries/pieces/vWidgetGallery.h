#pragma once
// A developer view that shows the toolkit's widgets side by side, so a headless script can look at
// them: the row "Widgets" of the developer gallery (HW_GALLERY, key F9) opens it.

#include <memory>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "platform/display/shapes.h"

namespace widgets {
class InfoBubble;
class EggInfoPanel;
}

namespace game::views {

class vWidgetGallery : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.views.vWidgetGallery";

    static std::shared_ptr<vWidgetGallery> create(const platform::Value& options = {}) { return make<vWidgetGallery>(options); }
    const char* typeName() const override { return "vWidgetGallery"; }

    vWidgetGallery() { name = "vWidgetGallery"; }
    void init(const platform::Value& options) override;

    platform::RectObjectPtr background;
    std::vector<std::shared_ptr<widgets::InfoBubble>> bubbles;
    // "s": shares the friend-code picture, "m" a minigame score. "n": the next page (the egg info panel), then the panel's next egg type.
    static constexpr const char* kNextKey = "n";
    platform::GroupPtr bubblePage;
    std::shared_ptr<widgets::EggInfoPanel> panel;
    size_t panelType = 0;
    void next();

private:
    platform::ListenerId keyListener_ = 0;

protected:
    void teardown() override;
};

}  // namespace game::views
