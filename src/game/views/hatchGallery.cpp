/*
 * Adds developer gallery rows that open the care scene with the sample egg ready to hatch. Each
 * row sets the debug bonuses and unlocks, moves the egg to the end of its last stage, makes it the
 * session egg and changes view.
 */
#include "game/views/hatchGallery.h"

#include "framework/Lumarind/lmLog.h"
#include "game/Application.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/views/vDevGallery.h"

namespace hatch {
platform::Value& debugHatchUnlockValues();
platform::Value& debugHatchBonusValues();
}  // namespace hatch

namespace game::views::hatchGallery {

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

// The sample egg in its last stage, full, then the care scene with it.
void openReadyEgg(Value bonuses, Value unlocks) {
    // Both values are written on every run, even when empty, so the bonuses of one row do not
    // carry over into the next.
    hatch::debugHatchBonusValues() = bonuses;
    hatch::debugHatchUnlockValues() = unlocks;
    auto egg = vDevGallery::sampleEgg();
    auto app = APP();
    if (!egg || !app) return;
    Value stages = egg->bodydata["stages"];
    // Stages count from 1, so their number is also the index of the last one: with four stages
    // growthStage becomes 4 and growthLevel takes the growth of stages[4].
    const double last = static_cast<double>(stages.isTable() ? stages.length() : 1);
    egg->data.set("growthStage", last);
    egg->data.set("growthLevel", stages[static_cast<int>(last)]["growth"].toNumber(1));
    // An egg without hp gets 100, and one at 0 or below is raised to 1.
    egg->data.set("hp", std::max(1.0, egg->data["hp"].toNumber(100)));
    egg->dirty = true;
    app->session.set("egg", Value(egg));
    app->showLoad([] {
        if (auto a = APP()) a->gotoView("views.vGame");
    });
}

}  // namespace

void addGalleryRows() {
    vDevGallery::addRow(kPage, "Hatch ready egg", [] { openReadyEgg({}, {}); });
    vDevGallery::addRow(kPage, "Hatch with bonuses", [] {
        openReadyEgg(tbl({{"care", 50}, {"teamwork", 20}, {"golden", 30}}), {});
    });
    vDevGallery::addRow(kPage, "Hatch with unlocks", [] {
        openReadyEgg(tbl({{"care", 50}}), arr({"PZ_PID_Sugar", "PZ_PID_Coral", "PZ_PID_Ninja"}));
    });
}

}  // namespace game::views::hatchGallery
