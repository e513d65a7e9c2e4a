#pragma once
// The developer gallery's page "Shared eggs": the download screens over the scripted downloader.

namespace game::views::sharedEggsGallery {

constexpr const char* kPage = "Shared eggs";
void addGalleryRows();

}  // namespace game::views::sharedEggsGallery
