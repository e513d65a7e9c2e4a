// Saved the moment it happens: a returning player's moments that change what the player has, each
// played by hatchwell through the real taps on a save of its own, killed (SIGKILL) a second after
// the change with frames run (HW_KILL_AT_STEP=N+MS), the save read back as the game reads it and
// the game started again on the same folder. One table: what the save holds after the kill and
// after the start again is what an uninterrupted game would hold.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/addons/addonEggPrefs.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelUser.h"
#include "game/run/care_save.h"
#include "game/run/hatchwell_process.h"
#include "game/run/script_steps.h"
#include "game/data/stats/stattables.h"
#include "platform/value/json.h"

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

using hwrun::Script;

std::string onlyEgg(const Value& save) {
    std::string id;
    if (save["eggs"].isTable())
        save["eggs"].table()->forEach([&](const Value& k, const Value&) {
            id = k.toString();
            return false;
        });
    return id;
}

// The unlocks' progress in the user's record, by badge.
Value unlockProgress(const Value& user) {
    Value out = tbl({});
    std::string text;
    EXPECT_TRUE(platform::readFile(std::string(HW_SOURCE_DIR) + "/assets/data/progressionUnlocks.json", text));
    platform::jsonDecode(text)["data"].table()->forEach([&](const Value& id, const Value&) {
        const Value rec = user["achievements"][id.toString().c_str()];
        out.set(id.toString(), rec.isTable() ? rec["progress"] : Value("none"));
        return true;
    });
    return out;
}

// Whether the named object of a tree dump is drawn: found, and it and every group holding it shown.
bool drawn(const Value& node, const std::string& name, bool shown = true) {
    if (!node.isTable()) return false;
    shown = shown && node["isVisible"].truthy() && node["alpha"].toNumber(1) > 0;
    if (node["name"].toString("") == name && shown) return true;
    bool found = false;
    if (node["children"].isTable())
        node["children"].table()->forEach([&](const Value&, const Value& c) {
            found = drawn(c, name, shown);
            return !found;
        });
    return found;
}

Value tree(const std::string& file) {
    std::string text;
    EXPECT_TRUE(platform::readFile(file, text)) << file;
    return platform::jsonDecode(text);
}

// What a moment's player has: the save after the kill, after the start again and, where the moment
// has one, after the same steps played to their end without a kill.
struct Saves {
    Value mid, end, uncut;
    std::string id;   // the egg
    std::string log;  // both runs' output
    std::string dir;  // where the trees and shots are
};

struct Moment {
    const char* name;
    std::function<void(game::Application&)> save;  // the save's own state, as the game makes it
    std::function<Script()> play;                  // to the moment; killed `killMs` into its last step
    double killMs;
    std::function<Script(const std::string& dir)> again;  // the start again
    std::function<void(const Saves&)> check;
    std::function<Script()> uncut = nullptr;  // the same moment played on to its end
};

class HatchwellKilledOnTheMoment : public hwrun::HatchwellProcess {
protected:
    void SetUp() override {
        HatchwellProcess::SetUp();
        unsetenv("HW_SHOTS");
        setenv("HW_ENV", "dev", 1);
    }
    void TearDown() override {
        unsetenv("HW_ENV");
        HatchwellProcess::TearDown();
    }
    int runScript(const Script& s, const std::string& name, const char* startTime, const std::string& killAt, std::string& log) {
        EXPECT_TRUE(platform::writeFile(path(name), platform::jsonEncode(s.steps)));
        if (!killAt.empty()) setenv("HW_KILL_AT_STEP", killAt.c_str(), 1);
        hwrun::Result r = run({"--headless", "--data-dir", path("data"), "--start-time", startTime, "--script", path(name)});
        unsetenv("HW_KILL_AT_STEP");
        log += r.err;
        return r.code;
    }
};

#ifdef NDEBUG
#define HW_NEEDS_KILL_POINT() GTEST_SKIP() << "the kill point (HW_KILL_AT_STEP) is honoured by debug builds only"
#else
#define HW_NEEDS_KILL_POINT() (void)0
#endif

