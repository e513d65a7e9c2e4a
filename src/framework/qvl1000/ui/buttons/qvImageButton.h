#pragma once
// qvImageButton: a button showing one picture (`icon`, at the group's origin). The button the
// game's scenes, popups and widgets use most. A press darkens the picture until the finger lifts
// or leaves it.

#include <memory>
#include <string>

#include "platform/display/image.h"
#include "framework/qvl1000/ui/buttons/qvButtonBase.h"

namespace qvl1000 {

class qvImageButton : public qvButtonBase {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.ui.buttons.qvImageButton";
    // The picture's tint while pressed, as a share of its own colour.
    static constexpr double kPressedShade = 0.7;

    static std::shared_ptr<qvImageButton> create(const platform::Value& options = {}) {
        return make<qvImageButton>(options);
    }
    const char* typeName() const override { return "qvImageButton"; }

    platform::ImageObjectPtr icon;
    platform::Value state;  // kept for the caller

    qvImageButton() {
        name = "ImageButton";
        cid = -1;
    }

    // Options: img or image (the picture's path), hflip or flipped (mirrored), state.
    void init(const platform::Value& options) override;

protected:
    void onPressChanged(bool down) override;

private:
    platform::Color restTint_{1, 1, 1, 1};
};

}  // namespace qvl1000
