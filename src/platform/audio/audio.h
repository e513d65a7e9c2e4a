#pragma once
// Audio: numbered channels (1-based, as the game numbers them), sounds and streams, volumes, fades.
//
// `Audio` keeps the channel bookkeeping (what plays where, volumes, fades, completion callbacks) and
// drives an `AudioBackend` that makes the sound: SDL2_mixer on a desktop, or the silent backend that
// tests use, which records what it was asked and plays in virtual time. Both behave the same to the
// caller, because everything the game can observe is decided here.
//
// Channel 0 means "no channel" everywhere (a play that found no free channel returns 0): operations
// given 0 do nothing and return false, quietly. Negative channels and channels over the count are
// refused and logged. The all-channel forms are separate calls (stopAll, pauseAll, resumeAll).
//
// Completion callbacks run only from update(), which the frame loop calls, never from the audio thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/value/value.h"

namespace platform::audio {

// Where audio messages go. The default writes the line to stderr; the integrator may replace it.
using LogHook = void (*)(const char* line);
void setLogHook(LogHook hook);  // null restores the default
void log(const std::string& line);

class AudioBackend;
class Audio;

// What a backend made of a file; opaque to callers.
class SoundData {
public:
    virtual ~SoundData() = default;
    virtual double lengthMs() const = 0;
};

// A loaded sound or stream. A file that could not be loaded still gives a handle: it plays silence
// (the play happens for the channel bookkeeping and its completion fires) and `missing()` says so.
class Sound : public Object {
public:
    Sound(std::string path, bool stream, std::shared_ptr<SoundData> data, bool missing);
    const char* typeName() const override { return "audio"; }
    const std::string& path() const { return path_; }
    bool isStream() const { return stream_; }
    bool missing() const { return missing_; }
    double lengthMs() const { return data_ ? data_->lengthMs() : 0; }
    const std::shared_ptr<SoundData>& data() const { return data_; }

private:
    friend class Audio;
    std::string path_;
    bool stream_;
    std::shared_ptr<SoundData> data_;
    bool missing_;
    // A stream is one play cursor: where its next play starts, and the channel it is on (0: none).
    double streamPosMs_ = 0;
    int streamChannel_ = 0;
};
using SoundPtr = std::shared_ptr<Sound>;

// Given to onComplete: the play ended by itself (completed = true: its loops or its duration ran out)
// or was stopped, replaced by another play on its channel, or faded out (completed = false).
struct AudioEvent {
    int channel = 0;
    SoundPtr handle;
    bool completed = false;
};
using CompletionFn = std::function<void(const AudioEvent&)>;

struct PlayOptions {
    int channel = 0;        // 0: the first free unreserved channel
    int loops = 0;          // 0: once; n: n more times; -1 (any negative): for ever
    double fadein = 0;      // ms, from silence up to the channel's volume
    double duration = -1;   // ms of playing after which the play ends (completed); negative: no limit
    CompletionFn onComplete;

    // From the game's options table {channel, loops, fadein, duration, onComplete}; onComplete is
    // called with the event table {name = "audio", channel, handle, completed}.
    static PlayOptions fromValue(const Value& options);
};

enum class MixMode { Solo, Ambient };

enum class BackendKind { Auto, Sdl, Silent };

struct AudioConfig {
    BackendKind backend = BackendKind::Auto;
    int channels = 32;
    int reserved = 16;      // channels 1..reserved are never picked by a play without a channel
};

// Counts of channels (a paused channel is used).
struct ChannelCounts {
    int total = 0, free = 0, used = 0, reserved = 0, unreservedFree = 0, unreservedUsed = 0;
};

class Audio {
public:
    // Takes a backend (tests pass a SilentBackend they keep a pointer to).
    Audio(std::unique_ptr<AudioBackend> backend, int reserved = 16);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // SDL2_mixer when it opens (Auto/Sdl), else the silent backend, with a log line saying why.
    static std::unique_ptr<Audio> create(const AudioConfig& config = {});

