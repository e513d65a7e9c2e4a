#pragma once
// What the care gauges (care meters, growth meter, growth ruler, funnel) share: the egg they read,
// which may be a real egg or a sample egg made from a type's body table, and the tuning numbers
// they divide or count by.

#include <memory>
#include <string>

#include "platform/display/group.h"
#include "platform/value/value.h"

namespace data::models {
class modelEgg;
}

namespace comps::gauges {

// An egg as a gauge reads it: a model, or a sample record {bodydata, data} when no egg is given.
struct GaugeEgg {
    std::shared_ptr<data::models::modelEgg> model;
    platform::Value sampleBody;
    platform::Value sampleData;

    static GaugeEgg of(const std::shared_ptr<data::models::modelEgg>& egg) { return GaugeEgg{egg, {}, {}}; }
    // A sample of type "normal", status "idle", with the given fields in its record.
    static GaugeEgg sample(const platform::Value& fields);

    platform::Value body() const;
    platform::Value data() const;
    std::string id() const;
    std::string status() const;
    double stat(const std::string& name) const;
    int growthStage() const;
    double growthLevel() const;
    platform::Value stages() const;
    int stageCount() const;
    // The growth the stage needs (0 for a stage that does not exist).
    double stageGrowth(int stage) const;
    bool isMultiplayer() const;
    bool valid() const { return model != nullptr || sampleBody.isTable(); }
};

// A tuning number of `B` that the gauges divide or count by: anything that is not a positive
// finite number (a damaged download) gives the shipped value, with a log line.
double positiveTuning(const char* key, double shipped);
// A plain tuning number or flag (0 / false when absent).
double tuningNumber(const char* key, double fallback);
bool tuningFlag(const char* key, bool fallback = false);
// "tutAll" of the session user is "done".
bool tutorialDone();
// APP.session.intutorial.
bool inTutorial();

void playSound(const std::string& name);
void loadSound(const std::string& name);

// The gauges' table ("data.careGauges"): meterSizes, stats (art name, gain and loss icons),
// requestTabs and clothesTabs. An empty record (logged once) when it cannot be read.
platform::Value gaugeTable();

// Wraps a Value around a display group for the options records of sprites and layers.
platform::Value asValue(const platform::GroupPtr& g);

}  // namespace comps::gauges
