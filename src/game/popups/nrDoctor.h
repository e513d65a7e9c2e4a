#pragma once
// The online world's doctor (template "NrDoctor", id "nrDoctor"): a patient file with a tab per
// egg (every egg of the player that is not dead, hatched, buried, feral, in limbo or a referral
// egg, oldest adoption first; the eggs after the sixth have no tab and are reached by the arrows).
// A page shows the egg's photo, name and type, how long its energy, mood and hunger meters last
// before they turn red (red and a warning at half an hour or less), its liked and disliked food,
// its growth in the stage and a line of advice (its sickness and cure, else one of fifteen tips).
//
// Vaccination costs NESTARA_DR_VACCINE_PRICE coins of the store's cost table: the balance is read
// again at the tap, so the red button pays once the player has enough and the coin button leads to
// the coin store (nothing charged) when the coins fell below the price; a paid vaccination cures a
// sick egg, keeps it from falling sick (no sickness time) and is saved at once.
//
// The close button (the back key presses it) reports {state "cancelled"}; a tap outside closes
// without a report. Arguments: {onComplete, host (not read), cancel {onRelease},
// vaccinateButton {onRelease}}; the callers' handlers run first.

#include <memory>
#include <string>
#include <vector>

#include "game/widgets/popups/base.h"
#include "platform/display/object.h"
#include "platform/value/value.h"

namespace data::models {
class modelEgg;
}

namespace popups::nrDoctor {

constexpr const char* kTemplate = "NrDoctor";
constexpr const char* kId = "nrDoctor";
constexpr int kTabs = 6;
constexpr double kWarnSeconds = 1800;

using EggPtr = std::shared_ptr<data::models::modelEgg>;

// The doctor's eggs, oldest adoption first.
std::vector<EggPtr> listEggs();

struct MeterText {
    std::string text;
    platform::Color color;
    bool warn = false;
};
// A meter's line ("energy", "mood", "food") from the egg's seconds-until-red table.
MeterText formatAndGetColor(const data::models::modelEgg& egg, const platform::Value& times, const std::string& meter);
// Growth toward the next stage: the ceiling of the percentage (0..100) and the fill (0..1).
int growthPercent(const data::models::modelEgg& egg);
double growthFraction(const data::models::modelEgg& egg);
// The advice: the sickness and its cure for a sick egg, else one of the tips (drawn uniformly).
std::string getRandomQuip(const EggPtr& egg);
double vaccinePrice();

// Builds and opens (or queues) the popup; null when no egg can be shown.
PopupPtr create(const platform::Value& args = {});
PopupPtr current();

// Operations on the open popup (tests, the gallery).
bool showPage(int number);
int currentTab();
int pageCount();
// The advice line and a meter's text as shown.
std::string adviceText();
std::string childText(const std::string& name);

}  // namespace popups::nrDoctor
