// The animation and tracking verbs on the virtual clock: followers ending by flag, the springs at
// their rates, velocities with and without a blend, camera moves with one event at their end, the
// fade that removes (and destroys the egg's actor), removals during the frame walk, and the
// verbs' warnings.
#include <gtest/gtest.h>

#include <cmath>

#include "intro_fixture.h"
#include "game/comps/actor/zaririactor.h"
#include "platform/value/json.h"

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

constexpr const char* kSmallScene = R"([
    {"type": "camera", "name": "c", "pos": [0, 0, 0], "look": [0, 0, 20000], "far": 10000},
    {"type": "rect", "name": "a", "z": 600, "startvisible": true},
    {"type": "rect", "name": "b", "z": 700, "startvisible": true},
    {"type": "rect", "name": "t", "z": 800, "startvisible": true},
    {"type": "egg", "name": "egg", "pos": [0, -43, 900], "xscale": 0.85, "yscale": 0.85, "startvisible": true},
    {"type": "rect", "name": "grass", "z": 880, "startvisible": true}
])";

}  // namespace

class IntroVerbsTest : public IntroTest {
protected:
    void SetUp() override {
        IntroTest::SetUp();
        makeScene();
        scene->loadScene(platform::jsonDecode(kSmallScene));
        platform::engine().stepFrame();
        scene->update();  // the clock starts
    }
    // Frames of the scene alone (updaters, paths), dt seconds each.
    void steps(int n, double dt = 1.0 / 30) {
        for (int i = 0; i < n; ++i) scene->step(dt);
    }
    intro::Camera& cam() { return *scene->camList.front(); }
    std::vector<std::string> updaters(const intro::Node& n) {
        std::vector<std::string> out;
        for (const auto& u : n.updateList) out.push_back(u.name);
        return out;
    }
};

TEST_F(IntroVerbsTest, VelocitiesBlendLinearlyAndMoveEveryFrame) {
    const struct {
        const char* verb;
        const char* options;
        double seconds;
        double x, y;      // position after that time
        double vx, vy;    // velocity then
    } cases[] = {
        {"SetObjectVelocity", R"({"initialvelocity": [0, -1500], "velocity": [0, -1500], "blendtime": 1})", 1, 0, -1500, 0, -1500},
        {"SetObjectVelocityX", R"({"initialvelocity": 0, "velocity": 100, "blendtime": 1000})", 0.5, 12.5, 0, 50, 0},
        {"SetObjectVelocityX", R"({"initialvelocity": 0, "velocity": 100, "blendtime": 1000})", 1, 50, 0, 100, 0},
        {"SetObjectVelocityY", R"({"initialvelocity": 40, "velocity": 40})", 0.5, 0, 20, 0, 40},
    };
    for (const auto& c : cases) {
        auto a = object("a");
        a->eggPosX = a->eggPosY = 0;
        a->eggVelX = a->eggVelY = 0;
        a->updateList.clear();
        const Value o = platform::jsonDecode(c.options);
        const std::string verb = c.verb;
        if (verb == "SetObjectVelocity") scene->SetObjectVelocity("a", o);
        if (verb == "SetObjectVelocityX") scene->SetObjectVelocityX("a", o);
        if (verb == "SetObjectVelocityY") scene->SetObjectVelocityY("a", o);
        const int n = static_cast<int>(std::lround(c.seconds * 1000));
        steps(n, 0.001);
        EXPECT_NEAR(a->eggPosX, c.x, 0.2) << verb << " " << c.seconds;
        EXPECT_NEAR(a->eggPosY, c.y, 1.6) << verb << " " << c.seconds;
        EXPECT_NEAR(a->eggVelX, c.vx, 0.2) << verb << " " << c.seconds;
        EXPECT_NEAR(a->eggVelY, c.vy, 0.2) << verb << " " << c.seconds;
    }
}

