#pragma once
// `GrowthRuler`: the bar along the bottom of the care scene with the egg's growth over all its
// stages, a marker at the start, at each stage boundary and at the end. Drawn upright and turned
// 90 degrees clockwise, so it runs from left to right; the markers stay upright.

#include <memory>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvSpriteBase.h"
#include "game/comps/meters/gaugeSupport.h"
#include "platform/display/image.h"
#include "platform/display/shapes.h"

namespace comps {

class GrowthRuler : public qvl1000::qvSpriteBase {
public:
    static std::shared_ptr<GrowthRuler> create(const platform::Value& options = {}) { return make<GrowthRuler>(options); }
    const char* typeName() const override { return "GrowthRuler"; }

    struct Marker {
        platform::GroupPtr ui;
        platform::ImageObjectPtr full, selected, empty;
        std::string state = "empty";
        void setState(const std::string& s);
    };

    // Marker states for an egg's overall growth: "complete", "progress" or "empty" per marker.
    static std::vector<std::string> markerStates(const gauges::GaugeEgg& egg, double overall);
    // The overall growth of a level of the current stage, clamped to the total.
    static double overallGrowth(const gauges::GaugeEgg& egg, double level);

    gauges::GaugeEgg egg;
    double totalGrowth = 0;
    double currentValue = 0;
    double length = 0;
    std::vector<Marker> stageIcons;
    platform::GroupPtr rotated;
    platform::ImageObjectPtr rulerBack, rulerFront;
    platform::RectObjectPtr fillShape;

    // Options: parent, x, y (the centre), egg (optional).
    void init(const platform::Value& options) override;
    void update() override;
    void setValue(double level);
};

}  // namespace comps
