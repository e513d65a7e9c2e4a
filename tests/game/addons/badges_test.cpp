// The badge tracker with the shipped badge and unlock tables on the running game: the fourth
// hatch after the tutorial through the real hatch dialog, what the refresh does with bad unlock
// rows, the rules of the badges, and the tracker's own bookkeeping.
#include "game/hud/hud_fixture.h"

#include <filesystem>
#include <limits>
#include <map>
#include <optional>

#include "platform/core/files.h"
#include "support/seam_faults.h"

#include "game/addons/addonProgression.h"
#include "game/data/items/ItemBase.h"
#include "game/comps/actor/zaririactor.h"
#include "game/hatch/dialogHatch.h"
#include "game/data/AchievementData.h"
#include "game/data/progressionUnlocks.h"
#include "game/uiservices/egginfopanel.h"

namespace {

using platform::arr;
using platform::tbl;
using platform::Value;

// Runs the badge tracker inside the HUD fixture's game. afterTutorial plants the user's state and
// refreshes the tracker, which builds its counts and listeners from it; a test then raises events,
// through fire or by working the real screens, and reads the outcome back with progress and state.
// Events take effect during the dispatch, so the checks can follow directly. Some tests also
// change the shared unlock table or its download file, and put these back at their end.
struct Badges : testhud::HudFixture {
    addons::addonAchievementTracker& tracker() const { return *app->achievements; }
    void hatched(int n) {
        Value map = tbl();
        // Each entry is keyed by its own _id, so hatched(3) leaves exactly H1, H2 and H3 and
        // replaces whatever was there.
        for (int i = 1; i <= n; ++i) map.set("H" + std::to_string(i), tbl({{"_id", "H" + std::to_string(i)}}));
        app->manager->session().set("hatched", map);
    }
    // After the tutorial, with n eggs hatched (the tutorial's among them), as the game starts.
    void afterTutorial(int n) {
        user()->sess("tutAll", "done");
        user()->data.set("achievements", tbl());
        hatched(n);
        // Has to come last: the refresh reads the tutorial flag, the emptied achievements and the
        // hatched eggs, and may collect an unlock straight away from their number.
        tracker().refreshBadgeData();
    }
    // A badge with no record reads as -1, which keeps "not counted yet" apart from a real 0.
    // Progress held as a table, like triplerainbow's, cannot be read through this.
    double progress(const char* badge) const { return tracker().getProgress(badge).toNumber(-1); }
    std::string state(const char* badge) const { return tracker().getBadgeState(badge); }
    // The default table is made anew for each call, so writing the name into it does not leak into
    // the next event.
    static void fire(const char* name, Value fields = tbl()) {
        fields.set("name", name);
        platform::runtime().dispatchEvent(fields);
    }
    static void frame() { platform::engine().stepFrames(1); }
    // A finished book as the reading microgame reports it: the player's book, the egg and the
    // actor that read it.
    void bookRead() {
        // The book has to be in the inventory first, because the event carries the item object
        // that getItem finds there.
        user()->adjustItem(tbl({{"id", "bkborelog"}, {"src", "books"}, {"count", 1}}));
        auto book = user()->getItem("bkborelog").as<comps::ItemBase>();
        ASSERT_TRUE(book);
        auto actor = comps::zaririactor::create(tbl({{"eggtype", "normal"}}));
        fire("bookread", tbl({{"book", Value(std::static_pointer_cast<platform::Object>(book))},
                              {"egg", Value(std::static_pointer_cast<platform::Object>(watchedEgg()))},
                              {"actor", Value(std::static_pointer_cast<platform::Object>(actor))}}));
        // Destroyed only after the dispatch, since the event hands this actor to the listeners.
        actor->destroy();
    }
    // The player opens the lake and walks back to the neighbourhood.
    void visitLake() {
        app->gotoView("views.vRainbowLake");
        run(100);
        ASSERT_EQ(app->getCurrentView()->name, "vRainbowLake");
        // Going back matters for repeated visits: the next call must open the lake again and not
        // find it already showing.
        app->gotoView("views.vNhood");
        run(300);
    }
    std::shared_ptr<comps::dialogHatch> hatchDialog() const {
        // Gives null both when no dialog is open and when the top one is of another kind, so
        // callers check it before use.
        return std::dynamic_pointer_cast<comps::dialogHatch>(addons::addonDialog::topDialog());
    }
};

TEST_F(Badges, TheFourthHatchUnlocksTheCircuitEggForTheShopAndTheSave) {
    // The tutorial's egg is not counted: three hatched eggs leave the circuit egg at 2. The fourth
    // brings it to 3, which collects it, while the ember egg stands at 3 and is still locked.
    afterTutorial(3);
    EXPECT_EQ(state("unlockSproutEgg"), "collected");
    EXPECT_EQ(progress("unlockCircuitEgg"), 2);
    // A lambda, so that the shop's description is worked out afresh on each call; the same
    // question is asked before and after the hatch.
    auto locked = [] { return widgets::egginfopanel::describe("circuit", widgets::gameContext()).locked; };
    EXPECT_TRUE(locked()) << "the shop locks it before";
    auto egg = watchedEgg("normal");
    ASSERT_TRUE(egg);
    // The dispatch hatches the egg at once, and the dialog is already on top when the next line
    // looks for it.
    platform::runtime().dispatchEvent(tbl({{"name", "forcehatch"}, {"id", egg->_id}, {"skipGrow", true}}));
    auto d = hatchDialog();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->unlockedHatchItems.count("PZ_PID_Circuit")) << "the hatch dialog lists it";
    EXPECT_FALSE(d->unlockedHatchItems.count("PZ_PID_Ember"));
    EXPECT_EQ(state("unlockCircuitEgg"), "collected");
    EXPECT_EQ(progress("unlockEmberEgg"), 3);
    EXPECT_FALSE(locked()) << "the shop no longer locks it";
    frame();
    // From here on the checks read what was saved, not what the tracker held in memory.
    restartFromDisk();
    EXPECT_EQ(user()->data.path("achievements.unlockCircuitEgg.state").toString(""), "collected");
    EXPECT_TRUE(user()->isItemUnlocked("PZ_PID_Circuit"));
}