TEST_F(IntroVerbsTest, SpringsFollowAtTheirStatedRates) {
    // A first-order chase with rate 5 closes 63 % of a constant gap in 0.2 s.
    auto a = object("a"), t = object("t");
    t->eggPosY = 100;
    scene->trackObjectSpringY("a", tbl({{"target", "t"}, {"springK", 5}}));
    steps(200, 0.001);
    EXPECT_NEAR(a->eggPosY / 100, 1 - std::exp(-1.0), 0.01);
    // Following a target at constant speed v it trails by v / 5.
    scene->SetObjectVelocityY("t", tbl({{"initialvelocity", 50}, {"velocity", 50}}));
    steps(3000, 0.001);
    EXPECT_NEAR(t->eggPosY - a->eggPosY, 50.0 / 5, 0.1);
    // The damped spring pulls an object released 100 units away back to rest at target + offset.
    auto b = object("b");
    b->eggPosX = 100;
    b->eggPosY = 0;
    object("grass")->eggPosX = 0;
    object("grass")->eggPosY = 0;
    scene->trackObjectSpring("b", tbl({{"target", "grass"}, {"offset", arr({10, 0})}}));
    EXPECT_TRUE(log.has("trackObjectSpring() springk: 5"));
    double minX = 1e9;
    for (int i = 0; i < 20000; ++i) {
        scene->step(0.001);
        minX = std::min(minX, b->eggPosX);
    }
    EXPECT_LT(minX, 10) << "it overshoots: a damped oscillation";
    EXPECT_NEAR(b->eggPosX, 10, 0.05);
    EXPECT_NEAR(b->eggPosY, 0, 0.05);
}

// Trackers end by flag: an old updater that has not run since its end sees the flag cleared by a
// new verb on its axis and goes on; trackToVelocityY runs the updaters once in between.
TEST_F(IntroVerbsTest, TrackersEndByFlagAndTheVelocityHandOverDropsTheSpring) {
    auto egg = object("egg");
    scene->SetObjectVelocity("egg", tbl({{"initialvelocity", arr({0, -1500})}, {"velocity", arr({0, -1500})}, {"blendtime", 1}}));
    scene->trackObjectSpringY("cam", tbl({{"target", "egg"}, {"offset", -150}, {"springK", 5}}));
    steps(30);
    EXPECT_EQ(updaters(cam()), std::vector<std::string>{"trackObjectSpringY"});
    EXPECT_EQ(cam().eggVelY, -1500) << "the spring copies the target's velocity";
    scene->trackToVelocityY("cam");
    EXPECT_TRUE(log.has("gimme the Eggs velocity"));
    EXPECT_EQ(updaters(cam()), std::vector<std::string>{"SetObjectVelocityY"});
    const double y0 = cam().eggPosY;
    steps(30);
    EXPECT_NEAR(cam().eggPosY - y0, -1500, 1);
    // Without the pass, the ended spring and the new velocity both run.
    scene->trackObjectSpringY("a", tbl({{"target", "egg"}}));
    scene->endTrackObject("a", tbl({{"axis", "y"}}));
    scene->SetObjectVelocityY("a", tbl({{"velocity", 5}}));
    EXPECT_EQ(updaters(*object("a")), (std::vector<std::string>{"trackObjectSpringY", "SetObjectVelocityY"}));
    steps(1);
    EXPECT_EQ(updaters(*object("a")).size(), 2u);
    (void)egg;
}

TEST_F(IntroVerbsTest, EndingOneAxisEndsTheUpdatersOnThatAxisOnly) {
    scene->trackObjectSpring("a", tbl({{"target", "t"}}));
    scene->SetObjectVelocity("b", tbl({{"velocity", arr({1, 1})}}));
    scene->trackObjectSpringY("grass", tbl({{"target", "t"}}));
    scene->trackObjectX("t", tbl({{"target", "b"}, {"blendtime", 500}}));
    for (const char* n : {"a", "b", "grass", "t"}) scene->endTrackObject(n, tbl({{"axis", "x"}}));
    steps(1);
    EXPECT_TRUE(object("a")->updateList.empty());
    EXPECT_TRUE(object("b")->updateList.empty());
    EXPECT_EQ(updaters(*object("grass")), std::vector<std::string>{"trackObjectSpringY"});
    EXPECT_TRUE(object("t")->updateList.empty());
    EXPECT_TRUE(log.has("trackObjectSpring() - Terminating spring track"));
}

