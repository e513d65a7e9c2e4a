#pragma once
// The care scene's side of the gesture combos (microgames::mgCombos): it animates each move on
// the egg (jump, duck, roll, rock), answers with "evtComboAnimDone" {action, dir}, shows the action
// and result labels in the HUD, switches tickling and poking off for the combo and gives them back
// their states at its end. Everything delayed holds the scene weakly and is cancelled by destroy.

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/textobject.h"
#include "platform/value/value.h"

namespace game::views {

class vGame;

class careCombos : public std::enable_shared_from_this<careCombos> {
public:
    static std::shared_ptr<careCombos> create(vGame& host);
    void destroy();

    platform::TextObjectPtr comboindicator, comboresult;
    // The tickle and poke microgames' enabled states before the combo (none between combos).
    std::optional<bool> tickleWas, pokeWas;
    // The egg's display as it was when the first combo of the scene started.
    bool remembered = false;
    double ex = 0, ey = 0, exs = 1, eys = 1;

    void comboStarted(const platform::Value& event);
    void comboEnded(const platform::Value& event);

private:
    std::shared_ptr<vGame> scene() const;
    void animate(const std::string& action, const std::string& dir);
    void animDone(const std::string& action, const std::string& dir, double delay);
    void showLabel(const platform::TextObjectPtr& label, const std::string& text);
    class ActorMover;
    std::shared_ptr<ActorMover> mover_;
    platform::TransitionHandle tween(const platform::TweenablePtr& o, platform::TweenProps props, double time,
                                     std::function<void()> done = nullptr);
    std::weak_ptr<vGame> host_;
    std::vector<platform::ListenerId> listeners_;
    std::vector<platform::TimerHandle> timers_;
    std::vector<platform::TransitionHandle> tweens_;
};

}  // namespace game::views