TEST_F(Badges, BadUnlockRowsAreSkippedAndEverythingElseListensAgain) {
    // This is the shared table and not a copy: rows set here are seen by the tracker's refresh,
    // and would stay for later tests if the last loop did not take them out.
    Value unlocks = data::progressionUnlocks::unlocks();
    // Each row breaks one rule: an event the tracker does not follow, a count of 1.5 and a count
    // of -1. Their rewards are well formed, so the event or the count is what gets them skipped.
    unlocks.set("unlockOddEgg", tbl({{"event", "evtSomethingElse"}, {"count", 2}, {"rewards", arr({tbl({{"item", "PZ_PID_Odd"}})})}}));
    unlocks.set("unlockHalfEgg", tbl({{"event", "evtEggHatched"}, {"count", 1.5}, {"rewards", arr({tbl({{"item", "PZ_PID_Half"}})})}}));
    unlocks.set("unlockNegEgg", tbl({{"event", "evtEggHatched"}, {"count", -1}, {"rewards", arr({tbl({{"item", "PZ_PID_Neg"}})})}}));
    afterTutorial(2);
    // The first pass checks the refresh made by afterTutorial, the second the one at the end of
    // this loop.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        EXPECT_TRUE(log.has(addons::addonAchievementTracker::kUntracked));
        EXPECT_TRUE(log.has("unlockHalfEgg has no whole count"));
        EXPECT_TRUE(log.has("unlockNegEgg has no whole count"));
        EXPECT_TRUE(addons::addonAchievementTracker::badges()["unlockOddEgg"].isNil());
        // Read again in each pass, so the check asks for a rise of one whatever count the refresh
        // left.
        const double before = progress("unlockCircuitEgg");
        fire("evtEggHatched", tbl({{"egg", Value(std::static_pointer_cast<platform::Object>(watchedEgg()))}}));
        EXPECT_EQ(progress("unlockCircuitEgg"), before + 1) << "the unlocks after the bad rows still count";
        bookRead();
        // One more per pass, 1 and then 2: a refresh that lost the listener would leave the value
        // standing, and one that added a second beside the first would raise it too far.
        EXPECT_EQ(progress("bookworm"), start + 1) << "the badges listen again";
        // Without this the second pass would find the first pass's messages and prove nothing
        // about the second refresh.
        log.lines.clear();
        tracker().refreshBadgeData();  // the next start with the same download
    }
    // Setting a key to nil removes the row.
    for (const char* k : {"unlockOddEgg", "unlockHalfEgg", "unlockNegEgg"}) unlocks.set(k, Value());
}