TEST_F(IntroVerbsTest, ARigidFollowerCatchesUpOverItsBlendThenHolds) {
    auto a = object("a"), t = object("t");
    a->eggPosX = 0;
    t->eggPosX = 100;
    scene->trackObjectX("a", tbl({{"target", "t"}, {"offset", 5}, {"blendtime", 1000}}));
    steps(500, 0.001);
    EXPECT_NEAR(a->eggPosX, 52.5, 0.2);
    steps(600, 0.001);
    EXPECT_EQ(a->eggPosX, 105);
    t->eggPosX = 300;
    steps(1, 0.001);
    EXPECT_EQ(a->eggPosX, 305);
    // offsetfromtarget false keeps the present separation.
    auto b = object("b");
    b->eggPosY = 40;
    t->eggPosY = 10;
    scene->trackObjectY("b", tbl({{"target", "t"}, {"offsetfromtarget", false}}));
    t->eggPosY = 20;
    steps(1);
    EXPECT_EQ(b->eggPosY, 50);
}

TEST_F(IntroVerbsTest, CameraMovesRaiseOnceAtTheirEnd) {
    scene->sceneTimer = 2.0;
    raised.clear();
    scene->MoveCamera(tbl({{"from", arr({0, 0, 100})}, {"to", arr({0, 300, 100})}, {"time", 1000}}));
    EXPECT_EQ(cam().eggPosY, 0);
    EXPECT_EQ(cam().eggPosZ, 100);
    int frames = 0;
    while (scene->sceneTimer < 3.0 - 1e-9) {
        scene->step(0.1);
        ++frames;
        if (scene->sceneTimer < 2.999) {
            EXPECT_TRUE(raised.empty()) << scene->sceneTimer;
        }
    }
    EXPECT_EQ(cam().eggPosY, 300);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].first, "camerapathdone");
    steps(10);
    EXPECT_EQ(raised.size(), 1u);
    // An offset there and back.
    scene->OffsetCamera(tbl({{"to", arr({0, 215, 0})}, {"time", 1000}}));
    steps(11, 0.1);
    EXPECT_EQ(cam().eggPosY, 515);
    scene->OffsetCamera(tbl({{"to", arr({0, -215, 0})}, {"time", 1000}}));
    steps(11, 0.1);
    EXPECT_EQ(cam().eggPosY, 300);
    EXPECT_EQ(raised.size(), 3u);
    // A z speed moves the camera and cancels a timed move; time 0 puts the eye at once.
    scene->MoveCamera(tbl({{"to", arr({0, 0, 900})}, {"time", 1000}}));
    scene->SetCameraZSpeed(tbl({{"to", 100}}));
    const double z0 = cam().eggPosZ;
    steps(10, 0.1);
    EXPECT_NEAR(cam().eggPosZ - z0, 100, 1e-9);
    scene->MoveCamera(tbl({{"to", arr({1, 2, 3})}}));
    EXPECT_EQ(cam().eggCamSpeed, 0);
    EXPECT_EQ(cam().eggPosZ, 3);
    EXPECT_EQ(raised.size(), 3u);
    // No camera of that index: nothing.
    scene->MoveCamera(tbl({{"index", 2}, {"to", arr({9, 9, 9})}}));
    EXPECT_EQ(cam().eggPosX, 1);
}

TEST_F(IntroVerbsTest, TweenedMovesFadesAndTurns) {
    auto a = object("a");
    a->eggPosX = 0;
    scene->moveObjectOffsetX("a", tbl({{"to", -550}, {"time", 1108}, {"transition", "inOutQuad"}}));
    runTo(scene->sceneTimer + 1.2);
    EXPECT_EQ(a->eggPosX, -550);
    scene->moveObjectOffsetX("a", tbl({{"to", 550}, {"time", 708}, {"transition", "inOutSine"}}));
    runTo(scene->sceneTimer + 0.8);
    EXPECT_EQ(a->eggPosX, 0);
    scene->moveObjectOffsetX("a", tbl({{"to", 450}, {"time", 0}}));
    runTo(scene->sceneTimer + 0.1);
    EXPECT_EQ(a->eggPosX, 450);
    // "cam" names the camera for the moves too.
    scene->moveObjectX("cam", tbl({{"to", 40}, {"time", 100}}));
    runTo(scene->sceneTimer + 0.2);
    EXPECT_EQ(cam().eggPosX, 40);
    EXPECT_EQ(cam().view.vEye[0], 40);
    // A turn by speed stops when a tweened turn starts.
    scene->animationRotationBySpeed("b", tbl({{"to", 90}}));
    steps(10, 0.1);
    EXPECT_NEAR(object("b")->ui->rotation(), 90, 1e-9);
    scene->animationRotation("b", tbl({{"to", 0}, {"time", 300}}));
    EXPECT_EQ(*object("b")->eggRotationSpeed, 0);
    runTo(scene->sceneTimer + 0.4);
    EXPECT_EQ(object("b")->ui->rotation(), 0);
    // Fill colour blends linearly to its end, then keeps it.
    scene->animateFillColor("t", tbl({{"from", arr({1, 0, 0, 1})}, {"to", arr({0, 0, 1, 1})}, {"time", 1000}}));
    steps(5, 0.1);
    EXPECT_TRUE(object("t")->updateList.size() == 1);
    steps(6, 0.1);
    EXPECT_TRUE(object("t")->updateList.empty());
    EXPECT_EQ(*object("t")->eggColor, (std::array<double, 4>{0, 0, 1, 1}));
}

