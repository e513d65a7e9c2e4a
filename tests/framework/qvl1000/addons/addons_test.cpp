// The framework's addons as the start-up options apply them: where each stores what, with and
// without options, the sprite-sheet manager's lazy factories and purge, and colour borders that
// replace themselves.
#include <gtest/gtest.h>

#include "platform/display/shapes.h"
#include "framework/qvl1000/addons/qvAOColorBorders.h"
#include "framework/qvl1000/addons/qvAOGravity.h"
#include "framework/qvl1000/addons/qvAOParticleEngine.h"
#include "framework/qvl1000/addons/qvAOSpriteSheetManager.h"
#include "framework/qvl1000/addons/qvAppFields.h"
#include "framework/qvl1000/ui/particles/particle_fixture.h"
#include "framework/qvl1000/ui/particles/qv2DParticle.h"
#include "framework/qvl1000/ui/particles/qvParticleEngine.h"

namespace {

using platform::Args;
using platform::arr;
using platform::tbl;
using platform::Value;
using namespace qvl1000;

class AddonsTest : public ptest::ParticleTest {
protected:
    // A fresh application made with this addon list.
    void startWith(const Value& addons) {
        // The old application is destroyed and the globals are reset before the new one is
        // created, so nothing an earlier addon list stored can be mistaken for the work of this
        // one.
        app->destroy();
        resetGlobals();
        app = qvl1100::qvApplicationBase::create(tbl({{"delaybegin", true}, {"addons", addons}}));
    }
    void TearDown() override {
        // The manager is shared by the whole process, so its registrations, made sprites and
        // release hook would outlast the test. The hook and some factories capture test locals by
        // reference and must not be called after those are gone.
        qvSpriteSheetManager::instance()->sheets.clear();
        qvSpriteSheetManager::instance()->created.clear();
        qvSpriteSheetManager::releaseSheet() = nullptr;
        ptest::ParticleTest::TearDown();
    }
};

TEST_F(AddonsTest, GravityTakesItsValueAndItsFieldFromTheOptions) {
    struct Case {
        const char* name;
        Value list;
        Value gravity, other;
    };
    // An addon list holds module paths, each optionally followed by a table of options for that
    // addon. A case's empty value means nil: with the name "pull", the default of 100 goes there
    // and "gravity" stays unset.
    const Case cases[] = {
        {"as the game gives it", arr({qvAOGravity::kModulePath, tbl({{"gravity", 600}})}), 600, {}},
        {"no options", arr({qvAOGravity::kModulePath}), 100, {}},
        {"another field", arr({qvAOGravity::kModulePath, tbl({{"name", "pull"}})}), {}, 100},
    };
    for (const auto& c : cases) {
        startWith(c.list);
        EXPECT_EQ(appField(app, "gravity"), c.gravity) << c.name;
        EXPECT_EQ(appField(app, "pull"), c.other) << c.name;
    }
}

TEST_F(AddonsTest, ParticlesFallAtTheGravityTheAddonStored) {
    // Gravity is listed ahead of the particle engine. The new particle gets no gravity of its own
    // here, so the 600 has to come from the field the addon stored.
    startWith(arr({qvAOGravity::kModulePath, tbl({{"gravity", 600}}), qvAOParticleEngine::kModulePath}));
    EXPECT_EQ(qv2DParticle::create()->gy, 600);
}

TEST_F(AddonsTest, ParticleEngineUnderItsNameWithItsMaxAndLayer) {
    startWith(arr({qvAOParticleEngine::kModulePath}));
    auto engine = appField(app, "PE").as<qvParticleEngine>();
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->max, 200);
    // The layer is held weakly, so it has to be locked before it can be compared.
    EXPECT_EQ(engine->layer.lock(), app->ui);

    startWith(arr({qvAOParticleEngine::kModulePath, tbl({{"name", "FX"}, {"partmax", 50}, {"layername", "uui"}})}));
    // The name option replaces the default field and does not add a second one.
    EXPECT_TRUE(appField(app, "PE").isNil());
    engine = appField(app, "FX").as<qvParticleEngine>();
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->max, 50);
    EXPECT_EQ(engine->layer.lock(), app->uui);
}

TEST_F(AddonsTest, FieldsGoWithTheirApplication) {
    startWith(arr({qvAOGravity::kModulePath}));
    // This reference keeps the first application object alive after startWith destroys it, so its
    // fields can still be read. The fields belong to one application, and asking with a null one
    // gives nil.
    auto first = app;
    startWith(arr({}));
    EXPECT_TRUE(appField(app, "gravity").isNil());
    EXPECT_TRUE(appField(nullptr, "gravity").isNil());
    EXPECT_EQ(appField(first, "gravity"), Value(100)) << "the old object still has its own";
}

