#pragma once
// qvTwoImageButton: a toggle with an off picture (`ioff`) and an on picture (`ion`). A touch
// toggles it on its began phase (consumed); a selected button gives way to a touch only when
// canTouchDeselect. Each change made by touch or by select/deselect/toggle dispatches "click"
// {target, selected} on ui unless the options say disableEvent.

#include <memory>

#include "platform/display/object.h"
#include "framework/qvl1000/ui/buttons/qvButtonBase.h"

namespace qvl1000 {

class qvTwoImageButton : public qvButtonBase {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.ui.buttons.qvTwoImageButton";

    static std::shared_ptr<qvTwoImageButton> create(const platform::Value& options = {}) {
        return make<qvTwoImageButton>(options);
    }
    const char* typeName() const override { return "qvTwoImageButton"; }

    bool selected = false;
    bool canTouchDeselect = true;
    platform::DisplayObjectPtr ioff, ion;

    // Options: imgoff, imgon (a picture path or a display object; both required), selected,
    // touchDeselect.
    void init(const platform::Value& options) override;

    void select(const platform::Value& options = {});
    void deselect(const platform::Value& options = {});
    void toggle(const platform::Value& options = {});
    // Only the began phase counts (and is consumed); `enabled` is not looked at.
    bool onClick(const platform::Value& event) override;

private:
    void announce(const platform::Value& options);
};

}  // namespace qvl1000
