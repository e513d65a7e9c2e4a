// Saved the moment it happens: a returning player's moments that change what the player has, each
// played by hatchwell through the real taps on a save of its own (against a test online world of
// its own for a moment of the online world), killed (SIGKILL) with frames run
// after the change (HW_KILL_AT_STEP=N+MS: a second, ten, a minute, or after leaving the place), the
// save read back as the game reads it and the game started again on the same folder. One table:
// what the save holds after the kill and after the start again, and what that start shows, is
// what an uninterrupted game would hold and show.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/addons/addonEggPrefs.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelUser.h"
#include "game/run/care_save.h"
#include "game/run/hatchwell_process.h"
#include "game/run/script_steps.h"
#include "game/data/stats/stattables.h"
#include "game/galleries/places/deathGallery.h"
#include "game/views/care/deathRules.h"
#include "platform/value/json.h"
#include "support/online_world.h"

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

// Each drawn object of a tree dump: it and every group holding it shown.
void forEachDrawn(const Value& node, const std::function<void(const Value&)>& fn, bool shown = true) {
    if (!node.isTable()) return;
    shown = shown && node["isVisible"].toBool(true) && node["alpha"].toNumber(1) > 0;
    if (!shown) return;
    fn(node);
    if (node["children"].isTable())
        node["children"].table()->forEach([&](const Value&, const Value& c) {
            forEachDrawn(c, fn, shown);
            return true;
        });
}

// Whether the named object of a tree dump is drawn.
bool drawn(const Value& node, const std::string& name) {
    bool found = false;
    forEachDrawn(node, [&](const Value& n) { found = found || n["name"].toString("") == name; });
    return found;
}

// Whether an image drawn under `node` comes from a file whose name holds `part`.
bool drawsImage(const Value& node, const std::string& part) {
    bool found = false;
    forEachDrawn(node, [&](const Value& n) { found = found || n["image"].toString("").find(part) != std::string::npos; });
    return found;
}

// The texts drawn under `node`.
std::vector<std::string> drawnTexts(const Value& node) {
    std::vector<std::string> out;
    forEachDrawn(node, [&](const Value& n) {
        if (n["text"].isString()) out.push_back(n["text"].str());
    });
    return out;
}

Value tree(const std::string& file) {
    std::string text;
    EXPECT_TRUE(platform::readFile(file, text)) << file;
    return platform::jsonDecode(text);
}

// The number a drawn text under `node` shows ("1,100": 1100), NaN when none shows one.
double shownNumber(const Value& node) {
    for (std::string t : drawnTexts(node)) {
        std::erase(t, ',');
        char* end = nullptr;
        const double v = std::strtod(t.c_str(), &end);
        if (!t.empty() && end && *end == '\0') return v;
    }
    return std::nan("");
}

// The save's creatures that hatched from the egg `id`, over every yard.
std::vector<Value> crittersOf(const Value& save, const std::string& id) {
    std::vector<Value> out;
    const Value yards = save["user"]["backyard"];
    if (yards.isTable())
        yards.table()->forEach([&](const Value&, const Value& yard) {
            if (yard["critters"].isTable())
                yard["critters"].table()->forEach([&](const Value&, const Value& c) {
                    if (c["egg_id"].toString("") == id) out.push_back(c);
                    return true;
                });
            return true;
        });
    return out;
}

// The visit tickets a tree dump's ticket meter shows (its box picture's first text), NaN when none.
double shownTickets(const Value& root) {
    double shown = std::nan("");
    forEachDrawn(root, [&](const Value& n) {
        bool box = false;
        if (n["children"].isTable())
            n["children"].table()->forEach([&](const Value&, const Value& c) {
                box = box || c["image"].toString("").find("bx_nestara_ticket") != std::string::npos;
                return !box;
            });
        if (box && std::isnan(shown)) shown = shownNumber(n);
    });
    return shown;
}

// A product of the shop's table (assets/data/db/db_store.json).
Value storeProduct(const std::string& id) {
    std::string text;
    EXPECT_TRUE(platform::readFile(std::string(HW_SOURCE_DIR) + "/assets/data/db/db_store.json", text));
    return platform::jsonDecode(text)["data"][id.c_str()];
}

