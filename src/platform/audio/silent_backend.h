#pragma once
// The silent backend: plays nothing, records every call, and keeps each channel's play in virtual
// time (the time given to update), so loops, durations and fades end when a test advances time.
// Files are checked for real (present, WAV or Ogg Vorbis, length read from the header); a test may
// also declare files that exist only here with `pretend`.

#include <map>
#include <string>
#include <vector>

#include "platform/audio/backend.h"

namespace platform::audio {

struct BackendCall {
    std::string op;         // "load", "start", "halt", "pause", "resume", "volume"
    int channel = 0;
    std::string path;       // load, start
    int loops = 0;          // start
    double durationMs = -1; // start
    double offsetMs = 0;    // start
    double volume = 0;      // volume
    double atMs = 0;        // virtual time of the call
};

class SilentBackend : public AudioBackend {
public:
    explicit SilentBackend(int channels = 32);
    const char* name() const override { return "silent"; }
    int channelCount() const override { return channels_; }

    std::shared_ptr<SoundData> load(const std::string& path, bool stream, std::string& err) override;
    std::shared_ptr<SoundData> silence() override;
    bool start(int channel, const std::shared_ptr<SoundData>& data, const Voice& voice) override;
    void halt(int channel) override;
    void pause(int channel) override;
    void resume(int channel) override;
    void setVolume(int channel, double effective) override;
    double positionMs(int channel) override;
    void update(double nowMs) override;
    std::vector<int> takeEnded() override;

    // A file that loads with this length without being on disk.
    void pretend(const std::string& path, double lengthMs);

    const std::vector<BackendCall>& calls() const { return calls_; }
    std::vector<BackendCall> calls(const std::string& op) const;
    void clearCalls() { calls_.clear(); }
    bool voiceActive(int channel) const;
    bool voicePaused(int channel) const;
    double voiceVolume(int channel) const;  // the effective volume last set (1 at first)
    std::string voicePath(int channel) const;  // the file of the play on the channel

private:
    struct VoiceState {
        bool active = false;
        bool paused = false;
        std::shared_ptr<SoundData> data;
        Voice voice;
        double playedMs = 0;
        double volume = 1;
    };
    bool valid(int channel) const { return channel >= 1 && channel <= channels_; }
    void record(BackendCall c);
    void record(const std::string& op, int channel);

    int channels_;
    double now_ = 0;
    std::vector<VoiceState> voices_;
    std::vector<int> ended_;
    std::vector<BackendCall> calls_;
    std::map<std::string, double> pretend_;
};

}  // namespace platform::audio
