#pragma once
// The neighbourhood's tutorial machine: made by the neighbourhood once its loading overlay is gone
// while "tutHood" is not "done", started with the flag's value ("welcome" when absent). It keeps
// the neighbourhood to the house: the gates stay shut (`disablegates`) while the house can be
// touched. The house touch reports "welcome", which stores "enterhouse"; later visits start
// there. `getreward` (no flag leads to it) shuts the house (`disablehouse`), opens the gates and
// shows the reward popup. The question mark replays the current step.

#include <memory>
#include <string>

#include "game/tutorial/tBase.h"

namespace game::views {
class vNhood;
}

namespace tutorial {

class tNhood : public tScene<game::views::SceneTutorial> {
public:
    static constexpr const char* kProgressKey = game::views::kNhoodTutorialKey;
    static constexpr const char* kWelcome = game::views::kNhoodTutorialWelcome;
    static constexpr const char* kEnterHouse = "enterhouse";

    static std::shared_ptr<tNhood> create(const std::shared_ptr<game::views::vNhood>& host);
    const std::string& step() const { return state; }
    void onFinished(const std::string& id) override;
    void onQMark() override;

protected:
    std::string unknownIdWarning() const override { return "Unable to continue tNhood with id \"{}\"!"; }
    std::string defaultStep() const override { return kWelcome; }

private:
    std::weak_ptr<game::views::vNhood> hood_;
    platform::TimerHandle timer_;
    void build();
};

}  // namespace tutorial
