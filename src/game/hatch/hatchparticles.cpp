/*
 * Builds the two kinds of particle the hatch scene moves itself. makeRisingSparkle places a
 * sparkle anywhere on the screen and its update carries it from the top edge back to the bottom;
 * makeShellPiece returns a falling piece without a picture, whose group the caller fills.
 */
#include "game/hatch/hatchparticles.h"

#include <cmath>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/art/sheets.h"
#include "game/util/random.h"
#include "platform/display/display.h"

namespace hatch {

using platform::tbl;
using platform::Value;

namespace {

constexpr const char* kSparkleSheet = "art/menus/multiplayer/goldegg_sparkles";

class ShellPiece : public qvl1000::qv2DParticle {
public:
    static std::shared_ptr<ShellPiece> create(const Value& options = {}) { return make<ShellPiece>(options); }
    const char* typeName() const override { return "ShellPiece"; }
};

}  // namespace

void RisingSparkle::update() {
    step();
    const auto& s = AS().screen;
    const double h = group() ? group()->contentHeight() : 0;
    // Waits until the whole picture is above the edge. With top 0 and a height of 20 it wraps once
    // y is below -10, and re-enters 10 under the bottom at a new random x.
    if (y + h / 2 < s.top) {
        y = s.top + s.height + h / 2;
        x = s.left + util::random() * s.width;
        if (auto g = group()) g->setPosition(x, y);
    }
}

std::shared_ptr<RisingSparkle> makeRisingSparkle(const data::RisingSystem& sys) {
    const auto& s = AS().screen;
    auto p = RisingSparkle::create(tbl({{"x", s.left + util::random() * s.width},
                                        {"y", s.top + util::random() * s.height},
                                        {"vy", sys.VEL},
                                        {"gravity", 0},
                                        {"alphaDie", false}}));
    p->gy = 0;
    p->vy = sys.VEL;
    // A draw of 0.7 over three frames gives index 2. The remainder keeps the index in range should
    // the draw ever reach 1; an empty list means frame 1.
    int frame = sys.VALIDFRAMES.empty() ? 1
                                        : sys.VALIDFRAMES[static_cast<size_t>(util::random() * static_cast<double>(sys.VALIDFRAMES.size())) %
                                                          sys.VALIDFRAMES.size()];
    const bool large = frame == 1 || frame == 3;
    const double scale = large ? sys.SCALE_LARGE + util::random() * sys.VARIANCE_LARGE : sys.SCALE + util::random() * sys.VARIANCE;
    if (auto g = p->group()) {
        if (auto sheet = art::newSheet(kSparkleSheet)) platform::display::newImage(g, sheet, frame);
        g->setScale(scale, scale);
        g->setPosition(p->x, p->y);
    }
    // Leaving the screen must not end a sparkle, as its own update brings it back.
    p->ignoreTop = p->ignoreLeft = p->ignoreRight = p->ignoreDown = true;
    p->frame = frame;
    p->scale = scale;
    return p;
}

std::shared_ptr<qvl1000::qv2DParticle> makeShellPiece(const Value& options) {
    auto p = ShellPiece::create(tbl({{"x", options["x"]}, {"y", options["y"]}, {"gravity", options["gravity"]}}));
    p->rot = options["rot"].toNumber(0);
    // Without a gravity option the piece falls with 900.
    p->gy = options["gravity"].toNumber(900);
    p->alphaDie = false;
    if (auto g = p->group()) g->setPosition(p->x, p->y);
    return p;
}

}  // namespace hatch
