/*
 * Gives the gauges one way to read an egg, whether it is a live model or a sample record, plus
 * shared helpers for tuning, sounds and the gauge table. The accessors built on body() and data()
 * fetch the record anew at each call, so a model's changes show without any refresh. Numbers read
 * from these records fall back to a plain default when they are missing or not finite, which lets
 * callers do arithmetic on them directly.
 */
#include "game/comps/meters/gaugeSupport.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/addons/addonAudio.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/stattables.h"
#include "platform/core/modules.h"

namespace comps::gauges {

using platform::Value;

GaugeEgg GaugeEgg::sample(const Value& fields) {
    GaugeEgg e;
    e.sampleBody = data::stats::stattables::getBody("normal");
    e.sampleData = platform::tbl({{"status", "idle"}, {"eggtype", "normal"}, {"growthStage", 1}, {"growthLevel", 0}});
    // The given fields go in after the defaults and replace those of the same key: {growthStage =
    // 3} keeps status "idle" but changes the stage.
    if (fields.isTable())
        for (const auto& [k, v] : fields.table()->entries()) e.sampleData.set(k, v);
    return e;
}

Value GaugeEgg::body() const { return model ? model->bodydata : sampleBody; }
Value GaugeEgg::data() const { return model ? model->data : sampleData; }
std::string GaugeEgg::id() const { return model ? model->_id : ""; }
std::string GaugeEgg::status() const { return model ? model->getStatus() : sampleData["status"].toString(); }

double GaugeEgg::stat(const std::string& name) const {
    const double v = model ? model->stat(name).toNumber(0) : sampleData[name.c_str()].toNumber(0);
    return std::isfinite(v) ? v : 0;
}

int GaugeEgg::growthStage() const {
    const double s = data()["growthStage"].toNumber(1);
    // The finite check comes before the cast because converting NaN or infinity to int is
    // undefined in C++. Fractions are cut, so 2.9 reads as stage 2.
    return std::isfinite(s) ? static_cast<int>(s) : 1;
}

double GaugeEgg::growthLevel() const {
    const double v = data()["growthLevel"].toNumber(0);
    return std::isfinite(v) ? v : 0;
}

Value GaugeEgg::stages() const { return body()["stages"]; }
int GaugeEgg::stageCount() const { return static_cast<int>(stages().length()); }

double GaugeEgg::stageGrowth(int stage) const {
    const double g = stages()[stage]["growth"].toNumber(0);
    return std::isfinite(g) ? g : 0;
}

bool GaugeEgg::isMultiplayer() const { return data()["isMultiplayer"].truthy(); }

double positiveTuning(const char* key, double shipped) { return data::models::positiveTuning(key, shipped, "gauges"); }

double tuningNumber(const char* key, double fallback) { return data::models::tuning(key, fallback); }

bool tuningFlag(const char* key, bool fallback) {
    Value v = data::models::tuningValue(key);
    if (v.isNil()) return fallback;
    // A number is compared with zero instead of using truthy(), so a flag tuned as 0 is off. The
    // fallback serves only an absent key.
    if (v.isNumber()) return v.toNumber() != 0;
    return v.truthy();
}

bool tutorialDone() { return data::models::tutorialDone(); }

bool inTutorial() { return data::models::appSession()["intutorial"].truthy(); }

void loadSound(const std::string& name) {
    if (auto& audio = addons::addonAudio::service())
        if (!audio->isSoundLoaded(name)) audio->loadSound(name);
}

void playSound(const std::string& name) {
    if (auto& audio = addons::addonAudio::service()) {
        if (!audio->isSoundLoaded(name)) audio->loadSound(name);
        audio->play(name);
    }
}

Value gaugeTable() {
    static Value table;
    if (table.isNil()) {
        std::string err;
        table = platform::modules().require("data.careGauges", &err);
        // The module may hold its records directly or under a "data" field; both forms end up as
        // the same table.
        if (table["data"].isTable()) table = table["data"];
        if (!table.isTable()) {
            Log::error("gauges: no gauge table \"data.careGauges\": {}", err);
            // The empty table is no longer nil, so later calls return it without trying the load
            // or logging again.
            table = Value(platform::Table::make());
        }
    }
    return table;
}

Value asValue(const platform::GroupPtr& g) { return g ? Value(std::static_pointer_cast<platform::Object>(g)) : Value(); }

}  // namespace comps::gauges
