// Table helpers, the marker profiler and the memory report.
#include "game/addons/addonProfiler.h"
#include "game/util/leakdetection.h"
#include "game/util/tableHelpers.h"
#include "game/util/tprint.h"
#include "toolkit_fixture.h"

using platform::tbl;
using platform::Value;
namespace th = util::tableHelpers;

namespace {

TEST(TableHelpers, SizeRemoveItemAndCopyifnil) {
    Value r = tbl({{"a", 1}, {"b", 2}, {"c", 3}});
    r.table()->append(1);
    r.table()->append(2);
    EXPECT_EQ(th::size(r), 5u);

    Value list = platform::arr({"x", "y", "x"});
    // The result is the 1-based position of the removed item. Taking the first x out of x, y, x
    // returns 1 and closes the gap, so the second x moves from position 3 to 2. An item that is
    // not found gives an empty optional, not 0.
    EXPECT_EQ(th::removeItem(list, Value("x")), 1u);
    EXPECT_EQ(list.length(), 2u);
    EXPECT_EQ(list[2], Value("x")) << "only the first goes";
    EXPECT_FALSE(th::removeItem(list, Value("z")).has_value());

    Value defaults = tbl({{"a", 2}, {"b", tbl({{"x", 2}, {"y", 3}})}, {"c", 4}, {"f", true}});
    Value target = tbl({{"a", 1}, {"b", tbl({{"x", 1}})}, {"f", false}});
    // Filling in works down through nested tables: b exists on both sides, so it is not replaced
    // but gains y, while a and b.x keep the target's own 1.
    th::copyifnil(target, defaults);
    EXPECT_EQ(target["a"].toNumber(), 1);
    EXPECT_EQ(target.path("b.x").toNumber(), 1);
    EXPECT_EQ(target.path("b.y").toNumber(), 3);
    EXPECT_EQ(target["c"].toNumber(), 4);
    EXPECT_EQ(target["f"], Value(false)) << "false counts as present";
    EXPECT_TRUE(defaults.path("b.x") == Value(2) && defaults["b"].table()->size() == 2) << "defaults unchanged";
}

TEST(TableHelpers, DeepcopyKeepsTheClassLink) {
    auto cls = platform::Table::make();
    cls->set("greet", Value(platform::NativeFunction([](const platform::Args&) { return Value("hi"); })));
    Value obj = tbl({{"nested", tbl({{"n", 1}})}});
    // The lookup record plays the part of a class and must be shared by the copy, not cloned. The
    // checks compare the pointer itself and then reach greet through it.
    obj.table()->setLookupRecord(cls);
    Value copy = th::deepcopy(obj);
    EXPECT_EQ(copy.table()->lookupRecord(), cls);
    EXPECT_EQ(copy.table()->lookup(Value("greet")).call({}), Value("hi"));
    copy["nested"].set("n", 2);
    EXPECT_EQ(obj.path("nested.n").toNumber(), 1);
}

TEST(TableHelpers, PrintTableForms) {
    std::vector<std::string> lines;
    th::LineFn out = [&](const std::string& l) { lines.push_back(l); };
    th::printTable(Value(5), "n", out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "n = 5");
    lines.clear();
    Value t = tbl({{"name", "egg"}, {"1st", true}});
    th::printTable(t, "", out);
    EXPECT_EQ(lines, (std::vector<std::string>{"anonymous.name = egg", "anonymous[\"1st\"] = true"}));
    std::string text = util::tprintText(tbl({{"k", "v"}, {"sub", tbl({{"z", 1}})}}));
    EXPECT_NE(text.find("\"k\"=\"v\""), std::string::npos);
    EXPECT_NE(text.find("\"sub\"\t:\n  \"z\"=1"), std::string::npos);
}

TEST(Profiler, NestedMarkersExcludeInnerTime) {
    double clock = 0;
    // The profiler reads the time through this function, so the test moves the clock by hand and
    // the sums come out exact.
    addons::addonProfiler p([&] { return clock; });
    p.pushMarker("ignored");  // stopped: not counted
    p.start();
    p.pushMarker("A");
    clock += 10;
    p.pushMarker("B");
    clock += 5;
    p.popMarker("B");
    clock += 5;
    p.popMarker("A");
    p.stop();
    // A gets the 10 before B was pushed and the 5 after B was popped, B its own 5, so nothing is
    // counted twice and the total is 20.
    EXPECT_DOUBLE_EQ(p.markers.timeElapsed["A"], 15);
    EXPECT_DOUBLE_EQ(p.markers.timeElapsed["B"], 5);
    EXPECT_EQ(p.markers.counts["A"], 1);
    EXPECT_EQ(p.markers.counts.count("ignored"), 0u);
    auto report = p.report();
    EXPECT_EQ(report[0], "TOTAL = 20 ms");
    ASSERT_EQ(report.size(), 3u);
    EXPECT_NE(report[1].find("average =     15.0 ms"), std::string::npos) << report[1];

    // Stop with two open: the inner one gets its time, the outer nothing more.
    p.reset();
    p.start();
    p.pushMarker("A");
    clock += 3;
    p.pushMarker("B");
    clock += 4;
    // Pushing B already credited A with its 3, so stop has just the 4 since then to give, and it
    // goes to B on top of the stack.
    p.stop();
    EXPECT_DOUBLE_EQ(p.markers.timeElapsed["A"], 3);
    EXPECT_DOUBLE_EQ(p.markers.timeElapsed["B"], 4);
    EXPECT_TRUE(p.markers.activeStack.empty());
}

struct ProfilerStop : ToolkitFixture {};

TEST_F(ProfilerStop, MismatchedPopStopsTheGame) {
    addons::addonProfiler p;
    p.start();
    p.pushMarker("A");
    p.pushMarker("B");
    p.popMarker("A");
    EXPECT_TRUE(platform::engine().failed());
    // The message names B, the marker on top of the stack, not the A that was passed to the pop.
    EXPECT_EQ(platform::engine().failure(), "Popped marker \"B\" does not match last pushed!");
}

struct MemStats : ToolkitFixture {
    // The switch, the sources and the stored figures outlive a test. The sources also refer to
    // local variables of the test body, so they must be dropped before anything calls them again.
    void TearDown() override {
        util::leakdetection::forceEnabled(false);
        util::leakdetection::setMemorySources(nullptr, nullptr);
        util::leakdetection::resetMemStats();
        ToolkitFixture::TearDown();
    }
};

TEST_F(MemStats, ChangesAreAgainstTheSameLabelAndOnlyInDevelopment) {
    // The first source counts in KiB and the second in bytes: 2048 prints as 2,048 KiB, while 1024
    // * 1024 prints as 1,024 KiB.
    double mem = 2048, tex = 1024 * 1024;
    util::leakdetection::setMemorySources([&] { return mem; }, [&] { return tex; });
    EXPECT_TRUE(util::leakdetection::printMemStats("view").empty()) << "off outside development";
    util::leakdetection::forceEnabled(true);
    auto first = util::leakdetection::printMemStats("view");
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[2], "        0 KiB - MEM (2,048 KiB)");
    mem = 3100;
    auto second = util::leakdetection::printMemStats("view");
    // The change is 3100 - 2048 = 1052, taken against the figure stored for this label. The popup
    // label below has none stored yet, so it shows 0 although the memory has grown since the first
    // view call.
    EXPECT_EQ(second[2], "    1,052 KiB - MEM (3,100 KiB)");
    EXPECT_EQ(second[3], "        0 KiB - VMEM (1,024 KiB)");
    auto other = util::leakdetection::printMemStats("popup");
    EXPECT_EQ(other[2], "        0 KiB - MEM (3,100 KiB)");

    // The walk counts the program's own objects.
    qvl1000::setGlobal("Thing", tbl({{"inner", tbl()}}));
    auto counts = util::leakdetection::countTypes({.findRefs = true});
    EXPECT_GE(counts["table"].count, 3);
    EXPECT_TRUE(counts["table"].refs.count("Thing.inner"));
    EXPECT_EQ(counts["stage"].count, 1) << "the display tree is walked too";
}

}  // namespace
