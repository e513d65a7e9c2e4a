// Decoding a ~1 MB game-like JSON document into Value, against nlohmann::json::parse of the same
// text in the same run. Counter "ratio" = Value decode / nlohmann parse (goal: <= 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/value/json.h"

using namespace platform;

namespace {

// Records shaped like saved pets and houses: nested objects, lists, strings, whole and fractional numbers.
std::string makeDocument(size_t targetBytes) {
    std::string s = "{\"version\":7,\"users\":[";
    for (int i = 0; s.size() < targetBytes; ++i) {
        if (i) s += ',';
        std::string id = std::to_string(i);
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
    const size_t userCount = nlohmann::json::parse(doc)["users"].size();
    using Clock = std::chrono::steady_clock;
    double tValue = 0, tLib = 0;
    for (auto _ : state) {
        auto a = Clock::now();
        Value v;
        bool ok = jsonDecode(doc, v);
        benchmark::DoNotOptimize(ok);
        auto b = Clock::now();
        ok = ok && v.path("users").length() == userCount && v["users"][2].path("settings.language").str() == "en";
        v = Value();  // freeing is not decoding
        auto c = Clock::now();
        nlohmann::json j = nlohmann::json::parse(doc);
        benchmark::DoNotOptimize(j);
        auto d = Clock::now();
        if (!ok || !j.is_object()) state.SkipWithError("document does not decode");
        double dv = std::chrono::duration<double>(b - a).count();
        tValue += dv;
        tLib += std::chrono::duration<double>(d - c).count();
        state.SetIterationTime(dv);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
    state.counters["ratio"] = tLib > 0 ? tValue / tLib : 0;
    state.counters["doc_kb"] = static_cast<double>(doc.size()) / 1024;
}
BENCHMARK(BM_JsonDecode)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
