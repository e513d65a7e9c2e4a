#pragma once
// The egg's name banner in its first form: a ribbon with the egg's name and, in the care room of
// the player's own egg, a camera button that calls cameraCB. The HUD issue adds the personality
// emblem, renaming and the referral look on this class.
//
// Options: parent, text, isReferral, hideButton, disableButton, egg, renameEnabled, actor,
// enablePersonalityPopup, inCareRoom, isMultiplayer, cameraCB (a function value).

#include <memory>
#include <string>

#include "platform/display/display.h"
#include "platform/widgets/button.h"

namespace comps {

class EggNameBanner {
public:
    static std::shared_ptr<EggNameBanner> create(const platform::Value& options);
    platform::GroupPtr ui;
    platform::TextObjectPtr label;
    platform::widgets::ButtonPtr cameraButton;  // null outside the player's own care room
    bool allowInput = true;

private:
    EggNameBanner() = default;
};

}  // namespace comps
