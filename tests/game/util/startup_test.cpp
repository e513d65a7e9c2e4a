// The tuning table B with its downloaded overrides, and the generator's published sequence.
#include <gtest/gtest.h>

#include "framework/Lumarind/log_capture.h"
#include "framework/qvl1000/qvGlobals.h"
#include "game/addons/addonserverconfig.h"
#include "game/data/tuning/balancing.h"
#include "game/data/models/modelUser.h"
#include "game/data/models/modelOwner.h"
#include "game/util/data2json.h"
#include "game/util/datatable.h"
#include <filesystem>
#include <cctype>
#include <sstream>
#include <algorithm>
#include <cmath>
#include <limits>
#include "game/util/random.h"
#include "platform/value/json.h"
#include "utilfixture.h"

using platform::Value;

namespace {

// The mirror form is a version number beside a `data` record, and only the record becomes B. Its
// settings cover whole numbers, fractions, a boolean, a string, a record of records and a list, so
// the tests below can offer a value of another kind at several depths.
constexpr const char* kShipped = R"({"version": 3, "data": {
  "startHouseCoins": 1000, "startUserCoins": 0, "startUserCharms": 0, "stopBGAlpha": 0.706,
  "ENABLE_SPLASH_SCREEN": false, "rateUsURLiOS": "https://hatchwell.example/store/ios",
  "COUNTRY_CODE_SETTINGS": {"AU": {"ALT_SEASONS": true}, "DEFAULT": {"ALT_SEASONS": false}},
  "coinSubColor": [0.627, 0.098, 0.098]}})";

// Every test starts with kShipped as the resource table and adds its own override under docs when
// it needs one.
struct Tuning : utiltest::UtilFixture {
    void SetUp() override {
        UtilFixture::SetUp();
        putFile(res, "data/balancing.json", kShipped);
    }
    // Publishing leaves B in the models and the globals, and the default user is built from it, so
    // a test with 500 start coins would reach into later ones. B is emptied before the default is
    // reset, so that a default built afterwards cannot come from the old table.
    void TearDown() override {
        data::models::modelUser::B = Value();
        data::models::modelUser::resetClassDefault();
        qvl1000::resetGlobals();
        UtilFixture::TearDown();
    }
    // Each call decodes the text again, so a test may change its copy, as the override test does
    // with `expect`.
    Value shipped() {
        Value v;
        platform::jsonDecode(kShipped, v);
        return v["data"];
    }
};

// Without a file under docs, load returns the `data` record itself; the version number is not part
// of B.
TEST_F(Tuning, TheShippedTableAloneIsB) {
    Value b = data::balancing::load();
    EXPECT_TRUE(util::mirrorEqual(b, shipped()));
}

TEST_F(Tuning, ADocumentsOverrideChangesOnlyItsSettings) {
    // The override's version 1 is below the shipped 3 and still applies, so load does not prefer
    // the higher version. Records merge key by key: NZ is added beside AU and DEFAULT rather than
    // replacing them.
    putFile(docs, "data/balancing.json",
            R"({"version": 1, "data": {"startHouseCoins": 500, "COUNTRY_CODE_SETTINGS": {"NZ": {"ALT_SEASONS": true}}}})");
    Value b = data::balancing::load();
    // load only returns the table; publish hands it to the global B and to the models, which the
    // last three checks read.
    data::balancing::publish(b);
    EXPECT_EQ(b["startHouseCoins"], Value(500));
    EXPECT_EQ(b["COUNTRY_CODE_SETTINGS"]["NZ"]["ALT_SEASONS"], Value(true));
    EXPECT_EQ(b["COUNTRY_CODE_SETTINGS"]["AU"]["ALT_SEASONS"], Value(true));  // the rest of the record stays
    Value expect = shipped();
    expect.set("startHouseCoins", 500);
    // Indexing reaches the record inside `expect`, so NZ is added in place and the comparison
    // covers the whole merged table.
    expect["COUNTRY_CODE_SETTINGS"].set("NZ", platform::tbl({{"ALT_SEASONS", true}}));
    EXPECT_TRUE(util::mirrorEqual(b, expect));
    // What the models read is the same table: a new user starts with the house's 500 coins.
    EXPECT_EQ(qvl1000::global("B"), b);
    // The fallback 1000 equals the shipped value, so 500 can only come from the override.
    EXPECT_EQ(data::models::tuning("startHouseCoins", 1000), 500);
    EXPECT_EQ(data::models::modelUser::classDefault()["coins"], Value(500));
}

