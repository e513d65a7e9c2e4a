// The visit result and the visited player's house snapshot, as the online world hands them over.

#include <gtest/gtest.h>

#include <string>

#include "game/data/items/dbmanager.h"
#include "game/data/models/user_fixture.h"
#include "game/data/nestara.h"
#include "game/data/socialData.h"
#include "platform/value/json.h"

using namespace platform;
namespace SD = data::socialData;
using testdata::kNow;

namespace {

struct SocialDataTest : testdata::UserFixture {};

// Counts the calls and leaves the visuals alone, so a test can tell how many eggs were handed over
// for the shift.
struct VisualsOwner : testdata::TestOwner {
    int fixes = 0;
    void fixPre1010Visuals(const Value&) override { ++fixes; }
};

// Sound and damaged entries side by side. Of the houses, "bad" has an id that would climb out of a
// folder and "odd" an unknown type. Of the eggs, the second is empty, Eg3__ has a slot beyond 6,
// Eg4__ an unknown type, and the last repeats the id Eg1__. That leaves two houses and two eggs.
// The egg list has exactly six entries, as many as are looked at.
const char* kSnapshot = R"({
  "_id": "OTHER", "activeHouse": 3, "goldenBaskets": [2, 2, 9, "x", 5],
  "houses": {"Ab3x_": {"_id": "Ab3x_", "housetype": 1}, "hauntedQ1w2e": {"_id": "hauntedQ1w2e", "housetype": 3},
             "bad": {"_id": "../up", "housetype": 1}, "odd": {"_id": "Zz9z_", "housetype": 42}},
  "eggs": [
    {"_id": "Eg1__", "name": "Pip", "slot": 2, "clean1": 100, "clean2": -5, "food": 2000, "mood": "lots", "energy": 300,
     "jealousy": 4, "hp": 9000, "status": "dead", "growthStage": 2, "growthLevel": 50, "eggtype": 2,
     "dirtspots": [{"id": 3, "x": 10, "y": 20, "rotation": 45, "tier": 2}, {"id": 1}],
     "person": [0.5, 0.25, 0, 0, 0.25, 0], "visuals": [[1001, 1, 2, 0, 1.5, true], [99, 0, 0, 0, 1]], "bodyTextureId": 2.7},
    {},
    {"_id": "Eg2__", "slot": 4, "eggtype": 1, "growthStage": 99},
    {"_id": "Eg3__", "slot": 7, "eggtype": 1},
    {"_id": "Eg4__", "slot": 5, "eggtype": 77},
    {"_id": "Eg1__", "slot": 6, "eggtype": 1}
  ],
  "backyard": [
    {"template": 3, "critters": [{"slot": 1, "type": 2, "perst": 2, "x": 5, "y": -3, "shiny": 1},
                                 {"slot": 2, "type": 0, "perst": 0, "x": 0, "y": 0, "shiny": false},
                                 {"slot": 3, "type": 5, "perst": 9, "x": 0, "y": 0, "shiny": true}]},
    {"template": "?", "critters": "none"}
  ]
})";

}  // namespace

TEST_F(SocialDataTest, TheVisitResultIsChecked) {
    EXPECT_TRUE(SD::checkVisitResult(Value("x")).isNil());
    // A table alone is not enough: without sharedData there is no house to show, so the whole
    // result is refused.
    EXPECT_TRUE(SD::checkVisitResult(tbl({{"UN", "pip"}})).isNil());
    EXPECT_TRUE(logged("WARN: socialData: a visit result without a house snapshot is refused"));

    std::string longName(200, 'n');
    Value r = SD::checkVisitResult(tbl({{"sharedData", tbl({{"activeHouse", 9}})},
                                        {"CV", "3"},
                                        {"UN", 1234},
                                        {"EID", "e-1"},
                                        {"AI", tbl()},
                                        {"H", 12},
                                        {"B2H", 4},
                                        {"B2EN", longName},
                                        {"B3EN", tbl()},
                                        {"password", "x"}}));
    ASSERT_TRUE(r.isTable());
    EXPECT_EQ(r["CV"].toNumber(), 3);
    EXPECT_EQ(r["UN"].str(), "1234");
    EXPECT_EQ(r["EID"].str(), "e-1");
    EXPECT_EQ(r["AI"].toNumber(), 0);
    EXPECT_EQ(r["H"].toNumber(), 12);
    EXPECT_EQ(r["B2H"].toNumber(), 4);
    // B1H was not sent and reads as 0, while the missing text B4EN stays nil below. A caller has
    // to expect nil for names but not for these numbers.
    EXPECT_EQ(r["B1H"].toNumber(), 0);
    EXPECT_EQ(r["B2EN"].str().size(), SD::kMaxTextLength);
    EXPECT_EQ(r["B3EN"].str(), "???");
    EXPECT_TRUE(r["B4EN"].isNil());
    EXPECT_TRUE(r["password"].isNil()) << "only the known fields";
    EXPECT_EQ(r.path("sharedData.activeHouse").toNumber(), 1);
    EXPECT_TRUE(logged("WARN: socialData: visit field AI is no number; 0 taken"));
    // A missing number field reads as 0, which is this state only as long as the constant stays 0.
    EXPECT_EQ(data::nestara::kTickleGiftStateNotGifted, 0);
}