TEST_F(Badges, ADownloadedUnlockTableChangesTheCountsAtTheNextRefresh) {
    // "data.unlocks" in the documents folder: the circuit egg after two counted hatches.
    const std::string dir = platform::folderPath(platform::Folder::Documents) + "/data";
    // Succeeds as well when the folder is already there.
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(platform::writeFile(dir + "/unlocks.json", R"({"version": 2, "data": {"unlockCircuitEgg": {"count": 2}}})"));
    // Three hatched eggs less the tutorial's make two, which meets the downloaded count of 2. The
    // refresh itself collects the unlock; no hatch event is needed.
    afterTutorial(3);
    EXPECT_EQ(state("unlockCircuitEgg"), "collected");
    EXPECT_TRUE(user()->isItemUnlocked("PZ_PID_Circuit"));
    EXPECT_EQ(data::progressionUnlocks::unlocks()["unlockCircuitEgg"]["rewards"][1]["item"], Value("PZ_PID_Circuit"))
        << "merged field by field: the rest of the row stays";
    // The file goes before the reset, so a later load of the table cannot merge it in again.
    std::filesystem::remove(dir + "/unlocks.json");
    data::progressionUnlocks::reset();
}

TEST_F(Badges, HeartsCountOnlyWholeNumbersReceivedByThePlayersOwnEggs) {
    afterTutorial(1);
    user()->data.set("nestara", tbl({{"userName", "Me"}}));
    // Who received the hearts, the number as the event carries it, and how far the badge must
    // rise.
    struct Case {
        Value who, hearts;
        double adds;
    };
    const std::vector<Case> cases = {
        {Value("Me"), Value(1), 1},     {Value("Me"), Value(3), 3},      {Value("Other"), Value(2), 0},
        {Value("Me"), Value(0), 0},     {Value("Me"), Value(-4), 0},     {Value("Me"), Value(1.5), 0},
        {Value("Me"), Value("5"), 0},   {Value("Me"), Value(), 0},       {Value("Me"), Value(std::numeric_limits<double>::infinity()), 0},
    };
    for (const auto& c : cases) {
        // Turns the -1 of a badge without a record into 0, so the first case reads as 0 to 1. The
        // cases share one running count: the second takes it from 1 to 4, and the others must
        // leave it at 4.
        const double before = std::max(0.0, progress("heart3x"));
        // A count as text is no count: the event's own check refuses it as well.
        std::optional<seamtest::ExpectFaults> wrongKind;
        // Faults are expected for the text case alone; the optional ends with the loop's turn, so
        // the other cases run without that allowance.
        if (c.hearts.isString()) wrongKind.emplace();
        fire("evtEggHearted", tbl({{"username", c.who}, {"numHearts", c.hearts}}));
        if (wrongKind) {
            EXPECT_GE(wrongKind->seen(), 1);
        }
        EXPECT_EQ(std::max(0.0, progress("heart3x")), before + c.adds) << c.who.toString() << " " << c.hearts.describe();
    }
}

TEST_F(Badges, RainbowLakeDaysCountOnlyInARow) {
    afterTutorial(1);
    auto open = [this](double day) {
        // One hour into the given day, so day 100 is 100 * 86400 + 3600 = 8643600 seconds. Whole
        // days apart by number are then whole days apart on the clock.
        platform::engine().clock.setWallSeconds(day * 86400 + 3600);
        visitLake();
    };
    // Days 100 and 101 follow each other and give 2. Day 103 leaves out 102, so the row begins
    // again at 1.
    open(100);
    open(101);
    // This badge keeps a table as its progress, with the length of the row under count.
    EXPECT_EQ(tracker().getProgress("triplerainbow")["count"].toNumber(), 2);
    open(103);
    EXPECT_EQ(tracker().getProgress("triplerainbow")["count"].toNumber(), 1);
    open(103);
    EXPECT_EQ(tracker().getProgress("triplerainbow")["count"].toNumber(), 1) << "twice on one day starts again";
    EXPECT_NEAR(tracker().getProgressPercentForBadge("triplerainbow"), 0.1, 1e-12);
}

