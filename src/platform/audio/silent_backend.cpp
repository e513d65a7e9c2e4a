/*
 * Stands in for a real mixer by arithmetic alone: each voice counts the milliseconds it has
 * played, and a play is over once that count reaches the length worked out from its sound, loops,
 * offset and duration limit. Time moves only in update(), which advances the running voices and
 * queues the ends it finds. takeEnded() adds plays that had nothing left to play, then hands the
 * queue over and empties it. Accepted operations are also logged with the virtual time, so a test
 * can read back what was asked and in what order.
 */
#include "platform/audio/silent_backend.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/audio/sound_probe.h"

namespace platform::audio {
namespace {

class SilentSound : public SoundData {
public:
    SilentSound(std::string path, double ms) : path_(std::move(path)), ms_(ms) {}
    double lengthMs() const override { return ms_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    double ms_;
};

// Gives an empty string for null data or for a sound of another backend's type, since the cast
// then yields null.
std::string pathOf(const std::shared_ptr<SoundData>& d) {
    auto* s = dynamic_cast<const SilentSound*>(d.get());
    return s ? s->path() : std::string();
}

// How long a play lasts in all (from its start offset), or infinity.
double playLength(const SoundData& data, const Voice& v) {
    // Example: a 1000 ms sound with loops = 2 and offset 300 lasts 3 * 1000 - 300 = 2700 ms; a
    // duration of 500 cuts that to 500. With negative loops only a duration can make the result
    // finite.
    double total = std::numeric_limits<double>::infinity();
    if (v.loops >= 0) total = std::max(0.0, (double(v.loops) + 1) * data.lengthMs() - v.offsetMs);
    if (v.durationMs >= 0) total = std::min(total, v.durationMs);
    return total;
}

}  // namespace

// Slot 0 stays unused so that voices_ can be indexed by the 1-based channel. The size is read from
// channels_, which must therefore be declared before voices_ in the class.
SilentBackend::SilentBackend(int channels) : channels_(std::max(1, channels)), voices_(channels_ + 1) {}

void SilentBackend::record(const std::string& op, int channel) {
    BackendCall c;
    c.op = op;
    c.channel = channel;
    record(std::move(c));
}

void SilentBackend::record(BackendCall c) {
    c.atMs = now_;
    calls_.push_back(std::move(c));
}

std::shared_ptr<SoundData> SilentBackend::load(const std::string& path, bool stream, std::string& err) {
    BackendCall c;
    c.op = "load";
    c.path = path;
    record(c);
    // A pretended length wins over the disk, so the path need not exist. The call is recorded
    // before either lookup, so failed loads show up in the log too.
    auto it = pretend_.find(path);
    if (it != pretend_.end()) return std::make_shared<SilentSound>(path, it->second);
    double ms = 0;
    if (!probeFileLengthMs(path, ms, err)) return nullptr;
    return std::make_shared<SilentSound>(path, ms);
}

std::shared_ptr<SoundData> SilentBackend::silence() {
    static const auto none = std::make_shared<SilentSound>("", 0);
    return none;
}

bool SilentBackend::start(int channel, const std::shared_ptr<SoundData>& data, const Voice& voice) {
    if (!valid(channel) || !data) return false;
    auto& v = voices_[channel];
    v.active = true;
    v.paused = false;
    v.data = data;
    v.voice = voice;
    // The voice's volume is left alone here, so a level set before the start applies to the new
    // play.
    v.playedMs = 0;
    BackendCall c;
    c.op = "start";
    c.channel = channel;
    c.path = pathOf(data);
    c.loops = voice.loops;
    c.durationMs = voice.durationMs;
    c.offsetMs = voice.offsetMs;
    record(c);
    return true;
}

void SilentBackend::halt(int channel) {
    if (!valid(channel)) return;
    auto& v = voices_[channel];
    v.active = false;
    v.paused = false;
    v.data.reset();
    // A play that ended in this same step but was not collected yet is halted instead.
    ended_.erase(std::remove(ended_.begin(), ended_.end(), channel), ended_.end());
    record("halt", channel);
}

void SilentBackend::pause(int channel) {
    if (!valid(channel) || !voices_[channel].active) return;
    voices_[channel].paused = true;
    record("pause", channel);
}

void SilentBackend::resume(int channel) {
    if (!valid(channel) || !voices_[channel].active) return;
    voices_[channel].paused = false;
    record("resume", channel);
}

void SilentBackend::setVolume(int channel, double effective) {
    // Setting the level a voice already has leaves no record, so the log holds changes only. An
    // idle channel is accepted.
    if (!valid(channel) || voices_[channel].volume == effective) return;
    voices_[channel].volume = effective;
    BackendCall c;
    c.op = "volume";
    c.channel = channel;
    c.volume = effective;
    record(c);
}

double SilentBackend::positionMs(int channel) {
    if (!valid(channel) || !voices_[channel].active) return 0;
    const auto& v = voices_[channel];
    double len = v.data->lengthMs();
    // fmod by zero would give NaN. Otherwise offset 300 plus 900 played in a 1000 ms sound gives
    // position 200.
    if (len <= 0) return 0;
    return std::fmod(v.voice.offsetMs + v.playedMs, len);
}

void SilentBackend::update(double nowMs) {
    if (!(nowMs > now_)) return;  // virtual time never goes back
    double dt = nowMs - now_;
    now_ = nowMs;
    // Ends within one step are reported in the order they happened.
    std::vector<std::pair<double, int>> ends;
    for (int ch = 1; ch <= channels_; ++ch) {
        auto& v = voices_[ch];
        if (!v.active || v.paused) continue;
        // Dereferencing data relies on an active voice always holding some: start() refuses null,
        // and data is dropped only where active is cleared.
        double total = playLength(*v.data, v.voice);
        // Taken before playedMs advances, so it is the time from the start of this step to the end
        // of the play. In a 100 ms step, channel 1 with 80 left and channel 2 with 30 left are
        // reported as 2, then 1.
        double left = total - v.playedMs;
        v.playedMs += dt;
        if (v.playedMs >= total) ends.push_back({left, ch});
    }
    // Pairs compare by time left and then by channel, so simultaneous ends come out lowest channel
    // first.
    std::stable_sort(ends.begin(), ends.end());
    for (auto& [left, ch] : ends) {
        voices_[ch].active = false;
        voices_[ch].data.reset();
        ended_.push_back(ch);
    }
}

std::vector<int> SilentBackend::takeEnded() {
    // A play with nothing left to play (a silent handle) ends at the next look, even when no time
    // has passed.
    for (int ch = 1; ch <= channels_; ++ch) {
        auto& v = voices_[ch];
        if (v.active && !v.paused && v.playedMs >= playLength(*v.data, v.voice)) {
            v.active = false;
            v.data.reset();
            ended_.push_back(ch);
        }
    }
    std::vector<int> out;
    out.swap(ended_);
    return out;
}

// Affects later loads only: a sound already loaded keeps the length it was built with.
void SilentBackend::pretend(const std::string& path, double lengthMs) { pretend_[path] = lengthMs; }

std::vector<BackendCall> SilentBackend::calls(const std::string& op) const {
    std::vector<BackendCall> out;
    for (const auto& c : calls_)
        if (c.op == op) out.push_back(c);
    return out;
}

bool SilentBackend::voiceActive(int channel) const { return valid(channel) && voices_[channel].active; }
bool SilentBackend::voicePaused(int channel) const {
    return valid(channel) && voices_[channel].active && voices_[channel].paused;
}
double SilentBackend::voiceVolume(int channel) const { return valid(channel) ? voices_[channel].volume : 0; }
std::string SilentBackend::voicePath(int channel) const {
    return valid(channel) && voices_[channel].active ? pathOf(voices_[channel].data) : std::string();
}

}  // namespace platform::audio
