#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/value/value.h"

using namespace platform;

namespace {

std::vector<std::string> keyOrder(const Value& t) {
    std::vector<std::string> out;
    t.table()->forEach([&](const Value& k, const Value&) { out.push_back(k.isString() ? k.str() : "#" + k.toString()); });
    return out;
}

}  // namespace

TEST(Value, TablesShareByReference) {
    Value a = tbl({{"x", 1}});
    Value b = a;
    b.set("x", 2);
    EXPECT_EQ(a["x"].toNumber(), 2);

    // A model's record is the very map inside the session record.
    Value session = tbl({{"egg", tbl({{"hp", 3}})}});
    Value egg = session["egg"];
    egg.set("hp", 7);
    EXPECT_EQ(session.path("egg.hp").toNumber(), 7);
    EXPECT_EQ(egg, session["egg"]);
    EXPECT_NE(egg, tbl({{"hp", 7}}));  // identity, not content

    // A shallow copy is a new table whose nested tables are still shared.
    Value copy = Value(session.table()->shallowCopy());
    EXPECT_NE(copy, session);
    copy.set("egg2", 1);
    EXPECT_TRUE(session["egg2"].isNil());
    EXPECT_EQ(copy["egg"], egg);
}

TEST(Value, ArrayAndKeyedParts) {
    auto t = Table::array({"a", "b", "c"});
    t->set("name", "x");
    EXPECT_EQ(t->arraySize(), 3u);
    EXPECT_EQ(t->keyedSize(), 1u);
    t->set(5, "e");  // beyond the border: keyed
    EXPECT_EQ(t->arraySize(), 3u);
    EXPECT_EQ(t->length(), 3u);
    t->set(4, "d");  // fills the gap: 5 moves into the array part
    EXPECT_EQ(t->arraySize(), 5u);
    EXPECT_EQ(t->keyedSize(), 1u);
    EXPECT_EQ(t->get(5).str(), "e");
    EXPECT_EQ(t->size(), 6u);

    // Keys: -0 is 0, NaN is no key, 1.5 and "1" are not index 1.
    auto k = Table::make();
    k->set(Value(-0.0), "zero");
    EXPECT_EQ(k->get(Value(0.0)).str(), "zero");
    k->set(Value(std::nan("")), "nan");
    k->set(Value(1.5), "half");
    k->set(Value("1"), "string one");
    k->set(Value(), "nil key");
    EXPECT_EQ(k->size(), 3u);
    EXPECT_EQ(k->length(), 0u);
    EXPECT_TRUE(k->get(1).isNil());
    EXPECT_EQ(k->get(std::string("1")).str(), "string one");
    // A huge index is a key, not a huge array.
    k->set(int64_t(4000000000), "far");
    EXPECT_EQ(k->arraySize(), 0u);
    EXPECT_EQ(k->get(int64_t(4000000000)).str(), "far");
}

TEST(Value, InsertionOrderSurvivesDeletesAndReadds) {
    Value t = tbl({{"b", 1}, {"a", 2}, {"c", 3}});
    t.set("a", Value());
    EXPECT_EQ(keyOrder(t), (std::vector<std::string>{"b", "c"}));
    t.set("a", 4);  // back at the end, as a new key
    t.set("b", 5);  // overwriting keeps the place
    EXPECT_EQ(keyOrder(t), (std::vector<std::string>{"b", "c", "a"}));

    // Many deletes (the keyed part compacts itself) keep the order of the rest.
    auto big = Table::make();
    for (int i = 0; i < 50; ++i) big->set(Value("k" + std::to_string(i)), i);
    for (int i = 0; i < 50; ++i)
        if (i % 5) big->set(Value("k" + std::to_string(i)), Value());
    big->set("k3", 3);
    std::vector<std::string> order;
    big->forEach([&](const Value& k, const Value&) { order.push_back(k.str()); });
    EXPECT_EQ(order, (std::vector<std::string>{"k0", "k5", "k10", "k15", "k20", "k25", "k30", "k35", "k40", "k45", "k3"}));
    EXPECT_EQ(big->get("k45").toNumber(), 45);
}

TEST(Value, RemovingDuringAWalkVisitsEveryEntry) {
    auto t = Table::make();
    for (int i = 0; i < 40; ++i) t->set(Value("k" + std::to_string(i)), i);
    for (int i = 1; i <= 5; ++i) t->set(i, i);
    int visits = 0;
    t->forEach([&](const Value& k, const Value&) {
        ++visits;
        t->set(k, Value());
    });
    EXPECT_EQ(visits, 45);
    EXPECT_TRUE(t->empty());
}