TEST_F(Tuning, ADamagedOverrideChangesNothingAndStartUpGoesOn) {
    struct Case {
        const char* name;
        const char* bytes;
    };
    // Each row misses the form in one place: the text ends before its braces close, the setting
    // stands outside `data`, the version is absent, or a list stands where a record belongs. One
    // such miss rejects the whole file, even where startHouseCoins itself is readable.
    const Case cases[] = {
        {"not JSON", R"({"version": 1, "data": {"startHouseCoins": 5)"},
        {"no data record", R"({"version": 1, "startHouseCoins": 5})"},
        {"no version", R"({"data": {"startHouseCoins": 5}})"},
        {"data is a list", R"({"version": 1, "data": [5]})"},
        {"not a record", R"([1, 2])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putFile(docs, "data/balancing.json", c.bytes);
        // A new capture for each row means the file name found below was logged by this row's load
        // and not by an earlier one.
        LogCapture log;
        Value b = data::balancing::load();
        EXPECT_TRUE(util::mirrorEqual(b, shipped()));
        bool named = false;
        for (const auto& l : log.lines) named = named || l.find("data/balancing.json") != std::string::npos;
        EXPECT_TRUE(named) << "the log names the ignored file";
    }
}

// Unlike a damaged file, a well-formed one is judged value by value: only the entries whose kind
// differs from the shipped one are dropped.
TEST_F(Tuning, AValueOfAnotherKindKeepsTheShippedValueAndIsLogged) {
    // The kind must match exactly: 1 is not taken for a boolean, nor 7 for the DEFAULT record. In
    // coinSubColor the first item becomes 1, the text "red" leaves the second at 0.098, and the
    // third, not given, stays as shipped.
    putFile(docs, "data/balancing.json", R"({"version": 2, "data": {
      "startHouseCoins": "lots", "stopBGAlpha": 0.5, "ENABLE_SPLASH_SCREEN": 1,
      "COUNTRY_CODE_SETTINGS": {"AU": {"ALT_SEASONS": "yes"}, "DEFAULT": 7}, "coinSubColor": [1, "red"], "newName": 4}})");
    LogCapture log;
    Value b = data::balancing::load();
    EXPECT_EQ(b["startHouseCoins"], Value(1000));
    EXPECT_EQ(b["ENABLE_SPLASH_SCREEN"], Value(false));
    EXPECT_EQ(b["stopBGAlpha"], Value(0.5));  // the good values of the same file apply
    EXPECT_EQ(b["newName"], Value(4));        // a download may add settings
    EXPECT_EQ(b["COUNTRY_CODE_SETTINGS"]["AU"]["ALT_SEASONS"], Value(true));
    EXPECT_TRUE(b["COUNTRY_CODE_SETTINGS"]["DEFAULT"].isTable());
    EXPECT_EQ(b["coinSubColor"][1], Value(1));
    EXPECT_EQ(b["coinSubColor"][2], Value(0.098));
    // A nested setting is logged by its dotted path and a list item by its position counted from
    // 1, hence coinSubColor.2 for "red".
    std::string all;
    for (const auto& l : log.lines) all += l + "\n";
    for (const char* name : {"startHouseCoins", "ENABLE_SPLASH_SCREEN", "COUNTRY_CODE_SETTINGS.AU.ALT_SEASONS",
                             "COUNTRY_CODE_SETTINGS.DEFAULT", "coinSubColor.2"})
        EXPECT_NE(all.find(name), std::string::npos) << name;
}

TEST_F(Tuning, AnEncipheredOverrideWinsOverAPlainOne) {
    // The enciphered file says version 4 and the plain one 9, yet 750 wins over 5: the kind of
    // file decides, not the version.
    Value over = platform::tbl({{"version", 4}, {"data", platform::tbl({{"startHouseCoins", 750}})}});
    auto bytes = util::writeEncryptedOverride(over, data::balancing::kMirrorName);
    // The bytes are dereferenced in the next line, so the test stops here if nothing was written.
    ASSERT_TRUE(bytes);
    putFile(docs, "data/balancing.pzd", *bytes);
    putFile(docs, "data/balancing.json", R"({"version": 9, "data": {"startHouseCoins": 5}})");
    EXPECT_EQ(data::balancing::load()["startHouseCoins"], Value(750));
    // A damaged enciphered file gives way to the plain one.
    putFile(docs, "data/balancing.pzd", bytes->substr(0, bytes->size() - 3));
    // The result is 5 and not the shipped 1000: a .pzd file cut by three bytes is passed over, and
    // the search goes on to the plain override beside it.
    EXPECT_EQ(data::balancing::load()["startHouseCoins"], Value(5));
}

