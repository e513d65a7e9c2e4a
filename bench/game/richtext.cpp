// Rich text against plain text objects, measured in the same run.
// JapaneseLayout: laying out a 400-character Japanese text, outlined and shadowed, in the
//   per-character mode (400 pieces of ten text objects each, no punctuation joins two), against making its 4,000 single-line
//   text objects directly at the same places. Counter "ratio" = layout / direct (goal: < 1.5).
// IdleFrame: one frame (the engine's step and the walk of the stage into the draw list) with 300
//   idle formatted texts against one with 300 plain texts of the same words. Counter "ratio" =
//   formatted / plain (goal: close to 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "game/util/textBox.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/render/headless_context.h"
#include "platform/render/renderer.h"
#include "platform/render/scene.h"

using namespace platform;
namespace tb = util::textBox;
namespace rd = platform::render;
using SteadyClock = std::chrono::steady_clock;

namespace {

double seconds(SteadyClock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string japanese(int chars) {
    static const char* const kChars[] = {"\u305f", "\u307e", "\u3054", "\u306f", "\u5143", "\u6c17", "\u3067",
                                         "\u3059", "\u5b50", "\u4eca", "\u65e5", "\u3082", "\u304a", "\u3084",
                                         "\u3064", "\u3092", "\u98df", "\u3079", "\u305f", "\u5922"};
    std::string s;
    // Counts characters, not bytes: each table entry is one character stored as several bytes. 400
    // characters repeat the table of 20 twenty times.
    for (int i = 0; i < chars; ++i) s += kChars[i % 20];
    return s;
}

void JapaneseLayout(benchmark::State& state) {
    engine().reset();
    display::reset();
    // This setting outlives the call, so it is put back to nullopt at the end, or later text
    // layouts would inherit it.
    tb::setPerCharacterMode(true);
    const std::string text = japanese(400);
    Value opts = tbl({{"text", "{" + text + "}"},
                      {"width", 600},
                      {"font", "Andes"},
                      {"fontSize", 20},
                      {"fontColor", arr({1, 1, 1})},
                      {"shadowColor", arr({0, 0, 0, 0.5})}});
    // The places the layout chose, so the direct baseline draws the same thing.
    struct Spot {
        std::string text;
        double x, y;
    };
    // Filled by one untimed trial layout. The baseline therefore gets its positions for nothing
    // and pays only for creating and placing the objects.
    std::vector<Spot> spots;
    {
        auto ft = tb::createFormattedText(opts);
        auto g = ft->group();
        // Children are numbered from 1, and the loop starts at the second, reading one spot from
        // each piece group.
        for (int i = 2; i <= g->numChildren(); ++i) {
            auto pg = std::dynamic_pointer_cast<Group>(g->child(i));
            // The last child of a piece is its main text, on top of the shadow and outline copies.
            // Its string and the position of its group are all the baseline needs.
            auto main = std::dynamic_pointer_cast<TextObject>(pg->child(pg->numChildren()));
            spots.push_back({main->text(), pg->x(), pg->y()});
        }
        g->removeSelf();
    }
    // One copy shifted by 1, eight in a ring 2 units out, and the unshifted text last, so that it
    // is drawn on top. Ten for each of 400 pieces gives the 4,000 objects.
    const double off[10][2] = {{1, 1}, {-2, -2}, {0, -2}, {2, -2}, {2, 0}, {2, 2}, {0, 2}, {-2, 2}, {-2, 0}, {0, 0}};
    SteadyClock::duration layout{}, direct{};
    int objects = 0;
    for (auto _ : state) {
        auto t0 = SteadyClock::now();
        auto ft = tb::createFormattedText(opts);
        auto t1 = SteadyClock::now();
        // Creating the root group falls within the direct side's time, as createFormattedText also
        // makes its own group.
        auto root = display::newGroup();
        objects = 0;
        for (const Spot& s : spots) {
            for (const auto& o : off) {
                TextOptions to;
                to.text = s.text;
                to.font = "Andes";
                to.fontSize = 20;
                auto t = display::newText(root, to);
                t->setAnchorX(0);
                t->setAnchorY(0);
                t->setPosition(s.x + o[0], s.y + o[1]);
                t->setFillColor(0, 0, 0, 1);
                ++objects;
            }
        }
        auto t2 = SteadyClock::now();
        benchmark::DoNotOptimize(ft->pieceCount());
        // Both trees are removed after t2, so teardown counts for neither side and no round leaves
        // objects on the stage for the next.
        ft->group()->removeSelf();
        root->removeSelf();
        layout += t1 - t0;
        direct += t2 - t1;
    }
    // Computed from the summed durations. The time the benchmark itself reports covers both sides
    // and the teardown, so it is not the layout time.
    state.counters["ratio"] = seconds(layout) / seconds(direct);
    state.counters["pieces"] = static_cast<double>(spots.size());
    state.counters["direct_objects"] = objects;
    tb::setPerCharacterMode(std::nullopt);
    display::reset();
    engine().reset();
}
BENCHMARK(JapaneseLayout)->Unit(benchmark::kMillisecond)->UseRealTime();

void IdleFrame(benchmark::State& state) {
    std::string err;
    // The context is declared before the renderer and so is destroyed after it. If either cannot
    // be created, the benchmark is skipped with the error text.
    auto ctx = rd::HeadlessContext::create(&err);
    auto r = ctx ? rd::Renderer::create(&err) : nullptr;
    if (!r) {
        state.SkipWithError(("no GLES 2 context: " + err).c_str());
        return;
    }
    engine().reset();
    display::reset();
    tb::setPerCharacterMode(false);
    auto formatted = display::newGroup();
    auto plain = display::newGroup();
    std::vector<std::shared_ptr<tb::FormattedText>> texts;
    for (int i = 0; i < 300; ++i) {
        // "1000" to "1299": all different, and all four digits long.
        const std::string word = std::to_string(1000 + i);
        // A grid of 20 columns and 15 rows. Text 25 lands in column 5 of row 1, at x = 30 + 5 * 45
        // = 255 and y = 20 + 40 = 60.
        const double x = 30 + (i % 20) * 45, y = 20 + (i / 20) * 40;
        texts.push_back(tb::createFormattedText(
            tbl({{"text", word}, {"x", x}, {"y", y}, {"font", "Andes"}, {"fontSize", 18}, {"parent", Value(formatted)}})));
        auto t = display::newText(plain, word, x, y, "Andes", 18);
    }
    rd::SceneDrawer scene(*r);
    rd::DrawList list;
    // Both groups stay on the stage and only visibility decides which is drawn. Switching it and
    // emptying the list happen before the clock starts, so the result covers just the engine step
    // and the walk of the stage.
    auto frame = [&](const GroupPtr& shown, const GroupPtr& hidden) {
        shown->setVisible(true);
        hidden->setVisible(false);
        list.clear();
        auto t0 = SteadyClock::now();
        engine().stepFrame();
        scene.append(*display::stage(), list);
        return SteadyClock::now() - t0;
    };
    frame(formatted, plain);  // glyphs rasterised, caches warm
    frame(plain, formatted);
    SteadyClock::duration withFormatted{}, withPlain{};
    for (auto _ : state) {
        // The two sides alternate within each iteration, so a slow spell of the machine weighs on
        // both about equally.
        withFormatted += frame(formatted, plain);
        withPlain += frame(plain, formatted);
    }
    state.counters["ratio"] = seconds(withFormatted) / seconds(withPlain);
    // Microseconds for a formatted frame alone, while the benchmark's own time covers a frame of
    // each kind.
    state.counters["frame_us"] = seconds(withFormatted) / static_cast<double>(state.iterations()) * 1e6;
    // Lets go of the formatted texts before the display they stand on is reset.
    texts.clear();
    display::reset();
    engine().reset();
}
BENCHMARK(IdleFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
