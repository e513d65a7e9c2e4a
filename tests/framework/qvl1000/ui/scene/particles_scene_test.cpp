// A small scene on the headless runner: two buttons (one held down), figures in a 2D layer
// overlapping by depth, and a fountain of sparks from an emitter in the same layer. Its screenshot
// goes to the build folder (particles_scene.png) and is read back: the held button is darker,
// the nearer figure covers the farther one, and the sparks are drawn where they fly.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>

#include "framework/Lumarind/log_capture.h"
#include "platform/app/headless.h"
#include "platform/app/rendering.h"
#include "platform/core/engine.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "platform/display/shapes.h"
#include "platform/display/textobject.h"
#include "platform/render/image_io.h"
#include "framework/qvl1000/addons/qvAOGravity.h"
#include "framework/qvl1000/qvApplicationShared.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/ui/buttons/qvButtonBase.h"
#include "framework/qvl1000/ui/particles/qv2DParticle.h"
#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "framework/utils/InputFocusManager.h"

namespace {

using platform::arr;
using platform::tbl;
using platform::Value;
using namespace qvl1000;
namespace d = platform::display;

// A rounded orange button with a label, darker while held.
class SceneButton : public qvButtonBase {
public:
    platform::RoundedRectObjectPtr face;
    void init(const Value& o) override {
        qvButtonBase::init(o);
        face = d::newRoundedRect(group(), 0, 0, 140, 56, 12);
        face->setFillColor(0.95, 0.55, 0.15);
        d::newText(group(), o.get("label").str(), 0, 0, "native.systemFont", 24);
    }

protected:
    void onPressChanged(bool down) override {
        if (down) face->setFillColor(0.6, 0.33, 0.08);
        else face->setFillColor(0.95, 0.55, 0.15);
    }
};

// A figure standing on its origin: a body and a head of one colour.
class SceneFigure : public qvl1100::qvSpriteBase {
public:
    void init(const Value& o) override {
        qvl1100::qvSpriteBase::init(o);
        double r = o.get("r").toNumber(), g = o.get("g").toNumber(), b = o.get("b").toNumber();
        auto body = d::newRect(group(), 0, -45, 60, 90);
        body->setFillColor(r, g, b);
        auto head = d::newCircle(group(), 0, -110, 26);
        head->setFillColor(r, g, b);
    }
};

// A yellow spark.
class SceneSpark : public qv2DParticle {
public:
    static std::shared_ptr<SceneSpark> create(const Value& o) { return make<SceneSpark>(o); }
    void init(const Value& o) override {
        qv2DParticle::init(o);
        d::newCircle(group(), 0, 0, 7)->setFillColor(1, 0.9, 0.1);
    }
};

// Numbers from a seeded generator, so the fountain is the same every run.
struct SeededRandom : RandomGenerator {
    std::mt19937 gen{2024};
    using RandomGenerator::random;
    double random() override { return std::uniform_real_distribution<double>(0, 1)(gen); }
    void randomseed(double) override {}
    double scurr() const override { return 0; }
};

class ParticleSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        log = std::make_unique<LogCapture>();
        resetGlobals();
        platform::modules().reset();
        utils::InputFocusManager::reset();
        headless = std::make_unique<platform::testing::Headless>();
        AppSize().forget();
        AppSize().refresh();
        services().rng = std::make_shared<SeededRandom>();
        appshared::registerFrameworkClasses();
    }
    void TearDown() override {
        platform::testing::captureScreenshot() = nullptr;
        if (auto a = qvl1100::APP()) a->destroy();
        headless.reset();
        resetServices();
        resetGlobals();
        utils::InputFocusManager::reset();
        log.reset();
    }
    static bool near(const uint8_t* px, double r, double g, double b, int tol = 20) {
        return std::abs(px[0] - r * 255) <= tol && std::abs(px[1] - g * 255) <= tol && std::abs(px[2] - b * 255) <= tol;
    }
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<platform::testing::Headless> headless;
};

