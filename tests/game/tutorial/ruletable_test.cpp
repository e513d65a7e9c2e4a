// The game's tutorial rule table as shipped: its rows, what they name, and the hints it gives on
// the running game (the rules driven by the events the scenes raise).
#include "tutorial_fixture.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "game/addons/addonEggPrefs.h"
#include "game/addons/addonVideoAds.h"
#include "game/comps/actor/zaririactor.h"
#include "game/comps/meters/CareGrowth.h"
#include "game/data/items/dbmanager.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/tutorial/tutorialconditions.h"
#include "game/tutorial/tutorialrules.h"
#include "game/util/l10n.h"
#include "game/views/care/vGame.h"
#include "game/views/nhood/vNhood.h"
#include "game/views/nursery/vNursery.h"
#include "game/tutorial/tutorialobjects.h"
#include "game/widgets/glowingcircle.h"
#include "game/util/textBox.h"
#include "game/widgets/infobubble.h"
#include "platform/core/engine.h"
#include "platform/display/shown.h"
#include "platform/display/touch.h"
#include "support/touch_drag.h"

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
    ASSERT_EQ(rules.length(), 116u);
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
                                           {111, "StoreWelcome"}, {115, "HideToolTipBubble"},
                                           {116, "FeedFailedTip"}};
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
    EXPECT_EQ(after.size(), 78u);
    EXPECT_EQ(both, (std::vector<int>{1, 2, 33, 59, 104, 106}));
    std::vector<int> expectDuring = {3, 105, 108, 109};
    for (int n = 5; n <= 32; ++n) expectDuring.push_back(n);
    std::sort(expectDuring.begin(), expectDuring.end());
    EXPECT_EQ(during, expectDuring);
    const std::map<int, std::vector<int>> prios = {
        {1, {2, 13, 21, 34, 35, 37, 40, 43, 46, 57, 58, 61, 76, 90, 98, 99, 105, 116}},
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

// The game's rules on the running game. The shop-keeper's macros are heard on their way to the
// verbs (what they show is the macros' own concern): `said` lists the texts spoken, in order.
struct GameRules : TutorialFixture {
    std::vector<std::string> said;
    int depth = 0;
    std::map<std::string, Value> kept;
    void SetUp() override {
        TutorialFixture::SetUp();
        if (HasFatalFailure()) return;
        Value verbs = tutorial::tutorialactions::verbs();
        for (const char* m : {"showMrZaru", "hideMrZaru", "showRaVudezMailTruck"}) {
            const Value orig = verbs[m];
            kept[m] = orig;
            const std::string name = m;
            verbs.set(m, platform::fn([this, orig, name](const platform::Args& a) -> Value {
                const Value o = a.empty() ? Value() : a[0];
                // The macros' own calls of each other are theirs, not the rule's.
                if (depth == 0) said.push_back(name == "showMrZaru" ? o["text"].toString() : name);
                if (orig.isFunction()) {
                    struct Nest {
                        int& d;
                        explicit Nest(int& n) : d(++n) {}
                        ~Nest() { --d; }
                    } nest(depth);
                    orig.call({o});
                } else if (name == "showMrZaru") {
                    // As the macro does: the rule stays running `duration` s after the delay.
                    tutorial::tutorialactions::call("wait", tbl({{"delay", o["delay"].toNumber(0) + o["duration"].toNumber(0)}}));
                }
                return {};
            }));
        }
        tut->registerHandlers(tutorial::tutorialrules::rules());
    }
    void TearDown() override {
        Value verbs = tutorial::tutorialactions::verbs();
        for (const auto& [m, v] : kept) verbs.set(m.c_str(), v);
        TutorialFixture::TearDown();
    }
    // The lines spoken since the last call, without the macros' other calls.
    std::vector<std::string> spoken() {
        std::vector<std::string> out;
        for (const auto& l : heard())
            if (!kMacros.count(l)) out.push_back(l);
        return out;
    }
    // The texts spoken (and the other macros called) since the last call.
    std::vector<std::string> heard() {
        auto out = said;
        said.clear();
        return out;
    }
    // The shop-keeper's line on the screen: the text of his bubble that is shown (it and every
    // group it stands in visible, none faded out), "" when none is.
    static std::string onScreen() {
        auto o = tutorial::tutorialobjects::load();
        if (!o) return "";
        auto seen = [](platform::DisplayObjectPtr d) {
            for (; d; d = d->parent())
                if (!d->isVisible() || d->alpha() <= 0) return false;
            return true;
        };
        for (const auto& b : {o->zaruBubble, o->zaruBubbleButton})
            if (b && b->ui() && b->text && seen(b->ui())) return b->text->text;
        return "";
    }
    static std::vector<std::string> lines(std::initializer_list<const char*> keys) {
        std::vector<std::string> out;
        for (const char* k : keys) out.push_back(L(k));
        return out;
    }
    static void later(double seconds) { platform::engine().clock.setWallOffset(platform::engine().clock.wallOffset() + seconds); }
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
    // The sleep button exists only in the sleep microgame; the growth meter's insta-hatch button
    // only while its bubble is open (the first day's journey points at it).
    const std::set<std::string> later = {"view.careFunnel.careGrowth.instahatch", "view.mg.btnSleepMinigame"};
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
    open("views.vMultiplayerInvite");
    check("invitation", {"view.referralButton"});
    // The hub of a player with an online name, its projector lit as videos can be watched.
    app->gotoView("views.vNestaraCentral", tbl({{"noRegister", true}}));
    frame(45);
    check("hub", {"view.tappables.btn_rainbowlake", "view.tappables.btn_projectorscreen_enabled", "view.tappables.btn_nestaraonline"});
    for (const auto& p : paths) EXPECT_TRUE(checked.count(p) || later.count(p)) << p << " is named by the table and checked nowhere";
}

// The invitation scene's friend-code tip: it points at the scene's friend-code button when the
// scene opens, and a tap on the bubble hides it.
TEST_F(GameRules, TheFriendCodeTipShowsOnTheInvitationAndATapHidesIt) {
    finishTutorial();
    user()->data["nestara"].set("userName", "Rowan");
    open("views.vMultiplayerInvite");
    ASSERT_EQ(app->currentView->name, "vMultiplayerInvite");
    auto bubble = tutorial::tutorialobjects::load()->infoBubble;
    ASSERT_TRUE(bubble && bubble->ui());
    auto shown = [&] { return bubble->ui()->isVisible() && bubble->ui()->alpha() > 0; };
    for (int i = 0; i < 60 && !shown(); ++i) frame();
    ASSERT_TRUE(shown()) << "ReferralInviteButtonTooltip did not show";
    const auto target = tutorial::displayOf(tutorial::resolveObjectPath("view.referralButton"));
    ASSERT_TRUE(target);
    EXPECT_LT(bubble->ui()->x(), target->contentBounds().xMax) << "the bubble stands left of the button";
    const auto b = bubble->ui()->contentBounds();
    platform::display::input().touch(platform::display::TouchPhase::Began, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, 7);
    platform::display::input().touch(platform::display::TouchPhase::Ended, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, 7);
    frame(30);
    EXPECT_FALSE(shown()) << "HideToolTipBubble did not hide it";
    EXPECT_EQ(ls("HideToolTipBubble"), 1);
    // The rule needs the bubble shown: a tap where the hidden bubble stood runs nothing.
    platform::display::input().touch(platform::display::TouchPhase::Began, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, 8);
    platform::display::input().touch(platform::display::TouchPhase::Ended, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, 8);
    frame(30);
    EXPECT_EQ(ls("HideToolTipBubble"), 1) << "a hidden bubble took the tap";
}

// The first run, step by step, with the events the scenes raise: each step's line, in order, and
// the one the player then sees on the screen; the script's progress, the resume after a restart
// and the end of the tutorial.
TEST_F(GameRules, TheFirstRunSpeaksEachStepsLineInOrder) {
    ASSERT_TRUE(care());
    struct Step {
        const char* what;
        const char* room;  // the session's room, when the step changes it
        Value event;
        double seconds;  // run afterwards
        std::vector<std::string> lines;
        const char* shown;  // the line on the screen afterwards (a text key), or none
    };
    auto ev = [](const char* name, Value fields = tbl()) {
        fields.set("name", name);
        return fields;
    };
    const Value careView = Value(std::static_pointer_cast<platform::Object>(app->currentView));
    // What the shelves hand on: the bathroom's sponge, the kitchen's tangelo.
    const Value sponge = shelfIcon("clsockstick", "hygene"), tangelo = shelfIcon("fdtangelo", "food");
    const Value scrubbed = Value(std::static_pointer_cast<platform::Object>(item("clsockstick", "hygene")));
    const std::vector<Step> steps = {
        {"bathroom", "bathroom", ev("evtRoomOpened", tbl({{"room", "bathroom"}})), 4, lines({"TUT_ZARU_STICKER"}), "TUT_ZARU_STICKER"},
        {"sticker", nullptr, ev("evtStickerCollected"), 2, lines({"TUT_ZARU_CLEAN"}), "TUT_ZARU_CLEAN"},
        {"shelf opens", nullptr, ev("evtInventoryOpened", tbl({{"tab", "hygene"}})), 6, lines({"TUT_ZARU_INVENTORY_01"}), "TUT_ZARU_INVENTORY_01"},
        {"drag starts", nullptr, ev("evtInvPickSuccess", tbl({{"item", sponge}})), 1, {}, nullptr},
        {"drag ends", nullptr, ev("evtInvItemDropped", tbl({{"item", sponge}})), 2, lines({"TUT_ZARU_SPARKLE"}), "TUT_ZARU_SPARKLE"},
        {"clean", nullptr, ev("evtEggCleaned", tbl({{"item", scrubbed}})), 3, lines({"TUT_ZARU_SUPERNAV"}), "TUT_ZARU_SUPERNAV"},
        {"navigation", nullptr, ev("evtSupernavOpened"), 1, {}, nullptr},
        {"kitchen", "kitchen", ev("evtRoomOpened", tbl({{"room", "kitchen"}})), 2, lines({"TUT_ZARU_FEED"}), "TUT_ZARU_FEED"},
        {"food shelf", nullptr, ev("evtInventoryOpened", tbl({{"tab", "food"}})), 6, lines({"TUT_ZARU_INVENTORY_02"}), "TUT_ZARU_INVENTORY_02"},
        {"food drag", nullptr, ev("evtInvPickSuccess", tbl({{"item", tangelo}})), 1, lines({"TUT_ZARU_AIRPLANE"}), "TUT_ZARU_AIRPLANE"},
        {"missed", nullptr, ev("evtInvItemDropped", tbl({{"item", tangelo}})), 1, lines({"TUT_ZARU_FEED_FAILED"}), "TUT_ZARU_FEED_FAILED"},
        {"ready to grow", nullptr, ev("evtEggReadyGrow"), 4, lines({"TUT_ZARU_GROWTH"}), "TUT_ZARU_GROWTH"},
        {"grown", nullptr, ev("evtEggGrowthAnimCompleted"), 3, lines({"TUT_ZARU_NAV"}), "TUT_ZARU_NAV"},
        {"navigation again", nullptr, ev("evtSupernavOpened"), 1, {}, nullptr},
        {"playroom", "playroom", ev("evtRoomOpened", tbl({{"room", "playroom"}})), 2, lines({"TUT_ZARU_TICKLE"}), "TUT_ZARU_TICKLE"},
        {"tickled", nullptr, ev("TutHatchEgg"), 1, {}, "TUT_ZARU_TICKLE"},
        {"insta-hatch step", nullptr, ev("evtInstaHatchBegin"), 9, lines({"TUT_ZARU_METERS", "TUT_ZARU_OPEN_TOOLTIP"}), "TUT_ZARU_OPEN_TOOLTIP"},
        {"meter tapped", nullptr, ev("evtGrowMeterInstaHatchShow"), 2, lines({"TUT_ZARU_INSTAHATCH"}), "TUT_ZARU_INSTAHATCH"},
        {"hatch tapped", nullptr, ev("evtTappedIntaHatch"), 1, {"hideMrZaru"}, nullptr},
        {"backyard", nullptr, ev("evtUpdatesAvailable", tbl({{"flag", false}})), 6, lines({"TUT_ZARU_GET_STARTED"}), "TUT_ZARU_GET_STARTED"},
        {"nursery", nullptr, viewOpened("vNursery"), 2, lines({"TUT_ZARU_ADOPT"}), "TUT_ZARU_ADOPT"},
        {"loading", nullptr, ev("evtLoadingStarted"), 1, {"hideMrZaru"}, nullptr},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        if (st.room) app->session.set("room", st.room);
        platform::runtime().dispatchEvent(st.event);
        run(st.seconds * 1000);
        EXPECT_EQ(heard(), st.lines);
        EXPECT_EQ(onScreen(), st.shown ? L(st.shown) : std::string()) << "on the screen";
    }
    EXPECT_EQ(app->manager->getLSItem("script.IntroTutorial"), Value("TutAdoptNext"));
    // A restart in the middle: the care scene opening repeats the recorded step's line.
    fire("evtViewOpened", tbl({{"view", careView}}));
    run(2000);
    EXPECT_EQ(heard(), lines({"TUT_ZARU_ADOPT"}));
    platform::runtime().dispatchEvent(eggAdopted());
    run(500);
    EXPECT_TRUE(app->manager->getLSItem("script.IntroTutorial").isNil()) << "progress cleared";
    EXPECT_EQ(ls("FirstNonTutorialAdoptioncompleted"), 1);
    EXPECT_EQ(ls("RegisterNotificationscompleted"), 0) << "only the nursery's machine asks";
    // The care scene ends the tutorial; the bathroom's line comes once.
    finishTutorial();
    for (int i = 0; i < 2; ++i) {
        fire("evtRoomOpened", tbl({{"room", "bathroom"}}));
        app->session.set("room", "bathroom");
        run(1000);
    }
    EXPECT_EQ(heard(), lines({"TUT_ZARU_OVER"}));
}

// Markers complete at once, before the later rows of the list see the same event: the hub's
// fourth visit is counted before the rainbow-lake prompt asks for four.
TEST_F(GameRules, MarkersCountBeforeTheRulesThatReadThem) {
    finishTutorial();
    user()->data.set("charms", 500);
    struct Visit {
        int n;
        std::vector<std::string> lines;
    } visits[] = {{1, lines({"TUTORIAL_NESTARA_WELCOME"})}, {2, {}}, {3, lines({"TUTORIAL_TRAIN_TICKETS"})},
                  {4, lines({"TUTORIAL_RAINBOW_LAKE"})}, {5, lines({"TUTORIAL_RAINBOW_LAKE"})}};
    for (const auto& v : visits) {
        SCOPED_TRACE("visit " + std::to_string(v.n));
        later(1801);
        platform::runtime().dispatchEvent(viewOpened("vNestaraCentral"));
        run(20000);
        EXPECT_EQ(ls("visitedNestaraCentralcompleted"), v.n);
        EXPECT_EQ(spoken(), v.lines);
    }
    // A visit to the lake ends the prompt for good.
    platform::runtime().dispatchEvent(viewOpened("vRainbowLake"));
    later(1801);
    platform::runtime().dispatchEvent(viewOpened("vNestaraCentral"));
    run(20000);
    EXPECT_EQ(spoken(), std::vector<std::string>{});
}

// The lake's prompt on the real scenes: from the fourth visit to the hub the shop-keeper points at the
// lake, and one visit to the lake itself ends it for good.
TEST_F(GameRules, TheHubPromptsTheLakeUntilThePlayerHasBeenThere) {
    finishTutorial();
    user()->data["nestara"].set("userName", "Rowan");
    user()->data.set("charms", 50);  // no prompt to watch videos for charms
    auto hub = [&] {
        later(1801);
        app->gotoView("views.vNestaraCentral", tbl({{"noRegister", true}}));
        run(20000);
        EXPECT_EQ(app->currentView->name, "vNestaraCentral");
        const auto s = spoken();
        return std::find(s.begin(), s.end(), L("TUTORIAL_RAINBOW_LAKE")) != s.end();
    };
    for (int visit = 1; visit <= 3; ++visit) EXPECT_FALSE(hub()) << "visit " << visit;
    EXPECT_TRUE(hub()) << "the fourth visit to the hub";
    EXPECT_EQ(ls("visitedNestaraCentralcompleted"), 4);
    app->gotoView("views.vRainbowLake");
    run(3000);
    ASSERT_EQ(app->currentView->name, "vRainbowLake");
    EXPECT_EQ(ls("visitedRainbowLakecompleted"), 1);
    EXPECT_FALSE(hub()) << "after the lake";
}

// The same item used on the egg again and again, as the egg model records it: the tenth meal of one
// food in the kitchen and the fifth scrub with one sponge in the bathroom each ask for another.
TEST_F(GameRules, TheSameItemOverAndOverAsksForAnother) {
    finishTutorial();
    addons::addonTutorial::setProgress("FirstNonTutorialAdoptioncompleted", Value(1));
    const struct {
        const char* room;
        const char* table;
        const char* item;
        int uses;
        const char* line;
    } cases[] = {{"kitchen", "food", "fdtangelo", 10, "TUTORIAL_KITCHEN_TRY_DIFFERENT_FOOD"},
                 {"bathroom", "hygene", "clsockstick", 5, "TUTORIAL_SAME_CLEANING_ITEM_POPUP"}};
    open("views.vGame");
    ASSERT_TRUE(care());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        care()->gotoRoom(c.room, true);
        app->items->load(std::vector<std::string>{c.table});
        auto item = app->items->getById(c.item, c.table);
        ASSERT_TRUE(item);
        // The room's own hints first (the bathroom's tip after the tutorial holds the queue).
        run(12000);
        heard();
        for (int i = 1; i <= c.uses; ++i) {
            care()->egg->applyItem(Value(std::static_pointer_cast<platform::Object>(item)));
            frame(2);
            if (i < c.uses) {
                EXPECT_EQ(spoken(), std::vector<std::string>{}) << "use " << i;
            }
        }
        run(6000);
        EXPECT_EQ(spoken(), lines({c.line}));
    }
}

