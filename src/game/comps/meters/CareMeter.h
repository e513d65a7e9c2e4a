#pragma once
// `CareMeter`: the upright gauge of one care stat of an egg ("mood", "energy" or "food"). A fill
// in a masked window, green above the stat's red threshold and red at or below it, a marker at the
// threshold and, while green, a growth drop dripping from its lower edge. It plays
// "caring_meter_max" when it becomes full, sends "evtMeterTurnedGreen" {meter} when it crosses from
// red to green, and asks the care scene ("evtEggAttributeChange") to throw attribute icons for
// every change of its stat, which then fly back into it.
//
// Sizes 1..7 come from the egg's maximum of the stat against the session's eggMeterSizes; size 8
// (the large meter of the sleep minigame) only from the caller's `mode`.
//
// "evtEggAttribute" {eggstat, delta, egg}: only the meter's own egg moves it (an event without an
// egg, from older senders, is taken as the meter's egg).

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "framework/qvl1000/ui/qvSpriteBase.h"
#include "game/comps/meters/gaugeSupport.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/image.h"
#include "platform/display/shapes.h"

namespace comps {

class CareMeter : public qvl1000::qvSpriteBase {
public:
    struct SizeRecord {
        double width, height, emptyOffset;
    };
    // The sizes of the gauge table ("data.careGauges"), over the built-in ones.
    static const std::array<SizeRecord, 8>& sizes();
    static std::array<SizeRecord, 8> builtInSizes();
    static constexpr double kIconRate = 100;
    // Shipped tuning of the icon count.
    static constexpr double kIconsMin = 1, kIconsMax = 24, kIconsDiv = 3200;

    static std::shared_ptr<CareMeter> create(const platform::Value& options = {}) { return make<CareMeter>(options); }
    const char* typeName() const override { return "CareMeter"; }

    // The stat's art name ("hunger" for "food") and its gain / loss icons.
    static std::string artName(const std::string& stat);
    static std::string iconFor(const std::string& stat, bool gain);
    // The size for the egg and stat (1..7), or the mode when one is given.
    static int getMeterSize(const std::string& stat, const gauges::GaugeEgg& egg, int mode = 0);
    static double getMaxValue(const std::string& stat, const gauges::GaugeEgg& egg);
    // The body step just below the base step, rounded down.
    static double getRedThreshold(const std::string& stat, const gauges::GaugeEgg& egg);
    static gauges::GaugeEgg createDummyEgg(const std::string& stat);
    // How many icons a change asks for before the in-flight limit.
    static int iconCountFor(double delta);

    std::string stat;
    gauges::GaugeEgg egg;
    int mode = 0;
    int size = 1;
    double maxValue = 1, redThreshold = 0;
    double value = 0;
    std::optional<double> currentValue;
    double eggvalue = 0;
    double emptyOffset = 0;
    std::optional<int> iconCount;
    std::string colour;
    platform::TransitionHandle dripTransition;
    platform::TimerHandle timerDripDelay;
    // Display parts.
    platform::GroupPtr fillMaskGroup;
    struct Visuals {
        platform::GroupPtr fillGroup;
        platform::ImageObjectPtr meter;
    };
    Visuals green, red;
    platform::ImageObjectPtr back, thresholdLines, growthDrop;
    double frameHeight = 0;
    // Ran drips and sent icon requests (the headless run and the tests read them).
    int drips = 0;

    // Options: parent, x (centre), y (the frame's lower edge), stat, egg (a modelEgg; a sample egg
    // otherwise), mode (1..8).
    void init(const platform::Value& options) override;
    void update() override;
    void setValue(double v);
    void adjustValue(double delta) { setValue(currentValue.value_or(0) + delta); }
    void showVisuals(const std::string& colour);
    void startDripTransition();
    void evtEggAttribute(const platform::Value& event);
    void sendAttributeIconEmitEvent(double delta);
    void onIconDone(const platform::Value& icon, bool touched);
    void attributeEmitCB(const platform::Value&) {}
    void startGlow(double) {}
    // The centre of the green frame in the content's coordinates.
    platform::Point frameCentre() const;

protected:
    void teardown() override;

private:
    platform::ListenerId listener_ = 0;
    double dropStartY_ = 0;
};

}  // namespace comps
