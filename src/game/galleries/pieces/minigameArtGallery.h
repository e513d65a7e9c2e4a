#pragma once
// The developer gallery's "Minigame art" page: every frame of each minigame atlas laid out in a grid
// with its number, and the plain pictures the minigames draw, one row each, so a headless script
// shows every picture (tools/scripts/minigame_art.json).

namespace game::views::minigameArtGallery {

void addGalleryRows();

}  // namespace game::views::minigameArtGallery
