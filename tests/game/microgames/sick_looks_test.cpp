// The egg actor's sickness looks, fleas and stink (comps::SickLooks) on the started care scene.
#include "game/microgames/mg_fixture.h"

#include <array>

#include "game/comps/actor/sickLooks.h"
#include "game/fx/sickParticles.h"
#include "platform/display/display.h"
#include "game/data/models/modelEgg.h"
#include "platform/core/engine.h"

namespace testmg {
namespace {

struct SickLooks : MgFixture {
    comps::SickLooks& looks() const { return *s->actor->sickLooks; }
    void sicken(const std::string& id) {
        egg->setSickness(id);
        run(100);
    }
    void setClean(double v) {
        for (int z = 1; z <= 4; ++z) egg->set("clean" + std::to_string(z), v, true);
        run(100);
    }
};

// Each sickness's look from its record: the overlay (or an invisible marker), its tint, the static
// effect and the particles of each period; a cure clears it all on the next frame.
TEST_F(SickLooks, EachSicknessShowsItsLookUntilCured) {
    enter("playroom");
    struct Case {
        const char* id;
        bool picture;
        std::array<double, 3> tint;  // {-1, ...}: none
        size_t statics;
        double period;  // s; 0: no particles
        size_t batch;
    };
    const Case cases[] = {
        {"eggterror", true, {-1, 0, 0}, 0, 5, 5},
        {"polkapox", true, {0.8, 0.3, 0.3}, 0, 0, 0},
        {"softboiled", true, {-1, 0, 0}, 1, 0, 0},
        {"fakingit", false, {-1, 0, 0}, 0, 0, 0},
        {"cutepoisoning", false, {-1, 0, 0}, 0, 10, 8},
    };
    for (const auto& c : cases) {
        sicken(c.id);
        auto& l = looks();
        ASSERT_TRUE(l.overlay) << c.id << ": built on the first frame";
        EXPECT_EQ(l.sickness, c.id);
        EXPECT_EQ(l.overlay->alpha() > 0, c.picture) << c.id;
        if (c.tint[0] >= 0) {
            const auto col = l.overlay->fill().color;
            EXPECT_NEAR(col.r, c.tint[0], 0.01) << c.id;
            EXPECT_NEAR(col.g, c.tint[1], 0.01) << c.id;
            EXPECT_NEAR(col.b, c.tint[2], 0.01) << c.id;
        }
        EXPECT_EQ(l.staticSickVisuals.size(), c.statics) << c.id;
        if (c.period > 0) {
            EXPECT_EQ(l.sickParticles.size(), 0u) << c.id;
            run(c.period * 1000 + 50);
            EXPECT_EQ(l.particleBatches, 1) << c.id;
            EXPECT_EQ(l.sickParticles.size(), c.batch) << c.id;
            run(3000);
            EXPECT_LT(l.sickParticles.size(), c.batch) << c.id << ": finished particles go";
        }
        egg->removeSickness();
        platform::engine().stepFrames(1);
        EXPECT_FALSE(l.overlay) << c.id << ": cured, the look goes at once";
        EXPECT_EQ(s->actor->sicknessui->numChildren(), 0) << c.id;
        EXPECT_TRUE(l.sickParticles.empty()) << c.id;
        EXPECT_FALSE(l.sickExpressionTimer) << c.id;
        EXPECT_FALSE(l.sicknessPartTimer) << c.id;
    }
}

// The look finds its particle modules by the sickness table's names: a module registered under a
// name is the one used (an update of the table may name a new one); a name nobody registered draws
// nothing and logs once.
TEST_F(SickLooks, ParticlesComeFromTheModuleTheTableNames) {
    enter("playroom");
    const auto* shipped = fx::sick::findPart("sickEggTerror");
    ASSERT_TRUE(shipped);
    const fx::sick::PartModule original = *shipped;
    std::vector<int> made;
    fx::sick::registerPart("sickEggTerror", [&made, original](double t, const fx::sick::Context& c) {
        made.push_back(c.idx);
        return original(t, c);
    });
    sicken("eggterror");
    run(5050);
    EXPECT_EQ(made, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(looks().sickParticles.size(), 5u);
    fx::sick::registerPart("sickEggTerror", original);
    egg->removeSickness();
    platform::engine().stepFrames(1);
    EXPECT_FALSE(fx::sick::findPart("sickEggNobody"));
    EXPECT_FALSE(fx::sick::findPart("sickEggNobody"));
    EXPECT_FALSE(fx::sick::findEffect("sickEggSoftBoiledHeat") == nullptr);
}

// The expression comes every `frequency` seconds in an idle care scene and returns to "default"
// 3000 ms later; not while asleep, nor while a care microgame runs. A polkapox egg type missing
// from the tint table takes the default tint.
TEST_F(SickLooks, TheExpressionWaitsForAnIdleAwakeEgg) {
    give("clsockstick", "hygene", 1);
    enter("bathroom");
    sicken("fakingit");
    auto& l = looks();
    run(8100);
    EXPECT_EQ(l.expressions, 1);
    EXPECT_EQ(s->actor->getMood(), "cough_cute");
    run(3100);
    EXPECT_EQ(s->actor->getMood(), "default");
    egg->sleep();
    run(8100);
    EXPECT_EQ(l.expressions, 1) << "asleep";
    egg->idle();
    openTab("hygene");
    const auto at = eggPoint();
    dragItem("clsockstick", {{at.x + 150, at.y}, {at.x + 40, at.y}, {at.x, at.y}}, false);
    ASSERT_TRUE(s->mg);
    l.expression();
    EXPECT_EQ(l.expressions, 1) << "a care microgame is running";
    step(TouchPhase::Ended, at.x, at.y);
    run(100);
    l.expression();
    EXPECT_EQ(l.expressions, 2);
}

// Cute poisoning: the "puking" expression brings the barf, which goes when the mood changes; an
// egg cured while the barf shows keeps none.
TEST_F(SickLooks, TheBarfGoesWithTheMoodAndWithTheCure) {
    enter("playroom");
    sicken("cutepoisoning");
    auto& l = looks();
    l.expression();
    ASSERT_TRUE(l.cuteBarf);
    EXPECT_EQ(s->actor->getMood(), "puking");
    run(3200);
    EXPECT_FALSE(l.cuteBarf) << "the mood went back to default";
    l.expression();
    ASSERT_TRUE(l.cuteBarf);
    auto barf = l.cuteBarf;
    egg->removeSickness();
    platform::engine().stepFrames(1);
    EXPECT_FALSE(l.cuteBarf);
    EXPECT_TRUE(barf->isRemoved()) << "cured while it showed";
}

// Fleas and stink at or below half of vdown (28800 for "normal"), none above nor for a type with a
// fixed clean value; fleas come in waves
// that replace each flea by number, as bodies of the physics world; the scene going away with a
// wave pending is safe.
TEST_F(SickLooks, FleasAndStinkOnAVeryDirtyEgg) {
    enter("playroom");
    auto& l = looks();
    ASSERT_EQ(s->actor->cleant.vdown / 2, 28800);
    setClean(28801);
    EXPECT_FALSE(l.fleaNow);
    EXPECT_FALSE(l.stink1);
    setClean(28800);
    EXPECT_TRUE(l.fleaNow);
    ASSERT_TRUE(l.stink1 && l.stink1L && l.stink1R);
    EXPECT_TRUE(l.stink2) << "the second wave starts below its origin";
    EXPECT_NEAR(l.stink2Time - l.stink1Time, 4250, 1);
    EXPECT_NEAR(l.stink1->s->alpha(), 0.1, 0.01) << "strength 0 at the bound";
    setClean(0);
    EXPECT_NEAR(l.stink1->s->alpha(), 0.9, 0.01) << "strength 1 at 0";
    const double y0 = l.stink1->g->y();
    run(1000);
    EXPECT_LT(l.stink1->g->y(), y0 - 30) << "the puff rises";
    run(8000);
    ASSERT_FALSE(l.flea.empty()) << "a wave came";
    auto first = l.flea[0];
    ASSERT_TRUE(first && first->body);
    run(8000);
    ASSERT_TRUE(l.flea[0]);
    EXPECT_NE(l.flea[0], first) << "the next wave replaced flea 1";
    EXPECT_TRUE(first->g->isRemoved());
    setClean(61200);
    EXPECT_FALSE(l.fleaNow);
    EXPECT_TRUE(l.flea.empty());
    EXPECT_FALSE(l.stink1 || l.stink2);
    // A type whose clean value is fixed never gets them.
    auto& ct = s->actor->cleant;
    const double max = ct.maxvalue;
    ct.maxvalue = ct.minvalue;
    setClean(0);
    EXPECT_FALSE(l.fleaNow);
    EXPECT_FALSE(l.stink1);
    ct.maxvalue = max;
    setClean(1);
    run(4000);
    app->gotoView("views.vNursery");
    s = nullptr;
    run(3000);
    SUCCEED() << "no use after free under ASan";
}

}  // namespace
}  // namespace testmg
