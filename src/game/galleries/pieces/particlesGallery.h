#pragma once
// A row of the developer gallery's "Effects 3" page: every particle class of the game streaming from its
// own emitter in one layer on a dark stage (a grid of cells, one class each), and the small
// effects (spinner, poof) beside them; the stage's removal ends them. A headless script reaches
// it from start (tools/scripts/particles.json).

namespace game::views::particlesGallery {

void addGalleryRows();

}  // namespace game::views::particlesGallery
