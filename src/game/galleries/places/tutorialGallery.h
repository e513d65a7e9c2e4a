#pragma once
// The developer gallery's tutorial row ("Strips" page, "Tutorial entrance"): a sample rule
// registered with the tutorial engine plays the shop-keeper's cloud entrance beside a button,
// with the controls locked while the bust arrives (a tap then changes nothing: the button's tap
// count stays), then his speech bubble and the glowing ring around the button
// (tools/scripts/tutorial_gallery.json takes screenshots at the entrance's frame 27 and after).

namespace game::views::tutorialGallery {

constexpr const char* kRule = "galleryZaruEntrance";
void addGalleryRows();
// Registers the sample rule (once per run) and fires it.
void play();

}  // namespace game::views::tutorialGallery