// SetUp has already written the table, so it is removed again here. B is then an empty table and
// not nil, and each lookup in it falls to the reader's own fallback.
TEST_F(Tuning, WithoutTheShippedTableBIsEmptyAndLogged) {
    std::filesystem::remove(res + "/data/balancing.json");
    LogCapture log;
    Value b = data::balancing::load();
    EXPECT_TRUE(b.isTable());
    EXPECT_EQ(b.table()->size(), 0u);
    EXPECT_FALSE(log.lines.empty());
}

// The shipped mirror's `data` record (nil when it cannot be read).
Value shippedTuning() {
    std::string text;
    Value doc;
    // Reading and decoding failures both end in nil, because gtest's ASSERT macros need a function
    // that returns void; the callers assert isTable() instead.
    if (!platform::readFile(std::string(HW_SOURCE_ASSETS) + "/data/balancing.json", text) || !platform::jsonDecode(text, doc))
        return Value();
    return doc["data"];
}

// The shipped table keeps the mirror form and holds the values the game reads.
TEST(ShippedTuning, FormAndGivenValues) {
    // The raw text is read here, and not just the decoded record, because the order and layout of
    // the lines are checked as well.
    std::string text;
    ASSERT_TRUE(platform::readFile(std::string(HW_SOURCE_ASSETS) + "/data/balancing.json", text));
    Value doc;
    ASSERT_TRUE(platform::jsonDecode(text, doc));
    ASSERT_TRUE(doc["version"].isNumber());
    Value d = doc["data"];
    const std::pair<const char*, Value> given[] = {
        {"startHouseCoins", 1000}, {"startHouseCoinMultiplier", 1}, {"eggSaveFreq", 30000}, {"edgeBuffer", 8},
        {"stopBGAlpha", 0.706},    {"attrIconsDiv", 3200},          {"ENABLE_SPLASH_SCREEN", false},
        {"sleepEnergyRock", 9600}, {"foodhitdirty", -14400},        {"NESTARA_SEARCH_MAX_LENGTH", 30},
        {"ALREADY_CLEAN_MOD", 0.5}, {"SPARKLY_CLEAN_MOD", 0.25},    {"RECORDING_INDICATOR_SCALE", 0.5},
    };
    for (const auto& [k, v] : given) EXPECT_EQ(d[k], v) << k;
    EXPECT_EQ(d["REPORT_CARD_GRADES"].length(), 5u);
    // One key a line, in ASCII order.
    std::vector<std::string> keys;
    std::istringstream in(text);
    // A line such as `    "edgeBuffer": 8,` has four spaces and a quote, so the name starts at
    // column 5 and runs to the next quote. Keys of nested records are indented further, have a
    // space where the quote is expected, and are passed over.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("    \"", 0) == 0) keys.push_back(line.substr(5, line.find('"', 5) - 5));
    // Strings compare by byte, so capitals come before small letters: ENABLE_SPLASH_SCREEN stands
    // before attrIconsDiv.
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // A key written twice passes the order check, since equal neighbours count as sorted, but
    // decodes to one entry. The counts then differ, as they do when two keys share a line.
    EXPECT_EQ(keys.size(), d.table()->size());
}

// Every setting the game's code reads by a written-out name ships in the table, so none falls back
// unnoticed on the number beside it in the code.
TEST(ShippedTuning, EveryNameTheCodeReadsShips) {
    const Value d = shippedTuning();
    ASSERT_TRUE(d.isTable());
    // A call of tuning("NAME", ...), tuningValue("NAME") or B("NAME", ...), not part of a longer word.
    auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    size_t names = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(HW_SOURCE_DIR) + "/src/game")) {
        const auto ext = e.path().extension();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::string code;
        ASSERT_TRUE(platform::readFile(e.path().string(), code));
        // The opening bracket and quote belong to each pattern, so tuningValue("X") is not also
        // found as tuning("X") and no read is counted twice.
        for (const std::string call : {"tuning(\"", "tuningValue(\"", "B(\""}) {
            for (size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1)) {
                // The character before decides whether this is the whole name: in `subB("x")` the
                // B follows a letter and is skipped, while `data::models::tuning("x")` follows a
                // colon and counts. The `continue` still runs the loop's step, so the search moves
                // on.
                if (at > 0 && isWord(code[at - 1])) continue;
                const size_t from = at + call.size(), to = code.find('"', from);
                const std::string name = code.substr(from, to == std::string::npos ? 0 : to - from);
                // A literal with a space, dot or other sign in it is not the name of a setting,
                // and a quote without a partner gives an empty name.
                if (name.empty() || !std::all_of(name.begin(), name.end(), isWord)) continue;
                ++names;
                // Only nil counts as absent, so a setting shipped as 0 or false passes.
                EXPECT_FALSE(d[name.c_str()].isNil()) << name << " read in " << e.path().filename().string();
            }
        }
    }
    // If the readers were renamed, the search would find nothing and every check above would pass
    // without testing anything; the lower bound makes that fail.
    EXPECT_GT(names, 100u) << "the pattern still finds the readers";
}

