// The cost of walking the display tree into the draw list, against building the same list
// directly from precomputed matrices (the renderer's own builders, no tree). The scene: 1,000
// images cut from one 8 x 8 sheet, in 10 groups, turned and scaled, on the 960 x 640 screen.
// Counters: "walk_vs_plain" (tree walk time / direct list time), "walk_us" per frame, and
// "frame_fps": walk plus drawing on llvmpipe.

#include <benchmark/benchmark.h>
#include <GLES2/gl2.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "platform/core/files.h"
#include "platform/display/display.h"
#include "platform/render/headless_context.h"
#include "platform/render/image_io.h"
#include "platform/render/renderer.h"
#include "platform/render/scene.h"

using namespace platform;
namespace rd = platform::render;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

rd::Pixels atlas() {
    rd::Pixels p = rd::Pixels::make(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            // Integer division keeps the colour constant inside each 64-pixel cell: x = 200 gives
            // 200 / 64 = 3 and red 96. The largest value is 7 * 32 = 224, so the cast to a byte
            // loses nothing.
            uint8_t* d = p.at(x, y);
            d[0] = static_cast<uint8_t>(x / 64 * 32), d[1] = static_cast<uint8_t>(y / 64 * 32), d[2] = 200, d[3] = 255;
        }
    return p;
}

void SceneWalk(benchmark::State& state) {
    std::string err;
    auto ctx = rd::HeadlessContext::create(&err);
    auto r = ctx ? rd::Renderer::create(&err) : nullptr;
    // A missing context also leaves r null, so this one test covers both failures and err holds
    // the reason. SkipWithError does not leave the function, hence the return.
    if (!r) {
        state.SkipWithError(("no GLES 2 context: " + err).c_str());
        return;
    }
    r->setResourceDir(".");
    // The process id in the name keeps runs going on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("hw_bench_scene_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    setDataDir(dir.string());
    display::reset();
    rd::writePng(pathFor("atlas.png", Folder::Documents), atlas());
    auto sheet = display::newImageSheet("atlas.png", tbl({{"width", 64}, {"height", 64}, {"numFrames", 64}}), "documents");

    // The fixed seed repeats the same random sequence on each run, so the scene does not change
    // from one run to the next.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> x(0, 960), y(0, 640), angle(0, 360), scale(0.5, 1.5);
    std::vector<DisplayObjectPtr> objects;
    for (int g = 0; g < 10; ++g) {
        auto group = display::newGroup();
        group->setPosition(g * 4.0, 0);
        for (int i = 0; i < 100; ++i) {
            auto img = display::newImageRect(group, sheet, 1 + (g * 100 + i) % 64, 48, 48);
            img->setPosition(x(rng), y(rng));
            img->setRotation(angle(rng));
            img->setScale(scale(rng), scale(rng));
            // Kept in creation order, because the direct loop works out an image's sheet cell from
            // its index here.
            objects.push_back(img);
        }
    }
    const rd::TextureId tex = r->loadImage(pathFor("atlas.png", Folder::Documents)).texture;
    rd::SceneDrawer scene(*r);
    const rd::TargetId target = r->createTarget(960, 640);
    const rd::Frame f = rd::screenFrame(target, 960, 640);

    rd::DrawList list;
    scene.append(*display::stage(), list);  // textures loaded, caches warm
    Clock::duration walk{}, plain{}, frames{};
    for (auto _ : state) {
        list.clear();
        // Read after the clear, so emptying the previous frame's list is not charged to the walk.
        auto t0 = Clock::now();
        scene.append(*display::stage(), list);
        auto t1 = Clock::now();
        rd::DrawList direct;
        direct.reserve(objects.size());
        for (size_t i = 0; i < objects.size(); ++i) {
            const Affine& w = objects[i]->worldTransform();
            // Cells count from 0 and sheet frames from 1. Object 100 (g = 1, i = 0) was given
            // frame 1 + 100 % 64 = 37, which is cell 36 here: column 4, row 4, so u and v both run
            // from 0.5 to 0.625.
            const int cell = static_cast<int>(i % 64);
            const rd::UvRect uv{(cell % 8) / 8.0f, (cell / 8) / 8.0f, (cell % 8 + 1) / 8.0f, (cell / 8 + 1) / 8.0f};
            // The offset of -24 is half of 48, which centres the quad on the object's origin, so
            // the matrix turns and scales it about its middle.
            direct.push_back(rd::makeSprite(tex, {w.a, w.b, w.c, w.d, w.tx, w.ty}, -24, -24, 48, 48, uv));
        }
        benchmark::DoNotOptimize(direct.data());
        auto t2 = Clock::now();
        r->render(list, f);
        // GL calls may return before the drawing is done; without this wait t3 could miss much of
        // it.
        glFinish();
        auto t3 = Clock::now();
        walk += t1 - t0;
        plain += t2 - t1;
        // Leaves out t1 to t2, the direct list, which is no part of a real frame.
        frames += (t1 - t0) + (t3 - t2);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["walk_vs_plain"] = seconds(walk) / seconds(plain);
    state.counters["walk_us"] = seconds(walk) / n * 1e6;
    state.counters["frame_fps"] = n / seconds(frames);
    state.counters["items"] = static_cast<double>(list.size());
    r->destroyTarget(target);
    objects.clear();
    display::reset();
    std::filesystem::remove_all(dir);
}
// The reported wall time covers the walk, the direct list and the drawing together; the counters
// hold the separate figures.
BENCHMARK(SceneWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
