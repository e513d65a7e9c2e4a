/*
 * Builds the egg's display groups and body picture, and answers questions about its look. init
 * nests the body and clothing groups inside eui, so scaling eui for a growth stage scales both.
 * The egg is held weakly and locked again at each use, so the methods here that read it cope with
 * its absence.
 */
#include "game/comps/zaririactor.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/art/sheets.h"
#include "game/data/models/modelEgg.h"
#include "platform/display/display.h"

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
    // Insertion order is drawing order: the body goes in first, so clothui covers it.
    eui->insert(bodybgui);
    eui->insert(clothui);
    if (root) root->insert(eui);
    if (auto egg = model()) {
        auto sheet = art::newSheet("art/iap/iapeggs");
        auto frame = art::getFrameIndex(art::loadTable("art/iap/iapeggs"), egg->getEggtype());
        if (sheet && frame) {
            bodyImage = platform::display::newImage(bodybgui, sheet, *frame);
            bodyImage->setAnchorY(1);  // the body stands on the actor's point
        }
    }
    applyStageScale();
}

double zaririactor::getMouthY() const {
    // The mouth sits at two fifths of the body's height above its base.
    double h = bodyImage ? bodyImage->height() : 200;
    // Without a body picture h is 200 and the result is -80; negative is up from the base.
    return -0.4 * h;
}

void zaririactor::saveRestoreInfo(Value& record) const {
    // The replacement reaches the caller through the reference; a record that is already a table
    // keeps its unrelated keys.
    if (!record.isTable()) record = Value(platform::Table::make());
    auto egg = model();
    std::string type = egg ? egg->getEggtype() : "normal";
    record.set("body", platform::tbl({{"type", type}, {"mood", mood}}));
    record.set("mouth", platform::tbl({{"shape", mood}}));
    for (const char* eye : {"leye", "reye"})
        record.set(eye, platform::tbl({{"shape", "normal"}, {"pupil", "normal"}, {"highlight", "normal"}}));
}

void zaririactor::queueAnimFile(const std::string& module) {
    lastQueuedAnim = module;
    Log::debug("zaririactor: the animation \"{}\" has no frames yet", module);
}

void zaririactor::applyStageScale() {
    auto egg = model();
    if (!egg || !eui) return;
    Value stages = egg->bodydata["stages"];
    int stage = static_cast<int>(egg->data["growthStage"].toNumber(1));
    Value s = stages[stage];
    double xs = s["xScale"].toNumber(1), ys = s["yScale"].toNumber(1);
    // Leaves before either axis is set, so eui keeps both of its earlier scales.
    if (!std::isfinite(xs) || !std::isfinite(ys)) return;
    eui->setXScale(xs);
    eui->setYScale(ys);
}

void zaririactor::teardown() {
    // From here model() gives null.
    model_.reset();
    eui.reset();
    bodybgui.reset();
    clothui.reset();
    qvl1100::qvSpriteBase::teardown();
}

}  // namespace comps