// A counted and spaced rule counts only the entries that met its spacing: the reading prompt
// speaks at the 8th to the 20th playroom entries at least 1800 s apart, never after.
TEST_F(GameRules, TheReadingPromptSpeaksAtTheEighthToTwentiethSpacedEntry) {
    finishTutorial();
    open("views.vGame");
    ASSERT_TRUE(care());
    care()->gotoRoom("playroom", true);
    frame(45);
    heard();
    const std::string line = L("TUTORIAL_READING");
    std::vector<int> spoke;
    for (int entry = 1; entry <= 24; ++entry) {
        later(1801);
        fire("evtRoomOpened", tbl({{"room", "playroom"}}));
        run(14000);
        // Once it has spoken, an entry too soon after is not counted.
        if (entry >= 8) {
            fire("evtRoomOpened", tbl({{"room", "playroom"}}));
            run(14000);
        }
        for (const auto& l : heard())
            if (l == line) spoke.push_back(entry);
    }
    std::vector<int> expected;
    for (int n = 8; n <= 20; ++n) expected.push_back(n);
    EXPECT_EQ(spoke, expected);
    // Counted: the 24 spaced entries and, once it no longer speaks (its last run ever was the
    // 20th), the four hasty ones after it too.
    EXPECT_EQ(ls("ReadBookPrompt"), 28);
}

