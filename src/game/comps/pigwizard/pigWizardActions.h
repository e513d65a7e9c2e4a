#pragma once
// What the pig-wizard visits' pages call (`pigWizardActions`): opening a web page, giving
// rewards, and the show of the badge ceremony and the presents: a full-screen background revealed
// and removed by a sparkle wipe, and a pulsing display of the badge and reward icons. Each takes
// one options table; with waitForCallback the visit's page is turned once the wipe has ended.
// What they keep lives on the current scene's fields here (one scene at a time).

#include <memory>
#include <vector>

#include "platform/core/transition.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace comps {
class spinner;
class KoreanSparkleWipe;
}
namespace qvl1000 {
class qv2DLayer;
class qvParticleEmitterBase;
}

namespace comps::pigWizardActions {

// The hatch scene's background (the project draws it as a PNG).
constexpr const char* kBackground = "art/menus/hatch/bghatch.png";

struct RewardDisplay {
    platform::GroupPtr group;
    std::vector<platform::DisplayObjectPtr> icons;
    platform::TransitionHandle blink;
    size_t current = 0;
};

// What is up on the current scene.
struct State {
    platform::GroupPtr wizardui;
    platform::ImageObjectPtr pigWizardBg;
    std::shared_ptr<comps::spinner> pigWizardRewardSpinner;
    // The wipe running on the background (it lives until its end).
    std::shared_ptr<comps::KoreanSparkleWipe> wipe;
    std::vector<std::shared_ptr<RewardDisplay>> pigWizardRewardQueue;
    // The birthday and giveaway backgrounds' falling pieces: a particle layer in front of the
    // background, its emitters stopped when the background goes; the layer stays until the last
    // piece has fallen.
    std::shared_ptr<qvl1000::qv2DLayer> fallLayer;
    std::shared_ptr<qvl1000::qvParticleEmitterBase> confetti, birthday, present;
};
State& state();

void openURL(const platform::Value& options);
// A reward or a list of rewards {item, quantity}; saved at once.
void giveItem(const platform::Value& options);
void playSound(const platform::Value& options);
void lockControls(const platform::Value& options);
// The open popup's "ok", "cancel" and "next" buttons: off and tinted grey, or on again.
void disableButtons(const platform::Value& options);
void enableButtons(const platform::Value& options);
void showBackground(const platform::Value& options);
void hideBackground(const platform::Value& options);
// {icon, rewards, spinner}
void showRewards(const platform::Value& options);
// {hideSpinner}
void hideRewards(const platform::Value& options);
// The background, with confetti and cupcakes (birthday) or presents (giveaway) falling over it.
void showBirthdayBackground(const platform::Value& options);
void showGiveawayBackground(const platform::Value& options);
// A spin in degrees per second from r in [0, 1) and min, max in turns per second: uniform between
// them, either way round.
double spinFor(double r, double minTurns, double maxTurns);

}  // namespace comps::pigWizardActions
