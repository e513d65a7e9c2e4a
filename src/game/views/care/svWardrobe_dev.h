#pragma once
// The wardrobe's developer buttons, made only in a development build running in the simulator
// (`CONST.SIM`): "Scale -", "Scale +", "Rotate -", "Rotate +" in an inner group that a "SHOW" /
// "HIDE" button slides down onto the screen and back up (300 ms). In edit mode they step a scale
// factor (from 1, by 0.1, never below 0.1) or an angle (from 0, by 5 degrees) and apply it to the
// edit box's target, which keeps it as the pinch's result; each shows its new value after its label.

#include <memory>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/widgets/button.h"

namespace game::views {

class svWardrobe;

struct wardrobeDevButtons {
    // Null outside a development build in the simulator.
    static std::shared_ptr<wardrobeDevButtons> make(svWardrobe& room);

    platform::GroupPtr group, inner;
    platform::widgets::ButtonPtr toggle;
    std::vector<platform::widgets::ButtonPtr> buttons;  // scale -, scale +, rotate -, rotate +
    double scale = 1, angle = 0;
    bool down = false;

    // One press: "scale" or "rotate", -1 or +1.
    void step(svWardrobe& room, const std::string& what, int dir);
    void slide();
    void toFront();
    void destroy();
};

}  // namespace game::views