// The charm tree's line comes with the first charm only, in the neighbourhood; the growth pointer
// never acts outside the care scene.
TEST_F(GameRules, OneTimeAndPlaceBoundHints) {
    finishTutorial();
    open("views.vNhood");
    heard();
    for (int i = 0; i < 2; ++i) {
        fire("evtCharmCollectedFromHarvestTree");
        run(12000);
    }
    EXPECT_EQ(spoken(), lines({"TUTORIAL_TREE_CHARM"}));
    EXPECT_EQ(ls("CharmTreeHarvestcompleted"), 1);
    open("views.vNursery");
    fire("evtEggRotatedToFront", tbl({{"egg", Value(std::static_pointer_cast<platform::Object>(watchedEgg()))}}));
    frame(3);
    EXPECT_EQ(ls("PulseGrowthAndHatch"), 0) << "not counted outside the care scene";
}

// The neighbourhood's charm hint for a player short of charms (its third to sixth spaced visit):
// with a video service it sends the player to a video; without one, the desktop's case, it says how
// charms are earned there instead.
TEST_F(GameRules, TheCharmHintSaysHowCharmsAreEarnedWhereNoVideoComes) {
    finishTutorial();
    addons::addonTutorial::setProgress("FirstNonTutorialAdoptioncompleted", Value(1));
    user()->data.set("charms", 0);
    ASSERT_TRUE(app->videoAds);
    open("views.vNhood");
    for (const bool videos : {true, false}) {
        SCOPED_TRACE(videos ? "videos" : "no videos");
        app->videoAds->videoAdsAvailable = videos;
        // The third spaced visit.
        addons::addonTutorial::setProgress("WatchAdPrompt", Value(2));
        later(172801);
        heard();
        platform::runtime().dispatchEvent(viewOpened("vNhood"));
        std::vector<std::string> shown;
        for (int t = 0; t < 30; ++t) {
            run(500);
            if (const std::string line = onScreen(); !line.empty() && (shown.empty() || shown.back() != line)) shown.push_back(line);
        }
        EXPECT_EQ(spoken(), lines({"TUTORIAL_WATCH_ADS"})) << "the hint spoke";
        EXPECT_EQ(shown, lines({videos ? "TUTORIAL_WATCH_ADS" : "CHARMS_EARN_DESKTOP_BODY"}));
    }
}

