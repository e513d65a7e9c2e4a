/*
 * Tests how a data table and its JSON mirror, a document with a version and the data, are brought
 * together. On a device the mirror flows into the table: shipped and downloaded data are merged
 * over it in place. In the simulator the table flows out: it is compared with the last mirror and
 * written beside the game's documents, one version higher, when something changed. The fixture's
 * helpers read that export back and clear the load state between exports. The last test covers the
 * comparison that decides whether two tables count as equal.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/value/json.h"
#include "game/util/data2json.h"
#include "utilfixture.h"

using namespace platform;
using utiltest::UtilFixture;

namespace {

struct MirrorTest : UtilFixture {
    // The simulator's export, in the developer's folder of the documents.
    std::string readExport(const std::string& rel = "data/tune.json") {
        // For a file that does not exist the text stays empty, which tests use to show that
        // nothing was exported.
        std::string s;
        platform::readFile(docs + "/mirrors/" + rel, s);
        return s;
    }
    Value mirrorOnDisk(const std::string& rel = "data/tune.json") {
        Value v;
        jsonDecode(readExport(rel), v);
        return v;
    }
    // The simulator exports anew each time it is asked, as a fresh start would.
    Value exportTable(const Value& table) {
        // Loaded modules and require sentinels are both dropped, or state from the previous call
        // would still be in use.
        modules().clearAllLoaded();
        util::resetRequireSentinels();
        return util::data2json(table, "data.tune");
    }
};

TEST_F(MirrorTest, OnADeviceTheMirrorIsMergedIntoTheTable) {
    putFile(res, "data/tune.json", jsonEncode(tbl({{"version", 1}, {"data", tbl({{"a", 2}, {"sub", tbl({{"x", 1}})}})}})));
    Value table = tbl({{"a", 1}, {"b", 5}, {"sub", tbl({{"y", 2}})}});
    Value out = util::data2json(table, "data.tune");
    // The same table comes back, so code that already holds it sees the merged values too.
    EXPECT_EQ(out.table(), table.table());
    EXPECT_EQ(table["a"].toNumber(), 2);
    EXPECT_EQ(table["b"].toNumber(), 5);
    // Nested tables are merged key by key: x arrives from the mirror while y, which only the table
    // has, stays.
    EXPECT_EQ(table["sub"]["x"].toNumber(), 1);
    EXPECT_EQ(table["sub"]["y"].toNumber(), 2);
}

TEST_F(MirrorTest, OnADeviceADownloadedMirrorWithAHigherVersionWins) {
    putFile(res, "data/tune.json", jsonEncode(tbl({{"version", 1}, {"data", tbl({{"a", 2}, {"c", 7}})}})));
    util::data2json(tbl({{"a", 1}}), "data.tune");  // the shipped mirror is loaded first
    putFile(docs, "data/tune.json", jsonEncode(tbl({{"version", 2}, {"data", tbl({{"a", 3}})}})));
    Value table = tbl({{"a", 1}, {"b", 5}});
    // Nothing is cleared between the two calls, so the new download has to be noticed although the
    // shipped mirror is already loaded.
    util::data2json(table, "data.tune");
    EXPECT_EQ(table["a"].toNumber(), 3);
    EXPECT_EQ(table["c"].toNumber(), 7);  // from the shipped mirror, merged with the download in place
    EXPECT_EQ(table["b"].toNumber(), 5);
}

TEST_F(MirrorTest, OnADeviceWithoutASourceTheMirrorsDataIsTheResult) {
    putFile(res, "data/tune.json", jsonEncode(tbl({{"version", 4}, {"data", tbl({{"a", 2}})}})));
    EXPECT_EQ(util::data2json(Value(), "data.tune")["a"].toNumber(), 2);
    // A text source is the name of a module to load; when that is not found the result is nil,
    // even though the mirror itself exists.
    EXPECT_TRUE(util::data2json(Value("data.nothing"), "data.tune").isNil());
}

// The version is the sign of a write: it stays at 1 for the same table and for a drift of 0.00009,
// then goes to 2 for a real change and to 3 for a removed key.
TEST_F(MirrorTest, TheSimulatorExportsOnlyWhatChanged) {
    setSimulator(true);
    Value t = tbl({{"speed", 1.5}, {"name", "egg"}, {"list", arr({1, 2})}});
    Value out = exportTable(t);
    EXPECT_EQ(out["speed"].toNumber(), 1.5);
    EXPECT_EQ(mirrorOnDisk()["version"].toNumber(), 1);
    std::string first = readExport();

    exportTable(t);  // no change: the file stays as it is
    EXPECT_EQ(readExport(), first);

    t.set("speed", 1.50009);  // within 0.0001
    exportTable(t);
    EXPECT_EQ(mirrorOnDisk()["version"].toNumber(), 1);

    t.set("speed", 1.6);
    exportTable(t);
    EXPECT_EQ(mirrorOnDisk()["version"].toNumber(), 2);
    EXPECT_EQ(mirrorOnDisk()["data"]["speed"].toNumber(), 1.6);

    t.set("name", Value());  // removed from the table, so from the mirror
    exportTable(t);
    EXPECT_EQ(mirrorOnDisk()["version"].toNumber(), 3);
    EXPECT_TRUE(mirrorOnDisk()["data"]["name"].isNil());
}

// A leading underscore marks a key as private. Functions and objects are left out as well, both in
// the file and in the table handed back.
TEST_F(MirrorTest, FunctionsObjectsAndPrivateKeysStayOut) {
    setSimulator(true);
    Value t = tbl({{"kept", 1}, {"_private", 2}, {"fn", fn([](const Args&) { return Value(); })},
                   {"obj", Value(std::make_shared<Object>())}});
    Value out = exportTable(t);
    Value data = mirrorOnDisk()["data"];
    EXPECT_EQ(data["kept"].toNumber(), 1);
    for (const char* k : {"_private", "fn", "obj"}) {
        EXPECT_TRUE(data[k].isNil()) << k;
        EXPECT_TRUE(out[k].isNil()) << k;
    }
}

// Callers have to use the returned value: on a device it is the table they passed, in the
// simulator a different table with equal content.
TEST_F(MirrorTest, TheSameCallGivesTheMirrorInTheSimulatorAndTheTableOnADevice) {
    putFile(res, "data/tune.json", jsonEncode(tbl({{"version", 1}, {"data", tbl({{"a", 1}})}})));
    Value t = tbl({{"a", 1}});
    EXPECT_EQ(util::data2json(t, "data.tune").table(), t.table());
    setSimulator(true);
    Value out = exportTable(t);
    EXPECT_NE(out.table(), t.table());
    EXPECT_EQ(out["a"].toNumber(), 1);
}

// The game never rewrites what it ships: the export leaves the resources as they are, counts on
// from the shipped version, and is never taken for a download by the loader afterwards.
TEST_F(MirrorTest, TheSimulatorExportsBesideTheResourcesNeverOverThem) {
    const std::string shipped = jsonEncode(tbl({{"version", 4}, {"data", tbl({{"a", 2}})}}), true);
    putFile(res, "data/tune.json", shipped);
    setSimulator(true);
    Value out = exportTable(tbl({{"a", 3}}));
    EXPECT_EQ(out["a"].toNumber(), 3);
    EXPECT_EQ(readRes("data/tune.json"), shipped);
    // No export exists yet, so counting starts from the shipped version: 4 + 1 = 5.
    EXPECT_EQ(mirrorOnDisk()["version"].toNumber(), 5);
    EXPECT_EQ(mirrorOnDisk()["data"]["a"].toNumber(), 3);
    EXPECT_FALSE(std::filesystem::exists(docs + "/data/tune.json")) << "where downloads are found";

    exportTable(tbl({{"a", 4}}));  // the next export counts on from the last one
    EXPECT_EQ(mirrorOnDisk()["version"].toNumber(), 6);

    // Back to a device with nothing loaded. The last export holds 4 and the shipped mirror 2, so
    // the value read tells which of them was used.
    setSimulator(false);
    modules().clearAllLoaded();
    util::resetRequireSentinels();
    Value table = tbl({{"a", 1}});
    util::data2json(table, "data.tune");
    EXPECT_EQ(table["a"].toNumber(), 2) << "a device still reads the shipped mirror";
}

// Tables that ship as their own mirror document (sprite-sheet tables, text tables) are loaded from
// it: exporting one into itself nested it in its own data, a cycle, and rewrote the sheet.
TEST_F(MirrorTest, ATableThatIsItsOwnMirrorIsLeftAlone) {
    struct Case {
        const char* what;
        Value doc;
    };
    // The text table has the outer shape of a mirror, version and data, and the sheet table has
    // neither; both must be recognized as their own document.
    const Case cases[] = {
        {"a sheet table", tbl({{"frames", arr({tbl({{"x", 2}, {"y", 2}})})}, {"sheetContentWidth", 64}})},
        {"a text table", tbl({{"version", 1}, {"data", tbl({{"data", tbl({{"HELLO", "Hello"}})}})}})},
    };
    setSimulator(true);
    for (const Case& c : cases) {
        const std::string text = jsonEncode(c.doc, true);
        putFile(res, "data/props/sheet.json", text);
        // Both cases use the same module name, so the first one's table must be forgotten before
        // the second is loaded.
        modules().clearAllLoaded();
        util::resetRequireSentinels();
        // Source and mirror carry the same name, which is what makes the table its own mirror.
        util::data2json(Value("data.props.sheet"), "data.props.sheet");
        EXPECT_EQ(readRes("data/props/sheet.json"), text) << c.what;
        EXPECT_TRUE(readExport("data/props/sheet.json").empty()) << c.what;
        Value loaded = util::require("data.props.sheet");
        ASSERT_TRUE(loaded.isTable()) << c.what;
        EXPECT_TRUE(util::mirrorEqual(loaded, c.doc)) << c.what << ": the loaded table is untouched";
    }
}

// Numbers may differ by up to about 0.0001: 1.00005 equals 1, 1.0002 does not. Inside a map false
// counts as a missing key, yet at the top nil and false remain different.
TEST(MirrorEqual, Rules) {
    struct Case {
        const char* what;
        Value a, b;
        bool equal;
    };
    Value num1 = Table::make();
    // A numeric key, to be matched with the text key "1", since JSON object keys are always text.
    num1.set(1, "x");
    const Case cases[] = {
        {"numbers close", 1.0, 1.00005, true},
        {"numbers apart", 1.0, 1.0002, false},
        {"kinds differ", 1, "1", false},
        {"strings", "a", "a", true},
        {"nil and false differ at the top", Value(), false, false},
        {"key as number or text", num1, tbl({{"1", "x"}}), true},
        {"false inside a map is missing", tbl({{"a", 1}, {"off", false}}), tbl({{"a", 1}}), true},
        {"a key more", tbl({{"a", 1}}), tbl({{"a", 1}, {"b", 2}}), false},
        {"nested", tbl({{"s", tbl({{"x", 1.00001}})}}), tbl({{"s", tbl({{"x", 1}})}}), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(util::mirrorEqual(c.a, c.b), c.equal) << c.what;
        // The comparison must not depend on the order of its arguments, which matters most where
        // one side lacks a key.
        EXPECT_EQ(util::mirrorEqual(c.b, c.a), c.equal) << c.what << " (swapped)";
    }
}

}  // namespace
