// Opening the saved game: first start, reload, damaged files, the shadow file against the file, the
// time away, and the models' records being the session record's own maps.
#include <gtest/gtest.h>

#include "game/data/manager/manager_fixture.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "platform/core/engine.h"

using namespace testmanager;
using platform::arr;

namespace {

using SessionTest = ManagerFixture;

TEST_F(SessionTest, FirstStartCreatesUserHousesStoreAndDeviceId) {
    auto& mgr = open();
    // Shares the session's table, so the checks below look at the live record and not at a copy.
    Value rec = record();
    ASSERT_TRUE(rec.isTable());
    EXPECT_TRUE(findings.empty());
    // With no file to take a time from, the last update is the current test time, and so no time
    // counts as spent away.
    EXPECT_EQ(mgr.lastupdatetime, testdata::kNow);
    EXPECT_EQ(order, (std::vector<std::string>{"user", "store"}));

    Value id = rec["deviceid"];
    ASSERT_TRUE(id.isString());
    EXPECT_EQ(id.str().size(), data::eggmanager::kDeviceIdLength);
    // The load sends exactly one event, and its flag tells a new record from a stored one.
    ASSERT_EQ(analytics.size(), 1u);
    EXPECT_EQ(analytics[0].first, "gamestart");
    EXPECT_EQ(analytics[0].second["firstSession"], Value(true));

    // One user with its first (standard) house and the premade houses in front of it.
    ASSERT_TRUE(mgr.currentuser);
    EXPECT_EQ(mgr.users.size(), 1u);
    auto houses = ids(mgr.currentuser->data["houses"]);
    ASSERT_EQ(houses.size(), 3u);
    // rfind with position 0 can match only at the start, so this tests a prefix. Premade houses
    // carry their type at the front of the id, while the ordinary house has a plain id of five
    // characters.
    EXPECT_EQ(houses[0].rfind("enchanted", 0), 0u);
    EXPECT_EQ(houses[1].rfind("haunted", 0), 0u);
    EXPECT_EQ(houses[2].size(), 5u);
    EXPECT_EQ(mgr.houses.size(), 3u);
    // Fatal because the lines below use operator[], which would add an empty pointer for a missing
    // id.
    for (const auto& h : houses) ASSERT_TRUE(mgr.houses.count(h)) << h;
    EXPECT_EQ(mgr.houses[houses[2]]->data["housetype"], Value("standard"));
    EXPECT_EQ(mgr.houses[houses[2]]->data["user_id"], Value(mgr.currentuser->_id));
    ASSERT_TRUE(mgr.currentstore);
    EXPECT_EQ(mgr.stores.size(), 1u);
    EXPECT_TRUE(mgr.eggs.empty());
    EXPECT_TRUE(exists("session.dattmp"));  // the default record is written at once
}

TEST_F(SessionTest, ModelRecordsAreTheSessionRecordsOwnMaps) {
    auto& mgr = open();
    Value rec = record();
    // Identity of the tables is what counts here. Equal copies would pass a comparison by content,
    // yet later changes through the model would miss the file.
    EXPECT_EQ(rec["user"].table(), mgr.currentuser->data.table());
    EXPECT_EQ(rec["store"].table(), mgr.currentstore->data.table());
    for (const auto& [id, h] : mgr.houses) EXPECT_EQ(rec["houses"][id.c_str()].table(), h->data.table()) << id;
    // A change made through a model reaches the file with the next save of the session.
    mgr.currentuser->data.set("coins", 4321);
    // Whichever house comes first in the map will do. The check below takes begin() again, so no
    // house may be added or removed in between.
    mgr.houses.begin()->second->data.set("rot", 33);
    mgr.saveAll();
    Value back = readBack();
    EXPECT_EQ(back["user"]["coins"], Value(4321));
    EXPECT_EQ(back["houses"][mgr.houses.begin()->first.c_str()]["rot"], Value(33));
    // The models reach the manager as their owner, and the application's session table.
    EXPECT_EQ(data::models::owner().get(), m.get());
    EXPECT_EQ(data::models::appSession().table(), mgr.appsession.table());
    EXPECT_EQ(data::models::sessionUser(), mgr.currentuser);
}

TEST_F(SessionTest, ReloadLoadsTheSameGame) {
    auto& first = open();
    // Copied into strings now, because the next open() destroys this manager and the reference
    // first is no longer valid.
    std::string device = record()["deviceid"].str();
    std::string userId = first.currentuser->_id;
    std::string storeId = first.currentstore->_id;
    auto houses = ids(first.currentuser->data["houses"]);
    first.saveAll();
    setWall(testdata::kNow + 3600);
    // The recordings live in the fixture and outlast the manager, so they are emptied to show only
    // what the second start does.
    analytics.clear();
    order.clear();

    auto& again = open();
    EXPECT_TRUE(findings.empty());
    EXPECT_EQ(record()["deviceid"], Value(device));
    ASSERT_TRUE(again.currentuser);
    EXPECT_EQ(again.currentuser->_id, userId);
    EXPECT_EQ(again.currentstore->_id, storeId);
    EXPECT_EQ(ids(again.currentuser->data["houses"]), houses);  // the scan adds nothing a second time
    // The premade houses are already stored and must not be created again: three houses before,
    // three after.
    EXPECT_EQ(record()["houses"].table()->size(), 3u);
    EXPECT_EQ(order, (std::vector<std::string>{"user", "store"}));
    ASSERT_EQ(analytics.size(), 1u);
    EXPECT_EQ(analytics[0].second["firstSession"], Value(false));
    EXPECT_EQ(record()["user"].table(), again.currentuser->data.table());
}

TEST_F(SessionTest, SecondLoadWhileOpenOnlyCallsTheUserCallback) {
    auto& mgr = open();
    auto user = mgr.currentuser;
    order.clear();
    analytics.clear();
    // Built by hand because open() would make a new manager, and this test needs a second load on
    // the one already open.
    data::eggmanager::SessionCallbacks cb;
    cb.usercallback = [this] { order.push_back("user"); };
    cb.storecallback = [this] { order.push_back("store"); };
    mgr.loadLocalSession(cb);
    // A repeated load tells the caller about the user but sends no second gamestart and does not
    // run the store callback.
    EXPECT_EQ(order, std::vector<std::string>{"user"});
    EXPECT_TRUE(analytics.empty());
    EXPECT_EQ(mgr.currentuser, user);
}

// The time away is the newest of the file and its shadow (every save goes to the shadow).
TEST_F(SessionTest, TimeAwayComesFromTheNewerOfFileAndShadow) {
    struct Case {
        const char* name;
        double file;    // 0: no file
        double shadow;  // 0: no shadow
        double expect;
    };
    // Two hours before the test clock, so a time taken from a file cannot be mistaken for the
    // current time.
    const double t = testdata::kNow - 7200;
    // The later time wins whichever file has it: a shadow at t + 600 beats a file at t, and a file
    // at t + 900 beats a shadow at t + 100. With neither file the current time is used.
    const Case cases[] = {
        {"file only", t, 0, t},
        {"shadow newer", t, t + 600, t + 600},
        {"file newer", t + 900, t + 100, t + 900},
        {"shadow only", 0, t + 5, t + 5},
        {"neither", 0, 0, testdata::kNow},
    };
    Value good = tbl({{"version", 1000}, {"deviceid", "dev"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root + "/docs");
        if (c.file) {
            writeSession(good);
            // Has to follow the write, which would otherwise put the real time on the file.
            setMtime("session.dat", c.file);
        }
        if (c.shadow) {
            writeSession(good, "session.dattmp");
            setMtime("session.dattmp", c.shadow);
        }
        // The comparison is exact, so the times in the table must be whole seconds; setMtime would
        // cut off a fraction.
        EXPECT_EQ(open().lastupdatetime, c.expect);
    }
}

TEST_F(SessionTest, DamagedFilesReportOnceAndNeverLoseTheGoodRecord) {
    struct Case {
        const char* name;
        const char* file;    // "good", "bad", "empty" or "" (none)
        const char* shadow;  // the same
        const char* event;   // the one finding, or ""
        const char* device;  // the record that loads ("" for a new one)
    };
    // The event depends on what is left. If a good file remains beside a damaged shadow, the game
    // falls back to it and reports kRollbackEvent. If no readable record remains, it starts a new
    // one and reports kSpecialEvent. An empty file counts as damaged, while a missing one is just
    // a first start.
    const Case cases[] = {
        {"damaged file", "bad", "", data::eggmanager::kSpecialEvent, ""},
        {"empty file", "empty", "", data::eggmanager::kSpecialEvent, ""},
        {"damaged shadow beside a good file", "good", "bad", data::eggmanager::kRollbackEvent, "file"},
        {"lone damaged shadow", "", "bad", data::eggmanager::kSpecialEvent, ""},
        {"both damaged", "bad", "bad", data::eggmanager::kSpecialEvent, ""},
        {"newer good shadow wins", "good", "good", "", "shadow"},
        {"first start", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root + "/docs");
        findings.clear();
        // Each good record carries its own deviceid, \"file\" or \"shadow\", which later tells
        // which of the two was loaded. An empty kind matches no branch and writes nothing.
        auto put = [&](const std::string& kind, const char* name, const char* device) {
            if (kind == "good") writeSession(tbl({{"version", 1000}, {"deviceid", device}}), name);
            else if (kind == "bad") writeDoc(name, "cgS0PnC2xnZjVBocWO150 definitely not a session");
            else if (kind == "empty") writeDoc(name, "");
        };
        put(c.file, "session.dat", "file");
        put(c.shadow, "session.dattmp", "shadow");
        open();
        ASSERT_TRUE(record().isTable());
        if (*c.event) {
            // Two damaged files still make a single finding.
            ASSERT_EQ(findings.size(), 1u);
            EXPECT_EQ(findings[0]["name"], Value(c.event));
            // The finding names the session file even when the damaged bytes were in its shadow.
            EXPECT_EQ(findings[0]["corruptFile"], Value("session.dat"));
        } else {
            EXPECT_TRUE(findings.empty());
        }
        if (*c.device) {
            EXPECT_EQ(record()["deviceid"], Value(c.device));
        } else {
            EXPECT_NE(record()["deviceid"], Value("file"));
        }
        ASSERT_TRUE(m->currentuser);  // the game always goes on with a user and a store
        ASSERT_TRUE(m->currentstore);
        // A damaged file is kept aside, never deleted.
        bool damagedCopy = false;
        for (const auto& f : docs()) damagedCopy |= f.find(".damaged-") != std::string::npos;
        // A copy is expected when either file was damaged. With both damaged, this shows that at
        // least one was kept, not that both were.
        EXPECT_EQ(damagedCopy, std::string(c.file) == "bad" || std::string(c.file) == "empty" ||
                                   std::string(c.shadow) == "bad");
    }
}

TEST_F(SessionTest, AFileThatCannotBeReadIsNoDamagedFile) {
    // A folder in the place of the file or of its shadow: the bytes (if any) were never read, so
    // nothing is set aside, no new game is written over them, and the game stops saying where and why.
    for (const char* blocked : {"session.dat", "session.dattmp"}) {
        SCOPED_TRACE(blocked);
        std::filesystem::remove_all(root + "/docs");
        findings.clear();
        // The failure state belongs to the engine and outlasts a manager, so it is cleared to let
        // each round show its own failure.
        platform::engine().reset();
        writeSession(tbl({{"version", 1000}, {"deviceid", "file"}}));
        std::filesystem::remove(doc(blocked));
        // In the second round a good session.dat stays in place and only the shadow is blocked.
        // Loading must stop all the same, because the unread shadow could hold a newer game than
        // the file.
        std::filesystem::create_directory(doc(blocked));
        const auto before = docs();
        open();
        EXPECT_TRUE(platform::engine().failed());
        EXPECT_NE(platform::engine().failure().find("cannot read the saved game " + doc(blocked) + ": Is a directory"),
                  std::string::npos)
            << platform::engine().failure();
        // The same names as before mean that no copy was set aside and no new record was saved.
        EXPECT_EQ(docs(), before);
        EXPECT_TRUE(std::filesystem::is_directory(doc(blocked)));
        EXPECT_TRUE(findings.empty());
        EXPECT_FALSE(m->currentuser);
        // The load stops before either callback, so the caller never goes on with a missing user.
        EXPECT_TRUE(order.empty());
    }
    // Leaves no failed engine behind for the tests that follow.
    platform::engine().reset();
}

TEST_F(SessionTest, HatchedAndDeadEggsStayRecordsAndTheEncyclopaediaIsRebuilt) {
    auto& first = open();
    Value rec = record();
    std::string houseId = ids(first.currentuser->data["houses"])[2];
    rec["hatched"].set("h1", tbl({{"_id", "h1"}, {"eggtype", "normal"}, {"created", 100}, {"name", "Pip"},
                                  {"house_id", houseId}, {"person", tbl({{"cute", 3}, {"dark", 1}})}}));
    // The same record is stored under both keys, but its id is not added to the user's egg list,
    // and it is that list which decides whether a model is made.
    rec["eggs"].set("h1", rec["hatched"]["h1"]);
    rec["died"].set("d1", tbl({{"_id", "d1"}, {"eggtype", "normal"}}));
    rec["eggs"].set("d1", rec["died"]["d1"]);
    first.saveAll();

    auto& mgr = open();
    EXPECT_TRUE(mgr.eggs.empty());  // not in the user's egg list: records only
    EXPECT_TRUE(record()["eggs"]["h1"].isTable());
    EXPECT_TRUE(record()["died"]["d1"].isTable());
    // Only the hatched egg is listed; the dead one is not.
    Value list = mgr.currentuser->data["encyc"]["releasedeggs"];
    ASSERT_EQ(list.length(), 1u);
    Value e = list[1];
    EXPECT_EQ(e["instanceid"], Value("h1"));
    // The strongest trait gives the personality: cute at 3 beats dark at 1. The counter checked
    // below joins egg type and personality into normalcute.
    EXPECT_EQ(e["personality"], Value("cute"));
    // The time of hatching is worked out from the creation time, 100, plus the hatch time of the
    // egg's body.
    EXPECT_EQ(e["timestamp"], Value(100 + data::stats::stattables::getBody("normal")["hatchtime"].toNumber()));
    EXPECT_EQ(e["inzoo"], Value(true));
    EXPECT_EQ(mgr.currentuser->data["encyc"]["hatchedeggs"]["normalcute"], Value(1));
    EXPECT_EQ(mgr.getHatchedEggData("h1")["name"], Value("Pip"));
    EXPECT_TRUE(mgr.getHatchedEggData("d1").isNil());
    // Loading again (a cloud-save restore) lists each egg once.
    mgr.addHatchedEggToEncyclopedia(tbl({{"_id", "h1"}, {"data", record()["hatched"]["h1"]}, {"bodydata", tbl()}}));
    EXPECT_EQ(mgr.currentuser->data["encyc"]["releasedeggs"].length(), 1u);
}

TEST_F(SessionTest, SaveLocalSessionWritesAPlainCopyOnceThenEncryptsAgain) {
    auto& mgr = open();
    // The save goes to the given name with tmp added, as session saves do, so the copy is found as
    // copy.dattmp.
    mgr.saveLocalSession(tbl({{"filename", "copy.dat"}, {"nocrypt", true}}));
    std::string plain;
    ASSERT_TRUE(platform::readFile(doc("copy.dattmp"), plain));
    Value copy = platform::jsonDecode(plain);
    EXPECT_EQ(copy["deviceid"], record()["deviceid"]);
    mgr.setLSItem("music", 0);
    // Called without options to show that neither the file name nor the plain format carries over
    // from the save before.
    mgr.saveLocalSession();
    std::string bytes;
    ASSERT_TRUE(platform::readFile(doc("session.dattmp"), bytes));
    // The encrypted file opens with the header in the form r2d2 gives it, which takes up the first
    // 18 bytes.
    EXPECT_EQ(bytes.substr(0, 18), qvl1100::qvSessionManager::r2d2(qvl1100::qvSessionManager::HEADER));
    EXPECT_EQ(readBack()["music"], Value(0));
}

TEST_F(SessionTest, ExitSettlesTheLastSaveAsTheSessionFile) {
    auto& mgr = open();
    mgr.saveAll();
    ASSERT_TRUE(exists("session.dattmp"));
    // Moves the shadow into the place of the session file, so afterwards a single file holds the
    // game and reading it still gives the same record.
    mgr.settleSessionFile();
    EXPECT_TRUE(exists("session.dat"));
    EXPECT_FALSE(exists("session.dattmp"));
    EXPECT_EQ(readBack()["deviceid"], record()["deviceid"]);
}

}  // namespace