// The growth pointer in the care scene: an egg ready to grow gets the ring on the grow button for
// its time; a first-run player (no adoption after the tutorial) does not.
TEST_F(GameRules, TheGrowthPointerRingsTheGrowButtonOfAReadyEgg) {
    finishTutorial();
    open("views.vGame");
    ASSERT_TRUE(care());
    auto egg = care()->egg;
    ASSERT_TRUE(egg);
    const Value stage = egg->bodydata["stages"][static_cast<int>(egg->data["growthStage"].toNumber(1))];
    ASSERT_TRUE(stage.isTable());
    egg->data.set("growthLevel", stage["growth"]);
    auto objects = tutorial::tutorialobjects::load();
    ASSERT_TRUE(objects && objects->glowingCircle);
    platform::DisplayObjectPtr ring = objects->glowingCircle->group;
    ASSERT_TRUE(ring);
    auto ringShown = [&] { return ring->isVisible() && ring->alpha() > 0.5; };
    struct Case {
        double adoptions;
        bool rings;
    } cases[] = {{0, false}, {1, true}, {4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.adoptions);
        app->manager->setLSItem("FirstNonTutorialAdoptioncompleted", c.adoptions);
        app->session.set("room", "kitchen");
        fire("evtEggReadyGrow");  // the care funnel's notice names no egg: the scene's is meant
        run(3600);
        EXPECT_EQ(ringShown(), c.rings);
        run(10000);
        EXPECT_FALSE(ringShown()) << "gone after 12 s";
    }
}

}  // namespace
}  // namespace testtutorial

