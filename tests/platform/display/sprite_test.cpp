/*
 * Checks that sprites step through their frames by elapsed time and send the right events on the
 * way. The fixture replaces the display clock with its own variable t, which play and pause read,
 * and passes the same t to display::update, so tests move time by hand. A listener writes each
 * event as phase@time:frame, and the expected runs are compared as one line of text. One test
 * gives the clock back to the engine and steps real frames.
 */
#include <string>
#include <vector>

#include "fixture.h"

using namespace platform;
using namespace displaytest;

namespace {

// Holds the time, the sheet and the event log that the tests share. The sheet has six frames of 10
// x 20, three columns by two rows in 30 x 40 of content.
class Sprites : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        display::clock() = [this] { return t; };
        // A missing picture still gives a sheet of frames (drawn as stand-ins).
        sheet = display::newImageSheet("sprites/none.png",
                                       tbl({{"width", 10}, {"height", 20}, {"numFrames", 6},
                                            {"sheetContentWidth", 30}, {"sheetContentHeight", 40}}));
    }
    // Returns null for refused sequence data, so the listener is added only to a real sprite. The
    // listener holds a raw pointer, because a shared one stored inside the sprite's own listener
    // would keep the sprite alive for ever.
    SpriteObjectPtr make(const Value& seq) {
        auto s = display::newSprite(nullptr, sheet, seq);
        if (s)
            s->addEventListener("sprite", [this, raw = s.get()](const Value& e) {
                // The frame logged is the place in the sequence, not in the sheet: a sequence that
                // starts at sheet frame 4 still begins with 1.
                log.push_back(e["phase"].str() + "@" + std::to_string(static_cast<int>(t)) + ":" +
                              std::to_string(raw->frame()));
                return Value();
            });
        return s;
    }
    // Updates at the current t first, then every step up to and including end. The loop leaves t
    // past the end, 700 after a run from 0 to 600, so it is set back.
    void runTo(double end, double step = 100) {
        for (; t <= end; t += step) display::update(t);
        t = end;
    }
    std::string joined() const {
        std::string s;
        for (const auto& l : log) s += (s.empty() ? "" : " ") + l;
        return s;
    }
    double t = 0;
    ImageSheetPtr sheet;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(Sprites, SequencesAndTheirEvents) {
    // Three frames in 300 ms last 100 ms each. A bounce goes 1 2 3 2 1, and when it repeats, the
    // closing 1 is also the first frame of the next pass, so two passes end at 900 and not 1000.
    // Repeated frames in a list are separate steps and still send "next". Without a loopCount the
    // sprite plays on.
    struct Case {
        const char* what;
        Value seq;
        double until;
        const char* events;
        int endFrame;
        bool playing;
    } cases[] = {
        {"forward once", tbl({{"name", "a"}, {"start", 1}, {"count", 3}, {"time", 300}, {"loopCount", 1}}), 600,
         "began@0:1 next@100:2 next@200:3 ended@300:3", 3, false},
        {"forward twice",
         tbl({{"name", "a"}, {"start", 1}, {"count", 3}, {"time", 300}, {"loopCount", 2}}), 900,
         "began@0:1 next@100:2 next@200:3 loop@300:1 next@400:2 next@500:3 ended@600:3", 3, false},
        {"bounce once",
         tbl({{"name", "a"}, {"start", 1}, {"count", 3}, {"time", 300}, {"loopCount", 1}, {"loopDirection", "bounce"}}),
         900, "began@0:1 next@100:2 next@200:3 next@300:2 next@400:1 ended@500:1", 1, false},
        {"bounce twice",
         tbl({{"name", "a"}, {"start", 1}, {"count", 3}, {"time", 300}, {"loopCount", 2}, {"loopDirection", "bounce"}}),
         1000,
         "began@0:1 next@100:2 next@200:3 next@300:2 loop@400:1 next@500:2 next@600:3 next@700:2 next@800:1 "
         "ended@900:1",
         1, false},
        {"for ever", tbl({{"name", "a"}, {"start", 4}, {"count", 2}, {"time", 200}}), 400,
         "began@0:1 next@100:2 loop@200:1 next@300:2 loop@400:1", 1, true},
        {"frame list with repeats",
         tbl({{"name", "a"}, {"frames", arr({2, 2, 5})}, {"time", 300}, {"loopCount", 1}}), 400,
         "began@0:1 next@100:2 next@200:3 ended@300:3", 3, false},
        {"single frame", tbl({{"name", "a"}, {"frames", arr({6})}, {"time", 100}, {"loopCount", 2}}), 400,
         "began@0:1 loop@100:1 ended@200:1", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Log and clock start afresh for each case, since the expected times count from 0.
        log.clear();
        t = 0;
        auto s = make(c.seq);
        ASSERT_TRUE(s);
        s->play();
        runTo(c.until);
        EXPECT_EQ(joined(), c.events);
        EXPECT_EQ(s->frame(), c.endFrame);
        EXPECT_EQ(s->isPlaying(), c.playing);
        // The stage would otherwise keep the sprite, and the endless one would go on writing into
        // the log of the next case.
        s->removeSelf();
    }
}

TEST_F(Sprites, ALongGapSendsOneEventAndLandsOnTheRightFrame) {
    auto s = make(tbl({{"name", "a"}, {"start", 1}, {"count", 3}, {"time", 300}}));
    s->play();
    // Ten steps over three frames leave a remainder of 1, hence frame 2. The passes crossed on the
    // way are reported by a single "loop".
    t = 1050;  // 10 frames later
    display::update(t);
    EXPECT_EQ(joined(), "began@0:1 loop@1050:2");
    EXPECT_EQ(s->frame(), 2);
}

TEST_F(Sprites, PauseSetFrameAndSequences) {
    auto s = make(arr({tbl({{"name", "walk"}, {"start", 1}, {"count", 3}, {"time", 300}}),
                       tbl({{"name", "jump"}, {"frames", arr({6, 5})}, {"time", 1000}, {"loopCount", 1}})}));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->sequence(), "walk");
    EXPECT_EQ(s->numFrames(), 3);
    s->play();
    t = 150;
    // No update ran since play, so pause itself must bring the frame up to date: 150 ms is one
    // full step, frame 2.
    s->pause();
    EXPECT_EQ(s->frame(), 2);
    EXPECT_FALSE(s->isPlaying());
    runTo(900);
    EXPECT_EQ(s->frame(), 2);  // paused
    t = 1000;
    s->play();  // goes on from frame 2
    // Playing on gives frame 2 its full 100 ms again. The 50 ms it had been shown before the pause
    // do not count, so it changes at 1100 and not at 1050.
    t = 1099;
    display::update(t);
    EXPECT_EQ(s->frame(), 2);
    t = 1100;
    display::update(t);
    EXPECT_EQ(s->frame(), 3);
    // Setting a frame restarts its time too: set at 1100, it moves on at 1200.
    s->setFrame(1);
    EXPECT_EQ(s->frame(), 1);
    t = 1200;
    display::update(t);
    EXPECT_EQ(s->frame(), 2);  // playing on from the frame set
    // A number past the end is held to the last frame.
    s->setFrame(99);
    EXPECT_EQ(s->frame(), 3);

    // Changing the sequence goes back to its first frame and stops playing. That frame is number 6
    // in the sheet, the first entry of the list.
    EXPECT_TRUE(s->setSequence("jump"));
    EXPECT_EQ(s->sequence(), "jump");
    EXPECT_EQ(s->numFrames(), 2);
    EXPECT_EQ(s->frame(), 1);
    EXPECT_EQ(s->sheetFrame(), 6);
    EXPECT_FALSE(s->isPlaying());
    // An unknown name is refused and the current sequence stays.
    EXPECT_FALSE(s->setSequence("fly"));
    EXPECT_EQ(s->sequence(), "jump");
    // An ended sequence plays again from its start.
    s->play();
    // The end is worked out before runTo moves t. Two frames in 1000 ms with one pass are over
    // exactly then.
    runTo(t + 1000);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->frame(), 2);
    s->play();
    EXPECT_EQ(s->frame(), 1);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(Sprites, EachSequenceMayNameItsOwnSheetAndSizeFollowsTheFrame) {
    auto big = display::newImageSheet("sprites/big.png", tbl({{"frames", arr({tbl({{"x", 0}, {"y", 0}, {"width", 50}, {"height", 60}})})}}));
    ASSERT_TRUE(big);
    // "small" names no sheet and uses the one passed to newSprite; "big" brings its own, and the
    // object's size changes with it.
    auto s = make(arr({tbl({{"name", "small"}, {"start", 1}, {"count", 2}}),
                       tbl({{"name", "big"}, {"start", 1}, {"count", 1}, {"sheet", Value(big)}})}));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width(), 10);
    EXPECT_EQ(s->height(), 20);
    s->setSequence("big");
    EXPECT_EQ(s->currentSheet(), big);
    EXPECT_EQ(s->width(), 50);
    EXPECT_EQ(s->contentBounds().xMax - s->contentBounds().xMin, 50);
}

