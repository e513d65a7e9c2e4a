#pragma once
// The audio service (APP.audio): every sound of the game goes through it. It keeps one handle per
// sound name, applies the player's two volume settings ("music" and "sfx", each 1 or 0) to every
// channel it plays on, and resets the scene-bound channels at every scene switch.
//
// Channel plan (the platform numbers channels 1 .. totalChannels; 0 is no channel):
//   1-3    music across scenes ("music")      kept at cleanup
//   4-8    music of one scene ("music")       stopped, volume back to "music"
//   9-12   global effects ("sfx")             kept
//   13-16  fixed effect channels ("sfx")      stopped, volume back to "sfx"
//   17-23  environment sounds ("sfx")         kept, volume back to "sfx"
//   24-    local effects ("sfx")              stopped, volume back to "sfx"
// Channels 1-16 are reserved, so a play without a channel never lands there.
//
// Files are "sound/" + name + CONST.AUDIOEXT in the resources. A missing file warns with its path
// and leaves the name unloaded (a later load tries again); a play of it still runs on its channel
// in silence, so callers waiting for its completion are answered.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/timer.h"
#include "platform/value/value.h"

namespace addons {

class addonAudio {
public:
    static constexpr const char* kModulePath = "addons.addonAudio";
    static constexpr int kMusicLast = 8;
    static constexpr int kGlobalFirst = 9, kGlobalLast = 12;
    static constexpr int kFixedFirst = 13, kFixedLast = 16;
    static constexpr int kEnvFirst = 17, kEnvLast = 23;
    static constexpr int kLocalFirst = 24;
    static constexpr int kReserved = 16;
    // Used when the tuning table has no AUDIO_FADE_TIME.
    static constexpr double kDefaultFadeTime = 1000;

    // The local setting of a key ("music", "sfx"); nil when absent (1 is used then).
    using SettingFn = std::function<platform::Value(const std::string& key)>;

    // Sets the master volume to 1 and reserves channels 1-16. A null platform audio gives a
    // service that plays nothing and answers 0.
    addonAudio(platform::audio::Audio* audio, SettingFn setting, std::string audioExt);

    // The game's service (APP.audio), which the application sets; null before.
    static std::shared_ptr<addonAudio>& service();

    int totalChannels = 0;
    // Development builds warn of plays of sounds never loaded.
    bool development = false;

    void setVolumes(double volume, int first, int last);
    bool isSoundLoaded(const std::string& name) const;
    bool isChannelPlaying(int channel) const;
    // Resets the scene-bound channels (see the plan above).
    void cleanup();
    // Absent (empty) name: error log. Loads once; a missing file warns and stays unloaded.
    void loadSound(const std::string& name);
    void loadStream(const std::string& name);
    // Options: channel, loops, fadein, duration, onComplete and the service's rewind flag.
    // Returns the channel used, or 0.
    int play(const std::string& name, const platform::Value& options = {});
    bool rewind(const std::string& name);
    bool rewind(int channel);
    // A bare channel fades over AUDIO_FADE_TIME; the channel's volume comes back after the fade.
    bool fadeOut(const platform::Value& channelOrOptions);
    // {channel, time, volume}: volume is scaled by the channel's setting (written into options).
    bool fade(const platform::Value& options);
    bool stop(const platform::Value& channelOrOptions = {});
    // Without a time at once (nil result); with one a timer the caller may cancel.
    platform::TimerHandle pause(int channel, double timeMs = -1);
    platform::TimerHandle resume(int channel, double timeMs = -1);
    int findFreeGlobalSfxChannel() const;
    int findFreeEnvironmentChannel() const;
    void debugstats() const;

    // The file of a sound name: "sound/" + name + the audio extension.
    std::string pathOf(const std::string& name) const;
    double setting(const char* key) const;
    platform::audio::Audio* platformAudio() const { return audio_; }
    const std::string& audioExt() const { return ext_; }

private:
    void load(const std::string& name, bool stream);
    platform::audio::SoundPtr handleOf(const std::string& name) const;

    platform::audio::Audio* audio_;
    SettingFn setting_;
    std::string ext_;
    std::map<std::string, platform::audio::SoundPtr> handles_;
    // What a missing file plays: silence on its channel.
    std::map<std::string, platform::audio::SoundPtr> silent_;
    std::set<std::string> streams_;
};

// Plays a sound on the game's service; nothing before the application has set it.
int playSound(const std::string& name, const platform::Value& options = {});

}  // namespace addons
