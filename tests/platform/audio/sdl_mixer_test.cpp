// The real mixer path, through SDL's dummy audio driver (no sound device needed).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio_files.h"
#include "platform/audio/audio.h"

using namespace platform::audio;

namespace {

std::vector<std::string>* g_lines = nullptr;
void captureLog(const char* line) {
    if (g_lines) g_lines->push_back(line);
}

// Plays a generated 150 ms tone through the SDL backend. Unlike the silent backend, it runs in
// real time, so these tests poll for events instead of jumping to a chosen time.
class SdlMixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be set before Audio::create() opens the device, as SDL reads the variable when its
        // audio starts.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        g_lines = &lines;
        setLogHook(&captureLog);
        ASSERT_FALSE(dir.path.empty());
        ASSERT_TRUE(audio_files::writeFile(dir.str() + "/tone.wav", audio_files::sineWav(150)));
        audio = Audio::create({BackendKind::Sdl, 32, 16});
        // create() can fall back to silence, and these tests could then pass without touching the
        // mixer. The first log line is shown to explain a fallback.
        ASSERT_STREQ(audio->backendName(), "sdl") << (lines.empty() ? "" : lines[0]);
    }
    void TearDown() override {
        audio.reset();
        setLogHook(nullptr);
        g_lines = nullptr;
    }

    // Runs the frame loop until pred holds; the bound only keeps a broken mixer from hanging the run.
    template <class Pred> bool pollUntil(Pred pred) {
        // At most 2000 waits of 5 ms, so roughly ten seconds before giving up.
        for (int i = 0; i < 2000 && !pred(); ++i) {
            SDL_Delay(5);
            audio->update(SDL_GetTicks());
        }
        // Asks once more, so an event that arrived in the last round still counts.
        return pred();
    }

    audio_files::TempDir dir{"sdl-audio"};
    std::vector<std::string> lines;
    std::unique_ptr<Audio> audio;
};

TEST_F(SdlMixerTest, PlaysAWavToItsEnd) {
    SoundPtr tone = audio->loadSound("tone.wav", dir.str());
    ASSERT_TRUE(tone);
    ASSERT_FALSE(tone->missing()) << (lines.empty() ? "" : lines[0]);
    EXPECT_NEAR(tone->lengthMs(), 150, 1);
    std::vector<AudioEvent> events;
    PlayOptions o;
    o.onComplete = [&](const AudioEvent& e) { events.push_back(e); };
    int ch = audio->play(tone, o);
    EXPECT_EQ(ch, 17);
    EXPECT_TRUE(audio->isChannelPlaying(ch));
    ASSERT_TRUE(pollUntil([&] { return !events.empty(); }));
    // Exactly one event for one play.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].channel, ch);
    EXPECT_TRUE(events[0].completed);
    EXPECT_EQ(events[0].handle, tone);
    EXPECT_FALSE(audio->isChannelActive(ch));
}

TEST_F(SdlMixerTest, StopAndMissingFiles) {
    SoundPtr tone = audio->loadStream("tone.wav", dir.str());
    SoundPtr none = audio->loadSound("absent.ogg", dir.str());
    ASSERT_TRUE(tone && none);
    EXPECT_TRUE(none->missing());
    std::vector<std::string> got;
    auto note = [&](const char* what) {
        // what is copied because the callback outlives this call; got is shared, so events from
        // all plays land in one list in order.
        return [&got, what](const AudioEvent& e) { got.push_back(std::string(what) + (e.completed ? ":done" : ":stopped")); };
    };
    PlayOptions loop;
    loop.channel = 1;
    loop.loops = -1;
    loop.onComplete = note("tone");
    ASSERT_EQ(audio->play(tone, loop), 1);
    PlayOptions once;
    once.channel = 9;
    once.onComplete = note("none");
    ASSERT_EQ(audio->play(none, once), 9);
    // Silence on channel 9 ends by itself while the looping tone on channel 1 keeps going, so the
    // first event must be the silent one.
    ASSERT_TRUE(pollUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got, std::vector<std::string>{"none:done"}) << "silence plays and ends";
    EXPECT_TRUE(audio->isChannelPlaying(1));
    audio->setVolume(1, 0.5);
    EXPECT_DOUBLE_EQ(audio->getVolume(1), 0.5);
    EXPECT_TRUE(audio->pause(1));
    EXPECT_TRUE(audio->resume(1));
    EXPECT_TRUE(audio->stop(1));
    // The stopped event needs one more update to be delivered.
    audio->update(SDL_GetTicks());
    EXPECT_EQ(got, (std::vector<std::string>{"none:done", "tone:stopped"}));
    // Played again it goes on from where it stopped, and ends by itself.
    PlayOptions rest;
    rest.channel = 2;
    rest.onComplete = note("rest");
    ASSERT_EQ(audio->play(tone, rest), 2);
    // Three events in all: none, tone and this one.
    ASSERT_TRUE(pollUntil([&] { return got.size() == 3; }));
    EXPECT_EQ(got.back(), "rest:done");
}

TEST(SdlMixerFallback, NoAudioDeviceMeansSilence) {
    // SDL has no driver of this name, so opening the device fails.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::vector<std::string> lines;
    g_lines = &lines;
    setLogHook(&captureLog);
    auto audio = Audio::create();
    // The hook and the variable are put back before the checks, since a failed ASSERT would leave
    // the test early with lines already gone.
    setLogHook(nullptr);
    g_lines = nullptr;
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_STREQ(audio->backendName(), "silent");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("playing silently"), std::string::npos);
}

}  // namespace
