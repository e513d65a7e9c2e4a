// Visiting another player's house: the visited player's data shows in the user model and the
// manager's maps, but every save writes the player's own records, and leaving restores them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "game/addons/addonEggPrefs.h"
#include "game/data/manager/manager_fixture.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/value/json.h"

using namespace testmanager;
using data::models::modelEgg;
using platform::arr;
using platform::jsonDecode;
using platform::jsonEncode;

namespace {

// The two eggs sit in slots 2 and 4 and no basket list is given, so the "[2,4]" checked later has
// to come from the slots. B2EN extends the name of the egg in slot 2, while B4EN is shorter than
// the name in slot 4.
const char* kVisitResult = R"({
  "CV": 5, "UN": "Rowan", "EID": "E77", "AI": 4, "H": 12, "B2H": 3, "B4H": 1,
  "B2EN": "Pipsqueak the Brave", "B4EN": "Moss",
  "sharedData": {
    "_id": "OTHER", "activeHouse": 3, "goldenBaskets": [2, 5],
    "houses": {"Ab3x_": {"_id": "Ab3x_", "housetype": 1}, "hauntedQ1w2e": {"_id": "hauntedQ1w2e", "housetype": 3}},
    "eggs": [
      {"_id": "Eg1__", "name": "Pipsqueak", "slot": 2, "eggtype": 1},
      {"_id": "Eg2__", "name": "Mossy", "slot": 4, "eggtype": 1}
    ],
    "backyard": [{"template": 1, "critters": []}]
  }
})";

std::set<std::string> keysOf(const std::map<std::string, std::shared_ptr<modelEgg>>& eggs) {
    std::set<std::string> out;
    for (auto& [id, e] : eggs) out.insert(id);
    return out;
}

// SetUp leaves a player with one home egg, already saved, and the home lists noted before any
// visit. The tests compare both the live model and the session file with these notes, so they must
// be taken after createEgg and before visit().
struct VisitSaveTest : ManagerFixture {
    std::string homeEgg;
    std::vector<std::string> homeHouses, homeEggs;
    std::string homeGolden, homeBaskets;
    Value homeEggList;  // the user record's own egg list (by identity)
    void SetUp() override {
        ManagerFixture::SetUp();
        open();
        auto& user = *m->currentuser;
        std::string house = ids(user.data["houses"])[0];
        // The first house is only the fallback. The loop doesn't stop at a match, so with several
        // standard houses the last one listed is used.
        for (auto& h : ids(user.data["houses"]))
            if (m->houses.count(h) && m->houses[h]->data["housetype"] == Value("standard")) house = h;
        m->createEgg(tbl({{"houseid", house}, {"basketid", 1}, {"name", "Home"}}),
                     [&](const Value& id, const std::shared_ptr<data::models::modelBase>&, const Value&) {
                         homeEgg = id.toString();
                     });
        ASSERT_FALSE(homeEgg.empty());
        homeHouses = ids(user.data["houses"]);
        homeEggs = ids(user.data["eggs"]);
        homeEggList = user.data["eggs"];
        // JSON text freezes the contents at this moment, whereas a Value holding a table would
        // follow later changes to it.
        homeGolden = jsonEncode(user.data["goldenBaskets"]);
        homeBaskets = jsonEncode(user.data["baskets"]);
        m->saveAll();
    }
    // The returned Value shares the model's table, so a set() on it changes the user record
    // itself; TheVisitedFriendGetsItsHearts relies on that to put in its friends list.
    Value user() const { return m->currentuser->data; }
    void visit(const char* json = kVisitResult) { m->enterVisitMode(jsonDecode(json)); }
};

}  // namespace

