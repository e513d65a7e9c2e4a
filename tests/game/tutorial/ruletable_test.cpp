// The game's tutorial rule table as shipped: its rows, what they name, and the hints it gives on
// the running game (the rules driven by the events the scenes raise).
#include "tutorial_fixture.h"

#include <map>
#include <set>

#include "game/comps/CareGrowth.h"
#include "game/data/eggmanager.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/tutorial/tutorialconditions.h"
#include "game/tutorial/tutorialrules.h"
#include "game/util/l10n.h"
#include "game/views/vGame.h"
#include "game/views/vNursery.h"
#include "game/widgets/infobubble.h"
#include "platform/core/engine.h"

namespace testtutorial {
namespace {

// Every game event the table reacts to, as the scenes raise them.
const std::set<std::string> kEvents = {
    "evtRegisterNotifications", "evtRequestSleepTouched", "evtTouch", "evtViewOpened", "evtViewClosed", "evtRoomOpened",
    "evtStickerCollected", "evtInventoryOpened", "evtInventoryClosed", "evtInvPickSuccess", "evtInvItemDropped",
    "evtEggCleaned", "evtSupernavOpened", "evtEggFeedingSuccess", "evtEggFeedingFailed", "evtEggFeedingUnhappy",
    "evtEggReadyGrow", "evtEggReadyHatch", "evtEggGrowthAnimCompleted", "evtInstaHatchBegin", "evtGrowMeterInstaHatchShow",
    "evtTappedIntaHatch", "evtLoadingStarted", "evtEggAdopted", "evtMultiplayerEggAdopted", "evtPopupOpened",
    "evtPopupClosed", "evtShelfOpened", "evtPersonalityChartOpened", "evtPlayroomLightsOn", "evtPlayroomLightsOut",
    "evtSleepMinigameButtonPressed", "evtSleepMinigameStarted", "evtEggAsleep", "evtStartedReading",
    "evtEggReadingPageSuccess", "evtEggReadingPageFailed", "evtItemUsed", "evtEggPrefActivated", "evtEggPrefFulfilled",
    "evtEggRashAdded", "evtEggTimeoutActivated", "evtEggRotatedToFront", "evtEggRotatedAway", "evtEmptyBedRotatedToFront",
    "evtEmptyBedRotatedAway", "evtPreInviteReferralEggRotatedToFront", "evtReferralEggStarted", "evtReferralEggEnded",
    "evtRegisterFromReferralEgg", "evtFeralGameWon", "evtCritterRepositioned", "evtCritterSentForGift",
    "evtCharmCollectedFromHarvestTree", "evtCoinPurchaseComplete", "evtEggHatched", "evtMovingAnimationCompleted",
    "evtMultiplayerInviteExpired", "evtRewardedVideoViewed", "evtWardrobeEditModeOpened", "evtWardrobeEditModeClosed",
    "evtUpdatesAvailable", "evtNestaraEmailSearchFailed"};

// The shop-keeper's three macros are verbs the first-run machinery adds to the table of verbs.
const std::set<std::string> kMacros = {"showMrZaru", "hideMrZaru", "showRaVudezMailTruck"};

std::vector<std::string> strings(const Value& v) {
    std::vector<std::string> out;
    if (v.isString()) out.push_back(v.str());
    if (v.isTable())
        for (size_t i = 1; i <= v.length(); ++i) out.push_back(v[static_cast<int>(i)].toString());
    return out;
}

std::vector<int> numbersOf(const Value& rules, const std::function<bool(const Value&)>& pick) {
    std::vector<int> out;
    for (size_t i = 1; i <= rules.length(); ++i)
        if (pick(rules[static_cast<int>(i)])) out.push_back(static_cast<int>(i));
    return out;
}

// Every step of a rule's action and finish.
void eachStep(const Value& rule, const std::function<void(const Value& step)>& fn) {
    for (const char* part : {"action", "finished", "resumeScript"}) {
        const Value steps = rule[part];
        if (!steps.isTable()) continue;
        for (size_t i = 1; i <= steps.length(); ++i) fn(steps[static_cast<int>(i)]);
    }
}

using RuleTable = TutorialFixture;

TEST_F(RuleTable, RowsInOrderWithUniqueNamesKnownEventsPhasesAndPriorities) {
    const Value rules = tutorial::tutorialrules::rules();
    ASSERT_EQ(rules.length(), 115u);
    std::set<std::string> names;
    for (size_t i = 1; i <= rules.length(); ++i) {
        const std::string n = rules[static_cast<int>(i)]["name"].toString();
        EXPECT_FALSE(n.empty()) << "row " << i;
        EXPECT_TRUE(names.insert(n).second) << "row " << i << " repeats " << n;
    }
    // Rows by their numbers: the list order is the order rules sharing an event are offered it.
    const std::map<int, std::string> at = {{1, "RegisterNotifications"}, {19, "ClosePickFoodBubble"}, {20, "AirplaneGesture"},
                                           {33, "FirstNonTutorialAdoption"}, {41, "visitedNestaraCentral"},
                                           {49, "VisitRainbowLakePrompt"}, {73, "SleepLightOff"}, {74, "CancelSleepLightOff"},
                                           {92, "CharmTreeHarvest"}, {105, "PulseSinglePlayerButton"},
                                           {107, "MrZaruDeliveryHandler"}, {108, "TutTestButtonBubble"},
                                           {111, "StoreWelcome"}, {115, "HideToolTipBubble"}};
    for (const auto& [n, name] : at) EXPECT_EQ(rules[n]["name"].toString(), name) << "row " << n;
    for (size_t i = 1; i <= rules.length(); ++i) {
        const Value r = rules[static_cast<int>(i)];
        SCOPED_TRACE(r["name"].toString());
        const auto triggers = strings(r["event"]);
        EXPECT_FALSE(triggers.empty());
        for (const auto& e : triggers) EXPECT_TRUE(kEvents.count(e) || names.count(e)) << "trigger " << e;
        for (const auto& e : strings(r["cancelEvent"])) EXPECT_TRUE(kEvents.count(e) || names.count(e)) << "cancel " << e;
        for (const char* f : {"completedEvent", "completedAllEvents"}) {
            const Value recs = r[f];
            for (size_t k = 1; recs.isTable() && k <= recs.length(); ++k)
                EXPECT_TRUE(names.count(recs[static_cast<int>(k)]["event"].toString())) << f;
        }
    }
    auto phase = [&](const Value& want) { return numbersOf(rules, [&](const Value& r) { return r["tutorial"] == want; }); };
    std::vector<int> during = phase(Value(true)), after = phase(Value(false)), both = phase(Value());
    EXPECT_EQ(during.size(), 32u);
    EXPECT_EQ(after.size(), 77u);
    EXPECT_EQ(both, (std::vector<int>{1, 2, 33, 59, 104, 106}));
    std::vector<int> expectDuring = {3, 105, 108, 109};
    for (int n = 5; n <= 32; ++n) expectDuring.push_back(n);
    std::sort(expectDuring.begin(), expectDuring.end());
    EXPECT_EQ(during, expectDuring);
    const std::map<int, std::vector<int>> prios = {
        {1, {2, 13, 21, 34, 35, 37, 40, 43, 46, 57, 58, 61, 76, 90, 98, 99, 105}},
        {2, {39, 45, 53, 60, 63, 66, 73, 78, 81, 85, 89, 96}},
        {3, {62, 64, 79, 83, 87, 101, 103}},
        {4, {55}},
        {5, {47, 52, 94, 102}},
        {6, {82, 93}},
        {7, {42, 91}},
        {8, {80}},
        {10, {49, 51, 95}},
        {11, {97}}};
    size_t prioritized = 0;
    for (const auto& [p, list] : prios) {
        EXPECT_EQ(numbersOf(rules, [p = p](const Value& r) { return r["priority"] == Value(p); }), list) << "priority " << p;
        prioritized += list.size();
    }
    EXPECT_EQ(numbersOf(rules, [](const Value& r) { return !r["priority"].isNil(); }).size(), prioritized) << "no other priority";
    // The rows without a priority: 65 (the table's own count of them says 66).
    EXPECT_EQ(rules.length() - prioritized, 65u);
}

TEST_F(RuleTable, EveryStepIsAVerbAMacroOrANativeStepEveryFieldIsKnownAndEveryTextIsEnglish) {
    const Value rules = tutorial::tutorialrules::rules();
    std::set<std::string> fields = {"name", "event", "action", "finished", "resumeScript", "script", "priority", "cancelEvent"};
    for (const auto& c : tutorial::conditions()) fields.insert(c.field);
    const Value verbs = tutorial::tutorialactions::verbs();
    std::set<std::string> natives;
    for (const auto& n : tutorial::tutorialrules::nativeStepNames()) natives.insert(n);
    std::vector<int> nativeRows;
    for (size_t i = 1; i <= rules.length(); ++i) {
        const Value r = rules[static_cast<int>(i)];
        SCOPED_TRACE(r["name"].toString());
        r.table()->forEach([&](const Value& k, const Value&) { EXPECT_TRUE(fields.count(k.toString())) << "field " << k.toString(); });
        bool native = false;
        eachStep(r, [&](const Value& step) {
            if (step["native"].isString()) {
                native = true;
                EXPECT_TRUE(natives.count(step["native"].str())) << "native step " << step["native"].str();
                return;
            }
            const std::string verb = step["verb"].toString();
            EXPECT_TRUE(verbs[verb.c_str()].isFunction() || kMacros.count(verb)) << "verb " << verb;
            if (step["text"].isString()) {
                EXPECT_NE(L(step["text"].str()), step["text"].str()) << "no English for " << step["text"].str();
            }
        });
        if (native) nativeRows.push_back(static_cast<int>(i));
    }
    // Code steps: the push registration, the bubble re-shown, the ring's own image, the rocking
    // gesture let go, the deliveries and the button bubble.
    EXPECT_EQ(nativeRows, (std::vector<int>{1, 3, 62, 75, 107, 108, 109}));
    EXPECT_NE(L("ZARU_DELIVERY_MESSAGE"), "ZARU_DELIVERY_MESSAGE");
}

}  // namespace
}  // namespace testtutorial

