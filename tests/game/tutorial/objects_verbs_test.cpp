// The tutorial's on-screen objects (one set per run, the bust's cloud entrance) and the verbs
// that rules play on them, on the virtual clock of the running game.
#include "tutorial_fixture.h"

#include <cmath>

#include "game/addons/addonObjectTracking.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/toolkit.h"
#include "game/shaders/tutorialEffects.h"
#include "game/tutorial/tutorialconditions.h"
#include "game/widgets/glowingcircle.h"
#include "game/widgets/infobubble.h"
#include "platform/core/files.h"
#include "platform/native/device.h"

namespace testtutorial {
namespace {

using Objects = TutorialFixture;
using Verbs = TutorialFixture;

// A rule whose action is fn, fired once.
void runRule(TutorialFixture& f, const std::string& name, std::function<void()> fn, Value finished = {}) {
    // The event name is built from the rule's name, so runRule(f, "cut", ...) registers a rule
    // heard on "evtcut" and its completions are counted under "cutcompleted". Tests that read
    // ls(...) or call cancel rely on that pairing, and two rules in one test need different names.
    Value rule = tbl({{"name", name}, {"event", "evt" + name}});
    // fn is held by value because the action lives in the rule after runRule has returned.
    // Whatever fn itself captures by reference must still exist whenever the action runs.
    rule.set("action", platform::fn([fn](const platform::Args&) -> Value {
                 fn();
                 return {};
             }));
    if (!finished.isNil()) rule.set("finished", finished);
    f.add(rule);
    // Fired after the rule is added, as a rule has to be listening when its event comes. Tests can
    // look at effects made inside the call straight away; anything on a timer needs frame() or
    // run() first.
    TutorialFixture::fire("evt" + name);
}

// The set is shared by the whole run, so the test compares pointers, not contents: the tutorial's
// layer, the global and a second load must all lead to the same group.
TEST_F(Objects, OneSetPerRunEverythingHiddenAtRest) {
    auto set = tutorial::tutorialobjects::load();
    EXPECT_EQ(tutorial::tutorialobjects::load(), set) << "a second load builds nothing";
    EXPECT_EQ(tut->layer, set->group);
    EXPECT_EQ(qvl1000::global("Tutorial").as<platform::Group>(), set->group) << "published for the share button";
    const std::vector<platform::DisplayObjectPtr> members = {set->pointer, set->gesture, set->zaru->group, set->floatingBurst,
                                                             set->item, set->glowingCircle->group, set->infoBubble->ui(),
                                                             set->zaruBubble->ui(), set->zaruBubbleButton->ui()};
    // A missing member fails here just like a visible one, and the assertion stops the test before
    // the lines below reach into the set.
    for (const auto& o : members)
        ASSERT_TRUE(o && !o->isVisible());
    EXPECT_EQ(set->zaru->getSequence(), "intro");
    // Bust and clouds rest at alpha 0 on top of the hidden group, so making the group visible does
    // not by itself draw them; the entrance's tracks have to bring them up.
    EXPECT_EQ(set->zaru->_sprite->alpha(), 0);
    EXPECT_EQ(set->zaru->clouds.size(), 9u);
    for (const auto& [name, cloud] : set->zaru->clouds) EXPECT_EQ(cloud->alpha(), 0) << name;
    EXPECT_EQ(set->glowingCircle->group->x(), AS().w50);
    EXPECT_EQ(set->gesture->sequences().size(), 11u);
    EXPECT_EQ(set->pointer->rotation(), -45);
}

// The timeline is counted in frames at 24 per second and starts after the delay passed in. 54
// frames last 2.25 s, so with a delay of 2 s the end falls 4.25 s after the call. The returned
// length leaves the delay out, while animationDoneTime includes it.
TEST_F(Objects, TheEntranceRunsItsFiftyTracksAndEndsWithTheBustUp) {
    auto z = tutorial::tutorialobjects::load()->zaru;
    z->group->setPosition(480, 400);
    z->_sprite->setScale(0.3, 0.3);
    double length = 0;
    // Read before the rule fires, so the end time can be compared with a known start; the 0.05 s
    // tolerance covers the time between.
    const double before = platform::engine().clock.wallSeconds();
    runRule(*this, "entrance", [&] { length = z->playIntroSequence(2); });
    EXPECT_NEAR(length, 54.0 / 24, 1e-9);
    EXPECT_NEAR(z->animationDoneTime - before, 2 + 54.0 / 24, 0.05);
    EXPECT_EQ(z->animateCount, 50);
    // Frames are numbered from 1, so frame 27 starts 26/24 s into the timeline, 3083 ms after the
    // call. This stops 40 ms before it, and the next run of 80 ms ends 40 ms after it.
    run(2000 + 26 * 1000 / 24.0 - 40);
    EXPECT_EQ(z->_sprite->xScale(), 0.3) << "the bust's scale keys start at frame 27: untouched until then";
    run(80);
    EXPECT_NEAR(z->_sprite->xScale(), 1, 0.05) << "frame 27 sets its first key, 0.5 x 2";
    EXPECT_EQ(z->_sprite->alpha(), 1);
    // By now about 6.1 s have passed since the call, well beyond the end at 4.25 s, so each value
    // below is a resting value and the count of running tracks must be back at zero.
    run(3000);
    EXPECT_EQ(z->animateCount, 0);
    EXPECT_NEAR(z->clouds["rightSm"]->y(), 102 * 0.3135, 1e-9) << "its last key, not its lowest";
    EXPECT_NEAR(z->clouds["centreBig"]->xScale(), 0.96, 1e-9);
    EXPECT_EQ(z->clouds["leftMd"]->alpha(), 0);
    EXPECT_EQ(ls("entrancecompleted"), 1) << "the tracks belonged to the rule's run";
}

// The cut comes 0.5 s into a 2.25 s entrance. No frame runs between the cancel and the checks, so
// the cancel itself must put the bust and clouds at their final values and take its tracks off the
// count.
TEST_F(Objects, ACancelledEntranceSnapsToItsEndAndGivesTheCountBack) {
    auto z = tutorial::tutorialobjects::load()->zaru;
    runRule(*this, "cut", [&] { z->playIntroSequence(0); });
    run(500);
    EXPECT_GT(z->animateCount, 0);
    tut->cancel("cut");
    EXPECT_EQ(z->animateCount, 0);
    EXPECT_EQ(z->_sprite->alpha(), 1);
    EXPECT_EQ(z->clouds["partLeftTn"]->alpha(), 0);
    // Rules can ask whether he is animating; after a cancel the answer must be no at once, even
    // though the entrance's planned end is still ahead.
    EXPECT_FALSE(tutorial::testConditions(*tut, tbl({{"name", "x"}, {"zaruIsAnimating", true}}), tbl()));
}

// The keys are {frame, value} pairs, deliberately out of order. Between keys the value is linear:
// 26 lies halfway from 23 to 29, giving 90 + 12 / 2 = 96, and 11.5 lies halfway from 0 to 23,
// giving (682 + 90) / 2 = 386. Past the last key, at 40, its value 102 holds.
TEST(KeyTracks, ValuesBetweenKeysInAnyOrder) {
    const tutorial::Keys keys = {{23, 90}, {0, 682}, {29, 102}};
    struct Case {
        double p, value;
    };
    for (const Case& c : {Case{0, 682}, Case{23, 90}, Case{26, 96}, Case{29, 102}, Case{40, 102}, Case{11.5, 386}})
        EXPECT_NEAR(tutorial::keyValue(keys, c.p), c.value, 1e-9) << c.p;
}

// The ease maps 0..1 to a scale factor that starts at 0 and ends at 1 but is not monotonic: it
// reaches about 2 at 0.17, falls back to about 0.78 at 0.55 and then settles. Code using it must
// not assume results stay within 0..1.
TEST(Bounce, TheSpringOvershootsDipsAndSettles) {
    using tutorial::tutorialactions::bounceEase;
    EXPECT_EQ(bounceEase(0), 0);
    EXPECT_NEAR(bounceEase(1), 1, 1e-12);
    EXPECT_EQ(bounceEase(-1), 0) << "clamped";
    EXPECT_NEAR(bounceEase(2), 1, 1e-12);
    EXPECT_GT(bounceEase(0.17), 1.9);
    EXPECT_LT(bounceEase(0.17), 2.1);
    EXPECT_NEAR(bounceEase(0.55), 0.78, 0.02);
}

TEST_F(Verbs, ShowThenHideLaterFadeAndHoldTheRule) {
    auto set = tutorial::tutorialobjects::load();
    auto burst = tutorial::valueOf(set->floatingBurst);
    // Both verbs are called in the same action, and the hide waits out its own delay. The rule
    // counts as completed when the last of its verbs has finished, not when the action returns.
    runRule(*this, "showHide", [&] {
        tutorial::tutorialactions::call("show", tbl({{"object", burst}, {"position", tbl({{"x", 300}, {"y", 200}})}}));
        tutorial::tutorialactions::call("hide", tbl({{"object", burst}, {"delay", 4}}));
    });
    run(100);
    EXPECT_TRUE(set->floatingBurst->isVisible());
    EXPECT_EQ(set->floatingBurst->x(), 300);
    run(300);
    EXPECT_EQ(set->floatingBurst->alpha(), 1);
    // 4.1 s after firing, the hide's 4 s delay is over but its fade is still under way, so the
    // rule must not yet be complete. The next 400 ms take it past the end of the fade.
    run(3700);
    EXPECT_EQ(ls("showHidecompleted"), 0);
    run(400);
    EXPECT_EQ(set->floatingBurst->alpha(), 0);
    EXPECT_FALSE(set->floatingBurst->isVisible()) << "hidden for touches too: a faded object would take the scene's taps";
    EXPECT_EQ(ls("showHidecompleted"), 1);
}

// The position may be a display object instead of a point; the shown object then keeps following
// it. The hide comes from a second rule, so following is tied to the object shown and not to the
// rule that began it.
TEST_F(Verbs, ShowFollowsADisplayTargetUntilAHideCompletes) {
    auto set = tutorial::tutorialobjects::load();
    auto target = platform::display::newRect(nullptr, 100, 100, 40, 40);
    // The ring is a widget, not a display object, so it is wrapped as a plain Object. Its group is
    // what moves on the screen.
    auto ring = Value(std::static_pointer_cast<platform::Object>(set->glowingCircle));
    runRule(*this, "follow", [&] {
        tutorial::tutorialactions::call("show", tbl({{"object", ring}, {"position", tutorial::valueOf(target)}, {"offset", tbl({{"x", 10}})}}));
    });
    run(400);
    // The offset is added to the target's place: x 250 + 10 = 260. The missing y offset counts as
    // 0, so y is 300.
    target->setPosition(250, 300);
    frame(2);
    EXPECT_NEAR(set->glowingCircle->group->x(), 260, 1e-6);
    EXPECT_NEAR(set->glowingCircle->group->y(), 300, 1e-6);
    runRule(*this, "unfollow", [&] { tutorial::tutorialactions::call("hide", tbl({{"object", ring}})); });
    run(400);
    // Were it still followed, the ring would now go to x 60; it has to stay at 260.
    target->setPosition(50, 50);
    frame(2);
    EXPECT_NEAR(set->glowingCircle->group->x(), 260, 1e-6) << "no longer tracked";
    target->removeSelf();
}

// The three looks fall at 40, 180 and 480 ms: in the press, in the spring's overshoot, and at the
// end, where the scale must be back at exactly its resting value and the rule complete.
TEST_F(Verbs, BounceWithTheDefaultsIsOnePressAndOneSpringBack) {
    auto rect = platform::display::newRect(nullptr, 100, 100, 40, 40);
    runRule(*this, "bounce", [&] { tutorial::tutorialactions::call("applyEffect", tbl({{"effect", "bounce"}, {"object", tutorial::valueOf(rect)}})); });
    run(40);
    EXPECT_LT(rect->xScale(), 0.95) << "pressed towards the pressed scale";
    run(140);
    EXPECT_GT(rect->xScale(), 1.0) << "the spring overshoots";
    run(300);
    EXPECT_NEAR(rect->xScale(), 1, 1e-9);
    EXPECT_EQ(ls("bouncecompleted"), 1) << "480 ms in all";
    rect->removeSelf();
}

TEST_F(Verbs, GlowGrowsHoldsAndGoesWithTheDefaults) {
    auto rect = platform::display::newRect(nullptr, 100, 100, 40, 40);
    runRule(*this, "glow", [&] { tutorial::tutorialactions::call("applyEffect", tbl({{"effect", "glow"}, {"object", tutorial::valueOf(rect)}})); });
    // No frame has run yet, so the filter must be attached inside the call. The assertion also
    // guards the dereferences that follow.
    ASSERT_TRUE(rect->fillEffect());
    EXPECT_EQ(rect->fillEffect()->name, shaders::tutorialEffects::kGlow);
    EXPECT_TRUE(rect->userData()["effectApplied"].truthy());
    // The looks fall at 0.35 s (fully grown), 1.65 s (still held) and 2.05 s (gone). Once the
    // effect has ended, fillEffect() is null and its params can no longer be read.
    run(350);
    EXPECT_NEAR(rect->fillEffect()->params->get("width"), 64, 1e-9);
    EXPECT_NEAR(rect->fillEffect()->params->get("exposure"), 0.5, 1e-9);
    run(1300);
    EXPECT_NEAR(rect->fillEffect()->params->get("width"), 64, 1e-9) << "held until the last 0.3 s";
    run(400);
    EXPECT_FALSE(rect->fillEffect()) << "the filter goes at the end";
    EXPECT_EQ(ls("glowcompleted"), 1);
    rect->removeSelf();
}

// Mirror negates the x scale and flip the y scale, so two flips give 1, -1, 1. The enlarge starts
// between them while x is already -1, and has to return to that value instead of to 1.
TEST_F(Verbs, FlipAndMirrorActAtOnceAndTwiceRestore) {
    auto rect = platform::display::newRect(nullptr, 100, 100, 40, 40);
    runRule(*this, "flips", [&] {
        tutorial::tutorialactions::call("mirror", tbl({{"object", tutorial::valueOf(rect)}}));
        EXPECT_EQ(rect->xScale(), -1) << "inside the call";
        tutorial::tutorialactions::call("applyEffect", tbl({{"effect", "enlarge"}, {"object", tutorial::valueOf(rect)}, {"duration", 0.6}}));
        tutorial::tutorialactions::call("flip", tbl({{"object", tutorial::valueOf(rect)}}));
        tutorial::tutorialactions::call("flip", tbl({{"object", tutorial::valueOf(rect)}}));
    });
    EXPECT_EQ(rect->yScale(), 1);
    run(800);
    EXPECT_NEAR(rect->xScale(), -1, 1e-9) << "enlarge returns it to its mirrored resting scale";
    rect->removeSelf();
}

// Finished textboxes go back to a pool. The test finds the text by its content among the layer's
// children, keeps the pointer, and expects the next request to hand out the same object.
TEST_F(Verbs, AFloatingTextWithoutTargetFadesInPlaceAndServesTheNextOne) {
    platform::TextObjectPtr first;
    runRule(*this, "float", [&] {
        tutorial::tutorialactions::call("floatingText", tbl({{"text", "+5"}, {"position", tbl({{"x", 200}, {"y", 150}})}}));
    });
    run(100);
    for (const auto& c : tut->ui->children())
        if (auto t = std::dynamic_pointer_cast<platform::TextObject>(c); t && t->text() == "+5") first = t;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->x(), 200);
    run(300);
    EXPECT_EQ(first->x(), 200) << "no target: stays where it started";
    EXPECT_EQ(first->alpha(), 0);
    EXPECT_EQ(tut->acquireTextbox(tbl({{"text", "again"}})), first);
}

TEST_F(Verbs, GiveItemGivesAtLeastOneAndSaves) {
    const double coins = user()->getCoins();
    // A quantity of 0 is raised to 1, so the balance grows by one coin. The verb works through a
    // timer even without a delay, hence no change until a frame has run.
    runRule(*this, "give", [&] { tutorial::tutorialactions::call("giveItem", tbl({{"item", "coins"}, {"quantity", 0}})); });
    EXPECT_EQ(user()->getCoins(), coins) << "given when the timer fires";
    frame();
    EXPECT_EQ(user()->getCoins(), coins + 1);
}

TEST_F(Verbs, LockAndUnlockAsStepsOfARuleTableRow) {
    // Here the action is a list of step tables, the form the rule table uses, rather than a
    // function. Each step names its verb and carries the options beside it; the object to exclude
    // is given as a path.
    tut->registerHandlers(arr({tbl({{"name", "dataLock"},
                                    {"event", "evtDataLock"},
                                    {"action", arr({tbl({{"verb", "lockControls"}, {"exclude", "Tutorial.glowingCircle"}}),
                                                    tbl({{"verb", "unlockControls"}, {"delay", 0.5}})})}})}));
    fire("evtDataLock");
    // One frame lets the undelayed lock fire while the unlock still waits for its 0.5 s; the later
    // 600 ms take it past that.
    frame();
    EXPECT_TRUE(tut->controlsLocked());
    EXPECT_TRUE(tut->_excludeObject.as<widgets::glowingcircle>()) << "the path was resolved";
    run(600);
    EXPECT_FALSE(tut->controlsLocked());
}

TEST_F(Verbs, RequiredOptionsAreReportedByName) {
    struct Case {
        const char* verb;
        Value options;
        const char* message;
    };
    auto rect = tutorial::valueOf(platform::display::newRect(nullptr, 0, 0, 4, 4));
    const std::vector<Case> cases = {
        {"applyEffect", tbl({{"object", rect}}), "Must specify an effect to play"},
        {"cancel", tbl(), "Must specify an event to cancel"},
        {"reset", tbl(), "Must specify an event to cancel"},
        {"createItem", tbl(), "Must specify an item to create"},
        {"giveItem", tbl(), "Must specify an item to give to the user"},
        {"playSound", tbl(), "Must specify a sound to be played"},
        {"setSequence", tbl({{"object", rect}}), "Object must support setSequence function"},
        {"setSize", tbl(), "Must specify an object to set the size of"},
        {"setSize", tbl({{"object", rect}}), "Must specify a size to set the object to"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Cleared for each case, because cancel and reset report the same message: a line left by
        // the first would let the second pass without reporting anything.
        log.lines.clear();
        // The counter gives each case its own rule and event, opt1 to opt9, so firing one does not
        // run the earlier ones again. The report is expected inside the call, as no frame runs
        // before the check.
        runRule(*this, "opt" + std::to_string(++n), [&] { tutorial::tutorialactions::call(c.verb, c.options); });
        EXPECT_TRUE(log.has(c.message)) << c.verb;
    }
}

// A rule's size taken from an object not on the screen when the rule plays (the playroom's lamp,
// elsewhere) leaves the size with a warning, not an error (the exerciser met "Must specify a
// size" after a restart in the middle of the tutorial).
TEST_F(Verbs, ASizeFromAnObjectThatWentIsLeftQuietly) {
    auto rect = platform::display::newRect(nullptr, 0, 0, 40, 40);
    // As a rule's step plays it (the rule's paths resolved when it plays).
    tutorial::tutorialactions::playSteps(
        arr({tbl({{"verb", "setSize"}, {"object", tutorial::valueOf(rect)}, {"size", "view.sv.lampOfAnotherRoom"}, {"delay", 1}})}));
    // Longer than the step's delay of 1 s, so the step has really played when the log is read.
    run(1500);
    EXPECT_FALSE(log.has("Must specify a size to set the object to"));
    EXPECT_TRUE(log.has("is not on the screen any more"));
    EXPECT_EQ(rect->width(), 40);
}

}  // namespace
}  // namespace testtutorial

