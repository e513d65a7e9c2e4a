// Test programs run their scenes without the tutorial's shipped rules: a hint's control lock or
// how-to-play page would stand in the way of what they drive. The tutorial's own tests, and the
// tests of what the rules do (the stores' tips, the deliveries), register the table themselves.
#include "game/addons/addonTutorial.h"

namespace {
const bool kOff = (addons::addonTutorial::registersGameRules() = false, true);
}  // namespace