TEST_F(SocialDataTest, ASnapshotBecomesHousesEggsAndABackyard) {
    auto m = SD::loadFromSnapshot(jsonDecode(kSnapshot), 5);
    // From [2, 2, 9, "x", 5] the repeated 2, the 9 that is no basket and the text are dropped; the
    // order of the rest is kept.
    EXPECT_EQ(jsonEncode(m.goldenBaskets), "[2,5]");

    ASSERT_EQ(m.houseModels.size(), 2u) << "houses without a usable id or type are left out";
    auto haunted = m.houseModels.at("hauntedQ1w2e");
    EXPECT_EQ(haunted->data["housetype"].str(), "haunted");
    // The house entry names no owner; the id comes from the top of the snapshot.
    EXPECT_EQ(haunted->data["user_id"].str(), "OTHER");
    EXPECT_EQ(haunted->data["state"].str(), "normal");
    EXPECT_EQ(haunted->data["title"].str(), "Haunted House");
    EXPECT_EQ(haunted->data["created"].toNumber(), kNow);
    // A visited house belongs to somebody else, so its model is marked to stay out of this
    // device's saved files.
    EXPECT_TRUE(haunted->noSave);
    EXPECT_EQ(m.houseModels.at("Ab3x_")->data["coinMultiplier"].toNumber(), 1);
    // The activeHouse of 3 is a house type and not a place in the map: it selects the house whose
    // housetype is 3.
    EXPECT_EQ(m.activeHouseId, "hauntedQ1w2e");

    ASSERT_EQ(m.eggModels.size(), 2u);
    auto pip = m.eggModels.at("Eg1__");
    // The first Eg1__ wins: slot 2 and the name "Pip" are its own, and the later entry with the
    // same id and slot 6 changes nothing.
    const Value& d = pip->data;
    EXPECT_TRUE(pip->noSave);
    EXPECT_TRUE(pip->loaded);
    EXPECT_TRUE(pip->hasBody());
    EXPECT_EQ(d["eggtype"].str(), "sprout");
    // An egg entry carries no house, so the egg is put into the active one.
    EXPECT_EQ(d["house_id"].str(), "hauntedQ1w2e");
    EXPECT_EQ(d["name"].str(), "Pip");
    EXPECT_EQ(d["slot"].toNumber(), 2);
    EXPECT_EQ(d["status"].str(), "idle") << "whatever it was";
    EXPECT_EQ(d["clean1"].toNumber(), 100);
    EXPECT_EQ(d["clean2"].toNumber(), 10000) << "a negative value keeps the default";
    // The text "lots" is no number, so mood keeps its default just as the negative clean2 does.
    EXPECT_EQ(d["mood"].toNumber(), 10000);
    EXPECT_EQ(d["food"].toNumber(), 2000);
    EXPECT_EQ(d["growthStage"].toNumber(), 2);
    // The fraction is cut off and not rounded: 2.7 gives 2.
    EXPECT_EQ(d["bodyTextureId"].toNumber(), 2);
    EXPECT_EQ(d.path("timeout.expiry").toNumber(), 0);
    // The time of loading is taken as the last update, since the snapshot carries none.
    EXPECT_EQ(d["foodupdate"].toNumber(), kNow);
    // A dirt spot becomes a plain list: id, x, y, rotation, two zeros, tier. Fields missing from
    // the second spot read as 0, and places without a spot are filled with zeros, so the fourth
    // can be read although only two were sent.
    EXPECT_EQ(jsonEncode(d["dirts"][1]), "[3,10,20,45,0,0,2]");
    EXPECT_EQ(jsonEncode(d["dirts"][2]), "[1,0,0,0,0,0,0]");
    EXPECT_EQ(jsonEncode(d["dirts"][4]), "[0,0,0,0,0,0,0]");
    // The six numbers are matched by place: normal, cute, dark, nerdy, pretty, athletic. The
    // second 0.25 stands fifth and so belongs to pretty.
    EXPECT_EQ(d.path("person.normal").toNumber(), 0.5);
    EXPECT_EQ(d.path("person.cute").toNumber(), 0.25);
    EXPECT_EQ(d.path("person.pretty").toNumber(), 0.25);
    EXPECT_EQ(jsonEncode(d["visuals"]), R"([["htpartyhat",1,2,0,1.5,true]])") << "unknown clothing numbers are dropped";
    auto plain = m.eggModels.at("Eg2__");
    EXPECT_EQ(plain->data["name"].str(), "???");
    // A growthStage of 99 is out of range and falls back to 1.
    EXPECT_EQ(plain->data["growthStage"].toNumber(), 1);

    ASSERT_EQ(m.backyard.length(), 2u);
    Value yard1 = m.backyard[1];
    EXPECT_EQ(yard1["template"].toNumber(), 3);
    ASSERT_EQ(yard1["critters"].length(), 2u) << "an empty slot is skipped";
    Value c = yard1["critters"][1];
    // The id is put together from the egg type and the personality: type 2 is "sprout" and perst 2
    // is "cute".
    EXPECT_EQ(c["id"].str(), "sproutcute");
    EXPECT_EQ(c["yard"].toNumber(), 1);
    EXPECT_EQ(c["slot"].toNumber(), 1);
    EXPECT_EQ(c.path("offset.x").toNumber(), 5);
    EXPECT_EQ(c.path("offset.y").toNumber(), -3);
    // The wire may carry 1 or true; the model holds a real boolean either way.
    EXPECT_EQ(c["shiny"], Value(true));
    EXPECT_EQ(c["rewarded"], Value(true));
    EXPECT_EQ(c["egg_id"].toNumber(), 1);
    EXPECT_EQ(yard1["critters"][2]["id"].str(), "shadownormal") << "an unknown personality reads as normal";
    // The egg_id counts the critters that were kept. The one in slot 3 comes second, because type
    // 0 in slot 2 marks an empty slot.
    EXPECT_EQ(yard1["critters"][2]["egg_id"].toNumber(), 2);
    EXPECT_EQ(m.backyard[2]["template"].toNumber(), 2) << "a yard without a template gets one of its parity";
    EXPECT_EQ(m.backyard[2]["critters"].length(), 0u);
}

