#pragma once
// The developer gallery's page "Share button": the one share button of the run shown as the
// scenes show it (a screen capture over the nursery with its tooltip, the neighbourhood after a
// house purchase, a minigame score over the gallery), so a headless script reaches each from
// start and can press it.

namespace game::views::shareGallery {

constexpr const char* kPage = "Share button";
void addGalleryRows();

}  // namespace game::views::shareGallery
