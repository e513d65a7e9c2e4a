// The get-ready countdown the games share, on the running game's clock and audio: 3, 2, 1 and "go"
// twice, where the games show it, its sound on channel 15 for as long as it shows, its end only
// after it has gone; and nothing at all once it is cleared or its owner is gone, wherever it stood.
#include <gtest/gtest.h>

#include <memory>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/art/sheets.h"
#include "game/care/care_fixture.h"
#include "game/minigames/countdown.h"
#include "platform/display/display.h"
#include "support/recording_audio.h"

namespace {

using minigames::Countdown;

struct CountdownOnTheGame : testcare::CareFixture {
    std::unique_ptr<testsupport::RecordingAudio> recording;
    platform::GroupPtr parent;
    int ended = 0;
    bool goneBeforeEnd = false;
    void SetUp() override {
        testcare::CareFixture::SetUp();
        recording = std::make_unique<testsupport::RecordingAudio>(app, std::initializer_list<const char*>{Countdown::kSound}, true);
        parent = platform::display::newGroup();
    }
    void TearDown() override {
        recording.reset();
        if (parent) parent->removeSelf();
        testcare::CareFixture::TearDown();
    }
    bool soundOn() const { return recording->device->isChannelPlaying(Countdown::kChannel); }
    std::function<void()> onEnd(Countdown& c) {
        return [this, &c] {
            ++ended;
            goneBeforeEnd = !c.sprite && parent->numChildren() == 0 && !soundOn();
        };
    }
};

TEST_F(CountdownOnTheGame, CountsThreeTwoOneGoWithItsSoundThenGoesBeforeTheGameGoesOn) {
    Countdown c;
    c.after(Countdown::kLead, parent, onEnd(c));
    run(900);
    EXPECT_TRUE(c.pending());
    EXPECT_FALSE(c.sprite) << "a second's pause first";
    run(200);
    ASSERT_TRUE(c.sprite);
    EXPECT_FALSE(c.pending());
    EXPECT_EQ(c.sprite->parent(), parent);
    EXPECT_EQ(c.sprite->name, "countdown");
    EXPECT_DOUBLE_EQ(c.sprite->x(), AS().w50);
    EXPECT_DOUBLE_EQ(c.sprite->y(), AS().h30 - 20);
    const auto table = art::loadTable(Countdown::kAtlas);
    std::vector<int> expected;
    for (const char* n : {"countdown_3", "countdown_2", "countdown_1", "countdown_go", "countdown_go"})
        expected.push_back(art::getFrameIndex(table, n).value_or(-1));
    EXPECT_EQ(c.sprite->sequence(), "count");
    EXPECT_EQ(c.sprite->sequences().front().frames, expected);
    EXPECT_DOUBLE_EQ(c.sprite->sequences().front().time, Countdown::kLength);
    EXPECT_EQ(c.sprite->sequences().front().loopCount, 1);
    EXPECT_TRUE(soundOn()) << Countdown::kSound << " on channel " << Countdown::kChannel;

    // Shown at about 1000 ms, so it ends at about 4745.
    run(3500);
    EXPECT_TRUE(c.sprite) << "still counting";
    EXPECT_EQ(ended, 0);
    run(200);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(goneBeforeEnd) << "sprite and sound gone when the game goes on";
    run(5000);
    EXPECT_EQ(ended, 1) << "once";
}

// Cleared in its pause, cleared while it shows, or its owner gone: no sprite, no sound, no end.
TEST_F(CountdownOnTheGame, ClearedOrGoneWhereverItStandsItNeverEnds) {
    struct Case {
        const char* what;
        double at;
        bool dropOwner;
    } cases[] = {{"cleared in its pause", 500, false},
                 {"cleared while it shows", 2500, false},
                 {"its owner gone in the pause", 500, true},
                 {"its owner gone while it shows", 2500, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ended = 0;
        auto c = std::make_unique<Countdown>();
        c->after(Countdown::kLead, parent, [this] { ++ended; });
        run(k.at);
        if (k.dropOwner) c.reset();
        else c->clear();
        EXPECT_EQ(parent->numChildren(), 0);
        EXPECT_FALSE(soundOn());
        run(6000);
        EXPECT_EQ(ended, 0);
        EXPECT_EQ(parent->numChildren(), 0);
        if (c) {
            EXPECT_FALSE(c->pending());
        }
    }
}

// A second start while one is under way (pending or showing) leaves the one there is.
TEST_F(CountdownOnTheGame, ASecondStartWhileOneIsUnderWayIsKept) {
    Countdown c;
    c.after(Countdown::kLead, parent, onEnd(c));
    c.after(10, parent, onEnd(c));
    run(500);
    EXPECT_FALSE(c.sprite) << "the first start's pause holds";
    run(700);
    ASSERT_TRUE(c.sprite);
    c.show(parent, onEnd(c));
    EXPECT_EQ(parent->numChildren(), 1);
    run(4000);
    EXPECT_EQ(ended, 1);
}

}  // namespace
