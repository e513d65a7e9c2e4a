// Renderer and text layout costs, each against a baseline measured in the same run.
//   Sprites: 1,000 sprites from one atlas on a 960 x 640 target, batched vs one draw call each;
//            counters: the speed-up (unbatched time / batched time) and both frame rates.
//   TextLayout: 200 labels laid out (wrapping, fallback lookup) vs the raw FreeType advance calls
//            for the same characters; counter: the ratio, and labels per second.

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <GLES2/gl2.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "platform/render/headless_context.h"
#include "platform/render/renderer.h"
#include "platform/text/fonts.h"
#include "platform/text/text.h"
#include "platform/text/utf8.h"

using namespace platform::render;
namespace text = platform::text;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The renderer is created only once a context exists. Members are destroyed in reverse order, so
// the renderer goes before the context it was made in; keep the declarations in this order.
struct Gpu {
    std::unique_ptr<HeadlessContext> context;
    std::unique_ptr<Renderer> renderer;
    std::string error;
    Gpu() {
        context = HeadlessContext::create(&error);
        if (context) renderer = Renderer::create(&error);
    }
};

// One context and renderer, made on first use and shared by the sprite and text drawing
// benchmarks. If creation failed, renderer is null and error holds the reason, so callers test it
// first.
Gpu& gpu() {
    static Gpu g;
    return g;
}

// A 512 x 512 atlas of 8 x 8 cells of 64 x 64, each cell a different colour with a transparent rim.
Pixels atlasPixels() {
    Pixels p = Pixels::make(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const int cx = x / 64, cy = y / 64, lx = x % 64, ly = y % 64;
            uint8_t* d = p.at(x, y);
            // A disc of radius 30 around the cell's centre. The comparison is strict: the pixel at
            // (2, 32) is exactly 30 away and stays transparent.
            const bool inside = (lx - 32) * (lx - 32) + (ly - 32) * (ly - 32) < 30 * 30;
            // Cell indices run from 0 to 7, so the largest colour value is 7 * 32 = 224 and fits a
            // byte.
            d[0] = static_cast<uint8_t>(cx * 32), d[1] = static_cast<uint8_t>(cy * 32), d[2] = 200;
            d[3] = inside ? 255 : 0;
        }
    return p;
}

void Sprites(benchmark::State& state) {
    Gpu& g = gpu();
    if (!g.renderer) {
        state.SkipWithError(("no GLES 2 context: " + g.error).c_str());
        return;
    }
    Renderer& r = *g.renderer;
    const TextureId atlas = r.createTexture(atlasPixels());
    const TargetId target = r.createTarget(960, 640);
    Frame f;
    f.target = target;
    f.width = 960;
    f.height = 640;

    // A fixed seed keeps the scene the same from run to run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> x(0, 960), y(0, 640), angle(0, 360), scale(0.5, 1.5);
    DrawList list;
    for (int i = 0; i < 1000; ++i) {
        const int cell = i % 64;
        // Texture coordinates are fractions of the atlas, an eighth per cell. Sprite 10 uses
        // column 2, row 1: u from 0.25 to 0.375, v from 0.125 to 0.25.
        const UvRect uv{(cell % 8) / 8.0f, (cell / 8) / 8.0f, (cell % 8 + 1) / 8.0f, (cell / 8 + 1) / 8.0f};
        // Half the 48 x 48 quad is subtracted first, so rotation and scaling turn about the
        // sprite's centre. The move to its place on the target must come last, or it would be
        // rotated and scaled as well.
        const Affine m = Affine::translate(-24, -24)
                             .then(Affine::rotation(angle(rng)))
                             .then(Affine::scaling(scale(rng), scale(rng)))
                             .then(Affine::translate(x(rng), y(rng)));
        list.push_back(makeSprite(atlas, m, 0, 0, 48, 48, uv));
    }
    const auto frame = [&](bool batched) {
        r.setBatching(batched);
        const auto t0 = Clock::now();
        r.render(list, f);
        // GL calls may return before the drawing is done; waiting here puts the drawing itself
        // into the measured time, not just its submission.
        glFinish();
        return Clock::now() - t0;
    };
    frame(true), frame(false);  // shaders compiled, buffers sized
    Clock::duration batched{}, unbatched{};
    int batchedCalls = 0, unbatchedCalls = 0;
    for (auto _ : state) {
        batched += frame(true);
        // Read before the other mode renders, so each count belongs to its own mode.
        batchedCalls = r.stats().drawCalls;
        unbatched += frame(false);
        unbatchedCalls = r.stats().drawCalls;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["speedup"] = seconds(unbatched) / seconds(batched);
    state.counters["batched_fps"] = n / seconds(batched);
    state.counters["unbatched_fps"] = n / seconds(unbatched);
    state.counters["batched_calls"] = batchedCalls;
    state.counters["unbatched_calls"] = unbatchedCalls;
    // The renderer is shared with TextDraw, so batching is switched back on after the last
    // unbatched frame.
    r.setBatching(true);
    r.destroyTarget(target);
    r.releaseTexture(atlas);
}
// The time shown covers a batched and an unbatched frame together; the counters hold the separate
// figures. Wall time is used because waiting in glFinish need not consume CPU time.
BENCHMARK(Sprites)->Unit(benchmark::kMillisecond)->UseRealTime();

// Builds 200 labels of one to eight words, mixing Latin with Japanese and Korean. Seed and
// generator are fixed, so both text benchmarks get the same list. The 15 in the index must equal
// the number of words.
std::vector<std::string> labels() {
    const char* const words[] = {"Feed",  "the", "egg", "Hatchwell", "coins", "日本語", "설정", "play", "again", "shop",
                                 "inventory", "friends", "天気", "care", "sleep"};
    std::mt19937 rng(11);
    std::vector<std::string> out;
    for (int i = 0; i < 200; ++i) {
        std::string s;
        const int n = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < n; ++k) s += std::string(k ? " " : "") + words[rng() % 15];
        out.push_back(s);
    }
    return out;
}

