#pragma once
// The developer gallery's "Gauges" page: the care scene set up for the gauges and requests (a food
// request in the playroom, the requested food fed, a full growth stage, requests that run out in
// their room and elsewhere), so that headless scripts reach each from start.

namespace game::views::gaugesGallery {

constexpr const char* kPage = "Gauges";
void addGalleryRows();

}  // namespace game::views::gaugesGallery