namespace testtutorial {
namespace {

using Popups = TutorialFixture;

TEST_F(Popups, OpenPopupClosesOnItsButtonOrKeepsOpenWhileAPageIsShown) {
    std::vector<std::string> types;
    platform::runtime().addEventListener("evtButtonPressed", [&](const Value& e) -> Value {
        if (e["type"].isString()) types.push_back(e["type"].str());
        return {};
    });
    // The device's URL opener, found on the path, records instead of opening.
    const std::string bin = docs + "/bin";
    std::filesystem::create_directories(bin);
    ASSERT_TRUE(platform::writeFile(bin + "/xdg-open", "#!/bin/sh\n"));
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    // getenv gives null for an unset variable, and a std::string must not be built from null. The
    // old value is kept because the environment is shared by the whole process and is put back at
    // the end.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    std::vector<std::vector<std::string>> opened;
    // Records the command and returns true, so the caller takes the page as opened while no
    // process is started.
    platform::native::device().setSpawner([&](const std::vector<std::string>& argv) {
        opened.push_back(argv);
        return true;
    });
    auto active = [] { return std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup()); };
    // Looks the popup up afresh at each press, since an earlier one may have closed. A failed
    // ASSERT_TRUE in here leaves the lambda but not the test. The 600 ms let a closing popup go
    // before the caller looks.
    auto pressOk = [&] {
        auto p = active();
        auto ok = p ? std::dynamic_pointer_cast<popups::kit::GameButton>(p->button("ok")) : nullptr;
        ASSERT_TRUE(ok);
        ok->trigger();
        run(600);
    };
    runRule(*this, "plainPopup", [] { tutorial::tutorialactions::call("openPopup", tbl({{"title", "Hi"}, {"id", "p1"}})); });
    run(2000);
    ASSERT_TRUE(active());
    EXPECT_TRUE(tutorial::testConditions(*tut, tbl({{"name", "probe"}, {"popupid", "p1"}, {"popup", "Hi"}}), tbl()));
    pressOk();
    EXPECT_EQ(types, (std::vector<std::string>{"Ok"}));
    EXPECT_FALSE(active()) << "closed by its button";

