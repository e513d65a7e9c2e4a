/*
 * Drives Audio on top of a SilentBackend, where time is whatever number of milliseconds a test
 * passes to update(), so lengths, fades and offsets can be checked exactly. The fixture sets up 32
 * channels with the first 16 reserved, which is why automatic choice starts at 17. State changes
 * such as stop() show at once, while completion callbacks are held until the next update(), so
 * tests call update() before they look at the recorded events. The last two tests leave the
 * fixture and feed generated file bytes to the length probe and to real loads.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio_files.h"
#include "platform/audio/audio.h"
#include "platform/audio/silent_backend.h"
#include "platform/audio/sound_probe.h"

using namespace platform;
using namespace platform::audio;

namespace {

// The hook is a plain function with no user pointer, so the running test's line list is reached
// through this global. Null means the lines are dropped.
std::vector<std::string>* g_lines = nullptr;
void captureLog(const char* line) {
    if (g_lines) g_lines->push_back(line);
}

// Gives each test a fresh Audio with two known sounds: beep of 100 ms, loaded whole, and song of
// 10000 ms, loaded as a stream. The expected times in the tests follow from these two lengths.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook goes in before Audio is built, so lines logged during construction and loading
        // are caught too.
        g_lines = &lines;
        setLogHook(&captureLog);
        auto b = std::make_unique<SilentBackend>(32);
        // Taken before the move, because afterwards Audio owns the backend. The pointer is good
        // until audio.reset().
        sb = b.get();
        audio = std::make_unique<Audio>(std::move(b), 16);
        // The pretended files must exist before the loads below, or the handles would come back as
        // missing.
        sb->pretend("snd/beep.wav", 100);
        sb->pretend("snd/song.ogg", 10000);
        beep = audio->loadSound("beep.wav", "snd");
        song = audio->loadStream("song.ogg", "snd");
    }
    void TearDown() override {
        // Audio goes first, while the hook and the list it writes to are still alive. Clearing the
        // hook afterwards keeps later log lines out of a destroyed fixture.
        audio.reset();
        setLogHook(nullptr);
        g_lines = nullptr;
    }

    // Records every completion as "channel:completed".
    CompletionFn recorder() {
        return [this](const AudioEvent& e) {
            done.push_back(std::to_string(e.channel) + (e.completed ? ":done" : ":stopped"));
        };
    }
    // Channel 0 leaves the choice to play(). loops counts repeats after the first pass, so 0 plays
    // once and 2 plays three times; -1 loops until stopped.
    PlayOptions on(int channel, int loops = 0) {
        PlayOptions o;
        o.channel = channel;
        o.loops = loops;
        o.onComplete = recorder();
        return o;
    }

    std::vector<std::string> lines;
    std::vector<std::string> done;
    // Not owned; it points into audio and is used to see what reached the backend.
    SilentBackend* sb = nullptr;
    std::unique_ptr<Audio> audio;
    SoundPtr beep, song;
};

TEST_F(AudioTest, PlayWithoutChannelTakesFirstFreeUnreserved) {
    // Channels 1 to 16 are reserved, so 17 is the first that play() may pick by itself. A reserved
    // channel is still usable when named, as channel 3 shows.
    EXPECT_EQ(audio->play(beep), 17);
    EXPECT_EQ(audio->play(beep), 18);
    EXPECT_EQ(audio->play(beep, on(3)), 3);
    EXPECT_EQ(audio->findFreeChannel(), 19);
    // The search begins at the given channel: 3 is busy, so it gives 4, although 4 is reserved.
    EXPECT_EQ(audio->findFreeChannel(3), 4);
    // Channels 3, 17 and 18 are in use, leaving 29 of 32 free. Just 17 and 18 are unreserved, so
    // 14 of those 16 remain.
    ChannelCounts k = audio->counts();
    EXPECT_EQ(k.total, 32);
    EXPECT_EQ(k.used, 3);
    EXPECT_EQ(k.free, 29);
    EXPECT_EQ(k.reserved, 16);
    EXPECT_EQ(k.unreservedUsed, 2);
    EXPECT_EQ(k.unreservedFree, 14);
    auto starts = sb->calls("start");
    // Stops the test here if a start is lacking, since the next lines index the third one.
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[2].channel, 3);
    EXPECT_EQ(starts[2].path, "snd/beep.wav");
}

TEST_F(AudioTest, NoFreeChannelGivesZero) {
    // Endless loops keep all 16 unreserved channels busy, and no update runs that could free one.
    for (int ch = 17; ch <= 32; ++ch) ASSERT_EQ(audio->play(beep, on(0, -1)), ch);
    EXPECT_EQ(audio->play(beep), 0);
    EXPECT_EQ(audio->findFreeChannel(), 0);
    EXPECT_EQ(audio->findFreeChannel(9), 9);  // a start picks reserved channels too
    EXPECT_EQ(audio->findFreeChannel(33), 0);
}

// Plays end when virtual time reaches their length x loops, or their duration.
TEST_F(AudioTest, PlaysEndInVirtualTime) {
    // The end is the earlier of length x (loops + 1) and duration, where -1 means no limit. Two
    // loops give 3 x 100 = 300; three loops would give 400 but a duration of 150 cuts them; a
    // duration of 500 cannot stretch a 100 ms sound.
    struct Case {
        int loops;
        double duration;
        double endsAt;
    } cases[] = {{0, -1, 100}, {2, -1, 300}, {-1, 250, 250}, {3, 150, 150}, {0, 500, 100}};
    double t = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("loops " + std::to_string(c.loops) + " duration " + std::to_string(c.duration));
        done.clear();
        PlayOptions o = on(5, c.loops);
        o.duration = c.duration;
        ASSERT_EQ(audio->play(beep, o), 5);
        // Checks both sides of the boundary: still playing one millisecond early, finished and
        // reported exactly on time.
        audio->update(t + c.endsAt - 1);
        EXPECT_TRUE(audio->isChannelPlaying(5));
        EXPECT_TRUE(done.empty());
        audio->update(t + c.endsAt);
        EXPECT_FALSE(audio->isChannelPlaying(5));
        EXPECT_EQ(done, std::vector<std::string>{"5:done"});
        // A play starts at the time of the latest update, so time is moved on before the next
        // case. The first ends at 100 and the second starts at 1100.
        t += c.endsAt + 1000;
        audio->update(t);
    }
}

TEST_F(AudioTest, EndlessLoopEndsOnlyWhenStopped) {
    audio->play(beep, on(6, -1));
    audio->update(1e7);
    EXPECT_TRUE(audio->isChannelPlaying(6));
    // The channel is free as soon as stop() returns, but the event waits in line.
    EXPECT_TRUE(audio->stop(6));
    EXPECT_TRUE(done.empty()) << "callbacks wait for update";
    EXPECT_FALSE(audio->isChannelActive(6));
    // The time is the same as before: delivery needs an update() call, not a later time.
    audio->update(1e7);
    EXPECT_EQ(done, std::vector<std::string>{"6:stopped"});
    EXPECT_FALSE(audio->stop(6)) << "nothing left to stop";
}

// The replaced play gets its own callback with completed false, ahead of the event of the play
// that took its channel. Both arrive in one update here, because the second play also ends at 100.
TEST_F(AudioTest, ReplacingAPlayStopsTheOldOne) {
    audio->play(beep, on(7, -1));
    PlayOptions second = on(7);
    second.onComplete = [this](const AudioEvent& e) { done.push_back("second:" + std::to_string(e.completed)); };
    audio->play(beep, second);
    audio->update(100);
    EXPECT_EQ(done, (std::vector<std::string>{"7:stopped", "second:1"}));
}

TEST_F(AudioTest, StopAllAndPauseAll) {
    audio->play(beep, on(1, -1));
    audio->play(beep, on(20, -1));
    // The return values count the channels that were changed, here 1 and 20.
    EXPECT_EQ(audio->pauseAll(), 2);
    EXPECT_TRUE(audio->isChannelPaused(20));
    EXPECT_EQ(audio->counts().used, 2) << "paused channels are used";
    EXPECT_EQ(audio->resumeAll(), 2);
    EXPECT_EQ(audio->stopAll(), 2);
    audio->update(1);
    EXPECT_EQ(done, (std::vector<std::string>{"1:stopped", "20:stopped"}));
}

TEST_F(AudioTest, PausedTimeDoesNotCount) {
    audio->play(beep, on(8));
    audio->update(50);
    EXPECT_TRUE(audio->pause(8));
    // A second pause changes nothing and says so with false; resume below behaves likewise.
    EXPECT_FALSE(audio->pause(8));
    audio->update(1000);
    EXPECT_TRUE(audio->isChannelPaused(8));
    EXPECT_FALSE(audio->isChannelPlaying(8));
    // 50 of the 100 ms were played before the pause. Resumed at 1000, the sound has 50 left and
    // must end at 1050.
    EXPECT_TRUE(audio->resume(8));
    EXPECT_FALSE(audio->resume(8));
    audio->update(1049);
    EXPECT_TRUE(done.empty());
    audio->update(1050);
    EXPECT_EQ(done, std::vector<std::string>{"8:done"});
}

TEST_F(AudioTest, FadeRampsTheVolumeAndFadeOutStops) {
    audio->play(beep, on(4, -1));
    // Goes from 1 to 0.2 in a straight line over 1000 ms, so halfway it stands at 1 - 0.8 / 2 =
    // 0.6. The backend voice has to follow the value that getVolume() reports.
    EXPECT_TRUE(audio->fade(4, 1000, 0.2));
    audio->update(500);
    EXPECT_DOUBLE_EQ(audio->getVolume(4), 0.6);
    EXPECT_DOUBLE_EQ(sb->voiceVolume(4), 0.6);
    // Well past the end of the ramp the volume rests on the target instead of running below it.
    audio->update(2000);
    EXPECT_DOUBLE_EQ(audio->getVolume(4), 0.2);

    // Starts at 2000 from the current 0.2, so 200 of 400 ms later it is at 0.1. At 2400 it reaches
    // zero, and the same update stops the channel and delivers the event, as stopped rather than
    // done.
    EXPECT_TRUE(audio->fadeOut(4, 400));
    audio->update(2200);
    EXPECT_DOUBLE_EQ(audio->getVolume(4), 0.1);
    EXPECT_TRUE(audio->isChannelPlaying(4));
    audio->update(2400);
    EXPECT_FALSE(audio->isChannelActive(4));
    EXPECT_EQ(done, std::vector<std::string>{"4:stopped"});
    EXPECT_DOUBLE_EQ(audio->getVolume(4), 0) << "a faded-out channel stays silent until set";
    EXPECT_FALSE(audio->fadeOut(4, 100)) << "nothing playing";
}

TEST_F(AudioTest, FadeInRisesToTheChannelVolume) {
    audio->setVolume(10, 0.8);
    PlayOptions o = on(10, -1);
    // The ramp runs from silence to the channel's own volume, not to 1: after 100 of 200 ms it is
    // at half of 0.8.
    o.fadein = 200;
    audio->play(beep, o);
    EXPECT_DOUBLE_EQ(sb->voiceVolume(10), 0);
    audio->update(100);
    EXPECT_DOUBLE_EQ(audio->getVolume(10), 0.4);
    audio->update(200);
    EXPECT_DOUBLE_EQ(audio->getVolume(10), 0.8);

    // Stopped half-way, the channel keeps its own volume for the next play.
    audio->play(beep, o);
    // This play began at 200, so the ramp has run 50 of its 200 ms and stands at 0.2. stop() drops
    // the ramp and brings back 0.8, unlike fadeOut(), which leaves the channel at 0.
    audio->update(250);
    audio->stop(10);
    EXPECT_DOUBLE_EQ(audio->getVolume(10), 0.8);
}

TEST_F(AudioTest, MasterVolumeScalesEveryChannel) {
    audio->setVolume(2, 0.5);
    audio->setMasterVolume(0.5);
    // The voice gets channel x master, 0.5 x 0.5. Channel 30 is still at its default of 1 and so
    // gets 0.5, even though nothing plays on it. getVolume() leaves the master out.
    EXPECT_DOUBLE_EQ(sb->voiceVolume(2), 0.25);
    EXPECT_DOUBLE_EQ(sb->voiceVolume(30), 0.5);
    EXPECT_DOUBLE_EQ(audio->getVolume(2), 0.5);
    // Volumes outside 0 to 1 are pulled to the nearest bound: 7 becomes 1 and -3 becomes 0.
    audio->setMasterVolume(7);
    EXPECT_DOUBLE_EQ(audio->masterVolume(), 1);
    audio->setVolume(2, -3);
    EXPECT_DOUBLE_EQ(audio->getVolume(2), 0);
}

// A stream handle remembers its position between plays, and that position is seen here as the
// offset passed to the backend's start. One stream plays on one channel at a time, so starting it
// elsewhere stops the earlier channel.
TEST_F(AudioTest, StreamContinuesWhereItStopped) {
    audio->play(song, on(1));
    audio->update(3000);
    audio->stop(1);
    audio->play(song, on(1));
    EXPECT_DOUBLE_EQ(sb->calls("start").back().offsetMs, 3000);

    // Moving to another channel takes its place along.
    audio->update(4000);
    audio->play(song, on(2));
    EXPECT_FALSE(audio->isChannelActive(1));
    EXPECT_DOUBLE_EQ(sb->calls("start").back().offsetMs, 4000);

    // Rewinding by handle puts the playing stream back to 0 at time 4000, so it has reached 500
    // when stopped at 4500.
    audio->rewind(song);
    audio->update(4500);
    audio->stop(2);
    audio->play(song, on(2));
    EXPECT_DOUBLE_EQ(sb->calls("start").back().offsetMs, 500);

    // Played to its end, it starts from the beginning again.
    audio->update(14000);
    EXPECT_FALSE(audio->isChannelActive(2));
    audio->play(song, on(2));
    EXPECT_DOUBLE_EQ(sb->calls("start").back().offsetMs, 0);
    audio->update(14001);
    // In order: the stop at 3000, the move to channel 2, the stop at 4500 and the natural end at
    // 14000. The last play is still running and adds nothing.
    EXPECT_EQ(done, (std::vector<std::string>{"1:stopped", "1:stopped", "2:stopped", "2:done"}));
}

// The counterpart of the stream test: a handle from loadSound() keeps no position, so the 50 ms
// already played are forgotten.
TEST_F(AudioTest, SoundsAlwaysStartFromTheBeginning) {
    audio->play(beep, on(20));
    audio->update(50);
    audio->stop(20);
    audio->play(beep, on(20));
    EXPECT_DOUBLE_EQ(sb->calls("start").back().offsetMs, 0);
}

TEST_F(AudioTest, RewindChannelRestartsTheSameCallback) {
    audio->play(beep, on(12));
    audio->update(60);
    // Restarting at 60 moves the end from 100 to 160. It counts as the same play, so no stopped
    // event is sent for the first part.
    EXPECT_TRUE(audio->rewind(12));
    audio->update(159);
    EXPECT_TRUE(done.empty());
    audio->update(160);
    EXPECT_EQ(done, std::vector<std::string>{"12:done"});
    EXPECT_FALSE(audio->rewind(12));
}

TEST_F(AudioTest, MissingFilePlaysSilenceAndCompletes) {
    SoundPtr a = audio->loadSound("nothing.wav", "snd");
    SoundPtr b = audio->loadSound("nothing.wav", "snd");
    // A missing file still gives a handle that can be played, so callers need no special path for
    // it. Null is kept for refused names.
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->missing());
    ASSERT_EQ(lines.size(), 1u) << "logged once per path";
    EXPECT_NE(lines[0].find("snd/nothing.wav"), std::string::npos);

    EXPECT_EQ(audio->play(a, on(0)), 17);
    EXPECT_TRUE(audio->isChannelPlaying(17));
    // Silence has no length, so it is over at the first update even if time stands still.
    audio->update(0);
    EXPECT_EQ(done, std::vector<std::string>{"17:done"});

    // Looping silence keeps its channel until stopped.
    audio->play(b, on(18, -1));
    audio->update(5000);
    EXPECT_TRUE(audio->isChannelPlaying(18));
}

TEST_F(AudioTest, RefusedNamesGiveNoHandle) {
    // Empty names, absolute paths and names with a ".." part are turned away, including "a/..",
    // which would not leave the folder.
    for (const char* name : {"", "/etc/passwd", "../secret.wav", "a/../../secret.wav", "a/..", ".."}) {
        SCOPED_TRACE(name);
        lines.clear();
        EXPECT_EQ(audio->loadSound(name, "snd"), nullptr);
        EXPECT_EQ(audio->loadStream(name, "snd"), nullptr);
        // One line from each of the two loads.
        EXPECT_EQ(lines.size(), 2u);
    }
    EXPECT_TRUE(sb->calls("load").size() == 2u) << "only the fixture's loads reached the backend";
    EXPECT_EQ(audio->play(nullptr), 0);
}

TEST_F(AudioTest, BadChannelsAreRefused) {
    struct Op {
        const char* name;
        std::function<bool(int)> call;
    };
    // Each call is reduced to a bool that is false when refused, so one loop can check them all.
    // getVolume() and play() report refusal as 0.
    std::vector<Op> ops = {
        {"play", [&](int ch) { return audio->play(beep, on(ch)) != 0; }},
        {"stop", [&](int ch) { return audio->stop(ch); }},
        {"pause", [&](int ch) { return audio->pause(ch); }},
        {"resume", [&](int ch) { return audio->resume(ch); }},
        {"rewind", [&](int ch) { return audio->rewind(ch); }},
        {"setVolume", [&](int ch) { return audio->setVolume(ch, 0.5); }},
        {"getVolume", [&](int ch) { return audio->getVolume(ch) != 0; }},
        {"fade", [&](int ch) { return audio->fade(ch, 100, 0.5); }},
        {"fadeOut", [&](int ch) { return audio->fadeOut(ch, 100); }},
        {"isChannelPlaying", [&](int ch) { return audio->isChannelPlaying(ch); }},
        {"isChannelPaused", [&](int ch) { return audio->isChannelPaused(ch); }},
    };
    // Forgets the fixture's loads, so the empty call list checked later shows that no refused call
    // got through to the backend.
    sb->clearCalls();
    for (const auto& op : ops) {
        // Valid numbers run from 0 to 32. -1 and 33 lie just outside, and the two extremes would
        // expose arithmetic done before the range check.
        for (int ch : {-1, 33, INT_MIN, INT_MAX}) {
            SCOPED_TRACE(std::string(op.name) + " " + std::to_string(ch));
            lines.clear();
            EXPECT_FALSE(op.call(ch));
            EXPECT_EQ(lines.size(), 1u);
        }
    }
    // Channel 0 is "no channel": quietly nothing, except play, which picks a channel.
    for (const auto& op : ops) {
        if (std::string(op.name) == "play") continue;
        SCOPED_TRACE(op.name);
        lines.clear();
        EXPECT_FALSE(op.call(0));
        EXPECT_TRUE(lines.empty());
    }
    EXPECT_TRUE(sb->calls().empty());
    // NaN is refused rather than clamped, since it has no nearest bound.
    EXPECT_FALSE(audio->setVolume(3, std::nan("")));
    EXPECT_FALSE(audio->setMasterVolume(std::nan("")));
}

// Options from game data are not trusted to be sane numbers.
TEST_F(AudioTest, OddOptionsAreTamed) {
    // INT_MAX + 1 passes would overflow an int, and at 100 ms each they far outlast the 1e6 ms
    // waited below. INT_MIN acts as an endless loop. NaN, infinite or huge durations set no limit,
    // so those sounds end after their own 100 ms.
    struct Case {
        int loops;
        double fadein, duration;
        bool endsByItself;
    } cases[] = {{INT_MAX, 0, -1, false}, {INT_MIN, 0, -1, false}, {0, std::nan(""), std::nan(""), true},
                 {0, INFINITY, 1e300, true}, {0, -5, INFINITY, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loops);
        PlayOptions o = on(20, c.loops);
        o.fadein = c.fadein;
        o.duration = c.duration;
        ASSERT_EQ(audio->play(beep, o), 20);
        EXPECT_DOUBLE_EQ(sb->voiceVolume(20), 1) << "no fade-in";
        // Counted from now(), because time carries over from one case to the next.
        audio->update(audio->now() + 1e6);
        EXPECT_EQ(audio->isChannelActive(20), !c.endsByItself);
        audio->stop(20);
    }
}

TEST_F(AudioTest, CallbacksMayPlayAgain) {
    int plays = 0;
    // A named std::function, so that the lambda can hand itself to the next play. The sound ends
    // at 100, 200 and 300; the third call starts nothing, and the update at 400 shows that no
    // fourth follows.
    std::function<void(const AudioEvent&)> again = [&](const AudioEvent& e) {
        if (++plays < 3) {
            PlayOptions o;
            o.channel = e.channel;
            o.onComplete = again;
            audio->play(beep, o);
        }
    };
    PlayOptions o;
    o.channel = 20;
    o.onComplete = again;
    audio->play(beep, o);
    for (double t = 100; t <= 400; t += 100) audio->update(t);
    EXPECT_EQ(plays, 3);

    // A callback that stops and replays on every call cannot hang the frame.
    std::function<void(const AudioEvent&)> spin = [&](const AudioEvent& e) {
        PlayOptions p;
        p.channel = e.channel;
        p.loops = -1;
        p.onComplete = spin;
        audio->play(beep, p);
        audio->stop(e.channel);
    };
    PlayOptions s;
    s.channel = 21;
    s.loops = -1;
    s.onComplete = spin;
    audio->play(beep, s);
    audio->stop(21);
    audio->update(500);
    SUCCEED();
}

TEST_F(AudioTest, OptionsFromAGameTable) {
    Value got;
    // One repeat would last 200 ms, so the event at 150 shows that the duration from the table is
    // obeyed.
    Value opts = tbl({{"channel", 22}, {"loops", 1}, {"duration", 150}, {"onComplete", fn([&](const Args& a) {
                          got = a.empty() ? Value() : a[0];
                          return Value();
                      })}});
    PlayOptions o = PlayOptions::fromValue(opts);
    EXPECT_EQ(o.channel, 22);
    EXPECT_EQ(o.loops, 1);
    EXPECT_DOUBLE_EQ(o.duration, 150);
    // An empty table gives the defaults, and -1 stands for no limit.
    EXPECT_DOUBLE_EQ(PlayOptions::fromValue(tbl()).duration, -1);
    audio->play(beep, o);
    audio->update(150);
    ASSERT_TRUE(got.isTable());
    EXPECT_EQ(got["name"].str(), "audio");
    EXPECT_EQ(got["channel"].toInt(), 22);
    EXPECT_TRUE(got["completed"].toBool());
    EXPECT_EQ(got["handle"].as<Sound>(), beep);
}

TEST_F(AudioTest, DesktopHasNoOtherAudio) {
    EXPECT_FALSE(audio->isOtherAudioPlaying());
    audio->setMixMode(MixMode::Ambient);
    EXPECT_EQ(audio->mixMode(), MixMode::Ambient);
    // The request is cut to the 32 channels there are. With all of them reserved, play() has none
    // to pick and returns 0.
    EXPECT_EQ(audio->reserveChannels(99), 32);
    EXPECT_EQ(audio->play(beep), 0);
}

TEST(SoundProbe, ReadsLengthsFromHeaders) {
    double ms = 0;
    std::string err;
    EXPECT_TRUE(probeLengthMs(audio_files::sineWav(250), ms, err)) << err;
    // 250 ms at 22050 Hz is 5512.5 frames, written as 5513, so the length is slightly above 250.
    EXPECT_NEAR(ms, 250, 0.1);
    // 96000 samples at 48000 per second make 2000 ms.
    EXPECT_TRUE(probeLengthMs(audio_files::vorbisSkeleton(48000, 96000), ms, err)) << err;
    EXPECT_DOUBLE_EQ(ms, 2000);

    // A data chunk that claims more than the file holds counts what is there.
    std::string cut = audio_files::sineWav(1000);
    // Half of 44144 bytes is 22072. Less the 44-byte header, that leaves 11014 frames, or about
    // 499.5 ms.
    cut.resize(cut.size() / 2);
    EXPECT_TRUE(probeLengthMs(cut, ms, err));
    EXPECT_NEAR(ms, 500, 1);

    std::string noRate = audio_files::sineWav(10);
    // Bytes 24 to 27 of the header hold the sample rate. A length cannot be worked out with a rate
    // of zero, so this must fail.
    noRate[24] = noRate[25] = noRate[26] = noRate[27] = 0;
    // The Ogg sample cut to 40 bytes ends just before its rate field: 28 bytes of page header,
    // then 12 of the packet.
    for (const std::string& bad : {std::string(), std::string("RIFF"), std::string("hello world, not audio"),
                                   noRate, audio_files::vorbisSkeleton(44100, 0).substr(0, 40),
                                   std::string("OggS") + std::string(60, '\0')}) {
        EXPECT_FALSE(probeLengthMs(bad, ms, err));
        EXPECT_FALSE(err.empty());
    }
}

TEST(SilentBackendFiles, LoadsRealFilesAndRefusesJunk) {
    audio_files::TempDir dir("audio");
    ASSERT_FALSE(dir.path.empty());
    ASSERT_TRUE(audio_files::writeFile(dir.str() + "/tone.wav", audio_files::sineWav(300)));
    ASSERT_TRUE(audio_files::writeFile(dir.str() + "/music.ogg", audio_files::vorbisSkeleton(44100, 441000)));
    ASSERT_TRUE(audio_files::writeFile(dir.str() + "/junk.wav", "not a sound"));
    std::vector<std::string> lines;
    // There is no fixture here, so the hook is set by hand. It is removed before the first check
    // that can leave the test early, because lines is a local.
    g_lines = &lines;
    setLogHook(&captureLog);
    Audio a(std::make_unique<SilentBackend>(32));
    SoundPtr tone = a.loadSound("tone.wav", dir.str());
    // The trailing slash must not be doubled in the path, which is compared below.
    SoundPtr music = a.loadStream("music.ogg", dir.str() + "/");
    SoundPtr junk = a.loadSound("junk.wav", dir.str());
    setLogHook(nullptr);
    g_lines = nullptr;
    ASSERT_TRUE(tone && music && junk);
    EXPECT_FALSE(tone->missing());
    EXPECT_NEAR(tone->lengthMs(), 300, 0.1);
    EXPECT_EQ(music->path(), dir.str() + "/music.ogg");
    EXPECT_DOUBLE_EQ(music->lengthMs(), 10000);
    // A file that exists but cannot be read as a sound is treated like a missing one: a playable
    // handle and one log line.
    EXPECT_TRUE(junk->missing());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("junk.wav"), std::string::npos);
}

}  // namespace
