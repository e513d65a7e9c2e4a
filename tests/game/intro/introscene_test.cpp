// The scene over the shipped description: world positions and scales from the editor information,
// the first layering, lookups; then the frame step on the virtual clock: the camera path and its
// one "camerapathdone", fades, culling, the nine sounds at their times, and the guards that keep
// non-finite values off the display.
#include <gtest/gtest.h>

#include <cmath>

#include "intro_fixture.h"
#include "game/comps/hud/finger.h"
#include "game/comps/actor/zaririactor.h"
#include "platform/display/dump.h"
#include "platform/value/json.h"

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

// The position of an object's display group among everything drawn (depth first, back to front).
int drawIndex(const platform::DisplayObjectPtr& root, const platform::DisplayObject* target, int& counter) {
    if (root.get() == target) return counter;
    ++counter;
    if (root->isGroup())
        for (const auto& c : std::static_pointer_cast<platform::Group>(root)->children()) {
            const int i = drawIndex(c, target, counter);
            if (i >= 0) return i;
        }
    return -1;
}

}  // namespace

TEST_F(IntroTest, LoadingGivesWorldPositionsAndScalesFromTheEditorInformation) {
    shippedScene();
    const struct {
        const char* name;
        double z;  // which of the records of that name
        double wx, wy;
        double sx, sy, rx, ry;
    } cases[] = {
        // A sheet frame keeps scale 1 whatever its editscale (865 here).
        {"cloud_1_a", 4110, -45, -30, 1, 1, 1, 1},
        // A 150 % picture: x and y count 1.5 times.
        {"cloud_5_b", 6300, 907.5, 495, 1.5, 1.5, 1, 1},
        {"clouds_2_a", 8750, 0, -2100, 3, 3, 1, 1},
        {"egg", 8723, 0, -36.55, 0.85, 0.85, 1, 1},
        {"foreGrass_27", 8721, 0, -5, 1, 1, 0.5, 0.5},
        {"leaf2_26", 8722, -65, 200, 1, 1, 358.0 / 256, 178.0 / 127},
    };
    for (const auto& c : cases) {
        intro::SceneObjectPtr o;
        for (auto& e : scene->displayList)
            if (e->eggName == c.name && e->eggPosZ == c.z && (c.wy != -2100 || e->eggPosY == -700)) o = e;
        ASSERT_TRUE(o) << c.name;
        auto w = scene->getObjectWorldPosition(*o);
        EXPECT_NEAR(w[0], c.wx, 1e-9) << c.name;
        EXPECT_NEAR(w[1], c.wy, 1e-9) << c.name;
        EXPECT_EQ(w[2], c.z) << c.name;
        EXPECT_EQ(o->eggScaleX, c.sx) << c.name;
        EXPECT_EQ(o->eggScaleY, c.sy) << c.name;
        EXPECT_NEAR(o->eggScale2OriginalX, c.rx, 1e-12) << c.name;
        EXPECT_NEAR(o->eggScale2OriginalY, c.ry, 1e-12) << c.name;
    }
    // The egg's scale on z stays 1.
    EXPECT_EQ(object("egg")->eggScaleZ, 1);
    EXPECT_TRUE(object("egg")->eggActor);
    // A lookup finds the farthest of a name; "cam" the camera.
    EXPECT_EQ(object("cloud_1_a")->eggPosZ, 6800);
    auto cam = scene->getObjectByName("cam");
    ASSERT_TRUE(cam.node);
    EXPECT_EQ(cam.node, scene->camList.front());
    EXPECT_FALSE(cam.object);
    // Everything starts hidden; the backdrops keep layer 1, 3D objects get 2 upward.
    for (auto& e : scene->displayList) EXPECT_FALSE(e->ui->isVisible()) << e->eggName;
    EXPECT_EQ(object("farbgwhite")->eggLayer, 1);
    EXPECT_EQ(object("farbgwhite")->ui->x(), 480);
    EXPECT_EQ(object("farbgwhite")->ui->y(), 280);
    EXPECT_EQ(object("farbgblack")->eggLayer, 1);
    EXPECT_EQ(object("explosion")->eggLayer, intro::kLayerCount);
    int farthest = 0;
    for (auto& e : scene->displayList)
        if (e->eggLayer != 1 && e->eggLayer != intro::kLayerCount) farthest = std::max(farthest, e->eggLayer);
    EXPECT_EQ(object("cloud_1_a")->eggLayer > 2, true);
    // The island from back to front: island, egg, leaf, grass; the space sky over the day sky.
    const char* order[] = {"EggIsland2_31", "egg", "leaf2_26", "foreGrass_27"};
    int last = -1;
    for (const char* n : order) {
        int counter = 0;
        const int i = drawIndex(scene->ui, object(n)->ui.get(), counter);
        EXPECT_GT(i, last) << n;
        last = i;
    }
    int a = 0, b = 0;
    EXPECT_LT(drawIndex(scene->ui, object("farbgwhite")->ui.get(), a), drawIndex(scene->ui, object("farbgblack")->ui.get(), b));
}

