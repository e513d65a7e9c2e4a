#pragma once
// The developer gallery's "Egg actor" page: a shiny egg in the care scene (the sample egg's type
// given a shine for the run) and shiny and plain (normal) adoption eggs side by side on a stage, so the
// shine and sparkles are seen from start (tools/scripts/actor_shine.json).

namespace game::views::actorGallery {

void addGalleryRows();

}  // namespace game::views::actorGallery
