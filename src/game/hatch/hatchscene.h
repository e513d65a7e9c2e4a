#pragma once
// The hatch scene in its first form, hosted by the hatch dialog: the backdrop, the creature that
// hatched with its title and the hatch rewards, and the continue button. Its script reveals the
// creature, then waits for "continuebutton2". Pressing continue raises the event in
// force on the host's script player; when that was "continuebutton2" the scene calls the host's
// finishHatch. The shell, grade badge, reward and share steps come with the hatch sequence itself.

#include <memory>
#include <string>

#include "game/tutorial/scriptplayer.h"
#include "game/popups/toolkit.h"
#include "platform/display/group.h"
#include "platform/value/value.h"

namespace critters {
class Critter;
}

namespace hatch {

class HatchHost {
public:
    virtual ~HatchHost() = default;
    virtual std::shared_ptr<tutorial::scriptplayer> getPlayer() = 0;
    virtual void finishHatch() = 0;
};

constexpr const char* kContinueEvent = "continuebutton2";

class hatchscene : public platform::Object {
public:
    const char* typeName() const override { return "hatchscene"; }
    // Options: parent, egg, badge, rewards, critter, unlocks; the host is the table listener.
    static std::shared_ptr<hatchscene> create(const platform::Value& options, HatchHost* host);
    platform::GroupPtr ui;
    std::shared_ptr<critters::Critter> critter;
    platform::Value rewards, badge, unlocks;
    popups::kit::GameButtonPtr continueButton;
    bool revealed = false;
    std::string eggName;

    // Shows the creature, its title, the rewards and the continue button.
    void reveal();
    void onContinue();
    void update() {}
    void destroy();

private:
    HatchHost* host_ = nullptr;
};

// The hatch script: reveal, then wait for the last continue.
tutorial::Script hatchScript(platform::Value args);

}  // namespace hatch
