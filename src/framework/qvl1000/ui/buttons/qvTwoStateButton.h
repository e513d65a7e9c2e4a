#pragma once
// qvTwoStateButton: a button drawn by an animated sprite (`body`) with the sequences "up" and
// "down". A press (began, consumed) plays "down", dispatches "click" {target, x, y} and returns
// the sprite to "up" updelay ms after the last press. No "clickend"; `enabled` is not looked at.

#include <memory>

#include "platform/core/timer.h"
#include "platform/display/sprite.h"
#include "framework/qvl1000/ui/buttons/qvButtonBase.h"

namespace qvl1000 {

class qvTwoStateButton : public qvButtonBase {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.ui.buttons.qvTwoStateButton";

    static std::shared_ptr<qvTwoStateButton> create(const platform::Value& options = {}) {
        return make<qvTwoStateButton>(options);
    }
    const char* typeName() const override { return "qvTwoStateButton"; }

    platform::SpriteObjectPtr body;
    double updelay = 50;
    platform::TimerHandle downtimer;  // the pending return to "up"

    // Options: sprite (required), updelay.
    void init(const platform::Value& options) override;
    bool onClick(const platform::Value& event) override;

protected:
    void teardown() override;
};

}  // namespace qvl1000
