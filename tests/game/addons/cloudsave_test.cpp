// Cloud save on the real save files, against a library that keeps the archives in a folder of the
// test's own: the upload packs the game, the restore puts a save back, and a hostile archive never
// touches the game.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/addons/addonCloudsave.h"
#include "framework/qvl1100/qvSessionManager.h"
#include "game/data/eggmanager.h"
#include "game/dialogs/app_fixture.h"
#include "game/dialogs/zip_bytes.h"
#include "game/util/stubMatLibrary.h"
#include "platform/archive/archive.h"
#include "platform/core/files.h"

namespace {

using addons::addonCloudsave;
using platform::tbl;
using platform::Value;
namespace fs = std::filesystem;

struct FolderLibrary : util::matLibrary {
    std::string folder;
    int status = kStatusSignedOut;
    int cloudsaveGetStatus() const override { return status; }
    void cloudsaveSignIn() override { status = kStatusSignedIn; }
    bool cloudsaveUploadData(const Value& r) override {
        fs::copy_file(r["filename"].str(), folder + "/" + r["savename"].str() + ".zip", fs::copy_options::overwrite_existing);
        return true;
    }
    bool cloudsaveDownloadData(const Value& r) override {
        fs::copy_file(folder + "/" + r["savename"].str() + ".zip", r["filename"].str(), fs::copy_options::overwrite_existing);
        return true;
    }
};

struct CloudsaveTest : testdialogs::AppFixture {
    bool startsInCare() const override { return false; }
    std::shared_ptr<FolderLibrary> lib = std::make_shared<FolderLibrary>();
    std::shared_ptr<addonCloudsave> cloud;
    void SetUp() override {
        AppFixture::SetUp();
        lib->folder = docs + "-cloud";
        fs::create_directories(lib->folder);
        cloud = app->cloudsave;
        cloud->library = lib;
        app->manager->setLSItem("lastcloudsave", 0);
    }
    void TearDown() override {
        cloud->library = nullptr;
        fs::remove_all(lib->folder);
        AppFixture::TearDown();
    }
    Value finish(const std::function<void(addonCloudsave::Callback)>& op, const std::function<void()>& started = {}) {
        Value got;
        bool done = false;
        op([&](const Value& r) {
            got = r;
            done = true;
        });
        if (started) started();
        for (int i = 0; i < 40 && !done; ++i) run(250);
        EXPECT_TRUE(done);
        return got;
    }
    static std::string bytes(const std::string& path) {
        std::string b;
        platform::readFile(path, b);
        return b;
    }
    std::string doc(const std::string& rel) const { return docs + "/" + rel; }
};

TEST_F(CloudsaveTest, ASaveUploadedAndRestoredBringsTheGameBackAndLeavesOtherFiles) {
    EXPECT_FALSE(finish([&](auto cb) { cloud->signIn(cb); })["errorCode"].isNumber());
    const double coins = user()->getCoins();
    EXPECT_TRUE(finish([&](auto cb) { cloud->uploadSaves("savegame_001", cb); }).table()->keyedSize() == 0);
    ASSERT_TRUE(platform::fileExists(lib->folder + "/savegame_001.zip"));
    auto listing = platform::archive::list(lib->folder + "/savegame_001.zip");
    ASSERT_FALSE(listing.isError);
    for (const auto& e : listing.entries) EXPECT_TRUE(addonCloudsave::isSaveEntry(e.name)) << e.name;
    EXPECT_FALSE(platform::fileExists(doc("savegame_001.zip"))) << "the sent archive is deleted";

    user()->adjustCoins(tbl({{"coins", 777}}));
    app->manager->saveAll(true);
    const std::string device = bytes(doc("deviceid"));
    ASSERT_TRUE(platform::makeDir(doc("art")));
    ASSERT_TRUE(platform::writeFile(doc("art/pic.png"), "downloaded"));
    ASSERT_TRUE(platform::writeFile(doc("notes.txt"), "mine"));
    const Value r = finish([&](auto cb) { cloud->downloadSaves("savegame_001", cb); });
    EXPECT_TRUE(r["errorCode"].isNil()) << r.describe();
    ASSERT_TRUE(user());
    EXPECT_EQ(user()->getCoins(), coins) << "the restored game's coins";
    EXPECT_EQ(bytes(doc("deviceid")), device);
    EXPECT_TRUE(platform::fileExists(doc("art/pic.png")));
    EXPECT_TRUE(platform::fileExists(doc("notes.txt")));
    EXPECT_FALSE(fs::exists(doc("savegame_001.restore")));
}

// What a restore refuses: the game stays as it was, byte for byte.
TEST_F(CloudsaveTest, AHostileOrDamagedArchiveKeepsTheOldGame) {
    lib->status = FolderLibrary::kStatusSignedIn;
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    const std::string rec = R"({"user": {}})";
    const std::vector<Case> cases = {
        {"a file beside the saves", {{"session.dattmp", rec}, {"deviceid", "stolen"}}},
        {"a name climbing out", {{"session.dattmp", rec}, {"../session.dat", "x"}}},
        {"a session that is no record", {{"session.dattmp", "not json"}}},
        {"no session", {{"egg12.pzdtmp", rec}}},
        {"a model that is no record", {{"session.dattmp", rec}, {"egg12.pzdtmp", "[1,2]"}}},
        {"a model id that is no id", {{"session.dattmp", rec}, {"egg1-2.pzdtmp", rec}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string device = bytes(doc("deviceid"));
        ASSERT_TRUE(platform::writeFile(lib->folder + "/savegame_009.zip", testzip::makeZip(c.entries)));
        std::string session;  // as the restore's own save left it
        const Value r = finish([&](auto cb) { cloud->downloadSaves("savegame_009", cb); }, [&] {
            qvl1100::qvSessionManager::waitForWrites();
            session = bytes(doc("session.dat")) + bytes(doc("session.dattmp"));
        });
        EXPECT_EQ(r["errorCode"].toNumber(), addonCloudsave::kErrorUnknown);
        EXPECT_TRUE(bytes(doc("session.dat")) + bytes(doc("session.dattmp")) == session) << "the session files changed";
        EXPECT_TRUE(bytes(doc("deviceid")) == device);
        EXPECT_FALSE(fs::exists(doc("savegame_009.restore")));
        EXPECT_TRUE(user());
    }
}

TEST_F(CloudsaveTest, TheDesktopLibraryHasNoCloud) {
    cloud->library = std::make_shared<util::matLibrary>();
    EXPECT_EQ(finish([&](auto cb) { cloud->signIn(cb); })["errorCode"].toNumber(), addonCloudsave::kErrorSigninFailed);
    EXPECT_FALSE(cloud->isConnected());
}

}  // namespace
