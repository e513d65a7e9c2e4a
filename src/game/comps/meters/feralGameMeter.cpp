/*
 * Lays out a base picture with a row of five empty cells, keeps the cell positions in cellX, and
 * on each increment covers the next cell with a filled picture, using count as the number of cells
 * already covered.
 */
#include "game/comps/meters/feralGameMeter.h"

#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "game/art/sheets.h"

namespace comps::feralGameMeter {

using platform::Value;
namespace display = platform::display;

namespace {

constexpr const char* kSheet = "art/backyard/backyard_common";

platform::ImageObjectPtr frame(const platform::GroupPtr& g, const char* name) {
    auto sheet = art::newSheet(kSheet);
    auto index = art::getFrameIndex(art::loadTable(kSheet), name);
    // Without the sheet or the named frame a single picture is used instead, for example
    // art/backyard/backyard_common/meter_feral_fill.png.
    if (!sheet || !index) return display::newImage(g, std::string(kSheet) + "/" + name + ".png");
    return display::newImage(g, sheet, *index);
}

}  // namespace

std::shared_ptr<Meter> create(const Value& options) {
    auto m = std::make_shared<Meter>();
    m->group = display::newGroup(options["parent"].as<platform::Group>());
    m->group->setPosition(options["x"].toNumber(0), options["y"].toNumber(0));
    auto base = frame(m->group, "blank_base_feral");
    const double w = base->width();
    for (int i = 1; i <= 5; ++i) {
        const double x = (w - 10) / 10 * (2 * i - 6);
        m->cellX.push_back(x);
        auto cell = frame(m->group, "meter_feral_base");
        cell->setPosition(x, 0);
    }
    return m;
}

void Meter::increment() {
    // A full meter ignores further calls, so count stops at 5 and the index below stays within
    // cellX.
    if (count >= static_cast<int>(cellX.size()) || !group) return;
    ++count;
    auto cell = frame(group, "meter_feral_fill");
    cell->setPosition(cellX[static_cast<size_t>(count - 1)], 0);
    cell->setAlpha(0);
    platform::TransitionOptions t;
    t.time = 200;
    platform::engine().transitions.to(cell, {{"alpha", 1}}, t);
}

}  // namespace comps::feralGameMeter