// The values the online services leave to the project live in the shipped table (docs/online.md
// and docs/content.md note them), so a key lost from it cannot fall back unnoticed on a number in
// the code; the store pages for rating are addresses of ours.
TEST(ShippedTuning, TheOnlineServicesProjectValues) {
    const Value d = shippedTuning();
    ASSERT_TRUE(d.isTable());
    const std::pair<const char*, double> values[] = {
        {"NESTARA_TIMEOUT", 20},
        {"nestaraRefreshDelay", 300},
        {"REFERRAL_TIME_BETWEEN_SYNCS", 86400},
        {"NESTARA_SPELLS_TIME_BETWEEN_CHECKS", 300},
        {"GIVEAWAY_ID", 1},
        {"REFERRAL_REFERREE_REWARD", 5},
        {"REFERRAL_REFERRER_REWARD", 5},
        {"MP_SEND_EGG_DELAY", 3600},
        {"MULTIPLAYER_DELETE_DELAY", 60000},
        {"MULTIPLAYER_LOCK_UPDATE_TIMER", 60},
        {"LOCK_OVERRIDE_MULTIPLIER", 3},
        {"IMAGE_SAVE_MAX_SECONDS", 30},
        {"APPLE_WATCH_QUICK_FIX_FOOD_COST", 10},
        {"APPLE_WATCH_QUICK_FIX_MOOD_COST", 10},
        {"APPLE_WATCH_QUICK_FIX_ENERGY_COST", 15},
        {"APPLE_WATCH_QUICK_FIX_CLEAN_COST", 15},
        {"INTERNET_CONNECTION_CHECK_TIMER", 60000},
        {"READING_PERFECT_BONUS", 0},
        {"sweetSpotTimer", 60},
        {"AD_SERVICE_TIMEOUT", 30},
        {"CLOUDSAVE_UPLOAD_FREQUENCY", 300},
    };
    for (const auto& [k, v] : values) EXPECT_EQ(d[k], Value(v)) << k;
    // isString() is asserted before str() is read. The slash that ends the prefix matters: a
    // longer host name that merely begins the same way does not match.
    for (const char* k : {"rateUsURLAmazon", "rateUsURLiOS", "rateUsURLWinPhone", "rateUsURLSimulator"}) {
        ASSERT_TRUE(d[k].isString()) << k;
        EXPECT_EQ(d[k].str().rfind("https://hatchwell.example/", 0), 0u) << k;
    }
}

TEST(GameGenerator, PublishedSequenceFromStateOne) {
    util::installRandom();
    double tens[5], bytes[5];
    // Both lists come from the same draws scaled to different ranges. A first draw of about 0.513
    // gives 6 in 1..10 and 131 in 0..255.
    for (double& v : tens) v = util::random(10);
    EXPECT_EQ(std::vector<double>(tens, tens + 5), (std::vector<double>{6, 2, 5, 7, 1}));
    // Without seeding again, the second loop would go on with the sixth draw.
    util::randomseed(1);
    for (double& v : bytes) v = util::random(0, 255);
    EXPECT_EQ(std::vector<double>(bytes, bytes + 5), (std::vector<double>{131, 44, 114, 167, 23}));
    // There is no fixture here, so the test undoes installRandom itself.
    qvl1000::resetServices();
}

using WebServiceAddress = utiltest::UtilFixture;

