/*
 * Runs the in-app unit test runner on small test maps and checks badges, output, log lines,
 * buttons and the rendered picture. A map is a tree of named groups and tests, and nodes are
 * looked up by a path such as "G/slow". A test function receives the view, a context and a
 * completion callback, and the run moves on only when that callback is called, so some tests here
 * hold it back to look at a run in progress. The first fixture works on a bare view, while the
 * second starts an application and enters the runner through its environment setting.
 */
#include "framework/qvl1100/unit/qvUnitTests.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>

#include "platform/app/rendering.h"
#include "platform/core/engine.h"
#include "platform/render/image_io.h"
#include "platform/display/display.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/qvApplicationShared.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/ui/controls/touch_fixture.h"
#include "framework/qvl1100/unit/qvUnitTestMap.h"

namespace {

using platform::arr;
using platform::Args;
using platform::tbl;
using platform::Value;
using qvl1100::qvUnitTests;
using Node = qvUnitTests::NodePtr;

// The shared generator answering one fixed value.
class FixedRandom : public qvl1000::RandomGenerator {
public:
    explicit FixedRandom(double v) : value(v) {}
    double random() override { return 0; }
    double random(double) override { return value; }
    // Both bounds are ignored, so a test that draws from a range gets exactly the value the case
    // chose, even one outside that range.
    double random(double, double) override { return value; }
    void randomseed(double) override {}
    double scurr() const override { return 0; }
    double value;
};

// A test that asserts its conditions and completes at once.
Value quickTest(const std::string& name, std::vector<Value> conditions, std::vector<std::string> messages = {}) {
    // The conditions and messages are captured by value because the function runs long after
    // quickTest has returned. A condition without a matching message is asserted with an empty
    // Value as its message.
    return tbl({{"name", name}, {"fn", platform::fn([conditions, messages](const Args& a) -> Value {
                     auto view = a[0].as<qvUnitTests>();
                     for (size_t i = 0; i < conditions.size(); ++i)
                         view->assert_(conditions[i], i < messages.size() ? Value(messages[i]) : Value());
                     a[2].call();
                     return {};
                 })}});
}

// Every text of the display tree under obj, in tree order.
void collectTexts(const platform::DisplayObjectPtr& obj, std::vector<std::string>& out) {
    if (auto t = std::dynamic_pointer_cast<platform::TextObject>(obj)) out.push_back(t->text());
    if (auto g = std::dynamic_pointer_cast<platform::Group>(obj))
        for (const auto& c : g->children()) collectTexts(c, out);
}

class UnitTestsTest : public touchfx::TouchWorld {
protected:
    void TearDown() override {
        // Tests here replace the shared random generator. Resetting the services keeps a fixed
        // generator from leaking into the next test.
        qvl1000::resetServices();
        touchfx::TouchWorld::TearDown();
    }
    std::shared_ptr<qvUnitTests> makeView(Value maps) { return qvUnitTests::create(tbl({{"map", maps}})); }
    // Answers "none" both for a path that finds no node and for a node without a badge, so a
    // mistyped path shows up as a failed comparison and not as a crash.
    static std::string badge(const Node& n) { return n && n->badge ? n->badge->name : std::string("none"); }
    // Presses a button as a finger does.
    void press(const std::shared_ptr<qvl1000::qvButtonBase>& b) {
        // The button's own origin is converted to content coordinates, so the press lands on it
        // even when its list has scrolled or its parent is offset. Both touches use the same point
        // and the same id, which makes them one press without movement.
        auto at = b->ui->localToContent(0, 0);
        touch(at.x, at.y, "began", 7);
        touch(at.x, at.y, "ended", 7);
    }
    // The same label occurs in many rows, so a button is identified by label and row position
    // together. Only direct children of the group are searched, and a null result means that the
    // row has no such button, which some tests expect.
    static std::shared_ptr<qvl1000::qvButtonBase> buttonIn(const platform::GroupPtr& g, const std::string& label,
                                                           double rowY) {
        for (const auto& c : g->children())
            if (c->name == "button:" + label && std::fabs(c->y() - rowY) < 1e-9)
                return std::dynamic_pointer_cast<qvl1000::qvButtonBase>(qvl1000::ownerOf(*c));
        return nullptr;
    }
};

TEST_F(UnitTestsTest, TheSampleMapPassesAndFailsAsItsRandomValueSays) {
    // The sample group's tests depend on the random value: 3 still passes and 4 fails. "Sample
    // Test 2" fails for each value, so the top group is FAIL throughout, even when the inner group
    // passes.
    for (int value = 1; value <= 5; ++value) {
        SCOPED_TRACE("random value " + std::to_string(value));
        qvl1000::services().rng = std::make_shared<FixedRandom>(value);
        auto view = makeView(arr({qvl1100::qvUnitTestMap::data()}));
        view->runAllGroups();
        bool small = value <= 3;
        EXPECT_EQ(badge(view->find("QVL 1100/Sample Test")), "PASS");
        EXPECT_EQ(badge(view->find("QVL 1100/Sample Test 2")), "FAIL");
        EXPECT_EQ(badge(view->find("QVL 1100/Sample Group/Group Setup")), "PASS");
        EXPECT_EQ(badge(view->find("QVL 1100/Sample Group/Group Test 1")), small ? "PASS" : "FAIL");
        EXPECT_EQ(badge(view->find("QVL 1100/Sample Group/Group Test 2")), small ? "PASS" : "FAIL");
        EXPECT_EQ(badge(view->find("QVL 1100/Sample Group")), small ? "PASS" : "FAIL");
        EXPECT_EQ(badge(view->find("QVL 1100")), "FAIL");
        EXPECT_FALSE(view->running);
        view->destroy();
    }
    // The log collects over all five rounds. The line about the failed group comes from values 4
    // and 5.
    EXPECT_TRUE(log->has("Starting all tests."));
    EXPECT_TRUE(log->has("QVL 1100: Sample Test 2: Assert failed: \"false fails\""));
    EXPECT_TRUE(log->has("Sample Group: Done! Group failed!"));
    EXPECT_TRUE(log->has("All tests are done running."));
}

// 1 and "yes" would count as true in a looser check, but an assert accepts nothing except the
// boolean true. A test that passes a found object or a count instead of a comparison therefore
// fails.
TEST_F(UnitTestsTest, OnlyTrueItselfPasses) {
    struct Case {
        Value condition;
        const char* want;
    } cases[] = {{Value(true), "PASS"}, {Value(1), "FAIL"}, {Value("yes"), "FAIL"}, {Value(false), "FAIL"}, {Value(), "FAIL"}};
    Value tests = arr({});
    // The index goes into the name, so each case has a path of its own, from "G/t0" to "G/t4", and
    // one run covers them all.
    for (size_t i = 0; i < std::size(cases); ++i) tests.table()->append(quickTest("t" + std::to_string(i), {cases[i].condition}));
    auto view = makeView(arr({tbl({{"name", "G"}, {"tests", tests}})}));
    view->runAllGroups();
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(badge(view->find("G/t" + std::to_string(i))), cases[i].want) << i;
}

TEST_F(UnitTestsTest, EveryFailedAssertIsALineOfTheOutput) {
    auto view = makeView(arr({tbl({{"name", "G"}, {"tests", arr({quickTest("twice", {Value(false), Value(true), Value(false)},
                                                                           {"first", "fine", "second"})})}})}));
    view->runAllGroups();
    // The passing assert in the middle leaves no line even though it has a message, and the first
    // failure does not end the test, so the second one is reported too.
    EXPECT_EQ(view->find("G/twice")->out,
              "\nStarting test...\nAssert failed: \"first\"\nAssert failed: \"second\"\nTest failed!");
    EXPECT_TRUE(log->has("G: twice: Assert failed: \"second\""));
}

// After a single run a group cannot be called passed, because its other tests may not have run.
// One failure is enough to call it failed, though, so "Top" stays without a badge after "good" and
// gets FAIL after "bad".
TEST_F(UnitTestsTest, ASingleRunMarksItsGroupsOnlyWhenItFails) {
    Value map = tbl({{"name", "Top"},
                     {"tests", arr({quickTest("good", {Value(true)}), quickTest("bad", {Value(false)}),
                                    tbl({{"name", "Inner"}, {"tests", arr({quickTest("deep", {Value(true)})})}})})}});
    auto view = makeView(arr({map}));
    view->run(view->find("Top/good"));
    EXPECT_EQ(badge(view->find("Top/good")), "PASS");
    EXPECT_EQ(badge(view->find("Top")), "none");
    view->run(view->find("Top/bad"));
    EXPECT_EQ(badge(view->find("Top/bad")), "FAIL");
    EXPECT_EQ(badge(view->find("Top")), "FAIL");
    EXPECT_EQ(badge(view->find("Top/Inner/deep")), "none");  // did not run
    EXPECT_TRUE(view->context.get("single").truthy());
    EXPECT_FALSE(view->running);
}

// The first test completes from a timer, which shows that the runner waits for the callback and
// not for the function's return. It leaves 42 in the context's data, and the second test can see
// that value only if both get the same data and run in this order.
TEST_F(UnitTestsTest, TestsOfAGroupShareDataAndWaitForEachOther) {
    std::vector<std::string> order;
    Value later = tbl({{"name", "later"}, {"fn", platform::fn([&](const Args& a) -> Value {
                           order.push_back("later starts");
                           a[1].get("data").set("seen", 42);
                           // The completion is copied out of the arguments because the timer fires
                           // after this call has returned, when its argument list may no longer
                           // exist.
                           Value done = a[2];
                           platform::engine().timers.performWithDelay(500, [&order, done](const Value&) {
                               order.push_back("later done");
                               done.call();
                           });
                           return {};
                       })}});
    Value reader = tbl({{"name", "reader"}, {"fn", platform::fn([&](const Args& a) -> Value {
                            order.push_back("reader starts");
                            a[0].as<qvUnitTests>()->assert_(Value(a[1].get("data").get("seen") == Value(42)), "shared");
                            a[2].call();
                            return {};
                        })}});
    auto view = makeView(arr({tbl({{"name", "G"}, {"tests", arr({later, reader})}})}));
    view->runAllGroups();
    // runAllGroups has already returned here while the run is still open. Only the first test has
    // started, and the reader must not appear before the 500 ms are over.
    EXPECT_EQ(order, std::vector<std::string>({"later starts"}));
    EXPECT_TRUE(view->running);
    // 600 ms leaves room for the timer, which fires on a frame and so can come a little later than
    // 500 ms.
    headless->advance(600);
    EXPECT_EQ(order, std::vector<std::string>({"later starts", "later done", "reader starts"}));
    EXPECT_EQ(badge(view->find("G/reader")), "PASS");
    EXPECT_EQ(badge(view->find("G")), "PASS");
    EXPECT_FALSE(view->running);
}

TEST_F(UnitTestsTest, RunButtonsDoNothingDuringARun) {
    int starts = 0;
    Value done;
    Value slow = tbl({{"name", "slow"}, {"fn", platform::fn([&](const Args& a) -> Value {
                          ++starts;
                          // The completion is kept outside the function, so the run stays open
                          // until the test calls it.
                          done = a[2];
                          return {};
                      })}});
    auto view = makeView(arr({tbl({{"name", "G"}, {"tests", arr({slow})}})}));
    press(view->runAllButton);
    EXPECT_EQ(starts, 1);
    auto rows = view->scroll->sui;
    // All three kinds of run button are pressed while "slow" is unfinished. If one of them started
    // a run, starts would become 2 and the kept completion would be replaced by the new run's.
    press(view->runAllButton);
    press(buttonIn(rows, "run all", view->find("G")->rowY));
    press(buttonIn(rows, "run", view->find("G/slow")->rowY));
    EXPECT_EQ(starts, 1);
    done.call();
    EXPECT_FALSE(view->running);
    // The same button works again once the run is over, so the earlier presses were ignored
    // because of the run and not because they missed the button.
    press(buttonIn(rows, "run", view->find("G/slow")->rowY));
    EXPECT_EQ(starts, 2);
}

TEST_F(UnitTestsTest, ASecondCompletionDoesNotRunTheRestTwice) {
    Log::debugLevel = Log::LEVEL_WARN;
    int after = 0;
    Value twice = tbl({{"name", "twice"}, {"fn", platform::fn([](const Args& a) -> Value {
                           // The first call already carries the run on to "next". If the second
                           // did so too, "next" would run twice and after would be 2.
                           a[2].call();
                           a[2].call();
                           return {};
                       })}});
    Value next = tbl({{"name", "next"}, {"fn", platform::fn([&](const Args& a) -> Value {
                          ++after;
                          a[2].call();
                          return {};
                      })}});
    auto view = makeView(arr({tbl({{"name", "G"}, {"tests", arr({twice, next})}})}));
    view->runAllGroups();
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(log->has("called its completion more than once"));
}

// Groups and tests without a name are found as "NONAME". A test without a function is marked
// failed and the run goes on to the next one, since nothing would ever call its completion.
TEST_F(UnitTestsTest, ATestWithoutAFunctionFails) {
    auto view = makeView(arr({tbl({{"tests", arr({tbl({{"name", "empty"}}), tbl({})})}})}));
    view->runAllGroups();
    EXPECT_EQ(badge(view->find("NONAME/empty")), "FAIL");
    EXPECT_NE(view->find("NONAME/empty")->out.find("Test has no function!"), std::string::npos);
    EXPECT_EQ(badge(view->find("NONAME/NONAME")), "FAIL");
    EXPECT_EQ(badge(view->find("NONAME")), "FAIL");
}

TEST_F(UnitTestsTest, TheRunningBadgeFadesOutAfterTheRun) {
    Value done;
    Value slow = tbl({{"name", "slow"}, {"fn", platform::fn([&](const Args& a) -> Value {
                          done = a[2];
                          return {};
                      })}});
    auto view = makeView(arr({tbl({{"name", "G"}, {"tests", arr({slow})}})}));
    view->runAllGroups();
    ASSERT_TRUE(view->runningBadge);
    EXPECT_DOUBLE_EQ(view->runningBadge->alpha(), 1);
    done.call();
    // The end of the run does not change the alpha by itself. The fade starts with the first timer
    // step after it.
    EXPECT_DOUBLE_EQ(view->runningBadge->alpha(), 1);
    headless->advance(280);  // five steps of 50 ms on frames of 33 ms
    EXPECT_NEAR(view->runningBadge->alpha(), 0.5, 1e-9);
    // Five steps took the alpha from 1 to 0.5, so a step is 0.1 and five more are needed. 500 ms
    // covers them even when frames delay the steps.
    headless->advance(500);
    EXPECT_NEAR(view->runningBadge->alpha(), 0, 1e-9);
    // A new run shows it again at once.
    view->runAllGroups();
    EXPECT_DOUBLE_EQ(view->runningBadge->alpha(), 1);
}

// Names start at x 110 and move 30 to the right per level: 110 for "Top", 140 for its children and
// 170 for "b". The names are distinct because the map below is keyed by text, and a name that is
// not drawn would read as 0 and fail.
TEST_F(UnitTestsTest, RowsAreIndentedByDepth) {
    Value map = tbl({{"name", "Top"},
                     {"tests", arr({quickTest("a", {}), tbl({{"name", "Inner"}, {"tests", arr({quickTest("b", {})})}})})}});
    auto view = makeView(arr({map}));
    auto c = view->scroll->sui;
    std::map<std::string, double> left;
    for (const auto& child : c->children())
        if (auto t = std::dynamic_pointer_cast<platform::TextObject>(child)) left[t->text()] = t->x();
    EXPECT_DOUBLE_EQ(left["Top"], 110);
    EXPECT_DOUBLE_EQ(left["a"], 140);
    EXPECT_DOUBLE_EQ(left["Inner"], 140);
    EXPECT_DOUBLE_EQ(left["b"], 170);
    // "run" only for tests directly in a top-level group; "results" for every test.
    EXPECT_TRUE(buttonIn(c, "run", view->find("Top/a")->rowY));
    EXPECT_FALSE(buttonIn(c, "run", view->find("Top/Inner/b")->rowY));
    EXPECT_TRUE(buttonIn(c, "results", view->find("Top/Inner/b")->rowY));
    EXPECT_TRUE(buttonIn(c, "run all", view->find("Top")->rowY));
    EXPECT_TRUE(buttonIn(c, "run group", view->find("Top/Inner")->rowY));
    // Rows follow the order of the map from top to bottom, with a group above its own tests.
    EXPECT_LT(view->find("Top")->rowY, view->find("Top/a")->rowY);
    EXPECT_LT(view->find("Top/a")->rowY, view->find("Top/Inner")->rowY);
}

TEST_F(UnitTestsTest, TheDetailsPanelShowsATestsOutput) {
    auto view = makeView(arr({tbl({{"name", "G"}, {"tests", arr({quickTest("one", {Value(false)}, {"boom"}),
                                                                 quickTest("", {}), tbl({{"fn", Value()}})})}})}));
    view->runAllGroups();
    auto one = view->find("G/one");
    press(buttonIn(view->scroll->sui, "results", one->rowY));
    ASSERT_TRUE(view->details);
    EXPECT_TRUE(view->details->group->isVisible());
    EXPECT_EQ(view->details->title->text(), "one");
    EXPECT_EQ(view->details->body->text(), one->out);
    EXPECT_NE(view->details->body->text().find("Assert failed: \"boom\""), std::string::npos);
    // Later children are drawn over earlier ones, so the panel has to be the last child to cover
    // the list.
    EXPECT_EQ(view->group()->children().back(), view->details->group);  // in front

    // The shade takes every touch: the list below does not scroll.
    double y = view->scroll->sui->y();
    // A drag of 200 points over the list would normally scroll it. The position is compared before
    // and after because a touch that reached both the shade and the list would still be reported
    // as handled.
    EXPECT_TRUE(touch(20, 300, "began"));
    touch(20, 100, "moved");
    touch(20, 100, "ended");
    EXPECT_DOUBLE_EQ(view->scroll->sui->y(), y);

    view->showDetails(view->tests[0]->tests[2]);  // a test without a name
    EXPECT_EQ(view->details->title->text(), "(no name)");
    press(view->details->close);
    EXPECT_FALSE(view->details->group->isVisible());
}

TEST_F(UnitTestsTest, DropsItsTreeWhenDestroyed) {
    auto view = makeView(arr({qvl1100::qvUnitTestMap::data()}));
    // The weak pointer does not keep the node alive, so it expires only if destroy lets go of
    // every owner. A cycle between a node and its parent or its callbacks would keep it from
    // expiring, although the view itself is still held here.
    std::weak_ptr<qvUnitTests::Node> node = view->find("QVL 1100/Sample Group");
    view->runAllGroups();
    view->destroy();
    EXPECT_TRUE(view->tests.empty());
    EXPECT_TRUE(node.expired());
    EXPECT_TRUE(view->ui->isRemoved());
}

// ---- Entering it in development ----

class HomeView : public qvl1000::qvViewBase {
public:
    static std::shared_ptr<HomeView> create(const Value& o = {}) { return make<HomeView>(o); }
    void init(const Value& o) override {
        qvl1000::qvViewBase::init(o);
        name = "Home";
    }
};

// Adds a running application to the fixture, so the runner can be reached the way a developer
// reaches it. The environment is passed in as a function, and the tests do not depend on the
// variables of the process.
class UnitTestsEntryTest : public UnitTestsTest {
protected:
    std::shared_ptr<qvl1100::qvApplicationBase> startWithHome() {
        qvl1000::appshared::registerFrameworkClasses();
        // The application creates its entry view from the class name, so the class must be
        // registered under that name before the application starts.
        qvl1000::classes().add<HomeView>("test.views.Home");
        auto app = qvl1100::qvApplicationBase::create(
            tbl({{"env", 2}, {"hideDebugbar", true}, {"entry", "test.views.Home"}}));
        headless->start();
        // Ten frames give the application time to bring its first view on. The callers rely on
        // Home being the current view.
        headless->stepFrames(10);
        return app;
    }
    static Lumarind::lmDevTools::EnvLookup env(std::string value) {
        return [value](const std::string& name) -> std::optional<std::string> {
            // Only the runner's own variable is answered. Any other name reads as not set.
            if (name == qvUnitTests::VARIABLE) return value;
            return std::nullopt;
        };
    }
};

TEST_F(UnitTestsEntryTest, F8OpensTheRunnerWhichShowsGroupedResults) {
    // With 2 the group's tests pass, which gives the counts of six PASS and two FAIL below.
    qvl1000::services().rng = std::make_shared<FixedRandom>(2);
    auto app = startWithHome();
    ASSERT_EQ(app->getCurrentViewName().value_or(""), "Home");
    auto entry = qvUnitTests::startFromEnvironment(app->env, env("on"));
    ASSERT_TRUE(entry);
    headless->key("f8");
    headless->stepFrames(10);
    auto view = std::dynamic_pointer_cast<qvUnitTests>(app->getCurrentView());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->viewState, "ON");

