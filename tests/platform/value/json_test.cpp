#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/value/json.h"

using namespace platform;

TEST(Json, DecodeThenEncodeGivesTheCanonicalText) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"[]", "[]"},
        {"{}", "[]"},  // an empty table is written as a list
        {"[1,2,3]", "[1,2,3]"},
        {" [ 1 , 2 ] ", "[1,2]"},
        {"[1,null,3]", "[1,null,3]"},  // null leaves a hole in the array part
        {"[null,1]", "[null,1]"},
        {"[1,null]", "[1]"},  // trailing nulls vanish
        {"[null]", "[]"},
        {"{\"a\":null}", "[]"},
        {"{\"a\":null,\"b\":1}", "{\"b\":1}"},
        {"{\"b\":1,\"a\":2,\"c\":3}", "{\"b\":1,\"a\":2,\"c\":3}"},  // order as written
        {"{\"a\":1,\"a\":2}", "{\"a\":2}"},
        {"{\"1\":5,\"2\":6}", "{\"1\":5,\"2\":6}"},  // string keys stay keys, not a list
        {"1.0", "1"},
        {"-0", "0"},
        {"-0.0", "0"},
        {"1e2", "100"},
        {"1.5", "1.5"},
        {"0.1", "0.1"},
        {"-12345678901234", "-12345678901234"},
        {"1e300", "1e+300"},
        {"true", "true"},
        {"null", "null"},
        {"\"a\\nb\\t\\\"q\\\"\\\\\"", "\"a\\nb\\t\\\"q\\\"\\\\\""},
        {"\"\\u00e9\\u0001\\/\"", "\"\xc3\xa9\\u0001/\""},
        {"\"\\ud83d\\ude00\"", "\"\xf0\x9f\x98\x80\""},
        {"{\"pets\":[{\"name\":\"Mo\",\"age\":2,\"tags\":[]},{\"name\":\"Li\",\"hp\":0.5}],\"v\":3}",
         "{\"pets\":[{\"name\":\"Mo\",\"age\":2,\"tags\":[]},{\"name\":\"Li\",\"hp\":0.5}],\"v\":3}"},
    };
    for (const auto& c : cases) {
        Value v;
        JsonError err;
        ASSERT_TRUE(jsonDecode(c.in, v, &err)) << c.in << ": " << err.message;
        EXPECT_EQ(jsonEncode(v), c.out) << c.in;
    }
}

TEST(Json, DecodedShapes) {
    Value v = jsonDecode("{\"1\":\"one\",\"list\":[10,null,30],\"n\":null}");
    ASSERT_TRUE(v.isTable());
    EXPECT_EQ(v[Value("1")].str(), "one");
    EXPECT_TRUE(v[1].isNil());  // object keys stay strings
    EXPECT_FALSE(v.table()->has("n"));
    Value list = v["list"];
    EXPECT_EQ(list.length(), 3u);
    EXPECT_EQ(list.table()->keyedSize(), 0u);
    EXPECT_TRUE(list[2].isNil());
    EXPECT_EQ(list[3].toNumber(), 30);
    EXPECT_TRUE(jsonDecode("\"x\"").isString());
    EXPECT_EQ(jsonDecode("4.25").toNumber(), 4.25);
}

TEST(Json, EncodeRules) {
    Value mixed = arr({1, 2});
    mixed.set("k", "v");
    Value holey = arr({1, 2, 3});
    holey.set(2, Value());
    Value sparse = tbl();
    sparse.set(3, "c");  // no array part at all: keyed
    Value cyc = tbl({{"a", 1}});
    cyc.set("me", cyc);
    Value obj(std::make_shared<Object>());
    struct Case {
        Value v;
        const char* out;
    } cases[] = {
        {tbl(), "[]"},
        {mixed, "{\"1\":1,\"2\":2,\"k\":\"v\"}"},
        {holey, "[1,null,3]"},
        {sparse, "{\"3\":\"c\"}"},
        {arr({Value(NAN), Value(INFINITY), Value(-INFINITY)}), "[null,null,null]"},
        {arr({fn([](const Args&) { return Value(); }), obj}), "[null,null]"},
        {Value(), "null"},
        {cyc, "{\"a\":1,\"me\":null}"},  // a cycle is cut
        {Value(3.0), "3"},
        {Value(-7.0), "-7"},
        {Value(1e16), "10000000000000000"},
        {Value(1e17), "1e+17"},
        {Value(0.1 + 0.2), "0.30000000000000004"},
        {Value(1.0 / 3), "0.3333333333333333"},
        {Value(5e-324), "5e-324"},  // the shortest digits that read back
        {Value(std::string("a\x01\x7f\b\f\r")), "\"a\\u0001\x7f\\b\\f\\r\""},
        // Bytes that aren't UTF-8 (a lone continuation, a cut sequence, an overlong, a surrogate).
        {Value(std::string("\xc3\xa9|\x80|\xe2\x82|\xc0\xaf|\xed\xa0\x80|\xf4\x90\x80\x80")),
         "\"\xc3\xa9|\\ufffd|\\ufffd\\ufffd|\\ufffd\\ufffd|\\ufffd\\ufffd\\ufffd|\\ufffd\\ufffd\\ufffd\\ufffd\""},
        {Value(std::string("\xf0\x9f\x98\x80")), "\"\xf0\x9f\x98\x80\""},
    };
    for (const auto& c : cases) {
        std::string out = jsonEncode(c.v);
        EXPECT_EQ(out, c.out) << c.v.describe();
        Value back;
        EXPECT_TRUE(jsonDecode(out, back)) << out;  // whatever we write reads back
    }
    cyc.set("me", Value());
    // Numbers read back to the same double.
    for (double d : {0.1, 1.0 / 3, 123.456, -1e-7, 2.5e300, 9007199254740993.0})
        EXPECT_EQ(jsonDecode(jsonEncode(Value(d))).toNumber(), d) << d;
}

