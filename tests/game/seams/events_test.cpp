// The game's runtime events read from its sources: every event sent is heard by something, every
// event heard is sent by something, but for the listed ones, each with its reason. A listed event
// that became heard (or sent) must leave its list, so the lists never hide a new fault; the
// faults being mended on other branches are listed apart and only noted once mended.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "game/seams/source_events.h"

namespace {

// Why nothing in the game hears an event it sends.
constexpr const char* kTutorial = "the tutorial's rule table reacts to it; the rules come with the tutorial engine";
constexpr const char* kGalleryRule = "the developer gallery's sample tutorial rule listens to it through the tutorial engine";
constexpr const char* kProgress = "badge progress, the sticker tracker or the pig-wizard visits hear it; they come with the progression";
constexpr const char* kWatch = "the companion watch's sync hears it, on the native side";
constexpr const char* kPush = "the push service schedules or drops an egg's notifications on it, on the native side";
constexpr const char* kNobody = "a notice for outside listeners (analytics, the native side, scripted runs); nothing in the game hears it";

const std::map<std::string, const char*> kSentForOthers = {
    {"bookread", kProgress},
    {"clearNav", kNobody},
    {"evtAchBadgeCollected", kNobody},
    {"evtAchSparkleIn", kNobody},
    {"evtAchSparkleOut", kNobody},
    {"evtAchUpdateEgg", kProgress},
    {"evtButtonPressed", kTutorial},
    {"evtGalleryZaruEntrance", kGalleryRule},
    {"evtCharmPurchaseComplete", kProgress},
    {"evtCloudSaveComplete", kNobody},
    {"evtContentReloaded", kNobody},
    {"evtCritterAdded", kProgress},
    {"evtEatingGestureSuccess", kTutorial},
    {"evtEggEatingFailed", kTutorial},
    {"evtEggHearted", kProgress},
    {"evtEggIrritated", kNobody},
    {"evtEggJealousyL3", kNobody},
    {"evtEggOverclean", kNobody},
    {"evtEggResurrected", kNobody},
    {"evtEggSpellCast", kNobody},
    {"evtFeralEgg", kNobody},
    {"evtLikeUs", kProgress},
    {"evtMinigameOver", kTutorial},
    {"evtNestaraRegistration", kTutorial},
    {"evtPersonalityChartClosed", kNobody},
    {"evtPhotoTaken", kNobody},
    {"evtPinchFinished", kNobody},
    {"evtPinchStarted", kNobody},
    {"evtRainbowLakeGift", kProgress},
    {"evtRateUs", kProgress},
    {"evtReferralFriendCodeUsed", kNobody},
    {"evtReferralNoAccount", kNobody},
    {"evtShareUs", kProgress},
    {"evtSleepingDreamscape", kProgress},
    {"evtSpellAnimDone", kNobody},
    {"evtSpellBottleOpened", kNobody},
    {"evtStickerState", kProgress},
    {"evtSuspend", kNobody},
    {"evtUnblockMultiplayerReminder", kProgress},
    {"evtUnpurchasedBedRotatedAway", kTutorial},
    {"evtUnpurchasedBedRotatedToFront", kTutorial},
    {"evtZaririTransfer", kProgress},
    {"newrewardtouched", kProgress},
};

// Why nothing in the game sends an event it hears.
const std::map<std::string, const char*> kHeardAhead = {
    {"evtItemInfoPopupChanged", "the stores listen for it on the shelf as they were made; nothing sends it"},
    {"pzError", "sent by the native library and the online world's failures, outside the game"},
};

// Faults being mended on other branches: delete an entry once its mend is merged.
const std::set<std::string> kPendingUnheard = {};
const std::set<std::string> kPendingUnsent = {};

// The tutorial's rule table listens (through the tutorial engine) to its rows' triggers and cancels,
// and each rule raises its own name when a run ends.
void addRuleTable(seams::EventUse& use) {
    const std::string file = "assets/data/tutorial/tutorialrules.json";
    std::ifstream in(std::string(HW_SOURCE_DIR) + "/" + file);
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) return;
    std::set<std::string> names;
    for (const auto& rule : doc["data"]["rules"])
        if (rule.contains("name")) names.insert(rule["name"].get<std::string>());
    for (const auto& rule : doc["data"]["rules"]) {
        for (const char* field : {"event", "cancelEvent"}) {
            if (!rule.contains(field)) continue;
            const auto& v = rule[field];
            if (v.is_string()) use.heard[v.get<std::string>()].push_back({file, 0});
            for (const auto& e : v.is_array() ? v : nlohmann::json::array()) use.heard[e.get<std::string>()].push_back({file, 0});
        }
    }
    // A run that ends raises the event named after its rule; the table hears some of them.
    for (const auto& [name, at] : use.heard)
        if (names.count(name)) use.sent[name].push_back({file, 0});
}