TEST_F(IntroTest, LoadersOfTheOtherTypesTakeTheirDefaults) {
    makeScene();
    log.lines.clear();
    const Value records = platform::jsonDecode(R"([
        {"type": "image", "name": "a", "image": "art/tut/Clouds1.png", "z": 100},
        {"type": "nonsense", "name": "n"},
        {"type": "image", "name": "b", "image": "art/tut/Clouds1.png", "z": 200},
        {"type": "image", "name": "none"},
        {"type": "image", "name": "gone", "image": "art/tut/no_such_picture.png"},
        {"type": "rect", "name": "r", "width": -1, "height": -1, "strokecolor": "teal", "color": "pink"},
        {"type": "line", "name": "l", "lines": [0, 0, 5]},
        {"type": "overlay", "name": "front", "width": -1, "height": -1},
        {"type": "camera", "name": "c", "pos": [0, 0, -500]},
        {"type": "group", "name": "g", "group": [{"type": "circle", "name": "dot", "radius": 4, "z": 50}], "z": 60},
        {"type": "image", "name": "both", "image": "art/tut/Clouds1.png", "pos": [1, 2, 3], "x": 9, "y": 9, "z": 9},
        {"type": "roundrect", "name": "painted", "width": 40, "height": 20, "strokewidth": 3,
         "fill": {"type": "gradient", "color1": [1, 0, 0], "color2": [0, 0, 1], "direction": "down"},
         "stroke": {"type": "gradient", "color1": [0, 1, 0], "color2": [0, 0, 0], "direction": "right"}},
        {"type": "roundrect", "name": "plainstroke", "width": 40, "height": 20, "strokewidth": 2, "stroke": [0, 0.5, 0.5, 1]}
    ])");
    scene->loadScene(records);
    // Loading wrote into the records: the colour names are their values now, the camera has its
    // defaults, so loading them again builds the same scene.
    EXPECT_EQ(records[6]["strokecolor"][2].toNumber(), 0.5);
    EXPECT_EQ(records[9]["far"].toNumber(), 1000);
    EXPECT_EQ(records[9]["aspect"].toNumber(), 1.5);
    int unknown = 0;
    for (const auto& l : log.lines) unknown += l.find("no loader found for object in scene") != std::string::npos;
    EXPECT_EQ(unknown, 1);
    EXPECT_TRUE(object("a") && object("b"));
    EXPECT_FALSE(object("none"));
    EXPECT_FALSE(log.has("unable to find art/tut/Clouds1.png"));
    EXPECT_TRUE(log.has("unable to find art/tut/no_such_picture.png"));
    EXPECT_FALSE(object("gone"));
    auto r = object("r");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ui->width(), 1140);
    EXPECT_EQ(r->ui->height(), 720);
    EXPECT_EQ(r->ui->x(), 480);
    EXPECT_EQ(r->ui->y(), 320);
    EXPECT_EQ(*r->eggStrokeColor, (std::array<double, 4>{0, 0.5, 0.5, 1}));
    EXPECT_EQ(*r->eggColor, (std::array<double, 4>{1, 1, 1, 1}));
    auto l = std::dynamic_pointer_cast<platform::LineObject>(object("l")->ui);
    ASSERT_TRUE(l);
    ASSERT_EQ(l->points().size(), 2u);
    EXPECT_EQ(l->points()[1].x, 1);
    EXPECT_EQ(l->points()[1].y, 0);
    EXPECT_EQ(object("front")->eggLayer, intro::kLayerCount);
    auto& cam = *scene->camList.front();
    EXPECT_EQ(cam.eggPosZ, -500);
    EXPECT_EQ(cam.view.vLook, (intro::math::Vec3{0, 0, 1}));
    EXPECT_EQ(cam.view.vUp, (intro::math::Vec3{0, 1, 0}));
    // The group's children load as its children, not as entries; the group has no transform group.
    auto g = object("g");
    ASSERT_TRUE(g);
    ASSERT_EQ(g->children.size(), 1u);
    EXPECT_EQ(object("dot"), g->children[0]);
    EXPECT_EQ(scene->getObjectByName("dot").index, scene->getObjectByName("g").index);
    // Geometry changes: values not given stay, other kinds are left alone.
    scene->UpdatePath(r, tbl({{"width", 30}, {"x2", 4}}));
    EXPECT_EQ(r->ui->width(), 30);
    EXPECT_EQ(r->ui->height(), 720);
    EXPECT_EQ(r->ui->pathOffsets()->x2, 4);
    scene->UpdatePath(object("dot"), tbl({{"radius", 9}}));
    EXPECT_EQ(object("dot")->eggRadius, 9);
    EXPECT_EQ(object("dot")->ui->width(), 18);
    scene->UpdatePath(object("a"), tbl({{"width", 3}}));
    EXPECT_NE(object("a")->ui->width(), 3);
    scene->UpdateLine(object("l"), arr({4, 4, 8, 0}));
    EXPECT_EQ(l->points().size(), 4u);
    EXPECT_EQ(intro::Scene::GetParent(object("dot")->ui), scene->ui);
    EXPECT_EQ(object("both")->eggPosX, 1);
    EXPECT_EQ(object("both")->eggPosZ, 3);
    // The fill and stroke paints as given: a gradient, a colour list.
    auto painted = object("painted");
    ASSERT_TRUE(painted);
    EXPECT_EQ(painted->ui->fill().kind, platform::Paint::Kind::Gradient);
    EXPECT_EQ(painted->ui->stroke().kind, platform::Paint::Kind::Gradient);
    EXPECT_EQ(painted->ui->strokeWidth(), 3);
    auto plain = object("plainstroke");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->ui->stroke().kind, platform::Paint::Kind::Color);
    EXPECT_DOUBLE_EQ(plain->ui->stroke().color.g, 0.5);
}

