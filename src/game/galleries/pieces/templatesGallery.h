#pragma once
// The developer gallery's page "Templates": the purchase, code, camera, release and minigame
// templates with the texts their openers pass, a message with rich text, a shared egg's activity
// report (with and without the take button) and the online sign-up form (with the age check).

#include <memory>

namespace data::models {
class modelEgg;
}

namespace game::views::templatesGallery {

constexpr const char* kPage = "Templates";
void addGalleryRows();
// The gallery's sample egg made a shared egg held by "Rosa", with a feed of five entries (one of
// them renamed it to a name holding mark-up characters); `back` marks the report unseen.
std::shared_ptr<data::models::modelEgg> sharedSampleEgg(bool back);

}  // namespace game::views::templatesGallery
