#pragma once
// A settings gear that spins and may react to a touch (no scene places one): the picture
// "art/menus/settings/gear.png" at the group's origin, turned each frame by `rate` degrees (the
// given rate divided by the group's x scale, times `dir`); with `tint` it is yellowed (255, 255,
// 200); with `fn` a touch that begins calls fn(gear) and is claimed, other phases pass on.
// Options (besides the sprite base's): tint, dir (1), rate (0.5), fn.

#include <functional>
#include <memory>

#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "platform/display/image.h"

namespace comps {

class gear : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kImage = "art/menus/settings/gear.png";
    static std::shared_ptr<gear> create(const platform::Value& options = {}) { return make<gear>(options); }
    const char* typeName() const override { return "gear"; }

    std::string name = "gear";
    platform::ImageObjectPtr image;
    double dir = 1, rate = 0.5;
    platform::Value fn;

    void init(const platform::Value& options) override;
    void setRate(double r);
    // True when it claimed the touch.
    bool touch(const platform::Value& event);
    void update() override;

protected:
    void teardown() override;

private:
    platform::ListenerId touchId_{};
    bool listening_ = false;
};

}  // namespace comps
