/*
 * Serves crack pictures cut from an image sheet, each placed by its own offset and scale. getPiece
 * gets the sheet through preload, which builds it on first need with the frames from getData and
 * keeps a hidden image beside it until unload releases both.
 */
#include "game/hatch/crackpieces.h"

#include <utility>

#include "game/art/sheets.h"
#include "platform/display/display.h"

namespace hatch::data {

using platform::Value;

CrackPieceSheet::CrackPieceSheet(std::string table, std::string image, std::vector<Placement> placements)
    : table_(std::move(table)), image_(std::move(image)), placements_(std::move(placements)) {}

Value CrackPieceSheet::getData() const {
    Value list = art::loadTable(table_);
    Value out(platform::Table::make());
    if (!list.isTable()) return out;
    for (int i = 1; i <= getTotal(); ++i) {
        // The row is copied so the offsets below are not written into the loaded table; a missing
        // row becomes an empty one. Frames count from 1 and placements from 0, so frame 1 takes
        // placements_[0].
        Value f = list[i].isTable() ? Value(list[i].table()->shallowCopy()) : Value(platform::Table::make());
        f.set("ox", placements_[i - 1].ox);
        f.set("oy", placements_[i - 1].oy);
        if (placements_[i - 1].scale != 1) f.set("scale", placements_[i - 1].scale);
        out.set(i, f);
    }
    return out;
}

platform::ImageSheetPtr CrackPieceSheet::preload() {
    if (sheet_) return sheet_;
    sheet_ = platform::display::newImageSheet(image_, platform::tbl({{"frames", getData()}}));
    if (!sheet_) return nullptr;
    if (keepAlive_) keepAlive_->removeSelf();
    keepAlive_ = platform::display::newImage(nullptr, sheet_, 1);
    if (keepAlive_) keepAlive_->setVisible(false);
    return sheet_;
}

platform::ImageObjectPtr CrackPieceSheet::getPiece(int frame, const platform::GroupPtr& group) {
    if (frame < 1 || frame > getTotal()) return nullptr;
    auto sheet = preload();
    if (!sheet) return nullptr;
    auto img = platform::display::newImage(group, sheet, frame);
    if (!img) return nullptr;
    // Position 2 keeps the group's first child at the back, and a later piece goes behind the
    // earlier ones.
    if (group) group->insert(2, img);
    const Placement& p = placements_[static_cast<size_t>(frame - 1)];
    img->setScale(p.scale, p.scale);
    img->setPosition(p.ox, p.oy);
    return img;
}

void CrackPieceSheet::unload() {
    if (!keepAlive_) return;
    keepAlive_->removeSelf();
    keepAlive_.reset();
    sheet_.reset();
}

CrackPieceSheet& eggcrackpieces() {
    // Built on the first call and shared by all callers. Frame 3, for example, sits at (5, 242) at
    // twice its size.
    static CrackPieceSheet s("art/microgames/hatch/hatchcracks", "art/microgames/hatch/hatchcracks.png",
                             {{5, 238, 2}, {5, 240, 2}, {5, 242, 2}, {5, 240, 2}, {5, 240, 2}});
    return s;
}

CrackPieceSheet& badgecrackpieces() {
    static CrackPieceSheet s("art/menus/achievements/bdg_crack", "art/menus/achievements/bdg_crack.png",
                             {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    return s;
}

Value hatchcracks() { return art::loadTable("art/microgames/hatch/hatchcracks"); }

}  // namespace hatch::data
