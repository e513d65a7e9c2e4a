// The rule conditions against the running game: their order, and one table of cases each made of a
// rule's fields, the state of the game and the event.
#include "tutorial_fixture.h"

#include <functional>

#include "game/tutorial/tutorialconditions.h"
#include "platform/core/modules.h"

namespace testtutorial {
namespace {

using Conditions = TutorialFixture;

// The order is part of the behaviour, not a matter of taste: "count" raises its counter when it is
// reached, so what stands before it decides whether a try is counted, and what stands after it
// cannot undo the counting. Here "delaySeconds" comes before it and the two referral conditions
// after.
TEST(ConditionOrder, FiftyConditionsInTheirFixedOrder) {
    const std::vector<std::string> expected = {
        "view", "popup", "popupid", "buttontype", "room", "eggtype", "anyEggStatus", "eggStatus", "housetype", "houseview",
        "item", "itemtype", "sameItemUsed", "achievement", "minigame", "tutorial", "nestara", "holiday", "completedEvent",
        "completedAllEvents", "object", "minGrowthStage", "coinsLessThan", "coinsGreaterThan", "charmsLessThan",
        "charmsGreaterThan", "foodLessThan", "foodGreaterThan", "moodLessThan", "moodGreaterThan", "energyLessThan",
        "energyGreaterThan", "cleanLessThan", "cleanGreaterThan", "requestRisk", "backyards", "eggs", "hasEmptyBasket",
        "numOwnedBaskets", "deadEggs", "badges", "unpinnedBadges", "invState", "lampState", "flag", "zaruIsAnimating",
        "delaySeconds", "count", "referral", "referralDescentAnim"};
    std::vector<std::string> got;
    for (const auto& c : tutorial::conditions()) got.push_back(c.field);
    EXPECT_EQ(got, expected);
}

// One row of the table: a rule, the state of the game, an event, and whether the rule should hold.
// The parts are functions so that they run when the row's turn comes, in the order rule, setup,
// event, and not when the table is built.
struct Case {
    const char* what;
    // Leaves out the name, which the loop adds to each rule.
    std::function<Value()> rule;  // the condition fields
    std::function<void(Conditions&)> setup;
    // Runs after setup and may therefore read what setup arranged, such as where the bust now
    // stands.
    std::function<Value(Conditions&)> event;
    bool holds;
};

Value none() { return tbl(); }

TEST_F(Conditions, EachConditionAgainstTheGame) {
    // Marks the whole tutorial as finished in the user's session; the loop clears the mark after
    // every row.
    auto done = [](Conditions& f) { f.user()->sess("tutAll", "done"); };
    // Records how often a rule has completed, under the rule's name with "completed" added: ruleA
    // with 1 sets "ruleAcompleted" to 1. The returned function keeps just the pointer to the name,
    // which is fine for the string literals passed here.
    auto completed = [](const char* rule, double n) {
        return [rule, n](Conditions&) { addons::addonTutorial::setProgress(std::string(rule) + "completed", n); };
    };
    // Installs badge definitions together with the user's records of them. A badge given an empty
    // state is defined but gets no record, as for one not earned yet.
    auto badgeTable = [](Conditions& f, std::vector<std::pair<const char*, const char*>> states) {
        Value badges = tbl();
        Value records = tbl();
        for (auto [id, state] : states) {
            badges.set(id, tbl({{"type", "badge"}}));
            if (state[0]) records.set(id, tbl({{"state", state}}));
        }
        // An entry of another type, without a record. "badges all" has to hold when the two real
        // badges are pinned, so this one must not be counted among them.
        badges.set("unlockX", tbl({{"type", "unlock"}}));
        // Takes the place of the loaded module. Neither this nor the user's records are undone
        // between rows; each badge row installs its own pair.
        platform::modules().setLoaded("AchievementData", tbl({{"badges", badges}}));
        f.user()->data.set("achievements", records);
    };
    // An event naming an egg other than the care scene's. The egg is cast to its base object first
    // because that is the form wrapped in the Value here.
    auto otherEgg = [](Conditions& f) { return tbl({{"egg", Value(std::static_pointer_cast<platform::Object>(f.watchedEgg()))}}); };
    auto nothing = [](Conditions&) {};
    auto plain = [](Conditions&) { return tbl(); };
    // Rows for one condition stand together, mostly a case that holds beside one that does not. A
    // row naming a field the event lacks, such as itemtype without an item, pins down that missing
    // data means the condition fails.
    const std::vector<Case> cases = {
        {"a rule without conditions", none, nothing, plain, true},
        {"view: the care scene with its own egg", [] { return tbl({{"view", "vGame"}}); }, nothing, plain, true},
        {"view: the care scene, another egg", [] { return tbl({{"view", "vGame"}}); }, nothing, otherEgg, false},
        {"view: a list without this view", [] { return tbl({{"view", arr({"vNhood", "vNursery"})}}); }, nothing, plain, false},
        {"popup none with no popup", [] { return tbl({{"popup", "none"}}); }, nothing, plain, true},
        {"buttontype", [] { return tbl({{"buttontype", arr({"Ok", "Next"})}}); }, nothing,
         [](Conditions&) { return tbl({{"type", "Next"}}); }, true},
        {"tutorial true while going on", [] { return tbl({{"tutorial", true}}); }, nothing, plain, true},
        {"tutorial true after it", [] { return tbl({{"tutorial", true}}); }, done, plain, false},
        {"tutorial false after it", [] { return tbl({{"tutorial", false}}); }, done, plain, true},
        {"minigame none in a care room", [] { return tbl({{"minigame", "none"}}); },
         [](Conditions& f) { f.app->session.set("room", "playroom"); }, plain, true},
        {"minigame none in a minigame room", [] { return tbl({{"minigame", "none"}}); },
         [](Conditions& f) { f.app->session.set("room", "eggbalance"); }, plain, false},
        {"minigame named", [] { return tbl({{"minigame", "sleepmg"}}); }, [](Conditions& f) { f.app->session.set("room", "sleepmg"); },
         plain, true},
        {"itemtype without an item", [] { return tbl({{"itemtype", "food"}}); }, nothing, plain, false},
        {"itemtype of a food", [] { return tbl({{"itemtype", "food"}}); }, nothing,
         [](Conditions&) { return tbl({{"item", tbl({{"id", "fdapple"}, {"type", 1}})}}); }, true},
        {"item by id through def", [] { return tbl({{"item", arr({"fdapple"})}}); }, nothing,
         [](Conditions&) { return tbl({{"item", tbl({{"def", tbl({{"id", "fdapple"}})}})}}); }, true},
        {"flag false on an event without flag", [] { return tbl({{"flag", false}}); }, nothing, plain, false},
        {"flag false on flag false", [] { return tbl({{"flag", false}}); }, nothing, [](Conditions&) { return tbl({{"flag", false}}); }, true},
        {"achievement", [] { return tbl({{"achievement", "bookworm"}}); }, nothing, [](Conditions&) { return tbl({{"badge", "bookworm"}}); },
         true},
        {"completedEvent count 0 before A completed", [] { return tbl({{"completedEvent", tbl({{"event", "ruleA"}, {"count", 0}})}}); },
         nothing, plain, true},
        {"completedEvent without count before A completed", [] { return tbl({{"completedEvent", tbl({{"event", "ruleA"}})}}); }, nothing,
         plain, false},
        {"completedEvent without count after A", [] { return tbl({{"completedEvent", tbl({{"event", "ruleA"}})}}); },
         completed("ruleA", 1), plain, true},
        {"completedEvent either of two", [] { return tbl({{"completedEvent", arr({tbl({{"event", "ruleA"}}), tbl({{"event", "ruleB"}})})}}); },
         completed("ruleB", 2), plain, true},
        {"completedAllEvents needs both",
         [] { return tbl({{"completedAllEvents", arr({tbl({{"event", "ruleA"}}), tbl({{"event", "ruleB"}})})}}); }, completed("ruleB", 2),
         plain, false},
        {"completedEvent with a count list", [] { return tbl({{"completedEvent", tbl({{"event", "ruleA"}, {"count", arr({2, 3})}})}}); },
         completed("ruleA", 3), plain, true},
        {"object: the bust faded out and not hit-testable", [] { return tbl({{"object", "Tutorial.zaru"}}); },
         [](Conditions&) {
             auto z = tutorial::tutorialobjects::load()->zaru;
             z->group->setVisible(true);
             // The group is visible but at alpha 0, so this row shows that the visible flag alone
             // does not make the object count as touched.
             z->group->setAlpha(0);
             z->group->setPosition(480, 320);
         },
         [](Conditions&) { return tbl({{"x", 480}, {"y", 300}}); }, false},
        {"object: the bust shown, touched", [] { return tbl({{"object", arr({"Tutorial.nothingHere", "Tutorial.zaru"})}}); },
         [](Conditions&) {
             // The rule lists a path that leads nowhere before the bust, so one matching entry in
             // a list is enough.
             auto z = tutorial::tutorialobjects::load()->zaru;
             z->group->setVisible(true);
             // The loop hides the bust between rows but leaves its alpha, and the row before set
             // that to 0.
             z->group->setAlpha(1);
             z->_sprite->setAlpha(1);
             z->group->setPosition(480, 320);
         },
         [](Conditions&) {
             auto z = tutorial::tutorialobjects::load()->zaru;
             // The touch is aimed at the middle of the bounds as they are after setup, so it hits
             // whatever the size of the bust.
             const auto b = z->group->contentBounds();
             return tbl({{"x", (b.xMin + b.xMax) / 2}, {"y", (b.yMin + b.yMax) / 2}});
         },
         true},
        {"object: a path from another root", [] { return tbl({{"object", "display.stage"}}); }, nothing,
         [](Conditions&) { return tbl({{"x", 1}, {"y", 1}}); }, false},
        {"badges all with every badge pinned", [] { return tbl({{"badges", "all"}}); },
         [badgeTable](Conditions& f) { badgeTable(f, {{"a", "pinned"}, {"b", "pinned"}}); }, plain, true},
        {"badges all with one collected", [] { return tbl({{"badges", "all"}}); },
         [badgeTable](Conditions& f) { badgeTable(f, {{"a", "pinned"}, {"b", "collected"}}); }, plain, false},
        {"badges any with one pinned", [] { return tbl({{"badges", "any"}}); },
         [badgeTable](Conditions& f) { badgeTable(f, {{"a", "pinned"}, {"b", ""}}); }, plain, true},
        {"unpinnedBadges counts collected", [] { return tbl({{"unpinnedBadges", 1}}); },
         [badgeTable](Conditions& f) { badgeTable(f, {{"a", "pinned"}, {"b", "collected"}}); }, plain, true},
        {"badges none with none pinned", [] { return tbl({{"badges", "none"}}); },
         [badgeTable](Conditions& f) { badgeTable(f, {{"a", "collected"}}); }, plain, true},
        {"delaySeconds past the shorter", [] { return tbl({{"delaySeconds", arr({1800, 3600})}}); },
         [](Conditions&) { addons::addonTutorial::setProgress("probetime", platform::engine().clock.wallSeconds() - 1801); }, plain, true},
        {"delaySeconds not yet", [] { return tbl({{"delaySeconds", arr({1800, 3600})}}); },
         [](Conditions&) { addons::addonTutorial::setProgress("probetime", platform::engine().clock.wallSeconds() - 100); }, plain, false},
        {"coins below", [] { return tbl({{"coinsLessThan", 1e9}}); }, nothing, plain, true},
        {"charms above", [] { return tbl({{"charmsGreaterThan", 1e9}}); }, nothing, plain, false},
        {"eggtype of the care scene's egg", [] { return tbl({{"eggtype", "normal"}}); }, nothing, plain, true},
        {"eggStatus tantrum on a calm egg", [] { return tbl({{"eggStatus", "tantrum"}}); }, nothing, plain, false},
        {"zaruIsAnimating false at rest", [] { return tbl({{"zaruIsAnimating", false}}); }, nothing, plain, true},
        {"referralDescentAnim false with the flag unset", [] { return tbl({{"referralDescentAnim", false}}); }, nothing, plain, true},
        {"referralDescentAnim true with it set", [] { return tbl({{"referralDescentAnim", true}}); },
         [](Conditions& f) { f.app->session.set("refEggDescentAnim", true); }, plain, true},
        {"nestara false at home", [] { return tbl({{"nestara", false}}); }, nothing, plain, true},
        {"holiday named without a window", [] { return tbl({{"holiday", "arborDay"}}); }, nothing, plain, false},
        {"requestRisk none without a request", [] { return tbl({{"requestRisk", "none"}}); }, nothing,
         [](Conditions&) { return tbl({{"request", tbl({{"name", "noSuchRequest"}})}}); }, true},
        {"lampState on in the lit playroom", [] { return tbl({{"lampState", "on"}}); }, nothing, plain, true},
        {"lampState off in the lit playroom", [] { return tbl({{"lampState", "off"}}); }, nothing, plain, false},
    };
    // Runs the rows in turn on one running game. What a row changes would otherwise be seen by the
    // next, so progress is cleared before each row and the session values after it.
    for (const auto& c : cases) {
        Value rule = c.rule();
        // The name is the key under which progress is kept: "probe" for the count and "probetime"
        // for the time that delaySeconds measures from.
        rule.set("name", "probe");
        addons::addonTutorial::setProgress("probe", Value());
        // Cleared before setup and not after it, since the delaySeconds rows write this key in
        // their setup. With waits of 1800 and 3600, a time 1801 seconds back passes the first wait
        // and one 100 seconds back does not.
        addons::addonTutorial::setProgress("probetime", Value());
        c.setup(*this);
        // A row that fails is reported by its label and the remaining rows still run.
        EXPECT_EQ(tutorial::testConditions(*tut, rule, c.event(*this)), c.holds) << c.what;
        // Back to a plain state for the next case.
        for (const char* k : {"ruleAcompleted", "ruleBcompleted"}) addons::addonTutorial::setProgress(k, Value());
        // A nil value here means the tutorial is still going on, which the row "tutorial true
        // while going on" depends on.
        user()->sess("tutAll", Value());
        app->session.set("room", Value());
        app->session.set("refEggDescentAnim", Value());
        // The bust may not exist, hence the check; hiding it keeps it from being hit in later
        // rows.
        if (auto z = tutorial::tutorialobjects::load()->zaru) z->group->setVisible(false);
    }
}

TEST_F(Conditions, TheCountCountsWhatReachedItAndFiresOnTheListedTimes) {
    // Fires on the first and third counted try, and only if 60 seconds have passed since the
    // rule's recorded time.
    Value rule = tbl({{"name", "counted"}, {"count", arr({1, 3})}, {"delaySeconds", 60}});
    // 10 seconds ago is short of the 60, so the rule stops at delaySeconds, before the count is
    // reached.
    addons::addonTutorial::setProgress("countedtime", platform::engine().clock.wallSeconds() - 10);
    EXPECT_FALSE(tutorial::testConditions(*tut, rule, tbl()));
    EXPECT_EQ(ls("counted"), 0) << "a condition before it failed: not counted";
    // Without a recorded time there is nothing to wait for, and the delay no longer holds the rule
    // back.
    addons::addonTutorial::setProgress("countedtime", Value());
    std::vector<bool> fired;
    // The counter runs 1, 2, 3, 4 over these tries. Only 1 and 3 are listed, hence true, false,
    // true, false.
    for (int i = 0; i < 4; ++i) fired.push_back(tutorial::testConditions(*tut, rule, tbl()));
    EXPECT_EQ(fired, (std::vector<bool>{true, false, true, false}));
    // Tries that did not fire are counted too, otherwise the counter would stick at 2 and never
    // reach 3.
    EXPECT_EQ(ls("counted"), 4);
    // The rule has no count field, yet its tries are counted all the same. The referral condition
    // comes later in the order and fails once the counter already stands at 1.
    Value after = tbl({{"name", "countedThenBlocked"}, {"referral", true}});
    EXPECT_FALSE(tutorial::testConditions(*tut, after, tbl()));
    EXPECT_EQ(ls("countedThenBlocked"), 1) << "a condition after the count does not undo it";
}

TEST_F(Conditions, ObjectPathsResolveTheirThreeRootsAndLogAMissOnce) {
    EXPECT_TRUE(tutorial::displayOf(tutorial::resolveObjectPath("Tutorial.glowingCircle")));
    // Compares pointers: the path has to lead to the app's own group, not to a copy or a
    // lookalike.
    EXPECT_EQ(tutorial::resolveObjectPath("APP.shelfGroup").as<platform::Group>(), app->shelfGroup);
    // A known root with an unknown member gives nil, just as an unknown root does, so a caller
    // needs a single check.
    EXPECT_TRUE(tutorial::resolveObjectPath("view.nothing").isNil());
    // Without a dot there is a root but no member to look up in it.
    EXPECT_TRUE(tutorial::resolveObjectPath("Tutorial").isNil()) << "no dot";
    EXPECT_TRUE(tutorial::resolveObjectPath("Global.thing").isNil());
    // Taken after the first miss on this path, so the second lookup must add no line. Rules are
    // tested over and over, and a bad path would otherwise fill the log.
    const auto before = log.lines.size();
    tutorial::resolveObjectPath("Global.thing");
    EXPECT_EQ(log.lines.size(), before) << "logged once";
}

}  // namespace
}  // namespace testtutorial
