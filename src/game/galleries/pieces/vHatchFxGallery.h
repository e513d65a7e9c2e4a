#pragma once
// A developer view that plays the hatch and celebration effects one page at a time, so a headless
// script can look at them at set times: the row "Hatch effects" of the developer gallery opens it;
// "n" ends the page's effect and starts the next one: ray burst, badge reveal, fight cloud,
// confetti, countdown, travel with its ribbon trail, dust cloud, bonus panel.

#include <functional>
#include <memory>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "platform/display/group.h"

namespace game::views {

class vHatchFxGallery : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.views.vHatchFxGallery";
    static constexpr const char* kGalleryRow = "Hatch effects";
    static constexpr const char* kNextKey = "n";

    static std::shared_ptr<vHatchFxGallery> create(const platform::Value& options = {}) { return make<vHatchFxGallery>(options); }
    const char* typeName() const override { return "vHatchFxGallery"; }
    vHatchFxGallery() { name = "vHatchFxGallery"; }
    void init(const platform::Value& options) override;
    // Ends the page's effect and starts the next.
    void next();
    size_t page = 0;

private:
    platform::GroupPtr stage_;
    platform::ListenerId keyListener_ = 0;
    std::function<void()> endPage_;

protected:
    void teardown() override;
};

// Registers the view and its gallery row.
void registerHatchFxGallery();

}  // namespace game::views
