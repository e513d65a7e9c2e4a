// The save at each frame's end (the egg manager's frame closer) in the game started headless: its
// tutorials done, six eggs in the nursery's baskets, the nursery on the screen.
//   BM_IdleFrameClose: the close of each frame in which nothing was marked changed, timed where it
//     runs (the bench takes the manager's closer over and calls the same saveChanges), against the
//     idle frame itself. The close takes less than one read of the thread's processor clock (a
//     system call of about 1 us here), so both are read on the steady clock (about 30 ns a read),
//     each the median over the idle frames, which a few preempted frames do not move. Counters
//     close_over_frame (goal at most 0.01: a frame that changed nothing pays next to nothing for
//     the rule) and files_per_idle_frame (every file the game wrote and closed in its folders, per
//     idle frame; must be 0); changed_frames and files_changed_frames count the frames in which
//     the game itself marked or saved something (here the watched eggs) and what they wrote.
//   BM_ChangedEggClose: the close with one egg changed (a meal counted, as feeding marks it) against
//     the JSON encoding of the same session record, on the thread's processor time, as
//     bench_session's frame_over_json compares the frame thread's share of a save. Counters
//     close_over_json (goal at most 1.5: the frame thread pays for the record's text and little
//     else) and files_per_changed_frame (1, the session file's shadow: the file counter sees writes).
// What the save writer does off the frame thread is waited for outside the timed steps.
#include <benchmark/benchmark.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1100/qvSessionManager.h"
#include "game/app/Application.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelStore.h"
#include "game/data/models/modelUser.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/value/json.h"
#include "support/game_harness.h"
#include "support/harness.h"