TEST_F(IntroVerbsTest, FadingOutTheEggRemovesItAndDestroysItsActor) {
    auto egg = object("egg");
    ASSERT_TRUE(egg && egg->eggActor);
    std::weak_ptr<comps::zaririactor> actor = egg->eggActor;
    scene->fadeOutObject("egg", tbl({{"time", 100}}));
    runTo(scene->sceneTimer + 0.2);
    EXPECT_FALSE(object("egg"));
    EXPECT_TRUE(egg->removed);
    EXPECT_FALSE(egg->eggActor);
    auto a = actor.lock();
    EXPECT_TRUE(!a || a->destroyed());
}

// An updater that removes other entries during the frame walk: every entry still steps once.
TEST_F(IntroVerbsTest, RemovalsDuringTheFrameWalkSkipNothing) {
    std::map<std::string, int> stepped;
    for (auto& e : scene->displayList) {
        const std::string n = e->eggName;
        e->addUpdater("count", [&stepped, n](intro::Node&, double) {
            ++stepped[n];
            return false;
        });
    }
    // The farthest entry (walked first) removes two nearer ones, one before and one after it.
    auto grass = object("grass");
    object("egg")->addUpdater("remover", [this](intro::Node&, double) {
        scene->removeObject(object("a"));
        scene->removeObject(object("t"));
        return true;
    });
    scene->step(0.01);
    EXPECT_EQ(stepped["egg"], 1);
    EXPECT_EQ(stepped["grass"], 1);
    EXPECT_EQ(stepped["b"], 1);
    EXPECT_EQ(stepped["a"], 0);
    EXPECT_EQ(stepped["t"], 0);
    EXPECT_FALSE(object("a"));
    (void)grass;
    // The egg drawn in front of the grass, one unit nearer.
    scene->insertLayerInFront("egg", "grass");
    EXPECT_EQ(object("egg")->eggPosZ, 879);
    EXPECT_GT(object("egg")->eggLayer, object("grass")->eggLayer);
}

TEST_F(IntroVerbsTest, AVerbOnANameThatMatchesNothingWarnsWithItsExactText) {
    const struct {
        std::function<void()> call;
        const char* line;
    } cases[] = {
        {[this] { scene->moveObjectX("nope"); }, "moveObjectX() Unable to find object nope"},
        {[this] { scene->fadeOutObject("nope"); }, "fadeOutObject() - Unable to find object nope"},
        {[this] { scene->SetObjectVelocity("nope"); }, "SetObjectVelocity() Unable to find object nope"},
        {[this] { scene->trackObjectX("a", tbl({{"target", "nope"}})); }, "trackObjectX() Unable to find target object nope"},
        {[this] { scene->trackObjectSpringY("a", tbl({{"target", "nope"}})); }, "trackObjectSpringY() Unable to find target object nope"},
        {[this] { scene->insertLayerBehind("a", "nope"); }, "zoradu3R:insertLayerBehind() - Ref. Object not found nope"},
        {[this] { scene->insertLayerInFront("nope", "a"); }, "zoradu3R:insertLayerInFront() - Target Object not found nope"},
        {[this] { scene->GetTransformGroup("nope"); }, "zoradu3R:GetTransformGroup() - Transform group with name nope not found!"},
    };
    for (const auto& c : cases) {
        log.lines.clear();
        c.call();
        EXPECT_TRUE(log.has(c.line)) << c.line;
    }
    // Nothing moved.
    EXPECT_TRUE(object("a")->updateList.empty());
}