namespace testtutorial {
namespace {

// The game's rules on the running game.
struct GameRules : TutorialFixture {
    void SetUp() override {
        TutorialFixture::SetUp();
        if (HasFatalFailure()) return;
        tut->registerHandlers(tutorial::tutorialrules::rules());
    }
    void finishTutorial() {
        for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll", "tutBackyard", "tutHood"}) user()->sess(f, "done");
    }
    void open(const std::string& view) {
        app->gotoView(view);
        frame(45);
    }
    std::shared_ptr<game::views::vGame> care() const { return std::dynamic_pointer_cast<game::views::vGame>(app->currentView); }
};

// Every scene field a rule of the table names, on the scene it is named in. A field a scene
// renames fails here; a new path in the table must be placed here too.
TEST_F(GameRules, EveryFieldTheTableNamesResolvesOnItsScene) {
    std::set<std::string> paths;
    const Value rules = tutorial::tutorialrules::rules();
    for (size_t i = 1; i <= rules.length(); ++i)
        eachStep(rules[static_cast<int>(i)], [&](const Value& step) {
            for (const char* k : {"object", "position", "target", "size"})
                if (step[k].isString() && (step[k].str().rfind("view.", 0) == 0 || step[k].str().rfind("APP.", 0) == 0))
                    paths.insert(step[k].str());
        });
    // Scenes still to be built check theirs when they land (the hub, the invitation); the truck
    // exists only while it delivers, the sleep button only in the sleep microgame; the growth
    // meter has no insta-hatch button yet (nothing makes one).
    const std::set<std::string> later = {"view.careFunnel.careGrowth.instahatch", "view.tappables.btn_rainbowlake", "view.tappables.btn_projectorscreen_enabled",
                                         "view.tappables.btn_nestaraonline", "view.referralButton", "view.mg.btnSleepMinigame"};
    std::set<std::string> checked;
    auto check = [&](const std::string& where, const std::vector<std::string>& list) {
        for (const auto& p : list) {
            EXPECT_TRUE(tutorial::displayOf(tutorial::resolveObjectPath(p))) << where << ": " << p;
            checked.insert(p);
        }
    };
    // The first care: the navigation button and the growth meter.
    ASSERT_TRUE(care());
    check("first care", {"view.navButton", "view.careFunnel.careGrowth.meterBack"});
    finishTutorial();
    user()->data.set("totaleggs", 2);  // the shared-egg button comes with the second egg
    open("views.vNursery");
    // The front basket, empty: the tutorial's basket.
    if (auto n = std::dynamic_pointer_cast<game::views::vNursery>(app->currentView)) n->rotateToBasket(1);
    frame(30);
    check("nursery", {"view.baskets.2", "view.basket.multiplayer", "view.baskets.{tutBasketIndex}.singlePlayer", "view.btn_back",
                      "view.BackDoor"});
    open("views.vGame");
    ASSERT_TRUE(care());
    care()->gotoRoom("kitchen", true);
    frame(45);
    check("kitchen", {"view.growButton", "view.banner.personalityEmblem", "view.inv.tabs.1", "view.inv.tabs.2"});
    care()->gotoRoom("playroom", true);
    frame(45);
    check("playroom", {"view.sv.lamp"});
    open("views.vNhood");
    check("neighbourhood", {"view.nestaraObj", "APP.shelf.button.hamburger"});
    open("views.vBackyard");
    check("backyard", {"view.fountain"});
    for (const auto& p : paths) EXPECT_TRUE(checked.count(p) || later.count(p)) << p << " is named by the table and checked nowhere";
}

}  // namespace
}  // namespace testtutorial
