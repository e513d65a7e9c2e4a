/*
 * Draws an egg's growth over all its stages as one bar and keeps it in step with the egg. `init`
 * builds the parts once, in an upright frame that is then turned, and ends with a first
 * `setValue`; `update` repeats that call with the egg's current level. `setValue` turns the level
 * within the stage into growth over all stages, and from that one number come the fill, the marker
 * states and the opacity.
 */
#include "game/comps/meters/GrowthRuler.h"

#include <algorithm>
#include <cmath>

#include "game/data/models/modelEgg.h"
#include "platform/display/display.h"

namespace comps {

using platform::Value;
namespace disp = platform::display;

namespace {
constexpr const char* kDir = "art/menus/meters/";
// Least share of the length that the fill gets, so its height isn't zero for an egg without
// growth.
constexpr double kMinFill = 0.01;
}  // namespace

void GrowthRuler::Marker::setState(const std::string& s) {
    state = s;
    full->setVisible(s == "complete");
    selected->setVisible(s == "progress");
    empty->setVisible(s == "empty");
}

// Adds the full growth of the earlier stages to the level. With stages of 100, 200 and 300, level
// 50 in stage 2 gives 150 of 600.
double GrowthRuler::overallGrowth(const gauges::GaugeEgg& egg, double level) {
    double total = 0, before = 0;
    const int n = egg.stageCount(), stage = egg.growthStage();
    for (int i = 1; i <= n; ++i) {
        total += egg.stageGrowth(i);
        if (i < stage) before += egg.stageGrowth(i);
    }
    return std::clamp(level + before, 0.0, total);
}

// Marker i stands at the start of stage i and is complete once that stage's end is reached. With
// stages of 100, 200 and 300, an overall 150 gives complete, progress, empty, empty. The extra
// last marker compares with the full total, so it is complete only at full growth.
std::vector<std::string> GrowthRuler::markerStates(const gauges::GaugeEgg& egg, double overall) {
    const int n = egg.stageCount();
    std::vector<std::string> out;
    double sum = 0;
    bool progressed = false;
    for (int i = 1; i <= n + 1; ++i) {
        if (i <= n) sum += egg.stageGrowth(i);
        if (progressed) out.push_back("empty");
        else if (overall < sum) {
            out.push_back("progress");
            progressed = true;
        } else out.push_back("complete");
    }
    return out;
}

void GrowthRuler::init(const Value& options) {
    if (initd) return;
    qvl1000::qvSpriteBase::init(options);
    if (auto model = options["egg"].as<data::models::modelEgg>()) egg = gauges::GaugeEgg::of(model);
    else {
        egg = gauges::GaugeEgg::sample(platform::tbl({{"growthStage", 2}}));
        // The sample has to exist first, since its own stage growth sets the level: a quarter of
        // stage 2.
        egg.sampleData.set("growthLevel", 0.25 * egg.stageGrowth(2));
    }
    auto g = group();
    g->name = "GrowthRuler";
    x = options["x"].toNumber(0);
    y = options["y"].toNumber(0);
    g->setPosition(x, y);
    // Drawn upright with the start at the bottom, then turned a quarter clockwise.
    rotated = disp::newGroup(g);
    rotated->setRotation(90);
    rulerBack = disp::newImage(rotated, std::string(kDir) + "ruler_back.png");
    length = rulerBack->height();
    fillShape = disp::newRect(rotated, 0, 0, rulerBack->width(), length);
    fillShape->setFillColor(0.47, 1, 0.74);
    fillShape->setAnchor(0.5, 1);
    fillShape->setY(length / 2);
    rulerFront = disp::newImage(rotated, std::string(kDir) + "ruler_front.png");
    // From here the front image's height is the length that places the markers and scales the
    // fill.
    length = rulerFront->height();
    const int n = egg.stageCount();
    for (int i = 1; i <= n; ++i) totalGrowth += egg.stageGrowth(i);
    double c = 0;
    for (int i = 1; i <= n + 1; ++i) {
        Marker m;
        m.ui = disp::newGroup(rotated);
        m.full = disp::newImage(m.ui, std::string(kDir) + "slot_egg_full.png");
        m.selected = disp::newImage(m.ui, std::string(kDir) + "slot_egg_selected.png");
        m.empty = disp::newImage(m.ui, std::string(kDir) + "slot_egg_empty.png");
        m.setState("empty");
        const double share = totalGrowth > 0 ? c / totalGrowth : 0;
        // Markers keep 5% clear at both ends: on a length of 1000, shares 0, 0.5 and 1 lie at 50,
        // 500 and 950.
        const double along = std::floor(share * 0.9 * length + 0.05 * length);
        // Upright side: after the quarter turn, the ruler's -x side is uppermost on screen.
        m.ui->setPosition(-(rulerFront->width() / 2 + m.full->height() / 2 + 2), length / 2 - along);
        m.ui->setRotation(-90);
        // Later markers are larger: three stages give scales of 0.4, 0.6, 0.8 and 1.
        const double sc = 1 - (n + 1 - i) * 0.2;
        m.ui->setScale(sc, sc);
        if (i <= n) c += egg.stageGrowth(i);
        stageIcons.push_back(m);
    }
    setValue(egg.growthLevel());
}

void GrowthRuler::update() {
    if (destroyed()) return;
    qvl1000::qvSpriteBase::update();
    setValue(egg.growthLevel());
}

void GrowthRuler::setValue(double level) {
    // A level that is not finite is ignored and the last drawing stays.
    if (destroyed() || !std::isfinite(level)) return;
    const double overall = overallGrowth(egg, level);
    const double share = totalGrowth > 0 ? overall / totalGrowth : 0;
    fillShape->setHeight(std::max(kMinFill, share) * length);
    auto states = markerStates(egg, overall);
    for (size_t i = 0; i < stageIcons.size() && i < states.size(); ++i)
        if (stageIcons[i].state != states[i]) stageIcons[i].setState(states[i]);
    double stageEnd = 0;
    for (int i = 1; i <= egg.growthStage() && i <= egg.stageCount(); ++i) stageEnd += egg.stageGrowth(i);
    // Full opacity means the current stage is complete, not the whole growth: stages of 100 and
    // 200 in stage 2 need an overall 300.
    group()->setAlpha(overall >= stageEnd ? 1 : 0.6);
    currentValue = overall;
}

}  // namespace comps
