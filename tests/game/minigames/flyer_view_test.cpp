// The space flyer in the care scene: the run from the intro through a dimension, swipes, the
// crash and its results, the break's star, the black hole's outro that lasts as long as its
// music, a replay, and destroying the view inside each delay.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/addons/addonAudio.h"
#include "game/art/sheets.h"
#include "game/care/care_fixture.h"
#include "game/comps/actor/zaririactor.h"
#include "game/fx/partclasses.h"
#include "game/microgames/microBase.h"
#include "game/minigames/flyer/svVuvirEzu.h"
#include "game/widgets/popups/base.h"
#include "platform/audio/silent_backend.h"
#include "platform/core/files.h"
#include "platform/display/display.h"
#include "platform/display/sprite.h"
#include "platform/render/capture.h"

namespace {

using platform::tbl;
using platform::Value;
using minigames::svVuvirEzu;
namespace fl = minigames::flyer;
using TP = platform::display::TouchPhase;

struct SpaceFlyer : testcare::CareFixture {
    std::shared_ptr<game::views::vGame> s;
    std::shared_ptr<svVuvirEzu> enter() {
        s = open(tbl({{"firstRoom", "playroom"}}));
        EXPECT_TRUE(s);
        if (!s) return nullptr;
        app->manager->setLSItem("firstPlay_vuvirezu", true);
        s->gotoRoom("vuvirezu", true);
        run(100);
        auto v = std::dynamic_pointer_cast<svVuvirEzu>(s->sv);
        EXPECT_TRUE(v);
        return v;
    }
    // Into the first dimension's play.
    std::shared_ptr<svVuvirEzu> playing() {
        auto v = enter();
        if (!v) return nullptr;
        for (int i = 0; i < 200 && v->playState != svVuvirEzu::PLAYING; ++i) run(30);
        EXPECT_EQ(v->playState, svVuvirEzu::PLAYING);
        return v;
    }
    // An obstacle of the pool put on the ship.
    static svVuvirEzu::Thing* onTheShip(svVuvirEzu& v, fl::Kind kind) {
        auto ob = v.pools[kind]->getObject();
        auto* t = v.thingOf(ob);
        if (!t) return nullptr;
        ob->setPosition(v.playerGroup->x(), v.playerGroup->y());
        return t;
    }
    static int visible(const svVuvirEzu& v) {
        int n = 0;
        for (auto* t : v.things) n += t->obj->isVisible();
        return n;
    }
    static Value record() { return data::models::sessionUser()->getDataTable("mgVuvirEzu"); }
    // Back to the room: the view and its results go.
    void TearDown() override {
        if (s && !s->destroyed()) {
            s->gotoRoom("playroom", true);
            run(1500);
        }
        CareFixture::TearDown();
    }
};

// The intro, then the first dimension: objects come in from the right from the pools made with
// the scene (none made in play), clouds and coins only, and the score grows with the distance.
TEST_F(SpaceFlyer, TheFirstDimensionBringsPooledCloudsAndCoinsAndScoresTheDistance) {
    auto v = enter();
    ASSERT_TRUE(v);
    EXPECT_FALSE(record().isTable()) << "nothing saved before a run ends";
    const size_t made = v->things.size();
    ASSERT_TRUE(v->frame.quitButton);
    EXPECT_EQ(v->frame.quitButton->parent(), v->group());
    EXPECT_EQ(v->frame.quitButton->index() + 1, v->scoreGroup->index()) << "between the particles and the score";
    EXPECT_EQ(made, 15u + 15 + 20 + 10 + 10);
    for (int i = 0; i < 200 && v->playState != svVuvirEzu::PLAYING; ++i) run(30);
    ASSERT_EQ(v->playState, svVuvirEzu::PLAYING);
    // Out of the way of everything: the run does not end.
    v->playerGroup->setY(-2000);
    int seen = 0;
    for (int i = 0; i < 300 && v->playState == svVuvirEzu::PLAYING; ++i) {
        run(33);
        for (auto* t : v->things)
            if (t->obj->isVisible()) {
                ++seen;
                EXPECT_TRUE(t->kind == fl::Cloud || t->kind == fl::Coin) << fl::kindName(t->kind);
            }
    }
    EXPECT_GT(seen, 0);
    EXPECT_EQ(v->things.size(), made) << "no object made in play";
    EXPECT_GT(v->score, 0);
    EXPECT_LE(v->counts.spawn[fl::Coin], 2);
}

// The pools' sprites play the sequences as given: the meteor's "go" and the coin's "slow" and
// "fast" from the sheet's frames, the sparkle's "shine" once, back and forth.
TEST_F(SpaceFlyer, ThePoolsSpritesPlayTheirSequencesAsGiven) {
    auto v = enter();
    ASSERT_TRUE(v);
    auto frame = [&](const char* name) {
        auto f = art::getFrameIndex(v->table, name);
        return f ? *f : -1;
    };
    struct Case {
        fl::Kind kind;
        const char* sequence;
        std::vector<const char*> frames;
        double time;
    } cases[] = {
        {fl::Meteor, "go", {"meteor_2", "meteor_3", "meteor_1", "meteor_4"}, 700},
        {fl::Coin, "slow", {"coin_spin_1", "coin_spin_2", "coin_spin_3", "coin_spin_4"}, 536},
        {fl::Coin, "fast", {"coin_spin_1", "coin_spin_2", "coin_spin_3", "coin_spin_4"}, 134},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sequence);
        svVuvirEzu::Thing* t = nullptr;
        for (auto* x : v->things)
            if (x->kind == c.kind) t = x;
        ASSERT_TRUE(t && t->sprite);
        bool found = false;
        for (const auto& seq : t->sprite->sequences()) {
            if (seq.name != c.sequence) continue;
            found = true;
            std::vector<int> want;
            for (const char* f : c.frames) want.push_back(frame(f));
            EXPECT_EQ(seq.frames, want);
            EXPECT_EQ(seq.time, c.time);
            EXPECT_EQ(seq.loopCount, 0) << "looping";
        }
        EXPECT_TRUE(found);
    }
    ASSERT_TRUE(v->sparklePool);
    auto sp = std::dynamic_pointer_cast<platform::SpriteObject>(v->sparklePool->objects().front());
    ASSERT_TRUE(sp);
    ASSERT_EQ(sp->sequences().size(), 1u);
    const auto& shine = sp->sequences()[0];
    EXPECT_EQ(shine.frames, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(shine.time, 160);
    EXPECT_EQ(shine.loopCount, 1);
    EXPECT_TRUE(shine.bounce);
    EXPECT_EQ(sp->xScale(), 0.5);
}

// The two copies of each dimension's background meet without a seam wherever the scroll has taken
// them: their edges touch on a whole point, nothing behind shows through where they meet, and the
// step from one copy's last column to the other's first is no larger than a step inside a copy.
TEST_F(SpaceFlyer, TheBackgroundCopiesMeetWithoutASeam) {
    auto v = enter();
    ASSERT_TRUE(v);
    // Channel differences of two columns of a capture, averaged down the rows.
    auto step = [](const platform::render::Pixels& p, int a, int b) {
        double sum = 0;
        for (int y = 0; y < p.height; ++y)
            for (int c = 0; c < 3; ++c) sum += std::abs(int(p.at(a, y)[c]) - int(p.at(b, y)[c]));
        return sum / (3.0 * p.height);
    };
    for (int d = 1; d <= 3; ++d) {
        v->currentDimension = d;
        v->setupBackgrounds();
        v->scrollSpeed = -10.37;  // a fraction of a point each tick
        int ticks = 0;
        // The seam enters on the right, crosses the screen, and comes round again after a swap.
        for (int until : {14, 41, 77, 102, 140}) {
            SCOPED_TRACE(::testing::Message() << "dimension " << d << ", tick " << until);
            for (; ticks < until; ++ticks) v->moveBG(1);
            const auto first = v->bgFirst->contentBounds(), last = v->bgLast->contentBounds();
            EXPECT_DOUBLE_EQ(first.xMax, last.xMin) << "edge to edge";
            EXPECT_DOUBLE_EQ(first.xMax, std::round(first.xMax)) << "on a whole point";
            ASSERT_GT(first.xMax, 2);
            ASSERT_LT(first.xMax, 958) << "the seam on the screen";
            platform::render::CaptureOptions unit;
            unit.fullResolution = false;
            platform::render::Pixels p;
            platform::Bounds area;
            std::string err;
            ASSERT_TRUE(platform::render::captureObjectPixels(*v->overlayGroup, unit, p, &area, &err)) << err;
            const int seam = static_cast<int>(std::lround(first.xMax - area.xMin));
            for (int x = seam - 2; x <= seam + 1; ++x)
                for (int y = 0; y < p.height; ++y) ASSERT_EQ(p.at(x, y)[3], 255) << "column " << x << ", row " << y;
            const double inside = std::max(step(p, seam - 3, seam - 2), step(p, seam + 1, seam + 2));
            EXPECT_LE(step(p, seam - 1, seam), inside + 1.5) << "across the seam against inside a copy";
        }
    }
}

// Swipes: more than 20 points up or down moves one lane, one lane a touch; the edge lane stops a
// swipe that may still go the other way; after a crash nothing moves.
TEST_F(SpaceFlyer, ASwipeMovesTheShipOneLaneATouch) {
    auto v = enter();
    ASSERT_TRUE(v);
    struct Step {
        const char* what;
        double fromY, toY, thenY;  // thenY: a second move of the same touch (0: none)
        int lane;
    } steps[] = {
        {"20 points do nothing", 300, 320, 0, 1},
        {"up in lane 1 does nothing", 300, 200, 0, 1},
        {"the same touch can still go down", 300, 200, 400, 2},
        {"a long swipe moves one lane", 100, 600, 0, 3},
        {"down again", 300, 330, 0, 4},
        {"down in lane 4 does nothing", 300, 400, 0, 4},
        {"up", 400, 350, 0, 3},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        touch(TP::Began, 600, st.fromY);
        touch(TP::Moved, 600, st.toY);
        run(150);
        if (st.thenY) {
            touch(TP::Moved, 600, st.thenY);
            run(150);
        }
        touch(TP::Ended, 600, st.thenY ? st.thenY : st.toY);
        run(150);
        EXPECT_EQ(v->player.lane, st.lane);
        EXPECT_NEAR(v->playerGroup->y(), v->laneY[static_cast<size_t>(st.lane - 1)], 1e-6);
    }
    for (int i = 0; i < 200 && v->playState != svVuvirEzu::PLAYING; ++i) run(30);
    ASSERT_TRUE(onTheShip(*v, fl::Asteroid));
    run(50);
    ASSERT_EQ(v->playState, svVuvirEzu::CRASHED);
    touch(TP::Began, 600, 300);
    touch(TP::Moved, 600, 100);
    touch(TP::Ended, 600, 100);
    run(150);
    EXPECT_EQ(v->player.lane, 3) << "no move after a crash";
}

// A crash: the back key in the second before the results does nothing; the results pay the
// score's coins and the coins picked up, the energy cost comes from the score's coins, the best
// score is saved.
TEST_F(SpaceFlyer, ACrashOpensTheResultsASecondLaterAndSavesTheBest) {
    auto v = playing();
    ASSERT_TRUE(v);
    run(2000);
    v->extracoins = 3;
    const double energy = egg->stat("energy").toNumber();
    ASSERT_TRUE(onTheShip(*v, fl::Cloud));
    run(50);
    ASSERT_EQ(v->playState, svVuvirEzu::CRASHED);
    const double score = v->score;
    EXPECT_GT(score, 0);
    backKey();
    run(500);
    EXPECT_FALSE(popups::getActivePopup()) << "the back key before the results does nothing";
    EXPECT_EQ(v->outros, 0);
    run(700);
    EXPECT_EQ(v->outros, 1);
    EXPECT_TRUE(popups::getActivePopup());
    EXPECT_EQ(record()["highScore"].toNumber(), score);
    EXPECT_EQ(record()["roundsCompleted"].toNumber(), 0);
    const double scoreCoins = std::floor(score * data::models::tuning("SPACE_EGG_COIN_MULTIPLIER", -1) + 0.5);
    const double cost = std::clamp(scoreCoins * data::models::tuning("SPACE_EGG_ENERGY_COST_MULTIPLIER", -1),
                                   data::models::tuning("SPACE_EGG_ENERGY_COST_MIN", -1), data::models::tuning("SPACE_EGG_ENERGY_COST_MAX", -1));
    EXPECT_NEAR(egg->stat("energy").toNumber(), std::max(0.0, energy - cost), 60) << "the cost of the score's coins alone";
    // The pieces keep flying behind the results and slow down.
    const double x0 = v->pieces[0].img->x();
    run(500);
    EXPECT_NE(v->pieces[0].img->x(), x0);
    EXPECT_LT(std::hypot(v->pieces[0].p.vx, v->pieces[0].p.vy), 12.0);
}

// A replay after a crash with obstacles still on screen starts with every count at zero, no
// object on screen, the obstacles opaque and no star power.
TEST_F(SpaceFlyer, AReplayAfterACrashStartsAfresh) {
    auto v = playing();
    ASSERT_TRUE(v);
    v->playerGroup->setY(-2000);
    run(3000);
    auto* star = onTheShip(*v, fl::Star);
    ASSERT_TRUE(star);
    run(50);
    EXPECT_TRUE(v->starPowerUp);
    EXPECT_EQ(v->playState, svVuvirEzu::PLAYING);
    ASSERT_TRUE(onTheShip(*v, fl::Asteroid));
    run(100);
    EXPECT_EQ(v->playState, svVuvirEzu::PLAYING) << "an obstacle passes through star power";
    run(6000);
    EXPECT_FALSE(v->starPowerUp) << "5.5 s of star power";
    // An obstacle that still overlaps when the power ends destroys the ship.
    for (int i = 0; i < 100 && v->playState == svVuvirEzu::PLAYING; ++i) {
        onTheShip(*v, fl::Cloud);
        run(33);
    }
    ASSERT_EQ(v->playState, svVuvirEzu::CRASHED);
    run(1200);
    ASSERT_GT(visible(*v), 0);
    // The results' replay button: its callback, then the popup closes itself.
    auto results = v->results;
    ASSERT_TRUE(results && results->close);
    v->replay();
    results->close(tbl({{"force", true}}));
    run(50);
    EXPECT_EQ(visible(*v), 0);
    EXPECT_EQ(v->counts.spawn, (std::array<int, fl::kKinds>{}));
    EXPECT_EQ(v->counts.screen, (std::array<int, fl::kKinds>{}));
    EXPECT_EQ(v->counts.laneObstacles, (std::array<int, fl::kLanes>{}));
    EXPECT_EQ(v->score, 0);
    EXPECT_FALSE(v->starPowerUp);
    EXPECT_EQ(v->playState, svVuvirEzu::INTRO);
    run(300);
    for (auto* t : v->things)
        if (t->kind != fl::Star && t->kind != fl::Coin) { EXPECT_EQ(t->obj->alpha(), 1); }
    EXPECT_EQ(v->superGlow->alpha(), 0);
    EXPECT_EQ(v->glowOutline->alpha(), 0);
}

// The break's star goes along lane 4, comes back along lane 2 and there gives the full star power.
TEST_F(SpaceFlyer, TheBreakStarCollectedInLaneTwoGivesFullStarPower) {
    auto v = playing();
    ASSERT_TRUE(v);
    v->playerGroup->setY(-2000);
    for (int i = 0; i < 1000 && v->playState != svVuvirEzu::BREAK; ++i) run(33);
    ASSERT_EQ(v->playState, svVuvirEzu::BREAK);
    ASSERT_TRUE(v->breakStar);
    auto star = v->breakStar->obj;
    EXPECT_TRUE(star->isVisible());
    EXPECT_FALSE(star->isRemoved());
    EXPECT_EQ(star->parent(), v->group()) << "above everything";
    EXPECT_EQ(star->y(), v->laneY[3]);
    // Its trail: star-transition particles of one spin a frame from -5 to -1, shrinking.
    run(300);
    std::vector<std::shared_ptr<fx::partstartransition>> trail;
    for (const auto& c : v->gamelayer->children())
        if (auto p = std::dynamic_pointer_cast<fx::partstartransition>(c)) trail.push_back(p);
    ASSERT_GT(trail.size(), 5u) << v->gamelayer->children().size() << " " << (v->trail ? 1 : 0);
    for (const auto& p : trail) {
        EXPECT_EQ(p->spinPerFrame, trail[0]->spinPerFrame) << "one spin for the emitter";
        EXPECT_LT(p->groupScale, 1.0);
    }
    EXPECT_GE(trail[0]->spinPerFrame, -5);
    EXPECT_LE(trail[0]->spinPerFrame, -1);
    const double turned = trail[0]->ui->rotation();
    platform::engine().stepFrames(1);
    EXPECT_NEAR(trail[0]->ui->rotation() - turned, trail[0]->spinPerFrame, 1e-9);
    v->playerGroup->setY(v->laneY[1]);
    v->player.lane = 2;
    for (int i = 0; i < 100 && !v->starPowerUp; ++i) run(33);
    EXPECT_TRUE(v->starPowerUp);
    EXPECT_EQ(v->currentDimension, 2);
    for (int i = 0; i < 300 && v->playState != svVuvirEzu::PLAYING; ++i) run(33);
    EXPECT_TRUE(v->starPowerUp) << "into the next dimension";
    EXPECT_EQ(star->parent(), v->objectGroup) << "back among the objects";
    EXPECT_FALSE(star->isRemoved());
}

// A recording audio service whose only files are the named sounds with their lengths (an
// extension no real file has, so every other sound is missing).
struct RecordingAudio {
    std::shared_ptr<game::Application> app;
    std::unique_ptr<platform::audio::Audio> device;
    std::shared_ptr<addons::addonAudio> keep;
    RecordingAudio(std::shared_ptr<game::Application> a, const std::vector<std::pair<const char*, double>>& files) : app(std::move(a)) {
        auto b = std::make_unique<platform::audio::SilentBackend>(32);
        for (const auto& [f, ms] : files) b->pretend(platform::folderPath(platform::Folder::Resources) + "/sound/" + f + ".pretend", ms);
        device = std::make_unique<platform::audio::Audio>(std::move(b), 0);
        keep = app->audio;
        app->audio = std::make_shared<addons::addonAudio>(device.get(), [](const std::string&) { return Value(); }, ".pretend");
        for (const auto& f : files) app->audio->loadSound(f.first);
        auto* d = device.get();
        platform::engine().addPoller("flyerAudio", [d](double ms) { d->update(ms); });
    }
    ~RecordingAudio() {
        platform::engine().removePoller("flyerAudio");
        app->audio = keep;
    }
};

// After the third dimension the black hole comes; the outro lasts as long as "bomb_music" and
// its results come; without the music's file it ends at once and the results still come.
TEST_F(SpaceFlyer, TheOutroLastsAsLongAsItsMusicAndEndsAtOnceWithoutIt) {
    for (double length : {4500.0, 0.0}) {
        SCOPED_TRACE(length);
        std::vector<std::pair<const char*, double>> files = {{"bgm_minigame_fast", 60000}};
        if (length > 0) files.emplace_back("bomb_music", length);
        RecordingAudio audio(app, files);
        auto v = playing();
        ASSERT_TRUE(v);
        v->playerGroup->setY(-2000);
        v->currentDimension = 3;
        v->endDimension();
        int frames = 0;
        for (int i = 0; i < 600 && v->playState != svVuvirEzu::OUTRO && v->playState != svVuvirEzu::OVER; ++i) run(33);
        while (v->playState == svVuvirEzu::OUTRO && frames < 1000) {
            platform::engine().stepFrames(1);
            ++frames;
        }
        EXPECT_EQ(v->playState, svVuvirEzu::OVER);
        EXPECT_EQ(v->outros, 1);
        EXPECT_NEAR(frames * platform::engine().frames.frameMs(), length, 100) << "the length of bomb_music";
        run(300);
        EXPECT_TRUE(popups::getActivePopup()) << "the results come";
        s->gotoRoom("playroom", true);
        run(1500);
    }
}

// Quitting during star power (the back key presses the quit button): the chime and the
// invincibility loop fade, the best score is saved, and the next run starts without star power,
// the obstacles opaque and both glows hidden. Leaving gives the room its music back.
TEST_F(SpaceFlyer, QuittingDuringStarPowerSavesTheBestAndTheReplayStartsPlain) {
    RecordingAudio audio(app, {{"bgm_minigame_fast", 60000}, {"mg_space_star_chime", 3000}, {"mg_space_invincibility_loop", 60000},
                               {"bgm_standard", 60000}});
    auto v = playing();
    ASSERT_TRUE(v);
    ASSERT_TRUE(s->mui && s->ticklemg);
    EXPECT_FALSE(s->mui->isVisible()) << "the meters put away";
    EXPECT_FALSE(s->ticklemg->enabled);
    v->playerGroup->setY(-2000);
    run(1000);
    ASSERT_TRUE(onTheShip(*v, fl::Star));
    run(50);
    ASSERT_TRUE(v->starPowerUp);
    EXPECT_TRUE(app->audio->isChannelPlaying(5));
    EXPECT_TRUE(app->audio->isChannelPlaying(7));
    const double score = v->score;
    backKey();
    run(1500);
    EXPECT_EQ(v->playState, svVuvirEzu::OVER);
    EXPECT_EQ(v->outros, 1);
    EXPECT_FALSE(app->audio->isChannelPlaying(5));
    EXPECT_FALSE(app->audio->isChannelPlaying(7));
    EXPECT_GE(record()["highScore"].toNumber(), score) << "saved on a quit too";
    auto results = v->results;
    ASSERT_TRUE(results && results->close);
    v->replay();
    results->close(tbl({{"force", true}}));
    run(300);
    EXPECT_FALSE(v->starPowerUp);
    EXPECT_EQ(v->superGlow->alpha(), 0);
    EXPECT_EQ(v->glowOutline->alpha(), 0);
    for (auto* t : v->things)
        if (t->kind != fl::Star && t->kind != fl::Coin) { EXPECT_EQ(t->obj->alpha(), 1); }
    EXPECT_EQ(v->prevHighScore, record()["highScore"].toNumber()) << "the best before the new run";
    v->leave();
    run(1500);
    EXPECT_TRUE(app->audio->isChannelPlaying(1)) << "the house's music again";
    EXPECT_TRUE(s->mui->isVisible()) << "the meters back";
    EXPECT_TRUE(s->ticklemg->enabled) << "the tickle game back";
    EXPECT_NE(std::dynamic_pointer_cast<svVuvirEzu>(s->sv), v);
}

// Destroying the view in each delay runs nothing after: no results, no save, no crash.
TEST_F(SpaceFlyer, LeavingInsideEachDelayRunsNothingAfter) {
    struct Case {
        const char* what;
        std::function<void(svVuvirEzu&)> into;
    } cases[] = {
        {"the intro's wait", [](svVuvirEzu&) { run(500); }},
        {"the crash's second", [](svVuvirEzu& v) {
             for (int i = 0; i < 200 && v.playState != svVuvirEzu::PLAYING; ++i) run(30);
             onTheShip(v, fl::Asteroid);
             run(300);
         }},
        {"the break", [](svVuvirEzu& v) {
             for (int i = 0; i < 200 && v.playState != svVuvirEzu::PLAYING; ++i) run(30);
             v.playerGroup->setY(-2000);
             v.endDimension();
             for (int i = 0; i < 300 && v.playState != svVuvirEzu::BREAK; ++i) run(33);
             run(1100);
         }},
        {"the outro", [](svVuvirEzu& v) {
             for (int i = 0; i < 200 && v.playState != svVuvirEzu::PLAYING; ++i) run(30);
             v.playerGroup->setY(-2000);
             v.currentDimension = 3;
             v.endDimension();
             for (int i = 0; i < 600 && v.playState != svVuvirEzu::OUTRO; ++i) run(33);
             run(1000);
         }},
    };
    // The outro's music long enough to leave inside it.
    RecordingAudio audio(app, {{"bomb_music", 60000}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto v = enter();
        ASSERT_TRUE(v);
        c.into(*v);
        s->gotoRoom("playroom", true);
        run(100);
        EXPECT_TRUE(v->destroyed());
        run(8000);
        EXPECT_EQ(v->outros, 0);
        EXPECT_FALSE(record().isTable());
        EXPECT_FALSE(popups::getActivePopup());
        EXPECT_TRUE(s->actor && s->actor->group()->isVisible()) << "the room's egg back";
    }
}

}  // namespace
