#pragma once
// The tap-and-hold detector: a ring at the detector's position that shrinks from `radius` to
// nothing while the hold time runs on the game clock (APP.gtime, which stands still while the game
// is paused). The holder calls update each frame while the finger is down, polls done and calls
// clear when the finger lifts or moves away.

#include <memory>
#include <optional>
#include <string>

#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "platform/display/display.h"

namespace comps {

class InvTapper : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.InvTapper";

    static std::shared_ptr<InvTapper> create(const platform::Value& options = {}) { return make<InvTapper>(options); }
    const char* typeName() const override { return "InvTapper"; }

    std::string name = "tapholder";
    double holdtime = 0;  // ms of game time
    double radius = 0;
    std::optional<double> stime;
    double p = 0;
    platform::GroupPtr cui;

    void init(const platform::Value& options) override;
    void update() override;
    bool done() const { return p == 1; }
    void clear();

private:
    static double gameTime();
};

}  // namespace comps