TEST_F(IntroTest, TheClockFollowsItsRemapAndPathsAreLinearBetweenKeys) {
    using V = std::vector<std::pair<double, double>>;
    const struct {
        V remap;
        double t, sim;
    } remaps[] = {{{{0, 0}}, 7.77, 7.77}, {{{0, 0}, {10, 5}}, 4, 2}, {{{0, 0}, {10, 5}}, 12, 7}, {{}, 3, 3}, {{{2, 0}, {4, 10}}, 1, 1}};
    for (const auto& c : remaps) EXPECT_NEAR(intro::calculateSimTime(c.t, c.remap).first, c.sim, 1e-12) << c.t;
    const intro::Path push = intro::Path::fromValue(platform::jsonDecode("[[0, [0, 0, 1]], [1, [0, 0, 1]], [3.42, [0, 0, 1850]]]"));
    EXPECT_NEAR(intro::calculatePathPos(2.21, push).first[2], 925.5, 0.05);
    const intro::Path late = intro::Path::fromValue(platform::jsonDecode("[[5, [1, 2]], [6, [3, 4, 5]]]"));
    const struct {
        double t;
        double x;
        bool on;
    } keys[] = {{4.9, 1, false}, {5, 1, true}, {5.5, 2, true}, {6, 3, true}, {6.1, 3, false}};
    for (const auto& k : keys) {
        auto [v, on] = intro::calculatePathPos(k.t, late);
        EXPECT_NEAR(v[0], k.x, 1e-12) << k.t;
        EXPECT_EQ(on, k.on) << k.t;
    }
    // A missing component counts as 0.
    EXPECT_EQ(intro::calculatePathPos(5, late).first[2], 0);
}

