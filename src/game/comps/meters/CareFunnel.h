#pragma once
// `CareFunnel`: the care scene's stack of gauges: three care meters (mood, energy, food) over a
// funnel, the growth meter under it, which gives way to a grow button (or, on the last stage, a
// hatch button) once the current stage is full, a spinner shown behind the growth meter for a
// moment, a flickering flame, the layer the growth sparkles burst in, and after the tutorial a
// tooltip that explains the meters.
//
// Sends "evtEggReadyGrow" / "evtEggReadyHatch" when the stage is full, "forcegrow" {id} and
// "forcehatch" {id, skipGrow = true} when the player presses the button. A shared egg's press
// needs the internet: without it the player goes to the nursery with needConnection.

#include <memory>
#include <string>

#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/ui/qvSpriteBase.h"
#include "game/comps/meters/CareGrowth.h"
#include "game/comps/meters/CareMeter.h"
#include "game/comps/meters/gaugeSupport.h"
#include "platform/core/timer.h"
#include "platform/display/image.h"
#include "platform/display/sprite.h"

namespace widgets {
class InfoBubble;
}

namespace comps {

class spinner;

class CareFunnel : public qvl1000::qvSpriteBase {
public:
    static constexpr double kPressHold = 1500;
    static std::shared_ptr<CareFunnel> create(const platform::Value& options = {}) { return make<CareFunnel>(options); }
    const char* typeName() const override { return "CareFunnel"; }

    gauges::GaugeEgg egg;
    std::shared_ptr<CareMeter> meterMood, meterEnergy, meterHunger;
    std::shared_ptr<CareGrowth> careGrowth;
    platform::GroupPtr growButton, hatchButton;
    std::shared_ptr<comps::spinner> spinner;
    platform::TimerHandle spintimer;
    platform::ImageObjectPtr funnelBack, funnelFront;
    platform::SpriteObjectPtr flameSprite;
    std::shared_ptr<qvl1000::qv2DLayer> particleLayer;
    std::shared_ptr<widgets::InfoBubble> infobubble;
    // Spinner showings (tests, headless).
    int spins = 0;

    // Options: parent, x, y, egg.
    void init(const platform::Value& options) override;
    void update() override;
    // Options: delay (1 ms), effectLevel, showForever.
    void showSpinner(const platform::Value& options = {});
    void tutorialHideUI();
    void tutorialShowUI();
    // Options: force (no fade), time (500 ms).
    void tutorialShowButton(const platform::Value& options = {});
    void evtEggGrowthStageCompleted(const platform::Value& event);
    // The release of the grow or hatch button.
    void touch(const platform::GroupPtr& button);
    bool isLastStage() const;

protected:
    void teardown() override;

private:
    void readyCheck();
    void keepTooltipOnScreen();
    void pressed(const platform::GroupPtr& button);
    platform::GroupPtr makeButton(const std::string& image, double x, double y);
    platform::ListenerId stageListener_ = 0;
};

}  // namespace comps