TEST_F(VisitSaveTest, EnteringShowsTheVisitedPlayer) {
    visit();
    ASSERT_TRUE(m->isVisiting());
    EXPECT_EQ(keysOf(m->eggs), (std::set<std::string>{"Eg1__", "Eg2__"}));
    EXPECT_EQ(m->houses.size(), 2u);
    EXPECT_EQ(jsonEncode(user()["baskets"]), "[2,4]");
    EXPECT_EQ(jsonEncode(user()["goldenBaskets"]), "[2,5]");
    EXPECT_EQ(ids(user()["eggs"]), (std::vector<std::string>{"Eg1__", "Eg2__"}));
    EXPECT_EQ(m->currentuser->getHouseType(), "haunted");

    Value s = m->appsession;
    EXPECT_EQ(s["visitUN"], Value("Rowan"));
    EXPECT_EQ(s["visitEID"], Value("E77"));
    EXPECT_EQ(s["visitH"].toNumber(), 12);
    EXPECT_EQ(s["visitB2H"].toNumber(), 3);
    Value v = s["visiting"];
    EXPECT_EQ(v["tickleValue"].toNumber(), 0);
    EXPECT_EQ(jsonEncode(v.path("tickleGiftState.enchanted")), "[0,0,0,0,0,0]");
    EXPECT_TRUE(v["heartingEggs"].isTable());
    // The session remembers the home type while getHouseType() already answers for the visited
    // house.
    EXPECT_EQ(s.path("home.houseType"), Value("standard"));

    auto pip = m->eggs.at("Eg1__");
    // The snapshot's eggs carry none of these three fields, so entering the visit has to supply
    // them, with a tantrum that isn't ready and zero times.
    EXPECT_EQ(pip->data["isMultiplayer"], Value(false));
    EXPECT_EQ(jsonEncode(pip->data["tantrum"]), R"({"ready":false,"expiry":0})");
    EXPECT_EQ(jsonEncode(pip->data["request"]), R"({"lastTime":0,"expiry":0})");
}

TEST_F(VisitSaveTest, SavingDuringAVisitWritesTheHomeRecords) {
    visit();
    m->currentstore->dirty = true;
    m->saveAll(true);

    Value saved = readBack();
    ASSERT_TRUE(saved.isTable());
    EXPECT_EQ(ids(saved["user"]["eggs"]), homeEggs);
    EXPECT_EQ(ids(saved["user"]["houses"]), homeHouses);
    EXPECT_EQ(saved["user"]["houseType"], Value("standard"));
    EXPECT_EQ(jsonEncode(saved["user"]["goldenBaskets"]), homeGolden);
    EXPECT_EQ(jsonEncode(saved["user"]["baskets"]), homeBaskets);
    EXPECT_TRUE(saved["eggs"][homeEgg].isTable());
    // The user's id lists can be right while a visited record still slips into the file's egg or
    // house map, so the maps are checked on their own.
    for (const char* id : {"Eg1__", "Eg2__"}) EXPECT_TRUE(saved["eggs"][id].isNil()) << id;
    for (const char* id : {"Ab3x_", "hauntedQ1w2e"}) EXPECT_TRUE(saved["houses"][id].isNil()) << id;
    EXPECT_FALSE(m->currentstore->dirty) << "the store is the player's own";

    // After the save the visit goes on.
    EXPECT_EQ(keysOf(m->eggs), (std::set<std::string>{"Eg1__", "Eg2__"}));
    EXPECT_EQ(ids(user()["eggs"]), (std::vector<std::string>{"Eg1__", "Eg2__"}));
    EXPECT_EQ(m->currentuser->getHouseType(), "haunted");
}

TEST_F(VisitSaveTest, TheFramesEndDuringAVisitWritesThePlayersOwnChangesAndNothingOfTheVisit) {
    visit();
    auto& u = *m->currentuser;
    const double charms = u.data["charms"].toNumber(0);
    u.adjustCharms(tbl({{"charms", 7}}));
    ASSERT_EQ(u.data["charms"].toNumber(0), charms + 7);
    // No save is asked for here: the change made through adjustCharms has to reach the file by the
    // end of this one frame.
    platform::engine().stepFrame();

    Value saved = readBack();
    ASSERT_TRUE(saved.isTable());
    // The -1 fallback keeps a missing charms field from being read as a real amount.
    EXPECT_EQ(saved.path("user.charms").toNumber(-1), charms + 7) << "on disk at the frame's end";
    EXPECT_EQ(ids(saved["user"]["eggs"]), homeEggs);
    EXPECT_EQ(ids(saved["user"]["houses"]), homeHouses);
    EXPECT_EQ(saved["user"]["houseType"], Value("standard"));
    EXPECT_EQ(jsonEncode(saved["user"]["baskets"]), homeBaskets);
    EXPECT_EQ(jsonEncode(saved["user"]["goldenBaskets"]), homeGolden);
    for (const char* id : {"Eg1__", "Eg2__"}) EXPECT_TRUE(saved["eggs"][id].isNil()) << id;
    for (const char* id : {"Ab3x_", "hauntedQ1w2e"}) EXPECT_TRUE(saved["houses"][id].isNil()) << id;

    // The visit goes on as it was, and the swap itself marks nothing.
    EXPECT_EQ(keysOf(m->eggs), (std::set<std::string>{"Eg1__", "Eg2__"}));
    EXPECT_EQ(u.getHouseType(), "haunted");
    EXPECT_FALSE(u.dirty);
}