// A record follows a path only when the path acts at the time it is asked at; the place it takes
// is the path's at the scene's simulation time.
TEST_F(IntroTest, AFollowedPathActsAtTheTimeGivenAndPlacesAtTheSimulationTime) {
    makeScene();
    ASSERT_TRUE(scene);
    scene->simTimer = 5.5;
    intro::Node n;
    n.eggPositionPath = intro::Path::fromValue(platform::jsonDecode("[[5, [1, 2, 3]], [6, [3, 4, 5]]]"));
    auto flags = scene->updateObjectPaths(1, n);  // the path does not act at 1
    EXPECT_FALSE(flags[0]);
    EXPECT_EQ(n.eggPosX, 0);
    flags = scene->updateObjectPaths(5.2, n);
    EXPECT_TRUE(flags[0]);
    EXPECT_NEAR(n.eggPosX, 2, 1e-12);  // the place at 5.5
    EXPECT_NEAR(n.eggPosZ, 4, 1e-12);
}

// The whole flight on the virtual clock: the camera's path, its one event, the sounds at their
// times, fades and culling as the camera passes.
TEST_F(IntroTest, TheFlightRunsOnTheVirtualClockToRestAtTheEndOfItsPath) {
    auto* b = backend();
    ASSERT_TRUE(b);
    shippedScene();
    b->clearCalls();
    // The scene's clock starts at its first frame step (which has no length).
    platform::engine().stepFrame();
    scene->update();
    const double start = platform::engine().clock.platformMs();
    auto& cam = *scene->camList.front();
    // Frames land on 1/30 s: each check takes the path's value at the frame's own time.
    runTo(2.21);
    EXPECT_NEAR(cam.eggPosZ, 1 + (scene->simTimer - 1) / 2.42 * 1849, 1e-6);
    EXPECT_TRUE(object("farbgblack")->ui->isVisible());
    runTo(3.5);
    EXPECT_GT(cam.eggPosZ, 1800);
    runTo(3.6);
    EXPECT_NEAR(cam.eggPosZ, 1850 - (scene->simTimer - 3.57) / 0.18 * 1849, 1e-6);
    runTo(8.505);
    // The flight clouds fade in from 8.38 to 8.63.
    auto cloud = object("cloud_2_b");
    ASSERT_TRUE(cloud);
    EXPECT_NEAR(cloud->ui->alpha(), (scene->simTimer - 8.38) / 0.25, 1e-6);
    EXPECT_TRUE(cloud->ui->isVisible());
    runTo(9);
    EXPECT_EQ(cloud->ui->alpha(), 1);
    runTo(15.16);
    EXPECT_TRUE(raised.empty());
    runTo(15.2);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].first, "camerapathdone");
    EXPECT_GT(raised[0].second, 15.17);
    EXPECT_LT(raised[0].second, 15.17 + 0.034);
    EXPECT_EQ(cam.eggPosZ, 8105);
    runTo(17.1);
    EXPECT_EQ(raised.size(), 1u);
    // What the camera reached while shown is gone for good; what faded out first stays, hidden.
    for (auto& e : scene->displayList) {
        if (!e->eggNo3D && scene->getObjectWorldPosition(*e)[2] <= 8105) {
            EXPECT_FALSE(e->ui->isVisible()) << e->eggName;
        }
    }
    for (double z : {4330.0, 5100.0, 6300.0, 8080.0}) {
        for (auto& e : scene->displayList) {
            EXPECT_NE(e->eggPosZ, z) << e->eggName;
        }
    }
    for (const char* n : {"foreGrass_27", "leaf2_26", "egg", "EggIsland2_31"}) {
        ASSERT_TRUE(object(n)) << n;
        EXPECT_TRUE(object(n)->ui->isVisible()) << n;
        EXPECT_EQ(object(n)->ui->alpha(), 1) << n;
    }
    // The egg at rest: 618 units ahead, so drawn at about its own scale.
    auto egg = object("egg");
    EXPECT_NEAR(egg->ui->xScale(), 0.85 * 624 / 618, 0.01);
    // On the axis; the division by the window depth (just under 1) moves points a little outward.
    EXPECT_NEAR(egg->ui->x(), 480, 1);
    EXPECT_GE(egg->ui->x(), 480);
    // The nine sounds at their times (one frame late at most), the endless ones looping.
    const struct {
        const char* sound;
        double at;
        int loops;
    } sounds[] = {{"intro_start_amb", 0, 0}, {"intro_eggsplosion", 4, 0}, {"weather_windy_amb_layer_01", 8, -1},
                  {"intro_flyby_whoosh_01", 10, 0}, {"intro_flyby_whoosh_02", 11.2, 0}, {"intro_flyby_whoosh_03", 12.5, 0},
                  {"time_day_amb", 15.9, -1}, {"season_summer_amb", 15.9, -1}, {"intro_approach_egg", 16.1, 0}};
    auto starts = b->calls("start");
    ASSERT_EQ(starts.size(), std::size(sounds));
    for (const auto& s : sounds) {
        bool found = false;
        for (const auto& c : starts) {
            if (c.path.find(std::string("/") + s.sound + ".") == std::string::npos) continue;
            found = true;
            const double at = (c.atMs - start) / 1000;
            EXPECT_GE(at + 1e-6, s.at) << s.sound;
            EXPECT_LT(at, s.at + 0.034) << s.sound;
            EXPECT_EQ(c.loops, s.loops) << s.sound;
        }
        EXPECT_TRUE(found) << s.sound;
    }
    // Sounds due in one frame start in the reverse order of their queuing.
    size_t day = 0, summer = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
        if (starts[i].path.find("/time_day_amb.") != std::string::npos) day = i;
        if (starts[i].path.find("/season_summer_amb.") != std::string::npos) summer = i;
    }
    EXPECT_LT(summer, day);
}

