/*
 * Pins down the exact text that the log package's helpers produce, mostly through tables of input
 * and expected output. The serializer is checked for its choice of brackets, its options and its
 * depth limit, and the rest covers splitting, clock formatting, placeholder printing and number
 * recognition. The expected strings are the contract: the serialized form resembles JSON but
 * leaves quotes inside text unescaped, so it should not be compared through a JSON parser.
 */
#include "framework/Lumarind/lmUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
namespace U = Lumarind::lmUtil;

namespace {

// Wraps an empty list depth times, which gives depth + 1 levels of brackets: nested(19) is 20
// lists deep.
Value nested(int depth) {
    Value v = arr({});
    for (int i = 0; i < depth; ++i) v = arr({v});
    return v;
}

TEST(Serialize, Cases) {
    Value f = fn([](const Args&) { return Value(); });
    // One named key beside list items switches the output to braces; the items come first, without
    // keys.
    Value mixed = arr({1, 2});
    mixed.set("x", "y");
    // The function itself is left out, but its key still counts when the brackets are chosen, so
    // the result is {1,2} and not [1,2].
    Value listWithFn = arr({1, 2});
    listWithFn.set("f", f);
    // The keys are text that reads as numbers, and such a table is written as a list without its
    // keys.
    Value numericText = tbl({{"5", "a"}, {"6", "b"}});
    Value custom = tbl({{"a", 1}});
    // The serialize function sits in the lookup record, not in the table, so this covers finding
    // it by inheritance. It receives the table as its first argument, and its result goes into the
    // output without quotes.
    custom.table()->setLookupRecord(tbl({{"serialize", fn([](const Args& a) {
                                             return Value("<" + a[0].get("a").toString() + ">");
                                         })}})
                                        .table());
    struct Case {
        const char* name;
        Value v;
        std::string expect;
    } cases[] = {
        {"list", arr({1, 2, 3}), "[1,2,3]"},
        {"empty", tbl({}), "[]"},
        {"record", tbl({{"name", "x"}, {"n", 0.5}, {"ok", true}}), "{\"name\":\"x\",\"n\":0.5,\"ok\":true}"},
        {"text unescaped", arr({"a\"b\\c"}), "[\"a\"b\\c\"]"},
        {"mixed keys", mixed, "{1,2,\"x\":\"y\"}"},
        {"function skipped", tbl({{"a", 1}, {"f", f}, {"b", 2}}), "{\"a\":1,\"b\":2}"},
        {"list whose only named key is a function", listWithFn, "{1,2}"},
        {"numeric text keys", numericText, "[\"a\",\"b\"]"},
        {"nested", tbl({{"in", arr({tbl({{"k", "v"}})})}}), "{\"in\":[{\"k\":\"v\"}]}"},
        {"own serialize inherited", arr({custom}), "[<1>]"},
        {"top text", Value("t"), "\"t\""},
        {"top number", Value(3), "\"3\""},
        {"top nil", Value(), "null"},
        {"top function", f, "null"},
        {"top bool", Value(false), "false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(U::serialize(c.v), c.expect);
    }
    custom.table()->setLookupRecord(nullptr);
}

TEST(Serialize, Options) {
    Value f = fn([](const Args&) { return Value(); });
    Value rec = tbl({{"a", 1}, {"secret", "pw"}, {"gone", 2}, {"f", f}});
    U::SerializeOptions o;
    o.ignore = {"gone"};
    o.skip = {"secret"};
    // An ignored key vanishes, while a skipped one keeps its key and has its value replaced. The
    // function goes by default.
    EXPECT_EQ(U::serialize(rec, o), "{\"a\":1,\"secret\":\"<skipped>\"}");
    // Only an exact false keeps functions; then they are written as quoted text.
    std::string kept = U::serialize(tbl({{"f", f}}), tbl({{"skipFunctions", false}}));
    // rfind with position 0 tests for a prefix; what follows "function: " is not fixed.
    EXPECT_EQ(kept.rfind("{\"f\":\"function: ", 0), 0u) << kept;
    EXPECT_EQ(U::serialize(tbl({{"f", f}}), tbl({{"skipFunctions", 0}})), "{}");
    EXPECT_EQ(U::serialize(f, tbl({{"skipFunctions", false}})).rfind("\"function: ", 0), 0u);

    Value custom = tbl({{"a", 1}, {"serialize", fn([](const Args&) { return Value("C"); })}});
    EXPECT_EQ(U::serialize(custom), "C");
    // With the custom function disabled the table is written field by field, and the serialize
    // entry drops out as any function does.
    EXPECT_EQ(U::serialize(custom, tbl({{"skipSerializeFunc", true}})), "{\"a\":1}");
    // Options given as a value accept names either as keys set to true or as a plain list; both
    // shapes are used here.
    EXPECT_EQ(U::serialize(rec, tbl({{"ignore", tbl({{"gone", true}, {"a", true}})}, {"skip", arr({"secret"})}})),
              "{\"secret\":\"<skipped>\"}");
}

TEST(Serialize, StopsAtTheDepthMarker) {
    const std::string marker = "\"<reached max depth of 20>\"";
    // nested(25) has 26 levels: 20 open, the marker stands in for the rest, and 20 close. Exactly
    // 20 levels, as in the next check, need no marker.
    EXPECT_EQ(U::serialize(nested(25)), std::string(20, '[') + marker + std::string(20, ']'));
    EXPECT_EQ(U::serialize(nested(19)), std::string(20, '[') + std::string(20, ']'));

    Value self = tbl({{"n", 1}});
    // A table that contains itself has no end, so only the depth limit stops the recursion.
    self.set("me", self);
    std::string s = U::serialize(self);
    EXPECT_NE(s.find(marker), std::string::npos);
    self.set("me", Value());  // let the cycle go
}

TEST(Split, Cases) {
    struct Case {
        const char* text;
        const char* sep;
        int max;
        // A positive max keeps that many pieces and discards the rest, so "a,b,c" with 2 gives "a"
        // and "b", not "b,c". Zero or a negative max means no limit. Empty text gives one empty
        // piece, and an empty separator leaves the text whole.
        std::vector<std::string> expect;
    } cases[] = {
        {"a{}b{}", "{}", 0, {"a", "b", ""}},
        {"plain", ",", 0, {"plain"}},
        {",a,,b", ",", 0, {"", "a", "", "b"}},
        {"a,b,c", ",", 2, {"a", "b"}},
        {"a,b", ",", 5, {"a", "b"}},
        {"a,b,", ",", 2, {"a", "b"}},
        {"a,b,c", ",", -1, {"a", "b", "c"}},
        {"", ",", 0, {""}},
        {"abc", "", 0, {"abc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.sep);
        EXPECT_EQ(U::split(c.text, c.sep, c.max), c.expect);
    }
}

TEST(FormatSeconds, Cases) {
    struct Case {
        Value in;
        // 3725 is 3600 + 2 * 60 + 5. Fractions are cut, not rounded, and nil or negative input
        // counts as zero. 359999 is the last value that fits; 360000 would be 100 hours and shows
        // the overflow text.
        const char* expect;
    } cases[] = {
        {3725, "01:02:05"}, {59.9, "00:00:59"}, {Value(), "00:00:00"}, {0, "00:00:00"},
        {359999, "99:59:59"}, {360000, "99:99:99+"}, {1e9, "99:99:99+"}, {-5, "00:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(U::formatSeconds(c.in), c.expect) << c.in.describe();
}

TEST(Prints, TextOnlyFormatsAndMissingArguments) {
    // Placeholders without an argument print nil. A first value that is not text is printed as it
    // is, and the arguments after it are ignored.
    EXPECT_EQ(U::prints(Value("{} {}"), {}), "nil nil");
    EXPECT_EQ(U::prints(Value(7), {1}), "7");
    EXPECT_TRUE(U::readsAsNumber(" 12 "));
    EXPECT_TRUE(U::readsAsNumber("0x1F"));
    EXPECT_TRUE(U::readsAsNumber("1e3"));
    EXPECT_FALSE(U::readsAsNumber("inf"));
    EXPECT_FALSE(U::readsAsNumber("12a"));
    EXPECT_FALSE(U::readsAsNumber(""));
}

}  // namespace