    // With closeOnRelease false, the first press opens the page and leaves the popup up. A second
    // press must neither open the page again nor close the popup.
    runRule(*this, "pagePopup", [] {
        tutorial::tutorialactions::call("openPopup", tbl({{"title", "Page"}, {"pageToOpen", "https://example.org/help"}, {"closeOnRelease", false}}));
    });
    run(2000);
    pressOk();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].back(), "https://example.org/help");
    EXPECT_TRUE(active()) << "kept open";
    pressOk();
    EXPECT_EQ(opened.size(), 1u) << "from then on its button only keeps it";
    EXPECT_TRUE(active());
    // Its own button does not close this popup, so the test forces it shut.
    active()->close(tbl({{"force", true}}));
    run(400);
    setenv("PATH", oldPath.c_str(), 1);
}

// The how-to pages keep their one tick in their button row: none appears in the middle of the page.
TEST_F(Popups, AHowToPageHasOnlyTheButtonsOfItsTemplate) {
    // A std::function, because the lambda has to call itself through the reference it captures. It
    // counts visible objects named "ok" through nested groups; a null object gives 0, as the cast
    // to Group then fails too.
    std::function<int(const platform::DisplayObjectPtr&)> oks = [&](const platform::DisplayObjectPtr& d) {
        int n = d && d->name == "ok" && d->isVisible() ? 1 : 0;
        if (auto g = std::dynamic_pointer_cast<platform::Group>(d))
            for (const auto& c : g->children()) n += oks(c);
        return n;
    };
    for (const char* page : {"Dovovazadev", "RirevIde", "Rorarizariz"}) {
        SCOPED_TRACE(page);
        runRule(*this, std::string("howTo") + page, [page] { tutorial::tutorialactions::call("openPopup", tbl({{"template", page}})); });
        run(2000);
        auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
        ASSERT_TRUE(p);
        EXPECT_EQ(oks(p), 1);
        // Closed before the next page opens, so that getActivePopup() then returns the new page
        // and its ticks are counted alone.
        p->close(tbl({{"force", true}}));
        run(400);
    }
}

}  // namespace
}  // namespace testtutorial