TEST_F(IntroTest, SkippingToTheNamingRestsTheCameraAtTheEndOfItsPath) {
    shippedScene();
    scene->skip2naming();
    EXPECT_EQ(scene->sceneTimer, 15.17);
    EXPECT_EQ(scene->camList.front()->eggPosZ, 8105);
    EXPECT_TRUE(object("egg")->ui->isVisible());
    for (auto& e : scene->displayList) EXPECT_NE(e->eggPosZ, 4330) << e->eggName;
    runTo(15.3);
    EXPECT_EQ(raised.size(), 1u);
}

// Open points, so nothing non-finite reaches the display.
TEST_F(IntroTest, ObjectsWithoutAPlaceStayHiddenAndTheViewKeepsItsLastGoodMatrix) {
    makeScene();
    scene->loadScene(platform::jsonDecode(R"([
        {"type": "camera", "name": "c", "pos": [0, 0, 100], "look": [0, 0, 5000], "far": 10000},
        {"type": "image", "name": "at_eye", "image": "art/tut/Clouds1.png", "pos": [30, 10, 100], "startvisible": true},
        {"type": "image", "name": "on_near", "image": "art/tut/Clouds1.png", "pos": [30, 10, 101], "startvisible": true},
        {"type": "image", "name": "ahead", "image": "art/tut/Clouds1.png", "pos": [30, 10, 700], "startvisible": true},
        {"type": "rect", "name": "overflow", "pos": [1e300, 10, 900], "xscale": 1e300, "startvisible": true},
        {"type": "line", "name": "odd", "lines": "not a list", "color": 7, "startvisible": true, "z": 800},
        {"type": "group", "name": "odd group", "group": [5, "x", {"type": "nothing"}], "z": 800},
        {"type": "sprite", "name": "no sheet", "imagesheet": {"filename": "art/tut/none.png", "options": 3}}
    ])"));
    EXPECT_TRUE(object("odd") && object("odd group"));
    EXPECT_FALSE(object("no sheet"));
    auto finite = [](const platform::DisplayObject& d) {
        return std::isfinite(d.x()) && std::isfinite(d.y()) && std::isfinite(d.xScale()) && std::isfinite(d.yScale());
    };
    // Forced placement (a fade-in) of an object at the eye's z, and one on the near plane.
    for (const char* n : {"at_eye", "on_near"}) {
        auto o = object(n);
        ASSERT_TRUE(o) << n;
        scene->fadeInObject(o);
        EXPECT_FALSE(o->ui->isVisible()) << n;
        EXPECT_TRUE(finite(*o->ui)) << n;
    }
    // A look z at the eye's: the previous view stays, and objects keep finite places.
    auto& cam = *scene->camList.front();
    cam.view.vLook[2] = 700;
    cam.eggPosZ = 700;
    const auto before = cam.view.cam;
    scene->step(0.1);
    EXPECT_EQ(cam.view.cam, before);
    // A world position past the largest number has no place: hidden, never an infinity on screen.
    ASSERT_TRUE(object("overflow"));
    EXPECT_FALSE(object("overflow")->ui->isVisible());
    for (auto& e : scene->displayList) EXPECT_TRUE(finite(*e->ui)) << e->eggName;
    for (double v : cam.view.cam) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(IntroTest, ObjectsPastTheLayerGroupsShareTheNearestAndReLayeringKeepsTheirLayer) {
    makeScene();
    Value list = platform::Table::make();
    for (int i = 1; i <= 300; ++i)
        list.set(i, tbl({{"type", "rect"}, {"name", "r" + std::to_string(i)}, {"z", 1000 + i}}));
    scene->loadScene(list);
    for (auto& e : scene->displayList) {
        const int zi = static_cast<int>(e->eggPosZ) - 1000;  // 300 farthest ... 1 nearest
        EXPECT_EQ(e->eggLayer, zi > 47 ? 2 + (300 - zi) : 254) << zi;
        EXPECT_EQ(e->ui->parent(), scene->zlayers[static_cast<size_t>(e->eggLayer - 1)]) << zi;
    }
    // Bring the nearest to the back: the 253 farthest are layered again, the others keep theirs.
    scene->insertLayer("r1", 5000);
    EXPECT_EQ(object("r1")->eggLayer, 2);
    EXPECT_EQ(object("r300")->eggLayer, 3);
    EXPECT_EQ(object("r47")->eggLayer, 254);
}

TEST_F(IntroTest, AVisibleObjectIsRemovedOnTheFrameTheCameraReachesIt) {
    makeScene();
    scene->loadScene(platform::jsonDecode(R"([
        {"type": "camera", "name": "c", "pos": [0, 0, 8000], "look": [0, 0, 20000], "far": 10000},
        {"type": "image", "name": "reached", "image": "art/tut/Clouds1.png", "pos": [0, 0, 8105], "startvisible": true},
        {"type": "image", "name": "beyond", "image": "art/tut/Clouds1.png", "pos": [0, 0, 8106], "startvisible": true},
        {"type": "image", "name": "hidden", "image": "art/tut/Clouds1.png", "pos": [0, 0, 8050]}
    ])"));
    scene->SetCameraZSpeed(tbl({{"to", 1050}}));
    scene->step(0.1);
    EXPECT_EQ(scene->camList.front()->eggPosZ, 8105);
    EXPECT_FALSE(object("reached"));
    EXPECT_TRUE(object("beyond"));
    // A hidden object is neither placed nor culled.
    EXPECT_TRUE(object("hidden"));
}

// The explosion: a flat sprite over the content area in the front layer, playing its three
// sequences one after another once, each switch one frame (66.67 ms) after the last one ended.
TEST_F(IntroTest, TheExplosionChainsItsThreeSequencesOnceThenReportsDone) {
    platform::display::attachToEngine();  // sprites advance with the engine's frames, as in a run
    makeScene();
    scene->loadScene(platform::jsonDecode(R"([{"type": "explosion", "name": "explosion"}])"));
    auto ex = object("explosion");
    ASSERT_TRUE(ex);
    EXPECT_EQ(ex->eggLayer, intro::kLayerCount);
    EXPECT_FALSE(ex->ui->isVisible());
    EXPECT_NEAR(ex->ui->contentWidth(), 960, 1);
    EXPECT_NEAR(ex->ui->contentHeight(), 640, 1);
    auto sprite = std::dynamic_pointer_cast<platform::SpriteObject>(ex->ui);
    ASSERT_TRUE(sprite);
    std::vector<std::pair<std::string, double>> seen;  // sequence, ms when it began to show
    const double start = platform::engine().clock.platformMs();
    scene->playSpriteAnimation("explosion");
    EXPECT_TRUE(ex->ui->isVisible());
    std::string last;
    for (int i = 0; i < 120 && !ex->eggDone; ++i) {
        if (sprite->sequence() != last) {
            last = sprite->sequence();
            seen.emplace_back(last, platform::engine().clock.platformMs() - start);
        }
        platform::engine().stepFrame();
    }
    EXPECT_TRUE(ex->eggDone);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, "seq1");
    EXPECT_EQ(seen[1].first, "seq2");
    EXPECT_EQ(seen[2].first, "seq3");
    // 1000 ms of seq1 and one frame's wait, within a frame of the engine.
    EXPECT_NEAR(seen[1].second, 1000 + 66.67, 34);
    EXPECT_NEAR(seen[2].second - seen[1].second, 1000 + 66.67, 34);
    // Started again, it plays seq1 alone.
    scene->playSpriteAnimation("explosion");
    for (int i = 0; i < 60; ++i) platform::engine().stepFrame();
    EXPECT_EQ(sprite->sequence(), "seq1");
}