TEST_F(VisitSaveTest, LeavingRestoresEverything) {
    // Held across the visit so that the check below can tell the same model object from one
    // rebuilt under the same id.
    auto homeModel = m->eggs.at(homeEgg);
    visit();
    auto pip = m->eggs.at("Eg1__");
    m->appsession.set("visitMode", "friend");
    m->appsession.set("houseidx", 2);
    m->leaveVisitMode();

    EXPECT_FALSE(m->isVisiting());
    EXPECT_EQ(keysOf(m->eggs), (std::set<std::string>{homeEgg}));
    EXPECT_EQ(m->eggs.at(homeEgg), homeModel);
    EXPECT_EQ(user()["eggs"], homeEggList) << "the very list of the session record";
    EXPECT_EQ(ids(user()["houses"]), homeHouses);
    EXPECT_EQ(m->currentuser->getHouseType(), "standard");
    EXPECT_TRUE(pip->deleted);
    for (const char* key : {"visiting", "home", "visitMode", "houseidx"}) EXPECT_TRUE(m->appsession[key].isNil()) << key;

    m->saveAll();
    EXPECT_EQ(ids(readBack()["user"]["eggs"]), homeEggs);
    m->leaveVisitMode();  // no visit: nothing to do
    EXPECT_EQ(keysOf(m->eggs), (std::set<std::string>{homeEgg}));
}

// A second entry must not take the lists of the visit in progress for the player's own:
// home.eggnames still has to name the home eggs, or leaving would have the wrong lists to go back
// to.
TEST_F(VisitSaveTest, EnteringTwiceKeepsOneVisitAndTheHomeLists) {
    visit();
    auto first = m->eggs.at("Eg1__");
    visit();
    EXPECT_TRUE(first->deleted);
    EXPECT_EQ(keysOf(m->eggs), (std::set<std::string>{"Eg1__", "Eg2__"}));
    EXPECT_NE(m->eggs.at("Eg1__"), first);
    EXPECT_EQ(ids(m->appsession.path("home.eggnames")), homeEggs);
    m->leaveVisitMode();
    EXPECT_EQ(keysOf(m->eggs), (std::set<std::string>{homeEgg}));
    EXPECT_EQ(user()["eggs"], homeEggList);
}

// The longer name wins only if the egg's name is its beginning. "Pipsqueak" becomes "Pipsqueak the
// Brave", but "The Brave Pipsqueak" merely ends with it and leaves the name alone, as does a
// result without B2EN.
TEST_F(VisitSaveTest, ShortenedNamesAreRepairedFromTheResult) {
    struct Case {
        const char* name;
        const char* full;  // B2EN; nullptr for none
        const char* expect;
    } cases[] = {
        {"Pipsqueak", "Pipsqueak the Brave", "Pipsqueak the Brave"},
        {"Pipsqueak", "Pipsqueak", "Pipsqueak"},
        {"Pipsqueak", "The Brave Pipsqueak", "Pipsqueak"},
        {"Pipsqueak", nullptr, "Pipsqueak"},
    };
    for (const auto& c : cases) {
        Value r = jsonDecode(kVisitResult);
        r.set("B2EN", c.full ? Value(c.full) : Value());
        // Value lists count from 1, so this is Eg1__, the egg in slot 2 that B2EN speaks of.
        r["sharedData"]["eggs"][1].set("name", c.name);
        m->enterVisitMode(r);
        ASSERT_TRUE(m->eggs.count("Eg1__"));
        EXPECT_EQ(m->eggs.at("Eg1__")->data["name"].str(), c.expect) << (c.full ? c.full : "(none)");
    }
    m->leaveVisitMode();
}

TEST_F(VisitSaveTest, ResultsFromOutsideAreChecked) {
    // No snapshot: no visit, nothing moves.
    for (const char* bad : {R"({"UN": "x"})", R"({"sharedData": 5})", R"("text")"}) {
        // The three inputs lack sharedData, have a number in its place, or aren't a map at all;
        // each must leave the manager's egg map as it was.
        m->enterVisitMode(jsonDecode(bad));
        EXPECT_FALSE(m->isVisiting()) << bad;
        EXPECT_EQ(keysOf(m->eggs), (std::set<std::string>{homeEgg})) << bad;
    }
    // No user name, and one of the wrong kind: the visitor is "???".
    for (const char* un : {"", "null", "[1]", "\"\""}) {
        Value r = jsonDecode(kVisitResult);
        r.set("UN", std::string(un).empty() ? Value() : jsonDecode(un));
        m->enterVisitMode(r);
        EXPECT_EQ(m->appsession["visitUN"], Value("???")) << un;
    }
    m->leaveVisitMode();
}

