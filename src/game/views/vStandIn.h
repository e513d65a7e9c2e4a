#pragma once
// The adoption pen and the shop-keeper's store until their scenes exist: a plain screen that names
// the scene and the options it was opened with, hides the loading overlay that led to it, and goes
// back with the back key.

#include "framework/qvl1000/ui/qvViewBase.h"

namespace game::views {

class vStandIn : public qvl1000::qvViewBase {
public:
    static constexpr const char* kAdoptionPen = "views.vAdoptionPen";
    static constexpr const char* kStore = "views.vMrZaruStore";

    static std::shared_ptr<vStandIn> create(const platform::Value& options = {}) { return make<vStandIn>(options); }
    const char* typeName() const override { return "vStandIn"; }
    vStandIn() { name = "vStandIn"; }
    void init(const platform::Value& options) override;
};

}  // namespace game::views