TEST_F(HatchwellKilledOnTheMoment, WhatThePlayerSawIsWhatTheSaveHoldsAfterAKillAndARestart) {
    HW_NEEDS_KILL_POINT();
    double coinsBefore = 0, growReward = 0;
    int stageBefore = 0;
    const std::vector<Moment> moments = {
        // The egg ready to grow, the care scene's grow button, killed a second into the grow
        // dialog's show: the new stage and its coins, once.
        {"a growth's reward",
         [&](game::Application& app) {
             auto egg = app.manager->eggs.begin()->second;
             stageBefore = static_cast<int>(egg->data["growthStage"].toNumber(1));
             egg->data.set("growthLevel", egg->bodydata["stages"][stageBefore]["growth"].toNumber() + 100);
             egg->dirty = true;
             auto house = data::models::sessionHouse();
             growReward = egg->bodydata["stages"][stageBefore]["reward"].toNumber() * house->data["coinMultiplier"].toNumber(1);
             coinsBefore = app.manager->currentuser->getCoins();
         },
         [] {
             Script s;
             s.toCare().tapName("growButton", 4000);
             return s;
         },
         1000,
         [](const std::string& dir) {
             Script s;
             s.toCare().look(dir + "/grow_again.json").shot(dir + "/grow_again.png");
             return s;
         },
         [&](const Saves& s) {
             ASSERT_GT(growReward, 0);
             const Value egg = s.mid["eggs"][s.id.c_str()];
             EXPECT_EQ(egg["growthStage"].toNumber(), stageBefore + 1) << "the growth";
             EXPECT_EQ(s.mid["user"]["coins"].toNumber(), coinsBefore + growReward) << "its coins, with it";
             EXPECT_EQ(s.end["user"]["coins"].toNumber(), coinsBefore + growReward) << "paid once, nothing lost at the restart";
             EXPECT_EQ(s.end["eggs"][s.id.c_str()]["growthStage"].toNumber(), stageBefore + 1);
         }},
        // An egg throwing a tantrum in the nursery, tapped: the cage and its clock. Killed a second
        // later, the save holds the time-out and no tantrum, and the next start shows the cage.
        {"a time-out",
         [](game::Application& app) {
             auto egg = app.manager->eggs.begin()->second;
             egg->data.set("tantrum", tbl({{"name", "clothes"}, {"victim", Value()}, {"ready", false}, {"expiry", 4102444800.0}}));
             egg->dirty = true;
         },
         [] {
             Script s;
             s.toNursery().tap(480, 450, 3000);
             return s;
         },
         1000,
         [](const std::string& dir) {
             Script s;
             s.toNursery().look(dir + "/timeout_again.json").shot(dir + "/timeout_again.png");
             return s;
         },
         [](const Saves& s) {
             const Value egg = s.mid["eggs"][s.id.c_str()];
             EXPECT_GT(egg["timeout"]["expiry"].toNumber(0), 0) << "the time-out the player saw";
             EXPECT_TRUE(egg["tantrum"]["name"].isNil()) << "the tantrum it ended";
             const Value end = s.end["eggs"][s.id.c_str()];
             EXPECT_EQ(end["timeout"]["expiry"].toNumber(0), egg["timeout"]["expiry"].toNumber(-1)) << "the same time-out after the restart";
             EXPECT_TRUE(end["tantrum"]["name"].isNil()) << "no tantrum again";
         }},
        // A returning player (the tutorial's egg hatched before) buys the egg's insta-hatch and is
        // killed a second into the hatch. The next start plays it again: the same unlock shown
        // ("You can now adopt Sprout eggs!"), and no unlock's progress taken back.
        {"a hatch played again",
         [](game::Application& app) {
             app.manager->currentuser->adjustCharms(tbl({{"charms", 600}}));
             app.manager->session()["hatched"].set("tutorial-egg", tbl({{"_id", "tutorial-egg"}, {"status", "hatched"}, {"eggtype", "normal"}}));
         },
         [] {
             Script s;
             s.toCare().tap(148, 178, 1500).tap(570, 508, 500).tap(570, 508, 500).wait(4000);
             return s;
         },
         1000,
         [](const std::string& dir) {
             Script s;
             s.wait(3500).tap(480, 300, 5000).wait(16000);
             for (int i = 0; i < 3; ++i) {
                 const std::string at = dir + "/hatch_again" + std::to_string(i);
                 s.look(at + ".json").shot(at + ".png").tap(845, 590, 4000);
             }
             s.wait(3000).shot(dir + "/hatch_after.png");
             return s;
         },
         [](const Saves& s) {
             const Value egg = s.mid["eggs"][s.id.c_str()];
             EXPECT_TRUE(egg["hatchCounted"].truthy());
             ASSERT_TRUE(egg["hatchUnlocks"].isTable()) << "the unlocks kept with the count";
             EXPECT_NE(platform::jsonEncode(egg["hatchUnlocks"]).find("PZ_PID_Sprout"), std::string::npos);
             const Value midProgress = unlockProgress(s.mid["user"]);
             EXPECT_EQ(midProgress["unlockCircuitEgg"].toNumber(-1), 1) << platform::jsonEncode(midProgress);
             EXPECT_EQ(platform::jsonEncode(unlockProgress(s.end["user"])), platform::jsonEncode(midProgress))
                 << "the start again took no progress back";
             bool shown = false;
             for (int i = 0; i < 3; ++i) {
                 std::string text;
                 platform::readFile(s.dir + "/hatch_again" + std::to_string(i) + ".json", text);
                 shown |= text.find("You can now adopt") != std::string::npos;
             }
             EXPECT_TRUE(shown) << "the hatch played again shows its unlock";
             EXPECT_EQ(s.end["eggs"][s.id.c_str()]["status"].toString(""), "hatched");
         }},
        // The egg asks for bat wings; in the wardrobe the wings are dragged from the shelf onto it,
        // killed a second later, before the wardrobe's OK. The next start finishes the request as
        // the OK would: its mood paid, the request gone and the thought bubble with it.
        {"a request met in the wardrobe",
         [](game::Application& app) {
             auto egg = app.manager->eggs.begin()->second;
             app.manager->currentuser->adjustItem(tbl({{"id", "acbatwings"}, {"count", 1}}));
             app.manager->eggPrefs->activatePreference(egg, tbl({{"item", "acbatwings"}, {"category", "clothes"}, {"trigger", "test"}}));
             egg->data["request"].set("expiry", 4102444800.0);
             egg->dirty = true;
         },
         [] {
             Script s;
             s.toCare().tap(908, 52, 1500).tap(600, 150, 2500).tap(410, 410, 1500).drag(95, 110, 700, 470, 3000);
             return s;
         },
         1000,
         [](const std::string& dir) {
             Script s;
             s.toCare().look(dir + "/request_again.json").shot(dir + "/request_again.png");
             return s;
         },
         [](const Saves& s) {
             const Value mid = s.mid["eggs"][s.id.c_str()];
             ASSERT_EQ(mid["request"]["name"].toString(""), "acbatwings") << platform::jsonEncode(mid["request"]);
             EXPECT_TRUE(mid["request"]["fulfilled"].truthy()) << "met, with the wings on";
             EXPECT_NE(platform::jsonEncode(mid["visuals"]).find("acbatwings"), std::string::npos) << "worn";
             const Value uncut = s.uncut["eggs"][onlyEgg(s.uncut).c_str()];  // an egg of its own save
             ASSERT_GT(uncut["mood"].toNumber(0), mid["mood"].toNumber(0)) << "the OK pays the request in mood";
             EXPECT_FALSE(uncut["request"]["name"].truthy()) << "and clears it";
             const Value end = s.end["eggs"][s.id.c_str()];
             // The restart comes ten minutes after the uncut game's last save: the mood it paid has
             // lost those minutes' fall (a few hundred), no more, and was paid once.
             EXPECT_GT(end["mood"].toNumber(0), 0.8 * uncut["mood"].toNumber(0)) << "the next start paid what the OK pays";
             EXPECT_LE(end["mood"].toNumber(0), uncut["mood"].toNumber(0)) << "once";
             EXPECT_FALSE(end["request"]["name"].truthy()) << platform::jsonEncode(end["request"]);
             EXPECT_NE(platform::jsonEncode(end["visuals"]).find("acbatwings"), std::string::npos) << "still worn";
             EXPECT_FALSE(drawn(tree(s.dir + "/request_again.json"), "eggPrefImage")) << "the egg asks no more";
         },
         [] {
             Script s;
             s.toCare().tap(908, 52, 1500).tap(600, 150, 2500).tap(410, 410, 1500).drag(95, 110, 700, 470, 3000).tap(855, 580, 6000);
             return s;
         }},
        // A creature in the backyard sent for a gift from its menu, killed a second after the tap:
        // the save holds its task and the time it comes back, and the next start leaves it away.
        {"a creature's gift task",
         [](game::Application& app) {
             app.manager->currentuser->addCritter(data::models::modelHouse::makeCritterData(
                 tbl({{"id", "normalcute"}, {"yard", 1}, {"slot", 1}, {"egg_id", "gifter"}, {"name", "Bun"}})));
         },
         [] {
             Script s;
             s.wait(3500).tap(480, 300, 4000).tap(165, 380, 4000).tap(192, 224, 2500).tap(192, 52, 3000);
             return s;
         },
         1000,
         [](const std::string& dir) {
             Script s;
             s.wait(3500).tap(480, 300, 4000).tap(165, 380, 4000).look(dir + "/gift_again.json").shot(dir + "/gift_again.png");
             return s;
         },
         [](const Saves& s) {
             auto critter = [](const Value& save) {
                 Value out;
                 const Value yards = save["user"]["backyard"];
                 if (yards.isTable())
                     yards.table()->forEach([&](const Value&, const Value& yard) {
                         if (yard["critters"].isTable())
                             yard["critters"].table()->forEach([&](const Value&, const Value& c) {
                                 if (c["egg_id"].toString("") == "gifter") out = c;
                                 return out.isNil();
                             });
                         return out.isNil();
                     });
                 return out;
             };
             const Value mid = critter(s.mid);
             ASSERT_TRUE(mid.isTable());
             EXPECT_TRUE(mid["onTask"].truthy()) << platform::jsonEncode(mid);
             // Back in two hours of the game's clock (the run starts at 15:00 on 2027-03-04).
             EXPECT_GT(mid["timestamp"].toNumber(0), 1804172400.0 + 3600) << platform::jsonEncode(mid);
             const Value end = critter(s.end);
             ASSERT_TRUE(end.isTable());
             EXPECT_TRUE(end["onTask"].truthy()) << "still away after the restart";
             EXPECT_EQ(end["timestamp"].toNumber(0), mid["timestamp"].toNumber(-1)) << "its timer not started again";
         }},
        // A collected sticker placed in its sticker book (the neighbourhood's menu, the scrapbook,
        // the book of the first egg type), killed a second later: placed, and the sticker badge's step.
        {"a sticker placed",
         [](game::Application& app) {
             app.manager->currentuser->setStickerState(tbl({{"eggtype", data::stats::stattables::eggCosts()[1]["eggtype"]}, {"personality", "egg"}}), 2);
         },
         [] {
             Script s;
             s.wait(3500).tap(480, 300, 4000).tap(48, 63, 2000).tap(148, 272, 4000).tap(150, 217, 4000).tap(480, 320, 3000);
             return s;
         },
         1000,
         [](const std::string& dir) {
             Script s;
             s.wait(3500).tap(480, 300, 4000).tap(48, 63, 2000).tap(148, 272, 4000).tap(150, 217, 4000).shot(dir + "/sticker_again.png");
             return s;
         },
         [](const Saves& s) {
             Value placed;
             s.mid["user"]["stickers"].table()->forEach([&](const Value&, const Value& byType) {
                 placed = byType["egg"];
                 return !byType["egg"].isNumber();
             });
             EXPECT_EQ(placed.toNumber(0), 3) << platform::jsonEncode(s.mid["user"]["stickers"]);
             EXPECT_EQ(s.mid["user"]["achievements"]["stickemup"]["progress"].toNumber(0), 1)
                 << platform::jsonEncode(s.mid["user"]["achievements"]["stickemup"]);
             EXPECT_EQ(platform::jsonEncode(s.end["user"]["stickers"]), platform::jsonEncode(s.mid["user"]["stickers"]));
             EXPECT_EQ(s.end["user"]["achievements"]["stickemup"]["progress"].toNumber(0), 1) << "the badge's step kept";
         }},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.name);
        std::error_code ec;
        std::filesystem::remove_all(path("data"), ec);
        Saves s;
        s.dir = path("");
        if (m.uncut) {
            ASSERT_TRUE(hwcare::writeCareSave(path("data"), 1, m.save));
            ASSERT_EQ(runScript(m.uncut(), "uncut.json", "2027-03-04T15:00:00", "", s.log), 0) << s.log;
            s.uncut = readBack(path("data"));
            std::filesystem::remove_all(path("data"), ec);
        }
        ASSERT_TRUE(hwcare::writeCareSave(path("data"), 1, m.save));
        const Script play = m.play();
        const std::string at = std::to_string(play.last()) + "+" + std::to_string(static_cast<int>(m.killMs));
        ASSERT_EQ(runScript(play, "play.json", "2027-03-04T15:00:00", at, s.log), 128 + SIGKILL) << s.log;
        s.mid = readBack(path("data"));
        ASSERT_TRUE(s.mid.isTable()) << s.log;
        s.id = onlyEgg(s.mid);
        ASSERT_FALSE(s.id.empty());
        ASSERT_EQ(runScript(m.again(s.dir), "again.json", "2027-03-04T15:10:00", "", s.log), 0) << s.log;
        s.end = readBack(path("data"));
        ASSERT_TRUE(s.end.isTable()) << s.log;
        EXPECT_EQ(s.log.find("Unsaved change"), std::string::npos) << s.log;
        m.check(s);
        if (HasFailure()) break;
    }
}

}  // namespace

