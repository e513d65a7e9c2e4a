/*
 * Exercises the egg model against fixed numbers: creating a record, loading and upgrading stored
 * ones, repairing bad fields, catching stats up over time, growth, clothing, watching and
 * deletion. Each test makes an egg through the fixture or modelEgg::create, lets loading normalise
 * the record, then compares egg->data with hand-worked values. Time is read against kNow, and
 * setWall or step move it where a test needs that. The user, the manager, the engine and the
 * captured log lines come from the fixture, while growth and sleep rates are read from
 * modelUser::B, which a test fills before the calls that depend on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/items/dbmanager.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/egg_fixture.h"
#include "platform/value/json.h"

using namespace platform;
using data::models::modelEgg;
using data::models::modelUser;
using testdata::kNow;

namespace {

// Adds record building, visual lookup and event counting to the shared fixture. The counters live
// as long as the test object, so an index from events() stays valid until the test ends.
struct ModelEggTest : eggtest::EggFixture {
    // A stored record of the current version, as a session file holds one.
    Value storedRecord(const std::string& id = "E1") {
        // Starting from a copy of the default keeps the class default clean while tests damage the
        // record. Both jealousy levels are set to non-zero values because a level of 0 makes
        // loading draw a new one, which would add chance to unrelated tests.
        Value rec = modelEgg::getCopyOfDefault();
        rec.set("_id", id);
        rec.set("status", "idle");
        rec.set("adopted", kNow - 86400);
        rec.set("jealousRequestLevel", 1400);
        rec.set("jealousTantrumLevel", 1441);
        return rec;
    }
    // Reads the item id from position 1 of each visual entry. Script-style lists count from 1,
    // hence the loop bounds.
    std::vector<std::string> visualIds(const modelEgg& egg) {
        std::vector<std::string> out;
        Value v = egg.data["visuals"];
        for (size_t i = 1; i <= v.length(); ++i) out.push_back(v[static_cast<int>(i)][1].str());
        return out;
    }
    // Registers a counting listener and returns its index in counters, not the count itself. Read
    // the count later with *counters[index]; a second call for the same name gives a separate
    // counter that starts at 0.
    int events(const std::string& name) {
        // The count is shared between the listener and the fixture because the listener is stored
        // in the runtime and may outlive this call; a captured reference to a local would dangle.
        auto count = std::make_shared<int>(0);
        runtime().addEventListener(name, [count](const Value&) {
            ++*count;
            return Value();
        });
        counters.push_back(count);
        return static_cast<int>(counters.size()) - 1;
    }
    std::vector<std::shared_ptr<int>> counters;
};

}  // namespace

TEST_F(ModelEggTest, NewEggRecord) {
    // With "new" set, the record is filled during create, so no load call follows. The basket
    // number ends up in the slot field, overriding the default slot of 1.
    auto egg = modelEgg::create(tbl({{"new", true}, {"_id", "E9"}, {"user_id", "U1"}, {"house_id", "H1"}, {"basket_id", 3}}));
    const Value& d = egg->data;
    EXPECT_EQ(egg->name, "Egg Model");
    EXPECT_EQ(egg->modelname, "egg");
    EXPECT_TRUE(egg->loaded);
    EXPECT_EQ(d["_id"].str(), "E9");
    EXPECT_EQ(d["version"].toNumber(), 1010);
    EXPECT_EQ(d["user_id"].str(), "U1");
    EXPECT_EQ(d["house_id"].str(), "H1");
    EXPECT_EQ(d["slot"].toNumber(), 3);
    EXPECT_EQ(d["status"].str(), "created");
    EXPECT_EQ(d["name"].str(), "Mr. Doe");
    EXPECT_EQ(d["created"].toNumber(), kNow);
    // Every decay timer must start at the creation time; one left at 0 would make the first
    // catch-up cover all time since the epoch. The two sleep fields checked next stay at 0 because
    // the egg has not slept.
    for (const char* k : {"foodupdate", "moodupdate", "cleanupdate", "energyupdate", "jealousyupdate", "feralupdate",
                          "deathupdate", "sweettick"})
        EXPECT_EQ(d[k].toNumber(), kNow) << k;
    EXPECT_EQ(d["sleepupdate"].toNumber(), 0);
    EXPECT_EQ(d["sleepstart"].toNumber(), 0);
    EXPECT_EQ(d.path("person.normal").toNumber(), 1);
    EXPECT_EQ(d["eyeRightScale"].toNumber(), 1.15);
    EXPECT_EQ(d["grades"].length(), 1u);
    EXPECT_TRUE(egg->hasBody());
    EXPECT_EQ(egg->bodydata["maxhp"].toNumber(), 10000);
    EXPECT_TRUE(egg->session.isTable());
    // The class default is untouched by the egg's stamps.
    EXPECT_EQ(modelEgg::classDefault()["foodupdate"].toNumber(), 0);
    EXPECT_EQ(modelEgg::classDefault()["slot"].toNumber(), 1);
}

TEST_F(ModelEggTest, GivenDefaultIsCopied) {
    Value def = modelEgg::getCopyOfDefault();
    def.set("eggtype", "sprout");
    def.set("name", "Pip");
    // Here the record is only built by loadFromTable, unlike with "new", so the call below must
    // succeed before the fields are read.
    auto egg = modelEgg::create(tbl({{"ornew", true}, {"_id", "E2"}, {"default", def}}));
    ASSERT_TRUE(egg->loadFromTable());
    // Changing the table after the load shows that the egg holds its own copy; a shared table
    // would make getName return "Changed".
    def.set("name", "Changed");
    EXPECT_EQ(egg->getName(), "Pip");
    EXPECT_EQ(egg->getEggtype(), "sprout");
    EXPECT_EQ(egg->bodydata["iconid"].toNumber(), 2);
    EXPECT_EQ(egg->data["slot"].toNumber(), 1);
}

TEST_F(ModelEggTest, TutorialBodyMarksTheSession) {
    auto egg = newEgg("T1", "tutorial");
    // The marker sits inside the record's own session table, which is part of data, and not in the
    // egg's separate session member.
    EXPECT_EQ(egg->data.path("session.tutorial"), Value(true));
    EXPECT_EQ(egg->bodydata["hatchtime"].toNumber(), 1800);
}

// Loads a version 1008 record and checks three effects of the upgrade: old fields are renamed,
// reset or removed, report-card rows are built from the old totals, and the egg is marked dirty so
// that the result gets written.
TEST_F(ModelEggTest, OldRecordIsUpgraded) {
    // The user name matches the "me" key of gradeData below, so the old grade data belongs to the
    // local player.
    user->data.path("nestara").set("userName", "me");
    // Only the number of rows matters here: five empty tables give the five checkpoints used in
    // the grade arithmetic.
    modelUser::B = tbl({{"REPORT_CARD_GRADES", arr({tbl(), tbl(), tbl(), tbl(), tbl()})}});
    Value rec = storedRecord("E1");
    rec.set("version", 1008);
    rec.set("status", "hatched");
    rec.set("sickness", "Polkapox");
    rec.set("sicknessCheckTime", 5);
    rec.set("inLimbo", true);
    // These totals feed the grade rows as shares of the time with the player: 500 / 1000 = 0.5 for
    // health and 50 / 1000 = 0.05 for cleanliness. The second lies below the floor of 0.1, so the
    // floor is what counts.
    rec.set("timeWithPlayer", 1000);
    rec.set("meterGreenTime", 500);
    rec.set("cleanGreenTime", 50);
    rec.set("sickCount", 2);
    rec.set("gradeData", tbl({{"me", tbl()}}));
    // The default record already has grade tables, so they are removed to make the upgrade build
    // them from the old totals.
    rec.set("grades", Value());
    auto egg = loadEgg("E1", rec);
    const Value& d = egg->data;
    EXPECT_TRUE(egg->dirty);
    EXPECT_EQ(d["version"].toNumber(), 1010);
    EXPECT_EQ(d["sickness"].str(), "polkapox");
    for (const char* k : {"sicknessCheckTime", "gradeData", "timeWithPlayer", "meterGreenTime", "cleanGreenTime",
                          "sickCount"})
        EXPECT_TRUE(d[k].isNil()) << k;
    // The old record has no send or take times, so both are stamped with the load time.
    EXPECT_EQ(d["sendEggTime"].toNumber(), kNow);
    EXPECT_EQ(d["takeEggTime"].toNumber(), kNow);
    EXPECT_EQ(d["inLimbo"], Value(false));
    EXPECT_EQ(d["v1010FixNeeded"], Value(true));
    // N = 5 grade rows: health ceil(0.5 * 5) = 3, clean ceil(max(0.05, 0.1) * 5) = 1.
    Value g = d["grades"][1];
    ASSERT_TRUE(g.isTable());
    EXPECT_EQ(g["checkpoints"].toNumber(), 5);
    EXPECT_EQ(g["food"][1].toNumber(), 3);
    EXPECT_EQ(g["clean"][1].toNumber(), 1);
    EXPECT_EQ(g["sick"].toNumber(), 2);
    EXPECT_EQ(g["feral"].toNumber(), 0);
    EXPECT_TRUE(logged("Upgrading egg data from version 1008 to 1010."));
}

// The standard body's tantrum level stays out of reach (its baseline is its cap); a level stored
// above the cap of a type whose own levels lie within it, drawn from an older table, is drawn again.
TEST_F(ModelEggTest, AnUnreachableTantrumLevelIsDrawnAgainWhereTheBodyReachesIt) {
    struct Case {
        const char* type;
        double stored, lowest, highest;
    };
    // Each row gives a stored level and the range it may load as. A single-value range means the
    // result is fixed: ember keeps 1000 because that level is within reach, while 0 and 1441 are
    // both drawn again from 1361 to 1400.
    const Case cases[] = {{"normal", 1441, 1441, 1441},
                          {"normal", 0, 1441, 1441},
                          {"ember", 1441, 1361, 1400},
                          {"ember", 0, 1361, 1400},
                          {"ember", 1000, 1000, 1000},
                          {"fossil", 1441, 1411, 1440}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string id = "T" + std::to_string(++n);
        Value rec = storedRecord(id);
        rec.set("eggtype", c.type);
        rec.set("jealousTantrumLevel", c.stored);
        auto egg = loadEgg(id, rec);
        const double level = egg->data["jealousTantrumLevel"].toNumber();
        EXPECT_GE(level, c.lowest) << c.type << " " << c.stored;
        EXPECT_LE(level, c.highest) << c.type << " " << c.stored;
        // A stored level drawn again is written with its frame; a first draw is the new record's own.
        EXPECT_EQ(egg->dirty, c.stored > 1440 && std::string(c.type) != "normal") << c.type << " " << c.stored;
    }
}

// Filling gaps in a current record must not mark it dirty, otherwise loading alone would cause a
// write. The record therefore mixes zeroed levels, missing fields and a zero growth time, and the
// dirty flag has to stay false.
TEST_F(ModelEggTest, CurrentRecordLoadsClean) {
    Value rec = storedRecord("E1");
    rec.set("jealousRequestLevel", 0);
    rec.set("jealousTantrumLevel", 0);
    rec.set("booksRead", Value());   // a missing field is filled
    rec.set("lastGrowthTime", 0);
    // The missing lastGrowthActiveTime is taken from this value, so growth measured in active time
    // starts from the present total of 77 and not from 0.
    rec.set("activeTime", 77);
    rec.set("lastGrowthActiveTime", Value());
    rec.path("request").set("count", Value());
    auto egg = loadEgg("E1", rec);
    const Value& d = egg->data;
    EXPECT_FALSE(egg->dirty);
    double req = d["jealousRequestLevel"].toNumber();
    // The request level is drawn at random, so only its bounds can be checked.
    EXPECT_GE(req, 1371);
    EXPECT_LE(req, 1430);
    EXPECT_EQ(d["jealousTantrumLevel"].toNumber(), 1441);  // variance 0: baseline + 1
    EXPECT_TRUE(d["booksRead"].isTable());
    EXPECT_EQ(d["lastGrowthTime"].toNumber(), kNow);
    EXPECT_EQ(d["lastGrowthActiveTime"].toNumber(), 77);
    EXPECT_EQ(d.path("request.count").toNumber(), 0);
    EXPECT_EQ(d.path("request.noTriggers"), Value(true));
}

TEST_F(ModelEggTest, RecordWithoutVersion) {
    // With report-card tables and no older fields it is read as current; without them as old.
    Value current = storedRecord("E1");
    current.set("version", Value());
    auto a = loadEgg("E1", current);
    EXPECT_FALSE(a->dirty);
    EXPECT_TRUE(a->data["v1010FixNeeded"].isNil());
    Value old = storedRecord("E2");
    // A version that is not a number counts as no version at all, so the choice between current
    // and old falls to the grade tables, which the next line removes.
    old.set("version", "x");
    old.set("grades", Value());
    auto b = loadEgg("E2", old);
    EXPECT_TRUE(b->dirty);
    EXPECT_EQ(b->data["v1010FixNeeded"], Value(true));
    EXPECT_EQ(b->data["version"].toNumber(), 1010);
}

// An egg whose type has no body table still loads and keeps its stored values, so the record is
// not lost. Without a body, the catch-up returns the stored value, predictions answer kNever and
// the engine refuses the egg.
TEST_F(ModelEggTest, UnknownEggTypeKeepsItsRecord) {
    Value rec = storedRecord("E1");
    rec.set("eggtype", "dragonfly");
    rec.set("food", 12345);
    rec.set("jealousRequestLevel", 0);
    auto egg = loadEgg("E1", rec);
    EXPECT_TRUE(egg->loaded);
    EXPECT_FALSE(egg->hasBody());
    EXPECT_TRUE(logged("modelEgg: no such eggtype exists: dragonfly"));
    EXPECT_EQ(egg->data["eggtype"].str(), "dragonfly");
    EXPECT_EQ(egg->data["food"].toNumber(), 12345);
    EXPECT_EQ(egg->data["jealousRequestLevel"].toNumber(), 0);  // nothing to roll it from
    // Nothing that needs the body runs.
    auto [v, growth] = egg->calculateStat({"food", std::nullopt, kNow + 3600, true});
    EXPECT_EQ(v, 12345);
    EXPECT_EQ(egg->data["food"].toNumber(), 12345);
    EXPECT_EQ(egg->timeToRed("food"), modelEgg::kNever);
    EXPECT_FALSE(engine->add(egg));
    EXPECT_FALSE(engine->has(*egg));
}

TEST_F(ModelEggTest, DamagedFieldsTakeDefaults) {
    struct Case {
        const char* field;
        Value stored;
        Value expected;  // nil: check the kind only
    };
    // The rows cover the repair rules: numeric text is converted ("300" gives 300), unreadable
    // values fall back to the default, negative amounts become 0, a numeric name becomes text, and
    // a step that is not whole (2.5) becomes 0.
    const std::vector<Case> cases = {
        {"food", Value("abc"), Value(10000)},
        {"food", Value("300"), Value(300)},
        {"hearts", Value(-4), Value(0)},
        {"hp", Value(-1), Value(0)},
        {"name", Value(42), Value("42")},
        {"status", tbl(), Value("created")},
        {"isMultiplayer", Value(1), Value(false)},
        {"growthStage", Value(0), Value(1)},
        {"foodstep", Value(2.5), Value(0)},
        {"person", Value(5), Value()},
        {"grades", Value("x"), Value()},
        {"visuals", Value(7), Value()},
        {"request", Value(3), Value()},
    };
    for (const auto& c : cases) {
        Value rec = storedRecord("E1");
        // Set before the damaged field so that the row for "name" can replace it. The name then
        // serves as a marker: repair messages may mention the field but must not print the
        // player's text.
        rec.set("name", "SecretName");
        rec.set(c.field, c.stored);
        // Captured log lines pile up across loads, so they are emptied to tie each check to its
        // own row.
        lines.clear();
        auto egg = loadEgg("E1", rec);
        Value got = egg->data[c.field];
        // Rows with a nil expectation only prove here that the egg still loads; the shape of the
        // repaired tables is checked in the combined record below.
        if (!c.expected.isNil()) {
            EXPECT_EQ(got, c.expected) << c.field;
        }
        EXPECT_TRUE(egg->loaded) << c.field;
        for (const auto& l : lines) EXPECT_EQ(l.find("SecretName"), std::string::npos) << l;
    }
    // Maps and lists come back in a usable form.
    Value rec = storedRecord("E1");
    rec.set("person", 5);
    rec.set("grades", "x");
    rec.set("visuals", 7);
    rec.set("request", 3);
    rec.set("feralNotif", "soon");
    // Entries of a count map are repaired one by one: -3 becomes 0, the text entry is dropped and
    // 2 is kept, so one bad entry does not cost the whole map.
    rec.set("foodsEaten", tbl({{"fdapple", -3}, {"fdpear", "x"}, {"fdplum", 2}}));
    auto egg = loadEgg("E1", rec);
    const Value& d = egg->data;
    EXPECT_TRUE(egg->dirty);
    EXPECT_EQ(d.path("person.normal").toNumber(), 1);
    EXPECT_EQ(d["grades"].length(), 1u);
    EXPECT_EQ(d["grades"][1]["food"].length(), 3u);
    EXPECT_EQ(d["visuals"].length(), 0u);
    EXPECT_EQ(d.path("request.count").toNumber(), 0);
    EXPECT_TRUE(d["feralNotif"].isNil());
    EXPECT_EQ(d.path("foodsEaten.fdapple").toNumber(), 0);
    EXPECT_TRUE(d.path("foodsEaten.fdpear").isNil());
    EXPECT_EQ(d.path("foodsEaten.fdplum").toNumber(), 2);
    EXPECT_TRUE(logged("field \"person\""));
}

TEST_F(ModelEggTest, AFeralNoticeOfZeroLoadsAsNone) {
    // Earlier saves wrote 0 for a cleared notice; a catch-up would end at time 0.
    for (double stored : {0.0, kNow + 60}) {
        Value rec = storedRecord("E1");
        rec.set("feralNotif", stored);
        auto egg = loadEgg("E1", rec);
        if (stored == 0) {
            EXPECT_TRUE(egg->data["feralNotif"].isNil());
            EXPECT_TRUE(egg->dirty);
        } else {
            EXPECT_EQ(egg->data["feralNotif"].toNumber(), stored);
        }
    }
}

// Saved clothing has optional fields past position 5, so an entry may contain a gap. Loading must
// restore such entries after JSON has changed their shape, and the result must then survive a
// second round trip.
TEST_F(ModelEggTest, VisualEntriesSurviveAJsonRoundTrip) {
    Value rec = storedRecord("E1");
    // Five values are given and positions 7 and 8 are set afterwards, which leaves position 6
    // empty. Loading fills that gap with false, and this is what lets the entry stay a list when
    // encoded again.
    Value worn = arr({"htpartyhat", 1, 2, 0, 1});
    worn.set(7, "friend");
    worn.set(8, "haunted");
    rec.set("visuals", arr({worn, arr({"hrcurlywig", 3, 4, 0, 1, true}), arr({2.5, 6})}));
    Value back = jsonDecode(jsonEncode(rec));
    auto egg = loadEgg("E1", back);
    Value v = egg->data["visuals"];
    ASSERT_EQ(v.length(), 2u);  // the entry without an item id (neither text nor a whole-number index) is left out
    EXPECT_EQ(v[1][1].str(), "htpartyhat");
    EXPECT_EQ(v[1][6], Value(false));
    EXPECT_EQ(v[1][7].str(), "friend");
    EXPECT_EQ(v[1][8].str(), "haunted");
    EXPECT_EQ(v[2][6], Value(true));
    // Now it stays a list.
    Value again = jsonDecode(jsonEncode(egg->data));
    EXPECT_EQ(again["visuals"][1][7].str(), "friend");
}

TEST_F(ModelEggTest, AccessorsAndFallbacks) {
    // Without a load there is no record, so every accessor has to answer with a fallback or null,
    // and the egg counts as locked.
    auto unloaded = modelEgg::create(tbl({{"_id", "U"}}));
    EXPECT_EQ(unloaded->getName(), "JOHN DOE");
    EXPECT_EQ(unloaded->getEggtype(), "normal");
    EXPECT_EQ(unloaded->getPersonality().first, "normal");
    EXPECT_TRUE(unloaded->get("name").isNil());
    EXPECT_EQ(unloaded->getActor(), nullptr);
    EXPECT_EQ(unloaded->getMugshot(), nullptr);
    EXPECT_TRUE(unloaded->isLocked());

    Value rec = storedRecord("E1");
    // With all weights at zero the two lookups differ: getPersonality still answers "normal" with
    // 0, while getHighestPersonality has no value.
    rec.set("person", tbl({{"normal", 0}, {"cute", 0}, {"dark", 0}}));
    rec.set("seenFeral", false);
    auto egg = loadEgg("E1", rec);
    EXPECT_EQ(egg->getPersonality(), (std::pair<std::string, double>{"normal", 0}));
    EXPECT_FALSE(egg->getHighestPersonality().has_value());
    egg->data.path("person").set("dark", 30);
    // Text is compared as a number, so "40" beats 30 and comes back as 40.
    egg->data.path("person").set("cute", "40");
    EXPECT_EQ(egg->getPersonality(), (std::pair<std::string, double>{"cute", 40}));
    EXPECT_EQ(egg->getHighestPersonality().value(), "cute");
    // A stored false is treated like a missing field when a fallback is given, so get() cannot
    // tell the two apart. Code that needs the difference has to read data directly.
    EXPECT_EQ(egg->get("seenFeral", "fb"), Value("fb"));
    EXPECT_EQ(egg->get("absent", 3), Value(3));
    EXPECT_EQ(egg->get("slot").toNumber(), 1);
    EXPECT_FALSE(egg->isLocked());
    auto img = egg->getMugshot();
    ASSERT_TRUE(img);
    EXPECT_FALSE(img->isVisible());
    EXPECT_EQ(img->name, "E1");
}

TEST_F(ModelEggTest, SavingStampsUnlessLocked) {
    auto egg = loadEgg("E1", storedRecord("E1"));
    // The odd value 5 makes it visible whether save wrote the stamp. It is set again after
    // locking, because a locked egg must keep its old stamp even on a forced save.
    egg->data.set("updated", 5);
    setWall(kNow + 100);
    egg->save(true);
    EXPECT_EQ(egg->data["updated"].toNumber(), kNow + 100);
    egg->data.set("locked", true);
    egg->data.set("updated", 5);
    egg->save(true);
    EXPECT_EQ(egg->data["updated"].toNumber(), 5);
}

// Checks which clothes return to the house: the local player's own and those without an owner do,
// while a friend's item and one marked to stay do not.
TEST_F(ModelEggTest, ClothesGoBackToTheHouse) {
    auto house = newHouse();
    Value rec = storedRecord("E1");
    // Position 6 is the stay mark, position 7 the owner and position 8 the house type, which is
    // passed on with the returned item.
    Value mine = arr({"htpartyhat", 0, 0, 0, 1, false, "me", "enchanted"});
    Value theirs = arr({"hrcurlywig", 0, 0, 0, 1, false, "friend"});
    Value nobody = arr({"eystarshades", 0, 0, 0, 1});
    Value stays = arr({"acbatwings", 0, 0, 0, 1, true});
    rec.set("visuals", arr({mine, theirs, nobody, stays}));
    auto egg = loadEgg("E1", rec);
    egg->putClothingBackToInv();
    EXPECT_EQ(mgr->itemIds(), (std::vector<std::string>{"htpartyhat", "eystarshades"}));
    EXPECT_EQ(mgr->itemCalls[0]["src"].str(), "clothes");
    EXPECT_EQ(mgr->itemCalls[0]["count"].toNumber(), 1);
    EXPECT_EQ(mgr->itemCalls[0]["housetype"].str(), "enchanted");
    EXPECT_EQ(egg->data["visuals"].length(), 4u);  // the entries stay on the egg

    // removeAllClothing stops at the first entry that stays.
    mgr->itemCalls.clear();
    // The last item carries no stay mark and could be returned, but it lies behind the one that
    // stays, so it is left on the egg too.
    egg->data.set("visuals", arr({arr({"htpartyhat", 0, 0, 0, 1, false}), stays, arr({"hrcurlywig", 0, 0, 0, 1, false})}));
    egg->removeAllClothing();
    EXPECT_EQ(mgr->itemIds(), (std::vector<std::string>{"htpartyhat"}));
    EXPECT_EQ(visualIds(*egg), (std::vector<std::string>{"acbatwings", "hrcurlywig"}));
    // Only stay-marked entries: nothing returns.
    mgr->itemCalls.clear();
    egg->data.set("visuals", arr({stays}));
    egg->removeAllClothing();
    EXPECT_TRUE(mgr->itemCalls.empty());
    EXPECT_TRUE(egg->hasVisual("acbatwings"));
    EXPECT_FALSE(egg->hasVisual("htpartyhat"));
    EXPECT_FALSE(egg->hasVisual(""));
}

// With no house to receive them, clothes must stay on the egg; removing them would lose the items.
TEST_F(ModelEggTest, WithoutAHouseClothesStayOn) {
    auto egg = loadEgg("E1", storedRecord("E1"));
    egg->data.set("visuals", arr({arr({"htpartyhat", 0, 0, 0, 1, false})}));
    egg->removeAllClothing();
    EXPECT_EQ(egg->data["visuals"].length(), 1u);
    EXPECT_TRUE(mgr->itemCalls.empty());
}

TEST_F(ModelEggTest, ActorIsCachedUnlessFresh) {
    auto egg = newEgg("E1");
    auto a = egg->getActor();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->model(), egg);
    EXPECT_EQ(egg->getActor(), a);
    // A fresh actor takes the given properties and shares the model, but it does not replace the
    // cached one, so callers holding the cached actor keep seeing the same object.
    auto fresh = egg->getActor(true, tbl({{"x", 5}}));
    EXPECT_NE(fresh, a);
    EXPECT_EQ(egg->getActor(), a);
    EXPECT_EQ(fresh->x, 5);
    EXPECT_EQ(fresh->model(), egg);
}

TEST_F(ModelEggTest, StepFromValue) {
    auto egg = newEgg("E1");
    // The upper bounds are inclusive: exactly 0 is step 5, 1 to 7200 is step 4, up to 21600 step
    // 3, up to 36000 step 2, and anything above is step 1. Values on both sides of a mark catch an
    // off-by-one error.
    const std::vector<std::pair<double, int>> cases = {{0, 5},     {1, 4},     {7200, 4},  {7201, 3},
                                                       {21600, 3}, {36000, 2}, {36001, 1}, {60000, 1}};
    for (auto [v, step] : cases) EXPECT_EQ(egg->getStepFromVal("food", v), step) << v;
    // Other stats have their own marks: 57600 is still step 4 for clean, although it would be step
    // 1 for food.
    EXPECT_EQ(egg->getStepFromVal("clean", 57600), 4);
    EXPECT_EQ(egg->getStepFromVal("jealousy", 1440), 1);
}

TEST_F(ModelEggTest, CatchUpOfOneStat) {
    // The rates are chosen for easy sums: a base reward of 60 spread over 60 seconds gives 1
    // growth per second before the modifiers, and sleeping gains 240 energy per 15 seconds, or 16
    // per second.
    modelUser::B = tbl({{"EGG_GROWTH_BASE_MOOD_REWARD", 60},
                        {"EGG_GROWTH_REWARD_GREEN_MODIFIER_MOOD", 1},
                        {"EGG_GROWTH_REWARD_RED_MODIFIER_MOOD", 1},
                        {"EGG_GROWTH_BASE_ENERGY_REWARD", 60},
                        {"EGG_GROWTH_REWARD_SLEEPING_ENERGY_MODIFIER", 1},
                        {"EGG_GROWTH_REWARD_GREEN_MODIFIER_ENERGY", 2},
                        {"EGG_GROWTH_REWARD_RED_MODIFIER_ENERGY", 1},
                        {"EGG_GROWTH_REWARD_EMPTY_MODIFIER_ENERGY", 100},
                        {"sleepEnergyGain", 240},
                        {"sleepEnergyTick", 15}});
    struct Case {
        const char* what;
        const char* stat;
        double value;
        const char* status;
        double interval;  // seconds covered (the update field is one tick ahead of the last tick)
        double value_after;
        double growth;
    };
    // Mood and energy of the standard body: 1 point per second, red mark 7200; g = 60 / 60 = 1/s.
    const std::vector<Case> cases = {
        {"green mood", "mood", 30000, "idle", 3600, 26400, 3600},
        {"into the red", "mood", 8000, "idle", 3600, 4400, 3600},
        {"runs empty", "mood", 100, "idle", 3600, 0, 100},
        {"clean never decays", "clean2", 60000, "idle", 3600, 60000, 0},
        // Asleep, energy rises 16/s: 450 s through the red band (1/s), 150 s in the green (2/s).
        {"sleeping energy", "energy", 0, "sleeping", 600, 9600, 450 + 300},
    };
    for (const auto& c : cases) {
        auto egg = newEgg(std::string("C") + c.what, "normal", false);
        // An adoption time of 0 lies before the last tick, so it cannot shorten the interval under
        // test.
        egg->data.set("adopted", 0);
        egg->data.set("status", c.status);
        egg->data.set(c.stat, c.value);
        // The step is stored under the full stat name but the timer under the family name: clean2
        // has its own clean2step and shares cleanupdate. The step has to agree with the value set
        // above.
        egg->data.set(std::string(c.stat) + "step", egg->getStepFromVal(data::stats::stattables::familyOf(c.stat), c.value));
        const std::string upd = std::string(data::stats::stattables::familyOf(c.stat)) + "update";
        egg->data.set(upd, kNow + 60);  // the next tick: the last one was now
        auto [v, g] = egg->calculateStat({c.stat, std::nullopt, kNow + c.interval, true});
        EXPECT_EQ(v, c.value_after) << c.what;
        EXPECT_EQ(g, c.growth) << c.what;
        EXPECT_EQ(egg->data[c.stat].toNumber(), c.value_after) << c.what;
        // The timer must end one tick past the covered time, as it began; otherwise the next
        // catch-up would count a minute twice or skip it.
        EXPECT_EQ(egg->data[upd.c_str()].toNumber(), kNow + c.interval + 60) << c.what;
    }
}

// The timer is a day old but the egg was adopted 600 seconds ago, so only those 600 seconds count:
// 30000 - 600 = 29400.
TEST_F(ModelEggTest, CatchUpStartsAtAdoption) {
    auto egg = newEgg("E1");
    egg->data.set("adopted", kNow - 600);
    egg->data.set("moodupdate", kNow - 86400);
    egg->data.set("mood", 30000);
    auto [v, g] = egg->calculateStat({"mood", std::nullopt, kNow, false});
    EXPECT_EQ(v, 29400);
    EXPECT_EQ(egg->data["mood"].toNumber(), 30000);  // not stored without updatedata
    // An interval that ends before it starts changes nothing but still moves the tick.
    auto [v2, g2] = egg->calculateStat({"mood", std::nullopt, kNow - 1000, true});
    EXPECT_EQ(v2, 30000);
    EXPECT_EQ(g2, 0);
    EXPECT_EQ(egg->data["moodupdate"].toNumber(), kNow - 1000 + 60);
}

TEST_F(ModelEggTest, Predictions) {
    auto egg = newEgg("E1");
    egg->data.set("food", 21600);
    // Food only falls, so a value above the present one is never reached.
    EXPECT_EQ(egg->timeToValue("food", 30000), modelEgg::kNever);
    EXPECT_EQ(egg->timeToRed("food"), 21600 - 7200);
    // The flag makes the prediction start from a full stat of 50400 instead of the stored 21600.
    EXPECT_EQ(egg->timeToRed("food", true), 50400 - 7200);
    EXPECT_EQ(egg->timeToEmpty("food"), 21600);
    // The standard clean decay is 0: never.
    for (const char* z : {"clean1", "clean2", "clean3", "clean4"}) egg->data.set(z, 60000);
    EXPECT_EQ(egg->timeToRed("clean"), modelEgg::kNever);
    egg->data.set("status", "sleeping");
    egg->data.set("energy", 40000);
    // Energy rises during sleep, so from 40000 it never gets to the red mark. At exactly 7200 the
    // egg already counts as red and the answer is 0.
    EXPECT_EQ(egg->timeToRed("energy"), modelEgg::kNever);
    egg->data.set("energy", 7200);
    EXPECT_EQ(egg->timeToRed("energy"), 0);
    modelUser::B = tbl({{"sleepEnergyGain", 240}, {"sleepEnergyTick", 15}});
    // 1600 points at 240 / 15 = 16 per second take 100 seconds.
    EXPECT_EQ(egg->timeToSleepEnergyVal(7200 + 1600), 100);
    EXPECT_EQ(egg->timeToEnergyMax(), (50400 - 7200) / 16.0);
    Value out = tbl();
    engine->simToRed(*egg, out, true);
    EXPECT_EQ(out["food"].toNumber(), 43200);
    // Clean never reaches red here, so the simulation reports its cap instead of kNever.
    EXPECT_EQ(out["clean"].toNumber(), data::stats::statengine::kSimCap);
    egg->data.set("status", "dead");
    // A dead egg has nothing to predict, so the output table must stay empty.
    Value none = tbl();
    engine->simToRed(*egg, none);
    EXPECT_TRUE(none.table()->empty());
}

TEST_F(ModelEggTest, GrowthStopsAtTheStage) {
    auto egg = newEgg("E1");
    auto completed = std::make_shared<std::vector<Value>>();
    runtime().addEventListener("evtEggGrowthStageCompleted", [completed](const Value& e) {
        completed->push_back(e["stage"]);
        return Value();
    });
    // The second call passes the stage limit and is cut off at 129600, which raises the event and
    // stamps the time. The third finds the limit already reached and must not raise it again.
    egg->addToGrowth(100000);
    egg->addToGrowth(100000);
    egg->addToGrowth(100000);
    EXPECT_EQ(egg->data["growthLevel"].toNumber(), 129600);
    ASSERT_EQ(completed->size(), 1u);
    EXPECT_EQ((*completed)[0].toNumber(), 1);
    EXPECT_EQ(egg->data["readyToGrowTime"].toNumber(), kNow);
    ASSERT_EQ(mgr->analytics.size(), 1u);
    EXPECT_EQ(mgr->analytics[0].first, "readytogrow");
    egg->addToGrowth(-5);
    // NaN has to be ignored as well as negative amounts, since adding it would make the stored
    // level NaN for good.
    egg->addToGrowth(NAN);
    EXPECT_EQ(egg->data["growthLevel"].toNumber(), 129600);
}

TEST_F(ModelEggTest, WatchingAndTheUpdateEvent) {
    int updates = events(modelEgg::kUpdateEvent);
    // Not in the user's list but new: it becomes idle and is watched.
    auto stranger = newEgg("S1", "normal", false);
    EXPECT_TRUE(stranger->watch());
    EXPECT_EQ(stranger->getStatus(), "idle");
    EXPECT_TRUE(engine->has(*stranger));
    EXPECT_EQ(*counters[updates], 1);
    // This stretch is long enough for just one periodic update; the first event came from watch()
    // itself.
    step(30 * 15 + 2);
    EXPECT_EQ(*counters[updates], 2);
    stranger->unwatch();
    EXPECT_FALSE(engine->has(*stranger));
    EXPECT_EQ(*counters[updates], 3);  // one last event
    step(30 * 20);
    EXPECT_EQ(*counters[updates], 3);

    auto hatched = newEgg("H1");
    hatched->data.set("status", "hatched");
    EXPECT_FALSE(hatched->watch());
    EXPECT_FALSE(engine->has(*hatched));

    auto idleNotMine = newEgg("N1", "normal", false);
    idleNotMine->data.set("status", "idle");
    // Here watch() succeeds although the engine does not take the egg, so a true result does not
    // prove that the egg is being simulated.
    EXPECT_TRUE(idleNotMine->watch());
    EXPECT_FALSE(engine->has(*idleNotMine));

    auto unloaded = modelEgg::create(tbl({{"_id", "X"}}));
    EXPECT_FALSE(unloaded->watch());
    EXPECT_TRUE(logged("modelEgg: cannot watch an unloaded egg"));
}

TEST_F(ModelEggTest, StatReadsTheEngineWhileWatched) {
    auto egg = newEgg("E1");
    egg->data.set("status", "idle");
    ASSERT_TRUE(egg->watch());
    double stored = egg->data["food"].toNumber();
    // The adjustment is held by the engine and not written to data, so stat() shows it during the
    // watch while the record keeps its old value.
    engine->adjustPoints(*egg, "food", 100);
    EXPECT_EQ(egg->stat("food").toNumber(), stored + 100);
    EXPECT_EQ(egg->data["food"].toNumber(), stored);
    egg->unwatch();
    EXPECT_EQ(egg->stat("food").toNumber(), stored);  // pending values end with the watch
}

// Deleting a watched egg has to end the watch too, or the engine would keep working on an egg that
// is gone from the manager and from the user's list.
TEST_F(ModelEggTest, DeletingTakesTheEggOutOfItsHouse) {
    auto house = newHouse();
    auto egg = newEgg("E1");
    egg->data.set("house_id", house->_id);
    egg->data.set("status", "idle");
    egg->watch();
    egg->delete_();
    EXPECT_TRUE(egg->deleted);
    EXPECT_FALSE(engine->has(*egg));
    EXPECT_EQ(mgr->eggs.count("E1"), 0u);
    EXPECT_EQ(user->data["eggs"].length(), 0u);
    EXPECT_TRUE(logged("EGGMODEL: deleting self! (id [E1])"));
}

TEST_F(ModelEggTest, VisualFixRunsOnce) {
    comps::dbmanager::instance()->load(Value("clothes"));
    // This hat sits in slot 5 (fx 0, fy 200).
    Value hat = comps::dbmanager::instance()->tables["clothes"]->get("htpartyhat");
    hat.set("slots", arr({5, 1}));
    hat.set("dy", -40);
    Value rec = storedRecord("E1");
    // Any version before 1010 makes loading set the flag that fixModel waits for.
    rec.set("version", 1009);
    rec.set("visuals", arr({arr({"htpartyhat", 10, 20, 0, 0.5, false}), arr({"notclothes", 1, 2, 0, 0.5, false})}));
    auto egg = loadEgg("E1", rec);
    ASSERT_EQ(egg->data["v1010FixNeeded"], Value(true));
    egg->fixModel();
    // htpartyhat: dx 0, dy -40, slot 5 with spot fx 0, fy 200.
    Value v = egg->data["visuals"][1];
    EXPECT_EQ(v[2].toNumber(), 10);
    // The item's offset and its slot's spot are both subtracted: 20 - (-40) - 200 = -140.
    // Horizontally both are 0, so 10 stays 10.
    EXPECT_EQ(v[3].toNumber(), 20 + 40 - 200);
    EXPECT_EQ(v[5].toNumber(), 1);
    EXPECT_EQ(egg->data["visuals"][2][3].toNumber(), 2);  // not a clothing item
    // A second call must not move the hat again; without the cleared flag its 20 would go to -140
    // and then to -300.
    egg->fixModel();
    EXPECT_EQ(egg->data["visuals"][1][3].toNumber(), 20 + 40 - 200);
    EXPECT_EQ(egg->data["v1010FixNeeded"], Value(false));
}

TEST_F(ModelEggTest, RequestsAndSicknessNames) {
    auto egg = newEgg("E1");
    EXPECT_TRUE(egg->getActiveRequest().isNil());
    // A name alone does not make a request active; the kind must be set as well.
    egg->data.path("request").set("name", "fdapple");
    EXPECT_TRUE(egg->getActiveRequest().isNil());
    egg->data.path("request").set("kind", "food");
    egg->data.path("request").set("count", 4);
    EXPECT_TRUE(egg->getActiveRequest().isTable());
    setWall(kNow + 9);
    // A reset ends the request and stamps its time but keeps the count, which runs on across
    // requests.
    egg->resetEggRequest();
    EXPECT_TRUE(egg->getActiveRequest().isNil());
    EXPECT_EQ(egg->data.path("request.lastTime").toNumber(), kNow + 9);
    EXPECT_EQ(egg->data.path("request.count").toNumber(), 4);

    // Older records hold display names, which are mapped to ids. Values that are already ids pass
    // through unchanged, so running the check twice does no harm.
    const std::vector<std::pair<const char*, const char*>> names = {
        {"Common Egg Cold", "cold"}, {"Polkapox", "polkapox"}, {"Faking It", "fakingit"}, {"cold", "cold"}, {"none", "none"}};
    for (auto [from, to] : names) {
        Value r = tbl({{"sickness", from}});
        EXPECT_EQ(egg->validateSickness(r)["sickness"].str(), to);
    }
}

TEST_F(ModelEggTest, LocalGradeTableOfASharedEgg) {
    auto egg = newEgg("E1");
    egg->data.set("grades", arr({tbl({{"checkpoints", 1}}), tbl({{"checkpoints", 2}})}));
    EXPECT_EQ(egg->getLocalGradeTable()["checkpoints"].toNumber(), 1);
    // Once the egg has been transferred, its creator uses the first grade table and the other
    // player the second. The local player is "me", so a creator of "friend" selects table 2.
    egg->data.set("lastMultiplayerTransfer", 100);
    egg->data.set("MultiplayerCreator", "friend");
    EXPECT_EQ(egg->getLocalGradeTable()["checkpoints"].toNumber(), 2);
    egg->data.set("MultiplayerCreator", "me");
    EXPECT_EQ(egg->getLocalGradeTable()["checkpoints"].toNumber(), 1);
}
