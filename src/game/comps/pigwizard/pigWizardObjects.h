#pragma once
// The three pig-wizard figures (`pigWizardObjects`): the flying sprite of each (its sheet, frame
// table and the sequences "fly", "land" and "idle") and the still busts the speech pages show.

#include <string>

#include "platform/display/display.h"
#include "platform/value/value.h"

namespace comps::pigWizardObjects {

// {full = {sheet, data, sequence}, default, celebrate, didyouknow, negative} (the stills a figure
// has); nil for an unknown figure.
platform::Value figure(const std::string& name);
// The shared sequences: eight entries each, a sheet frame shown twice, 800/3 ms.
platform::Value sequences();
// The still image path of a figure, "" when the figure has none of that name.
std::string still(const std::string& figureName, const std::string& stillName);
// The flying sprite of a figure, hidden, in the parent; null for an unknown figure.
platform::SpriteObjectPtr newSprite(const platform::GroupPtr& parent, const std::string& figureName);

}  // namespace comps::pigWizardObjects
