#pragma once
// A developer view that shows the toolkit's widgets side by side, so a headless script can look at
// them: the entry view opens it on the key "g" when the environment has HW_DEV_VIEWS=on.

#include <memory>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "platform/display/shapes.h"

namespace widgets {
class InfoBubble;
class EggInfoPanel;
}

namespace game::views {

class vDevGallery : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.views.vDevGallery";
    static constexpr const char* kOpenKey = "g";

    static std::shared_ptr<vDevGallery> create(const platform::Value& options = {}) { return make<vDevGallery>(options); }
    const char* typeName() const override { return "vDevGallery"; }

    vDevGallery() { name = "vDevGallery"; }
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
