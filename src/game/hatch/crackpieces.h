#pragma once
// Prepared crack-piece pictures, kept beside the crack masks so the data set is whole: the egg's
// five shell pieces on "art/microgames/hatch/hatchcracks.png" (each placed at ox, oy with scale 2)
// and the grade badge's five pieces on "art/menus/achievements/bdg_crack.png" (256 x 256 each, at
// 0, 0). Nothing in the game loads them; the hatch burst cuts its pieces with the masks instead.
//
// Each sheet is made on its first preload together with one hidden picture of frame 1 that keeps
// its texture resident; unload drops both, and the next preload makes them again.

#include <string>
#include <vector>

#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/value/value.h"

namespace hatch::data {

class CrackPieceSheet {
public:
    struct Placement {
        double ox = 0, oy = 0, scale = 1;
    };
    // table: the art table of the sheet (its frame list); image: the sheet's picture.
    CrackPieceSheet(std::string table, std::string image, std::vector<Placement> placements);

    // The sheet, made once until unload.
    platform::ImageSheetPtr preload();
    // Frame 1..getTotal() at its placement, into the group at position 2 (the current stage without
    // one); nothing for any other frame number.
    platform::ImageObjectPtr getPiece(int frame, const platform::GroupPtr& group = nullptr);
    int getTotal() const { return static_cast<int>(placements_.size()); }
    // The frame list: rectangles and trims from the sheet's table with ox, oy and scale.
    platform::Value getData() const;
    void unload();
    bool loaded() const { return sheet_ != nullptr; }
    const std::string& image() const { return image_; }

private:
    std::string table_, image_;
    std::vector<Placement> placements_;
    platform::ImageSheetPtr sheet_;
    platform::ImageObjectPtr keepAlive_;
};

CrackPieceSheet& eggcrackpieces();
CrackPieceSheet& badgecrackpieces();
// The egg pieces' bare frame list (rectangles and trims, no placement).
platform::Value hatchcracks();

}  // namespace hatch::data