TEST_F(SocialDataTest, OldSnapshotsAndDamagedOnes) {
    auto o = std::make_shared<VisualsOwner>();
    data::models::setOwner(o);
    SD::loadFromSnapshot(jsonDecode(kSnapshot), 2);
    // Two calls match the two eggs that become models. Eg2__ is handed over although its entry has
    // no visuals.
    EXPECT_EQ(o->fixes, 2) << "the clothes of a version below 3 are shifted, egg by egg";
    SD::loadFromSnapshot(jsonDecode(kSnapshot), 3);
    EXPECT_EQ(o->fixes, 2);
    // Puts the fixture's own owner back before the damaged snapshots are loaded, as the owner is
    // shared by all models.
    data::models::setOwner(owner);

    // Covers a bare number, an empty list, the wrong type in each field, and a sound egg in tenth
    // place, behind the six that are looked at.
    for (const char* json : {"7", "[]", R"({"houses":5,"eggs":"x","backyard":{"a":1},"goldenBaskets":3})",
                             R"({"eggs":[1,2,3,4,5,6,7,8,9,{"_id":"Late_","slot":1,"eggtype":1}]})"}) {
        SCOPED_TRACE(json);
        auto m = SD::loadFromSnapshot(jsonDecode(json), 5);
        EXPECT_TRUE(m.houseModels.empty());
        EXPECT_TRUE(m.eggModels.empty()) << "only the six baskets are looked at";
        // The lists are tables even when nothing could be read, so a caller can walk them without
        // a nil check.
        EXPECT_TRUE(m.goldenBaskets.isTable());
        EXPECT_TRUE(m.backyard.isTable());
    }
}

TEST_F(SocialDataTest, WornClothesTravelAsTheirClothingNumbersAndComeBackAsIds) {
    auto db = comps::dbmanager::instance();
    // Starts with the clothes unloaded; otherwise the isLoaded check below would tell nothing
    // about what the look-up itself left behind.
    db->unload("clothes");
    Value worn = jsonDecode(R"([["htpartyhat", 3, -4, 10, 1.2, true], ["iNormal", 0, 0, 0, 1], ["no_such_hat", 0, 0, 0, 1], 7,
                                 [1002, 0, 0, 0, 1]])");
    // The look-up has to build new entries. Writing 1001 over "htpartyhat" in place would change
    // the clothes of the egg that is still being worn and saved here.
    Value sent = SD::visualsForSnapshot(worn);
    EXPECT_EQ(jsonEncode(sent), R"([[1001,3,-4,10,1.2,true],[1,0,0,0,1],[1002,0,0,0,1]])")
        << "ids become numbers; one without a number and a broken entry are left out; a number stays";
    EXPECT_FALSE(db->isLoaded("clothes")) << "loaded only for the look-up";
    EXPECT_EQ(jsonEncode(worn[1]), R"(["htpartyhat",3,-4,10,1.2,true])") << "the egg's own entries are untouched";
    // The world's copy comes back as the ids that were worn.
    Value snap = jsonDecode(R"({"_id": "OTHER", "activeHouse": 1, "houses": {"Ab3x_": {"_id": "Ab3x_", "housetype": 1}},
                                "eggs": [{"_id": "Eg1__", "slot": 1, "eggtype": 1}]})");
    // Feeds the sent list back unchanged. The 1002 that went in as a number comes back as
    // "hrcurlywig", since loading turns every known number into its id.
    snap["eggs"][1].set("visuals", sent);
    auto m = SD::loadFromSnapshot(snap, 5);
    ASSERT_EQ(m.eggModels.count("Eg1__"), 1u);
    EXPECT_EQ(jsonEncode(m.eggModels.at("Eg1__")->data["visuals"]),
              R"([["htpartyhat",3,-4,10,1.2,true],["iNormal",0,0,0,1],["hrcurlywig",0,0,0,1]])");
}

