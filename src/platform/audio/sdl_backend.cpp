#include "platform/audio/sdl_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::audio {
namespace {

// One open reference on the mixer. Loaded chunks hold it too, so a handle that outlives the
// backend is still freed while the mixer is open.
struct Mixer {
    bool ownsSubsystem = false;
    bool opened = false;
    int freq = 0;
    int frameBytes = 0;
    ~Mixer() {
        if (opened) {
            Mix_CloseAudio();
            Mix_Quit();
        }
        if (ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

class SdlSound : public SoundData {
public:
    SdlSound(std::shared_ptr<Mixer> m, Mix_Chunk* c) : mixer_(std::move(m)), chunk_(c) {}
    ~SdlSound() override { Mix_FreeChunk(chunk_); }
    double lengthMs() const override {
        return double(chunk_->alen / uint32_t(mixer_->frameBytes)) * 1000.0 / mixer_->freq;
    }
    Mix_Chunk* chunk() const { return chunk_; }

private:
    std::shared_ptr<Mixer> mixer_;
    Mix_Chunk* chunk_;
};

// The mixer counts play time in int milliseconds.
int msToTicks(double ms) { return int(std::clamp(std::round(ms), 0.0, double(INT32_MAX))); }

// A chunk over a buffer of our own, freed with the chunk.
Mix_Chunk* chunkOwning(Uint8* buf, Uint32 len) {
    Mix_Chunk* c = Mix_QuickLoad_RAW(buf, len);
    if (!c) {
        SDL_free(buf);
        return nullptr;
    }
    c->allocated = 1;
    return c;
}

class SdlBackend : public AudioBackend {
public:
    SdlBackend(std::shared_ptr<Mixer> mixer, int channels)
        : mixer_(std::move(mixer)), count_(channels), chans_(channels + 1),
          gen_(new std::atomic<uint32_t>[channels + 1]), played_(new std::atomic<uint64_t>[channels + 1]) {
        for (int i = 0; i <= channels; ++i) {
            gen_[i] = 0;
            played_[i] = 0;
        }
        instance_.store(this);
        Mix_ChannelFinished(&SdlBackend::onFinished);
    }

    ~SdlBackend() override {
        // Once this returns the hook cannot run any more: the mixer swaps it under its audio lock.
        Mix_ChannelFinished(nullptr);
        instance_.store(nullptr);
        Mix_HaltChannel(-1);
        for (auto& c : chans_) release(c);
    }

    static bool claim() {
        SdlBackend* none = nullptr;
        return instance_.load() == none;
    }

    const char* name() const override { return "sdl"; }
    int channelCount() const override { return count_; }

    std::shared_ptr<SoundData> load(const std::string& path, bool /*stream*/, std::string& err) override {
        // Streams are decoded whole too: the mixer has one music stream and the game plays several
        // at once (house music, scene music, ambience layers).
        Mix_Chunk* c = Mix_LoadWAV(path.c_str());
        if (!c) {
            err = Mix_GetError();
            return nullptr;
        }
        return std::make_shared<SdlSound>(mixer_, c);
    }

    std::shared_ptr<SoundData> silence() override {
        if (!silence_) {
            // 10 ms, so a silent handle looping for ever costs next to nothing.
            Uint32 len = Uint32(std::max(1, mixer_->freq / 100) * mixer_->frameBytes);
            auto* buf = static_cast<Uint8*>(SDL_calloc(1, len));
            Mix_Chunk* c = buf ? chunkOwning(buf, len) : nullptr;
            if (c) silence_ = std::make_shared<SdlSound>(mixer_, c);
        }
        return silence_;
    }

    bool start(int channel, const std::shared_ptr<SoundData>& data, const Voice& voice) override {
        auto* sound = dynamic_cast<const SdlSound*>(data.get());
        if (!valid(channel) || !sound) return false;
        Chan& c = chans_[channel];
        if (c.active) halt(channel);
        Mix_Chunk* src = sound->chunk();
        const Uint32 frame = Uint32(mixer_->frameBytes);
        Uint32 off = 0;
        if (voice.offsetMs > 0 && src->alen >= frame) {
            double frames = std::floor(voice.offsetMs * mixer_->freq / 1000.0);
            off = Uint32(std::min<double>(frames * frame, src->alen - src->alen % frame));
            if (off >= src->alen) off = 0;
        }
        Mix_Chunk* play = src;
        int ticks = voice.durationMs >= 0 ? msToTicks(voice.durationMs) : -1;
        if (off > 0) {
            if (voice.loops == 0) {
                // The rest of the sound, read in place.
                play = Mix_QuickLoad_RAW(src->abuf + off, src->alen - off);
            } else {
                // Looping from the middle: the sound turned round so that each loop starts there.
                auto* buf = static_cast<Uint8*>(SDL_malloc(src->alen));
                if (buf) {
                    std::copy(src->abuf + off, src->abuf + src->alen, buf);
                    std::copy(src->abuf, src->abuf + off, buf + (src->alen - off));
                    play = chunkOwning(buf, src->alen);
                } else {
                    play = nullptr;
                }
                if (voice.loops > 0) {
                    int left = msToTicks((double(voice.loops) + 1) * data->lengthMs() - voice.offsetMs);
                    ticks = ticks < 0 ? left : std::min(ticks, left);
                }
            }
            if (!play) return false;
            play->volume = src->volume;
        }
        const int mixch = channel - 1;
        gen_[channel].fetch_add(1);
        played_[channel] = 0;
        if (voice.trackPosition) Mix_RegisterEffect(mixch, &SdlBackend::countPlayed, nullptr, &played_[channel]);
        if (Mix_PlayChannelTimed(mixch, play, voice.loops < 0 ? -1 : voice.loops, ticks) < 0) {
            Mix_UnregisterAllEffects(mixch);
            if (play != src) Mix_FreeChunk(play);
            return false;
        }
        c.active = true;
        c.data = data;
        c.temp = play != src ? play : nullptr;
        c.offsetBytes = off;
        return true;
    }

    void halt(int channel) override {
        if (!valid(channel) || !chans_[channel].active) return;
        // The hook's report of this halt carries the new number and is dropped as stale.
        gen_[channel].fetch_add(1);
        Mix_HaltChannel(channel - 1);
        release(chans_[channel]);
    }

    void pause(int channel) override {
        if (valid(channel)) Mix_Pause(channel - 1);
    }
    void resume(int channel) override {
        if (valid(channel)) Mix_Resume(channel - 1);
    }
    void setVolume(int channel, double effective) override {
        if (valid(channel))
            Mix_Volume(channel - 1, int(std::lround(std::clamp(effective, 0.0, 1.0) * MIX_MAX_VOLUME)));
    }

    double positionMs(int channel) override {
        if (!valid(channel) || !chans_[channel].active) return 0;
        const Chan& c = chans_[channel];
        auto* sound = static_cast<const SdlSound*>(c.data.get());
        uint64_t len = sound->chunk()->alen;
        if (len == 0) return 0;
        uint64_t at = (c.offsetBytes + played_[channel].load()) % len;
        return double(at / uint64_t(mixer_->frameBytes)) * 1000.0 / mixer_->freq;
    }

    void update(double) override {}

    std::vector<int> takeEnded() override {
        std::vector<std::pair<int, uint32_t>> raw;
        {
            std::lock_guard<std::mutex> lock(endedMu_);
            raw.swap(ended_);
        }
        std::vector<int> out;
        for (auto& [ch, gen] : raw) {
            if (!valid(ch) || !chans_[ch].active || gen != gen_[ch].load()) continue;
            release(chans_[ch]);
            out.push_back(ch);
        }
        return out;
    }

private:
    struct Chan {
        bool active = false;
        std::shared_ptr<SoundData> data;
        Mix_Chunk* temp = nullptr;
        Uint32 offsetBytes = 0;
    };

    bool valid(int channel) const { return channel >= 1 && channel <= count_; }

    // Only once the mixer has let go of the channel.
    static void release(Chan& c) {
        if (c.temp) Mix_FreeChunk(c.temp);
        c = Chan{};
    }

    // Audio thread (or inside Mix_HaltChannel): note the end with the play's number; nothing else.
    static void SDLCALL onFinished(int mixch) {
        SdlBackend* self = instance_.load();
        int ch = mixch + 1;
        if (!self || !self->valid(ch)) return;
        std::lock_guard<std::mutex> lock(self->endedMu_);
        self->ended_.push_back({ch, self->gen_[ch].load()});
    }

    static void SDLCALL countPlayed(int, void*, int len, void* udata) {
        if (len > 0) static_cast<std::atomic<uint64_t>*>(udata)->fetch_add(uint64_t(len), std::memory_order_relaxed);
    }

    static std::atomic<SdlBackend*> instance_;  // the finished hook carries no user data

    std::shared_ptr<Mixer> mixer_;
    int count_;
    std::vector<Chan> chans_;
    std::unique_ptr<std::atomic<uint32_t>[]> gen_;
    std::unique_ptr<std::atomic<uint64_t>[]> played_;
    std::shared_ptr<SoundData> silence_;
    std::mutex endedMu_;
    std::vector<std::pair<int, uint32_t>> ended_;
};

std::atomic<SdlBackend*> SdlBackend::instance_{nullptr};

}  // namespace

std::unique_ptr<AudioBackend> createSdlBackend(int channels, std::string& err) {
    if (channels < 1) {
        err = "no channels asked for";
        return nullptr;
    }
    if (!SdlBackend::claim()) {
        err = "the SDL mixer is already in use";
        return nullptr;
    }
    auto mixer = std::make_shared<Mixer>();
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            err = std::string("SDL audio: ") + SDL_GetError();
            return nullptr;
        }
        mixer->ownsSubsystem = true;
    }
    // WAV needs nothing; without Ogg Vorbis those files load as missing.
    if (!(Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG)) log(std::string("audio: no Ogg Vorbis decoder: ") + Mix_GetError());
    if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        err = std::string("SDL mixer: ") + Mix_GetError();
        Mix_Quit();
        return nullptr;
    }
    mixer->opened = true;
    Uint16 format = 0;
    int outChannels = 0;
    Mix_QuerySpec(&mixer->freq, &format, &outChannels);
    mixer->frameBytes = std::max(1, outChannels * int(SDL_AUDIO_BITSIZE(format) / 8));
    Mix_AllocateChannels(channels);
    Mix_ReserveChannels(0);  // channels are chosen above the mixer
    return std::make_unique<SdlBackend>(std::move(mixer), channels);
}

}  // namespace platform::audio
