// hwsound: renders the game's sound recipes (sound/recipes/NAME.json) into the resources folder
// as NAME.ogg (the desktop's format) and NAME.wav (the simulator's). Only recipes newer than their
// output, or all of them after the tool itself changed, are rendered again.
//   hwsound RECIPES OUT [--force]
//   hwsound --measure RECIPE.json      prints length, peak, loudness and loop join

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "synth.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary mode, so the text reaches render byte for byte. It sets no reason when the open
// fails, which is why callers print "cannot read" when why is still empty.
bool readText(const fs::path& p, std::string& out) {
    std::ifstream f(p, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

// An output whose time cannot be read, such as one not yet rendered, counts as stale. Equal times
// count as fresh, since both comparisons are strict.
bool stale(const fs::path& recipe, const fs::path& out, fs::file_time_type tool) {
    std::error_code ec;
    auto o = fs::last_write_time(out, ec);
    if (ec) return true;
    return o < fs::last_write_time(recipe) || o < tool;
}

}  // namespace

int main(int argc, char** argv) {
    // Measuring renders in memory and writes no files. It needs exactly three arguments, so it is
    // told apart before the normal mode reads the first two as folders.
    if (argc == 3 && std::string(argv[1]) == "--measure") {
        std::string text, why;
        hwsound::Rendered r;
        if (!readText(argv[2], text) || !hwsound::render(text, r, why)) {
            std::fprintf(stderr, "hwsound: %s: %s\n", argv[2], why.empty() ? "cannot read" : why.c_str());
            return 1;
        }
        std::printf("%s: %.3f s, peak %.2f dBFS, loudness %.2f dBFS, loop join %.2f\n", argv[2],
                    double(r.samples.size()) / r.rate, hwsound::peakDb(r.samples),
                    hwsound::loudnessDb(r.samples, r.rate), hwsound::loopJoinRatio(r.samples));
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: hwsound RECIPES OUT [--force] | hwsound --measure RECIPE.json\n");
        return 2;
    }
    const fs::path recipes = argv[1], out = argv[2];
    const bool force = argc > 3 && std::string(argv[3]) == "--force";
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "hwsound: cannot make %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    fs::file_time_type tool{};
    // The running program's own time stands for the synthesiser's version: outputs older than the
    // build are rendered again even if their recipes did not change.
    if (auto self = fs::read_symlink("/proc/self/exe", ec); !ec) tool = fs::last_write_time(self, ec);
    std::vector<fs::path> todo;
    int total = 0;
    // A listing error ends up in ec and leaves the loop with nothing to visit. It is reported
    // after the workers have joined.
    for (const auto& e : fs::directory_iterator(recipes, ec)) {
        if (e.path().extension() != ".json") continue;
        ++total;
        const std::string name = e.path().stem().string();
        // Either output being stale queues the recipe once, and the worker then writes both
        // formats.
        if (force || stale(e.path(), out / (name + ".ogg"), tool) || stale(e.path(), out / (name + ".wav"), tool))
            todo.push_back(e.path());
    }
    std::atomic<size_t> next{0};
    std::atomic<int> rendered{0}, failed{0};
    std::mutex printing;
    auto worker = [&] {
        for (size_t i; (i = next++) < todo.size();) {
            const fs::path& p = todo[i];
            const std::string name = p.stem().string();
            std::string text, why;
            hwsound::Rendered r;
            if (!readText(p, text) || !hwsound::render(text, r, why) ||
                !hwsound::writeOgg((out / (name + ".ogg")).string(), r, why) ||
                !hwsound::writeWav((out / (name + ".wav")).string(), r, why)) {
                std::lock_guard<std::mutex> lock(printing);
                std::fprintf(stderr, "hwsound: %s: %s\n", p.c_str(), why.empty() ? "cannot read" : why.c_str());
                ++failed;
                continue;
            }
            ++rendered;
        }
    };
    std::vector<std::thread> pool;
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of one
    // thread. With 16 cores the pool still stops at 8.
    unsigned n = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    for (unsigned k = 0; k < n; ++k) pool.emplace_back(worker);
    for (auto& t : pool) t.join();
    if (ec) {
        std::fprintf(stderr, "hwsound: cannot list %s: %s\n", recipes.c_str(), ec.message().c_str());
        return 1;
    }
    if (rendered) std::printf("hwsound: rendered %d of %d sounds\n", rendered.load(), total);
    return failed ? 1 : 0;
}
