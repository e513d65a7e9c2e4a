#pragma once
// The framework's own addons (gravity, particle engine, sprite-sheet manager, colour borders),
// registered under their module paths so the start-up options' addon list finds them.

namespace qvl1000 {

void registerFrameworkAddons();

}  // namespace qvl1000