    press(view->runAllButton);
    headless->stepFrames(2);
    std::vector<std::string> texts;
    collectTexts(view->ui, texts);
    // Whole texts are compared, so "Sample Group" is not counted for a longer text that contains
    // it.
    auto count = [&](const std::string& t) { return std::count(texts.begin(), texts.end(), t); };
    EXPECT_EQ(count("QVL 1100"), 1);
    EXPECT_EQ(count("Sample Group"), 1);
    EXPECT_EQ(count("Group Test 1"), 1);
    EXPECT_EQ(count("PASS"), 6);  // Sample Test, the group's four tests and the group
    EXPECT_EQ(count("FAIL"), 2);  // Sample Test 2 and QVL 1100
    EXPECT_EQ(count("RUNNING"), 1);
    // Each badge stands in its node's row.
    auto group = view->find("QVL 1100/Sample Group");
    EXPECT_DOUBLE_EQ(group->badge->y(), group->rowY);

    // "back" returns to where the developer was.
    press(view->backButton);
    headless->stepFrames(10);
    EXPECT_EQ(app->getCurrentViewName().value_or(""), "Home");
}

// The runner as the developer sees it: a screenshot of the headless runner after "run all".
TEST_F(UnitTestsEntryTest, TheResultsAreOnTheScreen) {
    // With 5 the tests that depend on the random value fail, so the picture holds both green and
    // red badges inside the same group.
    qvl1000::services().rng = std::make_shared<FixedRandom>(5);
    auto app = startWithHome();
    auto entry = qvUnitTests::startFromEnvironment(app->env, env("on"));
    ASSERT_TRUE(entry && entry->enter());
    headless->stepFrames(10);
    auto view = std::dynamic_pointer_cast<qvUnitTests>(app->getCurrentView());
    ASSERT_TRUE(view);
    press(view->runAllButton);
    headless->stepFrames(30);  // the running badge has faded

    platform::installRenderer();
    std::string path = std::string(HW_BUILD_DIR) + "/unit_tests_runner.png";
    // A picture left by an earlier run would otherwise be read if the screenshot wrote nothing.
    std::filesystem::remove(path);
    std::string err;
    ASSERT_TRUE(headless->screenshot(path, &err)) << err;
    platform::testing::captureScreenshot() = nullptr;
    platform::render::Pixels shot;
    ASSERT_TRUE(platform::render::readImageFile(path, shot, &err)) << err;
    // At this size one content unit is one pixel, so the positions below can be used as pixel
    // positions directly.
    ASSERT_EQ(shot.width, 960);
    ASSERT_EQ(shot.height, 640);
    // The badges' colours, read just inside the left edge of each badge.
    auto colourAt = [&](const Node& n) {
        auto bg = std::static_pointer_cast<platform::Group>(n->badge)->children()[0];
        // Local x runs from minus half the width at the left edge, so adding 4 gives a point just
        // inside it, away from the text in the middle. For a badge 80 wide that is local x -36.
        auto at = bg->localToContent(-bg->width() / 2 + 4, 0);
        const uint8_t* px = shot.at(static_cast<int>(at.x), static_cast<int>(at.y));
        return std::array<int, 3>{px[0], px[1], px[2]};
    };
    struct Case {
        const char* path;
        std::array<int, 3> rgb;
    } cases[] = {
        {"QVL 1100", {0x99, 0, 0}},
        {"QVL 1100/Sample Test", {0, 0x99, 0}},
        {"QVL 1100/Sample Test 2", {0x99, 0, 0}},
        {"QVL 1100/Sample Group", {0x99, 0, 0}},
        {"QVL 1100/Sample Group/Group Setup", {0, 0x99, 0}},
        {"QVL 1100/Sample Group/Group Test 1", {0x99, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto rgb = colourAt(view->find(c.path));
        // The tolerance allows for small differences in rendering. 0x99 is 153, so 141 to 165 is
        // accepted, still far from the 0 of the other channels.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(rgb[static_cast<size_t>(i)], c.rgb[static_cast<size_t>(i)], 12);
    }

    // A test's details over the list.
    auto failed = view->find("QVL 1100/Sample Group/Group Test 1");
    press(buttonIn(view->scroll->sui, "results", failed->rowY));
    headless->stepFrames(1);
    // The capture function was cleared after the first shot, so the renderer has to be installed
    // again before the second.
    platform::installRenderer();
    std::string detailsPath = std::string(HW_BUILD_DIR) + "/unit_tests_details.png";
    ASSERT_TRUE(headless->screenshot(detailsPath, &err)) << err;
    platform::testing::captureScreenshot() = nullptr;
    ASSERT_TRUE(platform::render::readImageFile(detailsPath, shot, &err)) << err;
    // 480, 320 is the centre of the 960 x 640 picture. 384 to the left is the panel's edge at x
    // 96, and 6 further in gives the pixel at 102, 570.
    const uint8_t* panel = shot.at(480 - 384 + 6, 320 + 250);  // inside the panel's lower left corner
    EXPECT_NEAR(panel[0], 0x27, 12);
    EXPECT_NEAR(panel[1], 0x45, 12);
    EXPECT_NEAR(panel[2], 0x86, 12);
    const uint8_t* shade = shot.at(20, 20);  // the list behind the shade, darkened
    EXPECT_LT(shade[0], 20);
}

// Two conditions must hold: the environment is 2, and the variable is "on" or names at least one
// known map module. Environments 0 and 1 refuse even "on", and unknown names are reported in the
// log and start nothing.
TEST_F(UnitTestsEntryTest, OnlyADeveloperOpensIt) {
    Log::debugLevel = Log::LEVEL_WARN;
    struct Case {
        const char* name;
        double env;
        std::string value;
        bool starts;
    } cases[] = {
        {"live", 0, "on", false},
        {"staging", 1, "on", false},
        {"development", 2, "on", true},
        {"not set", 2, "", false},
        {"a map module", 2, "com.qorvath.qvl1100.unit.qvUnitTestMap", true},
        {"only unknown modules", 2, "no.such.tests,../../etc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto entry = qvUnitTests::startFromEnvironment(c.env, env(c.value));
        EXPECT_EQ(static_cast<bool>(entry), c.starts);
        if (entry) {
            EXPECT_EQ(entry->maps.length(), 1u);
        }
    }
    EXPECT_TRUE(log->has("holds no test map"));
    // Without an application there is nothing to enter.
    auto entry = qvUnitTests::startFromEnvironment(2, env("on"));
    // The entry object can be created without an application, but entering reports false because
    // there is nowhere to show the view.
    EXPECT_FALSE(entry->enter());
}

}  // namespace