// The friend is found by user name. Rowan's H goes from 1 to the result's 12 and D from 5 to the
// current wall time, while Ash keeps 1; the indices are 1 and 2 because Value lists count from 1.
TEST_F(VisitSaveTest, TheVisitedFriendGetsItsHearts) {
    Value friends = arr({tbl({{"UN", "Ash"}, {"H", 1}}), tbl({{"UN", "Rowan"}, {"H", 1}, {"D", 5}})});
    user().set("nestara", tbl({{"friends", friends}}));
    m->currentuser->dirty = false;
    platform::engine().clock.setWallSeconds(1900000000);
    visit();
    EXPECT_EQ(friends[1]["H"].toNumber(), 1);
    EXPECT_EQ(friends[2]["H"].toNumber(), 12);
    EXPECT_EQ(friends[2]["D"].toNumber(), 1900000000);
    EXPECT_TRUE(m->currentuser->dirty);
    m->leaveVisitMode();
}

TEST_F(VisitSaveTest, APlainCopyOnceLeavesTheNextSaveEncrypted) {
    // The save in SetUp may have left this shadow file; with it gone, finding it later would mean
    // that the plain copy wrote to the session's own file.
    std::filesystem::remove(doc("session.dattmp"));
    m->saveLocalSession(tbl({{"filename", "copy.dat"}, {"nocrypt", true}}));
    std::string plain;
    ASSERT_TRUE(platform::readFile(doc("copy.dattmp"), plain)) << "written through its shadow file";
    Value copy = jsonDecode(plain);
    ASSERT_TRUE(copy.isTable());
    EXPECT_EQ(ids(copy["user"]["eggs"]), homeEggs);
    EXPECT_FALSE(exists("session.dattmp"));

    // The file name and nocrypt hold for the one call: this save goes to the session file again,
    // encrypted.
    m->saveAll();
    std::string bytes;
    ASSERT_TRUE(platform::readFile(doc("session.dattmp"), bytes));
    // A record stored as plain JSON would start with a brace; readBack() then shows that the bytes
    // still decrypt.
    EXPECT_NE(bytes.substr(0, 1), "{");
    EXPECT_TRUE(readBack().isTable());
}

TEST_F(VisitSaveTest, AnEggThatDiedGoesToItsListAndItsRequestEnds) {
    auto egg = m->eggs.at(homeEgg);
    // With a request on the egg, moving it to the list must also announce the request's end, once,
    // with the egg's id.
    egg->data.set("request", tbl({{"name", "fdapple"}, {"kind", "food"}, {"expiry", 5}}));
    std::vector<std::string> ended;
    auto id = platform::runtime().addEventListener(addons::addonEggPrefs::kExpiredEvent, [&](const Value& e) {
        ended.push_back(e["eggid"].toString());
        return Value();
    });
    m->addEggToInactiveList(egg, "died");
    // The listener writes into the local "ended" by reference, so it has to go before the test
    // returns.
    platform::runtime().removeEventListener(id);
    // Compares the table pointers: the "died" list holds the egg's own data table, not a copy.
    EXPECT_EQ(record()["died"][homeEgg].table(), egg->data.table());
    EXPECT_TRUE(record()["hatched"][homeEgg].isNil());
    EXPECT_EQ(ended, std::vector<std::string>{homeEgg});
    m->addEggToInactiveList(egg, "lost");  // no such list
    EXPECT_TRUE(record()["lost"].isNil());
}

TEST_F(VisitSaveTest, APlainCopyNeverLeavesTheDocumentsFolder) {
    for (const char* name : {"../out.dat", "/tmp/out.dat", "a/../../out.dat", "..", "a\\..\\out.dat", "a/.."}) {
        m->saveLocalSession(tbl({{"filename", name}, {"nocrypt", true}}));
        // Saves go through a shadow file, so the name to look for is out.dattmp rather than
        // out.dat.
        EXPECT_FALSE(std::filesystem::exists(root + "/out.dattmp")) << name;
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/out.dattmp"));
    // A save folder inside the documents folder is fine, and the next save is the ordinary one.
    std::filesystem::create_directories(doc("cloud"));
    // The same call as in the loop, now with a name that stays inside. Its shadow file turns up in
    // the subfolder, which shows that a call with these options does write when the name allows
    // it.
    m->saveLocalSession(tbl({{"filename", "cloud/session.dat"}, {"nocrypt", true}}));
    EXPECT_TRUE(exists("cloud/session.dattmp"));
    m->saveAll();
    EXPECT_TRUE(readBack().isTable());
}
