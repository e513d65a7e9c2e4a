// The ambient sound player on the real audio service over the recording backend: its waits and
// plays on the environment channels, the weighted pick, pause and resume, destroy, and a play
// refused for want of a free environment channel.
#include "framework/qvl1000/ui/particles/particle_fixture.h"

#include <memory>

#include "game/addons/addonAudio.h"
#include "game/comps/effects/audioSFX.h"
#include "platform/audio/audio.h"
#include "platform/audio/silent_backend.h"

using platform::arr;
using platform::tbl;
using platform::Value;
using comps::audioSFX;

namespace {

struct AmbientSound : ptest::ParticleTest {
    // A plain pointer for reading the recorded calls. The Audio object owns the backend, so it is
    // valid just as long as audio lives.
    platform::audio::SilentBackend* backend = nullptr;
    std::unique_ptr<platform::audio::Audio> audio;
    void SetUp() override {
        ptest::ParticleTest::SetUp();
        platform::display::attachToEngine();
        auto b = std::make_unique<platform::audio::SilentBackend>(32);
        backend = b.get();
        audio = std::make_unique<platform::audio::Audio>(std::move(b), 0);
        addons::addonAudio::service() =
            std::make_shared<addons::addonAudio>(audio.get(), [](const std::string&) { return Value(); }, ".ogg");
        addons::addonAudio::service()->totalChannels = 32;
        auto* a = audio.get();
        // Moves the audio along with the engine's time, so that a sound can run out while frames
        // are stepped.
        platform::engine().addPoller("audio", [a](double ms) { a->update(ms); });
    }
    void TearDown() override {
        // The service was given a plain pointer to audio and the poller holds another, so the
        // service is dropped and the engine reset before audio is destroyed.
        addons::addonAudio::service() = nullptr;
        platform::engine().reset();
        audio.reset();
        ptest::ParticleTest::TearDown();
    }
    static void frames(int n) { platform::engine().stepFrames(n); }
    // Starts on the environment channels, in order.
    std::vector<int> envStarts() const {
        std::vector<int> out;
        for (const auto& c : backend->calls("start"))
            if (c.channel >= addons::addonAudio::kEnvFirst && c.channel <= addons::addonAudio::kEnvLast) out.push_back(c.channel);
        return out;
    }
    // Counts starts on every channel, unlike envStarts, so a play that strayed to another channel
    // shows up too.
    size_t starts() const { return backend->calls("start").size(); }
    // Runs frames (stepping the player as the layer does) until the player has started n plays.
    void runUntilPlays(audioSFX& p, int n, int limit = 3000) {
        for (int i = 0; i < limit && p.plays < n; ++i) {
            p.update();
            frames(1);
        }
    }
};

TEST_F(AmbientSound, PicksBySummedWeightsInListOrder) {
    struct Case {
        Value list;
        double u;
        const char* picked;
    };
    // The weights sum to 4 and "a" covers the first 3: 0.74 * 4 = 2.96 still picks "a", while 0.75
    // * 4 = 3 lands on the border and goes to "b". Without weights the sounds share equally, so
    // the border is 0.5.
    const Value weighted = arr({tbl({{"source", "a"}, {"weight", 3}}), tbl({{"source", "b"}, {"weight", 1}})});
    const Value plain = arr({tbl({{"source", "a"}}), tbl({{"source", "b"}})});
    for (const Case& c : {Case{weighted, 0, "a"}, Case{weighted, 0.74, "a"}, Case{weighted, 0.75, "b"}, Case{plain, 0.49, "a"},
                          Case{plain, 0.5, "b"}}) {
        rng->script = {c.u};
        rng->next = 0;
        EXPECT_EQ(audioSFX::pickrandomsound(c.list), c.picked) << c.u;
    }
}

TEST_F(AmbientSound, ASoundscapeWaitsBeforeEveryPlayOnAnEnvironmentChannel) {
    rng->fallback = 0.5;
    auto p = audioSFX::create(tbl({{"source", "uibeep"}, {"soundscape", true}, {"delaymin", 2000}, {"delaymax", 5000}}));
    EXPECT_GE(p->delay, 2000);
    EXPECT_LE(p->delay, 5000);
    EXPECT_EQ(p->delay, std::floor(p->delay)) << "a whole number of milliseconds";
    // Turns the wait into frames of 1000 / 30 ms and stops two short: a wait of 3500 ms is about
    // 105 frames. The player's update is not called here, so the wait runs on the engine's timers
    // alone.
    frames(static_cast<int>(p->delay / (1000 / 30.0)) - 2);
    EXPECT_EQ(starts(), 0u) << "nothing before the wait is over";
    runUntilPlays(*p, 1);
    ASSERT_EQ(envStarts().size(), 1u);
    const int ch = p->playChannel;
    EXPECT_EQ(ch, addons::addonAudio::kEnvFirst);
    runUntilPlays(*p, 3);
    EXPECT_EQ(envStarts().size(), 3u) << "it plays again after each play";
    EXPECT_FALSE(p->isComplete());
    // A one-shot plays once, then is complete.
    auto once = audioSFX::create(tbl({{"source", "uibeep"}}));
    runUntilPlays(*once, 1);
    // A play counts when it starts, but the one-shot is complete only after its sound has ended,
    // so it needs more frames, here up to 10 s.
    for (int i = 0; i < 300 && !once->isComplete(); ++i) {
        once->update();
        frames(1);
    }
    EXPECT_TRUE(once->isComplete());
    EXPECT_EQ(once->plays, 1);
}

TEST_F(AmbientSound, PauseKeepsTheRestOfTheWaitAndDestroyCancelsIt) {
    rng->fallback = 0;  // the shortest wait
    auto p = audioSFX::create(tbl({{"source", "uibeep"}, {"delaymin", 3000}, {"delaymax", 3000}}));
    frames(30);  // 1 s of the 3 s wait
    p->pause();
    frames(300);
    EXPECT_EQ(starts(), 0u) << "a paused wait does not run out";
    p->resume();
    // 55 frames are about 1.83 s, which with the first second makes 2.83 s of the 3 s. The 10
    // frames after that bring it to about 3.17 s, past the end.
    frames(55);
    EXPECT_EQ(starts(), 0u) << "about 2 s are left";
    frames(10);
    EXPECT_EQ(starts(), 1u);
    auto q = audioSFX::create(tbl({{"source", "uibeep"}, {"delaymin", 500}, {"delaymax", 500}}));
    q->destroy();
    // 60 frames are 2 s, four times the cancelled wait of 500 ms.
    frames(60);
    EXPECT_EQ(starts(), 1u) << "a destroyed player never plays";
    EXPECT_EQ(platform::engine().timers.activeCount(), 0u);
}

TEST_F(AmbientSound, APlayRefusedForWantOfAChannelCountsAsEnded) {
    // Every environment channel busy with an endless sound.
    addons::addonAudio::service()->loadSound("uibeep");
    for (int ch = addons::addonAudio::kEnvFirst; ch <= addons::addonAudio::kEnvLast; ++ch)
        addons::addonAudio::service()->play("uibeep", tbl({{"channel", ch}, {"loops", -1}}));
    // The starts made by filling the channels. If the number stays the same, the players below
    // started nothing.
    const size_t busy = starts();
    auto once = audioSFX::create(tbl({{"source", "uibeep"}}));
    auto scape = audioSFX::create(tbl({{"source", "uibeep"}, {"soundscape", true}, {"delaymin", 100}, {"delaymax", 100}}));
    // A wait of 100 ms is about 3 frames, so two tries fit easily into the 60.
    runUntilPlays(*scape, 2, 60);
    EXPECT_EQ(starts(), busy) << "nothing played on another channel";
    EXPECT_TRUE(once->isComplete()) << "the one-shot completes";
    EXPECT_GE(scape->plays, 2) << "the soundscape waits and tries again";
    EXPECT_FALSE(scape->isComplete());
    // A channel comes free: the next try plays on it.
    addons::addonAudio::service()->stop(addons::addonAudio::kEnvFirst + 2);
    const int before = scape->plays;
    runUntilPlays(*scape, before + 1, 60);
    EXPECT_EQ(scape->playChannel, addons::addonAudio::kEnvFirst + 2);
}

}  // namespace