// The shared egg goes to the online world in its wire form, never as the whole saved record.
TEST_F(SocialDataTest, ASharedEggTravelsAsItsSnapshot) {
    auto egg = data::models::modelEgg::create(tbl({{"new", true}, {"noSave", true}, {"_id", "Mp1__"}, {"basket_id", 3}}));
    const Value& d = egg->data;
    // Takes the time from the clock of the models, so the differences checked below come out
    // exact.
    const double now = data::models::modelBase::now();
    d.set("eggtype", "circuit");
    d.set("name", "Bolt");
    d.set("slot", 3);
    d.set("owners", jsonDecode(R"(["ann", "bob"])"));
    d.set("person", tbl({{"normal", 0.5}, {"cute", 0.25}, {"athletic", 0.25}}));
    d.set("basePref", tbl({{"like", tbl({{"fruit", true}})}, {"dislike", tbl({{"meat", true}})}, {"indifferent", tbl()}}));
    // The first entry is short and gets 0 and 1 for its last two values. The second names who put
    // it on and in which house: "bob" is second among the owners and "haunted" is house type 3, so
    // it ends in 2, 3.
    d.set("visuals", jsonDecode(R"([["htpartyhat", 3, -4], ["htpartyhat", 0, 0, 5, 2, true, "bob", "haunted"], ["no_such_hat"]])"));
    d.set("sickness", "flu");
    d.set("sicknessTime", now - 600);
    d.set("timeout", tbl({{"expiry", now + 90}}));
    d.set("inLimbo", Value());
    Value s = SD::createMultiplayerSnapshot(*egg);
    EXPECT_EQ(s["_id"], Value("Mp1__"));
    EXPECT_EQ(s["eggtype"], Value("circuit"));
    EXPECT_EQ(s["typeicon"], Value(11));
    EXPECT_EQ(s["slot"], Value(3));
    EXPECT_EQ(jsonEncode(s["owners"]), R"(["ann","bob"])");
    EXPECT_EQ(jsonEncode(s["person"]), "[0.5,0.25,0,0,0,0.25]") << "normal, cute, dark, nerdy, pretty, athletic";
    EXPECT_EQ(jsonEncode(s["visuals"]), R"([[1001,3,-4,0,1],[1001,0,0,5,2,true,2,3]])")
        << "defaults filled; the putter's place among the owners and the house type's number; an unknown item left out";
    EXPECT_EQ(s["sickness"], Value("flu"));
    // Times travel as spans and not as clock readings: 600 seconds since the sickness began and 90
    // until the time-out ends. The receiving device can then use its own clock.
    EXPECT_EQ(s["sicknessTime"], Value(600));
    EXPECT_EQ(s["timeout"], Value(90));
    // The nil set above travels as false, and a field that was not set, such as the one below, as
    // empty text.
    EXPECT_EQ(s["inLimbo"], Value(false));
    EXPECT_EQ(s["lifeDeathRequest_name"], Value(""));
    EXPECT_EQ(jsonEncode(s["basePref"]["like"]), R"({"fruit":true})");
    for (const char* local : {"request", "house_id", "dirts", "updated", "foodupdate", "MultiEggFeed"})
        EXPECT_TRUE(s[local].isNil()) << local << " stays on this device";
    // Healthy, no time-out: "none", 1 and 0.
    d.set("sickness", "none");
    // The time-out ended a second ago, which has to give 0 and not -1. The record still holds the
    // old sicknessTime, so the 1 expected below comes from "none" and not from the 600 seconds.
    d.set("timeout", tbl({{"expiry", now - 1}}));
    s = SD::createMultiplayerSnapshot(*egg);
    EXPECT_EQ(s["sickness"], Value("none"));
    EXPECT_EQ(s["sicknessTime"], Value(1));
    EXPECT_EQ(s["timeout"], Value(0));
}
