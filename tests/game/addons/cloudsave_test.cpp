// Cloud save on the real save files, against a library that keeps the archives in a folder of the
// test's own: the upload packs the game, the restore puts a save back, and a hostile archive never
// touches the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "game/addons/addonAchievementTracker.h"
#include "game/addons/addonCloudsave.h"
#include "game/addons/addonDialog.h"
#include "game/comps/dialogs/dialogDeviceSelect.h"
#include "framework/qvl1100/qvSessionManager.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelStore.h"
#include "game/data/pzfilewriter.h"
#include "game/util/require.h"
#include "game/dialogs/app_fixture.h"
#include "game/dialogs/zip_bytes.h"
#include "game/services/frontPopups.h"
#include "game/util/l10n.h"
#include "game/addons/stubMatLibrary.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/core/system.h"
#include "platform/archive/archive.h"
#include "platform/core/files.h"

namespace {

using addons::addonCloudsave;
using platform::tbl;
using platform::Value;
namespace fs = std::filesystem;

// Tests cloud save from packing to restoring, with a library that copies the archives to and from
// a folder and records each call. CloudsaveTest puts this library into the app's own cloud save
// and waits out its asynchronous operations by running game time in finish. CloudSwitch builds on
// that for the settings switch, adding a scripted chooser, a list of the popups opened and a count
// of completed saves. A sign-in sets status to signInAnswer, and from then on listing, uploading
// and restoring follow from that status. Tests set both fields, and the device's "cloudsave"
// binding, before they begin.
struct FolderLibrary : util::matLibrary {
    std::string folder;
    int status = kStatusSignedOut;
    int signInAnswer = kStatusSignedIn;  // what a sign-in leads to (an error code to refuse)
    Value saves = platform::arr();        // the account's list
    std::vector<Value> uploads;           // each upload's record, with the binding at that moment
    int cloudsaveGetStatus() const override { return status; }
    std::vector<std::string> platforms;   // each cloudsaveSetPlatform, in order
    bool cloudsaveSetPlatform(const std::string& p) override {
        platforms.push_back(p);
        return true;
    }
    void cloudsaveSignIn() override {
        // Notes how many platform calls have been made by now. A 1 means that one came first, a 0
        // that the library was told nothing before signing in.
        signInsAfterPlatform.push_back(platforms.size());
        status = signInAnswer;
    }
    std::vector<size_t> signInsAfterPlatform;  // how many platform calls came before each sign-in
    void cloudsaveSignOut() override { status = kStatusSignedOut; }
    Value cloudsaveGetSaveList(const Value&) override {
        // Asked while signed out, the library starts a sign-in and answers nil instead of a list;
        // the saves come with a later request, once the status has changed.
        if (status != kStatusSignedIn) {
            cloudsaveSignIn();
            return {};
        }
        return saves;
    }
    bool cloudsaveUploadData(const Value& r) override {
        // A copy, so that adding boundThen does not write into the caller's own record.
        Value kept = Value(r.table()->shallowCopy());
        // Reads the device's binding during the upload itself. This is how a test can tell a save
        // bound before its upload from one bound after it.
        if (auto a = game::APP()) kept.set("boundThen", a->manager->getLSItem("cloudsave"));
        uploads.push_back(kept);
        // Copied within the call, because the game deletes its archive once it is sent. Without
        // overwrite_existing a second upload to the same save would throw.
        fs::copy_file(r["filename"].str(), folder + "/" + r["savename"].str() + ".zip", fs::copy_options::overwrite_existing);
        return true;
    }
    bool cloudsaveDownloadData(const Value& r) override {
        // Throws if the folder holds no archive of that name, so a test must upload or write one
        // first. The target may already exist and is replaced.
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
        // Beside the documents folder and not inside it, so the account's archives are not listed
        // with the game's files.
        lib->folder = docs + "-cloud";
        fs::create_directories(lib->folder);
        // The app exists only after the base SetUp, so the library cannot be put in place any
        // earlier.
        cloud = app->cloudsave;
        cloud->library = lib;
        app->manager->setLSItem("lastcloudsave", 0);
    }
    void TearDown() override {
        // The library is taken away before its folder, and both before the base fixture ends the
        // app.
        cloud->library = nullptr;
        fs::remove_all(lib->folder);
        AppFixture::TearDown();
    }
    // Starts an operation and runs the game until its callback has answered, at most 40 steps of
    // 250. An operation that does not answer fails the expectation and returns nil instead of
    // hanging the test. The optional started runs after the operation has begun and before time
    // moves on, for looking at the state in between.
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
    // Success is an answer without a numeric errorCode; it carries no flag of its own.
    EXPECT_FALSE(finish([&](auto cb) { cloud->signIn(cb); })["errorCode"].isNumber());
    // Remembered before the upload, as the amount the restore has to bring back.
    const double coins = user()->getCoins();
    // An egg whose id holds the record ids' other characters ("!", "_", "-") travels too.
    const std::string oddEgg = "eggA!b_c-.pzd";
    {
        // The keys are derived from the file's name and its model, so the read at the end must ask
        // with the same two to be able to open the file.
        auto keys = util::overeasy(oddEgg, tbl({{"modelname", "egg"}}));
        ASSERT_TRUE(keys);
        auto w = pzfilewriter::create(tbl({{"filename", oddEgg}, {"enckey", keys->toValue()}, {"key", keys->key}, {"noload", true}}));
        ASSERT_TRUE(w->save(tbl({{"_id", "A!b_c-"}, {"name", "Odd"}})));
        // Saving hands the write to the background. Waiting here makes sure the egg's file is
        // complete before the upload packs the folder.
        qvl1100::qvSessionManager::waitForWrites();
    }
    // The saved game carries a come-back award that falls due while it is away.
    app->manager->setLSItem("comeBack1", platform::engine().clock.wallSeconds() - 10);
    app->manager->saveAll(true);
    EXPECT_TRUE(finish([&](auto cb) { cloud->uploadSaves("savegame_001", cb); }).table()->keyedSize() == 0);
    // Changed only after the upload, so the archive keeps the time that is due while the running
    // game no longer has one.
    app->manager->setLSItem("comeBack1", -1);
    ASSERT_TRUE(platform::fileExists(lib->folder + "/savegame_001.zip"));
    auto listing = platform::archive::list(lib->folder + "/savegame_001.zip");
    ASSERT_FALSE(listing.isError);
    for (const auto& e : listing.entries) EXPECT_TRUE(addonCloudsave::isSaveEntry(e.name)) << e.name;
    // Every model file of the game is in the archive.
    std::vector<platform::DirEntry> files;
    platform::listDir(docs, files);
    int models = 0;
    for (const auto& f : files) {
        // Names ending in ".new" are left out of the check; the archive need not hold them.
        if (!data::eggmanager::isModelFileName(f.name) || f.name.ends_with(".new")) continue;
        // Archive entries carry the "tmp" ending: egg12.pzd is looked for as egg12.pzdtmp, and a
        // name that already ends so is taken as it is.
        const std::string entry = f.name.ends_with("tmp") ? f.name : f.name + "tmp";
        ++models;
        EXPECT_TRUE(std::any_of(listing.entries.begin(), listing.entries.end(), [&](const auto& e) { return e.name == entry; }))
            << f.name << " was left out";
    }
    // Keeps the loop above from passing on an empty list.
    EXPECT_GE(models, 1) << "at least the odd egg";
    // Both forms of the egg's file go, so that reading it back later can succeed only through the
    // archive.
    platform::removeFile(doc(oddEgg));
    platform::removeFile(doc(oddEgg + "tmp"));
    EXPECT_FALSE(platform::fileExists(doc("savegame_001.zip"))) << "the sent archive is deleted";

