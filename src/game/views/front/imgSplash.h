#pragma once
// An entry of the splash list that shows one image for a while, then goes on to the next entry
// ("NEXT"). Options: img, imgscale (both directions), delay (ms, 2500). A developer screen: the
// shipped game does not list it.

#include <optional>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "platform/display/image.h"

namespace game::views {

class imgSplash : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModulePath = "views.imgSplash";
    static std::shared_ptr<imgSplash> create(const platform::Value& options = {}) { return make<imgSplash>(options); }
    const char* typeName() const override { return "imgSplash"; }
    imgSplash() { name = "imgSplash"; }

    void init(const platform::Value& options) override;
    bool onStart() override;
    void update() override;

    platform::ImageObjectPtr image;
    std::optional<double> endtime;  // platform ms at which to move on
    double delay = 2500;
};

}  // namespace game::views
