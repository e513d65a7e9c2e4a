#pragma once
// `CareGrowth`: the growth meter, a small tank that fills with the egg's growth in its current
// stage, with growth drops dripping into it, bubbles, and a tooltip bubble (stage, points, the
// stage's coin reward) that a tap on the tank opens together with the insta-hatch button.
// Closing waits for the end of the tutorial: before "tutAll" is done an open bubble stays open.
//
// The insta-hatch button is made by whoever provides it (`instahatchMaker`); without one the meter
// leaves its place empty.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/qvl1000/ui/qvSpriteBase.h"
#include "game/comps/meters/gaugeSupport.h"
#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/image.h"
#include "platform/display/shapes.h"
#include "platform/display/sprite.h"
#include "platform/display/textobject.h"

namespace widgets {
class InfoBubble;
}

namespace comps {

class CareGrowth : public qvl1000::qvSpriteBase {
public:
    static constexpr double kFFMGrowth = 0.01;  // shipped B.FFM_GROWTH
    static std::shared_ptr<CareGrowth> create(const platform::Value& options = {}) { return make<CareGrowth>(options); }
    const char* typeName() const override { return "CareGrowth"; }

    // The insta-hatch button of an egg, into a parent; null when there is none.
    using InstahatchMaker = std::function<platform::DisplayObjectPtr(const platform::GroupPtr& parent,
                                                                     const std::shared_ptr<data::models::modelEgg>& egg)>;
    static InstahatchMaker& instahatchMaker();

    // The tooltip's texts for an egg: "stage/stages", "points/needed", the reward.
    struct Texts {
        std::string phase, points, reward;
    };
    static Texts textsFor(const gauges::GaugeEgg& egg, int stage);

    gauges::GaugeEgg egg;
    int growthStage = 1;
    double maxValue = 1;
    bool noinstahatch = false;
    double value = 0;
    std::optional<double> currentValue;
    double emptyOffset = 0, fillHeight = 0;
    platform::ImageObjectPtr meterBack, meterFront, growthDropImage, fillGroupSurface;
    platform::GroupPtr fillMaskGroup, fillGrowthGroup;
    platform::SpriteObjectPtr growthDropSprite, bubblesSprite, growthSplashSprite;
    std::shared_ptr<widgets::InfoBubble> infobubble;
    platform::DisplayObjectPtr instahatch;
    platform::RectObjectPtr infoscrim;
    platform::TransitionHandle dripTransition;
    platform::TimerHandle splashTimer;
    // The bubble's parts.
    platform::TextObjectPtr titleLabel, phaseLabel, phaseVal, pointsLabel, pointsVal, rewardLabel, rewardVal;
    platform::ImageObjectPtr coin;
    platform::GroupPtr rewardGroup;
    bool showing = false;
    int splashes = 0;

    // Options: parent, x, y (the centre), egg (optional), noinstahatch.
    void init(const platform::Value& options) override;
    void update() override;
    void setValue(double level);
    void adjustValue(double delta) { setValue(currentValue.value_or(0) + delta); }
    void updateInfoBubble();
    void dripSprite(const platform::Value& event);
    void splashSprite(const platform::Value& event);
    void openBubble();
    void closeStep();  // a tap beside the bubble: closes it once the first run is over
    void closeBubble();
    // The surface's y in the window (the fill's top edge).
    double surfaceY() const;

protected:
    void teardown() override;

private:
    void splashAt(double surface);
    double dropStartY_ = 0;
    platform::ListenerId hatchListener_ = 0;
};

}  // namespace comps
