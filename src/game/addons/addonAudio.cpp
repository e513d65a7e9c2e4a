/*
 * Plays music and sound effects by name on numbered channels, where channels up to kMusicLast
 * follow the "music" setting and higher ones follow "sfx". Loading files a handle under the
 * sound's name, and play looks it up, chooses a channel and sets its volume. Timed fades and
 * pauses finish in timers that hold the audio device and not this object, so the device must
 * outlive them. Without a device the calls do nothing and return empty results.
 */
#include "game/addons/addonAudio.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelOwner.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"

namespace addons {

using platform::Value;

addonAudio::addonAudio(platform::audio::Audio* audio, SettingFn setting, std::string audioExt)
    : audio_(audio), setting_(std::move(setting)), ext_(std::move(audioExt)) {
    if (!audio_) return;
    totalChannels = audio_->totalChannels();
    audio_->setMasterVolume(1);
    audio_->reserveChannels(kReserved);
}

// The holder starts empty and is returned by reference, so the instance is put in place by
// assigning to it.
std::shared_ptr<addonAudio>& addonAudio::service() {
    static std::shared_ptr<addonAudio> s;
    return s;
}

// A missing setting function, a nil value or a number that is not finite counts as full volume, 1.
// A stored 0 stays 0 and mutes.
double addonAudio::setting(const char* key) const {
    Value v = setting_ ? setting_(key) : Value();
    double n = v.toNumber(1);
    if (v.isNil() || !std::isfinite(n)) return 1;
    return n;
}

std::string addonAudio::pathOf(const std::string& name) const { return "sound/" + name + ext_; }

// Both ends of the range are included, and the volume is applied as given, without the settings.
void addonAudio::setVolumes(double volume, int first, int last) {
    if (!audio_) return;
    for (int ch = first; ch <= last; ++ch) audio_->setVolume(ch, volume);
}

// A sound whose file was missing does not count as loaded, even if a silent handle is kept for it.
bool addonAudio::isSoundLoaded(const std::string& name) const { return handles_.count(name) > 0; }

bool addonAudio::isChannelPlaying(int channel) const { return audio_ && audio_->isChannelPlaying(channel); }

void addonAudio::cleanup() {
    if (!audio_) return;
    double music = setting("music"), sfx = setting("sfx");
    // This loop leaves channels below 4 alone. The others are stopped and put back to the setting,
    // since a fade may have left them at another volume.
    for (int ch = 4; ch <= kMusicLast; ++ch) {
        audio_->stop(ch);
        audio_->setVolume(ch, music);
    }
    for (int ch = kFixedFirst; ch <= totalChannels; ++ch) {
        // Environment channels keep playing through a cleanup; only their volume is reset.
        if (ch < kEnvFirst || ch > kEnvLast) audio_->stop(ch);
        audio_->setVolume(ch, sfx);
    }
}

void addonAudio::load(const std::string& name, bool stream) {
    if (name.empty()) {
        Log::error("Tried to load a sound with a nil name");
        return;
    }
    // Noted before the early return, so play knows the name as a stream even when no handle is
    // loaded.
    if (stream) streams_.insert(name);
    // Loading a name twice is harmless. A name whose file was missing is not in handles_, so it is
    // tried again.
    if (handles_.count(name) || !audio_) return;
    std::string path = pathOf(name);
    auto folder = platform::folderPath(platform::Folder::Resources);
    auto handle = stream ? audio_->loadStream(path, folder) : audio_->loadSound(path, folder);
    if (!handle || handle->missing()) {
        Log::warn("WARNING: Asset File \"{}\" does not exist.", path);
        // The placeholder handle is kept apart from the real ones, so play still has something to
        // hand to the device.
        if (handle) silent_[name] = handle;
        return;
    }
    // A file that loads on a later try replaces its placeholder.
    silent_.erase(name);
    handles_[name] = handle;
}

void addonAudio::loadSound(const std::string& name) { load(name, false); }
void addonAudio::loadStream(const std::string& name) { load(name, true); }

platform::audio::SoundPtr addonAudio::handleOf(const std::string& name) const {
    auto it = handles_.find(name);
    if (it != handles_.end()) return it->second;
    auto s = silent_.find(name);
    return s != silent_.end() ? s->second : nullptr;
}

int addonAudio::play(const std::string& name, const Value& options) {
    Value opts = options.isTable() ? options : Value(platform::Table::make());
    int channel = static_cast<int>(opts["channel"].toNumber(0));
    if (opts["channel"].isNil()) channel = audio_ ? audio_->findFreeChannel(kLocalFirst) : 0;
    if (channel == 0) Log::warn("Local sfx channels have been exhausted! Cannot play {}", name);
    if (!audio_) return 0;
    // Set at each play, so a changed setting applies to the next sound and the volume of an
    // earlier fade does not carry over.
    audio_->setVolume(channel, channel <= kMusicLast ? setting("music") : setting("sfx"));
    auto handle = handleOf(name);
    // Leaving `rewind` out counts as yes; only an explicit false keeps the stream's position.
    if (streams_.count(name) && opts["rewind"] != Value(false) && handle) audio_->rewind(handle);
    if (development && !handles_.count(name))
        Log::warn("Audio.play() - TRIED TO PLAY AUDIO WITHOUT LOADING INTO MEMORY {}", name);
    auto po = platform::audio::PlayOptions::fromValue(opts);
    // The channel chosen above replaces whatever the options held, so the volume and the sound go
    // to the same one.
    po.channel = channel;
    return audio_->play(handle, po);
}

bool addonAudio::rewind(const std::string& name) {
    auto handle = handleOf(name);
    return audio_ && handle && audio_->rewind(handle);
}

bool addonAudio::rewind(int channel) { return audio_ && audio_->rewind(channel); }

bool addonAudio::fadeOut(const Value& channelOrOptions) {
    if (!audio_) return false;
    int channel = 0;
    double time = data::models::tuning("AUDIO_FADE_TIME", kDefaultFadeTime);
    if (channelOrOptions.isTable()) {
        channel = static_cast<int>(channelOrOptions["channel"].toNumber(0));
        time = channelOrOptions["time"].toNumber(time);
    } else {
        channel = static_cast<int>(channelOrOptions.toNumber(0));
    }
    // Read before the fade begins, as the volume is changing from then on.
    double before = audio_->getVolume(channel);
    bool ok = audio_->fadeOut(channel, time);
    // The platform leaves a faded channel silent: its volume comes back once the fade is over.
    auto* audio = audio_;
    platform::engine().timers.performWithDelay(time, [audio, channel, before](const Value&) {
        audio->setVolume(channel, before);
    });
    return ok;
}

bool addonAudio::fade(const Value& options) {
    if (!audio_ || !options.isTable()) return false;
    int channel = static_cast<int>(options["channel"].toNumber(0));
    // The requested volume is a share of the setting: 0.5 with "sfx" at 0.8 gives 0.4.
    double volume = options["volume"].toNumber(1) * (channel <= kMusicLast ? setting("music") : setting("sfx"));
    // The scaled value is written into the caller's table, so use a fresh table for each fade.
    // Passing the same one again would scale 0.4 to 0.32.
    options.set("volume", volume);
    return audio_->fade(channel, options["time"].toNumber(0), volume);
}

bool addonAudio::stop(const Value& channelOrOptions) {
    if (!audio_) return false;
    Value ch = channelOrOptions.isTable() ? channelOrOptions["channel"] : channelOrOptions;
    // No channel, whether as nil or as a table without one, stops everything, and the result tells
    // whether anything was playing.
    if (ch.isNil()) return audio_->stopAll() > 0;
    return audio_->stop(static_cast<int>(ch.toNumber(0)));
}

platform::TimerHandle addonAudio::pause(int channel, double timeMs) {
    if (!audio_) return nullptr;
    // A negative time means at once, with no timer to return. A time of 0 still takes the fading
    // path.
    if (timeMs < 0) {
        audio_->pause(channel);
        return nullptr;
    }
    double before = audio_->getVolume(channel);
    fade(platform::tbl({{"channel", channel}, {"time", timeMs}, {"volume", 0}}));
    auto* audio = audio_;
    return platform::engine().timers.performWithDelay(timeMs, [audio, channel, before](const Value&) {
        audio->pause(channel);
        // The volume returns 1 ms after the pause, when the channel is already quiet, so the jump
        // is not heard and a later resume finds the old level.
        platform::engine().timers.performWithDelay(1, [audio, channel, before](const Value&) {
            audio->setVolume(channel, before);
        });
    });
}

platform::TimerHandle addonAudio::resume(int channel, double timeMs) {
    if (!audio_) return nullptr;
    if (timeMs < 0) {
        audio_->resume(channel);
        return nullptr;
    }
    audio_->setVolume(channel, 0);
    // fade scales this 1 by the channel's setting, so the target is the player's chosen volume and
    // not the device's full one.
    fade(platform::tbl({{"channel", channel}, {"time", timeMs}, {"volume", 1}}));
    auto* audio = audio_;
    return platform::engine().timers.performWithDelay(timeMs, [audio, channel](const Value&) { audio->resume(channel); });
}

int addonAudio::findFreeGlobalSfxChannel() const {
    int ch = audio_ ? audio_->findFreeChannel(kGlobalFirst) : 0;
    // The search has a lower bound but no upper one, so a channel past kGlobalLast lies outside
    // the global range and is treated as none free.
    if (ch > kGlobalLast || ch == 0) {
        Log::warn("Global sfx channels have been exhausted {}", ch);
        return 0;
    }
    return ch;
}

int addonAudio::findFreeEnvironmentChannel() const {
    int ch = audio_ ? audio_->findFreeChannel(kEnvFirst) : 0;
    // The same check for the environment range; 0 tells the caller there is no channel to use.
    if (ch > kEnvLast || ch == 0) {
        Log::warn("Audio environmental channels have been exhausted {}", ch);
        return 0;
    }
    return ch;
}

void addonAudio::debugstats() const {
    if (!audio_) return;
    auto c = audio_->counts();
    Log::info("Total Channels: {}", c.total);
    Log::info("Free Channels: {}", c.free);
    Log::info("Unreserved Free Channels: {}", c.unreservedFree);
    Log::info("Unreserved Used Channels: {}", c.unreservedUsed);
    Log::info("Used Channels: {}", c.used);
}

// Gives 0 when no service is set, so callers need not check for one.
int playSound(const std::string& name, const Value& options) {
    auto& audio = addonAudio::service();
    return audio ? audio->play(name, options) : 0;
}

}  // namespace addons