TEST_F(Badges, StickersCountTheBestEggTypeAndTheSeventhCompletes) {
    afterTutorial(1);
    user()->data.set("stickers", tbl());
    // The player places the type's first n stickers, each stored (and told) by the user model.
    auto place = [&](const char* type, int n) {
        for (int i = 1; i <= n; ++i) user()->setStickerState(tbl({{"eggtype", type}, {"personality", "p" + std::to_string(i)}}), 3);
    };
    place("normal", 4);
    // Four normal stickers and two galaxy ones are not added up to 6; the larger set decides, so
    // the value stays 4.
    place("galaxy", 2);
    EXPECT_EQ(progress("stickemup"), 4) << "the value never falls";
    // Sets p1 to p4 once more and adds p5 to p7. The result is seven different stickers, not
    // eleven.
    place("normal", 7);
    EXPECT_EQ(state("stickemup"), "completed");
    EXPECT_TRUE(tracker().isBadgeComplete("stickemup"));
    EXPECT_GT(tracker().getCompletionDateForBadge("stickemup"), 0);
}

TEST_F(Badges, FlagBadgesMarkTheEggEvenInTheTutorialAndSkipItWhenItHatches) {
    // The tutorial is under way but not done, which is what separates the badges that count
    // already from those that wait.
    user()->sess("tutAll", "started");
    user()->data.set("achievements", tbl());
    tracker().refreshBadgeData();
    auto sick = watchedEgg();
    auto well = watchedEgg();
    fire("evtEggSick", tbl({{"egg", Value(std::static_pointer_cast<platform::Object>(sick))}}));
    // The mark is written on the egg's own data, so it travels with the egg until the hatch event
    // reads it.
    EXPECT_EQ(sick->data["achievements"]["sick"], Value(true));
    fire("evtEggHatched", tbl({{"egg", Value(std::static_pointer_cast<platform::Object>(sick))}}));
    EXPECT_EQ(progress("healthybody"), -1) << "a sick egg does not count";
    fire("evtEggHatched", tbl({{"egg", Value(std::static_pointer_cast<platform::Object>(well))}}));
    EXPECT_EQ(progress("healthybody"), 1) << "a tutorial badge counts before the tutorial is over";
    EXPECT_EQ(progress("egghead"), -1) << "an ordinary badge waits for the tutorial's end";
    EXPECT_EQ(progress("unlockSproutEgg"), -1) << "so do the unlocks";
}

TEST_F(Badges, TheTrackersBookkeeping) {
    afterTutorial(1);
    std::vector<std::string> events;
    for (const char* ev : {"evtAchBadgeProgress", "evtAchBadgeComplete", "evtAchBadgeCollected"})
        platform::runtime().addEventListener(ev, [&events, ev](const Value& e) -> Value {
            // Stored as event and badge, such as "evtAchBadgeComplete:eggbuddies", so one
            // comparison checks both which events came and their order.
            events.push_back(std::string(ev) + ":" + e["badge"].toString());
            return {};
        });
    EXPECT_EQ(tracker().getCompletionDateForBadge("eggbuddies"), 0) << "no record";
    for (int i = 0; i < 3; ++i) fire("evtFriendAdded");
    // Three friends of the five needed give 3 / 5 = 0.6; the percentage is a fraction, not a
    // number up to 100.
    EXPECT_NEAR(tracker().getProgressPercentForBadge("eggbuddies"), 0.6, 1e-12);
    events.clear();
    // Goes down from 3 to 2. updateProgress takes the value as given; it does not keep the higher
    // one by itself.
    tracker().updateProgress("eggbuddies", 2.0);
    EXPECT_TRUE(events.empty()) << "an update that does not raise the value reports nothing";
    EXPECT_EQ(progress("eggbuddies"), 2) << "but is stored";
    const double charms = user()->getCharms();
    tracker().updateProgress("eggbuddies", 5.0);
    // Reaching the goal is told as complete only, with no progress event beside it.
    EXPECT_EQ(events, (std::vector<std::string>{"evtAchBadgeComplete:eggbuddies"}));
    EXPECT_EQ(state("eggbuddies"), "completed");
    EXPECT_EQ(user()->getCharms(), charms) << "a badge's rewards wait for the ceremony";
    fire("evtFriendAdded");
    // A listener still in place would have made this 6.
    EXPECT_EQ(progress("eggbuddies"), 5) << "a complete badge no longer listens";
    tracker().collectBadgeRewards("eggbuddies");
    EXPECT_EQ(state("eggbuddies"), "collected");
    // The five charms arrive here and not at completion, where the total was still unchanged.
    EXPECT_EQ(user()->getCharms(), charms + 5);
    tracker().pinBadge("eggbuddies");
    EXPECT_EQ(state("eggbuddies"), "pinned");
    // The developer reset: everything listens again, the unlock entries stay.
    app->env = 2;
    tracker().debugResetBadges();
    EXPECT_EQ(state("eggbuddies"), "");
    EXPECT_TRUE(addons::addonAchievementTracker::badges()["unlockCircuitEgg"].isTable());
    fire("evtFriendAdded");
    // Counting starts from nothing again: 1, not one more than the 5 held before the reset.
    EXPECT_EQ(progress("eggbuddies"), 1);
}

