// 500 image loads through the loaders that prefer downloaded files against the platform loader
// alone: the wrapper adds one file-attribute query in the documents folder per load (the goal is
// under 1.2 times the plain load). The documents folder holds one downloaded picture, so most
// loads miss it as in a real game.
// Counters: "wrapped_vs_plain", "plain_us" and "wrapped_us" (per load).

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "game/util/downloadedFiles.h"
#include "platform/core/files.h"
#include "platform/display/display.h"
#include "platform/display/image.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace disp = platform::display;

const std::vector<std::string> kPictures = {
    "art/global_assets/icon/icon_coin.png",       "art/global_assets/icon/icon_charm.png",
    "art/global_assets/icon/icon_heart.png",      "art/global_assets/buttons/btn_ok.png",
    "art/global_assets/buttons/btn_exit.png",     "art/global_assets/buttons/btn_back.png",
    "art/global_assets/buttons/btn_continue.png", "art/global_assets/misc_panels/bg_wood.png",
};
constexpr int kLoads = 500;

double loadAll() {
    auto group = disp::newGroup();
    const auto start = Clock::now();
    for (int i = 0; i < kLoads; ++i) benchmark::DoNotOptimize(disp::newImage(group, kPictures[i % kPictures.size()]));
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    group->removeSelf();
    return s;
}

void BM_DownloadedFileLoads(benchmark::State& state) {
    const std::string docs = std::filesystem::temp_directory_path() / "hw-bench-downloaded";
    std::filesystem::remove_all(docs);
    platform::setDataDir(docs);
    std::string bytes;
    platform::readFile(platform::pathFor(kPictures[1], platform::Folder::Resources), bytes);
    const std::string one = platform::pathFor(kPictures[0], platform::Folder::Documents);
    std::filesystem::create_directories(std::filesystem::path(one).parent_path());
    platform::writeFile(one, bytes);
    disp::reset();
    loadAll();  // the picture sizes are read once into the cache either way
    double plain = 0, wrapped = 0;
    for (auto _ : state) {
        util::downloadedFiles::uninstall();
        plain += loadAll();
        util::downloadedFiles::install();
        wrapped += loadAll();
    }
    util::downloadedFiles::uninstall();
    const double n = static_cast<double>(state.iterations()) * kLoads;
    state.counters["wrapped_vs_plain"] = plain > 0 ? wrapped / plain : 0;
    state.counters["plain_us"] = plain / n * 1e6;
    state.counters["wrapped_us"] = wrapped / n * 1e6;
    std::filesystem::remove_all(docs);
}
BENCHMARK(BM_DownloadedFileLoads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