TEST(Json, IndentedOutput) {
    Value v = tbl({{"a", 1}, {"b", arr({1, 2})}, {"c", tbl()}});
    EXPECT_EQ(jsonEncode(v, true), "{\n  \"a\": 1,\n  \"b\": [\n    1,\n    2\n  ],\n  \"c\": []\n}");
    EXPECT_EQ(jsonEncode(jsonDecode(jsonEncode(v, true))), jsonEncode(v));
}

TEST(Json, ErrorsGivePositionAndReason) {
    std::string deep = std::string(600, '[') + std::string(600, ']');
    std::string deepOk = std::string(512, '[') + std::string(512, ']');
    struct Case {
        std::string in;
        size_t position;
        const char* reason;
    } cases[] = {
        {"[1,2,x]", 5, "invalid literal"},
        {"", 0, "unexpected end of input"},
        {"   ", 3, "unexpected end of input"},
        {"{\"a\" 1}", 5, "expected ':'"},
        {"[1,]", 3, "unexpected ']'"},
        {"{\"a\":1,}", 7, "expected string literal"},
        {"[1] x", 4, "expected end of input"},
        {"[1,2", 4, "expected ']'"},
        {"\"\xff\"", 1, "ill-formed UTF-8"},
        {"[\"abc", 5, "missing closing quote"},
        {"01", 1, "expected end of input"},
        {"nul", 3, "invalid literal"},
        {"[1] // c", 4, "invalid literal"},  // no comments
        {"\"\x01\"", 1, "control character"},
        {"1e400", 4, "number overflow"},
        {deep, 512, "nesting too deep"},
        {"[\"[[[\"," + std::string(512, '['), 518, "nesting too deep"},  // brackets in strings don't count
    };
    for (const auto& c : cases) {
        Value v = arr({1});
        JsonError err;
        EXPECT_FALSE(jsonDecode(c.in, v, &err)) << c.in;
        EXPECT_TRUE(v.isNil());
        EXPECT_EQ(err.position, c.position) << c.in;
        EXPECT_NE(err.message.find(c.reason), std::string::npos) << c.in << " -> " << err.message;
        EXPECT_EQ(err.message.find("json.exception"), std::string::npos) << err.message;
        EXPECT_TRUE(jsonDecode(c.in).isNil());
    }
    Value v;
    EXPECT_TRUE(jsonDecode(deepOk, v));
}