TEST_F(Badges, TheDefinitionsAreTheFifteenOfTheBox) {
    const Value badges = data::AchievementData::load();
    std::vector<std::pair<double, std::string>> order;
    badges.table()->forEach([&](const Value& k, const Value& d) {
        // The order number comes first in the pair, so the plain sort puts the badges in that
        // order; the id would decide only between equal numbers.
        order.push_back({d["order"].toNumber(), k.str()});
        EXPECT_EQ(d["type"], Value("badge"));
        EXPECT_TRUE(d["eventCallbacks"].isTable() && !d["eventCallbacks"].table()->empty()) << k.str();
        EXPECT_NE(d["title"].toString(), "BADGE_" + k.str()) << "an English title";
        EXPECT_TRUE(d["platformId"]["googleplay"].isString());
        // Returning true lets forEach go on; the comparison below needs all fifteen entries.
        return true;
    });
    std::sort(order.begin(), order.end());
    std::vector<std::string> ids;
    for (auto& [o, id] : order) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<std::string>{"stickemup", "bookworm", "risktaker", "triplerainbow", "egghead", "eggbuddies", "collectathon",
                                             "heart3x", "ooohshiny", "creaturecollector", "bundleup", "healthybody", "happyhome",
                                             "wellbehaved", "dreamweaver"}));
    EXPECT_EQ(badges["collectathon"]["icon"], Value("art/menus/achievements/badges/badge_collect.png"));
    // Lists in these values count from 1, so this is the badge's second reward.
    EXPECT_EQ(badges["bookworm"]["rewards"][2]["item"], Value("bkvolta"));
}

// Every badge's rewards reach the inventory when it is collected: each item a row of the item
// tables (the wizard's page shows them), each count the table's, and the charms added.
TEST_F(Badges, EveryBadgesRewardsReachTheInventoryWhenCollected) {
    afterTutorial(1);
    const Value badges = data::AchievementData::load();
    badges.table()->forEach([&](const Value& k, const Value& d) {
        const std::string id = k.str();
        const Value rewards = d["rewards"];
        std::map<std::string, double> before;
        for (size_t i = 1; i <= rewards.length(); ++i) {
            const std::string item = rewards[static_cast<int>(i)]["item"].toString();
            // Taken before collecting, because rewards are added to what the player already holds.
            // The third result of getItem is the count, read as 0 if there is none. Charms are no
            // inventory item and have their own getter.
            before[item] = item == "charms" ? user()->getCharms() : user()->getItem(item, true)[3].toNumber(0);
            if (item != "charms") {
                EXPECT_TRUE(app->items->loadDatabaseForId(item).def.isTable()) << id << ": " << item << " is an item";
            }
        }
        // Asks the badge's own status callback for the value to set, its second result, so the
        // test needs no goal numbers of its own. Where that leaves the badge without a state, the
        // next line completes it directly.
        tracker().updateProgress(id, d["statusCallback"].call({})[2]);
        if (state(id.c_str()).empty()) tracker().badgeCompleted(id);
        tracker().collectBadgeRewards(id);
        EXPECT_EQ(state(id.c_str()), "collected") << id;
        for (size_t i = 1; i <= rewards.length(); ++i) {
            const std::string item = rewards[static_cast<int>(i)]["item"].toString();
            const double now = item == "charms" ? user()->getCharms() : user()->getItem(item, true)[3].toNumber(0);
            // Compares each row with the amount held before, so it relies on an item being listed
            // once per badge; two rows for one item would both be in the new count.
            EXPECT_EQ(now, before[item] + rewards[static_cast<int>(i)]["quantity"].toNumber()) << id << ": " << item;
        }
        return true;
    });
}

}  // namespace
