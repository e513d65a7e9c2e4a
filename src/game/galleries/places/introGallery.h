#pragma once
// A row of the developer gallery's page "Developer views": the opening cinematic's 2.5D scene built over the shipped
// description with the gallery's sample egg, its frame step run every frame of the engine (the
// virtual clock in headless runs), with no script: the flight from the space sky to the egg's
// island, where the camera rests.

#include <memory>

namespace intro { class Scene; }

namespace game::views::introGallery {

constexpr const char* kPage = "Developer views";
void addGalleryRows();
// The scene the row shows (null when none is showing).
std::shared_ptr<intro::Scene> shown();

}  // namespace game::views::introGallery
