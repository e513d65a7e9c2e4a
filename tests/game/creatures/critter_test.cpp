/*
 * Builds creatures from records and checks which picture they show, when their idle animation
 * changes, what gift they give and how a task bubble words the time left. The fixture prepares a
 * layer, the switch times and the texts. make() turns a few fields into a full record and gets a
 * creature for it in that layer. Tests then drive it by hand, setting the wall clock and sending
 * sprite phases through event(), or by advancing the real sprite with update(). Bubbles are
 * created directly, without a creature.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/creatures/creatures_fixture.h"
#include "game/comps/actor/critter.h"
#include "game/comps/actor/critterBubble.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/vfx/sparkleEffect.h"
#include "platform/display/image.h"

using namespace platform;
namespace cd = data::critters;

namespace {

struct CritterSprite : creaturetest::CreatureFixture {
    GroupPtr layer;
    void SetUp() override {
        CreatureFixture::SetUp();
        layer = display::newGroup();
        // With both limits at 10 the switch time has no random spread, so a test can expect
        // exactly the clock at play() plus 10.
        qvl1000::setGlobal("B", tbl({{"CRITTER_SWITCH_IDLE_TIME_MIN", 10}, {"CRITTER_SWITCH_IDLE_TIME_MAX", 10}}));
        util::l10n::setTable("en", tbl({{"CREATURE_TASK_BODY", "%s is away"},
                                        {"NESTARA_DR_HOUR_SUFFIX", "h"},
                                        {"NESTARA_DR_MINUTE_SUFFIX", "m"}}));
        util::l10n::setLanguage("en");
    }
    void TearDown() override {
        util::l10n::reset();
        // Removed as a scene removes it: the task bubbles let go of themselves on the way.
        layer->removeSelf();
        // Must be let go before the base TearDown, which resets the display.
        layer.reset();
        CreatureFixture::TearDown();
    }
    // The extra fields are laid over the record after makeCritterData has filled it, so a field
    // given here wins over the one it set. The result may be null, as getCritter gives it.
    comps::critterPtr make(const std::string& id, const Value& extra = {}, bool hires = false) {
        Value rec = data::models::modelHouse::makeCritterData(tbl({{"id", id}}));
        if (extra.isTable()) extra.table()->forEach([&](const Value& k, const Value& v) {
            rec.set(k, v);
            return true;
        });
        return cd::getCritter(rec, hires, tbl({{"parent", layer}}));
    }
    // A sprite event as the sprite sends it.
    static void event(const comps::critterPtr& c, const char* phase) {
        // The target is a bare true and not a sprite, so code reached from here must not use it as
        // one.
        c->onSpriteEvent(tbl({{"name", "sprite"}, {"phase", phase}, {"target", true}}));
    }
};

}  // namespace

// The record and the hires flag choose the picture: a plain record is animated, onTask shows the
// silhouette and hires the still picture. The shiny flag adds the hue filter and the sparkle.
TEST_F(CritterSprite, ImageByState) {
    auto idle = make("normalcute");
    ASSERT_TRUE(idle && idle->isAnimated());
    EXPECT_EQ(idle->animatedSprite()->sequence(), "idle1");
    EXPECT_EQ(idle->animatedSprite()->anchorY(), 1);
    EXPECT_FALSE(idle->animatedSprite()->fillEffect()) << "no hue on an ordinary creature";
    EXPECT_FALSE(idle->sparkle);
    // A picture for another group leaves the creature's own alone.
    auto elsewhere = display::newGroup();
    auto copy = idle->getImage(elsewhere);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->parent(), elsewhere);
    EXPECT_TRUE(idle->isAnimated());
    EXPECT_NE(std::static_pointer_cast<DisplayObject>(idle->animatedSprite()), copy);

    auto away = make("normalcute", tbl({{"onTask", true}}));
    EXPECT_TRUE(away->showsCutout());
    // Playing must not bring the animation back while the record still says the creature is away.
    away->play();
    EXPECT_FALSE(away->isAnimated()) << "the silhouette stays still";

    auto shiny = make("normalcute", tbl({{"shiny", true}}));
    ASSERT_TRUE(shiny->animatedSprite()->fillEffect());
    EXPECT_EQ(shiny->animatedSprite()->fillEffect()->name, "filter.hue");
    ASSERT_TRUE(shiny->sparkle);

    auto still = make("normalcute", {}, true);
    EXPECT_TRUE(still->showsStill());

    // Back from a task: the row's hit box again, animated, and the sparkle follows the hit box.
    auto back = make("normaldark", tbl({{"onTask", true}, {"shiny", true}}));
    // Changing the record does not redraw anything here, so the hit box and then the picture are
    // renewed by explicit calls.
    back->data.set("onTask", false);
    back->resetHitbox();
    back->refreshImage();
    EXPECT_TRUE(back->isAnimated());
    // The row of normaldark gives 80 by 90 with no offset. The box is placed by its centre while
    // the creature stands on its origin, so y is 0 - 90 / 2 = -45.
    EXPECT_DOUBLE_EQ(back->hitbox->width(), 80);
    EXPECT_DOUBLE_EQ(back->hitbox->height(), 90);
    EXPECT_DOUBLE_EQ(back->hitbox->y(), -45);
}

TEST_F(CritterSprite, UnreadableTableShowsTheStillPicture) {
    // Only the art name is overridden, with one that has no animation table. The creature must
    // still be built, fall back to the still picture and log the table it missed.
    download("data.critters", R"({"CDAT": {"normalcute": {"img": "normal_missing"}}})");
    auto c = make("normalcute");
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->showsStill());
    c->play();  // still pictures ignore play and pause
    c->pause();
    EXPECT_TRUE(logged("no usable animation table data.critters.normal_missing"));
}

// Two conditions must hold together for a switch to idle2: the switch time has passed and a loop
// has just ended. The steps below break one condition at a time.
TEST_F(CritterSprite, IdleSwitchOnlyAtALoopEndAfterTheSwitchTime) {
    auto c = make("normalcute");
    event(c, "loop");
    EXPECT_EQ(c->animatedSprite()->sequence(), "idle1") << "never switches before play";
    c->play();
    EXPECT_DOUBLE_EQ(c->switchIdleTime, testdata::kNow + 10);
    EXPECT_TRUE(c->animatedSprite()->isPlaying());
    // The comparison is strict: at exactly the switch time a loop end changes nothing, one second
    // later it does.
    setWall(testdata::kNow + 10);
    event(c, "loop");
    EXPECT_EQ(c->animatedSprite()->sequence(), "idle1") << "the switch time must have passed";
    setWall(testdata::kNow + 11);
    event(c, "next");
    EXPECT_EQ(c->animatedSprite()->sequence(), "idle1") << "only a loop end switches";
    event(c, "loop");
    EXPECT_EQ(c->animatedSprite()->sequence(), "idle2");
    // The end of idle2 goes back to idle1 and sets a new switch time from the current clock: 11 +
    // 10 = 21.
    event(c, "ended");
    EXPECT_EQ(c->animatedSprite()->sequence(), "idle1");
    EXPECT_DOUBLE_EQ(c->switchIdleTime, testdata::kNow + 21);

    // The real sprite: idle2 plays one loop and hands back to idle1.
    auto s = c->animatedSprite();
    // Well past the switch time of 21, so the next loop end of idle1 has to switch.
    setWall(testdata::kNow + 100);
    double t = 0;
    // The limit of 400 steps turns a sprite that never changes into a failed check instead of an
    // endless loop. The time t runs on into the second loop, so the sprite never sees it go back.
    for (int i = 0; i < 400 && s->sequence() == "idle1"; ++i) s->update(t += 50);
    ASSERT_EQ(s->sequence(), "idle2");
    for (int i = 0; i < 400 && s->sequence() == "idle2"; ++i) s->update(t += 50);
    EXPECT_EQ(s->sequence(), "idle1");
    EXPECT_GT(c->switchIdleTime, testdata::kNow + 100);
}

// The kind is settled in a fixed order: a kind stored in the record, then a sticker when there is
// no user or no state for it, and only then a random draw.
TEST_F(CritterSprite, GiftKind) {
    auto c = make("normalcute");
    EXPECT_EQ(c->getRewardType(nullptr), "sticker");
    EXPECT_EQ(c->getRewardType(user.get()), "sticker") << "no state for the sticker yet";
    user->setStickerState(c->getSticker(), 1);
    // Draws of the game's generator decide: below the chance an item, else coins; a draw each call.
    util::randomseed(7);
    std::vector<double> draws;
    for (int i = 0; i < 40; ++i) draws.push_back(util::random());
    util::randomseed(7);
    // The same seed replays the recorded draws, so this matches only while each call takes exactly
    // one. A second draw inside getRewardType would shift the later answers.
    for (double d : draws) EXPECT_EQ(c->getRewardType(user.get()), d < 0.1667 ? "item" : "coins");
    c->data.set("reward", "coins");
    EXPECT_EQ(c->getRewardType(nullptr), "coins") << "a stored kind wins";

    struct Case {
        bool shiny;
        const char* kind;
        const char* item;
        double quantity;
    };
    // The kind sticker pays out coins here. A shiny creature doubles the coins, from 1 to 2, but
    // still gives one item.
    for (const Case& k : std::vector<Case>{{false, "item", "fdcakepop", 1},
                                           {false, "coins", "coins", 1},
                                           {false, "sticker", "coins", 1},
                                           {true, "item", "fdcakepop", 1},
                                           {true, "coins", "coins", 2}}) {
        auto g = make("normalcute", tbl({{"shiny", k.shiny}}));
        Value r = g->getReward(k.kind);
        EXPECT_EQ(r["item"].str(), k.item) << k.kind << k.shiny;
        EXPECT_EQ(r["quantity"].toNumber(), k.quantity) << k.kind << k.shiny;
    }
    // In normalnormal both halves are the same word, and in normalathletic they differ; the
    // personality has to come from the second half and the egg type from the first.
    EXPECT_EQ(make("normalnormal")->getSticker()["personality"].str(), "normal");
    EXPECT_EQ(make("normalathletic")->getSticker()["personality"].str(), "athletic");
    EXPECT_EQ(make("normalathletic")->getSticker()["eggtype"].str(), "normal");
}

// Time is cut down to whole minutes: 3900 seconds are one hour and 300 seconds, so 1h 5m. That
// makes 59 seconds read 0h 0m although the bubble is not free yet, so the text cannot tell whether
// the task is over; free can.
TEST_F(CritterSprite, TaskBubble) {
    struct Case {
        double left;
        const char* text;
        bool free;
    };
    for (const Case& k : std::vector<Case>{{7200, "2h 0m", false}, {3900, "1h 5m", false}, {59, "0h 0m", false},
                                           {0, "0h 0m", true}, {-300, "0h 0m", true}}) {
        comps::critterBubble::Options o;
        o.parent = layer;
        o.name = "PIP";
        // An end time already in the past is allowed: 300 seconds ago still reads 0h 0m, never a
        // negative time.
        o.endTime = testdata::kNow + k.left;
        auto b = comps::critterBubble::create(o);
        EXPECT_EQ(b->time->text(), k.text) << k.left;
        EXPECT_EQ(b->free, k.free) << k.left;
        EXPECT_EQ(b->body->text, "PIP is away");
    }
    EXPECT_EQ(comps::critterBubble::timeText(5400, "h", "m"), "1h 30m");
}

// The skip itself (two taps, the charm store, the free collection) is tested in the started
// backyard (tests/game/backyard/taskbubble_test.cpp).

// The silhouette's hit box is 90 % of the silhouette in the creature's own units, so a zoomed scene
// scales it once, as it scales the silhouette; a clone is a new creature of the same record and row
// at the same place.
TEST_F(CritterSprite, TheCutoutHitBoxScalesOnceAndACloneSharesTheRecord) {
    for (const double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        layer->setScale(zoom, zoom);
        auto away = make("normalcute", tbl({{"onTask", true}}));
        ASSERT_TRUE(away && away->showsCutout());
        // The cutout is built again at half size, so the hit box has to follow the picture's scale
        // as well as the layer's.
        away->imageScale = 0.5;
        away->getCutout();
        // Both bounds are in content coordinates, after the layer's zoom. A hit box that had the
        // zoom worked into its own size would be scaled twice, and the ratio of 0.9 would hold at
        // zoom 1 but fail at 2.
        const auto sil = away->sprite->contentBounds(), box = away->hitbox->contentBounds();
        EXPECT_NEAR(box.xMax - box.xMin, 0.9 * (sil.xMax - sil.xMin), 0.01);
        EXPECT_NEAR(box.yMax - box.yMin, 0.9 * (sil.yMax - sil.yMin), 0.01);
        EXPECT_NEAR((box.yMin + box.yMax) / 2, (sil.yMin + sil.yMax) / 2, 0.01) << "centred on the silhouette";
    }
    layer->setScale(1, 1);
    auto c = make("normaldark");
    c->x = 120;
    c->y = 340;
    auto other = display::newGroup(layer);
    auto twin = c->clone(other);
    ASSERT_TRUE(twin);
    EXPECT_NE(twin, c);
    EXPECT_EQ(twin->data, c->data) << "the very record";
    EXPECT_EQ(twin->def, c->def);
    EXPECT_FALSE(twin->hires);
    // The clone goes into the group it is given, not into the parent of the first creature.
    EXPECT_EQ(twin->ui->parent(), other);
    EXPECT_DOUBLE_EQ(twin->x, 120);
    EXPECT_DOUBLE_EQ(twin->y, 340);
    EXPECT_TRUE(twin->isAnimated());
    twin->destroy();
}
