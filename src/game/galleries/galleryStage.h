#pragma once
// Helpers of the developer gallery's pages: a dark full-screen stage over the gallery (a new one
// replaces the last; leaving the gallery removes it) and the care scene opened on an egg.

#include <memory>

#include "platform/display/group.h"

namespace data::models {
class modelEgg;
}

namespace game::views::galleryStage {

// Null when no view is showing.
platform::GroupPtr stage();
// The egg in the house's first basket, made ("Pip", normal) when there is none; null without a
// house.
std::shared_ptr<data::models::modelEgg> firstEgg();
// The egg becomes the session's egg and the care scene opens behind the loading overlay.
void careWith(const std::shared_ptr<data::models::modelEgg>& egg);

}  // namespace game::views::galleryStage