TEST(Value, LengthFollowsTheBorderAfterNils) {
    struct Case {
        std::vector<int> clear;  // indices set to nil, in order, on {1..5}
        size_t length;
    } cases[] = {
        {{}, 5},
        {{5}, 4},
        {{5, 4}, 3},
        {{3}, 5},        // a hole inside: 5 is still a border
        {{3, 5}, 4},
        {{3, 5, 4}, 2},  // trailing nils go, down to the hole
        {{1, 2, 3, 4, 5}, 0},
    };
    for (const auto& c : cases) {
        auto t = Table::array({1, 2, 3, 4, 5});
        for (int i : c.clear) t->set(i, Value());
        size_t n = t->length();
        EXPECT_EQ(n, c.length);
        if (n) {
            EXPECT_FALSE(t->get(static_cast<int64_t>(n)).isNil());
        }
        EXPECT_TRUE(t->get(static_cast<int64_t>(n + 1)).isNil());
    }
}

TEST(Value, KeysMigrateIntoTheArrayWhenTheGapFills) {
    auto t = Table::make();
    t->set(1, "a");
    t->set(3, "c");
    t->set(4, "d");
    t->set(6, "f");
    EXPECT_EQ(t->length(), 1u);
    t->set(2, "b");
    EXPECT_EQ(t->length(), 4u);
    EXPECT_EQ(t->keyedSize(), 1u);  // 6 waits for 5
    t->append("e");
    EXPECT_EQ(t->length(), 6u);
    EXPECT_EQ(t->keyedSize(), 0u);
    std::string all;
    t->forEach([&](const Value&, const Value& v) { all += v.str(); });
    EXPECT_EQ(all, "abcdef");
}

TEST(Value, InsertAndRemove) {
    auto t = Table::array({"a", "b", "c"});
    t->insert(1, "z");
    t->insert(3, "y");
    t->insert(99, "end");  // past the end appends
    t->insert(2, Value());  // nil inserts nothing
    std::string s;
    for (size_t i = 1; i <= t->length(); ++i) s += t->get(static_cast<int64_t>(i)).str() + ",";
    EXPECT_EQ(s, "z,a,y,b,c,end,");
    EXPECT_EQ(t->remove(1).str(), "z");
    EXPECT_EQ(t->remove(t->length()).str(), "end");
    EXPECT_TRUE(t->remove(0).isNil());
    EXPECT_TRUE(t->remove(99).isNil());
    EXPECT_EQ(t->length(), 4u);
    EXPECT_EQ(t->get(1).str(), "a");
    EXPECT_EQ(t->get(4).str(), "c");

    // Inserting reaches a keyed index that now borders the array.
    auto g = Table::array({1, 2});
    g->set(4, 4);
    g->insert(1, 0);
    EXPECT_EQ(g->length(), 4u);
    EXPECT_EQ(g->get(4).toNumber(), 4);
    EXPECT_EQ(g->get(3).toNumber(), 2);
}

TEST(Value, LookupRecordChain) {
    Value base = tbl({{"speed", 1}, {"name", "base"}});
    Value cls = tbl({{"name", "cls"}});
    Value obj = tbl({{"hp", 3}});
    cls.table()->setLookupRecord(base.table());
    obj.table()->setLookupRecord(cls.table());
    EXPECT_EQ(obj.table()->lookup(Value("name")).str(), "cls");
    EXPECT_EQ(obj.table()->lookup(Value("speed")).toNumber(), 1);
    EXPECT_EQ(obj.table()->lookup(Value("hp")).toNumber(), 3);
    EXPECT_TRUE(obj.table()->get("speed").isNil());  // raw access doesn't look further
    EXPECT_TRUE(obj["speed"].isNil());
    EXPECT_TRUE(obj.table()->lookup(Value("nothing")).isNil());

    // A cycle of lookup records ends the search instead of spinning.
    base.table()->setLookupRecord(obj.table());
    EXPECT_TRUE(obj.table()->lookup(Value("nothing")).isNil());
    base.table()->setLookupRecord(nullptr);  // break the cycle so the tables can go
}

TEST(Value, DeepCopyKeepsSharingAndCopesWithCycles) {
    Value shared = tbl({{"n", 1}});
    Value holes = arr({1, 2, 3});
    holes.set(2, Value());
    Value cls = tbl({{"kind", "egg"}});
    Value src = tbl({{"a", shared}, {"b", shared}, {"holes", holes}});
    src.set("self", src);
    src.table()->setLookupRecord(cls.table());

    Value copy = Value(src.table()->deepCopy());
    EXPECT_NE(copy, src);
    EXPECT_NE(copy["a"], shared);
    EXPECT_EQ(copy["a"], copy["b"]);      // shared stays shared
    EXPECT_EQ(copy["self"], copy);        // the cycle points at the copy
    EXPECT_EQ(copy.table()->lookupRecord(), cls.table());  // lookup records are not copied
    EXPECT_EQ(keyOrder(copy), keyOrder(src));
    // Holes stay holes in the array part.
    EXPECT_EQ(copy["holes"].length(), 3u);
    EXPECT_EQ(copy["holes"].table()->keyedSize(), 0u);
    EXPECT_TRUE(copy["holes"][2].isNil());

    copy["a"].set("n", 2);
    EXPECT_EQ(shared["n"].toNumber(), 1);
    src.set("self", Value());
    copy.set("self", Value());
}

