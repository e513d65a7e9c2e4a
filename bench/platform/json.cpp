// Decoding a ~1 MB game-like JSON document into Value, against nlohmann::json::parse of the same
// text in the same run. Counter "ratio" = Value decode / nlohmann parse (goal: <= 1.5).
// Encoding the decoded tree, against the writer the game had before (kept here as the baseline:
// printf for numbers, a set of open tables, a walk through the table's visitor). Counter
// "speedup" = the earlier writer's time / jsonEncode's time (goal: >= 4).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_set>

#include "platform/value/json.h"

using namespace platform;

namespace {

// Records shaped like saved pets and houses: nested objects, lists, strings, whole and fractional numbers.
std::string makeDocument(size_t targetBytes) {
    std::string s = "{\"version\":7,\"users\":[";
    // The size is tested before a record is added, so the document ends up to one record beyond
    // the target.
    for (int i = 0; s.size() < targetBytes; ++i) {
        if (i) s += ',';
        std::string id = std::to_string(i);
        // std::to_string writes doubles with six decimals, so i = 5 gives a multiplier of
        // 1.250000. The flags product wraps at 32 bits: i = 1 gives 2654435761, already too large
        // for a signed int, and i = 2 gives 1013904226.
        s += "{\"_id\":\"user" + id + "\",\"name\":\"Player " + id + "\",\"coins\":" + std::to_string(i * 37 % 100000) +
             ",\"charms\":" + std::to_string(i % 13) + ",\"multiplier\":" + std::to_string(1 + (i % 4) * 0.25) +
             ",\"created\":" + std::to_string(1700000000 + i) + ",\"flags\":" + std::to_string((i * 2654435761u) % 4294967296u) +
             ",\"settings\":{\"sound\":true,\"music\":false,\"language\":\"en\",\"volume\":0.8}" +
             ",\"eggs\":[";
        for (int e = 0; e < 3; ++e) {
            if (e) s += ',';
            s += "{\"type\":\"egg_" + std::to_string((i + e) % 40) + "\",\"hp\":" + std::to_string(50 + e) +
                 ",\"food\":" + std::to_string(0.5 + e * 0.125) + ",\"mood\":0.75,\"stats\":[1,2,3,4,5,6]" +
                 ",\"accessories\":[\"hat\",\"bow\"],\"born\":" + std::to_string(1690000000 + i * 3 + e) + "}";
        }
        s += "],\"inventory\":{\"food_apple\":3,\"food_cake\":1,\"toy_ball\":2},\"note\":\"Line with \\\"quotes\\\" and \\u00e9\"}";
    }
    s += "]}";
    return s;
}

void BM_JsonDecode(benchmark::State& state) {
    static const std::string doc = makeDocument(1 << 20);
    // The expected count comes from the other parser, outside the timers, so a decoder that drops
    // records is noticed.
    const size_t userCount = nlohmann::json::parse(doc)["users"].size();
    using Clock = std::chrono::steady_clock;
    double tValue = 0, tLib = 0;
    for (auto _ : state) {
        auto a = Clock::now();
        Value v;
        bool ok = jsonDecode(doc, v);
        benchmark::DoNotOptimize(ok);
        auto b = Clock::now();
        // These checks and the release of v fall between b and c, which belongs to neither
        // measurement.
        ok = ok && v.path("users").length() == userCount && v["users"][2].path("settings.language").str() == "en";
        v = Value();  // freeing is not decoding
        auto c = Clock::now();
        // j lives until the end of the iteration, past d, so freeing it is not timed either and
        // the two sides stay comparable.
        nlohmann::json j = nlohmann::json::parse(doc);
        benchmark::DoNotOptimize(j);
        auto d = Clock::now();
        if (!ok || !j.is_object()) state.SkipWithError("document does not decode");
        double dv = std::chrono::duration<double>(b - a).count();
        tValue += dv;
        tLib += std::chrono::duration<double>(d - c).count();
        // The time shown is the Value decode alone; nlohmann's share appears only through the
        // ratio.
        state.SetIterationTime(dv);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
    state.counters["ratio"] = tLib > 0 ? tValue / tLib : 0;
    state.counters["doc_kb"] = static_cast<double>(doc.size()) / 1024;
}
BENCHMARK(BM_JsonDecode)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- The earlier writer, as it was, for the baseline ----
namespace before {

// Returns the length of the valid UTF-8 sequence starting at i, or 0 if there is none. The bytes
// C3 A9 give 2, while ED A0 80 gives 0 because it encodes a surrogate.
size_t utf8Length(const std::string& s, size_t i) {
    auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = at(i);
    size_t n;
    // The second byte normally ranges from 80 to BF. Four lead bytes narrow it: E0 and F0 raise
    // the lower limit to refuse overlong forms, ED lowers the upper one to refuse surrogates, and
    // F4 to refuse code points above 10FFFF.
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        else if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        else if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // The length test stands first, so a sequence cut off at the end of the string is refused
    // before its missing bytes are read.
    if (i + n > s.size() || at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return n;
}

void number(std::string& out, double d) {
    // JSON has no spelling for infinity or NaN, so both become null.
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    char buf[40];
    // Whole numbers below 1e17 are written without exponent or decimal point. From 1e17 on the %g
    // branch takes over and prints 1e+17.
    if (d == std::floor(d) && std::fabs(d) < 1e17) {
        std::snprintf(buf, sizeof buf, "%.0f", d);
        // %.0f would print negative zero as -0.
        if (d == 0 && std::signbit(d)) std::snprintf(buf, sizeof buf, "0");
    } else {
        // Looks for the fewest digits that read back as the same double. 0.1 passes at 15 digits;
        // 0.1 + 0.2 fails at 15 and 16 and ends as 0.30000000000000004. 17 digits are enough for
        // any double.
        for (int prec = 15; prec <= 17; ++prec) {
            std::snprintf(buf, sizeof buf, "%.*g", prec, d);
            if (std::strtod(buf, nullptr) == d) break;
        }
    }
    out += buf;
}

void string(std::string& out, const std::string& s) {
    out += '"';
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            size_t n = utf8Length(s, i);
            // Only the one bad byte is replaced and the scan resumes at the next, so F0 9F 41
            // becomes two replacement escapes followed by A.
            if (n == 0) {
                out += "\\ufffd";
            } else {
                out.append(s, i, n);
                // The loop's own ++i supplies the last step of the sequence.
                i += n - 1;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

// active holds the tables open on the path from the root to v. A table met again inside itself is
// written as null, which ends the recursion on cyclic data.
void encode(std::string& out, const Value& v, std::unordered_set<const Table*>& active) {
    switch (v.kind()) {
        case ValueKind::Nil:
        case ValueKind::Function:
        case ValueKind::Object: out += "null"; return;
        case ValueKind::Boolean: out += v.toBool() ? "true" : "false"; return;
        case ValueKind::Number: number(out, v.toNumber()); return;
        case ValueKind::String: string(out, v.str()); return;
        case ValueKind::Table: break;
    }
    const Table& t = *v.table();
    if (!active.insert(&t).second) {
        out += "null";
        return;
    }
    // A table without keyed entries is a list, so an empty table comes out as []. List positions
    // count from 1.
    if (t.keyedSize() == 0) {
        out += '[';
        size_t n = t.arraySize();
        for (size_t i = 1; i <= n; ++i) {
            if (i > 1) out += ',';
            encode(out, t.get(static_cast<int64_t>(i)), active);
        }
        out += ']';
    } else {
        out += '{';
        bool first = true;
        t.forEach([&](const Value& k, const Value& val) {
            if (!first) out += ',';
            first = false;
            string(out, k.isString() ? k.str() : k.toString(k.describe(0)));
            out += ':';
            encode(out, val, active);
        });
        out += '}';
    }
    // Removed on the way out, so a table that is merely referenced twice, not nested in itself, is
    // written in full both times.
    active.erase(&t);
}

std::string jsonEncode(const Value& v) {
    std::string out;
    std::unordered_set<const Table*> active;
    encode(out, v, active);
    return out;
}

}  // namespace before

void BM_JsonEncode(benchmark::State& state) {
    static const std::string doc = makeDocument(1 << 20);
    // Decoded once and shared by both writers, so they walk the very same tables.
    static const Value tree = jsonDecode(doc);
    using Clock = std::chrono::steady_clock;
    double tNew = 0, tOld = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        auto a = Clock::now();
        std::string now = jsonEncode(tree);
        auto b = Clock::now();
        std::string old = before::jsonEncode(tree);
        auto c = Clock::now();
        // The outputs must match byte for byte, key order and number spelling included. A change
        // to how jsonEncode formats anything has to be mirrored in the baseline, or this check
        // stops the benchmark from giving a result.
        if (now != old) state.SkipWithError("the writers disagree");
        bytes = now.size();
        double dn = std::chrono::duration<double>(b - a).count();
        tNew += dn;
        tOld += std::chrono::duration<double>(c - b).count();
        state.SetIterationTime(dn);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    // Old time over new, so larger is better: 40 ms against 8 ms gives 5.
    state.counters["speedup"] = tNew > 0 ? tOld / tNew : 0;
}
BENCHMARK(BM_JsonEncode)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
