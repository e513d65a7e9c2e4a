// Saving and loading a session record of realistic size (a user, 10 houses, 100 eggs, a store),
// split into its steps, against a raw write+fsync of the same number of bytes and a plain JSON parse
// of the same text, measured in the same run. The ratios are the counters that matter:
//   save_over_raw_write   whole save (JSON, digest, cipher, durable write) / raw write+fsync
//   load_over_plain_parse whole load (read, decipher, digest, JSON) / plain JSON parse
//   frame_over_json       the frame thread's share of a save handed to the save writer (the
//                         record's text and the hand-over) / the JSON encoding alone (goal <= 1.5)
//   load_over_decipher_digest  whole load / decipher + digest of the same bytes (goal <= 1.5), the
//                         load as the game makes it: into a manager with no record yet
// The load's steps are timed on the thread's processor time, the save's on the wall clock (its
// fsync waits for the disk).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/files.h"
#include "platform/crypto/crypto.h"
#include "platform/value/json.h"
#include "framework/qvl1100/qvSessionManager.h"

using namespace platform;
using qvl1100::qvSessionManager;
using Clock = std::chrono::steady_clock;

namespace {

Value inventory(int n, int seed) {
    Value list = Table::make();
    for (int i = 1; i <= n; ++i)
        list.set(i, arr({"item" + std::to_string(seed * 100 + i), "store", i % 7 + 1, i % 3, Value(false), 100 - i}));
    return list;
}

Value egg(int i) {
    Value stats = tbl({{"food", 21600.5 + i}, {"mood", 36000}, {"energy", 7200.25}, {"jealousy", 1350},
                       {"clean", arr({61200, 57600, 65700, 62100})}, {"hp", 10000}, {"growth", 1296.75 * i}});
    Value steps = tbl({{"food", 3}, {"mood", 2}, {"energy", 4}, {"jealousy", 2}, {"clean", arr({3, 4, 1, 2})}});
    Value tracker = Table::make();
    for (int k = 1; k <= 6; ++k) tracker.set("fd" + std::to_string(k), tbl({{"count", k}, {"last", 1700000000 + k * 60}}));
    return tbl({{"_id", "egg-" + std::to_string(i) + "-5B19581E-EFFD-4F18"},
                {"created", 1700000000 + i},
                {"updated", 1700086400 + i},
                {"version", 150},
                {"name", "Eggbert " + std::to_string(i)},
                {"eggtype", i % 2 ? "normal" : "cute"},
                {"personality", arr({0.2, 0.3, 0.1, 0.15, 0.15, 0.1})},
                {"status", i % 10 == 0 ? "hatched" : "alive"},
                {"stats", stats},
                {"steps", steps},
                {"stage", i % 3 + 1},
                {"clothes", tbl({{"hat", "clhat" + std::to_string(i % 12)}, {"eyewear", "cleye3"}})},
                {"foodTracker", tracker},
                {"request", tbl({{"kind", "item"}, {"id", "fdtangelo"}, {"expires", 1700090000}})},
                {"sickness", Value()},
                {"tantrums", i % 4},
                {"grades", arr({"A", "B", "A", "C", "B"})}});
}

Value sessionRecord() {
    Value houses = Table::make(), eggs = Table::make();
    for (int h = 1; h <= 10; ++h) {
        Value baskets = Table::make();
        for (int b = 1; b <= 6; ++b) baskets.set(b, tbl({{"egg", "egg-" + std::to_string((h - 1) * 10 + b)}, {"hearts", b * 3}}));
        houses.set("house-" + std::to_string(h),
                   tbl({{"_id", "house-" + std::to_string(h)}, {"type", h == 1 ? "standard" : "enchanted"},
                        {"coins", 1000 * h}, {"coinMultiplier", 1.05}, {"baskets", baskets},
                        {"giftInventory", tbl({{"food", tbl({{"count", 2}, {"items", inventory(4, h)}})}})}}));
    }
    for (int i = 1; i <= 100; ++i) eggs.set("egg-" + std::to_string(i), egg(i));
    Value mail = Table::make();
    for (int m = 1; m <= 20; ++m)
        mail.set(m, tbl({{"id", m}, {"subject", "MAIL_SUBJECT_" + std::to_string(m)}, {"viewed", m % 2},
                         {"timestamp", 1700000000 + m}, {"rewards", arr({tbl({{"item", "coins"}, {"quantity", 50}})})}}));
    Value user = tbl({{"_id", "user-1"}, {"coins", 123456}, {"charms", 42}, {"inventory", inventory(80, 1)},
                      {"houses", arr({"house-1", "house-2", "house-3"})}, {"mailbox", mail},
                      {"badges", inventory(30, 9)}, {"stickers", inventory(40, 7)}});
    Value stock = Table::make();
    for (int s = 1; s <= 100; ++s)
        stock.set("item" + std::to_string(s), tbl({{"stock", s % 9}, {"maxstock", 9}, {"restockAt", 1700003600 + s * 30}}));
    return tbl({{"version", 1000}, {"deviceid", "0123456789abcdef0123456789abcdef"}, {"user", user},
                {"houses", houses}, {"eggs", eggs}, {"store", tbl({{"stock", stock}})},
                {"hatched", Table::make()}, {"died", Table::make()}, {"music", 1}, {"sfx", 0.5}});
}

qvl1100::qvKeySet benchKeys() {
    qvl1100::qvKeySet ks;
    ks.key = "b3nch~k!";
    ks.current = qvl1100::qvCurrentKeyTable{{1, 2, 3, 4, 5}, "b3nchKey"};
    return ks;
}

std::string workDir() {
    // A real disk where there is one (the build folder), so fsync costs what it costs.
    std::error_code ec;
    std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
    std::string dir = (ec || exe.empty() ? std::filesystem::temp_directory_path().string() : exe) + "/bench-session-data";
    std::filesystem::create_directories(dir, ec);
    return dir;
}

double since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The thread's own processor time in ms: a load does no waiting (the file is in the page cache), so
// on a machine busy with other work this stretches none of its steps.
double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}
double sinceCpu(double t) { return threadMs() - t; }

