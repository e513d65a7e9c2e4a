#include <gtest/gtest.h>

#include "game/comps/clothslotspots.h"
#include "game/comps/zaririactor.h"
#include "game/data/egg_fixture.h"
#include "platform/core/modules.h"

using namespace platform;

namespace {

using EggActorTest = eggtest::EggFixture;

}  // namespace

TEST_F(EggActorTest, ActorOfAnEgg) {
    auto egg = newEgg("E1");
    auto actor = comps::zaririactor::create(tbl({{"model", Value(egg)}}));
    EXPECT_EQ(actor->model(), egg);
    ASSERT_TRUE(actor->group());
    ASSERT_TRUE(actor->eui);
    EXPECT_EQ(actor->eui->parent().get(), actor->group().get());
    EXPECT_EQ(actor->eui->xScale(), 0.5);  // stage 1 of the standard body
    egg->data.set("growthStage", 2);
    actor->applyStageScale();
    EXPECT_EQ(actor->eui->yScale(), 0.66);
    // The actor does not keep the egg alive.
    std::weak_ptr<data::models::modelEgg> weak = egg;
    mgr->eggs.clear();
    egg.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(actor->model(), nullptr);
    actor->destroy();
    EXPECT_FALSE(actor->eui);
}

TEST_F(EggActorTest, ActorWithoutAnEgg) {
    auto actor = comps::zaririactor::create();
    EXPECT_EQ(actor->model(), nullptr);
    EXPECT_TRUE(logged("zaririactor: made without an egg model"));
    actor->destroy();
}

TEST_F(EggActorTest, SlotSpots) {
    Value head = comps::clothslotspots::getMSlot("head");
    ASSERT_TRUE(head.isTable());
    EXPECT_EQ(head["fx"].toNumber(), 0);
    EXPECT_EQ(head["fy"].toNumber(), -38);
    EXPECT_TRUE(comps::clothslotspots::getMSlot("tail").isNil());
    comps::clothslotspots::reset();
    platform::modules().setLoaded(comps::clothslotspots::kModule,
                                  tbl({{"spots", tbl({{"head", tbl({{"fx", 1}, {"fy", 2}})}, {"bad", tbl({{"fx", "x"}})}})}}));
    EXPECT_EQ(comps::clothslotspots::getMSlot("head")["fy"].toNumber(), 2);
    EXPECT_TRUE(comps::clothslotspots::getMSlot("bad").isNil());
}