namespace testtutorial {
namespace {

using ObjectVerbs = TutorialFixture;

// The steps name their objects by path, and each verb acts on a timer. So the pose is still
// "intro" right after the call and all three changes are there one frame later, when the rule is
// complete as well.
TEST_F(ObjectVerbs, PosesTextsAndTheItemHolderChangeWhenTheirTimersFire) {
    auto set = tutorial::tutorialobjects::load();
    runRule(*this, "objectVerbs", [] {
        tutorial::tutorialactions::playSteps(arr({tbl({{"verb", "setSequence"}, {"object", "Tutorial.zaru"}, {"sequence", "idle"}}),
                                                  tbl({{"verb", "setText"}, {"object", "Tutorial.zaruBubble"}, {"text", "Hello there"}}),
                                                  tbl({{"verb", "createItem"}, {"item", "fdcakepop"}})}));
    });
    EXPECT_EQ(set->zaru->getSequence(), "intro") << "nothing inside the call";
    frame();
    EXPECT_EQ(set->zaru->getSequence(), "idle");
    EXPECT_TRUE(set->zaru->_sprite->isPlaying());
    ASSERT_TRUE(set->zaruBubble->text);
    EXPECT_TRUE(set->item->userData()["_icon"].isObject()) << "a reward icon in the holder";
    // createItem fills the holder without showing it, so a rule that wants the item seen needs a
    // show step of its own.
    EXPECT_FALSE(set->item->isVisible()) << "shown only by a later show";
    EXPECT_EQ(ls("objectVerbscompleted"), 1);
}

}  // namespace
}  // namespace testtutorial