const seams::EventUse& gameEvents() {
    static const seams::EventUse use = [] {
        auto u = seams::scan(seams::readTree(std::string(HW_SOURCE_DIR) + "/src"));
        addRuleTable(u);
        return u;
    }();
    return use;
}

std::string where(const std::vector<seams::Place>& at) {
    std::string out;
    for (const auto& p : at) out += (out.empty() ? "" : ", ") + p.file + ":" + std::to_string(p.line);
    return out;
}

// The reader on the forms the game writes: a name sent and one heard each way, a constant, a
// local picked by a ternary, a range-for of listeners, a comparison; texts in comments and a
// name that is only a table's value count for nothing.
TEST(EventSeams, TheReaderKnowsTheGamesForms) {
    const std::string header = R"src(
class Cloud { public:
    static constexpr const char* kGoneEvent = "evtCloudGone";  // "evtInAComment"
};)src";
    const std::string source = R"src(
void Cloud::go() {
    platform::runtime().dispatchEvent(tbl({{"name", Cloud::kGoneEvent}}));
    dispatch(tbl({{"name", "evtSentNowhere"}, {"egg", Value("evtOnlyAValue")}}));
    const char* evt = wet ? "evtRainA" : "evtRainB";
    after(50, [evt] { platform::runtime().dispatchEvent(tbl({{"name", evt}})); });
    /* listen("evtInABlock", f); */
    if (e["name"].toString() == "evtCompared") return;
    auto s = R"x(listen("evtInARawText", f))x";
}
void Sky::start() {
    id = platform::runtime().addEventListener(Cloud::kGoneEvent, fn);
    for (const char* name : {"evtRainA", "evtHeardOnly"}) listen(name, fn);
    on('"', "evtRainB");
}
)src";
    const auto use = seams::scan({seams::Source::parse("cloud.h", header), seams::Source::parse("cloud.cpp", source)});
    auto names = [](const std::map<std::string, std::vector<seams::Place>>& m) {
        std::set<std::string> out;
        for (const auto& [n, at] : m) out.insert(n);
        return out;
    };
    EXPECT_EQ(names(use.sent), (std::set<std::string>{"evtCloudGone", "evtRainA", "evtRainB", "evtSentNowhere"}));
    EXPECT_EQ(names(use.heard), (std::set<std::string>{"evtCloudGone", "evtCompared", "evtHeardOnly", "evtRainA", "evtRainB"}));
    ASSERT_EQ(use.sent.at("evtSentNowhere").size(), 1u);
    EXPECT_EQ(use.sent.at("evtSentNowhere")[0].file, "cloud.cpp");
    EXPECT_EQ(use.sent.at("evtSentNowhere")[0].line, 4);
}

TEST(EventSeams, EveryEventTheGameSendsIsHeard) {
    const auto& use = gameEvents();
    ASSERT_GT(use.sent.size(), 50u) << "the sources were not found under " << HW_SOURCE_DIR;
    for (const auto& [name, at] : use.sent)
        if (!use.heard.count(name) && !kSentForOthers.count(name) && !kPendingUnheard.count(name))
            ADD_FAILURE() << "\"" << name << "\" is sent (" << where(at) << ") and nothing hears it";
}

TEST(EventSeams, EveryEventTheGameHearsIsSent) {
    const auto& use = gameEvents();
    for (const auto& [name, at] : use.heard)
        if (!use.sent.count(name) && !kHeardAhead.count(name) && !kPendingUnsent.count(name))
            ADD_FAILURE() << "\"" << name << "\" is heard (" << where(at) << ") and nothing sends it";
}

TEST(EventSeams, TheListedEventsAreStillUnmatched) {
    const auto& use = gameEvents();
    for (const auto& [name, why] : kSentForOthers) {
        EXPECT_TRUE(use.sent.count(name)) << "\"" << name << "\" is no longer sent: delete it from the list";
        if (use.heard.count(name))
            ADD_FAILURE() << "\"" << name << "\" is heard now (" << where(use.heard.at(name)) << "): delete it from the list";
    }
    for (const auto& [name, why] : kHeardAhead) {
        EXPECT_TRUE(use.heard.count(name)) << "\"" << name << "\" is no longer heard: delete it from the list";
        if (use.sent.count(name))
            ADD_FAILURE() << "\"" << name << "\" is sent now (" << where(use.sent.at(name)) << "): delete it from the list";
    }
    // A landed mend is only noted: its entry can go at the merge.
    for (const auto& name : kPendingUnheard)
        if (!(use.sent.count(name) && !use.heard.count(name))) std::cerr << "note: \"" << name << "\" is mended; its pending entry can go\n";
    for (const auto& name : kPendingUnsent)
        if (!(use.heard.count(name) && !use.sent.count(name))) std::cerr << "note: \"" << name << "\" is mended; its pending entry can go\n";
}

}  // namespace
