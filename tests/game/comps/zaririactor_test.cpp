/*
 * Tests egg actors and their parts without real waiting: the fixture's clock `now` and its frame
 * length `frame` are set by hand, so a test moves time on and calls update() to see what falls
 * due. The parts (eyes, mouth, queues, tilt reader, slot table) are checked alone first, then
 * through whole actors built by create() or by an egg's getActor(). Egg data and body rows are
 * shared tables that are changed in place, mostly before the actor that reads them is made.
 * Display effects run on engine frames instead, through stepFrames(), where 60 frames are one
 * second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/comps/actor/accel.h"
#include "game/data/items/clothslotspots.h"
#include "game/util/time/faceclock.h"
#include "game/comps/actor/moodengine.h"
#include "game/comps/actor/pzeyes.h"
#include "game/comps/actor/pzmouth.h"
#include "game/comps/actor/adoptionactor.h"
#include "game/comps/actor/zaririactor.h"
#include "game/comps/actor_fixture.h"
#include "game/data/egg_fixture.h"
#include "game/data/eggs/eggmoods.h"
#include "game/util/random.h"
#include "game/util/statusPriority.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"

using namespace platform;

using eggtest::EggActorTest;

// ---- Mood table and tier faces ----

TEST_F(EggActorTest, MoodTableRows) {
    const auto& list = data::eggmoods::moodlist();
    // 109 rows plus the egg balance game's eight faces.
    EXPECT_EQ(list.size(), 117u);
    // A set drops repeats, so equal sizes prove that no mood name is listed twice; the count above
    // would not notice a repeated name.
    EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), list.size());
    struct Row {
        const char *name, *left, *right, *mouth;
    };
    // Left and right eye are separate columns because some moods differ between them, as pokeLeft
    // and sad do. "undefined" in the mouth column is literal text in the table, not an absent
    // value; the actor takes it as "leave the mouth as it is".
    for (const Row& r : {Row{"jealous", "angry", "angry", "sad"}, Row{"pokeLeft", "blink_neutral", "opened", "undefined"},
                         Row{"eatHappy", "neutral", "neutral", "chewing"}, Row{"expRequestFood", "happy", "happy", "cute"},
                         Row{"sad", "sadder", "sad", "sad"}, Row{"ebFallen", "angry", "angry", "chew3"}}) {
        Value m = data::eggmoods::mood(r.name);
        ASSERT_TRUE(m.isTable()) << r.name;
        EXPECT_EQ(m["left"].str(), r.left) << r.name;
        EXPECT_EQ(m["right"].str(), r.right) << r.name;
        EXPECT_EQ(m["mouth"].str(), r.mouth) << r.name;
    }
    EXPECT_EQ(data::eggmoods::mood("expRequestFood")["track"].str(), "bubbleSprite");
    EXPECT_TRUE(data::eggmoods::mood("default").isNil());
    // Tier faces are the table's own rows.
    EXPECT_EQ(data::eggmoods::tierExpressions()["mood"]["ideal3"].table(), data::eggmoods::mood("expHappiest").table());
}

// Each row of a replaced table is judged by itself: "ok" stays, "bad" goes because "grin" is no
// mouth state, and "odd" goes because it is a number where a table belongs. One refused row does
// not take the others with it.
TEST_F(EggActorTest, MoodTableFromDownloadsIsChecked) {
    platform::modules().setLoaded(data::eggmoods::kModule,
                                  tbl({{"moods", tbl({{"ok", tbl({{"left", "sad"}, {"right", "sad"}, {"mouth", "sad"}})},
                                                      {"bad", tbl({{"left", "sad"}, {"right", "sad"}, {"mouth", "grin"}})},
                                                      {"odd", Value(3)}})}}));
    EXPECT_TRUE(data::eggmoods::mood("ok").isTable());
    EXPECT_TRUE(data::eggmoods::mood("bad").isNil());
    EXPECT_TRUE(data::eggmoods::mood("odd").isNil());
    EXPECT_TRUE(logged("mood bad left out"));
}

TEST_F(EggActorTest, TierFacesOfTheNormalEgg) {
    Value body = data::stats::stattables::getBody("normal");
    struct Case {
        const char* stat;
        double value;
        const char* tier;
        const char* left;  // "" = no face
        const char* mouth;
    };
    // A tier's upper limit belongs to the tier: mood 7200 is still ideal1 and 7201 is ideal2. Past
    // the last limit, as with 36001, the tier name is empty and there is no face.
    for (const Case& c : {Case{"mood", 0, "low3", "neutral", "neutral"}, Case{"mood", 5000, "ideal1", "neutral", "cute"},
                          Case{"mood", 7200, "ideal1", "neutral", "cute"}, Case{"mood", 7201, "ideal2", "happy", "cute"},
                          Case{"mood", 30000, "ideal3", "happier", "cute"}, Case{"mood", 36001, "", "", ""},
                          Case{"energy", 0, "low2", "tired", "sad"}, Case{"energy", 100, "ideal1", "neutral", "cute"},
                          Case{"food", 0, "low2", "happier", "sad"}}) {
        EXPECT_EQ(data::eggmoods::tierOf(body, c.stat, c.value), c.tier) << c.stat << " " << c.value;
        Value face = data::eggmoods::faceOf(body, c.stat, c.value);
        // toString() is used so that the case without a face can be compared too: a field of the
        // missing face reads as "".
        EXPECT_EQ(face["left"].toString(), c.left) << c.stat << " " << c.value;
        EXPECT_EQ(face["mouth"].toString(), c.mouth) << c.stat << " " << c.value;
    }
}

// ---- Eyes ----

TEST_F(EggActorTest, EyesStatesAndIndexes) {
    auto eyes = newEyes();
    ASSERT_TRUE(eyes);
    EXPECT_EQ(eyes->getRightStateIndex(), 10);  // neutral
    // Taken before the change, so that the comparison below shows whether asking for "opened"
    // replaced the right eye's display group.
    auto rightGroup = eyes->re.g;
    eyes->gotoState(Value("blink_neutral"), Value("opened"));
    EXPECT_EQ(eyes->lstate, "blink_neutral");
    EXPECT_EQ(eyes->re.g, rightGroup);  // kept, not rebuilt
    EXPECT_EQ(eyes->blink, 0);           // no blinking with different eyes
    EXPECT_FALSE(eyes->le.interior);    // a shut eye has no pupil
    EXPECT_TRUE(eyes->re.pupil);
    eyes->leftStateIndex(16);
    EXPECT_EQ(eyes->lstate, "tired");
    // 0 and 17 lie just outside the accepted indexes. Both calls are ignored, so the eye keeps
    // "tired" from index 16.
    eyes->leftStateIndex(0);
    eyes->leftStateIndex(17);
    EXPECT_EQ(eyes->lstate, "tired");
    // Stage 1 counters the body's 0.5 scale.
    EXPECT_DOUBLE_EQ(eyes->ui->xScale(), 1.5);
    EXPECT_DOUBLE_EQ(eyes->ui->y(), 175);
    EXPECT_DOUBLE_EQ(eyes->ex, 76.5);
    // Energy zones: 3600 blink_neutral, 7200 sad, 16800 sleepy, 26400 neutral, 36000 surprised, 50400 tired.
    eyes->gotoEnergy(3000, false);
    EXPECT_EQ(eyes->rstate, "blink_neutral");
    // The zone limits are exclusive: 50400 is not below the last limit, so no zone matches and the
    // eyes become neutral. They were blink_neutral before, so neutral is really set here and not
    // left over.
    eyes->gotoEnergy(50400, false);
    EXPECT_EQ(eyes->rstate, "neutral");
    // 40000 is past 36000 and below 50400, which puts it in the last zone, tired.
    eyes->gotoEnergy(40000, false);
    EXPECT_EQ(eyes->rstate, "tired");
    eyes->destroy();
    // The second call must do nothing; the eyes accept a repeated destroy, unlike the actor, which
    // logs it.
    eyes->destroy();
}

TEST_F(EggActorTest, EyesBlinkOnTheGameClock) {
    auto eyes = newEyes();
    eyes->gotoState(Value("happy"));
    // The blink time is an absolute clock value, drawn 2 to 15 seconds ahead and rounded to whole
    // milliseconds. The steps of exactly 1 ms below depend on that rounding.
    const double due = eyes->blink;
    EXPECT_GE(due, now + 2000);
    EXPECT_LE(due, now + 15000);
    EXPECT_EQ(due, std::floor(due));
    // The same states again rebuild nothing but draw a new time.
    auto left = eyes->le.g;
    eyes->gotoState(Value("happy"));
    EXPECT_EQ(eyes->le.g, left);
    now = eyes->blink;  // not yet: the time must be passed
    eyes->update();
    EXPECT_FALSE(eyes->isb);
    // One millisecond past the due time is enough, since the test is "later than", not "at or
    // later than".
    now += 1;
    eyes->update();
    EXPECT_TRUE(eyes->isb);
    EXPECT_EQ(eyes->lstate, "blink_neutral");
    EXPECT_EQ(eyes->rstate, "blink_neutral");
    // The lids stay shut for 60 ms by the same strict comparison: after 60 they are still shut,
    // after 61 they open and the earlier state returns.
    now += 60;
    eyes->update();
    EXPECT_TRUE(eyes->isb);  // 60 ms are not yet past
    now += 1;
    eyes->update();
    EXPECT_FALSE(eyes->isb);
    EXPECT_EQ(eyes->lstate, "happy");
    // Opening draws the next blink time; with the old one still in place the eyes would shut again
    // on the following update.
    EXPECT_GT(eyes->blink, now);
    // A request while shut ends the blink with the new states.
    now = eyes->blink + 1;
    eyes->update();
    ASSERT_TRUE(eyes->isb);
    eyes->gotoState(Value("sad"));
    EXPECT_FALSE(eyes->isb);
    EXPECT_EQ(eyes->lstate, "sad");
    // The state kept for after the blink has to follow the request as well, or "happy" could come
    // back later in place of "sad".
    EXPECT_EQ(eyes->bleft, "sad");
}

TEST_F(EggActorTest, PupilsLookAtATarget) {
    auto eyes = newEyes();
    auto stage = display::stage();
    // The eyes must hang on the stage at a known place before the rest point is taken, because
    // targets are given in content coordinates.
    stage->insert(eyes->ui);
    eyes->ui->setPosition(400, 100);
    auto& re = eyes->re;
    ASSERT_TRUE(re.pupil);
    // The pupil's rest position turned into content coordinates. It is taken before any tracking,
    // so each target below lies a known distance to its right.
    Point rest = re.interior->localToContent(re.pox, re.poy);
    struct Case {
        double distance, expected;
    };
    // The pupil follows the target up to 25 units: a target 100 away moves it 25, one 10 away
    // moves it 10. Distance 0 has no direction, and a division by that length would give NaN,
    // which EXPECT_NEAR rejects.
    for (const Case& c : {Case{100, 25}, Case{10, 10}, Case{0, 0}}) {
        eyes->trackTarget(tbl({{"x", rest.x + c.distance}, {"y", rest.y}}));
        eyes->update();
        const double moved = std::hypot(re.pupil->x() - re.pox, re.pupil->y() - re.poy);
        EXPECT_NEAR(moved, c.expected, 1e-9) << c.distance;
        // The length above is the same for every direction, so the side is checked separately.
        EXPECT_GE(re.pupil->x(), re.pox);  // toward the target
    }
    // Giving up the target puts the pupil back at once; no update() is needed in between.
    eyes->trackTarget(Value());
    EXPECT_EQ(re.pupil->x(), re.pox);
    eyes->destroy();
}

// ---- Mouth ----

TEST_F(EggActorTest, MouthStates) {
    auto m = newMouth();
    EXPECT_EQ(m->state, "happy");
    EXPECT_DOUBLE_EQ(m->ui->xScale(), 0.8);
    EXPECT_DOUBLE_EQ(m->ui->y(), 255);
    m->setGrowthStage(2);
    EXPECT_DOUBLE_EQ(m->ui->xScale(), 0.9);
    m->gotoState(Value("chewing"));
    // Chewing is an animated sprite. The cast gives null for a still picture, so it checks the
    // kind of object before its frames are looked at.
    auto chew = std::dynamic_pointer_cast<SpriteObject>(m->mouth);
    ASSERT_TRUE(chew);
    EXPECT_TRUE(chew->isPlaying());
    EXPECT_EQ(chew->numFrames(), 4);
    m->gotoState(Value("chewing"));
    // Asking for the current state keeps the same sprite. If it were rebuilt, repeated requests
    // would throw the chewing back to its first frame each time.
    EXPECT_EQ(m->mouth, chew);  // not restarted
    EXPECT_EQ(m->getStateIndex(), 18);
    m->gotoState(Value("surprised"));
    EXPECT_EQ(m->getStateIndex(), 16);
    // Neither 17 nor 0 can be set by index, although getStateIndex() reports 18 for chewing. The
    // mouth stays surprised.
    m->gotoStateIndex(17);
    m->gotoStateIndex(0);
    EXPECT_EQ(m->state, "surprised");
    // An unknown name is refused with false and the shown state stays, so the caller can tell that
    // nothing changed.
    EXPECT_FALSE(m->gotoState(Value("grin")));
    EXPECT_EQ(m->state, "surprised");
    // Mood zones: 2400 angry, 4800 sad, 7200 neutral, ...; above 50400 none.
    m->gotoMood(5000, false);
    EXPECT_EQ(m->state, "neutral");
    // The last limit is exclusive here too, so 50400 finds no zone. Where the eyes turn neutral in
    // that case, the mouth logs the request and keeps its state.
    m->gotoMood(50400, false);
    EXPECT_EQ(m->state, "neutral");
    EXPECT_TRUE(logged("Got a nil request for mouth mood!"));
    m->destroy();
    m->destroy();
}

// ---- Queues ----

TEST_F(EggActorTest, QueuesApplyInOrderAfterTheirWaits) {
    std::vector<std::pair<std::string, double>> applied;
    // Each applied value is stored with the clock at that moment; the capture by reference reads
    // `now` when the queue calls, not when the lambda is made.
    comps::moodengine q([&](const Value& v) { applied.emplace_back(v.toString(), now); });
    q.update();  // empty: nothing
    EXPECT_TRUE(applied.empty());
    // add() returns the queue, so calls can be chained. A wait counts from the moment the entry is
    // taken up by update(), not from add(): "sad" is taken at 2001, is due at 2501 and is applied
    // at 2502.
    q.add(1000, Value("happy")).add(500, Value("sad")).add(0, Value("angry"));
    q.update();  // takes "happy" at 1000
    now = 2000;
    q.update();
    EXPECT_TRUE(applied.empty());  // due, not past
    now = 2001;
    q.update();  // applies happy, takes sad
    ASSERT_EQ(applied.size(), 1u);
    now = 2501;
    q.update();
    EXPECT_EQ(applied.size(), 1u);
    now = 2502;
    q.update();  // sad; takes angry (0 ms)
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[1].first, "sad");
    // A wait of 0 ms still needs the clock to move: "angry" was taken at 2502 and the clock must
    // be past that, so it comes at 2503.
    q.update();  // same clock: not yet
    EXPECT_EQ(applied.size(), 2u);
    now += 1;
    q.update();
    ASSERT_EQ(applied.size(), 3u);
    EXPECT_EQ(applied[2].first, "angry");
    q.add(10, Value("x"));
    q.update();
    // "x" has already been taken up by the update before, so clear() must drop the running entry
    // as well as the waiting ones. Otherwise it would be applied 100 ms later.
    q.clear();
    now += 100;
    q.update();
    EXPECT_EQ(applied.size(), 3u);
}

// ---- Actor ----

TEST_F(EggActorTest, ActorOfAnEgg) {
    auto egg = newEgg("E1");
    auto actor = comps::zaririactor::create(tbl({{"model", Value(egg)}}));
    EXPECT_EQ(actor->model(), egg);
    ASSERT_TRUE(actor->group());
    ASSERT_TRUE(actor->eui);
    EXPECT_EQ(actor->eui->parent().get(), actor->group().get());
    EXPECT_EQ(actor->eui->xScale(), 0.5);  // stage 1 of the standard body
    egg->data.set("growthStage", 2);
    // Changing the stage in the data does not redraw anything by itself; the scale follows when
    // applyStageScale() or updateGrowthState() is called.
    actor->applyStageScale();
    EXPECT_EQ(actor->eui->yScale(), 0.66);
    // A stage the body does not have is drawn as the nearest one.
    egg->data.set("growthStage", 7);
    actor->updateGrowthState();
    EXPECT_EQ(actor->eui->yScale(), 0.66);
    // The actor does not keep the egg alive.
    std::weak_ptr<data::models::modelEgg> weak = egg;
    // The manager and this test hold the remaining strong references. Once both are dropped the
    // weak pointer must expire, which it could not do if the actor owned its egg.
    mgr->eggs.clear();
    egg.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(actor->model(), nullptr);
    // destroy() has to work with the egg already gone, so it must cope with model() being null.
    actor->destroy();
    EXPECT_FALSE(actor->eui);
}

TEST_F(EggActorTest, ActorWithoutAnEgg) {
    auto actor = comps::zaririactor::create();
    EXPECT_EQ(actor->model(), nullptr);
    EXPECT_TRUE(logged("zaririactor: made without an egg model"));
    // Without options the type falls back to "normal" and a body picture from 1 to 4 is chosen;
    // with no egg there are no stats to read.
    EXPECT_EQ(actor->eggtype, "normal");
    EXPECT_GE(actor->bodyTextureId, 1);
    EXPECT_LE(actor->bodyTextureId, 4);
    EXPECT_TRUE(actor->stats.isNil());
    actor->destroy();
}

TEST_F(EggActorTest, LayersInOrder) {
    auto egg = newEgg("E1");
    auto actor = egg->getActor();
    // Names are listed back to front, so this order is also the drawing order. Moving a layer
    // changes what covers what.
    EXPECT_EQ(names(actor->group()), (std::vector<std::string>{"spinner", "shadow", "eui", "eggPrefLayer"}));
    EXPECT_EQ(names(actor->eui), (std::vector<std::string>{"clothbgui", "bodybgui", "sicknessui", "bodyui", "partui",
                                                          "clothui", "stinkui", "fleaui", "particleui", "jealousyGroup"}));
    ASSERT_TRUE(actor->body);
    const double H = actor->body->height();
    // The layer is shifted up by the body's height, so that the egg stands on eui's origin and
    // scales and tilts about its foot.
    EXPECT_EQ(actor->bodyui->y(), -H);
    EXPECT_EQ(actor->sicknessui->y(), 0);
    ASSERT_TRUE(actor->eyes);
    ASSERT_TRUE(actor->mouth);
    // The face lives in the clothes layer and not in the body layer, which lets worn items be
    // stacked behind it as well as in front of it.
    EXPECT_EQ(actor->eyes->ui->parent(), actor->clothui);
    EXPECT_TRUE(actor->boutline);
    // Without shadow and spinner only the body group and the bubbles are left.
    auto bare = comps::zaririactor::create(tbl({{"eggtype", "normal"}, {"noShadow", true}, {"nospinner", true}}));
    EXPECT_EQ(names(bare->group()), (std::vector<std::string>{"eui", "eggPrefLayer"}));
    bare->destroy();
    // Destroying the cached actor clears the model's link.
    actor->destroy();
    EXPECT_EQ(egg->actor, nullptr);
    // `actor` still holds the destroyed object, so its address cannot be reused and a different
    // pointer really means a new actor.
    EXPECT_NE(egg->getActor(), actor);
    egg->getActor()->destroy();
}

TEST_F(EggActorTest, BodyIndexIsKeptOrMended) {
    auto egg = newEgg("E1");
    egg->data.set("bodyTextureId", Value());
    // Cleared so that the flag checked below can come from the actor alone.
    egg->dirty = false;
    auto a = comps::zaririactor::create(tbl({{"model", Value(egg)}}));
    const int drawn = a->bodyTextureId;
    // The index drawn at random is written back to the egg and marks it as changed; otherwise the
    // egg could get another body with each new actor.
    EXPECT_EQ(egg->data["bodyTextureId"].toNumber(), drawn);
    EXPECT_TRUE(egg->dirty);
    a->destroy();
    for (int bad : {0, 9}) {
        auto b = comps::zaririactor::create(tbl({{"eggtype", "normal"}, {"bodyTextureId", bad}}));
        // 9 is above the range and must become 1. For 0 a random index may be drawn, so this line
        // fixes no value and the bound below applies.
        EXPECT_EQ(b->bodyTextureId, bad == 0 ? b->bodyTextureId : 1);
        EXPECT_GE(b->bodyTextureId, 1);
        b->destroy();
    }
    auto unknown = comps::zaririactor::create(tbl({{"eggtype", "dragon"}}));
    EXPECT_TRUE(logged("egg type \"dragon\" has no body"));
    // An unknown type is logged but still gets a body, so callers have something to show.
    EXPECT_TRUE(unknown->body);
    unknown->destroy();
}

TEST_F(EggActorTest, CloneAtASmallScaleStandsOnItsOrigin) {
    auto actor = comps::zaririactor::create(tbl({{"eggtype", "normal"}, {"scale", 0.3}, {"noShadow", true}}));
    auto copy = actor->clone();
    EXPECT_EQ(copy->eggtype, "normal");
    EXPECT_DOUBLE_EQ(copy->group()->xScale(), 0.3);
    EXPECT_EQ(copy->model(), nullptr);
    // The body's bottom lies on eui's origin whatever the scales.
    auto b = copy->body;
    // y is the picture's centre, so half the height leads to its bottom, and the layer's offset
    // leads on to eui. With a height of 200 the layer is at -200 and the centre at 100: 100 + 100
    // - 200 = 0.
    const double bottom = b->y() + b->height() / 2 + copy->bodybgui->y();
    EXPECT_NEAR(bottom, 0, 1e-9);
    copy->destroy();
    actor->destroy();
}

TEST_F(EggActorTest, SpringSettlesOnThePose) {
    auto actor = comps::zaririactor::create(tbl({{"eggtype", "normal"}, {"noShadow", true}}));
    actor->setPose(30);
    EXPECT_EQ(actor->rsp->tv, 30);
    // No snap: the angle closes in on the pose without being put onto it.
    int frames = 0;
    while (!actor->rsp->isClose() && frames < 2000) actor->update(), ++frames;
    ASSERT_TRUE(actor->rsp->isClose());
    // Coming within 0.05 counts as close, yet the spring is neither put onto 30 nor marked as
    // done, so it goes on moving by itself.
    EXPECT_NE(actor->rsp->cv, 30);
    EXPECT_FALSE(actor->rsp->done);
    EXPECT_NEAR(actor->rsp->cv, 30, 0.05);
    EXPECT_NEAR(actor->eui->rotation(), 30, 0.05);
    // Tilted, the body rises 1.2 points a degree.
    EXPECT_NEAR(actor->getRotationOffset(30), -36, 1e-9);
    // Rotation is held at 60 degrees, so 75 becomes 60, and the offset there is 60 * -1.2 = -72.
    actor->setRotation(75);
    EXPECT_EQ(actor->eui->rotation(), 60);
    EXPECT_NEAR(actor->getRotationOffset(60), -72, 1e-9);
    // A long frame counts as 0.1 s: one step of 0.5 s moves as one of 0.1 s.
    auto a2 = comps::zaririactor::create(tbl({{"eggtype", "normal"}, {"noShadow", true}}));
    // Both springs start from the same rest and get the same push, so any difference could only
    // come from the frame length.
    actor->rsp->snap(0);
    a2->rsp->snap(0);
    actor->impulse(150);
    a2->impulse(150);
    frame = 0.5;
    actor->update();
    frame = 0.1;
    a2->update();
    EXPECT_DOUBLE_EQ(actor->rsp->cv, a2->rsp->cv);
    // Two springs that had not moved would be equal as well; this rules that out.
    EXPECT_NE(actor->rsp->cv, 0);
    // A delayed pose goes through the pose queue.
    actor->setPose(-20, 500);
    EXPECT_NE(actor->rsp->tv, -20);
    // The first update takes the pose from the queue and starts its 500 ms. Without it, moving the
    // clock on would not count toward the wait.
    actor->update();
    now += 501;
    actor->update();
    EXPECT_EQ(actor->rsp->tv, -20);
    a2->destroy();
    actor->destroy();
}

TEST_F(EggActorTest, MoodsAndTheStatFace) {
    auto egg = newEgg("E1");
    egg->data.set("mood", 30000);
    egg->data.set("food", 30000);
    egg->data.set("energy", 30000);
    auto actor = egg->getActor();
    actor->update();
    ASSERT_TRUE(actor->eyes);
    ASSERT_TRUE(actor->mouth);
    // "default" means that no mood is set and the stats decide the face.
    EXPECT_EQ(actor->getMood(), "default");
    EXPECT_TRUE(actor->setMood("jealous"));
    EXPECT_EQ(actor->eyes->lstate, "angry");
    EXPECT_EQ(actor->mouth->state, "sad");
    // An unknown mood is a programming error: logged, face unchanged.
    EXPECT_FALSE(actor->setMood("grumpyish"));
    EXPECT_TRUE(logged("No such mood exists \"grumpyish\"."));
    EXPECT_EQ(actor->getMood(), "jealous");
    // A delayed mood arrives through the queue.
    actor->setMood("pokeLeft", 3000);
    EXPECT_EQ(actor->getMood(), "jealous");
    // Starts the wait at the present clock; 3001 ms later the 3000 ms are past and the mood is
    // applied.
    actor->update();
    now += 3001;
    actor->update();
    EXPECT_EQ(actor->getMood(), "pokeLeft");
    EXPECT_EQ(actor->eyes->lstate, "blink_neutral");
    EXPECT_EQ(actor->mouth->state, "sad");  // "undefined" keeps the mouth
    // "default" hands the face back to the stats, also when it was held.
    actor->busy = true;
    // With the last argument true the name does not matter: "anything" is no row in the table, yet
    // the mood becomes default and the hold is released.
    actor->setMood("anything", 0, false, true);
    EXPECT_FALSE(actor->busy);
    EXPECT_EQ(actor->getMood(), "default");
    // The expected face is worked out the way the actor should do it: the most pressing meter
    // first, then the face of that meter's tier. The test thus does not depend on which meter
    // wins.
    const std::string meter = util::prioritizedMeter(egg->data, egg->bodydata);
    Value face = data::eggmoods::faceOf(egg->bodydata, meter, egg->data[meter.c_str()].toNumber());
    ASSERT_TRUE(face.isTable());
    EXPECT_EQ(actor->eyes->lstate, face["left"].str());
    EXPECT_EQ(actor->mouth->state, face["mouth"].str());
    // Dizzy while puking: puking ends quietly, back to default when the time has passed.
    actor->puke(2000);
    EXPECT_TRUE(actor->isPuking());
    // While it pukes the egg is marked immortal in its own data, not only in the actor, so other
    // code that reads the egg sees it too.
    EXPECT_TRUE(egg->data["immortal"].truthy());
    actor->goDizzy();
    EXPECT_FALSE(actor->isPuking());
    EXPECT_FALSE(actor->canEat());
    EXPECT_EQ(actor->getMood(), "dizzy");
    // Past both the puking time of 2000 ms and the dizziness, so nothing holds the face or blocks
    // eating any more.
    now += 3001;
    actor->update();
    EXPECT_TRUE(actor->canEat());
    EXPECT_EQ(actor->getMood(), "default");
    actor->destroy();
}

TEST_F(EggActorTest, DestroyCancelsEveryPendingTimer) {
    auto actor = comps::zaririactor::create(tbl({{"eggtype", "normal"}}));
    int fired = 0;
    // Timers sharing a name are tracked one by one and do not replace each other: three of these
    // and one other make four.
    for (int i = 0; i < 3; ++i) actor->trackTimer("spawnHealthParticles", 100, [&] { ++fired; });
    actor->trackTimer("showSpinner", 100, [&] { ++fired; });
    EXPECT_EQ(actor->timerTracker.size(), 4u);
    actor->destroy();
    EXPECT_EQ(loggedCount("Canceling a performWithDelay timer!!! spawnHealthParticles"), 3u);
    // One second of frames, ten times the delay of 100 ms, so a timer that had survived destroy()
    // would have fired by now.
    platform::engine().stepFrames(60);
    EXPECT_EQ(fired, 0);
    // A second destroy is a caller's fault: logged, nothing else.
    EXPECT_EQ(loggedCount("zaririactor:destroy() - Object already destroyed"), 0u);
    actor->destroy();
    EXPECT_EQ(loggedCount("zaririactor:destroy() - Object already destroyed"), 1u);
    // Still four in total: the second destroy() found no timer left to cancel.
    EXPECT_EQ(loggedCount("Canceling a performWithDelay timer!!!"), 4u);
}

TEST_F(EggActorTest, DimOfSizes) {
    auto actor = comps::zaririactor::create(tbl({{"eggtype", "normal"}}));
    const double w = actor->body->contentWidth();
    // contentWidth() includes eui's scale, and dividing by that scale leads back to units inside
    // eui. With a body 200 wide at scale 0.5 the content width is 100, and "w-30" gives 100 * -30
    // / 100 / 0.5 = -60, which is -30 % of 200.
    EXPECT_NEAR(actor->dim(Value("w-30")), w * -30 / 100 / actor->eui->xScale(), 1e-9);
    EXPECT_EQ(actor->dim(Value(12)), 12);
    // Nil and text that is no size both give the second argument, so a caller can choose what a
    // missing size means.
    EXPECT_EQ(actor->dim(Value(), 0), 0);
    EXPECT_EQ(actor->dim(Value("wide"), 5), 5);
    actor->destroy();
}

// ---- Tilt reader ----

TEST_F(EggActorTest, TiltReader) {
    auto a = comps::accel::create();
    struct Case {
        double x, y, z;
        double ax;
    };
    native::AccelerometerEvent e;
    e.xGravity = 0, e.yGravity = 0, e.zGravity = -1;
    a->onAccelerometer(e);
    EXPECT_EQ(a->ax, 0);
    // Far over: held at 35.
    for (int i = 0; i < 20; ++i) {
        e.xGravity = 0, e.yGravity = -1, e.zGravity = 0;
        a->onAccelerometer(e);
    }
    EXPECT_NEAR(a->ax, 35, 1e-9);
    // A reading without length (free fall, a tilt [0, 0, 0]) is ignored: no NaN.
    e.xGravity = e.yGravity = e.zGravity = 0;
    a->onAccelerometer(e);
    EXPECT_NEAR(a->ax, 35, 1e-9);
    // A vector of length 0 cannot be normalised, and a NaN kept from one reading would spread into
    // the ones that follow.
    EXPECT_TRUE(std::isfinite(a->pxg));
    a->stopAccel();
    // This pulls the opposite way, so an angle that is still 35 shows that readings are ignored
    // after stopAccel().
    e.yGravity = 1;
    a->onAccelerometer(e);
    EXPECT_NEAR(a->ax, 35, 1e-9);
}

// ---- Clothing slots ----

TEST_F(EggActorTest, ClothingSlots) {
    struct Case {
        Value arg;
        int slot;
    };
    // A list gives its first entry, so {5, 1} is slot 5. Nil, unknown numbers, fractions, text and
    // an empty table fall back to slot 7.
    for (const Case& c : {Case{Value(), 7}, Case{Value(99), 7}, Case{tbl({}), 7}, Case{arr({5, 1}), 5}, Case{Value(8), 8},
                          Case{Value("head"), 7}, Case{Value(2.5), 7}}) {
        EXPECT_EQ(comps::clothslotspots::slotNumber(c.arg), c.slot) << c.arg.describe();
        // Even an argument that names no slot gives a table, so callers can read fields from the
        // result directly.
        EXPECT_TRUE(comps::clothslotspots::getMSlot(c.arg).isTable());
    }
    Value seven = comps::clothslotspots::getMSlot();
    EXPECT_TRUE(seven["nolim"].truthy());
    EXPECT_TRUE(seven["free"].truthy());
    EXPECT_TRUE(seven["p"].isNil());
    EXPECT_EQ(seven["o"].toNumber(), 10);
    EXPECT_EQ(comps::clothslotspots::getMSlot(Value(9))["fy"].toNumber(), 240);
    EXPECT_EQ(comps::clothslotspots::getMSlot(Value(8))["p"].str(), "cloth");
    // A downloaded slot with text where a number belongs is left out; its items go to DEFAULT.
    comps::clothslotspots::reset();
    // The table is put in place after reset() and before the next lookup, so the lookup reads this
    // one and not rows kept from earlier. Slot 5 is refused for its text, and a request for it is
    // served by slot 7 of the same table, whose order is 10.
    platform::modules().setLoaded(comps::clothslotspots::kModule,
                                  tbl({{"slots", tbl({{"5", tbl({{"fx", "x"}})}, {"7", tbl({{"o", 10}})}})}}));
    EXPECT_EQ(comps::clothslotspots::slotNumber(Value(5)), 7);
    EXPECT_EQ(comps::clothslotspots::getMSlot(Value(5))["o"].toNumber(), 10);
}

// ---- Stand-ins ----

TEST_F(EggActorTest, AMissingPictureIsMarked) {
    auto img = display::newImage(nullptr, "art/eggmain/body/no_such_body.png");
    // A missing file still gives an object, not null, so code that needs to know has to ask
    // isMissing().
    ASSERT_TRUE(img);
    EXPECT_TRUE(img->isMissing());
    img->removeSelf();
}

TEST_F(EggActorTest, DownloadedEyeRowsAreChecked) {
    // Two kinds of bad field with different results: a file name with folders in it costs the row
    // its interior, while a bad offset beside a plain name costs just the offset.
    Value masks = tbl({{"normal", tbl({{"happy", tbl({{"mask", tbl({{"file", "../../secret.png"}, {"xoff", "far"}})}})},
                                       {"sad", tbl({{"mask", tbl({{"file", "normal_sad.png"}, {"xoff", "far"}})}})}})}});
    platform::modules().setLoaded("data.eye_masks", tbl({{"masks", masks}}));
    auto eyes = newEyes();
    eyes->gotoState(Value("happy"));
    EXPECT_FALSE(eyes->le.interior);  // a path out of the masks folder is not followed
    EXPECT_TRUE(logged("names no plain file"));
    eyes->gotoState(Value("sad"));
    ASSERT_TRUE(eyes->le.interior);  // an offset that is no number counts as 0
    eyes->destroy();
}

TEST_F(EggActorTest, AMoodThatTracksLooksAtTheBubble) {
    auto egg = newEgg("E1");
    auto actor = egg->getActor();
    ASSERT_TRUE(actor->bubbleSprite);
    // This row has "bubbleSprite" in its track field, which makes the eyes follow the actor's
    // bubble; that is why the sprite must exist first.
    actor->setMood("expRequestFood");
    EXPECT_TRUE(actor->eyes->trackingTarget.isTable());
    actor->setMood("happy");
    // A mood without a track field must drop the target, or the pupils would go on following the
    // bubble.
    EXPECT_TRUE(actor->eyes->trackingTarget.isNil());
    actor->destroy();
}

TEST_F(EggActorTest, EveryEggTypeHasAFace) {
    // The types come from the stats table itself, so a type added there is tested without a change
    // here.
    for (const std::string& type : data::stats::stattables::lookupTypes()) {
        auto actor = comps::zaririactor::create(tbl({{"eggtype", type}}));
        EXPECT_TRUE(actor->eyes) << type;
        EXPECT_TRUE(actor->mouth) << type;
        actor->destroy();
    }
}

TEST_F(EggActorTest, JealousyShowsFromItsSteps) {
    auto egg = newEgg("E1");
    // Steps of the standard body: 1440, 1400, 1350, 0.
    struct Case {
        double jealousy;
        bool stink, group;
    };
    // Reaching a step is enough: 1360 is past 1350 and shows the group but not the stink, and 1400
    // equals its step and shows both.
    for (const Case& c : {Case{0, false, false}, Case{1360, false, true}, Case{1400, true, true}}) {
        // Set before the actor is made, because the visibility checked below comes from creation,
        // without any update().
        egg->data.set("jealousy", c.jealousy);
        auto actor = comps::zaririactor::create(tbl({{"model", Value(egg)}}));
        ASSERT_TRUE(actor->jealousyGroup);
        ASSERT_EQ(actor->jealousyHaze.size(), 3u);
        EXPECT_EQ(actor->jealousyStink->isVisible(), c.stink) << c.jealousy;
        EXPECT_EQ(actor->jealousyGroup->isVisible(), c.group) << c.jealousy;
        // Falling below step 3 hides the group on the next frame.
        egg->data.set("jealousy", 0);
        actor->update();
        EXPECT_FALSE(actor->jealousyGroup->isVisible());
        actor->destroy();
    }
}

// The risky popup's hide holds the haze back until it gives the status visuals back.
TEST_F(EggActorTest, HiddenStatusVisualsKeepTheJealousyGroupHidden) {
    auto egg = newEgg("E1");
    egg->data.set("jealousy", 1400);
    auto actor = comps::zaririactor::create(tbl({{"model", Value(egg)}}));
    ASSERT_TRUE(actor->jealousyGroup && actor->jealousyGroup->isVisible());
    actor->hideStatusVisuals();
    // update() compares jealousy with the steps on each frame and 1400 would show the group, so
    // several frames are run to prove that the hold is respected there.
    for (int i = 0; i < 3; ++i) actor->update();
    EXPECT_FALSE(actor->jealousyGroup->isVisible()) << "not shown again by the frame";
    actor->showStatusVisuals();
    // Checked before the next update(): giving the visuals back shows the group at once, and the
    // frame after it must agree.
    EXPECT_TRUE(actor->jealousyGroup->isVisible());
    actor->update();
    EXPECT_TRUE(actor->jealousyGroup->isVisible());
    actor->destroy();
}

TEST_F(EggActorTest, PuffAndCutOutHideTheEgg) {
    auto room = display::newGroup(nullptr);
    auto actor = comps::zaririactor::create(tbl({{"eggtype", "normal"}, {"parent", Value(room)}, {"x", 300}, {"y", 400}}));
    ASSERT_TRUE(actor->spinnerObj);
    // Children count from 1 at the back, so the spinner lies behind everything else of the actor.
    EXPECT_EQ(actor->group()->child(1), actor->spinnerObj->ui);
    actor->poofOut();
    EXPECT_FALSE(actor->group()->isVisible());
    // The puff goes into the actor's parent, next to the actor's own group. That group is hidden
    // by now and would hide the puff with it.
    ASSERT_EQ(room->numChildren(), 2);
    auto puff = room->child(2);
    EXPECT_EQ(puff->name, "poof");
    platform::engine().stepFrames(60);  // 1 s: the puff has played and gone
    EXPECT_EQ(room->numChildren(), 1);
    actor->prepForCutOut();
    EXPECT_TRUE(actor->isCutOut);
    EXPECT_FALSE(actor->spinnerObj);
    // The actor goes before the room that holds it; removing the room first would take the actor's
    // group away beneath it.
    actor->destroy();
    room->removeSelf();
    // A jealous egg cut out: its strip stops where it is and no next strip starts.
    auto egg = newEgg("E1");
    egg->data.set("jealousy", 1400);
    auto jealous = comps::zaririactor::create(tbl({{"model", Value(egg)}}));
    ASSERT_EQ(jealous->jealousyHaze.size(), 3u);
    ASSERT_TRUE(jealous->jealousyHaze[0]->isVisible());
    // A tenth of a second gets the first strip moving, so that its later standstill means
    // something.
    platform::engine().stepFrames(6);
    jealous->prepForCutOut();
    const double x0 = jealous->jealousyHaze[0]->x();
    platform::engine().stepFrames(240);  // past the longest half travel (3.5 s)
    EXPECT_DOUBLE_EQ(jealous->jealousyHaze[0]->x(), x0);
    EXPECT_FALSE(jealous->jealousyHaze[1]->isVisible());
    jealous->destroy();
}

TEST_F(EggActorTest, AMissingOutlineFallsBackToTheTintedGenericOne) {
    Value body = data::stats::stattables::getBody("sprout");
    // getBody() hands out the shared row, not a copy, so changes made here reach the actor made
    // afterwards.
    body.set("outlineimg", "outlineNoSuchType");
    body.set("outlineTint", arr({0.5, 0.25, 1}));
    auto actor = comps::zaririactor::create(tbl({{"eggtype", "sprout"}}));
    ASSERT_TRUE(actor->boutline);
    EXPECT_FALSE(actor->boutline->isMissing());
    EXPECT_NE(actor->boutline->file().find("bodyoutline.png"), std::string::npos);
    // The tint is a plain {r, g, b} list applied as the picture's fill colour; a blue of 1 equals
    // the untinted value, so red is the telling part.
    const Color c = actor->boutline->fill().color;
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.b, 1.0f);
    actor->destroy();
    // A found outline is not tinted.
    auto normal = comps::zaririactor::create(tbl({{"eggtype", "normal"}}));
    EXPECT_NE(normal->boutline->file().find("outlineNormal.png"), std::string::npos);
    EXPECT_FLOAT_EQ(normal->boutline->fill().color.r, 1.0f);
    normal->destroy();
}

// ---- Shiny eggs ----

TEST_F(EggActorTest, AShinyEggShinesWithTheTiltAndDirtCoversTheShine) {
    Value body = data::stats::stattables::getBody("galaxy");
    body.set("shiny", tbl({{"opacity", 0.6}, {"sparkly", true}}));
    auto actor = comps::zaririactor::create(tbl({{"eggtype", "galaxy"}}));
    ASSERT_TRUE(actor->shiny);
    ASSERT_TRUE(actor->shine);
    ASSERT_TRUE(actor->sparkle);
    // The tilt reader exists because of the shine; a body that is not shiny gets none, as the last
    // part of the test shows.
    ASSERT_TRUE(actor->accelReader);
    EXPECT_EQ(actor->shine->group->parent(), actor->bodyui);
    EXPECT_EQ(actor->sparkle->group->parent(), actor->clothui);
    EXPECT_DOUBLE_EQ(actor->shine->shine->alpha(), 0.6);

    // Tilted over: the shine slides from its rest and stays in front of the body layer...
    native::AccelerometerEvent e;
    for (int i = 0; i < 20; ++i) {
        e.xGravity = 0, e.yGravity = -1, e.zGravity = 0;
        actor->accelReader->onAccelerometer(e);
    }
    // The rest position is read from the shine itself, so the test does not depend on where the
    // layout puts it.
    const double restY = actor->shine->oy;
    actor->update();
    EXPECT_NE(actor->shine->group->y(), restY);
    EXPECT_TRUE(std::isfinite(actor->shine->group->x()));
    // ...except that a dirt spot covers it.
    actor->addDirt(1, 2);
    actor->update();
    auto* dirt = actor->getDirt(1);
    ASSERT_TRUE(dirt && dirt->obj);
    // A higher index in the same layer is drawn later. The shine has to be placed again below the
    // dirt during update(), not simply brought to the front.
    EXPECT_GT(dirt->obj->index(), actor->shine->group->index());

    // A scene that only steps the shine gets the same.
    const double before = actor->shine->shine->rotation();
    // Tilted the other way this time, so the angle differs clearly from the one already applied
    // and the rotation must change.
    for (int i = 0; i < 20; ++i) {
        e.xGravity = 0, e.yGravity = 1, e.zGravity = 0;
        actor->accelReader->onAccelerometer(e);
    }
    actor->updateShineOnly();
    EXPECT_NE(actor->shine->shine->rotation(), before);
    actor->destroy();
    EXPECT_FALSE(actor->shine);
    EXPECT_FALSE(actor->accelReader);

    // Not sparkly: a shine without sparkles; not shiny: neither, and no tilt reader.
    body.set("shiny", tbl({{"opacity", 1}}));
    auto plain = comps::zaririactor::create(tbl({{"eggtype", "galaxy"}}));
    EXPECT_TRUE(plain->shine);
    EXPECT_FALSE(plain->sparkle);
    plain->destroy();
    body.set("shiny", Value());
    auto dull = comps::zaririactor::create(tbl({{"eggtype", "galaxy"}}));
    EXPECT_FALSE(dull->shiny);
    EXPECT_FALSE(dull->shine);
    EXPECT_FALSE(dull->accelReader);
    // May be called on an actor without a shine, so a scene need not ask first.
    dull->updateShineOnly();
    dull->destroy();
}

TEST_F(EggActorTest, AShinyAdoptionEggKeepsItsShineWhileItsPicturesComeAndGo) {
    Value body = data::stats::stattables::getBody("galaxy");
    body.set("shiny", tbl({{"opacity", 0.8}, {"sparkly", true}}));
    auto a = comps::adoptionactor::create(tbl({{"eggtype", "galaxy"}}));
    // The shared row is put back as soon as the actor has been made, before any check can end the
    // test early. The shine must therefore live on without the row.
    body.set("shiny", Value());
    ASSERT_TRUE(a->shine && a->sparkle && a->accelReader);
    EXPECT_EQ(a->shine->group->parent(), a->bodyui);
    EXPECT_EQ(a->sparkle->group->parent(), a->outlineui);
    EXPECT_GT(a->shine->group->index(), a->body->index());
    // The mask on the layer clips its children, so the moving shine stays within the masked shape.
    EXPECT_TRUE(a->bodyui->mask());
    // Taken down and put back: the same shine, still in front of the new body.
    const auto shineGroup = a->shine->group;
    a->hideItem();
    platform::engine().stepFrames(10);
    a->showItem();
    platform::engine().stepFrames(10);
    ASSERT_TRUE(a->body);
    EXPECT_EQ(a->shine->group, shineGroup);
    // A new body added to the layer would come out on top, so the shine has to be brought in front
    // of it again.
    EXPECT_GT(shineGroup->index(), a->body->index());
    // The tilt moves it while the actor is updated.
    native::AccelerometerEvent e;
    e.xGravity = 0, e.yGravity = -1, e.zGravity = 0;
    // Feeding readings alone moves nothing on screen; the shine takes up the tilt in the update()
    // that follows.
    for (int i = 0; i < 20; ++i) a->accelReader->onAccelerometer(e);
    const double restY = a->shine->oy;
    a->update();
    EXPECT_NE(shineGroup->y(), restY);
    a->destroy();
    EXPECT_FALSE(a->accelReader);
}
