#pragma once
// qvUnitTests: a developer view that runs tests inside the running application and shows the
// results: the tests of one or more test maps as an indented tree, buttons to run everything, one
// group or one test, a PASS or FAIL badge on each test and group, a running badge, and a details
// panel with each test's output. Every step is written to the console.
//
// A test map is a group {name, tests = {...}}; an entry with a `tests` list is a sub-group, any
// other entry a test {name, fn}. fn is called with (view, context, done): it calls the view's
// assert any number of times and then done exactly once, at once or later. The next entry starts
// only when done is called; the tests of one group run share the context's `data` record, so a
// group can set up, test and clean up in order.
//
// Run context (a record): group, data, test, testpass, grouppass, parent, single.
//
// The shipped game never opens the view: a developer opts in with HW_UNIT_TESTS (see
// startFromEnvironment) in the development environment.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Lumarind/lmDevTools.h"
#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/display/group.h"
#include "platform/display/textobject.h"
#include "framework/qvl1000/ui/buttons/qvButtonBase.h"
#include "framework/qvl1000/ui/controls/qvSimpleScroller.h"
#include "framework/qvl1000/ui/qvViewBase.h"

namespace qvl1100 {

class qvUnitTests : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1100.unit.qvUnitTests";
    static constexpr const char* PASS_COLOR = "#009900";
    static constexpr const char* FAIL_COLOR = "#990000";
    static constexpr const char* STATUS_COLOR = "#9E9900";
    static constexpr const char* PANEL_COLOR = "#274586";
    static constexpr const char* BUTTON_COLOR = "#3A5F8F";
    static constexpr double kRowStart = 30, kRowGap = 10, kTextLeft = 110, kIndent = 30;

    static std::shared_ptr<qvUnitTests> create(const platform::Value& options = {}) {
        return make<qvUnitTests>(options);
    }
    const char* typeName() const override { return "qvUnitTests"; }

    // One group or test of the tree.
    struct Node : platform::Object {
        const char* typeName() const override { return "qvUnitTestNode"; }
        std::optional<std::string> name;  // as the map gives it
        bool isgroup = false;
        std::vector<std::shared_ptr<Node>> tests;  // group: its entries
        std::weak_ptr<Node> parent;                // group: the enclosing group
        platform::Value data;                      // test: the map entry
        std::weak_ptr<Node> pgrp;                  // test: its group
        std::string out;                           // test: its output
        int level = 0;
        double rowY = 0;                  // centre of its row in the list's content
        platform::DisplayObjectPtr badge; // PASS / FAIL
        std::string label() const { return name ? *name : "NONAME"; }
    };
    using NodePtr = std::shared_ptr<Node>;
    using Continuation = std::function<void()>;

    std::vector<NodePtr> tests;  // the top-level groups, one per map
    std::string maskfile = "art/scrollMaskRect256.png";
    double masksize = 256;
    bool running = false;
    platform::Value context;  // the current run context
    std::shared_ptr<qvl1000::qvSimpleScroller> scroll;

    struct Details {
        platform::GroupPtr group;
        platform::TextObjectPtr title, body;
        std::shared_ptr<qvl1000::qvSimpleScroller> scroll;
        std::shared_ptr<qvl1000::qvButtonBase> close;
    };
    std::unique_ptr<Details> details;  // made on first use
    platform::GroupPtr runningBadge;
    platform::TimerHandle runningFade;
    std::shared_ptr<qvl1000::qvButtonBase> backButton, runAllButton;
    // Every button the view made (a sprite lives as long as its maker keeps it).
    std::vector<std::shared_ptr<qvl1000::qvButtonBase>> buttons;

    // Options: map (a list of test maps), maskfile, masksize, and the view's.
    void init(const platform::Value& options) override;

    // Building the tree and its rows.
    void loadTests(const platform::Value& maps);
    NodePtr processGroup(const platform::Value& group, int level, const NodePtr& parent = nullptr);
    void processTests(const platform::Value& group, const NodePtr& node, int level);

    // Runs: everything, a group, a test (context nil: a single run of its own).
    void runAllGroups();
    void runAll(const NodePtr& group, Continuation continuation = {});
    void run(const NodePtr& test, Continuation continuation = {}, platform::Value ctx = {});

    // For test functions: anything but true itself fails the current test. (The C library takes
    // the plain name `assert` for its macro.)
    void assert_(const platform::Value& condition, const platform::Value& message = {});
    // A line of output of the context (the current one by default).
    void out(const std::string& text, const platform::Value& ctx = {});

    void setItemStatus(const NodePtr& node, bool pass);
    // A badge: the text (default "NONAME", size 20) on a rectangle of the colour 20 points larger.
    platform::GroupPtr makeStatus(const std::string& text = "NONAME", double size = 20, double x = 0, double y = 0,
                                  const std::string& color = STATUS_COLOR, const platform::GroupPtr& parent = nullptr);
    // A framework button showing the label on a coloured background 20 points larger; its click
    // calls the callback. endclick: fires on the release of a touch that stayed on it.
    std::shared_ptr<qvl1000::qvButtonBase> makeButton(const std::string& label, double size, double x, double y,
                                                      std::function<void()> callback,
                                                      const platform::GroupPtr& parent = nullptr, bool endclick = false);

    void showRunning();
    void hideRunning();
    void showDetails(const NodePtr& test);
    void hideDetails();

    void update() override;

    // Finds a node by its path of names ("QVL 1100/Sample Group/Group Test 1").
    NodePtr find(const std::string& path) const;

    // ---- Developer entry ----
    static constexpr const char* VARIABLE = "HW_UNIT_TESTS";
    static constexpr const char* ENTRY_KEY = "f8";
    // Registers the view and the sample map under their module paths.
    static void registerModules();
    // The maps a setting names: "on" for the sample map, else module paths separated by commas
    // whose `data` is a test map. Unknown paths are logged and skipped.
    static platform::Value mapsFor(const std::string& setting);

    // What HW_UNIT_TESTS switches on in development: the maps, and the key that opens the view.
    class Entry : public platform::Object {
    public:
        ~Entry() override;
        const char* typeName() const override { return "qvUnitTestsEntry"; }
        platform::Value maps;
        // Enters the view with the maps (false when there is no application to enter it).
        bool enter() const;

    private:
        friend class qvUnitTests;
        platform::ListenerId keyListener_ = 0;
    };
    // Null unless env is development and the variable is set to maps that exist; the entry then
    // opens the view on the key ENTRY_KEY.
    static std::shared_ptr<Entry> startFromEnvironment(double env, const Lumarind::lmDevTools::EnvLookup& lookup = {});

protected:
    void teardown() override;

private:
    void runEntries(const NodePtr& group, const platform::Value& ctx, size_t start, const Continuation& continuation);
    void finishGroup(const NodePtr& group, const platform::Value& ctx, const Continuation& continuation);
    void finishTest(const NodePtr& test, const platform::Value& ctx, const Continuation& continuation);
    void makeDetails();
    platform::TextObjectPtr makeText(const platform::GroupPtr& parent, const std::string& text, double size,
                                     double x, double y, double width = 0);
    platform::GroupPtr content() const;
    static NodePtr nodeOf(const platform::Value& v) { return v.as<Node>(); }

    struct WalkStep;
    void runGroupsFrom(const std::shared_ptr<std::vector<NodePtr>>& order, size_t start);

    double cursor_ = kRowStart;
};

}  // namespace qvl1100