// The cloud treadmill: a cloud picture (by its editor information) that leaves the screen after
// being on it is parked just below the bottom edge and no longer placed.
TEST_F(IntroTest, TheCloudTreadmillParksACloudThatLeftTheScreen) {
    makeScene();
    scene->loadScene(platform::jsonDecode(R"([
        {"type": "settings", "editorinfo": [{"asset": "art/tut/Clouds1.png", "size": [512, 259], "original_size": [512, 259], "isCloud": true}]},
        {"type": "camera", "name": "c", "pos": [0, 0, 0], "look": [0, 0, 20000], "far": 10000},
        {"type": "image", "name": "cloud", "image": "art/tut/Clouds1.png", "pos": [0, 0, 2000], "startvisible": true},
        {"type": "image", "name": "plain", "image": "art/tut/Clouds2.png", "pos": [0, 0, 2000], "startvisible": true}
    ])"));
    auto cloud = object("cloud");
    ASSERT_TRUE(cloud->eggIsCloudImage);
    EXPECT_FALSE(object("plain")->eggIsCloudImage);
    scene->setCloudTreadmill(true);
    scene->step(0.01);
    EXPECT_EQ(cloud->eggCloudState, "vis");
    // Far to the side: off the screen.
    cloud->eggPosX = -20000;
    scene->step(0.01);
    EXPECT_TRUE(cloud->eggIsProxyObject);
    EXPECT_EQ(cloud->eggCloudState, "goingtovis");
    const double parkedY = cloud->ui->y();
    EXPECT_GT(parkedY, 640 + 80);
    cloud->eggPosX = 0;
    scene->step(0.01);
    EXPECT_EQ(cloud->ui->y(), parkedY) << "a parked cloud is not placed";
}