namespace {

using platform::tbl;
using platform::Value;
using Clock = std::chrono::steady_clock;

// Every file opened for writing and closed in the game's folders (the documents folder and below).
class FileWrites {
public:
    explicit FileWrites(const std::string& root) : fd_(inotify_init1(IN_NONBLOCK)) {
        std::error_code ec;
        watch(root);
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory()) watch(it->path().string());
    }
    ~FileWrites() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    // The writes since the last call.
    int take() {
        alignas(inotify_event) char buf[8192];
        int n = 0;
        for (;;) {
            ssize_t got = ::read(fd_, buf, sizeof buf);
            if (got <= 0) return n;
            for (ssize_t at = 0; at < got;) {
                auto* e = reinterpret_cast<inotify_event*>(buf + at);
                if (e->mask & IN_CLOSE_WRITE) ++n;
                if ((e->mask & IN_CREATE) && (e->mask & IN_ISDIR) && e->len) watch(dirs_[e->wd] + "/" + e->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    }

private:
    void watch(const std::string& dir) {
        if (fd_ < 0) return;
        int wd = inotify_add_watch(fd_, dir.c_str(), IN_CLOSE_WRITE | IN_CREATE);
        if (wd >= 0) dirs_[wd] = dir;
    }
    int fd_;
    std::map<int, std::string> dirs_;
};

std::string dataRoot() {
    return std::filesystem::path(platform::pathFor(data::eggmanager::kFilename, platform::Folder::Documents))
        .parent_path()
        .string();
}

constexpr int kEggs = 6;

// The game started, its tutorials done, six eggs in the house's baskets, in the nursery, and a
// few seconds of frames run so the scene is idle.
std::shared_ptr<data::eggmanager> nurseryWithEggs(benchmark::State& state) {
    Log::debugLevel = Log::LEVEL_ERROR;
    if (!harness::startGame("framesave", 30, &state)) return nullptr;
    auto app = game::APP();
    auto manager = app ? app->manager : nullptr;
    auto user = manager ? manager->currentuser : nullptr;
    auto house = data::models::sessionHouse();
    if (!user || !house || !manager->isOpen()) {
        state.SkipWithError("no open session with a user and a house");
        return nullptr;
    }
    user->sess("tutIntro", "done");
    user->sess("tutAll", "done");
    for (int b = 1; b <= kEggs; ++b)
        manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", b}, {"name", "Pip"}}),
                           [](const Value&, const std::shared_ptr<data::models::modelBase>&, const Value&) {});
    app->gotoView("views.vNursery");
    platform::engine().stepFrames(600);
    if (manager->eggs.size() != kEggs || app->getCurrentViewName() != std::optional<std::string>("vNursery")) {
        state.SkipWithError("the nursery did not open with its six eggs");
        return nullptr;
    }
    manager->saveChanges();
    qvl1100::qvSessionManager::waitForWrites();
    return manager;
}

void stopGame() {
    qvl1100::qvSessionManager::waitForWrites();
    const std::string root = dataRoot();
    if (auto app = game::APP()) app->destroy();
    qvl1100::qvSessionManager::waitForWrites();
    platform::engine().reset();
    std::error_code ec;
    if (root.rfind("/tmp/hw-bench-framesave-", 0) == 0) std::filesystem::remove_all(root, ec);
}

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

template <class Models>
bool anyMarked(const Models& models) {
    for (const auto& [id, m] : models)
        if (m && m->dirty) return true;
    return false;
}

// The manager's frame closer, taken over: the same close (saveChanges) in the same place, at the
// frame's end, timed there, and told whether anything in the frame asked for a save (a model still
// marked, or the manager's closer added again by a request for the session's write).
struct TimedCloser {
    std::shared_ptr<data::eggmanager> manager;
    std::string managers;  // the manager's own closer's name
    bool marked = false;
    double seconds = 0;  // the close, on the steady clock

    explicit TimedCloser(std::shared_ptr<data::eggmanager> m)
        : manager(std::move(m)),
          managers("eggmanager.saveChanges@" + std::to_string(reinterpret_cast<std::uintptr_t>(manager.get()))) {
        platform::engine().addFrameCloser("bench.frameClose", [this] { close(); });
    }
    // False when the manager has no closer of that name to take over.
    bool takeOver() { return platform::engine().removeFrameCloser(managers); }
    void close() {
        auto& e = platform::engine();
        marked = e.removeFrameCloser(managers) || anyMarked(manager->users) || anyMarked(manager->houses) ||
                 anyMarked(manager->eggs) || anyMarked(manager->stores);
        const auto t0 = Clock::now();
        manager->saveChanges();
        seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        e.removeFrameCloser(managers);  // added again by the close's own saves: no request of the next frame
    }
};

void BM_IdleFrameClose(benchmark::State& state) {
    auto manager = nurseryWithEggs(state);
    if (!manager) return stopGame();
    TimedCloser closer(manager);
    if (!closer.takeOver()) {
        state.SkipWithError("the egg manager's frame closer is not where it was");
        return stopGame();
    }
    FileWrites files(dataRoot());
    if (!files.ok()) {
        state.SkipWithError("no inotify");
        return stopGame();
    }
    std::vector<double> frames, closes;
    double idleFiles = 0, changedFiles = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        platform::engine().stepFrame();
        const double frame = std::chrono::duration<double>(Clock::now() - t0).count();
        // The writer's work is not the frame's; waited for here, each write is its frame's.
        qvl1100::qvSessionManager::waitForWrites();
        const int written = files.take();
        if (closer.marked) {
            changedFiles += written;
            continue;
        }
        frames.push_back(frame);
        closes.push_back(closer.seconds);
        idleFiles += written;
    }
    const double idle = static_cast<double>(frames.size());
    state.counters["idle_frames"] = idle;
    state.counters["changed_frames"] = static_cast<double>(state.iterations()) - idle;
    state.counters["files_changed_frames"] = changedFiles;
    if (idle > 0) {
        const double frame = median(frames), close = median(closes);
        state.counters["frame_us"] = frame * 1e6;
        state.counters["close_us"] = close * 1e6;
        state.counters["close_over_frame"] = frame > 0 ? close / frame : 0;
        state.counters["files_per_idle_frame"] = idleFiles / idle;
    }
    stopGame();
}
BENCHMARK(BM_IdleFrameClose)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_ChangedEggClose(benchmark::State& state) {
    auto manager = nurseryWithEggs(state);
    if (!manager) return stopGame();
    auto egg = manager->eggs.begin()->second;
    FileWrites files(dataRoot());
    if (!files.ok()) {
        state.SkipWithError("no inotify");
        return stopGame();
    }
    double close = 0, json = 0, written = 0;
    size_t bytes = 0;
    bool flip = false;
    for (auto _ : state) {
        platform::engine().stepFrame();  // the game's frame, its own changes closed with it
        qvl1100::qvSessionManager::waitForWrites();
        files.take();
        egg->incrementFood("fdtangelo");  // one egg changed, as a meal marks it
        auto closeOnce = [&] { manager->saveChanges(); };
        auto encode = [&] {
            std::string text = platform::jsonEncode(manager->d->data);
            bytes = text.size();
            benchmark::DoNotOptimize(text);
        };
        // Each side goes first every other time: the one after finds the record in the cache.
        flip = !flip;
        if (flip) {
            auto [c, j] = harness::timeBoth(closeOnce, encode);
            close += c;
            json += j;
        } else {
            auto [j, c] = harness::timeBoth(encode, closeOnce);
            close += c;
            json += j;
        }
        if (egg->dirty) state.SkipWithError("the close left the egg marked");
        qvl1100::qvSessionManager::waitForWrites();
        written += files.take();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["record_bytes"] = static_cast<double>(bytes);
    state.counters["close_us"] = close / n * 1e6;
    state.counters["json_us"] = json / n * 1e6;
    state.counters["close_over_json"] = json > 0 ? close / json : 0;
    state.counters["files_per_changed_frame"] = written / n;
    stopGame();
}
BENCHMARK(BM_ChangedEggClose)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
