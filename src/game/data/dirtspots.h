#pragma once
// The dirt spots and rashes of the egg's four cleanliness zones. Each kind has one image sheet
// shared by every actor ("art/particles/dirts.png": six variants of five tiers, frame (variant - 1)
// * 5 + tier; "art/particles/rashes.png": five frames). The first picture made keeps its sheet
// loaded through a hidden cache image; destroy lets it go and the next call makes it again.

#include <utility>

#include "platform/display/group.h"
#include "platform/display/image.h"

namespace data::dirtspots {

constexpr int kVariants = 6, kTiers = 5, kRashFrames = 5;

// A new image of the dirt of that tier (held to 1..5) and variant (0: drawn from 1..6), in
// parent, and the variant used; null when the sheet cannot be made.
std::pair<platform::ImageObjectPtr, int> getDirt(const platform::GroupPtr& parent, int tier, int variant = 0);
// A new rash image of that frame (0: drawn from 1..5) and the frame used.
std::pair<platform::ImageObjectPtr, int> getRash(const platform::GroupPtr& parent, int frame = 0);
// Forgets both sheets and removes their cache images.
void destroy();
bool loaded();

}  // namespace data::dirtspots
