/*
 * Pins down how the record helpers treat sharing, cycles, lookup records and bad input. Identity
 * is checked by comparing table pointers, and content by compare_table, which has its own cases
 * further down. deepcopy makes a new record each time it reaches one, while copy and merge_tables
 * keep the sharing found inside a source. When keys collide, merge_tables lets the later record
 * win and join_tables the earlier one. The shuffle cases swap in a generator that records its
 * seeds, and restore the services afterwards.
 */
#include "framework/qvl1100/utils/qvUTable.h"

#include <gtest/gtest.h>

#include "framework/Lumarind/log_capture.h"
#include "platform/core/engine.h"
#include "framework/qvl1000/qvServices.h"

using namespace platform;
namespace T = qvl1100::qvUTable;

namespace {

TEST(DeepCopy, CopiesEveryReachSharingLookupRecords) {
    // One record sits under two keys, so the result shows whether sharing survives the copy.
    Value shared = tbl({{"n", 1}});
    Value cls = tbl({{"kind", "c"}});
    Value src = tbl({{"a", shared}, {"b", shared}, {"x", 5}});
    src.table()->setLookupRecord(cls.table());

    Value d = T::deepcopy(src);
    EXPECT_NE(d.table(), src.table());
    EXPECT_NE(d["a"].table(), shared.table());
    EXPECT_NE(d["a"].table(), d["b"].table());  // reached twice, copied twice
    EXPECT_TRUE(T::compare_table(d, src));
    EXPECT_EQ(d.table()->lookupRecord(), cls.table());
    EXPECT_EQ(T::deepcopy(Value("x")), Value("x"));

    Value c = T::copytable(src);
    EXPECT_NE(c.table()->lookupRecord(), cls.table());  // the class is copied too
    EXPECT_EQ(c.table()->lookupRecord()->get("kind"), Value("c"));

    // Keys tell the two functions apart as well: deepcopy keeps the same record as the key,
    // copytable puts a new one in its place.
    Value key = tbl({});
    Value keyed = tbl({});
    keyed.set(key, 1);
    EXPECT_EQ(T::deepcopy(keyed).table()->keys()[0], key);
    EXPECT_NE(T::copytable(keyed).table()->keys()[0], key);
}

TEST(DeepCopy, ACycleIsReportedNotFollowedForever) {
    LogCapture log;
    Value loop = tbl({{"n", 1}});
    loop.set("self", loop);
    Value d = T::deepcopy(loop);
    // The copy's self leads back to the copy and not to the source, so the result is usable even
    // though an error is logged.
    EXPECT_EQ(d["self"].table(), d.table());
    EXPECT_TRUE(log.has("ERROR: deepcopy: the record holds itself"));
    // Opens both rings, so neither record goes on holding itself after the test.
    loop.set("self", Value());
    d.set("self", Value());
}

TEST(Copy, KeepsSharingAndCycles) {
    Value shared = tbl({{"n", 1}});
    Value src = tbl({{"a", shared}, {"b", shared}});
    // With a ring in the source, copy has to remember which records it has already copied, or it
    // would descend without end. The same memory is what lets a and b share one copy.
    src.set("me", src);
    TablePtr c = T::copy(src.table());
    EXPECT_NE(c->get("a").table(), shared.table());
    EXPECT_EQ(c->get("a").table(), c->get("b").table());  // one copy held by both
    EXPECT_EQ(c->get("me").table(), c);
    EXPECT_EQ(shared["n"], Value(1));
    src.set("me", Value());
    c->set("me", Value());
}

TEST(Copy, OverwriteRules) {
    // One row pairs what the destination and the source hold under k with the overwrite flag.
    // check then receives the destination's k after the copy.
    struct Case {
        const char* name;
        bool overwrite;
        Value destField;  // what the destination holds at "k" before
        Value srcField;
        std::function<void(const Value& got)> check;
    };
    // Several rows use this record as their source, so a row that wrote into it instead of into a
    // copy would spoil the later ones.
    Value srcRec = tbl({{"a", 1}});
    std::vector<Case> cases = {
        {"plain kept without overwrite", false, Value(7), srcRec, [](const Value& g) { EXPECT_EQ(g, Value(7)); }},
        {"plain replaced by a fresh copy", true, Value(7), srcRec,
         [&](const Value& g) {
             ASSERT_TRUE(g.isTable());
             EXPECT_NE(g.table(), srcRec.table());
             EXPECT_EQ(g["a"], Value(1));
         }},
        {"record merged into without overwrite", false, tbl({{"b", 2}, {"a", 0}}), srcRec,
         [](const Value& g) {
             EXPECT_EQ(g["a"], Value(0));
             EXPECT_EQ(g["b"], Value(2));
         }},
        {"record merged into with overwrite", true, tbl({{"b", 2}, {"a", 0}}), srcRec,
         [](const Value& g) {
             EXPECT_EQ(g["a"], Value(1));
             EXPECT_EQ(g["b"], Value(2));
         }},
        {"empty field filled", false, Value(), Value(3), [](const Value& g) { EXPECT_EQ(g, Value(3)); }},
        {"value kept without overwrite", false, Value(4), Value(3), [](const Value& g) { EXPECT_EQ(g, Value(4)); }},
        {"value replaced with overwrite", true, Value(4), Value(3), [](const Value& g) { EXPECT_EQ(g, Value(3)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value dest = tbl({});
        // A nil destField leaves k unset, which is how the row for an empty field starts.
        dest.set("k", c.destField);
        Value src = tbl({{"k", c.srcField}});
        // The result is the destination itself, not a new record. When both sides hold a record
        // under k they are merged whatever the flag says, which decides only colliding keys: {b:
        // 2, a: 0} with {a: 1} keeps a at 0 without overwrite, sets it to 1 with overwrite, and
        // leaves b at 2 both times.
        TablePtr out = T::copy(src.table(), dest.table(), c.overwrite);
        EXPECT_EQ(out, dest.table());
        c.check(dest["k"]);
    }
}

TEST(Copy, LookupRecords) {
    Value cls = tbl({{"v", 1}});
    Value src = tbl({{"x", 1}, {"klass", cls}});
    src.table()->setLookupRecord(cls.table());
    TablePtr out = T::copy(src.table());
    EXPECT_FALSE(out->has("klass"));  // the source's own lookup record is not copied as a field
    EXPECT_EQ(out->lookupRecord(), cls.table());

    Value other = tbl({});
    other.table()->setLookupRecord(cls.table());
    // The destination takes over the source's lookup record even when the source has none, so
    // other starts with cls and ends with nullptr.
    T::copy(tbl({{"y", 1}}).table(), other.table());
    EXPECT_EQ(other.table()->lookupRecord(), nullptr);
}

TEST(MergeTables, LaterWinsKeyByKey) {
    Value a = tbl({{"x", 1}, {"nested", tbl({{"a", 1}, {"b", 2}})}});
    Value b = tbl({{"y", 2}, {"nested", tbl({{"b", 3}})}});
    // nested is in both records, so it is merged key by key and not replaced: {a: 1, b: 2}
    // followed by {b: 3} gives {a: 1, b: 3}.
    TablePtr m = T::merge_tables({a, b});
    ASSERT_TRUE(m);
    EXPECT_TRUE(T::compare_table(Value(m), tbl({{"x", 1}, {"y", 2}, {"nested", tbl({{"a", 1}, {"b", 3}})}})));
    EXPECT_NE(m->get("nested").table(), a["nested"].table());
    EXPECT_NE(m->get("nested").table(), b["nested"].table());
    // The inputs must stay as they were. Merging straight into a's nested record would show up
    // here as b = 3.
    EXPECT_TRUE(T::compare_table(a, tbl({{"x", 1}, {"nested", tbl({{"a", 1}, {"b", 2}})}})));
    EXPECT_TRUE(T::compare_table(b, tbl({{"y", 2}, {"nested", tbl({{"b", 3}})}})));

    Value cls = tbl({});
    Value last = tbl({{"z", 1}});
    last.table()->setLookupRecord(cls.table());
    // The last record alone decides the lookup record, so with the order reversed the result has
    // none.
    EXPECT_EQ(T::merge_tables({a, last})->lookupRecord(), cls.table());
    EXPECT_EQ(T::merge_tables({last, a})->lookupRecord(), nullptr);
    EXPECT_TRUE(T::merge_tables({})->empty());
    // The list ends at the first nil, so b is not merged and y is missing.
    EXPECT_EQ(T::merge_tables({a, Value(), b})->get("y"), Value());

    Value shared = tbl({});
    Value one = tbl({{"p", shared}, {"q", shared}});
    TablePtr copy = T::merge_tables({one});
    EXPECT_EQ(copy->get("p").table(), copy->get("q").table());
    EXPECT_NE(copy->get("p").table(), shared.table());
}

TEST(MergeTables, RefusesANonRecord) {
    LogCapture log;
    // The good first record does not rescue the call: the result is nullptr, not a partial merge.
    // An empty list, by contrast, gives an empty record.
    EXPECT_EQ(T::merge_tables({tbl({}), Value(3)}), nullptr);
    EXPECT_TRUE(log.has("ERROR: merge_tables: expected a table, got number"));
}

TEST(JoinTables, ObjectThenOperatorsThenClass) {
    Value base = tbl({{"b", "base"}, {"shared", "base"}});
    Value cls = tbl({{"c", "class"}, {"shared", "class"}});
    cls.table()->setLookupRecord(base.table());
    Value obj = tbl({{"own", 1}});
    // The chain has two kinds of link: __index leads from this lookup record to cls, while cls has
    // base directly as its lookup record. Both have to be followed for c and b to reach the
    // result.
    obj.table()->setLookupRecord(tbl({{"__add", 1}, {"__index", cls}}).table());
    TablePtr j = T::join_tables({obj, tbl({{"own", 2}, {"later", 3}})});
    // The first holder of a key wins: own stays 1 although the second record has 2, and shared
    // comes from cls, not base. The __index entry itself is left out, since an extra key on the
    // left would make the comparison false.
    EXPECT_TRUE(T::compare_table(Value(j), tbl({{"own", 1}, {"__add", 1}, {"c", "class"}, {"shared", "class"},
                                                 {"b", "base"}, {"later", 3}})));
}

TEST(CompareTable, Cases) {
    Value cls = tbl({{"inherited", 1}});
    // Has no entries of its own. Swapping it with a plain {inherited: 1} flips the answer, so
    // compare_table is not symmetric once lookup records are involved.
    Value withClass = tbl({});
    withClass.table()->setLookupRecord(cls.table());
    Value same = tbl({});
    struct Case {
        const char* name;
        Value a, b;
        bool expect;
    } cases[] = {
        {"same entries", tbl({{"x", 1}, {"t", arr({1, 2})}}), tbl({{"x", 1}, {"t", arr({1, 2})}}), true},
        {"extra on the right", tbl({{"x", 1}}), tbl({{"x", 1}, {"y", 2}}), false},
        {"extra on the left", tbl({{"x", 1}, {"y", 2}}), tbl({{"x", 1}}), false},
        {"number and text", Value(1), Value("1"), false},
        {"equal plain values", Value("a"), Value("a"), true},
        {"nested differs", tbl({{"t", arr({1, 2})}}), tbl({{"t", arr({1, 3})}}), false},
        // b's fields are read through its lookup record, a's own entries must cover b's.
        {"an inherited field of b counts", tbl({{"inherited", 1}}), withClass, true},
        {"inherited fields of a do not", withClass, tbl({{"inherited", 1}}), false},
        {"the same record", same, same, true},
        {"empty records", tbl({}), tbl({}), true},
        {"record and plain", tbl({}), Value(0), false},
    };
    for (const auto& c : cases) EXPECT_EQ(T::compare_table(c.a, c.b), c.expect) << c.name;
}

TEST(CompareTable, SelfHoldingStructuresEnd) {
    Value a = tbl({{"n", 1}});
    a.set("me", a);
    Value b = tbl({{"n", 1}});
    b.set("me", b);
    // Comparing me leads back to the pair a and b. Meeting a pair again has to count as no
    // difference, or the call would never return.
    EXPECT_TRUE(T::compare_table(a, b));
    // Now a plain field differs, and it has to decide the result although the me fields still run
    // in a circle.
    b.set("n", 2);
    EXPECT_FALSE(T::compare_table(a, b));
    a.set("me", Value());
    b.set("me", Value());
}

TEST(Size, CountsEveryKey) {
    // The list part has 3 entries; the text key and the index 10, which lies beyond a gap, bring
    // the count to 5.
    Value t = arr({1, 2, 3});
    t.set("a", 1);
    t.set(10, 1);
    EXPECT_EQ(T::size(t), 5u);
    EXPECT_EQ(T::size(tbl({})), 0u);
}

// Records each seed it is given and returns constant numbers, so a case can check the reseeding
// without depending on random output.
struct Seeds : qvl1000::RandomGenerator {
    std::vector<double> seeds;
    // Overriding one overload hides the others of the same name, so the using line below brings
    // them back into scope.
    double random() override { return 0; }
    using RandomGenerator::random;
    void randomseed(double s) override { seeds.push_back(s); }
    double scurr() const override { return 0; }
};

// Restores the services and the engine from its destructor, so it also runs when an assertion
// leaves a test early. Otherwise the fake generator and the changed clock would carry over into
// later tests.
struct ServicesReset {
    ~ServicesReset() {
        qvl1000::resetServices();
        platform::engine().reset();
    }
};

TEST(Shuffle, ReseedsFromTheClocksThenShuffles) {
    ServicesReset reset;
    // The seed is the whole wall seconds plus the CPU milliseconds: 1000.7 is cut to 1000, and
    // 1000 + 12.5 = 1012.5.
    platform::engine().clock.setWallSeconds(1000.7);
    qvl1000::services().cpuMilliseconds = [] { return 12.5; };
    auto seeds = std::make_shared<Seeds>();
    qvl1000::services().rng = seeds;
    // A single entry has only one possible order, so the content check holds whatever the
    // generator returns.
    Value one = arr({"x"});
    T::shuffle(one);
    // An empty list reseeds too, which accounts for the second 1012.5.
    T::shuffle(arr({}));
    EXPECT_TRUE(T::compare_table(one, arr({"x"})));
    EXPECT_EQ(seeds->seeds, (std::vector<double>{1012.5, 1012.5}));
}

TEST(Shuffle, WithoutAListReportsAfterReseeding) {
    ServicesReset reset;
    LogCapture log;
    auto seeds = std::make_shared<Seeds>();
    qvl1000::services().rng = seeds;
    T::shuffle(Value());
    // Reseeding comes before the check of the argument, so even a failed call changes the
    // generator's state.
    EXPECT_EQ(seeds->seeds.size(), 1u);
    EXPECT_TRUE(log.has("ERROR: table.shuffle() expected a table, got nil"));
}

}  // namespace
