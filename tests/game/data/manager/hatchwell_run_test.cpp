// hatchwell opens the saved game at start: the first run on an empty data folder leaves a valid
// session file behind, the second run loads it; suspend and exit save.
#include "game/config.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/app/Application.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/comps/loads/eggload.h"
#include "framework/Lumarind/log_capture.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelStore.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/statengine.h"
#include "game/app/main_app.h"
#include "platform/app/cli.h"
#include "platform/app/headless.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvSessionManager.h"
#include "game/util/require.h"
#include "game/data/manager/run_fixture.h"

using platform::tbl;
using platform::Value;

namespace {

// Each test drives the whole application, through run() or by hand with a Headless, and then
// judges it from two sides: the files under root, read back by readBack(), has() and bytes(), and
// the application object from game::APP(). That object outlives run(), so a test may look into it
// until the next run() or TearDown destroys it.
class HatchwellRunTest : public testmanager::RunFixture {
protected:
    HatchwellRunTest() : RunFixture("run") {}
    void TearDown() override {
        // The application goes first, while the folder and globals of the base fixture are still
        // in place.
        if (auto app = game::APP()) app->destroy();
        // The simulated failure is static state and would outlast the test that set it; nullopt
        // clears it, or each later test in this process would find the ciphers missing.
        qvl1100::qvSessionManager::simulateCipherFailure(std::nullopt);
        RunFixture::TearDown();
    }
    // One headless run of the game as the command line makes it.
    int run(int frames, const std::string& script = "") {
        platform::app::CommandLine cl;
        cl.headless = true;
        cl.dataDir = root;
        cl.frames = frames;
        // Without a script no file is written and cl.script keeps its default, so the run is ended
        // by the frame count alone.
        if (!script.empty()) {
            cl.script = root + "/script.json";
            EXPECT_TRUE(platform::writeFile(cl.script, script));
        }
        // The application of an earlier run is still alive here. It must go before the next start,
        // so that what the new run knows comes from the disk and not from memory.
        if (auto app = game::APP()) app->destroy();
        reset();
        return platform::app::runHeadless(cl, [&cl] {
            // A start that returns false becomes an engine failure, which a caller can see in
            // engine().failed().
            if (!game::startApplication(cl)) platform::engine().fail("hatchwell: the application could not be started");
        });
    }
    Value readBack() const {
        // The file is decoded by a separate session manager with the key made from the same name
        // and model, not taken from the running application. What the tests compare is therefore
        // what was really saved.
        auto ks = util::overeasy("session.dat", tbl({{"modelname", "session"}}));
        auto r = qvl1100::qvSessionManager::create(tbl({{"enckey", ks->toValue()}, {"key", ks->key}, {"noload", true}}));
        return r->readfile("session.dat", platform::Folder::Documents);
    }
    bool has(const std::string& name) const { return std::filesystem::exists(root + "/" + name); }
    std::string bytes(const std::string& name) const {
        std::string out;
        platform::readFile(root + "/" + name, out);
        return out;
    }
    // Being a member, the capture is made anew for each test, so a test finds no lines from the
    // one before it.
    LogCapture log;
};

TEST_F(HatchwellRunTest, FirstRunCreatesTheSessionAndTheSecondLoadsIt) {
    ASSERT_EQ(run(30), 0);
    auto app = game::APP();
    ASSERT_TRUE(app && app->manager);
    EXPECT_TRUE(app->isExiting);
    ASSERT_TRUE(has("session.dat"));
    EXPECT_FALSE(has("session.dattmp"));  // the exit settled the last save as the file
    std::string f4 = bytes("session.dat");
    // The file opens with 18 characters of transformed header, positions 0 to 17, and the three
    // digits follow at 18 to 20. Both are compared as raw bytes, before any decoding.
    EXPECT_EQ(f4.substr(0, 18), qvl1100::qvSessionManager::r2d2(qvl1100::qvSessionManager::HEADER));
    EXPECT_EQ(f4.substr(18, 3), "150");
    Value first = readBack();
    ASSERT_TRUE(first.isTable());
    ASSERT_TRUE(first["user"].isTable());
    ASSERT_TRUE(first["store"].isTable());
    EXPECT_EQ(first["deviceid"].str().size(), 32u);
    EXPECT_EQ(first["egg_contentupdate.md5"], Value(game::config::contentVersion()));
    // The user keeps a list of house ids and the session keeps the house records themselves; equal
    // counts show that the new game made a record for every listed house.
    EXPECT_EQ(first["houses"].table()->size(), first["user"]["houses"].length());
    // Copied out as a string, because the next run replaces the application and its user.
    const std::string userId = first["user"]["_id"].str();

    ASSERT_EQ(run(30), 0);
    app = game::APP();
    ASSERT_TRUE(app && app->manager && app->manager->currentuser);
    EXPECT_EQ(app->manager->currentuser->_id, userId);
    // This compares pointers, not contents: the session and the manager must share one user object
    // and one store object, or a change made through one would not be seen through the other.
    EXPECT_EQ(app->session["user"].as<data::models::modelUser>(), app->manager->currentuser);
    EXPECT_EQ(app->session["store"].as<data::models::modelStore>(), app->manager->currentstore);
    EXPECT_FALSE(app->CorruptedFileDetected);
    EXPECT_FALSE(app->RollbackFileDetected);
    Value second = readBack();
    EXPECT_EQ(second["deviceid"], first["deviceid"]);
    EXPECT_EQ(second["user"]["_id"], Value(userId));
    EXPECT_EQ(second["houses"].table()->size(), first["houses"].table()->size());
    EXPECT_EQ(app->getCurrentViewName(), "vSplash");  // the first view followed the load
}

TEST_F(HatchwellRunTest, SuspendSavesTheGame) {
    platform::app::CommandLine cl;
    cl.headless = true;
    platform::testing::Headless h;
    h.start();
    ASSERT_TRUE(game::startApplication(cl));
    h.stepFrames(5);
    auto app = game::APP();
    ASSERT_TRUE(app && app->manager);
    // Any temporary file from the start is removed first, so that finding one after the suspend
    // proves the suspend wrote it.
    std::filesystem::remove(root + "/session.dattmp");
    // No frame is stepped between this change and the suspend, so the save at a frame's close
    // cannot be what writes it.
    app->manager->setLSItem("probe", 5);
    h.system("suspend");
    EXPECT_TRUE(has("session.dattmp"));
    // The read asks for session.dat while the temporary file is still there, and must already give
    // the new value.
    EXPECT_EQ(readBack()["probe"], Value(5));
    h.system("resume");
    h.system("exit");
    // The local app pointer keeps the application alive past the exit, so its manager can still be
    // asked.
    EXPECT_TRUE(app->manager->destroyed());
}

// The request timers are cancelled on suspend and rebuilt on resume from the saved wall-clock
// expiries: two hours away end the request (due in 10 minutes) and the tantrum (due in an hour),
// and leave the time-out (due in 3 days) running.
TEST_F(HatchwellRunTest, TimeAwayEndsWhatFellDueAndKeepsTheRest) {
    // Declared outside the block because the egg is looked up again after the first application
    // has gone.
    std::string eggId;
    {
        platform::app::CommandLine cl;
        cl.headless = true;
        cl.dataDir = root;
        platform::testing::Headless h;
        h.start();
        ASSERT_TRUE(game::startApplication(cl));
        h.stepFrames(5);
        auto app = game::APP();
        ASSERT_TRUE(app && app->manager && app->manager->currentuser);
        auto user = app->manager->currentuser;
        ASSERT_GT(user->data["houses"].length(), 0u);
        // Lists count from 1 here, so houses[1] is the first house. The callback has to run before
        // createEgg returns, since the id is checked right after; a nil id becomes an empty string
        // and fails there.
        app->manager->createEgg(tbl({{"eggtype", "normal"}, {"houseid", user->data["houses"][1]}}),
                                [&](const Value& id, const std::shared_ptr<data::models::modelBase>&, const Value&) {
                                    eggId = id.toString("");
                                });
        ASSERT_FALSE(eggId.empty());
        auto egg = app->manager->getEggById(eggId);
        ASSERT_TRUE(egg);
        // Expiries are absolute wall-clock seconds: the request ends at now + 600, the tantrum at
        // now + 3600 and the time-out at now + 259200.
        const double now = platform::engine().clock.wallSeconds();
        egg->data.set("status", "idle");
        egg->data["request"].set("name", "fdtangelo");
        egg->data["request"].set("kind", "food");
        egg->data["request"].set("expiry", now + 600);
        egg->data.set("tantrum", tbl({{"name", "brawl"}, {"ready", true}, {"expiry", now + 3600}}));
        egg->data.set("timeout", tbl({{"expiry", now + 3 * 86400}}));
        // The record was changed directly, past any setter, so the egg has to be marked by hand
        // for the save to take it.
        egg->dirty = true;
        app->manager->saveAll(true);
        h.system("exit");
    }
    Value before = readBack()["eggs"][eggId.c_str()];
    ASSERT_TRUE(before.isTable());
    // The exact saved expiry is kept, to show later that the time away did not shift it.
    const double timeoutAt = before["timeout"]["expiry"].toNumber();
    ASSERT_GT(before["request"]["expiry"].toNumber(), 0);

    // The clock moves 7200 seconds while suspended: 600 and 3600 have passed, while 259200 - 7200
    // leaves 252000 seconds of the time-out. The last wait gives the rebuilt timers time to act
    // before the run ends.
    ASSERT_EQ(run(60, R"([{"wait": 200}, {"system": "suspend"}, {"advance-clock": 7200}, {"system": "resume"}, {"wait": 200}])"), 0);
    Value after = readBack()["eggs"][eggId.c_str()];
    ASSERT_TRUE(after.isTable());
    // The default of -1 tells a missing expiry from one that was set to 0; only the latter passes.
    EXPECT_EQ(after["request"]["expiry"].toNumber(-1), 0);
    EXPECT_TRUE(after["request"]["name"].isNil());
    EXPECT_EQ(after["tantrum"]["expiry"].toNumber(-1), 0);
    EXPECT_TRUE(after["tantrum"]["name"].isNil());
    // The tantrum ended exactly once, though it fell due while no timer was running.
    EXPECT_EQ(after["tantrum"]["count"].toNumber(), 1);
    EXPECT_EQ(after["timeout"]["expiry"].toNumber(), timeoutAt);
}

TEST_F(HatchwellRunTest, DamagedSessionIsReportedToTheApplication) {
    // The text begins like a session file, 18 characters and then 150, but what follows cannot be
    // decoded.
    ASSERT_TRUE(platform::writeFile(root + "/session.dat", "cgS0PnC2xnZjVBocWO150 not a session at all"));
    // Damage does not stop the game: the run still ends with 0.
    ASSERT_EQ(run(5), 0);
    auto app = game::APP();
    ASSERT_TRUE(app);
    EXPECT_TRUE(app->CorruptedFileDetected);
    bool kept = false;
    // The end of the kept file's name is not known here, so the folder is searched for a name that
    // starts with the prefix; rfind with position 0 matches only at the start.
    for (auto& e : std::filesystem::directory_iterator(root))
        kept |= e.path().filename().string().rfind("session.dat.damaged-", 0) == 0;
    EXPECT_TRUE(kept);
    // The damaged file was put aside and a new session with a user took its place.
    EXPECT_TRUE(readBack()["user"].isTable());
}

TEST_F(HatchwellRunTest, WithoutTheCiphersTheGameStopsAndTouchesNoFile) {
    qvl1100::qvSessionManager::simulateCipherFailure("the legacy provider is missing");
    // Unlike a damaged file, missing ciphers end the run with 1. Neither the session nor its
    // temporary file may appear, since a saved game could not be read or written properly.
    EXPECT_EQ(run(5), 1);
    EXPECT_TRUE(platform::engine().failed());
    EXPECT_TRUE(log.has("legacy provider"));
    EXPECT_FALSE(has("session.dat"));
    EXPECT_FALSE(has("session.dattmp"));
}

// The real executable, when the build made it.
TEST_F(HatchwellRunTest, RealExecutableLeavesAValidSession) {
    const std::string exe = std::string(HW_BUILD_DIR) + "/hatchwell";
    if (!std::filesystem::exists(exe)) GTEST_SKIP() << "hatchwell is not built";
    // The output goes to a file under root, so that a failing run can show it in the assertion
    // message.
    const std::string cmd = exe + " --headless --data-dir " + root + " --frames 30 > " + root + "/out.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << bytes("out.txt");
    EXPECT_TRUE(has("session.dat"));
    Value first = readBack();
    ASSERT_TRUE(first["user"].isTable());
    // The second start is a separate process with no shared memory, so equal ids can only have
    // come from the file.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << bytes("out.txt");
    Value second = readBack();
    EXPECT_EQ(second["deviceid"], first["deviceid"]);
    EXPECT_EQ(second["user"]["_id"], first["user"]["_id"]);
}

}  // namespace