void rawWriteFsync(const std::string& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::abort();
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    ::fsync(fd);
    ::close(fd);
}

struct World {
    std::string dir = workDir();
    Value record = sessionRecord();
    std::shared_ptr<qvSessionManager> m;
    World() {
        Log::setConsole([](const std::string&) {});
        crypto::loadProviders();
        setDataDir(dir);
        m = qvSessionManager::create(tbl({{"enckey", benchKeys().toValue()}, {"noload", true}}));
        bg = qvSessionManager::create(tbl({{"enckey", benchKeys().toValue()}, {"noload", true}, {"background", true}}));
        bg->filename = "background.dat";
    }
    std::shared_ptr<qvSessionManager> bg;
};

void report(benchmark::State& state, const char* name, double totalMs) {
    state.counters[name] = benchmark::Counter(totalMs, benchmark::Counter::kAvgIterations);
}

void BM_SessionSave(benchmark::State& state) {
    World w;
    const std::string key = benchKeys().current->key;
    double json = 0, digest = 0, cipher = 0, write = 0, save = 0, raw = 0, frame = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        auto t = Clock::now();
        std::string text = jsonEncode(w.record);
        json += since(t);
        t = Clock::now();
        std::string mac = crypto::hmacMd5Hex(key, text);
        digest += since(t);
        t = Clock::now();
        std::string enc;
        crypto::encrypt(crypto::Cipher::Rc2_64_Cbc, key, text, enc);
        cipher += since(t);
        t = Clock::now();
        w.m->writetodisk(enc, "split.dattmp", Folder::Documents);
        write += since(t);

        t = Clock::now();
        if (!w.m->save(w.record)) state.SkipWithError("save failed");
        save += since(t);

        t = Clock::now();
        if (!w.bg->save(w.record)) state.SkipWithError("background save failed");
        frame += since(t);
        qvSessionManager::waitForWrites();  // the writer's work is not the frame's
        if (w.bg->errc != 0) state.SkipWithError("background write failed");

        std::string same(enc.size() + 53, 'x');
        t = Clock::now();
        rawWriteFsync(w.dir + "/raw.bin", same);
        raw += since(t);
        bytes = same.size();
        benchmark::DoNotOptimize(mac);
    }
    report(state, "json_ms", json);
    report(state, "digest_ms", digest);
    report(state, "cipher_ms", cipher);
    report(state, "write_fsync_ms", write);
    report(state, "save_ms", save);
    report(state, "raw_write_fsync_ms", raw);
    state.counters["file_bytes"] = static_cast<double>(bytes);
    report(state, "frame_share_ms", frame);
    state.counters["save_over_raw_write"] = raw > 0 ? save / raw : 0;
    state.counters["frame_over_json"] = json > 0 ? frame / json : 0;
}
BENCHMARK(BM_SessionSave)->Unit(benchmark::kMillisecond);