    // Moves the live game away from the uploaded one and saves it, so that matching coins
    // afterwards can come only from the restore.
    user()->adjustCoins(tbl({{"coins", 777}}));
    app->manager->saveAll(true);
    // The device's id belongs to the device and not to the game, so a restore must leave its bytes
    // alone.
    const std::string device = bytes(doc("deviceid"));
    // Two things that are no saves, one in a folder and one beside the session, to show that the
    // restore replaces save files and does not empty the folder.
    ASSERT_TRUE(platform::makeDir(doc("art")));
    ASSERT_TRUE(platform::writeFile(doc("art/pic.png"), "downloaded"));
    ASSERT_TRUE(platform::writeFile(doc("notes.txt"), "mine"));
    const Value r = finish([&](auto cb) { cloud->downloadSaves("savegame_001", cb); });
    EXPECT_TRUE(r["errorCode"].isNil()) << r.describe();
    // The restore puts a new session in place, so the user is looked up again from here on.
    ASSERT_TRUE(user());
    EXPECT_EQ(user()->getCoins(), coins) << "the restored game's coins";
    EXPECT_EQ(bytes(doc("deviceid")), device);
    EXPECT_TRUE(platform::fileExists(doc("art/pic.png")));
    EXPECT_TRUE(platform::fileExists(doc("notes.txt")));
    // The restore's working folder, named after the save, must be gone when it is done.
    EXPECT_FALSE(fs::exists(doc("savegame_001.restore")));
    // The restored game's session: its own store record, and its due come-back award given (the
    // setting spent as the award popup opens).
    EXPECT_EQ(app->session["store"].object(), std::static_pointer_cast<platform::Object>(app->manager->currentstore));
    EXPECT_EQ(app->manager->getLSItem("comeBack1").toNumber(0), -1) << "the restored game's award";
    auto keys = util::overeasy(oddEgg, tbl({{"modelname", "egg"}}));
    ASSERT_TRUE(keys);
    auto reader = pzfilewriter::create(tbl({{"filename", oddEgg}, {"enckey", keys->toValue()}, {"key", keys->key}, {"noload", true}}));
    EXPECT_EQ(reader->load()["name"], Value("Odd")) << "the odd egg restored";
    // The badges listen again, once, for the restored player.
    ASSERT_TRUE(app->achievements);
    // An ordinary badge counts only once the tutorial is over, so this has to be set before the
    // event.
    user()->sess("tutAll", "done");
    const double friends = app->achievements->getProgress("eggbuddies").toNumber(0);
    platform::runtime().dispatchEvent(tbl({{"name", "evtFriendAdded"}}));
    // One friend must add exactly one: a tracker no longer listening would add nothing, and one
    // listening twice would add two.
    EXPECT_EQ(app->achievements->getProgress("eggbuddies").toNumber(0), friends + 1);
}

// The library is told whose cloud service to use before it signs in; a device with no store's
// service tells it nothing.
TEST_F(CloudsaveTest, ASignInNamesTheStoresServiceFirst) {
    const struct {
        const char* platform;
        std::vector<std::string> told;
    } cases[] = {{"googleplay", {"googleplay"}}, {"amazon", {"amazon"}}, {"", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        // The records and the status are reset for each case; a library still signed in would not
        // need to sign in again.
        lib->platforms.clear();
        lib->signInsAfterPlatform.clear();
        lib->status = FolderLibrary::kStatusSignedOut;
        cloud->platform = c.platform;
        EXPECT_FALSE(finish([&](auto cb) { cloud->signIn(cb); })["errorCode"].isNumber());
        EXPECT_EQ(lib->platforms, c.told);
        ASSERT_FALSE(lib->signInsAfterPlatform.empty());
        // With one platform told, the first sign-in must have seen 1; with none, 0. Only the first
        // is checked, as any later one comes after the platform anyway.
        EXPECT_EQ(lib->signInsAfterPlatform.front(), c.told.size()) << "the sign-in came before the platform";
    }
}

// What a restore refuses: the game stays as it was, byte for byte.
TEST_F(CloudsaveTest, AHostileOrDamagedArchiveKeepsTheOldGame) {
    // Signed in from the start, so the answer comes from the archive and not from a sign-in.
    lib->status = FolderLibrary::kStatusSignedIn;
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    // A small valid record. The cases use it for their good entries, so each archive has a single
    // thing wrong with it.
    const std::string rec = R"({"user": {}})";
    const std::vector<Case> cases = {
        {"a file beside the saves", {{"session.dattmp", rec}, {"deviceid", "stolen"}}},
        {"a name climbing out", {{"session.dattmp", rec}, {"../session.dat", "x"}}},
        {"a session that is no record", {{"session.dattmp", "not json"}}},
        {"no session", {{"egg12.pzdtmp", rec}}},
        {"a model that is no record", {{"session.dattmp", rec}, {"egg12.pzdtmp", "[1,2]"}}},
        {"a model id that is no id", {{"session.dattmp", rec}, {"egg1~2.pzdtmp", rec}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string device = bytes(doc("deviceid"));
        // Written straight into the library's folder and not uploaded, because an upload packs
        // only the game's own files and could not produce these entries.
        ASSERT_TRUE(platform::writeFile(lib->folder + "/savegame_009.zip", testzip::makeZip(c.entries)));
        std::string session;  // as the restore's own save left it
        // The restore begins by saving the running game, which changes the session files. The copy
        // is therefore taken after that save has been written and before the archive is looked at;
        // one taken before the call would differ even when the restore touched nothing.
        const Value r = finish([&](auto cb) { cloud->downloadSaves("savegame_009", cb); }, [&] {
            qvl1100::qvSessionManager::waitForWrites();
            session = bytes(doc("session.dat")) + bytes(doc("session.dattmp"));
        });
        EXPECT_EQ(r["errorCode"].toNumber(), addonCloudsave::kErrorUnknown);
        // Compared inside EXPECT_TRUE, so a failure prints the message and not the whole contents
        // of the files.
        EXPECT_TRUE(bytes(doc("session.dat")) + bytes(doc("session.dattmp")) == session) << "the session files changed";
        EXPECT_TRUE(bytes(doc("deviceid")) == device);
        EXPECT_FALSE(fs::exists(doc("savegame_009.restore")));
        EXPECT_TRUE(user());
    }
}

TEST_F(CloudsaveTest, TheDesktopLibraryHasNoCloud) {
    // The plain base class, without the overrides that FolderLibrary adds: a sign-in fails, and
    // the addon must report that and stay unconnected.
    cloud->library = std::make_shared<util::matLibrary>();
    EXPECT_EQ(finish([&](auto cb) { cloud->signIn(cb); })["errorCode"].toNumber(), addonCloudsave::kErrorSigninFailed);
    EXPECT_FALSE(cloud->isConnected());
}

// The settings switch, on a library keeping its saves in a folder and a chooser that answers as
// the player would. Each case starts unbound and signed out.
struct CloudSwitch : CloudsaveTest {
    std::vector<Value> offered;  // the saves each chooser showed
    std::string button = "ok";
    // The row chosen: 0 stands for this device's game, 1 and up for the saves in the order shown.
    int index = 0;
    std::vector<util::frontPopups::Message> popups;
    int completes = 0;
    platform::ListenerId heard = 0;
    void SetUp() override {
        CloudsaveTest::SetUp();
        // Answers within the call, with button and index as they stand at that moment, so a test
        // sets them before it flips the switch.
        cloud->chooser = [this](const Value& saves, addonCloudsave::Choice answer) {
            offered.push_back(saves);
            answer(button, index);
        };
        util::frontPopups::openHook() = [this](const util::frontPopups::Message& m) { popups.push_back(m); };
        heard = platform::runtime().addEventListener("evtCloudSaveComplete", [this](const Value&) -> Value {
            ++completes;
            return {};
        });
    }
    void TearDown() override {
        // The listener holds this fixture, and the runtime is shared, so it is removed by its id
        // before the fixture goes; the popup hook is reset for the same reason.
        platform::runtime().removeEventListener(heard);
        cloud->chooser = nullptr;
        util::frontPopups::resetHooks();
        CloudsaveTest::TearDown();
    }
    // An empty result means that the callback did not run within 60 steps of 250, which is
    // different from an answer of false. Tests compare with a filled optional to tell the two
    // apart.
    std::optional<bool> toggle(bool on, bool silent = false) {
        std::optional<bool> got;
        cloud->toggleSettings(on, [&](bool r) { got = r; }, silent);
        for (int i = 0; i < 60 && !got; ++i) run(250);
        return got;
    }
    Value ls(const char* k) { return app->manager->getLSItem(k); }
    // A save of the account, uploaded from this game.
    void keep(const char* name, const char* desc, double modified) {
        lib->status = FolderLibrary::kStatusSignedIn;
        app->manager->setLSItem("lastcloudsave", 0);
        finish([&](auto cb) { cloud->uploadSaves(name, cb); });
        // The library's upload only copies the archive, so the account's list is filled by hand.
        // The date given here is what the chooser sorts by.
        lib->saves.table()->append(tbl({{"name", name}, {"description", desc}, {"modified", modified}}));
        // Drops this preparing upload and signs out again, so a test counts just its own uploads
        // and starts with a sign-in.
        lib->uploads.clear();
        lib->status = FolderLibrary::kStatusSignedOut;
        app->manager->setLSItem("lastcloudsave", 0);
    }
};

TEST_F(CloudSwitch, AnEmptyAccountGetsTheFirstSaveBoundOnlyOnceItIsUp) {
    // The account's list is empty, so there is nothing to choose from: no chooser opens, and the
    // first name, savegame_001, is taken.
    EXPECT_EQ(toggle(true), std::optional<bool>(true));
    ASSERT_EQ(lib->uploads.size(), 1u);
    EXPECT_EQ(lib->uploads[0]["savename"], Value("savegame_001"));
    EXPECT_TRUE(lib->uploads[0]["boundThen"].isNil()) << "bound only after the upload";
    EXPECT_EQ(ls("cloudsave"), Value("savegame_001"));
    EXPECT_FALSE(ls("disablesignin").truthy());
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(offered.empty());
    // Bound: the next switch-on signs in and uploads to that save.
    lib->status = FolderLibrary::kStatusSignedOut;
    app->manager->setLSItem("lastcloudsave", 0);
    EXPECT_EQ(toggle(true), std::optional<bool>(true));
    // The switch's answer is not taken as the end of the upload, so time runs on before the
    // uploads are counted.
    run(3000);
    ASSERT_EQ(lib->uploads.size(), 2u);
    EXPECT_EQ(lib->uploads[1]["savename"], Value("savegame_001"));
    // Off: signed out, automatic sign-in off.
    EXPECT_EQ(toggle(false), std::optional<bool>(false));
    EXPECT_EQ(lib->status, FolderLibrary::kStatusSignedOut);
    EXPECT_TRUE(ls("disablesignin").truthy());
    EXPECT_TRUE(popups.empty());
}

// The silent sync at load shows no loading screen, so it never ends one a scene is showing (that
// scene's end would be dropped and its callback never run): the neighbourhood opened during it
// stayed untouchable. A sync the player asked for ends its own.
TEST_F(CloudSwitch, ASilentSyncLeavesAnotherScenesLoadingScreenAlone) {
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "silent" : "asked for");
        lib->status = FolderLibrary::kStatusSignedOut;
        // Unbinds the device for the second pass. The library does not add uploads to its list, so
        // both passes start from an empty account and take the same path.
        app->manager->setLSItem("cloudsave", Value());
        app->manager->setLSItem("lastcloudsave", 0);
        app->showLoad();
        run(600);
        ASSERT_TRUE(app->isLoading());
        EXPECT_EQ(toggle(true, silent), std::optional<bool>(true));
        // The expected value is the flag itself: a silent sync leaves the screen showing, the
        // other one ends it.
        EXPECT_EQ(app->isLoading(), silent) << "only the sync's own loading screen ends";
        // Ends the screen left by the silent pass, so that the second pass starts without one.
        app->hideLoad();
        run(600);
    }
}

TEST_F(CloudSwitch, ANewSaveBesideOthersIsBoundBeforeTheUploadAndTheChooserShowsTheNewestFirst) {
    keep("savegame_001", "Old laptop", 1000);
    keep("savegame_002", "Pip", 2000);
    index = 0;  // this device's game
    EXPECT_EQ(toggle(true), std::optional<bool>(true));
    ASSERT_EQ(offered.size(), 1u);
    ASSERT_EQ(offered[0].length(), 2u);
    // The save from 2000 comes before the one from 1000, although it was added to the account's
    // list later.
    EXPECT_EQ(offered[0][1]["name"], Value("savegame_002"));
    ASSERT_EQ(lib->uploads.size(), 1u);
    // The account holds 001 and 002, so this device's game takes the next number instead of
    // replacing one of them.
    EXPECT_EQ(lib->uploads[0]["savename"], Value("savegame_003"));
    // Here the binding is already set while the upload runs, where the first save of an empty
    // account still had none.
    EXPECT_EQ(lib->uploads[0]["boundThen"], Value("savegame_003"));
    // Another button leaves the device unbound.
    app->manager->setLSItem("cloudsave", Value());
    lib->status = FolderLibrary::kStatusSignedOut;
    button = "cancel";
    EXPECT_EQ(toggle(true), std::optional<bool>(false));
    EXPECT_TRUE(ls("cloudsave").isNil());
}

TEST_F(CloudSwitch, ASignInThatFailsLeavesTheSwitchOffAndSaysSoUnlessThePlayerCancelled) {
    // The library's answer, whether the switch is silent, how many popups must open, and whether
    // automatic sign-in ends up off. Only the player's own cancelling turns it off; a network
    // failure leaves it as it is for the next time.
    struct Case {
        int answer;
        bool silent;
        size_t popups;
        bool disable;
    } cases[] = {
        {addonCloudsave::kErrorUserCanceled, false, 0, true},
        {addonCloudsave::kErrorNetworkFailure, false, 1, false},
        {addonCloudsave::kErrorNetworkFailure, true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        popups.clear();
        lib->status = FolderLibrary::kStatusSignedOut;
        lib->signInAnswer = c.answer;
        EXPECT_EQ(toggle(true, c.silent), std::optional<bool>(false));
        // An assertion, as the next lines read the first popup.
        ASSERT_EQ(popups.size(), c.popups);
        if (c.popups) {
            EXPECT_EQ(popups[0].title, "CLOUDSAVE_ERROR_GOOGLEPLAY_TITLE");
            // L gives back the text for a key, so a result equal to the key would mean that the
            // popup has no text to show.
            EXPECT_NE(L(popups[0].body), popups[0].body) << "English text";
        }
        // The first case leaves the setting on and the second expects it off, so switching on has
        // to clear it again.
        EXPECT_EQ(ls("disablesignin").truthy(), c.disable);
        EXPECT_TRUE(lib->uploads.empty());
    }
}

TEST_F(CloudSwitch, TheExistingSavePromptRestoresTheChosenSave) {
    const double coins = user()->getCoins();
    keep("savegame_001", "Old laptop", 1000);
    // The game is changed and saved after its upload, so the old coins can come back only from the
    // archive.
    user()->adjustCoins(tbl({{"coins", 321}}));
    app->manager->saveAll(true);
    index = 1;
    std::optional<bool> got;
    // The prompt answers later through its callback: true when a save was restored, false when
    // nothing was offered or the player declined.
    cloud->promptIfExistingSaves([&](bool r) { got = r; });
    for (int i = 0; i < 60 && !got; ++i) run(250);
    EXPECT_EQ(got, std::optional<bool>(true));
    EXPECT_EQ(ls("cloudsave"), Value("savegame_001"));
    ASSERT_TRUE(user());
    EXPECT_EQ(user()->getCoins(), coins) << "the saved game is back";
    EXPECT_FALSE(cloud->loadingTitle) << "the prompt stays where it is";
    // Bound now: the prompt offers nothing.
    offered.clear();
    // Emptied before each further prompt; otherwise the loop would stop at once on the previous
    // answer.
    got.reset();
    cloud->promptIfExistingSaves([&](bool r) { got = r; });
    for (int i = 0; i < 20 && !got; ++i) run(50);
    EXPECT_EQ(got, std::optional<bool>(false));
    EXPECT_TRUE(offered.empty());
    // Unbound, declined: automatic sign-in goes off.
    app->manager->setLSItem("cloudsave", Value());
    button = "cancel";
    got.reset();
    cloud->promptIfExistingSaves([&](bool r) { got = r; });
    for (int i = 0; i < 60 && !got; ++i) run(250);
    EXPECT_EQ(got, std::optional<bool>(false));
    EXPECT_TRUE(ls("disablesignin").truthy());
}

TEST_F(CloudSwitch, TheServicesListIsOutsideInputAndTheUploadDescribesTheGame) {
    lib->saves = platform::arr({tbl({{"name", "../session"}, {"description", "x"}, {"modified", 5}}),
                                tbl({{"name", "savegame_004"}, {"description", std::string(200, 'd')}, {"modified", "soon"}})});
    const Value r = finish([&](auto cb) { cloud->getSaveList(cb); });
    // The entry whose name is a path is dropped altogether. The other is kept but cut to size: 200
    // characters of description become 64, and a date given as text becomes 0.
    ASSERT_EQ(r["saves"].length(), 1u);
    EXPECT_EQ(r["saves"][1]["name"], Value("savegame_004"));
    EXPECT_EQ(r["saves"][1]["description"].str().size(), 64u);
    EXPECT_EQ(r["saves"][1]["modified"].toNumber(), 0);

    EXPECT_EQ(addonCloudsave::describe("Mine"), "Mine");
    user()->data["nestara"].set("userName", "pip");
    // An empty description falls back step by step: to the player's user name, then to the
    // device's name, then to its model.
    EXPECT_EQ(addonCloudsave::describe(""), "pip");
    user()->data["nestara"].set("userName", "");
    EXPECT_EQ(addonCloudsave::describe(""), platform::deviceName().empty() ? platform::deviceModel() : platform::deviceName());
    // The number is padded to three digits, so 3 gives savegame_003.
    EXPECT_EQ(addonCloudsave::saveName(3), "savegame_003");
}

// The real save chooser: the choice the player steps to is the save restored.
TEST_F(CloudSwitch, TheChoosersStepIsTheSaveRestored) {
    const double coins = user()->getCoins();
    keep("savegame_001", "Old laptop", 1000);
    keep("savegame_002", "Pip", 2000);
    user()->adjustCoins(tbl({{"coins", 55}}));
    app->manager->saveAll(true);
    // With no chooser set, the addon opens its own dialog, which the loop below waits for.
    cloud->chooser = nullptr;
    std::optional<bool> got;
    cloud->toggleSettings(true, [&](bool r) { got = r; }, false);
    std::shared_ptr<comps::dialogDeviceSelect> d;
    for (int i = 0; i < 40 && !d; ++i) {
        run(250);
        d = std::dynamic_pointer_cast<comps::dialogDeviceSelect>(addons::addonDialog::topDialog());
    }
    ASSERT_TRUE(d);
    ASSERT_EQ(d->numSaves(), 2);
    // Newest first, so step 1 is savegame_002 and step 2 is savegame_001, the save whose coins are
    // expected back.
    d->selectSave(2);  // the older one
    d->close(std::string("ok"));
    for (int i = 0; i < 60 && !got; ++i) run(250);
    EXPECT_EQ(got, std::optional<bool>(true));
    EXPECT_EQ(ls("cloudsave"), Value("savegame_001"));
    EXPECT_TRUE(lib->uploads.empty()) << "a restore, not a new save";
    ASSERT_TRUE(user());
    EXPECT_EQ(user()->getCoins(), coins);
    // The change of view comes after the answer, so it gets some more time before the view is
    // read.
    run(1500);
    EXPECT_EQ(app->getCurrentViewName().value_or(""), "vTitle") << "the switch's restore goes to the title";
}

}  // namespace
