#pragma once
// qvPngNumbers: a number drawn with a qvPngFont, right-aligned on the control's origin. A new
// number swaps only the digits that changed: each old digit slides out and fades, each new one
// slides in from fadeD points away and fades in, over fadeTime ms, in the direction of the change
// (counting up, new digits come down from above and old ones leave downwards).

#include <map>
#include <memory>
#include <string>

#include "platform/core/transition.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "framework/qvl1000/ui/controls/qvPngFont.h"
#include "framework/qvl1000/ui/qvSpriteBase.h"

namespace qvl1000 {

class qvPngNumbers : public qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.ui.controls.qvPngNumbers";

    static std::shared_ptr<qvPngNumbers> create(const platform::Value& options = {}) {
        return make<qvPngNumbers>(options);
    }
    const char* typeName() const override { return "qvPngNumbers"; }

    struct Slot {
        std::string ch;
        platform::ImageObjectPtr img;
        platform::TransitionHandle fade;  // the running fade-in, if any
    };

    std::shared_ptr<qvPngFont> fnt;
    double fadeD = 100;
    double fadeTime = 200;
    double num = 0;
    std::map<int, Slot> nlist;  // by position from 0, the leftmost digit
    platform::GroupPtr ng;      // the current digits

    // Options: font (a qvPngFont), fadeD, fadeTime and the sprite options.
    void init(const platform::Value& options) override;

    // Shows a number; instant (only when exactly true) skips the fades. False, with an error
    // logged and nothing changed, for a value that is not a number or a character the font lacks.
    bool setNumber(const platform::Value& number, const platform::Value& instant = {});
    bool setNumber(double number, bool instant = false) { return setNumber(platform::Value(number), platform::Value(instant)); }
    // The steps of setNumber.
    bool swapNumbers(double number, bool instant);
    void removeRow(int slot, double direction = 1, bool instant = false);

    // The text drawn for a number: rounded to a whole number, halves up.
    static std::string digitsOf(double number);

protected:
    // Prints "destroying png numbers" after the sprite base's teardown.
    void teardown() override;
};

}  // namespace qvl1000