// The reader's own pass and the reference reader agree on what they take and what they build.
TEST(Json, OwnPassAndReferenceReaderAgree) {
    const char* inputs[] = {
        "{\"a\":[1,2,{\"b\":null,\"c\":[null,null,3]}],\"d\":\"x\\u00e9\\ud83d\\ude00\"}",
        "[0,-0,1e-400,1E+2,-12.5e-3,123456789012345678901234567890]",
        "[1.7976931348623157e308,4.9e-324,2.2250738585072014e-308]",
        "\xef\xbb\xbf{\"bom\":1}",
        "[\"\\ud800\"]", "[\"\\udc00\"]", "[\"\\ud800\\u0041\"]", "[\"\\x\"]", "[\"\\u12\"]",
        "[01]", "[-]", "[1.]", "[1e]", "[.5]", "[+1]", "[1,]", "{\"a\"}", "{\"a\":}", "{,}", "{\"a\":1,}",
        "[tru]", "[truex]", "nulll", "\"\xc0\xaf\"", "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xe2\x82\"",
        "\"a\x7f\"", "\"\t\"", "[1]\x00", " \n\r\t[ ] \n", "\"\\u0000\"", "{\"a\":1,\"a\":null}", "{\"a\":null,\"a\":1}",
        "[[[[[[[[[[]]]]]]]]]]", "[1e400]", "[-1e400]", "{\"k\":\"\\/\\b\\f\\n\\r\\t\\\"\\\\\"}",
    };
    for (const char* in : inputs) {
        std::string text(in);
        if (text == "[1]") text.push_back('\0');
        Value fast, ref;
        JsonError e1, e2;
        bool okFast = jsonDecode(text, fast, &e1), okRef = jsonDecodeReference(text, ref, &e2);
        EXPECT_EQ(okFast, okRef) << in;
        if (okFast && okRef) {
            EXPECT_EQ(jsonEncode(fast), jsonEncode(ref)) << in;
        } else {
            EXPECT_EQ(e1.position, e2.position) << in;
            EXPECT_EQ(e1.message, e2.message) << in;
        }
    }
}

// Numbers are written in the shortest digits that read back, laid out as printf's %g would.
TEST(Json, NumbersReadBackExactly) {
    uint64_t s = 88172645463325252ull;
    auto next = [&] {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    };
    int differFromPrintf = 0;
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = next();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d)) continue;
        if (i % 2) d = static_cast<double>(static_cast<int64_t>(next() % 2000000) - 1000000) / 1024;  // game-like
        std::string out = jsonEncode(Value(d));
        EXPECT_EQ(jsonDecode(out).toNumber(), d) << out;
        if (d == std::floor(d) && std::fabs(d) < 1e17) continue;
        char buf[40];
        for (int prec = 15; prec <= 17; ++prec) {
            std::snprintf(buf, sizeof buf, "%.*g", prec, d);
            if (std::strtod(buf, nullptr) == d) break;
        }
        if (out != buf) ++differFromPrintf;
    }
    EXPECT_LT(differFromPrintf, 20) << "only where a shorter form reads back (subnormals, edges of binades)";
}

// The writer takes plain bytes in blocks: a byte that needs escaping is found wherever it falls,
// and a long text grows the output past its first buffer.
TEST(Json, EscapesAreFoundAtEveryOffsetOfALongString) {
    const struct {
        std::string byte, escaped;
    } specials[] = {{"\"", "\\\""}, {"\\", "\\\\"}, {"\n", "\\n"}, {"\x1f", "\\u001f"}, {"\x80", "\\ufffd"}, {"\xc3\xa9", "\xc3\xa9"}};
    for (const auto& s : specials)
        for (size_t at = 0; at < 20; ++at) {
            const std::string before(at, 'a'), after(19 - at % 7, 'z');
            const std::string out = jsonEncode(Value(before + s.byte + after));
            EXPECT_EQ(out, "\"" + before + s.escaped + after + "\"") << at;
        }
    std::string big;
    for (int i = 0; i < 20000; ++i) big += i % 1000 ? "plain text " : "quote \" ";
    Value back;
    ASSERT_TRUE(jsonDecode(jsonEncode(arr({big, tbl({{"k", big}})})), back));
    EXPECT_EQ(back[1].str(), big);
    EXPECT_EQ(back[2]["k"].str(), big);
}

// Objects of every size (scanned or indexed once decoded) keep a repeated name in its first place
// with its last value, as the reference reader does.
TEST(Json, RepeatedNamesInObjectsOfEverySize) {
    for (int n : {1, 3, 8, 15, 16, 17, 40}) {
        std::string text = "{";
        for (int i = 0; i < n; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        text += "\"k0\":\"again\",\"k" + std::to_string(n - 1) + "\":null}";
        Value fast, ref;
        ASSERT_TRUE(jsonDecode(text, fast)) << text;
        ASSERT_TRUE(jsonDecodeReference(text, ref)) << text;
        EXPECT_EQ(jsonEncode(fast), jsonEncode(ref)) << text;
        EXPECT_EQ(fast["k0"].str(), "again");
        EXPECT_EQ(fast.table()->keys().front().str(), "k0");
        EXPECT_EQ(fast.table()->keyedSize(), static_cast<size_t>(n));
    }
}

// Fractions of a few decimal places (most of a record's) are written as printf's %.15g writes them.
TEST(Json, ShortDecimalsAreWrittenAsPrintfWritesThem) {
    uint64_t s = 0x9e3779b97f4a7c15ull;
    auto next = [&] {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    };
    std::vector<double> values = {0.1, 0.7, 0.0001, 0.00015, 1.25, -0.75, 123456789.123456, 999999999.5, 0.0003};
    const double scale[] = {10, 100, 1e3, 1e4, 1e5, 1e6};
    for (int i = 0; i < 30000; ++i) {
        const double d = static_cast<double>(static_cast<int64_t>(next() % 4000000000ull) - 2000000000) / scale[i % 6];
        if (d != std::floor(d)) values.push_back(d);
    }
    for (double d : values) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.15g", d);
        ASSERT_EQ(std::strtod(buf, nullptr), d) << buf;
        EXPECT_EQ(jsonEncode(Value(d)), buf);
    }
}

