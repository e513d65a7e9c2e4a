#include "game/galleries/places/hatchGallery.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/meters/meterHatch.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/galleries/galleryStage.h"
#include "game/galleries/vDevGallery.h"

namespace hatch {
platform::Value& debugHatchUnlockValues();
platform::Value& debugHatchBonusValues();
}  // namespace hatch

namespace game::views::hatchGallery {

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

// The sample egg with a stage full, then the care scene with it: the last stage (a hatch button
// over the egg) or the first (a grow button).
void openFullStage(bool last) {
    auto egg = vDevGallery::sampleEgg();
    if (!egg) return;
    Value stages = egg->bodydata["stages"];
    const int stage = last ? static_cast<int>(stages.isTable() ? stages.length() : 1) : 1;
    egg->data.set("growthStage", stage);
    egg->data.set("growthLevel", stages[stage]["growth"].toNumber(1));
    egg->data.set("hp", std::max(1.0, egg->data["hp"].toNumber(100)));
    egg->dirty = true;
    galleryStage::careWith(egg);
}

void openReadyEgg(Value bonuses, Value unlocks) {
    hatch::debugHatchBonusValues() = bonuses;
    hatch::debugHatchUnlockValues() = unlocks;
    openFullStage(true);
}

// The meter's three looks side by side (filling, grow ready, hatch ready) and time texts in its
// glyphs, on a stage over the gallery; the sample egg's growth is put back afterwards.
void meterLooks() {
    auto egg = vDevGallery::sampleEgg();
    auto g = egg ? galleryStage::stage() : nullptr;
    if (!g) return;
    const auto& sc = AS().screen;
    const Value stage = egg->data["growthStage"], level = egg->data["growthLevel"];
    Value stages = egg->bodydata["stages"];
    const int lastStage = static_cast<int>(stages.isTable() ? stages.length() : 1);
    struct Look {
        int stage;
        double share;  // of the stage's growth
    };
    const Look looks[] = {{1, 0.4}, {1, 1}, {lastStage, 1}};
    auto meters = std::make_shared<std::vector<std::shared_ptr<comps::meterHatch>>>();
    for (int i = 0; i < 3; ++i) {
        auto m = comps::meterHatch::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(g))},
                                                {"x", sc.left + sc.width * (0.2 + 0.3 * i)},
                                                {"y", sc.top + sc.height * 0.45}}));
        if (!m) continue;
        egg->data.set("growthStage", looks[i].stage);
        egg->data.set("growthLevel", stages[looks[i].stage]["growth"].toNumber(1) * looks[i].share);
        m->setEgg(egg);
        m->update();
        meters->push_back(m);
    }
    egg->data.set("growthStage", stage);
    egg->data.set("growthLevel", level);
    if (auto m = meters->empty() ? nullptr : meters->front()) {
        double y = sc.top + sc.height * 0.72;
        for (const char* text : {"3d 12h", "45m 09s", "1234567890"}) {
            if (auto t = m->writeTime(text)) {
                g->insert(t);
                t->setPosition(sc.left + sc.width * 0.3, y);
            }
            y += 60;
        }
    }
    // The meters go with the stage.
    g->addEventListener("finalize", [meters](const Value&) -> Value {
        for (auto& m : *meters) m->destroy();
        meters->clear();
        return {};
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
    vDevGallery::addRow(kPage, "Grow ready egg", [] { openFullStage(false); });
    vDevGallery::addRow(kPage, "Meter looks", meterLooks);
}

}  // namespace game::views::hatchGallery