TEST_F(ParticleSceneTest, ButtonsLayerAndEmitterAreDrawn) {
    auto app = qvl1100::qvApplicationBase::create(
        tbl({{"delaybegin", true}, {"addons", arr({qvAOGravity::kModulePath, tbl({{"gravity", 600}})})}}));
    auto sky = d::newRect(app->group(), 480, 320, 960, 640);
    sky->setFillColor(0.55, 0.75, 0.95);
    auto ground = d::newRect(app->group(), 480, 510, 960, 260);
    ground->setFillColor(0.35, 0.6, 0.3);

    auto play = qvClassBase::make<SceneButton>(tbl({{"parent", Value(app->group())}, {"x", 100}, {"y", 50}, {"label", "Play"}}));
    auto shop = qvClassBase::make<SceneButton>(tbl({{"parent", Value(app->group())}, {"x", 260}, {"y", 50}, {"label", "Shop"}}));

    auto layer = qv2DLayer::create(tbl({{"parent", Value(app->group())}}));
    app->addUpdater(layer);
    struct Spot {
        double x, y, r, g, b;
    };
    const Spot spots[] = {{360, 470, 0.85, 0.2, 0.2}, {390, 500, 0.2, 0.3, 0.85}, {160, 430, 0.6, 0.2, 0.7},
                          {560, 560, 0.9, 0.9, 0.9}, {820, 450, 0.1, 0.1, 0.1}};
    std::vector<std::shared_ptr<SceneFigure>> figures;
    for (const auto& s : spots) {
        auto f = qvClassBase::make<SceneFigure>(tbl({{"x", s.x}, {"y", s.y}, {"r", s.r}, {"g", s.g}, {"b", s.b}}));
        layer->add(f);
        figures.push_back(f);
    }
    auto fountain = qvParticleEmitterBase::create(tbl({{"name", "fountain"}, {"x", 700}, {"y", 420}, {"rate", 25},
                                                       {"forMin", arr({-160, -520, 0})}, {"forMax", arr({160, -300, 0})}}));
    fountain->classes.push_back(qvParticleEmitterBase::classOf<SceneSpark>());
    layer->emit(fountain);

    headless->start();
    headless->stepFrames(20);
    // Hold the play button down.
    headless->touch(100, 50, d::TouchPhase::Began, 1);
    headless->stepFrames(1);
    ASSERT_TRUE(play->pressed);
    ASSERT_FALSE(shop->pressed);

    size_t sparks = 0;
    std::shared_ptr<qvParticleBase> seen;
    for (const auto& c : layer->children())
        if (auto p = std::dynamic_pointer_cast<qvParticleBase>(c)) {
            ++sparks;
            auto at = p->ui->localToContent(0, 0);
            bool clear = at.x > 620 && at.x < 950 && at.y > 20 && at.y < 330;  // over the sky, away from all else
            if (clear && p->ui->isVisible()) seen = p;
        }
    EXPECT_GT(sparks, 10u);
    ASSERT_TRUE(seen) << "no spark in the open sky";
    // The blue figure (deeper on the ground) stands in front of the red one.
    EXPECT_LT(layer->indexOf(figures[0].get()), layer->indexOf(figures[1].get()));

    platform::installRenderer();
    ASSERT_TRUE(platform::testing::captureScreenshot());
    const std::string path = std::string(HW_BUILD_DIR) + "/particles_scene.png";
    std::filesystem::remove(path);
    std::string err;
    ASSERT_TRUE(headless->screenshot(path, &err)) << err;
    platform::render::Pixels shot;
    ASSERT_TRUE(platform::render::readImageFile(path, shot, &err)) << err;
    ASSERT_EQ(shot.width, 960);
    ASSERT_EQ(shot.height, 640);

    EXPECT_TRUE(near(shot.at(50, 40), 0.6, 0.33, 0.08)) << "the held button is darker";
    EXPECT_TRUE(near(shot.at(210, 40), 0.95, 0.55, 0.15)) << "the other one is not";
    // Where the two overlap (x 360..390, feet 470 and 500): the nearer, blue one.
    EXPECT_TRUE(near(shot.at(370, 440), 0.2, 0.3, 0.85));
    EXPECT_TRUE(near(shot.at(340, 440), 0.85, 0.2, 0.2)) << "the red one beside it";
    auto at = seen->ui->localToContent(0, 0);
    EXPECT_TRUE(near(shot.at(static_cast<int>(at.x), static_cast<int>(at.y)), 1, 0.9, 0.1, 40)) << "a spark";
    headless->touch(100, 50, d::TouchPhase::Ended, 1);
}

}  // namespace