namespace testtutorial {
namespace {

// The lamp hint (#73) of a tired egg in the playroom, and the lights coming on again: over a
// sleeping egg the hint ends at once (#74 cancels it); over an awake one it runs its time.
TEST_F(GameRules, TheLampHintEndsWhenTheLightsComeOnOverASleepingEgg) {
    finishTutorial();
    addons::addonTutorial::setProgress("FirstNonTutorialAdoptioncompleted", 1);
    open("views.vGame");
    ASSERT_TRUE(care() && care()->egg);
    care()->gotoRoom("playroom", true);
    frame(45);
    auto ring = tutorial::tutorialobjects::load()->glowingCircle;
    ASSERT_TRUE(ring && ring->group);
    for (const bool asleep : {true, false}) {
        SCOPED_TRACE(asleep ? "asleep" : "awake");
        addons::addonTutorial::setProgress("SleepLightOff", Value());
        addons::addonTutorial::setProgress("SleepLightOfftime", Value());
        const double done = ls("SleepLightOffcompleted");
        care()->egg->setStatus("idle", true);
        care()->egg->set("energy", 0);
        fire("evtRoomOpened", tbl({{"room", "playroom"}}));
        run(3500);
        EXPECT_GT(ring->group->alpha(), 0) << "the ring on the lamp";
        EXPECT_EQ(ls("SleepLightOffcompleted"), done);
        if (asleep) care()->egg->setStatus("sleeping", true);
        fire("evtPlayroomLightsOn");
        run(1000);
        EXPECT_EQ(ls("SleepLightOffcompleted"), asleep ? done + 1 : done) << "ended by the lights over a sleeping egg";
        EXPECT_EQ(ring->group->alpha() == 0, asleep);
        run(9000);
        EXPECT_EQ(ls("SleepLightOffcompleted"), done + 1) << "the awake egg's hint ran its time";
        EXPECT_EQ(ring->group->alpha(), 0);
    }
}

// A spaced rule's spacing outlives a restart: its last run is kept with the save, so the game
// started again soon after does not run it again before the spacing has passed.
TEST_F(GameRules, ASpacedRuleKeepsItsSpacingOverARestart) {
    finishTutorial();
    const Value rule = tbl({{"name", "probeSpaced"}, {"event", "evtProbeSpaced"}, {"delaySeconds", 30},
                            {"action", mark("ran")}});
    add(rule);
    fire("evtProbeSpaced");
    frame(2);
    ASSERT_EQ(count("ran"), 1u);
    // The player leaves (the game goes to the background and is closed) and starts it 10 s later.
    platform::engine().suspend();
    tut = nullptr;
    restart();
    tut = app->tutorial;
    later(10);
    add(rule);
    fire("evtProbeSpaced");
    frame(2);
    EXPECT_EQ(count("ran"), 1u) << "10 s after its last run, before the restart";
    later(25);
    fire("evtProbeSpaced");
    frame(2);
    EXPECT_EQ(count("ran"), 2u) << "35 s after";
}

}  // namespace
}  // namespace testtutorial

