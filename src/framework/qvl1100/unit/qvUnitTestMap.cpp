/*
 * Builds a nested record of sample tests and hands out the same instance on each call. The grouped
 * tests depend on their order: the setup entry stores a value in the shared context data, two
 * entries check it and the last one clears it.
 */
#include "framework/qvl1100/unit/qvUnitTestMap.h"

#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1100/unit/qvUnitTests.h"

namespace qvl1100::qvUnitTestMap {

using platform::Args;
using platform::arr;
using platform::fn;
using platform::tbl;
using platform::Value;

namespace {

// A test whose body gets the view and the context, then completes at once.
Value test(const char* name, std::function<void(qvUnitTests& view, const Value& ctx)> body) {
    return tbl({{"name", name}, {"fn", fn([body](const Args& a) -> Value {
                     auto view = a.size() > 0 ? a[0].as<qvUnitTests>() : nullptr;
                     Value ctx = a.size() > 1 ? a[1] : Value();
                     if (view) body(*view, ctx);
                     // Called even when the first argument is no test view, so that the walk
                     // through the map goes on.
                     if (a.size() > 2) a[2].call();
                     return {};
                 })}});
}

void setupIsSmall(qvUnitTests& view, const Value& ctx) {
    Value setup = ctx.get("data").get("setup");
    // Values 1 to 3 pass, while 4 and 5 fail. Without the setup entry the value is nil, and the
    // number check makes the assertion fail too.
    view.assert_(Value(setup.isNumber() && setup.toNumber() <= 3), "setup value is at most 3");
}

Value build() {
    Value group = tbl({{"name", "Sample Group"},
                       {"tests", arr({test("Group Setup",
                                           [](qvUnitTests&, const Value& ctx) {
                                               ctx.get("data").set("setup", qvl1000::rng().random(1, 5));
                                           }),
                                      test("Group Test 1", setupIsSmall), test("Group Test 2", setupIsSmall),
                                      test("Group Breakdown", [](qvUnitTests&, const Value& ctx) {
                                          // Storing nil takes the key out of the data table.
                                          ctx.get("data").set("setup", Value());
                                      })})}});
    Value map = tbl({{"name", "QVL 1100"},
                     {"tests", arr({test("Sample Test", [](qvUnitTests& v, const Value&) { v.assert_(Value(true), "true holds"); }),
                                    test("Sample Test 2", [](qvUnitTests& v, const Value&) { v.assert_(Value(false), "false fails"); }),
                                    group})}});
    return tbl({{"data", map}});
}

}  // namespace

const Value& module() {
    // The static is built once, so a change made through one caller's Value table is seen by the
    // others.
    static const Value m = build();
    return m;
}

}  // namespace qvl1100::qvUnitTestMap
