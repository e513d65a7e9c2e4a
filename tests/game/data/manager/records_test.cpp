// Session records of the wrong shape load with defaults and a log line, never a crash; a record
// that cannot become a model stays in the session record; no log line shows a whole record.
#include <gtest/gtest.h>

#include "game/data/manager/manager_fixture.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"

using namespace testmanager;
using platform::arr;

namespace {

using RecordsTest = ManagerFixture;

// Planted as the email in the stored user and searched for in the log lines by the last test.
constexpr const char* kSecret = "player-secret@example.com";

// A stored user with one house and two eggs, one of an egg type no body describes.
Value storedGame() {
    // Builds new tables on every call, so a case can damage its copy without touching the next
    // one. The user lists both houses and both eggs; hsTwo, eggB and the inventory entry carry
    // types that the game's tables do not know.
    return tbl({
        {"version", 1000},
        {"deviceid", "device-0123456789"},
        {"user", tbl({{"_id", "U1"},
                      {"houses", arr({"hsOne", "hsTwo"})},
                      {"inv", arr({arr({"zzunknown", "food", 2, 1})})},
                      {"eggs", arr({"eggA", "eggB"})},
                      {"coins", 50},
                      {"nestara", tbl({{"email", kSecret}, {"userName", "Secret Name"}})}})},
        {"houses", tbl({{"hsOne", tbl({{"_id", "hsOne"}, {"housetype", "standard"}, {"user_id", "U1"}})},
                        {"hsTwo", tbl({{"_id", "hsTwo"}, {"housetype", "castleofdoom"}, {"user_id", "U1"}})}})},
        {"eggs", tbl({{"eggA", tbl({{"_id", "eggA"}, {"eggtype", "normal"}, {"house_id", "hsOne"}})},
                      {"eggB", tbl({{"_id", "eggB"}, {"eggtype", "dragonish"}, {"house_id", "hsOne"}})}})},
        {"store", tbl({{"_id", "S1"}, {"inv", arr()}, {"restockItems", arr()}})},
        {"hatched", tbl()},
        {"died", tbl()},
    });
}

TEST_F(RecordsTest, StoredGameLoadsEveryModelItCanAndKeepsTheRest) {
    // Only session.dat is written. There is no shadow beside it, so this is the record that loads.
    writeSession(storedGame());
    auto& mgr = open();
    ASSERT_TRUE(mgr.currentuser);
    EXPECT_EQ(mgr.currentuser->_id, "U1");
    EXPECT_EQ(mgr.currentstore->_id, "S1");
    ASSERT_TRUE(mgr.eggs.count("eggA"));
    // The egg of an unknown type keeps its record and its model; only its body is missing.
    ASSERT_TRUE(mgr.eggs.count("eggB"));
    // The count check above has to be fatal: operator[] on a missing id would insert an empty
    // pointer, and this call would go through it.
    EXPECT_FALSE(mgr.eggs["eggB"]->hasBody());
    EXPECT_EQ(record()["eggs"]["eggB"]["eggtype"], Value("dragonish"));
    EXPECT_TRUE(logged("dragonish"));
    // Compares the tables themselves and not their contents: the model must work on the session's
    // own map, or its changes would not be saved.
    EXPECT_EQ(mgr.eggs["eggA"]->data.table(), record()["eggs"]["eggA"].table());
    EXPECT_TRUE(mgr.houses.count("hsOne"));
    // A house of a type the type table lacks and an item no table defines stay as they are.
    ASSERT_TRUE(mgr.houses.count("hsTwo"));
    EXPECT_EQ(record()["houses"]["hsTwo"]["housetype"], Value("castleofdoom"));
    // The first index picks the first inventory entry and the second its first field, both counted
    // from 1.
    EXPECT_EQ(mgr.currentuser->data["inv"][1][1], Value("zzunknown"));
    // Saving must not filter what loading could not understand, so the unknown types are looked up
    // again in the file.
    mgr.saveAll();
    EXPECT_EQ(readBack()["houses"]["hsTwo"]["housetype"], Value("castleofdoom"));
    EXPECT_EQ(readBack()["eggs"]["eggB"]["eggtype"], Value("dragonish"));
}

TEST_F(RecordsTest, WrongShapesLoadWithDefaultsAndALogLine) {
    // One kind of damage: damage edits a new stored game before it is written, check looks at the
    // manager and its live record after loading, and log is left empty when no line is expected.
    struct Case {
        const char* name;
        std::function<void(Value&)> damage;
        std::function<void(const data::eggmanager&, const Value&)> check;
        const char* log;  // a part of the expected log line
    };
    // Most cases damage a single key and leave the rest intact. A container of the wrong type is
    // replaced by a usable one. Numbers are brought into range: runs of -3 loads as 0, 900 as 500,
    // and a map in its place as 0, while music of 5 loads as 1.
    const std::vector<Case> cases = {
        {"houses is a number", [](Value& r) { r.set("houses", 5); },
         [](const data::eggmanager& mgr, const Value& rec) {
             EXPECT_TRUE(rec["houses"].isTable());
             EXPECT_FALSE(mgr.currentuser->data["houses"].isNil());
         },
         "\"houses\" is a number"},
        {"eggs is a text", [](Value& r) { r.set("eggs", "lots"); },
         [](const data::eggmanager& mgr, const Value& rec) {
             EXPECT_TRUE(rec["eggs"].isTable());
             EXPECT_TRUE(mgr.eggs.empty());
         },
         "\"eggs\" is a string"},
        {"hatched is a number", [](Value& r) { r.set("hatched", 1); },
         [](const data::eggmanager&, const Value& rec) { EXPECT_TRUE(rec["hatched"].isTable()); }, "\"hatched\""},
        {"user is a number", [](Value& r) { r.set("user", 7); },
         [](const data::eggmanager& mgr, const Value& rec) {
             // A fatal failure here leaves only the lambda, which is enough to keep the next line
             // from using an empty pointer.
             ASSERT_TRUE(mgr.currentuser);
             EXPECT_EQ(rec["user"].table(), mgr.currentuser->data.table());
         },
         "\"user\" is a number"},
        {"store is a text", [](Value& r) { r.set("store", "s"); },
         [](const data::eggmanager& mgr, const Value& rec) {
             ASSERT_TRUE(mgr.currentstore);
             EXPECT_EQ(rec["store"].table(), mgr.currentstore->data.table());
         },
         "\"store\" is a string"},
        {"negative runs", [](Value& r) { r.set("runs", -3); },
         [](const data::eggmanager&, const Value& rec) { EXPECT_EQ(rec["runs"], Value(0)); }, "\"runs\""},
        {"runs beyond the cap", [](Value& r) { r.set("runs", 900); },
         [](const data::eggmanager&, const Value& rec) { EXPECT_EQ(rec["runs"], Value(500)); }, "\"runs\""},
        {"runs is a map", [](Value& r) { r.set("runs", tbl({{"a", 1}})); },
         [](const data::eggmanager&, const Value& rec) { EXPECT_EQ(rec["runs"], Value(0)); }, "\"runs\""},
        {"music out of range", [](Value& r) { r.set("music", 5); },
         [](const data::eggmanager&, const Value& rec) { EXPECT_EQ(rec["music"], Value(1)); }, "\"music\""},
        {"deviceid is a number", [](Value& r) { r.set("deviceid", 12); },
         [](const data::eggmanager&, const Value& rec) {
             // The number is not turned into text; an id of the full length takes its place.
             EXPECT_EQ(rec["deviceid"].str().size(), data::eggmanager::kDeviceIdLength);
         },
         "\"deviceid\""},
        {"version is a text", [](Value& r) { r.set("version", "v"); },
         [](const data::eggmanager&, const Value& rec) { EXPECT_EQ(rec["version"], Value(1000)); }, "\"version\""},
        {"a house record that is no map", [](Value& r) { r["houses"].set("hsOne", 3); },
         [](const data::eggmanager& mgr, const Value& rec) {
             // The bad entry gets no model and leaves the user's house list, but its raw value
             // stays in the record, so nothing stored is thrown away.
             EXPECT_FALSE(mgr.houses.count("hsOne"));
             EXPECT_EQ(rec["houses"]["hsOne"], Value(3));  // kept as it was
             for (const auto& id : ids(mgr.currentuser->data["houses"])) EXPECT_NE(id, "hsOne");
         },
         "Unable to load house! hsOne"},
        {"an egg id without a record", [](Value& r) { r["eggs"].set("eggA", Value()); },
         [](const data::eggmanager& mgr, const Value&) {
             EXPECT_FALSE(mgr.eggs.count("eggA"));
             // Unlike a house, an egg that cannot be loaded keeps its place in the user's list:
             // eggA is still named there although it has no model.
             EXPECT_EQ(ids(mgr.currentuser->data["eggs"]), (std::vector<std::string>{"eggA", "eggB"}));
         },
         "Unable to load egg! eggA"},
        {"the user's egg list is a number", [](Value& r) { r["user"].set("eggs", 4); },
         [](const data::eggmanager& mgr, const Value&) { EXPECT_TRUE(mgr.eggs.empty()); }, "stored eggs is a number"},
        {"a map in the user's house list", [](Value& r) { r["user"]["houses"].table()->append(tbl({{"x", 1}})); },
         [](const data::eggmanager& mgr, const Value&) {
             EXPECT_TRUE(mgr.houses.count("hsOne"));
             Value list = mgr.currentuser->data["houses"];
             // The appended map is the one entry that is no text. It is dropped and the proper ids
             // around it stay.
             for (size_t i = 1; i <= list.length(); ++i) EXPECT_TRUE(list[static_cast<int>(i)].isString());
         },
         "damaged entries of houses dropped"},
        {"a hatched egg of an unknown type",
         [](Value& r) { r["hatched"].set("hx", tbl({{"_id", "hx"}, {"eggtype", "dragonish"}})); },
         [](const data::eggmanager& mgr, const Value& rec) {
             // The hatched record itself is kept. Only the encyclopaedia entry is left out, so the
             // list of released eggs is empty.
             EXPECT_TRUE(rec["hatched"]["hx"].isTable());
             EXPECT_EQ(mgr.currentuser->data["encyc"]["releasedeggs"].length(), 0u);
         },
         "left out of the encyclopaedia"},
        {"extra keys stay as local settings", [](Value& r) { r.set("someday", tbl({{"x", 1}})); },
         [](const data::eggmanager& mgr, const Value&) { EXPECT_EQ(mgr.getLSItem("someday")["x"], Value(1)); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The save that ended the previous case left a shadow file, which would be read before the
        // new session.dat.
        std::filesystem::remove_all(root + "/docs");
        // Cleared so that the expected line has to come from this case and not from an earlier
        // one.
        lines.clear();
        Value rec = storedGame();
        // The damage is done before encryption, so the file itself decrypts and parses well and
        // only the shape of its content is wrong.
        c.damage(rec);
        writeSession(rec);
        auto& mgr = open();
        ASSERT_TRUE(record().isTable());
        ASSERT_TRUE(mgr.currentuser);
        ASSERT_TRUE(mgr.currentstore);
        c.check(mgr, record());
        if (*c.log) {
            EXPECT_TRUE(logged(c.log)) << c.log;
        }
        // A readable file with odd content is not a damaged file, so neither finding may be
        // raised. The vector is not cleared between cases and has to stay empty through them all.
        EXPECT_TRUE(findings.empty());
        mgr.saveAll();  // and it saves
        EXPECT_TRUE(readBack().isTable());
    }
}

TEST_F(RecordsTest, NoLogLineShowsAPlayersRecord) {
    writeSession(storedGame());
    auto& mgr = open();  // the fixture logs at the debug level
    mgr.saveAll();
    mgr.clearUserData();
    // clearUserData finishes from a timer; stepping on lets that part log its lines before they
    // are searched.
    step(2);
    // Without this check the loop below would pass on an empty log and prove nothing.
    ASSERT_FALSE(lines.empty());
    for (const auto& l : lines) {
        EXPECT_EQ(l.find(kSecret), std::string::npos) << l;
        EXPECT_EQ(l.find("device-0123456789"), std::string::npos) << l;
        // The quotes are part of the search: they match the key as it stands in a JSON dump, so a
        // line that merely mentions the word is allowed.
        EXPECT_EQ(l.find("\"nestara\""), std::string::npos) << l;
    }
}

}  // namespace
