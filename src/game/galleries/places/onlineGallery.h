#pragma once
// The developer gallery's pages "Online" and "Online 2": a row per online-world request, sent
// through whatever library the game loaded (the stub in development) and answered with the
// result dialog of its code; and the rows of three failures: a newer server (-5), a required
// content update (-10, the download offer, then the download screen) and the player's own
// referral code (-806).

namespace game::views::onlineGallery {

constexpr const char* kPage = "Online";
constexpr const char* kPage2 = "Online 2";
void addGalleryRows();

}  // namespace game::views::onlineGallery