TEST_F(IntroTest, CreationBuildsItsFixedPiecesOnceAndSkippingNeedsACameraPath) {
    makeScene();
    ASSERT_EQ(scene->zlayers.size(), 255u);
    const int children = scene->ui->numChildren();
    // Layers, shop-keeper, house, leaves, finger: in that order from the back.
    EXPECT_EQ(scene->ui->child(256), scene->zaruGroup);
    EXPECT_EQ(scene->ui->child(257), scene->houseGroup);
    EXPECT_EQ(scene->ui->child(258), scene->leafGroup);
    ASSERT_TRUE(scene->finger);
    EXPECT_EQ(scene->ui->child(259), scene->finger->ui);
    for (const auto& piece : {scene->zaruGroup, scene->houseGroup}) EXPECT_FALSE(piece->isVisible());
    EXPECT_FALSE(scene->finger->ui->isVisible());
    EXPECT_EQ(scene->houseDoor->name, "doorfg");
    EXPECT_LT(scene->zaruGroup->x(), 0) << "waiting beyond the left edge";
    intro::SceneOptions again;
    scene->init(again);
    EXPECT_EQ(scene->ui->numChildren(), children);
    EXPECT_EQ(scene->zlayers.size(), 255u);
    // Without a camera path skipping does nothing.
    scene->skip2naming();
    EXPECT_EQ(scene->sceneTimer, 0);
    EXPECT_TRUE(raised.empty());
}