// REMOTE takes the build's address only when every part of it is usable; anything else leaves the
// game offline rather than sending requests somewhere unexpected.
TEST_F(WebServiceAddress, OnlyAUsableAddressIsTaken) {
    struct Case {
        const char* file;  // nullptr: no settings file
        const char* base;
    };
    // The port is left out when it is the scheme's own (443 for https) and kept otherwise (8080).
    // A path gains a closing slash, and a host alone gets https and "/". One bad part empties the
    // whole address: another scheme, a slash in the host, a port above 65535, or a path without
    // its leading slash.
    const Case cases[] = {
        {R"({"scheme": "https", "host": "api.hatchwell.example", "port": 443, "path": "/v1/"})", "https://api.hatchwell.example/v1/"},
        {R"({"scheme": "http", "host": "localhost", "port": 8080, "path": "/v1"})", "http://localhost:8080/v1/"},
        {R"({"host": "api.hatchwell.example"})", "https://api.hatchwell.example/"},
        {R"({"scheme": "file", "host": "api.hatchwell.example"})", ""},
        {R"({"host": "evil.example/../x"})", ""},
        {R"({"host": "a.example", "port": 70000})", ""},
        {R"({"host": "a.example", "path": "v1"})", ""},
        {"not json", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        // The folder goes first so that the row without a file does not read the settings of the
        // row before it. remove_all accepts a folder that is not there, as on the first pass.
        std::filesystem::remove_all(res + "/config");
        if (c.file) putFile(res, "config/server.json", c.file);
        auto remote = addons::addonserverconfig::create();
        EXPECT_EQ(remote->baseUrl(), c.base) << (c.file ? c.file : "(none)");
    }
    putFile(res, "config/server.json", R"({"host": "api.hatchwell.example", "path": "/v1/"})");
    // The base ends with a slash and the path begins with one; the joined address keeps a single
    // slash.
    EXPECT_EQ(addons::addonserverconfig::create()->url("/users/42"), "https://api.hatchwell.example/v1/users/42");
}

// One call's address: the extension "json" unless named, a number named by its text, the port
// only when it is not the scheme's own, and nothing without a host.
TEST_F(WebServiceAddress, ACallsAddressNamesItsServiceAndExtension) {
    struct Case {
        const char* file;
        Value name;
        const char* ext;
        const char* want;
    };
    // The version becomes the number after "ws": 3 gives ws3, none gives ws1, and 1.5 also comes
    // out as ws1.
    const Case cases[] = {
        {R"({"host": "api.hatchwell.example"})", Value("users"), "", "https://api.hatchwell.example/ws1/users.json/"},
        {R"({"host": "api.hatchwell.example", "version": 3})", Value("users"), "xml", "https://api.hatchwell.example/ws3/users.xml/"},
        {R"({"scheme": "http", "host": "localhost", "port": 5000})", Value(42), "", "http://localhost:5000/ws1/42.json/"},
        {R"({"host": "api.hatchwell.example", "version": 1.5})", Value("a"), "", "https://api.hatchwell.example/ws1/a.json/"},
        {R"({"scheme": "file"})", Value("users"), "", ""},
    };
    for (const Case& c : cases) {
        putFile(res, "config/server.json", c.file);
        EXPECT_EQ(addons::addonserverconfig::create()->address(c.name, c.ext), c.want) << c.file;
    }
    // Only the boolean true switches DEBUG on; the number 1 does not.
    EXPECT_TRUE(addons::addonserverconfig::create(platform::tbl({{"debug", true}}))->DEBUG);
    EXPECT_FALSE(addons::addonserverconfig::create(platform::tbl({{"debug", 1}}))->DEBUG);
}

}  // namespace

// Both readings of B, the models' and the scenes', take the fallback for anything but a finite number.
TEST_F(Tuning, ANumberOfBIsTheFallbackUnlessItIsAFiniteNumber) {
    // The bad values are set on the loaded table before it is published, because JSON has no way
    // to write NaN or infinity.
    Value b = data::balancing::load();
    b.set("BAD_TEXT", "12");
    b.set("BAD_NAN", std::nan(""));
    b.set("BAD_INF", std::numeric_limits<double>::infinity());
    data::balancing::publish(b);
    struct Case {
        const char* key;
        double want;
    };
    // The fallback 7 differs from the shipped 1000, so each result shows whether the table or the
    // fallback was used. The text "12" is not converted to a number.
    for (const Case& c : {Case{"startHouseCoins", 1000}, Case{"BAD_TEXT", 7}, Case{"BAD_NAN", 7}, Case{"BAD_INF", 7},
                          Case{"NOT_THERE", 7}}) {
        // A NaN that slipped through would fail here too, since NaN equals nothing.
        EXPECT_EQ(data::balancing::number(c.key, 7), c.want) << c.key;
        EXPECT_EQ(data::models::tuning(c.key, 7), data::balancing::number(c.key, 7)) << c.key;
    }
}