TEST(Value, ConversionsAndPrinting) {
    struct Num {
        Value v;
        double fallback, want;
    } nums[] = {
        {Value("12"), -1, 12},       {Value(" 0x10 "), -1, 16}, {Value("1e2"), -1, 100},
        {Value("abc"), -1, -1},      {Value(""), -1, -1},       {Value("12abc"), -1, -1},
        {Value("nan"), -1, -1},      {Value("-inf"), -1, -1},   {Value(true), -1, -1},
        {Value(2.5), -1, 2.5},       {tbl(), -1, -1},
    };
    for (const auto& n : nums) EXPECT_EQ(n.v.toNumber(n.fallback), n.want) << n.v.describe();
    EXPECT_TRUE(std::isinf(Value("1e999").toNumber()));

    EXPECT_EQ(Value(1e30).toInt(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(Value(-3.7).toInt(), -3);
    EXPECT_EQ(Value("x").toInt(9), 9);

    struct Str {
        double n;
        const char* want;
    } strs[] = {{3, "3"},      {-2.5, "-2.5"},   {0.1, "0.1"},  {1e20, "1e+20"}, {1e15, "1e+15"},
                {123456789012.0, "123456789012"}, {1.0 / 3, "0.33333333333333"},
                {INFINITY, "inf"}, {-INFINITY, "-inf"}, {NAN, "nan"}};
    for (const auto& s : strs) EXPECT_EQ(numberToString(s.n), s.want);

    EXPECT_FALSE(Value().truthy());
    EXPECT_FALSE(Value(false).truthy());
    EXPECT_TRUE(Value(0).truthy());
    EXPECT_TRUE(Value("").truthy());
    EXPECT_TRUE(Value(3).isInteger());
    EXPECT_FALSE(Value(3.5).isInteger());
    EXPECT_FALSE(Value(1e300).isInteger());
    EXPECT_EQ(Value("abc").length(), 3u);
    EXPECT_TRUE(Value(3)["x"].isNil());
    EXPECT_NE(Value(NAN), Value(NAN));
    EXPECT_EQ(Value("a"), Value(std::string("a")));
    EXPECT_EQ(fn([](const Args& a) { return Value(a.size()); }).call({1, 2}).toNumber(), 2);
    EXPECT_TRUE(Value(5).call().isNil());
}

TEST(Value, AccessorsOnATemporaryDoNotDangle) {
    Value event = tbl({{"type", "applicationSuspend"}, {"t", tbl({{"x", 1}})}});
    const std::string& type = event.get("type").str();  // binds to a copy kept alive with the reference
    const TablePtr& t = event.get("t").table();
    event.set("type", "changed");
    EXPECT_EQ(type, "applicationSuspend");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->get("x").toNumber(), 1);
}

// The keyed part against a plain model under a long mix of writes: small tables are scanned,
// larger ones indexed, removed entries reused and compacted, so every size crosses those lines.
TEST(Value, KeyedPartAgreesWithAModelThroughGrowthRemovalAndCompaction) {
    auto t = Table::make();
    std::vector<std::pair<Value, int>> model;  // live keys in insertion order
    auto find = [&](const Value& k) {
        for (size_t i = 0; i < model.size(); ++i)
            if (model[i].first == k) return static_cast<int>(i);
        return -1;
    };
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int step = 0; step < 6000; ++step) {
        const uint32_t r = next();
        // Short and long string keys, and number keys that stay out of the array part.
        const int n = static_cast<int>(r % 97);
        Value key = r & 0x100 ? Value(n % 3 ? "key-" + std::to_string(n) : "a rather longer key, number " + std::to_string(n))
                              : Value(-1.5 - n);
        const bool remove = (r >> 12) % 3 == 0;
        const int at = find(key);
        if (remove) {
            t->set(key, Value());
            if (at >= 0) model.erase(model.begin() + at);
        } else {
            t->set(key, step);
            if (at >= 0) model[static_cast<size_t>(at)].second = step;
            else model.emplace_back(key, step);
        }
        if (step % 250 == 0 || step > 5900) {
            ASSERT_EQ(t->keyedSize(), model.size()) << "step " << step;
            size_t i = 0;
            t->forEach([&](const Value& k, const Value& v) {
                EXPECT_TRUE(i < model.size() && k == model[i].first && v.toNumber() == model[i].second) << "step " << step;
                ++i;
            });
            for (const auto& [k, v] : model) {
                EXPECT_EQ(t->get(k).toNumber(-1), v);
                if (k.isString()) {
                    EXPECT_EQ(t->get(std::string_view(k.str())).toNumber(-1), v);
                }
            }
            EXPECT_TRUE(t->get("key-missing").isNil());
        }
    }
    // Emptied, it takes new keys in order again.
    for (const auto& [k, v] : model) t->set(k, Value());
    EXPECT_TRUE(t->empty());
    for (int i = 0; i < 20; ++i) t->set("n" + std::to_string(i), i);
    EXPECT_EQ(keyOrder(Value(t)).front(), "n0");
    EXPECT_EQ(keyOrder(Value(t)).back(), "n19");
    EXPECT_EQ(t->get("n17").toNumber(), 17);
}