namespace testtutorial {
namespace {

// What of the shop-keeper is drawn: his bust and each of his clouds, as far as it shows.
std::vector<std::pair<std::string, platform::Bounds>> shopKeeperDrawn() {
    std::vector<std::pair<std::string, platform::Bounds>> out;
    auto objects = tutorial::tutorialobjects::load();
    if (!objects || !objects->zaru || !objects->zaru->group) return out;
    auto& z = *objects->zaru;
    std::vector<std::pair<std::string, platform::DisplayObjectPtr>> parts = {{"bust", z._sprite}};
    for (const auto& [name, c] : z.clouds) parts.emplace_back(name, c);
    for (const auto& [name, p] : parts) {
        bool shown = p != nullptr;
        for (auto d = p; shown && d; d = d->parent()) shown = d->isVisible() && d->alpha() > 0.01;
        if (!shown) continue;
        const auto b = platform::display::shownBounds(*p);
        if (b.width() > 0 && b.height() > 0) out.emplace_back(name, b);
    }
    return out;
}

bool overlap(const platform::Bounds& a, const platform::Bounds& b) {
    return std::min(a.xMax, b.xMax) > std::max(a.xMin, b.xMin) && std::min(a.yMax, b.yMax) > std::max(a.yMin, b.yMin);
}

struct NurseryHints : GameRules {
    // Past the tutorial: the session's egg in basket 2, beside basket 1 empty, which offers a shared egg.
    std::shared_ptr<data::models::modelEgg> eggBesideAnEmptyBasket() {
        finishTutorial();
        addons::addonTutorial::setProgress("FirstNonTutorialAdoptioncompleted", Value(1));
        auto egg = app->session["egg"].as<data::models::modelEgg>();
        if (!egg) return nullptr;
        egg->data.set("slot", 2);
        user()->unlockBasket(1);
        user()->unlockBasket(2);
        user()->data.set("totaleggs", 2);
        return egg;
    }
    // Basket 1 stands 60 degrees right of the front: 420 points left (and the dead zone) bring it
    // there; the finger rests before it lifts, so the ring does not coast on.
    static void bringTheEmptyBasketToTheFront() {
        std::vector<std::pair<double, double>> way;
        for (double x = 760; x >= 310; x -= 10) way.emplace_back(x, 150);
        way.insert(way.end(), 3, {310, 150});
        testsupport::touchDrag(way, 34);
    }
    // Frame by frame for that long: the frames where something of him lies over the nursery's exit,
    // once the nursery has stood for the time he takes to fade out (a hint ended as the scene is left);
    // `shown` counts the frames where anything of him is drawn.
    int framesOverTheExit(double ms, int* shown = nullptr) {
        int over = 0;
        const double end = platform::engine().clock.wallSeconds() + ms / 1000;
        std::optional<double> opened;
        while (platform::engine().clock.wallSeconds() < end) {
            frame(1);
            if (!std::dynamic_pointer_cast<game::views::vNursery>(app->currentView)) continue;
            if (!opened) opened = platform::engine().clock.wallSeconds();
            if (platform::engine().clock.wallSeconds() - *opened <= 0.3) continue;
            auto exit = tutorial::displayOf(tutorial::resolveObjectPath("view.btn_back"));
            if (!exit) continue;
            const auto e = platform::display::shownBounds(*exit);
            const auto drawn = shopKeeperDrawn();
            if (shown && !drawn.empty()) ++*shown;
            for (const auto& [name, d] : drawn)
                if (overlap(d, e)) {
                    ++over;
                    break;
                }
        }
        return over;
    }
};

// Faults mended: after a drag of the ring brought the empty basket to the front, his clouds flew in
// across the nursery's exit (he stands raised off it, so they came in below his place); and the care
// scene's jealousy hint went on in the nursery a tantrum thrown there leads to, and kept the
// shop-keeper where the care scene placed him, over the exit. In no frame in the nursery does
// anything of him lie over it, and once he has come a tap on the exit leaves.
TEST_F(NurseryHints, TheShopKeeperNeverStandsOverTheExit) {
    auto egg = eggBesideAnEmptyBasket();
    ASSERT_TRUE(egg);
    {
        SCOPED_TRACE("a drag of the ring brings the empty basket to the front");
        if (auto house = data::models::sessionHouse()) house->lastbasket = Value(2);
        open("views.vNursery");
        auto v = std::dynamic_pointer_cast<game::views::vNursery>(app->currentView);
        ASSERT_TRUE(v);
        run(1500);
        ASSERT_EQ(v->basketidx, 2);
        ASSERT_TRUE(v->basketAt(1)->multiplayer) << "basket 1 offers a shared egg";
        heard();
        bringTheEmptyBasketToTheFront();
        int shown = 0;
        EXPECT_EQ(framesOverTheExit(8000, &shown), 0);
        EXPECT_GT(shown, 0) << "he came";
        EXPECT_EQ(v->basketidx, 1);
        EXPECT_EQ(spoken(), lines({"TUTORIAL_MULTIPLAYER_PROMPT"}));
        auto exit = tutorial::displayOf(tutorial::resolveObjectPath("view.btn_back"));
        ASSERT_TRUE(exit);
        const auto e = platform::display::shownBounds(*exit);
        const double ex = (e.xMin + e.xMax) / 2, ey = (e.yMin + e.yMax) / 2;
        testsupport::touchDrag({{ex, ey}, {ex, ey}}, 40);
        run(3000);
        EXPECT_TRUE(std::dynamic_pointer_cast<game::views::vNhood>(app->currentView)) << "the exit leads out";
    }
    {
        SCOPED_TRACE("a tantrum thrown in the care scene leads to the nursery");
        auto sibling = watchedEgg();
        sibling->data.set("slot", 1);
        egg->data.set("jealousy", 2000);
        egg->data.set("jealousTantrumLevel", 1000);
        open("views.vGame");
        run(1000);
        app->manager->eggPrefs->activatePreference(egg, tbl({{"item", "fdtangelo"}, {"category", "food"}, {"trigger", "jealousy"}}));
        open("views.vGame");
        run(2500);
        auto c = care();
        ASSERT_TRUE(c && c->actor && c->actor->bubbleSprite);
        ASSERT_TRUE(c->actor->eggPrefLayer->isVisible()) << "the wish shows";
        EXPECT_EQ(spoken(), lines({"TUTORIAL_JEALOUS_REQUEST_PROMPT"})) << "the care scene's hint runs";
        testsupport::sweepWishCloud(*c->actor->bubbleSprite);
        EXPECT_EQ(framesOverTheExit(9000), 0);
        ASSERT_TRUE(std::dynamic_pointer_cast<game::views::vNursery>(app->currentView)) << "the tantrum leads to the nursery";
        EXPECT_TRUE(egg->isThrowingTantrum());
    }
}

// Fault mended: the sharing hint's bubble stood where its place was clear of the scene, but not of
// its own ring around the shared-egg button (the English last line ran under it). In every language
// its words stay off the ring and the finger while both show.
TEST_F(NurseryHints, TheSharingHintsWordsStayOffItsRingInEveryLanguage) {
    struct English {
        ~English() { util::l10n::load("en"); }
    } restore;
    auto egg = eggBesideAnEmptyBasket();
    ASSERT_TRUE(egg);
    auto objects = tutorial::tutorialobjects::load();
    ASSERT_TRUE(objects && objects->glowingCircle && objects->zaruBubble);
    auto shown = [](platform::DisplayObjectPtr d) {
        for (; d; d = d->parent())
            if (!d->isVisible() || d->alpha() <= 0.01) return false;
        return true;
    };
    for (const char* language : {"en", "de", "es", "fr", "it", "ja", "ko", "nb", "pt", "zh_Hans", "zh_Hant"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(util::l10n::load(language));
        int together = 0;
        // Another spaced hint (the charms video's) may take the nursery first: then once more.
        for (int attempt = 0; attempt < 2 && together == 0; ++attempt) {
            open("views.vNhood");
            run(1000);
            if (auto house = data::models::sessionHouse()) house->lastbasket = Value(2);
            open("views.vNursery");
            run(1500);
            later(3700);  // past the hint's spacing
            bringTheEmptyBasketToTheFront();
            for (int f = 0; f < 240; ++f) {
                frame(1);
                auto words = objects->zaruBubble->text ? objects->zaruBubble->text->group() : nullptr;
                if (!words || !shown(words) || objects->zaruBubble->ui()->alpha() < 0.99 ||
                    objects->zaruBubble->text->text != L("TUTORIAL_MULTIPLAYER_PROMPT"))
                    continue;
                const auto w = platform::display::shownBounds(*words);
                for (const platform::DisplayObjectPtr& p : {platform::DisplayObjectPtr(objects->glowingCircle->path),
                                                            platform::DisplayObjectPtr(objects->gesture)}) {
                    if (!p || !shown(p)) continue;
                    ++together;
                    EXPECT_FALSE(overlap(w, p->contentBounds())) << p->name << " under the words, frame " << f;
                }
            }
        }
        EXPECT_GT(together, 0) << "the sharing hint's words and its ring showed together";
    }
}

}  // namespace
}  // namespace testtutorial
