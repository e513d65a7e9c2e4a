#pragma once
// What makes the sound under `Audio`. Channels are 1-based. `Audio` checks every argument before it
// calls here, keeps the bookkeeping and computes the effective volumes; a backend only plays.

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace platform::audio {

struct Voice {
    int loops = 0;            // 0 once, n more times, -1 for ever
    double durationMs = -1;   // negative: no limit
    double offsetMs = 0;      // where in the sound the play starts (streams continuing)
    bool trackPosition = false;  // positionMs is asked for (streams)
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    virtual int channelCount() const = 0;

    // Null when the file is absent or does not decode (err says why).
    virtual std::shared_ptr<SoundData> load(const std::string& path, bool stream, std::string& err) = 0;
    // What a handle that failed to load plays.
    virtual std::shared_ptr<SoundData> silence() = 0;

    // Starts data on a channel that is idle in the backend.
    virtual bool start(int channel, const std::shared_ptr<SoundData>& data, const Voice& voice) = 0;
    // Ends a play; the end is not reported by takeEnded.
    virtual void halt(int channel) = 0;
    virtual void pause(int channel) = 0;
    virtual void resume(int channel) = 0;
    virtual void setVolume(int channel, double effective) = 0;
    // Position of the play in its sound (ms, within one loop).
    virtual double positionMs(int channel) = 0;

    // Advances to the platform time (the silent backend's virtual time; real backends may ignore it).
    virtual void update(double nowMs) = 0;
    // Channels whose play ended by itself since the last call, in the order they ended.
    virtual std::vector<int> takeEnded() = 0;
};

}  // namespace platform::audio
