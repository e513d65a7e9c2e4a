#pragma once
// Gesture combos: a swipe up that starts on the egg and ends off it makes the egg jump and opens a
// combo window; each further swipe inside the window chains a move (rock left or right, jump,
// duck, or a roll drawn sideways-down-sideways), up to B.GESTURE_MAX_COMBOS moves. When the window
// closes or the maximum is reached the chain is scored as growth and counted in the player's
// session value "mgCombos" {completed = ten counters}. The care scene animates the moves
// (views/care/careCombos) and answers each with "evtComboAnimDone".
//
// Choices: a combo of the starting jump alone (chain 0) earns nothing and counts nothing; a chain
// is bounded by the ten counters and a chain past the multiplier list takes its last factor; a
// touch that was being tracked when the window closed counts for nothing; the scene starts the
// combos again after a drag microgame.

#include <string>
#include <vector>

#include "game/microgames/microBase.h"
#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/textobject.h"

namespace microgames {

class mgCombos : public microBase {
public:
    static constexpr int kCounters = 10;
    enum Stage { Off = 0, Waiting = 1, Animating = 2, ComboWindow = 3 };
    static std::shared_ptr<mgCombos> create(const platform::Value& options = {}) { return make<mgCombos>(options); }
    const char* typeName() const override { return "mgCombos"; }

    // The totals of one stroke and the dominant directions of its first three turns.
    struct Stroke {
        double up = 0, down = 0, left = 0, right = 0;
        std::vector<std::string> rollcheck;
    };
    struct Move {
        std::string action, dir;  // action empty: no move
    };
    // The move a finished stroke makes in the combo window (or, with starting, the starting jump).
    static Move judge(const Stroke& s, bool starting, double minDistance, double minPercentage);
    // "left", "right" or "none" for a rollcheck.
    static std::string rollDirection(const std::vector<std::string>& rollcheck);

    int stage = Off;
    Stroke moved;
    bool tracking = false;
    double startx = 0, starty = 0, lastx = 0, lasty = 0, endx = 0, endy = 0;
    std::string rolldirection = "none";
    int chain = 0;
    std::vector<std::string> movelist;
    platform::TimerHandle combotimer;
    platform::TransitionHandle prompttimer;
    platform::TextObjectPtr comboprompt, comboended, combomaxed;

    // Tuning, read at construction (a value that is no positive number takes the shipped one, logged).
    double minDistance = 60, minPercentage = 60, endedDisplayTime = 1500, reward = 300;
    int maxCombos = 5;
    double windowFor(const std::string& action) const;
    // B.GESTURE_COMBO_REWARD x the chain's factor; 0 for a chain of 0.
    double growthFor(int chainLength) const;

    void init(const platform::Value& options) override;
    void start() override;
    void stop() override;
    bool isStarted() const override { return stage != Off; }
    // A runtime touch event; never takes it. Acts only on a touch nothing in front of the egg took.
    bool touch(const platform::Value& event);
    void comboAnimDone(const platform::Value& event);
    void calculateAndScore();
    void cancelComboTimer();
    void touchBegan();

protected:
    void teardown() override;

private:
    bool mayTrack() const;
    // Whether the stroke's start is still the egg's: nothing in front of it took the touch since.
    bool ownStroke() const;
    void strokeEnded();
    void chainMove(const Move& m);
    void finish(const platform::TextObjectPtr& label, bool endedFirst);
    void resetLabel(const platform::TextObjectPtr& label);
    platform::TextObjectPtr makeLabel(const std::string& text);
    std::vector<double> multipliers_;
    double windows_[4] = {1500, 1500, 1500, 1800};  // jump, duck, rock, roll
    std::vector<platform::TransitionHandle> fades_;
    platform::ListenerId touchListener_ = 0, animListener_ = 0;
};

}  // namespace microgames
