// The game suspended in the middle of a visit: the session file gets the player's own records,
// the visit goes on after the resume, and the next start loads the player's own eggs only. A
// suspend waits for the save on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "game/app/Application.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/statengine.h"
#include "game/app/main_app.h"
#include "platform/app/cli.h"
#include "platform/app/headless.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "platform/value/json.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvFileOps.h"
#include "framework/qvl1100/qvSessionManager.h"
#include "game/util/require.h"
#include "game/data/manager/run_fixture.h"

using platform::tbl;
using platform::Value;

namespace {

const char* kSuspendVisitResult = R"({
  "CV": 5, "UN": "Rowan", "H": 3,
  "sharedData": {
    "_id": "OTHER", "activeHouse": 2, "goldenBaskets": [3],
    "houses": {"Ab3x_": {"_id": "Ab3x_", "housetype": 2}},
    "eggs": [{"_id": "Eg1__", "name": "Visitor", "slot": 3, "eggtype": 1}],
    "backyard": []
  }
})";

// The system's file operations on a slow disk: every flush takes a while.
struct SlowDisk : qvl1100::qvFileOps {
    std::shared_ptr<qvFileOps> sys = qvFileOps::system();
    int open(const std::string& p, bool w, int* e) override { return sys->open(p, w, e); }
    long write(int fd, const char* d, size_t n, int* e) override { return sys->write(fd, d, n, e); }
    long read(int fd, char* b, size_t n, int* e) override { return sys->read(fd, b, n, e); }
    bool fsync(int fd, int* e) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // real time: a slow disk on purpose
        return sys->fsync(fd, e);
    }
    bool close(int fd, int* e) override { return sys->close(fd, e); }
    bool rename(const std::string& f, const std::string& t, int* e) override { return sys->rename(f, t, e); }
    bool remove(const std::string& p, int* e) override { return sys->remove(p, e); }
    bool fsyncDir(const std::string& d, int* e) override { return sys->fsyncDir(d, e); }
    bool exists(const std::string& p) override { return sys->exists(p); }
};

std::vector<std::string> suspendIds(const Value& list) {
    std::vector<std::string> out;
    for (size_t i = 1; list.isTable() && i <= list.length(); ++i) out.push_back(list[static_cast<int>(i)].toString());
    return out;
}

class VisitSuspendRunTest : public testmanager::RunFixture {
protected:
    VisitSuspendRunTest() : RunFixture("visitsuspend") {}
    // Starts the game headless and runs its first frames: the application, once it has its user.
    static std::shared_ptr<game::Application> startGame(platform::testing::Headless& h) {
        platform::app::CommandLine cl;
        cl.headless = true;
        h.start();
        if (!game::startApplication(cl)) return nullptr;
        h.stepFrames(5);
        auto app = game::APP();
        return app && app->manager && app->manager->currentuser ? app : nullptr;
    }
    Value readBack() const {
        auto ks = util::overeasy("session.dat", tbl({{"modelname", "session"}}));
        auto r = qvl1100::qvSessionManager::create(tbl({{"enckey", ks->toValue()}, {"key", ks->key}, {"noload", true}}));
        return r->readfile("session.dat", platform::Folder::Documents);
    }
};

}  // namespace

