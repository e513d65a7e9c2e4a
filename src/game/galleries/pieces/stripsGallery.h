#pragma once
// The developer gallery's "Strips" page: every animation strip of the characters and effects (the
// shop-keeper's poses and busts, the wizard visitors, the mail truck, the explosions, the birthday
// confetti, the candle flames, the thought bubble and its poof) playing side by side on a dark
// stage over the gallery, so screenshots a few frames apart show each one move
// (tools/scripts/strips_gallery.json).

#include <string>
#include <vector>

namespace game::views::stripsGallery {

struct Strip {
    std::string label;
    std::string table;  // the frame table, found as art::loadTable finds it
    std::string image;  // its picture
    int first = 1, count = 0;  // frames played (count 0: the whole table)
};

const std::vector<Strip>& strips();
void addGalleryRows();

}  // namespace game::views::stripsGallery
