/*
 * Plays sounds on a fixed set of numbered channels on top of an interchangeable backend. Channels
 * count from 1, so their state sits at index channel - 1, and 0 stands for "no channel". play
 * claims a channel and starts a voice, and finish is the one way a channel becomes free again,
 * whether its sound was stopped, replaced, faded out or ran to its end. update must be called
 * regularly: it moves the clock, collects ended voices, steps the volume ramps and delivers the
 * completion callbacks, which are queued until then.
 */
#include "platform/audio/audio.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/audio/backend.h"
#include "platform/audio/sdl_backend.h"
#include "platform/audio/silent_backend.h"

namespace platform::audio {
namespace {

void stderrLog(const char* line) { std::fprintf(stderr, "%s\n", line); }

// Atomic, so the hook can be swapped while another thread is logging.
std::atomic<LogHook> g_log{&stderrLog};

// A name from game code or data stays inside its folder.
bool safeName(std::string_view name) {
    // Compares whole components, so "a/../b" is refused while "a..b" passes. For the last
    // component end becomes the size, and start then moves past it, which ends the loop.
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

// A null hook restores the stderr one, so log can call the pointer without a test.
void setLogHook(LogHook hook) { g_log.store(hook ? hook : &stderrLog); }
void log(const std::string& line) { g_log.load()(line.c_str()); }

Sound::Sound(std::string path, bool stream, std::shared_ptr<SoundData> data, bool missing)
    : path_(std::move(path)), stream_(stream), data_(std::move(data)), missing_(missing) {}

// Anything but a table gives the defaults. A nil duration becomes -1, no limit, which differs from
// 0, a limit of no time at all.
PlayOptions PlayOptions::fromValue(const Value& options) {
    PlayOptions o;
    if (!options.isTable()) return o;
    o.channel = static_cast<int>(options["channel"].toInt(0));
    o.loops = static_cast<int>(options["loops"].toInt(0));
    o.fadein = options["fadein"].toNumber(0);
    Value duration = options["duration"];
    o.duration = duration.isNil() ? -1 : duration.toNumber(-1);
    Value fnv = options["onComplete"];
    if (fnv.isFunction()) {
        // Captures the function by value, because the callback runs from a later update, when the
        // options may be gone.
        o.onComplete = [fnv](const AudioEvent& e) {
            Value ev = tbl({{"name", "audio"}, {"channel", e.channel}, {"completed", e.completed}});
            if (e.handle) ev.set("handle", Value(e.handle));
            fnv.call({ev});
        };
    }
    return o;
}

// The count is read through backend_, since the parameter is empty after the move; this relies on
// backend_ being declared before channels_. A negative count becomes 0. The loop then hands each
// channel's starting volume to the backend.
Audio::Audio(std::unique_ptr<AudioBackend> backend, int reserved)
    : backend_(std::move(backend)), channels_(static_cast<size_t>(std::max(0, backend_->channelCount()))) {
    reserveChannels(reserved);
    for (int ch = 1; ch <= totalChannels(); ++ch) applyVolume(ch);
}

Audio::~Audio() {
    // Nothing is called back from here: the frame loop that would deliver it is gone.
    for (int ch = 1; ch <= totalChannels(); ++ch)
        if (channels_[ch - 1].active) backend_->halt(ch);
}

// The caller gets a working object either way: if SDL cannot open, the reason is logged and the
// silent backend takes over with the same channel count, at least 1.
std::unique_ptr<Audio> Audio::create(const AudioConfig& config) {
    int count = std::max(1, config.channels);
    if (config.backend != BackendKind::Silent) {
        std::string err;
        if (auto sdl = createSdlBackend(count, err)) return std::make_unique<Audio>(std::move(sdl), config.reserved);
        log("audio: SDL audio could not open (" + err + "); playing silently");
    }
    return std::make_unique<Audio>(std::make_unique<SilentBackend>(count), config.reserved);
}

const char* Audio::backendName() const { return backend_->name(); }

SoundPtr Audio::loadSound(const std::string& name, const std::string& folder) { return load(name, folder, false); }
SoundPtr Audio::loadStream(const std::string& name, const std::string& folder) { return load(name, folder, true); }

// Returns null only for a refused name. A file that cannot be loaded still gives a handle, marked
// missing and holding the backend's silence, so game code can play it as usual.
SoundPtr Audio::load(const std::string& name, const std::string& folder, bool stream) {
    if (!safeName(name)) {
        log("audio: refused sound name \"" + name + "\"");
        return nullptr;
    }
    std::string path = folder.empty() ? name : (folder.back() == '/' ? folder + name : folder + "/" + name);
    std::string err;
    if (auto data = backend_->load(path, stream, err)) return std::make_shared<Sound>(path, stream, std::move(data), false);
    // Warns once per path, so a sound requested again and again does not flood the log.
    if (std::find(loggedMissing_.begin(), loggedMissing_.end(), path) == loggedMissing_.end()) {
        loggedMissing_.push_back(path);
        log("WARNING: audio file \"" + path + "\" could not be loaded (" + err + "); it plays silence");
    }
    return std::make_shared<Sound>(path, stream, backend_->silence(), true);
}

// Channel 0 fails without a log line: it is what play returns when nothing started, so passing
// that result on to stop or fade is harmless. Other numbers out of range are logged.
bool Audio::checkChannel(int channel, const char* op) const {
    if (channel >= 1 && channel <= totalChannels()) return true;
    if (channel != 0)
        log(std::string("audio.") + op + ": no channel " + std::to_string(channel) + " (1 to " +
            std::to_string(totalChannels()) + ")");
    return false;
}

// The backend gets the product, while the channel's own volume stays as set: a master of 0.5 and a
// channel at 0.8 play at 0.4.
void Audio::applyVolume(int channel) { backend_->setVolume(channel, master_ * channels_[channel - 1].volume); }

// Returns the channel used, or 0 when nothing was started. Channel 0 in the options picks the
// first free unreserved one, and finding none is not logged; an explicit number may name a
// reserved or busy channel.
int Audio::play(const SoundPtr& sound, const PlayOptions& options) {
    if (!sound) {
        log("audio.play: no sound handle");
        return 0;
    }
    int ch = options.channel;
    if (ch == 0) {
        ch = findFreeChannel(0);
        if (ch == 0) return 0;
    } else if (!checkChannel(ch, "play")) {
        return 0;
    }
    // A stream is one cursor: it leaves the channel it is on, keeping its place.
    if (sound->isStream() && sound->streamChannel_ != 0 && sound->streamChannel_ != ch) finish(sound->streamChannel_, false, true);
    // The sound being replaced gets its callback with completed false. If it is this same stream,
    // finish has just stored its place: at 3000 ms it goes on from 3000 through the offset below.
    if (channels_[ch - 1].active) finish(ch, false, true);

    Channel& c = channels_[ch - 1];
    if (c.ramp.active && c.ramp.stopAtEnd) c.ramp.active = false;  // that fade-out was the old play's
    const double fadein = options.fadein > 0 && std::isfinite(options.fadein) ? options.fadein : 0;
    if (fadein > 0) {
        // A plain fade still running on the channel gives its end value as the target, otherwise
        // the current volume does. With a volume of 0.8 the ramp goes from 0 to 0.8; the volume is
        // zeroed first because startRamp reads it as the starting point.
        double target = c.ramp.active ? c.ramp.to : c.volume;
        c.volume = 0;
        startRamp(ch, target, fadein, false, true);
    }
    // Sent before the voice starts, so that its first samples are not heard at the old level.
    applyVolume(ch);

    Voice v;
    v.loops = options.loops < 0 ? -1 : options.loops;
    v.durationMs = options.duration >= 0 ? options.duration : -1;  // NaN too: no limit
    v.offsetMs = sound->isStream() ? sound->streamPosMs_ : 0;
    v.trackPosition = sound->isStream();
    if (!backend_->start(ch, sound->data(), v)) {
        log("audio.play: the backend could not play \"" + sound->path() + "\" on channel " + std::to_string(ch));
        // No sound will carry the fade-in, so the channel gets its target volume back instead of
        // staying at 0.
        if (c.ramp.fadeIn) {
            c.volume = c.ramp.to;
            c.ramp = Ramp{};
            applyVolume(ch);
        }
        return 0;
    }
    c.active = true;
    c.paused = false;
    c.sound = sound;
    c.loops = v.loops;
    c.duration = v.durationMs;
    c.onComplete = options.onComplete;
    // Set only after a successful start, so a failed play leaves the stream on no channel.
    if (sound->isStream()) sound->streamChannel_ = ch;
    return ch;
}

// Ends a channel's play and does nothing on an idle one, so a late report is harmless. completed
// is true only when the backend says the voice ended by itself; haltBackend is false when the
// voice is already gone.
void Audio::finish(int channel, bool completed, bool haltBackend) {
    Channel& c = channels_[channel - 1];
    if (!c.active) return;
    // A reference of its own, as the event below still needs the sound after the channel has let
    // go of it.
    SoundPtr sound = c.sound;
    if (sound && sound->isStream() && sound->streamChannel_ == channel) {
        // Read before the halt, while the voice still has a position. A stream that ran to its end
        // starts from 0 next time.
        sound->streamPosMs_ = completed ? 0 : backend_->positionMs(channel);
        sound->streamChannel_ = 0;
    }
    if (haltBackend) backend_->halt(channel);
    // A fade-in cut short jumps to its target: stopped at 0.3 on the way to 0.8, the channel is
    // left at 0.8 for the next sound. A pending fade-out is dropped so that it cannot stop that
    // sound, and a plain fade runs on.
    if (c.ramp.active && c.ramp.fadeIn) {
        c.volume = c.ramp.to;
        c.ramp = Ramp{};
        applyVolume(channel);
    } else if (c.ramp.active && c.ramp.stopAtEnd) {
        c.ramp = Ramp{};
    }
    // Queued and not called here, since a callback may play or stop sounds while this channel is
    // only half reset.
    if (c.onComplete) pending_.push_back({std::move(c.onComplete), AudioEvent{channel, sound, completed}});
    c.active = false;
    c.paused = false;
    c.sound.reset();
    c.onComplete = nullptr;
}

bool Audio::stop(int channel) {
    if (!checkChannel(channel, "stop") || !channels_[channel - 1].active) return false;
    finish(channel, false, true);
    return true;
}

int Audio::stopAll() {
    int n = 0;
    for (int ch = 1; ch <= totalChannels(); ++ch)
        if (channels_[ch - 1].active) {
            finish(ch, false, true);
            ++n;
        }
    return n;
}

// Only the voice stops. A running ramp goes on, because stepRamps does not look at paused.
bool Audio::pause(int channel) {
    if (!checkChannel(channel, "pause")) return false;
    Channel& c = channels_[channel - 1];
    if (!c.active || c.paused) return false;
    backend_->pause(channel);
    c.paused = true;
    return true;
}

int Audio::pauseAll() {
    int n = 0;
    for (int ch = 1; ch <= totalChannels(); ++ch) n += pause(ch) ? 1 : 0;
    return n;
}

bool Audio::resume(int channel) {
    if (!checkChannel(channel, "resume")) return false;
    Channel& c = channels_[channel - 1];
    if (!c.active || !c.paused) return false;
    backend_->resume(channel);
    c.paused = false;
    return true;
}

int Audio::resumeAll() {
    int n = 0;
    for (int ch = 1; ch <= totalChannels(); ++ch) n += resume(ch) ? 1 : 0;
    return n;
}

bool Audio::rewind(const SoundPtr& sound) {
    if (!sound) {
        log("audio.rewind: no sound handle");
        return false;
    }
    // A sound that is not a stream can be on several channels at once, and each of them restarts.
    // For a stream on no channel only the stored place is reset.
    for (int ch = 1; ch <= totalChannels(); ++ch)
        if (channels_[ch - 1].active && channels_[ch - 1].sound == sound) rewind(ch);
    if (sound->isStream()) sound->streamPosMs_ = 0;
    return true;
}

// Restarts the voice with the same loops and duration. The channel stays active throughout, so
// onComplete is kept and no event is queued.
bool Audio::rewind(int channel) {
    if (!checkChannel(channel, "rewind")) return false;
    Channel& c = channels_[channel - 1];
    if (!c.active) return false;
    backend_->halt(channel);
    Voice v;
    v.loops = c.loops;
    v.durationMs = c.duration;
    v.trackPosition = c.sound->isStream();
    if (!backend_->start(channel, c.sound->data(), v)) {
        log("audio.rewind: the backend could not restart channel " + std::to_string(channel));
        // The voice was halted above and did not come back, so the channel is freed without a
        // second halt and its callback reports completed false.
        finish(channel, false, false);
        return false;
    }
    // The new voice starts out playing, so a paused channel has to be paused again.
    if (c.paused) backend_->pause(channel);
    return true;
}

bool Audio::setMasterVolume(double v) {
    // NaN is turned away first because clamp would let it through; infinities end up at 0 or 1.
    if (std::isnan(v)) {
        log("audio.setMasterVolume: not a number");
        return false;
    }
    master_ = std::clamp(v, 0.0, 1.0);
    for (int ch = 1; ch <= totalChannels(); ++ch) applyVolume(ch);
    return true;
}

bool Audio::setVolume(int channel, double v) {
    if (!checkChannel(channel, "setVolume")) return false;
    if (std::isnan(v)) {
        log("audio.setVolume: not a number");
        return false;
    }
    Channel& c = channels_[channel - 1];
    // Drops any ramp, which would overwrite this volume at the next update. That also cancels a
    // fade-out, so the sound plays on.
    c.ramp = Ramp{};
    c.volume = std::clamp(v, 0.0, 1.0);
    applyVolume(channel);
    return true;
}

// The channel's own volume without the master, and during a ramp the value reached at the last
// update.
double Audio::getVolume(int channel) const {
    if (!checkChannel(channel, "getVolume")) return 0;
    return channels_[channel - 1].volume;
}

// Replaces any ramp on the channel, starting from the present volume at now_, the time of the last
// update. The volume itself does not move until stepRamps runs.
void Audio::startRamp(int channel, double to, double timeMs, bool stopAtEnd, bool fadeIn) {
    Ramp& r = channels_[channel - 1].ramp;
    r.active = true;
    r.from = channels_[channel - 1].volume;
    r.to = std::clamp(to, 0.0, 1.0);
    r.startMs = now_;
    r.timeMs = std::max(0.0, timeMs);
    r.stopAtEnd = stopAtEnd;
    r.fadeIn = fadeIn;
}

bool Audio::fade(int channel, double timeMs, double v) {
    if (!checkChannel(channel, "fade")) return false;
    if (std::isnan(v) || std::isnan(timeMs)) {
        log("audio.fade: not a number");
        return false;
    }
    // Zero or negative time means at once. An idle channel may be faded too, as its volume carries
    // over to the next play.
    if (!(timeMs > 0)) return setVolume(channel, v);
    startRamp(channel, v, timeMs, false, false);
    return true;
}

bool Audio::fadeOut(int channel, double timeMs) {
    if (!checkChannel(channel, "fadeOut") || !channels_[channel - 1].active) return false;
    if (std::isnan(timeMs)) {
        log("audio.fadeOut: not a number");
        return false;
    }
    if (!(timeMs > 0)) {
        Channel& c = channels_[channel - 1];
        // Cleared before finish, which would otherwise see a fade-in ramp and raise the volume
        // back to its target. The channel stays at 0 afterwards.
        c.ramp = Ramp{};
        c.volume = 0;
        applyVolume(channel);
        finish(channel, false, true);
        return true;
    }
    startRamp(channel, 0, timeMs, true, false);
    return true;
}

// Linear steps by elapsed time, independent of the frame rate: from 1 to 0 over 1000 ms, started
// at 5000, the volume at 5250 is 0.75. A late frame is clamped to the end value.
void Audio::stepRamps() {
    for (int ch = 1; ch <= totalChannels(); ++ch) {
        Channel& c = channels_[ch - 1];
        if (!c.ramp.active) continue;
        double t = c.ramp.timeMs > 0 ? (now_ - c.ramp.startMs) / c.ramp.timeMs : 1;
        t = std::clamp(t, 0.0, 1.0);
        c.volume = c.ramp.from + (c.ramp.to - c.ramp.from) * t;
        if (t >= 1) {
            c.volume = c.ramp.to;
            // Remembered before the ramp is cleared, and the ramp is cleared before finish runs so
            // that finish finds none to settle.
            bool stopNow = c.ramp.stopAtEnd;
            c.ramp = Ramp{};
            applyVolume(ch);
            if (stopNow) finish(ch, false, true);
        } else {
            applyVolume(ch);
        }
    }
}

// A start of 0 or less begins after the reserved channels: with 2 reserved the search starts at 3.
// An explicit start can reach reserved ones. Returns 0 when none is free.
int Audio::findFreeChannel(int start) const {
    if (start <= 0) start = reserved_ + 1;
    for (int ch = start; ch <= totalChannels(); ++ch)
        if (!channels_[ch - 1].active) return ch;
    return 0;
}

bool Audio::isChannelActive(int channel) const {
    return checkChannel(channel, "isChannelActive") && channels_[channel - 1].active;
}
bool Audio::isChannelPlaying(int channel) const {
    return checkChannel(channel, "isChannelPlaying") && channels_[channel - 1].active && !channels_[channel - 1].paused;
}
bool Audio::isChannelPaused(int channel) const {
    return checkChannel(channel, "isChannelPaused") && channels_[channel - 1].active && channels_[channel - 1].paused;
}

// Reserving keeps channels only from the automatic choice in play; sounds already on them go on.
int Audio::reserveChannels(int n) {
    reserved_ = std::clamp(n, 0, totalChannels());
    return reserved_;
}

// With 32 channels, 2 reserved, and 1 and 5 in use: used is 2, free 30, unreservedUsed 1 and
// unreservedFree 29. Paused channels count as used.
ChannelCounts Audio::counts() const {
    ChannelCounts k;
    k.total = totalChannels();
    k.reserved = reserved_;
    for (int ch = 1; ch <= k.total; ++ch) {
        if (!channels_[ch - 1].active) continue;
        ++k.used;
        if (ch > reserved_) ++k.unreservedUsed;
    }
    k.free = k.total - k.used;
    k.unreservedFree = (k.total - reserved_) - k.unreservedUsed;
    return k;
}

// The range test guards the array, as the numbers come from the backend. The voices have ended
// already, so they are not halted.
void Audio::collectEnded() {
    for (int ch : backend_->takeEnded())
        if (ch >= 1 && ch <= totalChannels()) finish(ch, true, false);
}

void Audio::update(double nowMs) {
    // The clock does not run backwards; an earlier time leaves it where it was, so ramps never
    // reverse.
    if (nowMs > now_) now_ = nowMs;
    backend_->update(now_);
    // Comes before the ramps, so a sound that ended by itself in the same update as its fade-out
    // is reported as completed.
    collectEnded();
    stepRamps();
    // Callbacks may play, stop and so queue more callbacks; a chain that never settles is cut
    // here and goes on at the next update.
    for (int round = 0; round < 16 && !pending_.empty(); ++round) {
        // The swap lets callbacks append to pending_ without disturbing the loop over the batch;
        // what they add is taken in the next round.
        std::vector<Pending> batch;
        batch.swap(pending_);
        for (auto& p : batch) p.fn(p.event);
    }
}

}  // namespace platform::audio