void BM_SessionLoad(benchmark::State& state) {
    World w;
    if (!w.m->save(w.record)) state.SkipWithError("save failed");
    const std::string key = benchKeys().current->key;
    const std::string text = jsonEncode(w.record);
    std::string stored = *w.m->encrypt(text);
    // The file itself, so no load has a shadow to promote.
    writeFile(w.dir + "/session.dat", stored);
    removeFile(w.dir + "/session.dattmp");
    double read = 0, decipher = 0, digest = 0, parse = 0, load = 0, plainParse = 0, refParse = 0, freePrevious = 0;
    for (auto _ : state) {
        double t = threadMs();
        std::string bytes;
        readFile(w.dir + "/session.dat", bytes);
        read += sinceCpu(t);
        t = threadMs();
        std::string plain;
        crypto::decrypt(crypto::Cipher::Rc2_64_Cbc, key, std::string_view(bytes).substr(53), plain);
        decipher += sinceCpu(t);
        t = threadMs();
        benchmark::DoNotOptimize(crypto::hmacMd5Hex(key, plain));
        digest += sinceCpu(t);
        t = threadMs();
        benchmark::DoNotOptimize(w.m->postread(plain));
        parse += sinceCpu(t);

        // The game loads once, as its session manager is made, with no record yet: the record
        // the last load left is let go first, timed on its own.
        t = threadMs();
        w.m->data = Value();
        freePrevious += sinceCpu(t);
        t = threadMs();
        Value r = w.m->load();
        load += sinceCpu(t);
        if (!r.isTable()) state.SkipWithError("load failed");
        r = Value();

        t = threadMs();
        Value p;
        jsonDecode(text, p);
        plainParse += sinceCpu(t);
        benchmark::DoNotOptimize(p);

        // The reader the game had before (nlohmann-json's events), for the figure before.
        t = threadMs();
        Value q;
        jsonDecodeReference(text, q);
        refParse += sinceCpu(t);
        benchmark::DoNotOptimize(q);
    }
    report(state, "read_ms", read);
    report(state, "decipher_ms", decipher);
    report(state, "digest_ms", digest);
    report(state, "json_ms", parse);
    report(state, "load_ms", load);
    report(state, "free_previous_ms", freePrevious);
    report(state, "plain_parse_ms", plainParse);
    state.counters["load_over_plain_parse"] = plainParse > 0 ? load / plainParse : 0;
    state.counters["load_over_decipher_digest"] = decipher + digest > 0 ? load / (decipher + digest) : 0;
    // The same load with the earlier reader in place of today's: its parse time for the current one.
    state.counters["load_before_over_decipher_digest"] =
        decipher + digest > 0 ? (load - parse + refParse) / (decipher + digest) : 0;
}
BENCHMARK(BM_SessionLoad)->Unit(benchmark::kMillisecond);

}  // namespace