// The keys of a save's map, in order.
std::vector<std::string> keysOf(const Value& map) {
    std::vector<std::string> out;
    if (map.isTable())
        map.table()->forEach([&](const Value& k, const Value&) {
            out.push_back(k.toString());
            return true;
        });
    std::sort(out.begin(), out.end());
    return out;
}

// The game's clock at the runs' starts (2027-03-04, UTC).
constexpr double kPlayedAt = 1804172400.0;         // 15:00, the run killed and the uncut one
constexpr double kStartedAgainAt = kPlayedAt + 600;  // 15:10

// What a moment's player has: the save after the kill, after the start again, after the start
// after that where the moment has one, and, where it has one, after the same steps played to their
// end without a kill.
struct Saves {
    Value before, mid, end, after, uncut;  // before: the save as the row wrote it
    std::string id;                        // the egg
    std::string log;                       // every run's output
    std::string dir;                       // where the row's scripts, trees and shots are
    testonline::json world;                // what the online world kept, for a row played online
};

struct Moment {
    std::string name;
    std::function<void(game::Application&)> save;  // the save's own state, as the game makes it
    std::function<Script()> play;                  // to the moment; killed `killMs` into its last step
    double killMs;
    std::function<Script(const std::string& dir)> again;  // the start again
    std::function<void(const Saves&)> check;
    std::function<Script()> uncut = nullptr;                         // the same moment played on to its end
    std::function<Script(const std::string& dir)> after = nullptr;  // the start after the start again
    bool online = false;  // every run against a test online world of the row's own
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
        unsetenv("HW_ONLINE_ADDRESS");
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

// A returning player's second hatch (the tutorial's egg hatched before): its badges unlock Sprout eggs.
void secondHatch(game::Application& app) {
    app.manager->session()["hatched"].set("tutorial-egg", tbl({{"_id", "tutorial-egg"}, {"status", "hatched"}, {"eggtype", "normal"}}));
}

// The hatch's three continues (its titles, its badge, its rewards) into the backyard, each screen
// dumped as `at`0..2 and the backyard as `at`_end when given.
Script& continueHatch(Script& s, const std::string& at = "") {
    for (int i = 0; i < 3; ++i) {
        if (!at.empty()) s.look(at + std::to_string(i) + ".json").shot(at + std::to_string(i) + ".png");
        s.tap(845, 590, 4000);
    }
    s.wait(3000);
    if (!at.empty()) s.look(at + "_end.json").shot(at + "_end.png");
    return s;
}

// A hatch killed midway and played to its end at the next start: it shows the unlock ("You can now
// adopt ..."), counts and pays once, and ends as the uncut hatch does; so does the start after.
std::function<void(const Saves&)> hatchedOnce(const std::string& shots) {
    return [shots](const Saves& s) {
        const Value egg = s.mid["eggs"][s.id.c_str()];
        EXPECT_TRUE(egg["hatchCounted"].truthy());
        ASSERT_TRUE(egg["hatchUnlocks"].isTable()) << "the unlocks kept with the count";
        EXPECT_NE(platform::jsonEncode(egg["hatchUnlocks"]).find("PZ_PID_Sprout"), std::string::npos);
        const Value uncut = unlockProgress(s.uncut["user"]);
        EXPECT_EQ(uncut["unlockCircuitEgg"].toNumber(-1), 1) << platform::jsonEncode(uncut);
        EXPECT_EQ(platform::jsonEncode(unlockProgress(s.mid["user"])), platform::jsonEncode(uncut)) << "counted with the kill";
        bool shown = false;
        for (int i = 0; i < 3; ++i) {
            std::string text;
            platform::readFile(s.dir + "/" + shots + std::to_string(i) + ".json", text);
            shown |= text.find("You can now adopt") != std::string::npos;
        }
        EXPECT_TRUE(shown) << "the hatch played again shows its unlock";
        EXPECT_TRUE(drawn(tree(s.dir + "/" + shots + "_end.json"), "vBackyard")) << "and ends in the backyard";
        const std::string uncutEgg = onlyEgg(s.uncut);
        std::vector<std::pair<const char*, const Value*>> starts = {{"the start again", &s.end}};
        if (s.after.isTable()) starts.push_back({"the start after it", &s.after});
        for (const auto& [when, save] : starts) {
            SCOPED_TRACE(when);
            EXPECT_EQ(platform::jsonEncode(unlockProgress((*save)["user"])), platform::jsonEncode(uncut)) << "no progress taken back";
            EXPECT_EQ((*save)["user"]["coins"].toNumber(-1), s.uncut["user"]["coins"].toNumber(-2)) << "its coins paid once";
            EXPECT_EQ((*save)["user"]["charms"].toNumber(-1), s.uncut["user"]["charms"].toNumber(-2)) << "its price and badges' charms once";
            EXPECT_EQ((*save)["eggs"][s.id.c_str()]["status"].toString(""), "hatched");
            EXPECT_EQ(crittersOf(*save, s.id).size(), 1u) << "its creature once in the yard";
        }
        EXPECT_EQ(crittersOf(s.uncut, uncutEgg).size(), 1u);
    };
}

// The creature sent for a gift from its menu in the backyard (the title, the neighbourhood's
// backyard, the creature, the menu's gift button where it opens), `wait` after the tap.
Script giftSent(double wait) {
    Script s;
    s.wait(3500).tap(480, 300, 4000).tap(165, 380, 4000).tap(192, 224, 2500).tapName("creatureGift", wait);
    return s;
}

// The collected sticker placed in its book (the neighbourhood's menu, the scrapbook, the first egg
// type's book, the glowing sticker), `wait` after the tap.
Script stickerPlaced(double wait) {
    Script s;
    s.wait(3500).tap(480, 300, 4000).tap(48, 63, 2000).tap(148, 272, 4000).tap(150, 217, 4000).tap(480, 320, wait);
    return s;
}

TEST_F(HatchwellKilledOnTheMoment, WhatThePlayerSawIsWhatTheSaveHoldsAfterAKillAndARestart) {
    HW_NEEDS_KILL_POINT();
    double coinsBefore = 0, growReward = 0;
    int stageBefore = 0;
    // A creature away on its gift task, after the kill and after the start again: the same task and
    // the time it comes back, drawn as the silhouette of a creature away.
    const auto giftKept = [](const Saves& s) {
        const auto mids = crittersOf(s.mid, "gifter");
        ASSERT_EQ(mids.size(), 1u);
        const Value mid = mids[0];
        EXPECT_TRUE(mid["onTask"].truthy()) << platform::jsonEncode(mid);
        // Back in two hours of the game's clock.
        EXPECT_GT(mid["timestamp"].toNumber(0), kPlayedAt + 3600) << platform::jsonEncode(mid);
        const auto ends = crittersOf(s.end, "gifter");
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_TRUE(ends[0]["onTask"].truthy()) << "still away after the restart";
        EXPECT_EQ(ends[0]["timestamp"].toNumber(0), mid["timestamp"].toNumber(-1)) << "its timer not started again";
        bool away = false;
        forEachDrawn(tree(s.dir + "/gift_again.json"), [&](const Value& n) {
            away = away || (n["name"].toString("") == "critter" && drawsImage(n, "backyard/backyard_common"));
        });
        EXPECT_TRUE(away) << "the yard draws it away";
    };
    const auto giftAgain = [](const std::string& dir) {
        Script s;
        s.wait(3500).tap(480, 300, 4000).tap(165, 380, 4000).look(dir + "/gift_again.json").shot(dir + "/gift_again.png");
        return s;
    };
    const auto gifter = [](game::Application& app) {
        app.manager->currentuser->addCritter(data::models::modelHouse::makeCritterData(
            tbl({{"id", "normalcute"}, {"yard", 1}, {"slot", 1}, {"egg_id", "gifter"}, {"name", "Bun"}})));
    };
    // A placed sticker after the kill and after the start again: placed, the sticker badge's step,
    // and the book draws it placed, not glowing to be placed.
    const auto stickerKept = [](const Saves& s) {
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
        // A placed sticker is drawn on its round card (a disc under it), not blank for the glow.
        bool shown = false;
        forEachDrawn(hwrun::findNode(tree(s.dir + "/sticker_again.json"), "vStickerbook"), [&](const Value& sticker) {
            bool card = false, egg = false;
            forEachDrawn(sticker, [&](const Value& n) {
                card = card || n["type"].toString("") == "circle";
                egg = egg || n["image"].toString("").find("art/iap/iapeggs") != std::string::npos;
            });
            shown = shown || (card && egg && sticker["children"].length() == 2);
        });
        EXPECT_TRUE(shown) << "the book draws it placed";
    };
    const auto stickerAgain = [](const std::string& dir) {
        Script s;
        s.wait(3500).tap(480, 300, 4000).tap(48, 63, 2000).tap(148, 272, 4000).tap(150, 217, 4000);
        s.look(dir + "/sticker_again.json").shot(dir + "/sticker_again.png");
        return s;
    };
    const auto collected = [](game::Application& app) {
        app.manager->currentuser->setStickerState(tbl({{"eggtype", data::stats::stattables::eggCosts()[1]["eggtype"]}, {"personality", "egg"}}), 2);
    };
    // A natural hatch: the egg's last stage full, the care scene's hatch button (`wait` after it).
    const auto naturalSave = [](game::Application& app) {
        auto egg = app.manager->eggs.begin()->second;
        const int last = static_cast<int>(egg->bodydata["stages"].length());
        egg->data.set("growthStage", last);
        egg->data.set("growthLevel", egg->bodydata["stages"][last]["growth"].toNumber());
        egg->dirty = true;
        secondHatch(app);
    };
    const auto naturalHatch = [](double wait) {
        Script s;
        s.toCare().tapName("hatchButton", wait);
        return s;
    };
    // The start again: past the title the hatch plays by itself.
    const auto naturalAgain = [](const std::string& dir) {
        Script s;
        s.wait(3500).tap(480, 300, 5000).wait(16000);
        return continueHatch(s, dir + "/natural_again");
    };
    const auto naturalUncut = [naturalHatch] {
        Script s = naturalHatch(21000);
        return continueHatch(s);
    };
    const auto naturalAfter = [](const std::string&) {
        Script s;
        s.wait(3500).tap(480, 300, 4000);
        return s;
    };
    // Two lost eggs in the graveyard (the neighbourhood's nursery, its back door, the fountain).
    const auto graveyardSave = [](game::Application&) { game::views::deathGallery::fillGraveyard(); };
    const auto toGraveyard = [] {
        Script s;
        s.toNursery().tap(185, 290, 5000).tap(380, 80, 6000);
        return s;
    };
    // A player signed up to the online world (a seeded name with few hearts, so no badge's
    // wizard comes to the next start) with 4 tickets, a fifth due at the start, and 100 charms.
    const auto visitor = [](game::Application& app) {
        auto u = app.manager->currentuser;
        Value nestara = u->data["nestara"];
        nestara.set("userName", "Odalie");
        nestara.set("tickets", 4);
        u->adjustCharms(tbl({{"charms", 100 - u->getCharms()}}));
        u->dirty = true;
    };
    // The street to the gate, the hub (its welcome), the house browser's building (the train),
    // the random players, the first one's island (a ticket, the tear): Pipkin's house. There the
    // ticket meter's plus, the shop's Buy and its confirm; killed a second after the new count showed.
    const auto ticketsBought = [] {
        Script s;
        s.wait(3500).tap(480, 300, 9000).drag(900, 600, 100, 600, 1500).tap(653, 313, 12000).tap(305, 210, 8000);
        s.tap(254, 588, 800).tap(480, 330, 7700).look("visit.json").shot("visit.png");
        s.tap(873, 32, 1500).look("shop.json").tap(570, 508, 1500).tap(570, 508, 500).look("bought.json").shot("bought.png");
        return s.wait(3000);
    };
    // The start again: the player's own street, the nursery's wallet, and through the gate the
    // hub's ticket meter.
    const auto ticketsAgain = [](const std::string& dir) {
        Script s;
        s.wait(3500).tap(480, 300, 9000).look(dir + "/home_again.json").shot(dir + "/home_again.png");
        s.tap(480, 330, 3000).look(dir + "/nursery_again.json").shot(dir + "/nursery_again.png").tap(912, 592, 4000);
        s.drag(900, 600, 100, 600, 1500).tap(653, 313, 7000).look(dir + "/hub_again.json").shot(dir + "/hub_again.png");
        return s;
    };
    const auto ticketsKept = [](const Saves& s) {
        const Value product = storeProduct("PZ_PID_Tickets");
        const double price = product["charms"].toNumber(-1), count = product["ticketCount"].toNumber(-1);
        ASSERT_GT(price, 0);
        ASSERT_GT(count, 0);
        // What the player saw: the visit, the shop's price, the new count.
        const Value visit = tree(s.dir + "/visit.json");
        ASSERT_TRUE(drawn(visit, "vNhood")) << "the visit";
        const auto visitTexts = drawnTexts(visit);
        EXPECT_NE(std::find(visitTexts.begin(), visitTexts.end(), "Pipkin"), visitTexts.end()) << "Pipkin's card";
        const double ticketsBefore = shownTickets(visit);
        ASSERT_FALSE(std::isnan(ticketsBefore));
        EXPECT_EQ(shownNumber(hwrun::findNode(tree(s.dir + "/shop.json"), "charmCostText")), price) << "the shop's price";
        const double tickets = shownTickets(tree(s.dir + "/bought.json"));
        EXPECT_EQ(tickets, ticketsBefore + count) << "the bought tickets shown";
        const double charms = 100 - price;
        const testonline::json visits = s.world.value("visits", testonline::json::array());
        ASSERT_EQ(visits.size(), 1u) << visits.dump();
        EXPECT_EQ(visits[0].value("UN", ""), "Pipkin") << "the one visit the world saw";
        const Value home = s.before["user"];
        for (const auto& [when, save] : {std::pair<const char*, const Value*>{"after the kill", &s.mid}, {"after the start again", &s.end}}) {
            SCOPED_TRACE(when);
            const Value user = (*save)["user"];
            EXPECT_EQ(user["nestara"]["tickets"].toNumber(-1), tickets);
            EXPECT_EQ(user["charms"].toNumber(-1), charms);
            // Nothing of Pipkin's: the player's own eggs, houses and lists, as the save began.
            EXPECT_EQ(keysOf((*save)["eggs"]), keysOf(s.before["eggs"]));
            EXPECT_EQ(keysOf((*save)["houses"]), keysOf(s.before["houses"]));
            for (const char* list : {"eggs", "houses", "baskets", "goldenBaskets", "backyard", "houseType"})
                EXPECT_EQ(platform::jsonEncode(user[list]), platform::jsonEncode(home[list])) << list;
            // Nor anywhere else: its houses' ids and its egg's name (the top lists may name its
            // egg's id, which the seeds give every house).
            const std::string all = platform::jsonEncode(*save);
            for (const char* visited : {"DHM0", "Pebbleton"}) EXPECT_EQ(all.find(visited), std::string::npos) << visited;
        }
        // The start again opens on the player's own street, its wallet and its meter as they were.
        const Value street = tree(s.dir + "/home_again.json");
        EXPECT_TRUE(drawn(street, "vNhood"));
        EXPECT_TRUE(std::isnan(shownTickets(street))) << "no visit's meter at home";
        const auto streetTexts = drawnTexts(street);
        EXPECT_EQ(std::find(streetTexts.begin(), streetTexts.end(), "Pipkin"), streetTexts.end()) << "no visited card";
        const Value nursery = tree(s.dir + "/nursery_again.json");
        EXPECT_TRUE(drawn(nursery, "vNursery"));
        EXPECT_EQ(shownNumber(hwrun::findNode(nursery, "bankc")), charms) << "the charms shown";
        const Value hub = tree(s.dir + "/hub_again.json");
        EXPECT_TRUE(drawn(hub, "vNestaraCentral"));
        EXPECT_EQ(shownTickets(hub), tickets) << "the tickets shown";
    };
    const std::vector<Moment> moments = {
        // The egg ready to grow, the care scene's grow button, killed a second into the grow
        // dialog's show: the new stage and its coins, once; the care scene after the restart
        // offers no growth again and shows the coins.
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
             const Value care = tree(s.dir + "/grow_again.json");
             EXPECT_FALSE(drawn(care, "growButton")) << "the growth is not offered again";
             EXPECT_EQ(shownNumber(hwrun::findNode(care, "housec")), coinsBefore + growReward) << "the coins shown";
         }},
        // An egg throwing a tantrum in the nursery, tapped: the cage and its clock. Killed a second
        // later, the save holds the time-out and no tantrum, and the next start shows the egg in
        // its cage with the same time-out's clock.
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
             const double expiry = egg["timeout"]["expiry"].toNumber(0);
             EXPECT_GT(expiry, 0) << "the time-out the player saw";
             EXPECT_TRUE(egg["tantrum"]["name"].isNil()) << "the tantrum it ended";
             const Value end = s.end["eggs"][s.id.c_str()];
             EXPECT_EQ(end["timeout"]["expiry"].toNumber(0), expiry) << "the same time-out after the restart";
             EXPECT_TRUE(end["tantrum"]["name"].isNil()) << "no tantrum again";
             const Value basket = hwrun::findNode(tree(s.dir + "/timeout_again.json"), "a basket: 1");
             EXPECT_TRUE(drawsImage(basket, "timeout_cagefront")) << "the egg in its cage";
             // The clock counts down to the saved expiry from the restart (the nursery a few seconds in).
             int shownSeconds = -1;
             for (const auto& t : drawnTexts(basket))
                 if (int m = 0, sec = 0; std::sscanf(t.c_str(), "%d:%d", &m, &sec) == 2) shownSeconds = m * 60 + sec;
             EXPECT_NEAR(shownSeconds, expiry - kStartedAgainAt, 30) << "the cage's clock";
         }},
        // A returning player buys the egg's insta-hatch and is killed a second into the hatch. The
        // next start plays it again: the same unlock shown ("You can now adopt Sprout eggs!"), no
        // unlock's progress taken back, the price and the rewards as the uncut hatch's.
        {"a hatch played again",
         [](game::Application& app) {
             app.manager->currentuser->adjustCharms(tbl({{"charms", 600}}));
             secondHatch(app);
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
             return continueHatch(s, dir + "/hatch_again");
         },
         hatchedOnce("hatch_again"),
         [] {
             Script s;
             s.toCare().tap(148, 178, 1500).tap(570, 508, 500).tap(570, 508, 500).wait(20000);
             return continueHatch(s);
         }},
        // The egg's last stage full, the care scene's hatch button, killed ten seconds into the
        // hatch, and killed on its rewards ("Hatch Reward 100", after "You can now adopt Sprout
        // eggs!"). The next start finishes the hatch on the first scene past the title, as a paid
        // one: the unlock shows, the badges keep their progress and the rewards come once, at that
        // start and the next.
        {"a natural hatch", naturalSave, [naturalHatch] { return naturalHatch(12000); }, 10000, naturalAgain, hatchedOnce("natural_again"),
         naturalUncut, naturalAfter},
        {"a natural hatch, on its rewards", naturalSave,
         [naturalHatch] {
             Script s = naturalHatch(21000);
             s.tap(845, 590, 4000).tap(845, 590, 3000);
             return s;
         },
         1500, naturalAgain, hatchedOnce("natural_again"), naturalUncut, naturalAfter},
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
        // The egg wears the pumpkin hat; in the wardrobe's edit mode the ✕ of its cell is tapped,
        // killed a second later: the hat is off the egg and back in the inventory, once, and the
        // next start shows the egg without it and keeps the one hat.
        {"a worn item taken off in the wardrobe",
         [](game::Application& app) {
             auto egg = app.manager->eggs.begin()->second;
             app.manager->currentuser->unlockItem("htpumpkinhat");
             if (!egg->data["visuals"].isTable()) egg->data.set("visuals", arr({}));
             egg->data["visuals"].table()->insert(1, arr({"htpumpkinhat", 0, 0, 0, 1, false}));
             egg->dirty = true;
         },
         [] {
             Script s;
             s.toCare().tap(908, 52, 1500).tap(600, 150, 2500).tapName("bedit", 1500).tapName("removeButton", 1500);
             return s;
         },
         1000,
         [](const std::string& dir) {
             Script s;
             s.toCare().tap(908, 52, 1500).tap(600, 150, 2500).look(dir + "/hat_again.json").shot(dir + "/hat_again.png");
             return s;
         },
         [](const Saves& s) {
             const auto hats = [](const Value& save) {
                 double n = 0;
                 const Value inv = save["user"]["inv"];
                 for (size_t i = 1; inv.isTable() && i <= inv.length(); ++i)
                     if (inv[static_cast<int>(i)][1].toString("") == "htpumpkinhat") n += inv[static_cast<int>(i)][3].toNumber(0);
                 return n;
             };
             const auto worn = [](const Value& egg) { return platform::jsonEncode(egg["visuals"]).find("htpumpkinhat") != std::string::npos; };
             EXPECT_FALSE(worn(s.mid["eggs"][s.id.c_str()])) << "off the egg: " << platform::jsonEncode(s.mid["eggs"][s.id.c_str()]["visuals"]);
             EXPECT_EQ(hats(s.mid), 1) << "back in the inventory";
             EXPECT_FALSE(worn(s.end["eggs"][s.id.c_str()])) << "still off";
             EXPECT_EQ(hats(s.end), 1) << "and counted once";
             EXPECT_FALSE(drawsImage(tree(s.dir + "/hat_again.json"), "hats07")) << "the egg is drawn without it";
         }},
        // A creature in the backyard sent for a gift from its menu, killed a second after the tap,
        // a minute after it, and a second after leaving to the neighbourhood: the save holds its
        // task and the time it comes back, and the next start leaves it away.
        {"a creature's gift task", gifter, [] { return giftSent(3000); }, 1000, giftAgain, giftKept},
        {"a creature's gift task, a minute on", gifter, [] { return giftSent(62000); }, 60000, giftAgain, giftKept},
        {"a creature's gift task, then the neighbourhood", gifter, [] { return giftSent(3000).tap(45, 590, 3000); }, 1000, giftAgain,
         giftKept},
        // A collected sticker placed in its sticker book (the neighbourhood's menu, the scrapbook,
        // the book of the first egg type), killed a second later in the book, back in the
        // scrapbook (the book's corner button) and back in the neighbourhood (the scrapbook's
        // close): placed, and the sticker badge's step.
        {"a sticker placed", collected, [] { return stickerPlaced(3000); }, 1000, stickerAgain, stickerKept},
        {"a sticker placed, then the scrapbook", collected, [] { return stickerPlaced(3000).tap(53, 53, 3000); }, 1000, stickerAgain,
         stickerKept},
        {"a sticker placed, then the neighbourhood", collected, [] { return stickerPlaced(3000).tap(53, 53, 3000).tap(921, 38, 3000); },
         1000, stickerAgain, stickerKept},
        // A first visit to the graveyard draws each lost egg's epitaph; killed in it, the save
        // holds them, and the visit after the start again shows the same epitaph, read from the
        // file, and leaves by the back key with nothing destroyed twice.
        {"an epitaph", graveyardSave, toGraveyard, 5000,
         [toGraveyard](const std::string& dir) {
             Script s = toGraveyard();
             s.look(dir + "/graveyard_again.json").shot(dir + "/graveyard_again.png").key("back", 3000);
             return s;
         },
         [](const Saves& s) {
             int lost = 0;
             std::string en;
             ASSERT_TRUE(platform::readFile(std::string(HW_SOURCE_DIR) + "/assets/data/l10n/en.json", en));
             const Value table = platform::jsonDecode(en)["data"]["data"];
             ASSERT_TRUE(table.isTable());
             const auto shown = drawnTexts(tree(s.dir + "/graveyard_again.json"));
             bool frontShown = false;
             s.mid["died"].table()->forEach([&](const Value& id, const Value& rec) {
                 ++lost;
                 const Value epitaph = rec["epitaph"];
                 const std::string key = game::death::epitaphKey(epitaph);
                 EXPECT_FALSE(key.empty()) << "drawn at the first visit and saved: " << id.toString();
                 EXPECT_EQ(s.end["died"][id.toString().c_str()]["epitaph"], epitaph) << "the same after the start again";
                 // The egg in front: its name and its epitaph's words (before any date) drawn.
                 const std::string name = rec["name"].toString("");
                 if (std::find(shown.begin(), shown.end(), name) == shown.end()) return true;
                 const std::string words = table[key.c_str()].toString("").substr(0, table[key.c_str()].toString("").find("%s"));
                 EXPECT_FALSE(words.empty()) << key;
                 if (words.empty()) return true;
                 frontShown = std::any_of(shown.begin(), shown.end(), [&](const std::string& t) { return t.rfind(words, 0) == 0; });
                 EXPECT_TRUE(frontShown) << name << ": " << words;
                 return true;
             });
             EXPECT_EQ(lost, 2);
             EXPECT_TRUE(frontShown) << "the egg in front with its epitaph";
             EXPECT_EQ(s.log.find("Object already destroyed"), std::string::npos) << "leaving the graveyard";
         }},
        // A signed-up player visiting another player's house buys tickets from the visit's ticket
        // meter, killed a second after the new count showed: the tickets and the charms paid are in
        // the save, nothing of the visited player is, and the next start shows them as bought.
        {"tickets bought on a visit", visitor, ticketsBought, 1000, ticketsAgain, ticketsKept, nullptr, nullptr, true},
    };
    int row = 0;
    for (const auto& m : moments) {
        SCOPED_TRACE(m.name);
        std::error_code ec;
        std::filesystem::remove_all(path("data"), ec);
        Saves s;
        // A folder of the row's own, its scripts in it (a script's relative names land beside it):
        // no tree of an earlier row stands in for one this row missed.
        const std::string folder = "row" + std::to_string(++row);
        s.dir = path(folder);
        std::filesystem::create_directories(s.dir);
        std::unique_ptr<testonline::World> world;
        if (m.online) {
            world = std::make_unique<testonline::World>();
            ASSERT_TRUE(world->seeded() && world->start());
            setenv("HW_ONLINE_ADDRESS", world->address().c_str(), 1);
        }
        if (m.uncut) {
            ASSERT_TRUE(hwcare::writeCareSave(path("data"), 1, m.save));
            ASSERT_EQ(runScript(m.uncut(), folder + "/uncut.json", "2027-03-04T15:00:00", "", s.log), 0) << s.log;
            s.uncut = readBack(path("data"));
            std::filesystem::remove_all(path("data"), ec);
        }
        ASSERT_TRUE(hwcare::writeCareSave(path("data"), 1, m.save));
        s.before = readBack(path("data"));
        const Script play = m.play();
        const std::string at = std::to_string(play.last()) + "+" + std::to_string(static_cast<int>(m.killMs));
        ASSERT_EQ(runScript(play, folder + "/play.json", "2027-03-04T15:00:00", at, s.log), 128 + SIGKILL) << s.log;
        s.mid = readBack(path("data"));
        ASSERT_TRUE(s.mid.isTable()) << s.log;
        s.id = onlyEgg(s.mid);
        ASSERT_FALSE(s.id.empty());
        ASSERT_EQ(runScript(m.again(s.dir), folder + "/again.json", "2027-03-04T15:10:00", "", s.log), 0) << s.log;
        s.end = readBack(path("data"));
        ASSERT_TRUE(s.end.isTable()) << s.log;
        if (m.after) {
            ASSERT_EQ(runScript(m.after(s.dir), folder + "/after.json", "2027-03-04T15:20:00", "", s.log), 0) << s.log;
            s.after = readBack(path("data"));
            ASSERT_TRUE(s.after.isTable()) << s.log;
        }
        if (world) {
            s.world = world->state();
            world->stop();
            unsetenv("HW_ONLINE_ADDRESS");
        }
        EXPECT_EQ(s.log.find("Unsaved change"), std::string::npos) << s.log;
        m.check(s);
        if (HasFailure()) break;
    }
}

}  // namespace
