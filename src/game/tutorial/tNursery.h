#pragma once
// The nursery's tutorial machine: the first egg waits in the tutorial basket, asleep in spirit (its
// mood and a spinner that stays), the scene's own touches off; after a while a finger points at
// it. The first touch on the egg turns the scene's touches back on and opens the care scene under
// the loading overlay, storing "tutNursery" "doneStage1". Every start then asks for push
// notifications ("evtRegisterNotifications").

#include <memory>
#include <string>

#include "game/tutorial/tBase.h"

namespace game::views {
class vNursery;
}

namespace tutorial {

class tNursery : public tScene<game::views::SceneTutorial> {
public:
    static std::shared_ptr<tNursery> create(const std::shared_ptr<game::views::vNursery>& host);
    double timer = 0;
    bool pointed = false;
    bool touched = false;  // the touch that launches is taken once
    void destroy() override;
    void onStart(const std::string& id) override;
    // The actor's touch (public for the scene's tests).
    bool onEggTouch(const platform::Value& event);

private:
    std::weak_ptr<game::views::vNursery> nursery_;
    bool savedSenabled_ = false, savedBenabled_ = false;
    void build();
};

}  // namespace tutorial
