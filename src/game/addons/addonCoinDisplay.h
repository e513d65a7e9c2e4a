#pragma once
// The wallet display (APP.coind) in its first form: its display group `ui` on the stage, whose
// visibility callers switch off and restore, and enable, which shows it again. The coin and charm
// counters themselves come with the HUD.

#include <memory>

#include "platform/display/display.h"
#include "platform/value/value.h"

namespace qvl1000 {
class qvClassBase;
}

namespace addons {

class addonCoinDisplay : public platform::Object {
public:
    static constexpr const char* kModulePath = "addons.addonCoinDisplay";
    static constexpr const char* kDefaultKey = "coind";
    const char* typeName() const override { return "addonCoinDisplay"; }

    static std::shared_ptr<addonCoinDisplay> create();
    // Creates the display and stores it on the application object under "coind".
    static std::shared_ptr<addonCoinDisplay> apply(const std::shared_ptr<qvl1000::qvClassBase>& app);

    platform::GroupPtr ui;
    bool enabled = true;

    void enable();
    void disable();
};

}  // namespace addons