TEST_F(AddonsTest, SpriteSheetManagerIsOneForTheProcess) {
    // The first entry has no options and lands in the default field "ssman"; the second names its
    // own field. Both must hold the same object.
    startWith(arr({qvAOSpriteSheetManager::kModulePath, qvAOSpriteSheetManager::kModulePath, tbl({{"name", "sheets"}})}));
    auto a = appField(app, "ssman").as<qvSpriteSheetManager>();
    auto b = appField(app, "sheets").as<qvSpriteSheetManager>();
    EXPECT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, qvSpriteSheetManager::instance());
}

TEST_F(AddonsTest, SpriteFactoriesRunOnceUntilPurgeAndKeepTheirFirstRegistration) {
    auto& m = *qvSpriteSheetManager::instance();
    int firstCalls = 0, secondCalls = 0;
    std::vector<Value> args;
    EXPECT_TRUE(m.registerSprite("egg", [&](const Value& arg) {
        ++firstCalls;
        args.push_back(arg);
        return qvSpriteSheetManager::Made{Value("sheet"), tbl({{"n", firstCalls}})};
    }));
    // A second registration under a taken name is refused, and its factory is never run.
    EXPECT_FALSE(m.registerSprite("egg", [&](const Value&) {
        ++secondCalls;
        return qvSpriteSheetManager::Made{};
    }));
    Value set1 = m.getSprite("egg", 1);
    // The sprite made by the first call is returned again, so the argument 2 never reaches the
    // factory and only 1 is recorded.
    Value set2 = m.getSprite("egg", 2);
    EXPECT_EQ(set1, set2);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(args, std::vector<Value>{Value(1)});
    EXPECT_TRUE(m.getSprite("nothing").isNil());

    // Purging forgets what was made but keeps the factories, so the next request runs the first
    // factory a second time.
    m.purge();
    Value set3 = m.getSprite("egg", 3);
    EXPECT_EQ(firstCalls, 2);
    EXPECT_NE(set3, set1);
    EXPECT_EQ(m.sheets.size(), 1u) << "registrations stay";
}

TEST_F(AddonsTest, PurgeReleasesEverySheetOfAList) {
    auto& m = *qvSpriteSheetManager::instance();
    std::vector<Value> released;
    qvSpriteSheetManager::releaseSheet() = [&](const Value& s) { released.push_back(s); };
    m.registerSprite("one", [](const Value&) { return qvSpriteSheetManager::Made{Value("s1"), Value(1)}; });
    // A factory given as a script function returns a list of the sheet, or a list of sheets,
    // followed by the sprite value. Here the caller gets 2, and both "s2" and "s3" must be
    // released by the purge.
    m.registerSprite("many", platform::fn([](const Args&) { return arr({arr({"s2", "s3"}), 2}); }));
    EXPECT_EQ(m.getSprite("many"), Value(2));
    m.getSprite("one");
    m.purge();
    // Sorted so that the test does not depend on the order in which the purge visits the entries.
    std::sort(released.begin(), released.end(), [](const Value& a, const Value& b) { return a.str() < b.str(); });
    EXPECT_EQ(released, (std::vector<Value>{Value("s1"), Value("s2"), Value("s3")}));
    EXPECT_TRUE(m.created.empty());
    // A value that is not a function cannot serve as a factory and is refused.
    EXPECT_FALSE(m.registerSprite("bad", Value(3)));
}

TEST_F(AddonsTest, ColourBordersCoverTheBandsOutsideTheContentAndReplaceThemselves) {
    // The addon is listed twice: the second run must remove the borders of the first, and its
    // thickness of 50 is the one that counts.
    startWith(arr({qvAOColorBorders::kModulePath, qvAOColorBorders::kModulePath, tbl({{"thick", 50}})}));
    auto stage = platform::display::stage();
    int onStage = 0;
    for (const auto& c : stage->children())
        if (c->name == "qvCBorder") ++onStage;
    EXPECT_EQ(onStage, 4) << "four, not eight";
    Value list = app->addons.get(qvAOColorBorders::kEntry);
    ASSERT_EQ(list.length(), 4u);
    const double W = AS().width, H = AS().height;
    // Each row is x, y, width, height, for the left, top, right and bottom band. The bands lie
    // just outside the content and do not cover the corners.
    const double boxes[4][4] = {{-50, 0, 50, H}, {0, -50, W, 50}, {W, 0, 50, H}, {0, H, W, 50}};
    for (int i = 0; i < 4; ++i) {
        // Lists count from 1, the array of boxes from 0.
        auto r = list.get(i + 1).as<platform::RectObject>();
        ASSERT_TRUE(r);
        auto b = r->contentBounds();
        EXPECT_DOUBLE_EQ(b.xMin, boxes[i][0]) << i;
        EXPECT_DOUBLE_EQ(b.yMin, boxes[i][1]) << i;
        EXPECT_DOUBLE_EQ(b.width(), boxes[i][2]) << i;
        EXPECT_DOUBLE_EQ(b.height(), boxes[i][3]) << i;
        EXPECT_EQ(r->fill().color.r, 0);
    }
}

}  // namespace
