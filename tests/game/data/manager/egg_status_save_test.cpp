// A status change of an egg reaches the session file at the end of its frame, as its forced save
// promises; the changes of one frame make one write.
#include <gtest/gtest.h>

#include "game/data/manager/counting_ops.h"
#include "game/data/manager/manager_fixture.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelUser.h"
#include "platform/core/engine.h"

using namespace platform;
using data::models::modelEgg;

namespace {

using testmanager::CountingOps;

// The file operations are replaced by a counting set, and the tests read its shadows counter as
// the number of session writes. The fixture keeps its own pointer so the counter can be read while
// the set is installed.
struct EggStatusSaveTest : testmanager::ManagerFixture {
    std::shared_ptr<CountingOps> ops = std::make_shared<CountingOps>();
    void SetUp() override {
        ManagerFixture::SetUp();
        qvl1100::qvFileOps::setCurrent(ops);
    }
    void TearDown() override {
        // The counting set is taken out before the base fixture is torn down, the reverse of the
        // order in SetUp.
        qvl1100::qvFileOps::setCurrent(nullptr);
        ManagerFixture::TearDown();
    }
    // The caller chooses the id, so a test can spell out the path of the egg in the saved file,
    // such as eggs.E7.status.
    std::shared_ptr<modelEgg> egg(const char* id) {
        auto e = testmanager::idleEgg(record(), id);
        return e;
    }
    // Saves asked for by the models are held until the engine finishes a step, so this call is
    // what makes them reach the file.
    static void endFrame() { platform::engine().stepFrame(); }
};

TEST_F(EggStatusSaveTest, StatusAndLockReachTheSessionFileAtTheEndOfTheFrame) {
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "written off the frame thread" : "written on the frame thread");
        // The manager is made anew for each pass, and the save mode is set before the session is
        // loaded.
        make().backgroundSaves = background;
        data::eggmanager::SessionCallbacks cb;
        m->loadLocalSession(cb);
        ASSERT_TRUE(record()["eggs"].isTable());
        auto e = egg("E7");
        // This direct save gives the file a state to compare with: the egg is idle in it before
        // any frame has ended.
        m->saveLocalSession();
        setWall(testdata::kNow + 2 * 86400);
        // One call changes two fields, sickness and status, and both must arrive in the same
        // write.
        e->setSickness("eggterror");
        EXPECT_EQ(readBack().path("eggs.E7.status").str(), "idle") << "written before the frame ended";
        endFrame();
        Value back = readBack();
        ASSERT_TRUE(back.isTable());
        EXPECT_EQ(back.path("eggs.E7.status").str(), "sick");
        EXPECT_EQ(back.path("eggs.E7.sickness").str(), "eggterror");
        e->lock();
        endFrame();
        EXPECT_EQ(readBack().path("eggs.E7.locked"), Value(true));
        e->unlock();
        endFrame();
        // Unlocking removes the key from the file instead of storing false.
        EXPECT_TRUE(readBack().path("eggs.E7.locked").isNil()) << "an unlock reaches the file as the lock did";
        // The second pass uses the id E7 again, so this pass's egg is destroyed first.
        e->destroy();
    }
}

TEST_F(EggStatusSaveTest, ChangesOfOneFrameMakeOneWrite) {
    open();
    auto e = egg("E9");
    e->setSickness("eggterror");
    // The first sickness is saved and its frame ended before the counter is read, so no pending
    // save is counted among the writes below.
    m->saveLocalSession();
    endFrame();
    const int before = ops->shadows;
    e->goFeral();  // the sickness ends and the status changes: two saves asked for
    e->lock();
    endFrame();
    EXPECT_EQ(ops->shadows, before + 1);
    Value back = readBack();
    EXPECT_EQ(back.path("eggs.E9.status").str(), "feral");
    EXPECT_EQ(back.path("eggs.E9.locked"), Value(true));
    endFrame();
    EXPECT_EQ(ops->shadows, before + 1) << "a frame with no change writes nothing";
    e->destroy();
}

// Money, items and the models' own saves (the purchase path's forced save, the needs' 30-second
// egg save) reach the file at the end of their frame, all in one write.
TEST_F(EggStatusSaveTest, MoneyItemsAndModelSavesOfOneFrameMakeOneWrite) {
    open();
    auto user = m->currentuser;
    ASSERT_TRUE(user);
    auto e = egg("E6");
    m->saveLocalSession();
    endFrame();
    const int before = ops->shadows;
    user->adjustCoins(tbl({{"coins", 40}}));
    user->adjustCharms(tbl({{"charms", 3}}));
    user->updateItem(tbl({{"id", "fdtangelo"}, {"src", "food"}, {"count", 2}, {"skipvalidation", true}}));
    e->data.set("food", 1234);
    // The food value was written straight into the data, so the test raises the dirty flag itself
    // before calling save().
    e->dirty = true;
    e->save();
    EXPECT_EQ(ops->shadows, before) << "written before the frame ended";
    endFrame();
    EXPECT_EQ(ops->shadows, before + 1);
    Value back = readBack();
    // The file is compared with the live user, not with fixed sums, so the test does not depend on
    // the starting balance.
    EXPECT_EQ(back.path("user.coins"), user->data["coins"]);
    EXPECT_EQ(back.path("user.charms"), user->data["charms"]);
    EXPECT_EQ(back.path("eggs.E6.food").toNumber(), 1234);
    // An inventory entry is a list with the item id in first place. A save without an inventory
    // table counts as not holding the item.
    auto holds = [](const Value& saved, const char* id) {
        Value inv = saved.path("user.inv");
        for (size_t i = 1; inv.isTable() && i <= inv.length(); ++i)
            if (inv[static_cast<int>(i)][1].toString() == id) return true;
        return false;
    };
    EXPECT_TRUE(holds(back, "fdtangelo"));
    // An item's last one used: the entry goes, and so does the file's.
    user->updateItem(tbl({{"id", "fdtangelo"}, {"count", 0}}));
    endFrame();
    EXPECT_EQ(ops->shadows, before + 2);
    EXPECT_FALSE(holds(readBack(), "fdtangelo"));
    endFrame();
    EXPECT_EQ(ops->shadows, before + 2) << "a frame with no change writes nothing";
    e->destroy();
}

// A visit must not hold back the player's own changes: the egg's new status is written at the end
// of the frame, and the next, idle frame writes nothing.
TEST_F(EggStatusSaveTest, TheFrameDuringAVisitWritesThePlayersOwnChanges) {
    open();
    auto e = egg("E8");
    // The save is made before the visit starts, so the sick status read back later can only come
    // from the frame's write.
    m->saveLocalSession();
    m->appsession.set("visiting", true);
    e->setStatus("sick");
    endFrame();
    EXPECT_EQ(readBack().path("eggs.E8.status").str(), "sick") << "a kill during the visit keeps it";
    const int before = ops->shadows;
    endFrame();
    EXPECT_EQ(ops->shadows, before) << "a visit's frame with no change writes nothing";
    m->appsession.set("visiting", Value());
    e->destroy();
}

}  // namespace
