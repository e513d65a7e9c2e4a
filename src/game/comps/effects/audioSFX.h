#pragma once
// One weather or sky-event sound of the weather layer: a sound (or one of several, picked by
// weight for each play) after a random wait, on one of the audio service's environment channels
// (17 to 23). A soundscape plays again and again, each time after a new wait; any other sound
// plays once and then reports itself complete. The layer advances it every frame and pauses,
// resumes and destroys it with the weather.
//
// A play refused for want of a free environment channel counts as a play that ended at once: a
// soundscape waits and tries again, a one-shot completes (otherwise the player would sit in its
// playing state for ever).

#include <memory>
#include <string>
#include <vector>

#include "platform/core/timer.h"
#include "platform/value/value.h"

namespace comps {

class audioSFX : public std::enable_shared_from_this<audioSFX> {
public:
    // Options: {source | sources {{source, weight}}, delaymin, delaymax, soundscape, loops,
    // duration, fadein, channel, streaming}. The first wait starts at once.
    static std::shared_ptr<audioSFX> create(const platform::Value& options);
    ~audioSFX();

    void update();
    bool isComplete() const { return isDone; }
    // A source picked by weight (missing weights count 1), with the game's generator.
    static std::string pickrandomsound(const platform::Value& list);
    void play();
    void pause();
    void resume();
    void destroy();

    std::string source;
    platform::Value sourceList;
    double delay = 0, delaymin = 0, delaymax = 0;
    platform::TimerHandle delayTimer;
    int playChannel = 0, assignedChannel = 0;
    bool isStream = false, isLooping = false, isDone = false, destroyed = false, paused = false;
    int plays = 0;  // plays started (refused ones too)

private:
    audioSFX() = default;
    void startWait();
    void onPlayEnded();
    platform::Value soundoptions_;
    // A completion from an earlier play must not end the one under way.
    int playSerial_ = 0;
};

}  // namespace comps
