#include "game/comps/zaririactor.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelEgg.h"

namespace comps {

using platform::Value;

void zaririactor::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    model_ = options["model"].as<data::models::modelEgg>();
    if (!model_.lock()) Log::warn("zaririactor: made without an egg model");
    auto root = group();
    eui = platform::Group::create();
    eui->name = "eui";
    bodybgui = platform::Group::create();
    bodybgui->name = "bodybgui";
    clothui = platform::Group::create();
    clothui->name = "clothui";
    eui->insert(bodybgui);
    eui->insert(clothui);
    if (root) root->insert(eui);
    applyStageScale();
}

void zaririactor::applyStageScale() {
    auto egg = model();
    if (!egg || !eui) return;
    Value stages = egg->bodydata["stages"];
    int stage = static_cast<int>(egg->data["growthStage"].toNumber(1));
    Value s = stages[stage];
    double xs = s["xScale"].toNumber(1), ys = s["yScale"].toNumber(1);
    if (!std::isfinite(xs) || !std::isfinite(ys)) return;
    eui->setXScale(xs);
    eui->setYScale(ys);
}

void zaririactor::teardown() {
    model_.reset();
    eui.reset();
    bodybgui.reset();
    clothui.reset();
    qvl1100::qvSpriteBase::teardown();
}

}  // namespace comps
