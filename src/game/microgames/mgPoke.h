#pragma once
// Poking the egg: a tap on the egg (told apart from the room bar's double tap by waiting
// navDoubleClickTime before deciding) makes a poke face; the third poke within POKE_TIMEOUT of the
// first irritates the egg. Times are the platform's milliseconds since start.

#include "game/microgames/microBase.h"
#include "platform/core/timer.h"
#include "platform/display/display.h"

namespace microgames {

class mgPoke : public microBase {
public:
    static constexpr int MAX_POKE_COUNT = 3;
    static constexpr double MOOD_TIMEOUT = 500, ANGRY_TIMEOUT = 1000, POKE_TIMEOUT = 5000;
    static std::shared_ptr<mgPoke> create(const platform::Value& options = {}) { return make<mgPoke>(options); }
    const char* typeName() const override { return "mgPoke"; }

    int pokeCount = 0;
    double timeout = 0;      // deadline of the running series; 0 when idle
    double moodTimeout = 0;  // when the poke face ends; 0 when none
    bool pokedThisFrame = false;
    platform::DisplayObjectPtr rightEye, leftEye;
    platform::TimerHandle checkTimer;
    bool tracking = false;
    // "left", "right" (an eye) or "egg"; empty when no press is remembered.
    std::string tappedElement;
    bool hasStart = false;
    double startx = 0, starty = 0;

    void init(const platform::Value& options) override;
    // The touch handler on the egg's display group; never takes the touch.
    bool touch(const platform::Value& event);
    void start() override;
    void stop() override;
    bool isStarted() const override { return timeout != 0; }
    void update() override;

protected:
    void teardown() override;

private:
    void decide(double x, double y);
    std::string elementAt(double x, double y) const;
    platform::GroupPtr eggGroup_;
    platform::ListenerId listener_ = 0;
};

}  // namespace microgames