TEST_F(VisitSuspendRunTest, SuspendInAVisitSavesTheHomeRecordsAndTheReloadShowsThem) {
    std::string homeEgg;
    std::vector<std::string> homeEggs, homeHouses;
    {
        platform::testing::Headless h;
        auto app = startGame(h);
        ASSERT_TRUE(app);
        auto& m = *app->manager;
        std::string house;
        for (auto& [id, hm] : m.houses)
            if (hm->data["housetype"] == Value("standard")) house = id;
        ASSERT_FALSE(house.empty());
        m.createEgg(tbl({{"houseid", house}, {"basketid", 1}, {"name", "Home"}}),
                    [&](const Value& id, const std::shared_ptr<data::models::modelBase>&, const Value&) {
                        homeEgg = id.toString();
                    });
        ASSERT_FALSE(homeEgg.empty());
        homeEggs = suspendIds(m.currentuser->data["eggs"]);
        homeHouses = suspendIds(m.currentuser->data["houses"]);

        m.enterVisitMode(platform::jsonDecode(kSuspendVisitResult));
        ASSERT_TRUE(app->isVisiting());
        std::filesystem::remove(root + "/session.dattmp");
        h.system("suspend");
        Value saved = readBack();
        ASSERT_TRUE(saved.isTable());
        EXPECT_EQ(suspendIds(saved["user"]["eggs"]), homeEggs);
        EXPECT_EQ(suspendIds(saved["user"]["houses"]), homeHouses);
        EXPECT_EQ(saved["user"]["houseType"], Value("standard"));
        EXPECT_TRUE(saved["eggs"][homeEgg].isTable());
        EXPECT_TRUE(saved["eggs"]["Eg1__"].isNil());
        EXPECT_TRUE(saved["houses"]["Ab3x_"].isNil());

        h.system("resume");
        // The visit goes on after the save.
        EXPECT_TRUE(m.isVisiting());
        EXPECT_EQ(suspendIds(m.currentuser->data["eggs"]), std::vector<std::string>{"Eg1__"});
        EXPECT_EQ(m.currentuser->getHouseType(), "enchanted");
        h.system("exit");  // leaving in the visit saves again, with the home records
    }
    Value atExit = readBack();
    EXPECT_EQ(suspendIds(atExit["user"]["eggs"]), homeEggs);
    EXPECT_TRUE(atExit["eggs"]["Eg1__"].isNil());

    if (auto app = game::APP()) app->destroy();
    reset();
    platform::setDataDir(root);
    platform::testing::Headless h;
    auto app = startGame(h);
    ASSERT_TRUE(app);
    EXPECT_FALSE(app->isVisiting());
    std::set<std::string> loaded;
    for (auto& [id, e] : app->manager->eggs) loaded.insert(id);
    EXPECT_EQ(loaded, (std::set<std::string>{homeEgg}));
    EXPECT_EQ(suspendIds(app->manager->currentuser->data["eggs"]), homeEggs);
    EXPECT_EQ(suspendIds(app->manager->currentuser->data["houses"]), homeHouses);
    EXPECT_EQ(app->manager->currentuser->getHouseType(), "standard");
    h.system("exit");
}

// The session file is written off the frame thread; a suspend returns only once the last write is
// on disk, since the system may end a suspended program at any moment.
TEST_F(VisitSuspendRunTest, ASuspendReturnsOnceTheSaveIsOnDisk) {
    qvl1100::qvFileOps::setCurrent(std::make_shared<SlowDisk>());
    struct Restore {
        ~Restore() { qvl1100::qvFileOps::setCurrent(nullptr); }
    } restore;
    // A file's record, read straight from the disk (no wait for the writer).
    auto onDisk = [this](const std::string& name) {
        std::string bytes;
        if (!platform::readFile(root + "/" + name, bytes)) return Value();
        auto ks = util::overeasy("session.dat", tbl({{"modelname", "session"}}));
        auto r = qvl1100::qvSessionManager::create(tbl({{"enckey", ks->toValue()}, {"key", ks->key}, {"noload", true}}));
        auto plain = r->decrypt(bytes, true);
        return plain ? platform::jsonDecode(*plain) : Value();
    };
    platform::testing::Headless h;
    auto app = startGame(h);
    ASSERT_TRUE(app);
    app->manager->setLSItem("suspendProbe", 7);
    h.system("suspend");
    EXPECT_EQ(onDisk("session.dattmp")["suspendProbe"], Value(7));
    h.system("resume");
    app->manager->setLSItem("suspendProbe", 8);
    h.system("exit");
    // The exit waits too, and settles the last save as the session file itself.
    EXPECT_TRUE(onDisk("session.dattmp").isNil());
    EXPECT_EQ(onDisk("session.dat")["suspendProbe"], Value(8));
}