namespace {
// A record big enough to be built in an arena of its own, with long strings (made on the heap).
std::string bigRecord(int n) {
    std::string text = "{\"list\":[";
    for (int i = 1; i <= n; ++i)
        text += (i > 1 ? "," : "") + std::string("{\"id\":") + std::to_string(i) + ",\"name\":\"a name longer than sixteen " +
                std::to_string(i) + "\",\"tags\":[1,2,3]}";
    text += "],\"map\":{";
    for (int i = 1; i <= n; ++i) text += (i > 1 ? "," : "") + std::string("\"k") + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}}";
}
}  // namespace

// The tables of a decoded record share one arena: they outlive the record and each other in any
// order, grow and shrink afterwards, and may be let go on another thread than the reader's.
TEST(Json, TablesOfADecodedRecordOutliveItAndChangeAfterwards) {
    const std::string text = bigRecord(300);
    Value record;
    ASSERT_TRUE(jsonDecode(text, record));
    Value item = record["list"][7], map = record["map"], tags = item["tags"];
    record = Value();
    EXPECT_EQ(item["id"].toInt(), 7);
    EXPECT_EQ(item["name"].str(), "a name longer than sixteen 7");
    EXPECT_EQ(map["k300"].toInt(), 300);

    // Growth goes to the heap; what was built stays readable beside it.
    for (int i = 4; i <= 100; ++i) tags.table()->append(i);
    for (int i = 1; i <= 300; i += 2) map.set("k" + std::to_string(i), Value());
    for (int i = 1; i <= 50; ++i) map.set("n" + std::to_string(i), i);
    item.set("more", tbl({{"x", 1}}));
    EXPECT_EQ(tags.length(), 100u);
    EXPECT_EQ(tags[100].toInt(), 100);
    EXPECT_TRUE(map["k1"].isNil());
    EXPECT_EQ(map["k2"].toInt(), 2);
    EXPECT_EQ(map["n50"].toInt(), 50);
    EXPECT_EQ(map.table()->keyedSize(), 200u);
    EXPECT_EQ(jsonEncode(item), "{\"id\":7,\"name\":\"a name longer than sixteen 7\",\"tags\":[" + [] {
        std::string s;
        for (int i = 1; i <= 100; ++i) s += (i > 1 ? "," : "") + std::to_string(i);
        return s;
    }() + "],\"more\":{\"x\":1}}");
    item = Value();
    tags = Value();
    map = Value();

    // Read on two threads at once, kept on this one, let go on a third.
    Value a, b;
    std::thread ta([&] { jsonDecode(text, a); });
    std::thread tb([&] { jsonDecode(bigRecord(200), b); });
    ta.join();
    tb.join();
    Value kept = a["list"][300];
    std::thread([r = std::move(a)]() mutable { r = Value(); }).join();
    EXPECT_EQ(kept["id"].toInt(), 300);
    EXPECT_EQ(b["list"].length(), 200u);
    EXPECT_EQ(jsonEncode(b["list"][1]), "{\"id\":1,\"name\":\"a name longer than sixteen 1\",\"tags\":[1,2,3]}");
}

// A large text that fails part way gives back what the reader had built (the leak checker sees
// any arena left over) and reports as before.
TEST(Json, ALargeTextThatFailsLateLeavesNothingBuilt) {
    const std::string text = bigRecord(300);
    for (size_t cut : {text.size() - 1, text.size() / 2, size_t{5000}}) {
        Value v = tbl({{"before", 1}}), ref;
        JsonError e, eRef;
        EXPECT_FALSE(jsonDecode(text.substr(0, cut), v, &e)) << cut;
        EXPECT_FALSE(jsonDecodeReference(text.substr(0, cut), ref, &eRef)) << cut;
        EXPECT_TRUE(v.isNil());
        EXPECT_EQ(e.position, eRef.position) << cut;
        EXPECT_EQ(e.message, eRef.message) << cut;
    }
    Value v;
    EXPECT_FALSE(jsonDecode(text + "]", v));
    EXPECT_TRUE(jsonDecode(text, v));
}
