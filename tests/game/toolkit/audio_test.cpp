// The audio service's channel plan on the recording backend.
#include <algorithm>
#include <map>

#include "game/addons/addonAudio.h"
#include "game/addons/addonSoundPreloader.h"
#include "game/util/sounds.h"
#include "platform/audio/silent_backend.h"
#include "platform/core/files.h"
#include "toolkit_fixture.h"

using addons::addonAudio;
using platform::Value;

namespace {

// Runs the audio service on a backend that records its calls and makes no sound, so channels,
// volumes and warnings can be checked without a device. A test names its files with pretend(),
// loads and plays them through the service, moves time with tick() and then asks the audio or the
// backend what happened. The 32 channels fall into ranges the tests rely on: 1 to 16 are reserved,
// with 9 to 12 for global effects, 17 to 23 carry the environment and 24 to 32 the local effects.
struct AudioTest : ToolkitFixture {
    // Not owned: the backend belongs to audio, and this pointer is good only as long as audio
    // lives.
    platform::audio::SilentBackend* backend = nullptr;
    std::unique_ptr<platform::audio::Audio> audio;
    std::map<std::string, Value> settings;
    // Declared after audio, so it is destroyed before the object whose raw pointer it holds.
    std::unique_ptr<addonAudio> service;

    void SetUp() override {
        ToolkitFixture::SetUp();
        auto b = std::make_unique<platform::audio::SilentBackend>(32);
        // Taken before the move below, which leaves b empty.
        backend = b.get();
        audio = std::make_unique<platform::audio::Audio>(std::move(b), 0);
        // The service asks for a setting by name through the callback. A name the test has not set
        // gives nil, and a test may change a setting at a later point, as the cleanup test does.
        service = std::make_unique<addonAudio>(
            audio.get(), [this](const std::string& k) { return settings.count(k) ? settings[k] : Value(); }, ".ogg");
        // As in the game: the audio is polled before the timers of each frame.
        platform::engine().addPoller("audio", [this](double ms) { audio->update(ms); });
    }
    void pretend(const std::string& name, double ms = 10000) {
        // The path must match the one the service builds, with the same folder and the ".ogg"
        // passed in SetUp(); otherwise the sound counts as missing.
        backend->pretend(platform::folderPath(platform::Folder::Resources) + "/sound/" + name + ".ogg", ms);
    }
    void tick(double ms) { advance(ms); }
};

TEST_F(AudioTest, LoadingReservesAndSetsTheMasterVolume) {
    EXPECT_EQ(service->totalChannels, 32);
    EXPECT_EQ(audio->masterVolume(), 1);
    pretend("uibeep");
    service->loadSound("uibeep");
    EXPECT_EQ(service->play("uibeep"), 24) << "a play without a channel lands on the local range";
    // Channels 1 to 16 are idle at this point, yet the search passes over them.
    EXPECT_EQ(audio->findFreeChannel(0), 17) << "channels 1-16 are reserved";
}

TEST_F(AudioTest, MusicOffSilencesMusicChannelsOnly) {
    settings["music"] = 0;
    pretend("bgm_standard");
    pretend("pop1");
    service->loadSound("bgm_standard");
    service->loadSound("pop1");
    EXPECT_EQ(service->play("bgm_standard", platform::tbl({{"channel", 4}})), 4);
    EXPECT_EQ(service->play("pop1"), 24);
    EXPECT_EQ(audio->getVolume(4), 0);
    EXPECT_EQ(audio->getVolume(24), 1);
    // Kept in a variable because fade() writes the scaled volume back into this table: 1 x 0 = 0.
    Value opts = platform::tbl({{"channel", 4}, {"time", 100}, {"volume", 1}});
    service->fade(opts);
    EXPECT_EQ(opts["volume"].toNumber(), 0) << "the setting scales the fade";
    tick(200);
    EXPECT_EQ(audio->getVolume(4), 0);
}

TEST_F(AudioTest, CleanupStopsTheSceneChannelsAndKeepsTheRest) {
    pretend("loop");
    service->loadSound("loop");
    // Endless loops, so a channel found silent afterwards was stopped by cleanup() and did not
    // just run out.
    for (int ch = 1; ch <= 32; ++ch) service->play("loop", platform::tbl({{"channel", ch}, {"loops", -1}}));
    // Differs from the 0.5 expected later, which shows that cleanup() sets the volume of a channel
    // it keeps.
    audio->setVolume(20, 0.2);
    settings["sfx"] = 0.5;
    service->cleanup();
    for (int ch = 1; ch <= 32; ++ch) {
        // This leaves 4 to 8, 13 to 16 and 24 to 32 as the channels that must stop.
        bool kept = ch <= 3 || (ch >= 9 && ch <= 12) || (ch >= 17 && ch <= 23);
        EXPECT_EQ(audio->isChannelPlaying(ch), kept) << "channel " << ch;
    }
    EXPECT_EQ(audio->getVolume(20), 0.5) << "environment channels keep playing at the effects volume";
    EXPECT_EQ(audio->getVolume(5), 1);
    // A stopped local channel gets the effects volume too, so the next sound on it starts at the
    // right level.
    EXPECT_EQ(audio->getVolume(30), 0.5);
}

TEST_F(AudioTest, BareNumberFadeOutRestoresTheVolume) {
    pretend("title");
    service->loadSound("title");
    service->play("title", platform::tbl({{"channel", 4}}));
    audio->setVolume(4, 0.8);
    service->fadeOut(Value(4));
    tick(250);
    EXPECT_LT(audio->getVolume(4), 0.8) << "fading over AUDIO_FADE_TIME (500 ms)";
    // 650 ms in all, past the end of the fade.
    tick(400);
    EXPECT_FALSE(audio->isChannelPlaying(4));
    // The volume belongs to the channel and outlives the sound. Left at zero, it would silence
    // whatever plays on channel 4 next.
    EXPECT_NEAR(audio->getVolume(4), 0.8, 1e-9);
}

TEST_F(AudioTest, ExhaustedRangesGiveZeroWithTheirWarning) {
    pretend("amb");
    service->loadSound("amb");
    for (int ch = 17; ch <= 23; ++ch) service->play("amb", platform::tbl({{"channel", ch}, {"loops", -1}}));
    // Zero stands for no free channel, as real channels count from 1.
    EXPECT_EQ(service->findFreeEnvironmentChannel(), 0);
    // The number in the warning is the first channel past the range: 24 after 17 to 23, and 13
    // after 9 to 12 below.
    EXPECT_TRUE(log.has("Audio environmental channels have been exhausted 24"));
    for (int ch = 9; ch <= 12; ++ch) service->play("amb", platform::tbl({{"channel", ch}, {"loops", -1}}));
    EXPECT_EQ(service->findFreeGlobalSfxChannel(), 0);
    EXPECT_TRUE(log.has("Global sfx channels have been exhausted 13"));
    for (int ch = 24; ch <= 32; ++ch) service->play("amb", platform::tbl({{"channel", ch}, {"loops", -1}}));
    // Without a channel option the service looks in the local range, which the loop above has
    // filled.
    service->play("amb");
    EXPECT_TRUE(log.has("Local sfx channels have been exhausted! Cannot play amb"));
}

TEST_F(AudioTest, MissingFileWarnsWithItsPathAndPlaysSilence) {
    service->loadSound("");
    // An empty name is reported in the same way as a nil one.
    EXPECT_TRUE(log.has("Tried to load a sound with a nil name"));
    service->loadSound("no_such_sound");
    EXPECT_TRUE(log.has("WARNING: Asset File \"sound/no_such_sound.ogg\" does not exist."));
    EXPECT_FALSE(service->isSoundLoaded("no_such_sound"));
    bool done = false;
    int ch = service->play("no_such_sound",
                           platform::tbl({{"onComplete", Value(platform::NativeFunction([&](const platform::Args&) {
                                               done = true;
                                               return Value();
                                           }))}}));
    EXPECT_EQ(ch, 24) << "silence still plays on its channel";
    tick(100);
    EXPECT_TRUE(done) << "whoever waits for the sound is answered";
}

TEST_F(AudioTest, LoadsOnceAndStreamsRewindUnlessAsked) {
    pretend("bgm_haunted");
    service->loadStream("bgm_haunted");
    service->loadStream("bgm_haunted");
    EXPECT_EQ(backend->calls("load").size(), 1u);
    service->play("bgm_haunted", platform::tbl({{"channel", 1}}));
    // Lets the stream move on before it stops; without this a start at 0 would not prove a rewind.
    tick(1000);
    service->stop(Value(1));
    service->play("bgm_haunted", platform::tbl({{"channel", 1}}));
    EXPECT_EQ(backend->calls("start").back().offsetMs, 0) << "rewound";
    tick(1000);
    service->stop(Value(1));
    service->play("bgm_haunted", platform::tbl({{"channel", 1}, {"rewind", false}}));
    // The second run lasted about 1000 ms, so 500 is a loose lower bound that a rewound stream
    // cannot reach.
    EXPECT_GT(backend->calls("start").back().offsetMs, 500) << "continued where it stopped";
}

TEST(SoundLists, AreDataAndTheCheckNamesWhatIsMissing) {
    auto list = util::sounds::soundList();
    // The exact counts have to be updated together with the lists.
    EXPECT_EQ(list.size(), 172u);
    EXPECT_NE(std::find(list.begin(), list.end(), "achievement_sparkle_wipe_out"), list.end()) << "the wipe-out sound";
    EXPECT_EQ(util::sounds::preloadList().size(), 12u);
    EXPECT_EQ(util::sounds::buttonSound("btn_coin"), Value("purchase_confirmation_coins"));
    // Names are matched without their extension, so .wav, .mp3 and .ogg all count, and the extra
    // file x is ignored.
    auto missing = util::sounds::missingSounds({"a", "b", "c"}, {"a.wav", "b.mp3", "c.ogg", "x.wav"});
    EXPECT_EQ(missing, std::vector<std::string>{"c"});
}

}  // namespace
