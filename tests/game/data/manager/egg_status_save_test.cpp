// A status change of an egg reaches the session file at once, as its forced save promises.
#include <gtest/gtest.h>

#include "game/data/manager/manager_fixture.h"
#include "game/data/models/modelEgg.h"

using namespace platform;
using data::models::modelEgg;

namespace {

struct EggStatusSaveTest : testmanager::ManagerFixture {};

TEST_F(EggStatusSaveTest, StatusAndLockReachTheSessionFile) {
    open();
    Value rec = modelEgg::getCopyOfDefault();
    rec.set("_id", "E7");
    rec.set("status", "idle");
    ASSERT_TRUE(record()["eggs"].isTable());
    record()["eggs"].set("E7", rec);
    auto egg = modelEgg::create(tbl({{"_id", "E7"}}));
    egg->loadFromTable(tbl({{"data", rec}}));
    setWall(testdata::kNow + 2 * 86400);
    egg->setSickness("eggterror");
    Value back = readBack();
    ASSERT_TRUE(back.isTable());
    EXPECT_EQ(back.path("eggs.E7.status").str(), "sick");
    EXPECT_EQ(back.path("eggs.E7.sickness").str(), "eggterror");
    egg->lock();
    EXPECT_EQ(readBack().path("eggs.E7.locked"), Value(true));
    egg->unlock();
    EXPECT_TRUE(readBack().path("eggs.E7.locked").isNil()) << "an unlock reaches the file as the lock did";
    egg->destroy();
}

TEST_F(EggStatusSaveTest, NothingIsWrittenDuringAVisit) {
    open();
    Value rec = modelEgg::getCopyOfDefault();
    rec.set("_id", "E8");
    rec.set("status", "idle");
    record()["eggs"].set("E8", rec);
    auto egg = modelEgg::create(tbl({{"_id", "E8"}}));
    egg->loadFromTable(tbl({{"data", rec}}));
    m->saveLocalSession();
    m->appsession.set("visiting", true);
    egg->setStatus("sick");
    EXPECT_EQ(readBack().path("eggs.E8.status").str(), "idle");
    m->appsession.set("visiting", Value());
    egg->destroy();
}

}  // namespace