    AudioBackend& backend() { return *backend_; }
    const char* backendName() const;

    // Loading: folder + "/" + name. A name that is empty, absolute or has a ".." part is refused
    // (null handle, logged); a file that is absent or does not decode gives a silent handle, logged
    // once per path.
    SoundPtr loadSound(const std::string& name, const std::string& folder);
    SoundPtr loadStream(const std::string& name, const std::string& folder);

    // Returns the channel played on, or 0 (no handle, bad channel, no free channel).
    int play(const SoundPtr& sound, const PlayOptions& options = {});
    bool stop(int channel);
    int stopAll();  // number of channels stopped
    bool pause(int channel);
    int pauseAll();
    bool resume(int channel);
    int resumeAll();
    // A sound: every channel playing it starts again from the beginning; a stream also forgets
    // where it stopped, so its next play starts from the beginning.
    bool rewind(const SoundPtr& sound);
    // The channel's sound starts again from the beginning (same loops, duration and callback).
    bool rewind(int channel);

    // Volumes are 0..1 (clamped); the master volume scales every channel.
    bool setMasterVolume(double v);
    double masterVolume() const { return master_; }
    bool setVolume(int channel, double v);  // cancels a fade under way on that channel
    double getVolume(int channel) const;    // 0 for a bad channel
    // Fades the channel's volume to v over timeMs (0: at once).
    bool fade(int channel, double timeMs, double v);
    // Fades a playing channel to 0 over timeMs, then stops it (completed = false); the volume stays 0.
    bool fadeOut(int channel, double timeMs);

    // The first free channel from start (reserved ones included); start <= 0 searches from the
    // first unreserved channel. 0 when none.
    int findFreeChannel(int start = 0) const;
    bool isChannelActive(int channel) const;  // playing or paused
    bool isChannelPlaying(int channel) const;
    bool isChannelPaused(int channel) const;
    int reserveChannels(int n);  // clamped to the count; returns the number reserved
    int totalChannels() const { return static_cast<int>(channels_.size()); }
    ChannelCounts counts() const;

    // Whether another application is playing audio: never on a desktop; tests stand in for a
    // device that reports it.
    bool isOtherAudioPlaying() const { return otherAudio_; }
    void setOtherAudioPlaying(bool on) { otherAudio_ = on; }
    void setMixMode(MixMode m) { mixMode_ = m; }
    MixMode mixMode() const { return mixMode_; }

    // Called by the frame loop with the platform time: advances the backend (virtual time for the
    // silent one), finishes ended plays, steps fades, then runs the completion callbacks.
    void update(double nowMs);
    double now() const { return now_; }

private:
    struct Ramp {
        bool active = false;
        double from = 0, to = 0, startMs = 0, timeMs = 0;
        bool stopAtEnd = false;  // fade-out
        bool fadeIn = false;     // a play's fade-in: a stop settles the volume at its target
    };
    struct Channel {
        double volume = 1;
        Ramp ramp;
        bool active = false;
        bool paused = false;
        SoundPtr sound;
        int loops = 0;
        double duration = -1;
        CompletionFn onComplete;
    };

    SoundPtr load(const std::string& name, const std::string& folder, bool stream);
    bool checkChannel(int channel, const char* op) const;
    void applyVolume(int channel);
    // Ends the play on a channel and queues its callback.
    void finish(int channel, bool completed, bool haltBackend);
    void startRamp(int channel, double to, double timeMs, bool stopAtEnd, bool fadeIn);
    void stepRamps();
    void collectEnded();

    std::unique_ptr<AudioBackend> backend_;
    std::vector<Channel> channels_;  // index 0 is channel 1
    int reserved_ = 0;
    double master_ = 1;
    double now_ = 0;
    MixMode mixMode_ = MixMode::Solo;
    bool otherAudio_ = false;
    std::vector<std::string> loggedMissing_;
    struct Pending {
        CompletionFn fn;
        AudioEvent event;
    };
    std::vector<Pending> pending_;
};

}  // namespace platform::audio
