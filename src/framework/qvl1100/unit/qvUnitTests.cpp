/*
 * Shows test maps as rows of a scrolled list and runs them, one test at a time, through completion
 * callbacks. Loading turns each map into a tree of nodes while cursor_ hands out row heights. A
 * run walks that tree with a context table that carries the pass flags, the group's data and a
 * link to the enclosing context; finishTest and finishGroup read the flags and set the badges. The
 * last part opens the view from a key press when a setting asks for it.
 */
#include "framework/qvl1100/unit/qvUnitTests.h"

#include <sstream>

#include "framework/Lumarind/lmLog.h"
#include "framework/Lumarind/lmUtil.h"
#include "platform/core/engine.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/qvOptions.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1000/utils/qvUColor.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "framework/qvl1100/unit/qvUnitTestMap.h"

namespace qvl1100 {

using platform::tbl;
using platform::Table;
using platform::Value;
namespace opt = qvl1000::opt;

namespace {

constexpr double kGroupTextSize = 28;
constexpr double kTestTextSize = 20;
constexpr double kButtonTextSize = 18;
constexpr double kBadgeSize = 20;
constexpr double kPad = 20;  // backgrounds are this much larger than their text
constexpr double kFadeStepMs = 50;
constexpr int kFadeSteps = 10;

platform::Color colorOf(const std::string& hex) {
    platform::Color c;
    if (auto parsed = qvl1000::qvUColor::tocolors(Value(hex))) {
        // A channel the parser leaves unset counts as full. Text that does not parse at all leaves
        // the default colour.
        c.r = parsed->r.value_or(255) / 255.0;
        c.g = parsed->g.value_or(255) / 255.0;
        c.b = parsed->b.value_or(255) / 255.0;
    }
    return c;
}

}  // namespace

// ---- Building ----

platform::GroupPtr qvUnitTests::content() const { return scroll ? scroll->sui : group(); }

platform::TextObjectPtr qvUnitTests::makeText(const platform::GroupPtr& parent, const std::string& text, double size,
                                              double x, double y, double width) {
    platform::TextOptions o;
    o.text = text;
    o.fontSize = size;
    o.width = width;
    auto t = platform::display::newText(parent, o);
    // x is the left edge and y the vertical middle, so labels line up with the buttons of their
    // row.
    t->setAnchor(0, 0.5);
    t->setPosition(x, y);
    return t;
}

void qvUnitTests::init(const Value& options) {
    qvViewBase::init(options);
    name = "Unit Tests";
    opt::string(options, "maskfile", maskfile);
    opt::number(options, "masksize", masksize);
    const auto& as = AS();
    auto g = group();

    // Inserted first, so it lies behind everything added to the view later.
    auto bg = platform::display::newRect(g, as.content.centerX, as.content.centerY, as.screen.width, as.screen.height);
    bg->name = "background";
    bg->setFillColor(0.12, 0.12, 0.14);

    Value so = tbl({{"parent", Value(g)}, {"y", 20.0}, {"height", as.h90 - 30}, {"width", as.width}});
    if (!maskfile.empty()) {
        so.set("usemask", true);
        so.set("maskfile", maskfile);
        so.set("masksize", masksize);
    }
    scroll = qvl1000::qvSimpleScroller::create(so);

    // The view keeps its buttons in a list, so a callback holding a strong pointer would keep the
    // view alive for good.
    std::weak_ptr<qvUnitTests> weak = std::static_pointer_cast<qvUnitTests>(shared_from_this());
    double bottom = as.height - 35;
    backButton = makeButton(
        "back", kButtonTextSize, 80, bottom,
        [] {
            if (auto app = APP()) app->gotoView("PREV");
        },
        g);
    runAllButton = makeButton(
        "run all", kButtonTextSize, as.width - 100, bottom,
        [weak] {
            auto self = weak.lock();
            if (self && !self->running) self->runAllGroups();
        },
        g);

    // Loading comes last: processGroup places rows from cursor_ and puts them into the scroller
    // created above.
    cursor_ = kRowStart;
    loadTests(options.get("map"));
}

void qvUnitTests::loadTests(const Value& maps) {
    if (!maps.isTable()) return;
    maps.table()->forEach([&](const Value& k, const Value& map) {
        // Only the numbered entries are maps; named keys in the table are skipped.
        if (!k.isNumber()) return;
        if (!map.isTable()) {
            Log::error("qvUnitTests: a test map is a record {name, tests}, not a {}", map.typeName());
            return;
        }
        tests.push_back(processGroup(map, 0));
    });
}

qvUnitTests::NodePtr qvUnitTests::processGroup(const Value& group, int level, const NodePtr& parent) {
    auto node = std::make_shared<Node>();
    node->isgroup = true;
    node->name = group.get("name").isString() ? group.get("name").str() : std::string("NONAME");
    // A weak link upwards, while the tests lists own the nodes downwards, so the tree has no
    // ownership cycle.
    node->parent = parent;
    node->level = level;

    auto c = content();
    double h = kGroupTextSize + kPad;
    // Middle of the row: the height is 48, so the label sits 24 points below the cursor.
    node->rowY = cursor_ + h / 2;
    makeText(c, node->label(), kGroupTextSize, kTextLeft + kIndent * level, node->rowY);
    std::weak_ptr<qvUnitTests> weak = std::static_pointer_cast<qvUnitTests>(shared_from_this());
    std::weak_ptr<Node> weakNode = node;
    makeButton(
        parent ? "run group" : "run all", kButtonTextSize, AS().width - 330, node->rowY,
        [weak, weakNode] {
            auto self = weak.lock();
            auto n = weakNode.lock();
            if (self && n && !self->running) {
                self->context = Value();  // a run from a button stands alone
                self->runAll(n);
            }
        },
        c, true);
    cursor_ += h + kRowGap;
    // The group's own row has to be finished first. The call moves cursor_ past every row below
    // the group, and the extra gap then sets the next one apart.
    processTests(group, node, level + 1);
    cursor_ += kRowGap;
    return node;
}

void qvUnitTests::processTests(const Value& group, const NodePtr& node, int level) {
    Value list = group.get("tests");
    if (!list.isTable()) return;
    auto c = content();
    std::weak_ptr<qvUnitTests> weak = std::static_pointer_cast<qvUnitTests>(shared_from_this());
    list.table()->forEach([&](const Value& k, const Value& entry) {
        if (!k.isNumber() || !entry.isTable()) return;
        // A tests table makes an entry a sub-group, even if it also has a function.
        if (entry.get("tests").isTable()) {
            node->tests.push_back(processGroup(entry, level, node));
            return;
        }
        auto test = std::make_shared<Node>();
        test->data = entry;
        test->pgrp = node;
        test->level = level;
        // Otherwise the name stays unset, which showDetails tells apart from a given one.
        if (entry.get("name").isString()) test->name = entry.get("name").str();
        double h = kTestTextSize + kPad;
        test->rowY = cursor_ + h / 2;
        makeText(c, test->label(), kTestTextSize, kTextLeft + kIndent * level, test->rowY);
        std::weak_ptr<Node> weakTest = test;
        // Only tests directly in a top-level group can be run alone. A single run starts with an
        // empty data table, so a test that needs its group's setup entry would not find what that
        // entry stores.
        if (node->parent.expired()) {
            makeButton(
                "run", kButtonTextSize, AS().width - 330, test->rowY,
                [weak, weakTest] {
                    auto self = weak.lock();
                    auto t = weakTest.lock();
                    if (self && t && !self->running) {
                        self->context = Value();
                        self->run(t);
                    }
                },
                c, true);
        }
        makeButton(
            "results", kButtonTextSize, AS().width - 210, test->rowY,
            [weak, weakTest] {
                auto self = weak.lock();
                auto t = weakTest.lock();
                if (self && t) self->showDetails(t);
            },
            c, true);
        node->tests.push_back(test);
        cursor_ += h + kRowGap;
    });
}

// ---- Running ----

void qvUnitTests::runAllGroups() {
    Log::console("Starting all tests.");
    showRunning();
    context = Value();
    // Walks a copy of the list, shared by the callbacks, so it stays valid when teardown clears
    // tests.
    runGroupsFrom(std::make_shared<std::vector<NodePtr>>(tests), 0);
}

// The steps of a walk call each other back when an entry finishes later; an entry that finishes at
// once lets the loop go on instead, so a long map of quick tests cannot exhaust the stack.
struct qvUnitTests::WalkStep {
    // inCall is true until the started call has returned. A completion during that time just sets
    // done and the loop moves on; a later one finds inCall false and restarts the walk at the next
    // index.
    bool inCall = true, done = false;
};

void qvUnitTests::runGroupsFrom(const std::shared_ptr<std::vector<NodePtr>>& order, size_t start) {
    std::weak_ptr<qvUnitTests> weak = std::static_pointer_cast<qvUnitTests>(shared_from_this());
    for (size_t i = start; i < order->size(); ++i) {
        if (destroyed()) return;
        auto step = std::make_shared<WalkStep>();
        Continuation next = [weak, order, i, step] {
            step->done = true;
            if (step->inCall) return;
            if (auto self = weak.lock()) self->runGroupsFrom(order, i + 1);
        };
        runAll((*order)[i], next);
        step->inCall = false;
        // Not finished yet: the loop ends here, and next resumes with i + 1 and a fresh WalkStep.
        if (!step->done) return;
    }
    if (destroyed()) return;
    // Groups run with a continuation do not hide the badge themselves, so it stays up until the
    // whole walk is over.
    hideRunning();
    Log::console("All tests are done running.");
}

void qvUnitTests::runAll(const NodePtr& group, Continuation continuation) {
    // The continuation is not called here, so a walk simply ends once the view is destroyed.
    if (!group || destroyed()) return;
    showRunning();
    // Tests of one group share its data table. A sub-group starts with an empty one and can reach
    // the outer one through parent.
    Value ctx = tbl({{"grouppass", true}, {"group", Value(group)}, {"data", Value(Table::make())}, {"parent", context}});
    // assert_ writes to context while finishTest reads the ctx it was given, so both have to be
    // the same table while the group's tests run.
    context = ctx;
    out("Running all tests...", ctx);
    runEntries(group, ctx, 0, continuation);
}

void qvUnitTests::runEntries(const NodePtr& group, const Value& ctx, size_t start, const Continuation& continuation) {
    std::weak_ptr<qvUnitTests> weak = std::static_pointer_cast<qvUnitTests>(shared_from_this());
    for (size_t i = start; i < group->tests.size(); ++i) {
        if (destroyed()) return;
        auto step = std::make_shared<WalkStep>();
        Continuation next = [weak, group, ctx, i, continuation, step] {
            step->done = true;
            if (step->inCall) return;  // the loop below goes on
            if (auto self = weak.lock()) self->runEntries(group, ctx, i + 1, continuation);
        };
        const NodePtr& entry = group->tests[i];
        // A sub-group makes its own context from the current one; a test works directly in ctx.
        if (entry->isgroup) runAll(entry, next);
        else run(entry, next, ctx);
        step->inCall = false;
        if (!step->done) return;  // it finishes later and walks on from there
    }
    // Also reached at once for a group without entries, which therefore passes.
    if (!destroyed()) finishGroup(group, ctx, continuation);
}

void qvUnitTests::finishGroup(const NodePtr& group, const Value& ctx, const Continuation& continuation) {
    bool pass = ctx.get("grouppass").truthy();
    setItemStatus(group, pass);
    if (!pass) {
        // Marks the enclosing contexts as failed, so the outer groups report failure when they
        // finish. Their badges change right away, before the remaining tests have run.
        for (Value p = ctx.get("parent"); p.isTable(); p = p.get("parent")) p.set("grouppass", false);
        for (auto g = group->parent.lock(); g; g = g->parent.lock()) setItemStatus(g, false);
    }
    // Otherwise the closing line would be added to the output of the last test.
    ctx.set("test", Value());
    out(std::string("Done! Group ") + (pass ? "passed!" : "failed!"), ctx);
    // Restored before the continuation, because that may start the next entry, which relies on the
    // enclosing group's context.
    if (ctx.get("parent").isTable()) context = ctx.get("parent");
    if (continuation) continuation();
    else hideRunning();
}

void qvUnitTests::run(const NodePtr& test, Continuation continuation, Value ctx) {
    if (!test || destroyed()) return;
    showRunning();
    // No context means a single run from a button: it gets a record of its own, marked single,
    // with empty data.
    if (!ctx.isTable()) {
        auto g = test->pgrp.lock();
        ctx = tbl({{"group", g ? Value(g) : Value()}, {"data", Value(Table::make())}, {"single", true}, {"grouppass", true}});
        context = ctx;
    }
    ctx.set("test", Value(test));
    // The context is shared by the group's tests, so the flag left by the previous test has to be
    // set back.
    ctx.set("testpass", true);
    // The results show the latest run only.
    test->out.clear();
    out("Starting test...", ctx);

    std::weak_ptr<qvUnitTests> weak = std::static_pointer_cast<qvUnitTests>(shared_from_this());
    // Shared by the copies of the callback, so a repeated call is noticed whichever copy it comes
    // through.
    auto called = std::make_shared<bool>(false);
    Value done = platform::fn([weak, test, ctx, continuation, called](const platform::Args&) -> Value {
        if (*called) {
            // A second call would run the rest of the map twice.
            Log::warn("qvUnitTests: test \"{}\" called its completion more than once", test->label());
            return {};
        }
        *called = true;
        auto self = weak.lock();
        // A test may complete long after it was started; if the view has gone by then, the result
        // is dropped.
        if (self && !self->destroyed()) self->finishTest(test, ctx, continuation);
        return {};
    });
    Value f = test->data.get("fn");
    if (!f.isFunction()) {
        ctx.set("testpass", false);
        out("Test has no function!", ctx);
        // Completes the test by hand, so the failure is recorded and the rest of the map still
        // runs.
        done.call();
        return;
    }
    // The test must call done itself. If it never does, the walk stays where it is and running
    // stays true, which makes the run buttons do nothing.
    f.call({Value(shared_from_this()), ctx, done});
}

void qvUnitTests::finishTest(const NodePtr& test, const Value& ctx, const Continuation& continuation) {
    // Compares with true, so a test that stores something else in testpass fails.
    bool pass = ctx.get("testpass") == Value(true);
    setItemStatus(test, pass);
    if (!pass) {
        ctx.set("grouppass", false);
        out("Test failed!", ctx);
        // No finishGroup follows a single run, so the groups above get their FAIL badge here. A
        // single pass leaves their badges as they are.
        if (ctx.get("single").truthy())
            for (auto g = test->pgrp.lock(); g; g = g->parent.lock()) setItemStatus(g, false);
    } else {
        out("Test passed!", ctx);
    }
    if (continuation) continuation();
    else hideRunning();
}

void qvUnitTests::assert_(const Value& condition, const Value& message) {
    // Only a value equal to true holds; nil or a text does not. A failed assertion does not stop
    // the test: it clears the flag, which later successes do not set again.
    if (condition == Value(true)) return;
    if (context.isTable()) context.set("testpass", false);
    out("Assert failed: \"" + message.toString() + "\"");
}

void qvUnitTests::out(const std::string& text, const Value& given) {
    Value ctx = given.isTable() ? given : context;
    auto test = nodeOf(ctx.get("test"));
    auto group = nodeOf(ctx.get("group"));
    std::string groupName = group ? group->label() : std::string("NONAME");
    if (test) {
        // Kept on the node for the results panel as well as logged, with each line starting on a
        // new one.
        test->out += "\n" + text;
        Log::console(groupName + ": " + test->label() + ": " + text);
    } else if (group) {
        Log::console(groupName + ": " + text);
    } else {
        Log::console(text);
    }
}

// ---- Badges and buttons ----

void qvUnitTests::setItemStatus(const NodePtr& node, bool pass) {
    if (!node || destroyed()) return;
    // Without this a second run would stack its badge on the old one.
    if (node->badge) node->badge->removeSelf();
    node->badge = makeStatus(pass ? "PASS" : "FAIL", kBadgeSize, AS().width - 70, node->rowY,
                             pass ? PASS_COLOR : FAIL_COLOR, content());
    node->badge->name = pass ? "PASS" : "FAIL";
}

platform::GroupPtr qvUnitTests::makeStatus(const std::string& text, double size, double x, double y,
                                           const std::string& color, const platform::GroupPtr& parent) {
    auto g = platform::display::newGroup(parent ? parent : group());
    g->setPosition(x, y);
    platform::TextOptions o;
    o.text = text;
    o.fontSize = size;
    // Created without a parent so it can be measured first: the rectangle is sized from it and
    // inserted before it, which leaves the text on top.
    auto t = platform::TextObject::create(o);
    auto bg = platform::display::newRect(g, 0, 0, t->width() + kPad, t->height() + kPad);
    bg->setFillColor(colorOf(color));
    g->insert(t);
    return g;
}

std::shared_ptr<qvl1000::qvButtonBase> qvUnitTests::makeButton(const std::string& label, double size, double x, double y,
                                                                std::function<void()> callback,
                                                                const platform::GroupPtr& parent, bool endclick) {
    Value options = tbl({{"parent", Value(parent ? parent : group())}, {"x", x}, {"y", y}});
    if (endclick) options.set("endclick", true);
    if (callback) options.set("clickFunc", platform::fn([callback](const platform::Args&) -> Value {
                                  callback();
                                  // Returning true reports the click as handled.
                                  return Value(true);
                              }));
    auto button = qvl1000::qvButtonBase::create(options);
    auto g = button->group();
    platform::TextOptions o;
    o.text = label;
    o.fontSize = size;
    auto t = platform::TextObject::create(o);
    auto bg = platform::display::newRect(g, 0, 0, t->width() + kPad, t->height() + kPad);
    bg->setFillColor(colorOf(BUTTON_COLOR));
    g->insert(t);
    g->name = "button:" + label;
    // Most callers drop the returned pointer, so this list is what keeps their buttons referenced.
    buttons.push_back(button);
    return button;
}

void qvUnitTests::showRunning() {
    // Nested groups and tests call this again during a run; only the first call does anything.
    if (running) return;
    running = true;
    // A fade left from the previous run would go on lowering the alpha of the badge shown now.
    if (runningFade) platform::engine().timers.cancel(runningFade);
    runningFade.reset();
    if (!runningBadge) {
        runningBadge = makeStatus("RUNNING", kBadgeSize, AS().width / 2, AS().height - 35, STATUS_COLOR, group());
        runningBadge->name = "RUNNING";
    }
    runningBadge->toFront();
    runningBadge->setAlpha(1);
}

void qvUnitTests::hideRunning() {
    if (!running) return;
    running = false;
    auto& timers = platform::engine().timers;
    if (runningFade) timers.cancel(runningFade);
    // The timer must not keep the badge alive after the view has dropped it.
    std::weak_ptr<platform::Group> badge = runningBadge;
    // Ten steps of 0.1, 50 ms apart, take the badge from 1 to 0 in half a second. It stays in the
    // group at alpha 0 for the next run.
    runningFade = timers.performWithDelay(
        kFadeStepMs,
        [badge](const Value&) {
            if (auto b = badge.lock()) b->setAlpha(b->alpha() - 0.1);
        },
        kFadeSteps);
}

// ---- Details ----

void qvUnitTests::makeDetails() {
    const auto& as = AS();
    details = std::make_unique<Details>();
    auto g = platform::display::newGroup(group());
    g->name = "details";
    details->group = g;
    auto shade = platform::display::newRect(g, as.content.centerX, as.content.centerY, as.screen.width, as.screen.height);
    shade->setFillColor(0, 0, 0, 160.0 / 255.0);
    shade->addEventListener("touch", [](const Value&) { return Value(true); });  // swallows every touch
    double pw = as.screen.width * 0.8, ph = as.screen.height * 0.8;  // of the visible screen
    double left = as.content.centerX - pw / 2, top = as.content.centerY - ph / 2;
    auto panel = platform::display::newRect(g, as.content.centerX, as.content.centerY, pw, ph);
    panel->setFillColor(colorOf(PANEL_COLOR));
    std::weak_ptr<qvUnitTests> weak = std::static_pointer_cast<qvUnitTests>(shared_from_this());
    details->close = makeButton(
        "close", kButtonTextSize, left + pw - 60, top + 30,
        [weak] {
            if (auto self = weak.lock()) self->hideDetails();
        },
        g);
    details->title = makeText(g, "", kGroupTextSize, left + 20, top + 30);
    makeText(g, "results:", kTestTextSize, left + 20, top + 70);
    // Leaves 20 points at the sides and at the bottom of the panel: 95 from the top plus a height
    // of ph - 115 ends at ph - 20.
    details->scroll = qvl1000::qvSimpleScroller::create(
        tbl({{"parent", Value(g)}, {"x", left + 20}, {"y", top + 95}, {"width", pw - 40}, {"height", ph - 115}}));
    platform::TextOptions o;
    o.width = pw - 40;
    o.fontSize = kTestTextSize - 2;
    details->body = platform::display::newText(details->scroll->sui, o);
    // Anchored at the top left, so longer results grow downwards into the scrolled area.
    details->body->setAnchor(0, 0);
}

void qvUnitTests::showDetails(const NodePtr& test) {
    if (!test || destroyed()) return;
    // The panel is built when first asked for and reused afterwards; hideDetails merely makes it
    // invisible.
    if (!details) makeDetails();
    details->title->setText(test->name ? *test->name : std::string("(no name)"));
    // A snapshot: lines a running test adds later appear when its results are opened again.
    details->body->setText(test->out);
    details->body->setPosition(0, 0);
    // Undoes the scrolling done for the test shown before.
    details->scroll->reset();
    details->group->setVisible(true);
    details->group->toFront();
}

void qvUnitTests::hideDetails() {
    if (details) details->group->setVisible(false);
}

void qvUnitTests::update() {
    qvViewBase::update();
    if (scroll) scroll->update();
    // The panel's scroller needs frames only while it can be seen.
    if (details && details->group->isVisible()) details->scroll->update();
}

qvUnitTests::NodePtr qvUnitTests::find(const std::string& path) const {
    std::vector<std::string> parts;
    std::stringstream ss(path);
    // Labels from the top down, such as "QVL 1100/Sample Group/Group Test 1". An empty path gives
    // no parts and so no node, and a label that contains a slash cannot be matched.
    for (std::string part; std::getline(ss, part, '/');) parts.push_back(part);
    const std::vector<NodePtr>* level = &tests;
    NodePtr found;
    for (const auto& part : parts) {
        found = nullptr;
        for (const auto& n : *level)
            if (n->label() == part) {
                // Among entries with the same label the first one wins.
                found = n;
                break;
            }
        if (!found) return nullptr;
        // Points into a node that the tree owns, so it stays valid when found is cleared for the
        // next part.
        level = &found->tests;
    }
    return found;
}

void qvUnitTests::teardown() {
    // The timer belongs to the engine and would otherwise go on after the view is gone.
    if (runningFade) platform::engine().timers.cancel(runningFade);
    runningFade.reset();
    tests.clear();
    context = Value();
    details.reset();
    qvViewBase::teardown();  // destroys the buttons and scrollers with their groups
    buttons.clear();
    backButton.reset();
    runAllButton.reset();
    scroll.reset();
}

// ---- Developer entry ----

void qvUnitTests::registerModules() {
    auto& registry = qvl1000::classes();
    // Both start and enter call this, so it adds only what is not there yet and leaves an already
    // loaded map module in place.
    if (!registry.has(kModulePath)) registry.add<qvUnitTests>(kModulePath);
    if (platform::modules().loaded(qvUnitTestMap::kModulePath).isNil())
        platform::modules().setLoaded(qvUnitTestMap::kModulePath, qvUnitTestMap::module());
}

Value qvUnitTests::mapsFor(const std::string& setting) {
    auto maps = Table::make();
    // The setting "on" picks the built-in sample map; other text is read as a comma-separated list
    // of module paths, with spaces kept as part of a path.
    if (setting == "on") {
        maps->append(qvUnitTestMap::data());
        return Value(maps);
    }
    std::stringstream ss(setting);
    for (std::string path; std::getline(ss, path, ',');) {
        if (path.empty()) continue;
        // The built-in map is taken directly, without going through the module loader.
        if (path == qvUnitTestMap::kModulePath) {
            maps->append(qvUnitTestMap::data());
            continue;
        }
        std::string err;
        // A path that fails the check is not loaded; it gives nil and is reported below like a
        // module without a map. The remaining paths are still tried.
        Value data = platform::Modules::validPath(path) ? platform::modules().require(path, &err).get("data") : Value();
        if (!data.isTable()) {
            Log::error("qvUnitTests: \"{}\" holds no test map", Lumarind::lmUtil::printable(path));
            continue;
        }
        maps->append(data);
    }
    return Value(maps);
}

qvUnitTests::Entry::~Entry() {
    // The key stops working as soon as the last pointer to the entry is dropped, so whoever starts
    // it has to hold on to it.
    if (keyListener_) platform::runtime().removeEventListener(keyListener_);
}

bool qvUnitTests::Entry::enter() const {
    auto app = APP();
    // Without an application there is no view to switch to, and the key press counts as not
    // handled.
    if (!app) return false;
    registerModules();
    app->gotoView(kModulePath, tbl({{"map", maps}}));
    return true;
}

std::shared_ptr<qvUnitTests::Entry> qvUnitTests::startFromEnvironment(double env,
                                                                     const Lumarind::lmDevTools::EnvLookup& lookup) {
    std::optional<std::string> value = Lumarind::lmDevTools::setting(VARIABLE, env, lookup);
    if (!value) return nullptr;
    registerModules();
    Value maps = mapsFor(*value);
    // If no map could be loaded, no key listener is installed.
    if (maps.length() == 0) return nullptr;
    auto entry = std::make_shared<Entry>();
    entry->maps = maps;
    // With a strong pointer the runtime's listener would keep the entry alive, and the destructor
    // that removes the listener would not run.
    std::weak_ptr<Entry> weak = entry;
    entry->keyListener_ = platform::runtime().addEventListener("key", [weak](const Value& e) -> Value {
        auto self = weak.lock();
        // Reacting to "down" alone keeps the release of the key from opening the view a second
        // time.
        if (!self || e.get("keyName").str() != ENTRY_KEY || e.get("phase").str() != "down") return {};
        return Value(self->enter());
    });
    Log::console(std::string("Unit tests: press ") + ENTRY_KEY + " to open them.");
    return entry;
}

}  // namespace qvl1100