TEST_F(HatchwellRunTest, WalletAndLoadingOverlayOfTheRun) {
    ASSERT_EQ(run(5), 0);
    auto app = game::APP();
    ASSERT_TRUE(app);
    // The wallet is made at start-up, disabled, both panels out of sight, above the views.
    auto wallet = comps::coind();
    ASSERT_TRUE(wallet);
    EXPECT_EQ(app->addons["coind"], Value(wallet));
    EXPECT_FALSE(wallet->enabled);
    EXPECT_EQ(wallet->housec.g->x(), 400);
    EXPECT_EQ(wallet->bankc.g->x(), 400);
    auto stage = platform::display::stage();
    // Children are numbered from 1, so 0 means not found. A higher index is drawn later and so
    // lies on top.
    int appAt = 0, walletAt = 0;
    for (int i = 1; i <= stage->numChildren(); ++i) {
        if (stage->child(i) == app->group()) appAt = i;
        if (stage->child(i) == wallet->group()) walletAt = i;
    }
    EXPECT_GT(walletAt, appAt);

    // showLoad: the one-shot text once, the callback when covered on the 13th frame, then the event.
    // The run is over: frames are stepped by hand, as the frame event would.
    auto frames = [&](int n) {
        // One step is a thirtieth of a second, about 33.3 ms, added to the application's own time.
        for (int k = 0; k < n; ++k) app->frameStep(app->time + 1000.0 / 30);
    };
    int covered = 0, started = 0;
    // The listener captures locals by reference, so it is removed before the test returns.
    auto id = platform::runtime().addEventListener("evtLoadingStarted", [&](const Value&) {
        ++started;
        return Value();
    });
    app->nextEggLoadText = "Hatching";
    app->showLoad("Mine", false, [&] { ++covered; });
    ASSERT_TRUE(app->eggload);
    EXPECT_EQ(app->eggload->text->text(), "Hatching");
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(app->isLoading());
    // Twelve frames must not be enough; the thirteenth makes the callback, once.
    frames(12);
    EXPECT_EQ(covered, 0);
    frames(1);
    EXPECT_EQ(covered, 1);
    int hidden = 0;
    app->hideLoad([&] { ++hidden; });
    frames(7);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(app->eggload->group()->isVisible());
    app->showLoad("Mine", true, nullptr);
    EXPECT_EQ(app->eggload->text->text(), "Mine") << "the one-shot text was used up";
    // The loading state ends at the call itself, with no frame stepped, although hiding the
    // overlay took frames above.
    app->hideLoad();
    EXPECT_FALSE(app->isLoading());
    platform::runtime().removeEventListener(id);
}