void TextLayout(benchmark::State& state) {
    const std::vector<std::string> ls = labels();
    const char* const fonts[] = {"BangoPro", "Andes", "Andes-ExtraBold"};
    // The baseline: FreeType's own lookups of every character, with nothing cached by us.
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // The second call runs only if the first succeeded, since a face cannot be opened without a
    // library.
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, text::fontFile("Andes").c_str(), 0, &face) != 0) {
        state.SkipWithError("FreeType could not open the Andes stand-in");
        return;
    }
    // Decoding is done ahead of time, so the baseline pays for glyph lookups alone, while layout()
    // starts from the UTF-8 text.
    std::vector<std::vector<uint32_t>> decoded;
    for (const std::string& s : ls) decoded.push_back(text::decodeUtf8(s));
    for (size_t i = 0; i < ls.size(); ++i) text::layout(ls[i], fonts[i % 3], 24, 200);  // warm caches

    Clock::duration ours{}, raw{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (size_t i = 0; i < ls.size(); ++i) benchmark::DoNotOptimize(text::layout(ls[i], fonts[i % 3], 24, 200));
        auto t1 = Clock::now();
        FT_Fixed total = 0;
        for (const auto& cps : decoded)
            for (uint32_t cp : cps) {
                FT_Fixed adv = 0;
                // FT_LOAD_NO_SCALE returns the advance in font units, which is why the face needs
                // no size set. A character the face lacks maps to glyph 0; the baseline does not
                // try another font.
                FT_Get_Advance(face, FT_Get_Char_Index(face, cp), FT_LOAD_NO_SCALE, &adv);
                total += adv;
            }
        // The sum has no other use; without this the compiler could drop the additions.
        benchmark::DoNotOptimize(total);
        auto t2 = Clock::now();
        ours += t1 - t0;
        raw += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["vs_raw_freetype"] = seconds(ours) / seconds(raw);
    state.counters["labels_per_s"] = n * static_cast<double>(ls.size()) / seconds(ours);
    // Faces belong to the library, so the face is released first.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
BENCHMARK(TextLayout)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Turning 200 laid-out labels into glyph items (atlas warm) against copying as many sprite items.
void TextDraw(benchmark::State& state) {
    Gpu& g = gpu();
    if (!g.renderer) {
        state.SkipWithError(("no GLES 2 context: " + g.error).c_str());
        return;
    }
    const std::vector<std::string> ls = labels();
    // This function has the same name as the item type, so the type must be written with its
    // namespace here.
    std::vector<platform::render::TextDraw> items;
    for (size_t i = 0; i < ls.size(); ++i) {
        platform::render::TextDraw t;
        t.text = ls[i];
        t.font = "Andes";
        t.size = 24;
        t.boxWidth = 200;
        // Four columns 240 apart and rows 12 apart: label 7 sits at (720, 12), and the last at y =
        // 588.
        t.transform = Affine::translate(static_cast<double>(i % 4) * 240, static_cast<double>(i / 4) * 12);
        items.push_back(t);
    }
    DrawList list;
    for (const auto& t : items) g.renderer->appendText(list, t);  // fills the atlas
    // The first pass also tells how many items the labels produce, which sets the size of the
    // plain list.
    const size_t glyphs = list.size();
    Clock::duration ours{}, copy{};
    for (auto _ : state) {
        // appendText adds to the end of the list, so without clearing it would grow with each
        // iteration. The clearing happens before the timer starts.
        list.clear();
        auto t0 = Clock::now();
        for (const auto& t : items) g.renderer->appendText(list, t);
        auto t1 = Clock::now();
        DrawList plain;
        plain.reserve(glyphs);
        // This list is built but not rendered, so the texture number is only a value to store. Its
        // allocation counts towards the baseline's time.
        for (size_t i = 0; i < glyphs; ++i) plain.push_back(makeSprite(1, Affine{}, 0, 0, 8, 8));
        benchmark::DoNotOptimize(plain.data());
        auto t2 = Clock::now();
        ours += t1 - t0;
        copy += t2 - t1;
    }
    state.counters["vs_plain_items"] = seconds(ours) / seconds(copy);
    state.counters["glyphs"] = static_cast<double>(glyphs);
}
BENCHMARK(TextDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