TEST_F(Sprites, DefaultFrameTimeIsOneDisplayFrame) {
    auto s = make(tbl({{"name", "a"}, {"start", 1}, {"count", 3}}));
    s->play();
    // No time is given, so a frame lasts 1000 / 30 ms, about 33.3. Half a millisecond earlier the
    // first frame still shows, and at exactly that time the second does.
    t = 1000.0 / 30 - 0.5;
    display::update(t);
    EXPECT_EQ(s->frame(), 1);
    t = 1000.0 / 30;
    display::update(t);
    EXPECT_EQ(s->frame(), 2);
}

TEST_F(Sprites, EngineFramesDriveSpritesOnceAttached) {
    // Must be cleared before play, so that the start is taken from the same clock that later
    // drives the frames.
    display::clock() = nullptr;  // the engine's clock
    display::attachToEngine();
    auto s = make(tbl({{"name", "a"}, {"start", 1}, {"count", 3}, {"time", 300}}));
    s->play();
    engine().stepFrames(3);  // 100 ms at 30 fps
    EXPECT_EQ(s->frame(), 2);
}

TEST_F(Sprites, BadSequenceDataIsRefused) {
    // The first case asks for frames 5 to 7 of a sheet with six. Frame numbers start at 1, so 0 in
    // a list is refused too.
    struct Case {
        const char* what;
        Value seq;
    } cases[] = {
        {"frame past the sheet", tbl({{"name", "a"}, {"start", 5}, {"count", 3}})},
        {"no frames", tbl({{"name", "a"}, {"time", 100}})},
        {"bad direction", tbl({{"name", "a"}, {"start", 1}, {"count", 2}, {"loopDirection", "sideways"}})},
        {"negative loop count", tbl({{"name", "a"}, {"start", 1}, {"count", 2}, {"loopCount", -1}})},
        {"frame zero", tbl({{"name", "a"}, {"frames", arr({1, 0})}})},
        {"not a table", Value("walk")},
        {"sheet that is not a sheet", tbl({{"name", "a"}, {"start", 1}, {"count", 1}, {"sheet", "x.png"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(display::newSprite(nullptr, sheet, c.seq), nullptr);
    }
    // A refused sprite must not leave a half-made object on the stage.
    EXPECT_EQ(display::stage()->numChildren(), 0);
}
