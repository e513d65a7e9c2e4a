/*
 * Streams a list of particle classes side by side on one stage, each from its own emitter in a
 * grid of 6 columns and 4 rows, with a spinner and a repeating poof in the bottom row. streams()
 * describes how each class is thrown, and allClasses() turns each entry into an emitter table for
 * one shared layer. The layer and a small ticker are registered as updaters with the app context,
 * and an engine timer drives the poofs, so these live outside the stage's group. The stage's
 * finalize listener therefore takes them down by hand.
 */
#include "game/galleries/pieces/particlesGallery.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/qvl1000/engines/qvUpdater.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/comps/hud/spinner.h"
#include "game/fx/partclasses.h"
#include "game/galleries/galleryStage.h"
#include "game/galleries/vDevGallery.h"
#include "platform/core/engine.h"

namespace game::views::particlesGallery {

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

// Beside the other effects of the hatch and the celebrations.
constexpr const char* kPage = "Effects 3";

// The parameter's type makes the upcast to the base object, so a group can go straight into an
// options table.
Value obj(const std::shared_ptr<platform::Object>& o) { return Value(o); }

// How each class is thrown from its cell: impulse ranges, gravity (none: the class's own), the
// emission interval and the particle's scale.
struct Stream {
    const char* module;
    std::array<double, 3> forMin, forMax;
    bool weightless;
    // rate is an interval, so a smaller number emits more often: parttrail at 40 is far denser
    // than partballoon at 600.
    double rate, scale;
    // Handed to the class unchanged as its own arguments; an empty table where nothing has to be
    // set.
    Value pargs;
};

// Builds the arguments for classes that expect a sheet from whoever emits them: four rectangles of
// the hatch picture and a one-entry list choosing a frame. Frames count from 1, so hostSheet(4)
// picks the last rectangle, 242 x 247 at (254, 3).
Value hostSheet(int frame) {
    auto rect = [](double x, double y, double w, double h) { return tbl({{"x", x}, {"y", y}, {"width", w}, {"height", h}}); };
    return tbl({{"imagesheet", tbl({{"filename", "art/particles/hatchparts.png"},
                                    {"options", tbl({{"frames", arr({rect(3, 266, 177, 177), rect(254, 252, 216, 216),
                                                                     rect(3, 3, 249, 261), rect(254, 3, 242, 247)})}})}})},
                {"frames", arr({frame})}});
}

// The entries give module, forMin, forMax, weightless, rate, scale and pargs in that order, and
// their place in the list decides their cell. A negative y throws upward. Equal ends, as for
// parthealth, leave no spread in the throw. The 24 entries fill the 6 by 4 grid, so a longer list
// needs more rows in allClasses().
std::vector<Stream> streams() {
    return {
        {"partconfetti", {-200, -500, 0}, {200, -250, 0}, false, 60, 1, tbl({})},
        {"partsmoke", {-60, -60, 0}, {60, 60, 0}, true, 250, 0.4, tbl({})},
        {"partheart", {-150, -450, 0}, {150, -250, 0}, false, 80, 1, tbl({})},
        {"parthealth", {0, -300, 0}, {0, -300, 0}, false, 120, 1, tbl({})},
        {"partspincoin", {-120, -400, 0}, {120, -250, 0}, false, 250, 0.6, tbl({{"notouch", true}, {"useFakeSpin", true}})},
        {"partrewardcoin", {-120, 10, 500}, {120, 20, 600}, false, 300, 0.6, tbl({{"notouch", true}, {"usespincoin", true}})},
        {"parteggattribute", {-120, 10, 500}, {120, 20, 600}, false, 300, 1, tbl({{"notouch", true}, {"icon", "art/menus/meter/icon_mood_green.png"}})},
        {"partbubbles", {-40, -120, 0}, {40, -60, 0}, true, 200, 0.8, tbl({})},
        {"partspit", {-150, -300, 0}, {150, -150, 0}, false, 120, 1.5, tbl({})},
        {"partsparkle", {0, 0, 0}, {0, 0, 0}, true, 250, 0.3, tbl({})},
        {"parthatchsparkle", {0, 0, 0}, {0, 0, 0}, true, 200, 0.6, tbl({})},
        {"parttrail", {-80, -80, 0}, {80, 80, 0}, true, 40, 0.15, tbl({})},
        {"partballoon", {-20, 0, 0}, {20, 0, 0}, false, 600, 0.35, tbl({})},
        {"partbirthday", {-100, -350, 0}, {100, -200, 0}, false, 300, 0.6, tbl({})},
        {"partpresent", {-100, -350, 0}, {100, -200, 0}, false, 300, 0.5, tbl({})},
        {"partcandy", {-200, -400, 0}, {200, -200, 0}, false, 100, 0.5, tbl({})},
        {"partshinystars", {-300, -300, 0}, {-100, -100, 0}, false, 200, 0.3, tbl({})},
        // The space flyer passes a sheet of its own; here the hatch's sparks stand for it.
        {"partsingularity", {-60, -60, 0}, {60, 60, 0}, true, 120, 0.3, hostSheet(4)},
        {"partstartransition", {-100, -100, 0}, {100, 100, 0}, true, 100, 0.2, hostSheet(3)},
        {"parttapblobs", {-150, -350, 0}, {150, -150, 0}, false, 80, 0.4, tbl({})},
        {"partbindleburst", {-100, -200, 0}, {100, -100, 0}, true, 150, 0.5, tbl({})},
        {"partsshipspark", {-60, -60, 0}, {60, 60, 0}, true, 200, 0.5, tbl({})},
        {"partblob", {-80, -80, 0}, {80, 80, 0}, true, 60, 0.5, tbl({{"colors", platform::arr({1, 0.85, 0.4})}})},
        {"partrisingblob", {0, -160, 0}, {0, -100, 0}, true, 300, 0.4, tbl({{"frame", 2}})},
    };
}

void allClasses() {
    auto g = galleryStage::stage();
    if (!g) return;
    // The emitters below name their classes by string, so the classes are registered before the
    // first emit.
    fx::registerParticleClasses();
    auto layer = qvl1000::qv2DLayer::create(tbl({{"parent", obj(g)}, {"sort", false}}));
    if (auto app = game::context()) app->addUpdater(layer);
    const auto list = streams();
    const int cols = 6;
    const double cw = AS().width / cols, ch = AS().height / 4;
    int i = 0;
    for (const auto& s : list) {
        // The emitter sits in the middle of its cell across and three quarters of the way down,
        // which leaves room for what is thrown upward. On a 960 x 640 stage, entry 8 is column 2
        // of row 1: x = 160 * 2.5 = 400, y = 160 * 1.75 = 280.
        const double cx = cw * (i % cols + 0.5), cy = ch * (i / cols + 0.75);
        Value e = tbl({{"name", s.module},
                       {"classes", std::string("parts.") + s.module},
                       {"rate", s.rate},
                       {"x", cx},
                       {"y", cy},
                       {"scale", s.scale},
                       {"pargs", s.pargs},
                       {"forMin", arr({s.forMin[0], s.forMin[1], s.forMin[2]})},
                       {"forMax", arr({s.forMax[0], s.forMax[1], s.forMax[2]})}});
        // A zero range differs from no range: without these keys the class keeps its own gravity.
        if (s.weightless) {
            e.set("gMin", arr({0, 0, 0}));
            e.set("gMax", arr({0, 0, 0}));
        }
        // These two are thrown along z, at 500 to 600, so their gravity pulls along z too, against
        // the throw. The name is wrapped in a string to compare the text and not the pointer.
        if (std::string(s.module) == "partrewardcoin" || std::string(s.module) == "parteggattribute") {
            e.set("gMin", arr({0, 0, -600}));
            e.set("gMax", arr({0, 0, -600}));
            e.set("count", 6);
        }
        layer->emit(e);
        ++i;
    }
    // The spinner and a poof every second in the last cells.
    auto spin = comps::spinner::create(tbl({{"parent", obj(g)}, {"smallScale", 0.3}, {"bigScale", 0.4}}));
    spin->ui->setPosition(cw * 4.5, ch * 3.75);
    spin->play();
    // Lets the app context drive the spinner by forwarding each update to it. The null test
    // matters after finalize, which empties spin.
    struct Ticker : qvl1000::qvUpdater {
        std::shared_ptr<comps::spinner> spin;
        void update() override {
            if (spin) spin->update();
        }
    };
    auto ticker = std::make_shared<Ticker>();
    ticker->spin = spin;
    if (auto app = game::context()) app->addUpdater(ticker);
    // The timer holds the group weakly, since a strong capture would keep the stage's group in
    // memory for as long as the timer repeats.
    std::weak_ptr<platform::Group> wg = g;
    const double px = cw * 5.5, py = ch * 3.75;
    // The last argument, 0, makes the timer repeat until it is cancelled in the finalize listener.
    auto poofTimer = platform::engine().timers.performWithDelay(
        1000,
        [wg, px, py](const Value&) {
            // A group can be removed from the display while something still refers to it, so a
            // successful lock alone is not enough.
            if (auto grp = wg.lock(); grp && !grp->isRemoved())
                comps::poofAnimation(tbl({{"parent", obj(grp)}, {"x", px}, {"y", py}, {"xScale", 0.6}, {"yScale", 0.6}}));
        },
        0);
    // The captures keep the layer, ticker and spinner alive until the stage goes. The updaters
    // come off first, so that no update reaches a layer or spinner already destroyed, and the
    // emitters are completed before their layer is destroyed.
    g->addEventListener("finalize", [layer, ticker, spin, poofTimer](const Value&) -> Value {
        if (auto app = game::context()) {
            app->removeUpdater(layer);
            app->removeUpdater(ticker);
        }
        platform::engine().timers.cancel(poofTimer);
        layer->completeAllEmitters();
        layer->destroy();
        spin->destroy();
        // If anything still holds the ticker, its update() now does nothing.
        ticker->spin.reset();
        return {};
    });
}

}  // namespace

void addGalleryRows() { vDevGallery::addRow(kPage, "Particle classes", allClasses); }

}  // namespace game::views::particlesGallery
