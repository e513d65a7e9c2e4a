/*
 * Fills one stage with looping animations taken from a fixed list of strips, each entry naming a
 * frame table, a picture and a range of frames. The list is built on first use and shared by
 * reference. The gallery row passes on only the function that draws them, and tables and picture
 * sheets are loaded inside it. A strip whose sheet or frames are missing is left out without
 * disturbing the others.
 */
#include "game/galleries/pieces/stripsGallery.h"

#include <algorithm>
#include <memory>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/art/sheets.h"
#include "game/galleries/galleryStage.h"
#include "game/galleries/vDevGallery.h"
#include "platform/display/display.h"
#include "platform/display/sprite.h"
#include "platform/display/textobject.h"

namespace game::views::stripsGallery {

using platform::tbl;
using platform::Value;

namespace {

constexpr const char* kPage = "Strips";
constexpr double kFrameMs = 120;  // a frame's time in the showcase
constexpr int kColumns = 7;

// The frame list of a table of any shape.
Value framesOf(const Value& table) {
    // Three shapes end up as one list: a sheet with a "frames" table gives that table, a sheet
    // without one is itself the list, and when no sheet is found the table comes back unchanged.
    Value sheet = art::getSheet(table);
    if (!sheet.isTable()) return table;
    return sheet["frames"].isTable() ? sheet["frames"] : sheet;
}

void showAll() {
    auto g = galleryStage::stage();
    if (!g) return;
    const auto& sc = AS().screen;
    // Four rows of seven make 28 cells, and the list below fills 27. A 29th strip would start a
    // fifth row, under the stage's bottom edge, so a longer list needs this divisor raised.
    const double cellW = sc.width / kColumns, cellH = (sc.height - 20) / 4;
    int i = 0;
    for (const Strip& s : strips()) {
        // The division i / kColumns is a whole-number one and gives the row: strip 9 lands in
        // column 2, row 1, centred 2.5 cells from the left.
        const double cx = sc.left + cellW * (i % kColumns + 0.5), cy = sc.top + 10 + cellH * (i / kColumns + 0.45);
        // Counted before the checks that skip a strip, so one that fails to load leaves its cell
        // empty and the rest keep their places.
        ++i;
        Value table = art::loadTable(s.table);
        Value frames = framesOf(table);
        // Frames count from 1, hence the + 1: a 12-frame table from frame 5 gives 12 - 5 + 1 = 8.
        // A first frame past the end gives zero or less and is skipped below.
        const int n = s.count > 0 ? s.count : static_cast<int>(frames.length()) - s.first + 1;
        auto sheet = table.isTable() ? platform::display::newImageSheet(s.image, art::sheetOptions(table)) : nullptr;
        if (!sheet || n <= 0) continue;
        auto sprite = platform::display::newSprite(
            g, sheet, tbl({{"name", "play"}, {"start", s.first}, {"count", n}, {"time", kFrameMs * n}, {"loopCount", 0}}));
        if (!sprite) continue;
        // Scaled to its cell by the largest frame it shows.
        double w = 1, h = 1;
        for (int f = s.first; f < s.first + n; ++f) {
            Value r = frames[f];
            w = std::max(w, r["sourceWidth"].toNumber(r["width"].toNumber(1)));
            h = std::max(h, r["sourceHeight"].toNumber(r["height"].toNumber(1)));
        }
        // Only ever shrinks. In a cell of 100 by 120 a frame of 180 by 94 gets min(90/180, 94/94,
        // 1) = 0.5; the 26 taken from the height leaves room for the label.
        const double k = std::min({(cellW - 10) / w, (cellH - 26) / h, 1.0});
        sprite->setScale(k, k);
        sprite->setPosition(cx, cy);
        sprite->play();
        auto label = platform::display::newText(g, s.label, cx, cy + cellH * 0.45, "native.systemFont", 13);
        if (label) label->setFillColor(1, 1, 1);
    }
}

}  // namespace

const std::vector<Strip>& strips() {
    static const std::vector<Strip> list = [] {
        std::vector<Strip> out;
        for (const char* pose : {"celebrate", "didyouknow", "default", "negative", "default_store", "lake", "professor",
                                 "spell_store", "whaledoor"})
            out.push_back({pose, std::string("data/zaru_") + pose, std::string("art/npc/mrpeeg/zaru_") + pose + ".png"});
        for (const char* bust : {"celebrate", "default", "didyouknow", "negative"})
            out.push_back({std::string("bust ") + bust, std::string("data/zaru_bust_wizard_") + bust,
                           std::string("art/npc/mrpeeg/zaru_bust_wizard_") + bust + ".png"});
        out.push_back({"rezidida bust", "data/rezidida_wizard_bust_default", "art/npc/rezidida/rezidida_wizard_bust_default.png"});
        out.push_back({"zaru flyby", "data/zaru_wizard_flyby_land_idle", "art/npc/mrpeeg/zaru_wizard_flyby_land_idle.png"});
        out.push_back({"rezidida flyby", "data/rezidida_wizard_flyby_land_idle", "art/npc/rezidida/rezidida_wizard_flyby_land_idle.png"});
        out.push_back({"mail truck", "data/mailtruck", "art/npc/mrpeeg/mailtruck.png"});
        for (const char* n : {"1", "2", "3"})
            out.push_back({std::string("explosion ") + n, std::string("data/explosion") + n, std::string("art/tut/explosion") + n + ".png"});
        out.push_back({"confetti", "data/confetti_birthday", "art/global_assets/animation/confetti_birthday.png"});
        for (const char* n : {"1", "2"})
            out.push_back({std::string("candle flames ") + n, std::string("art/global_assets/animation/vfx_candle_flames") + n,
                           std::string("art/global_assets/animation/vfx_candle_flames") + n + ".png"});
        const std::string bubble = "art/global_assets/animation/vfx_thought_bubble";
        // The three bubble strips share one sheet and play frames 1 to 8, 9 to 16 and 19 to 24; 17
        // and 18 belong to none of them.
        out.push_back({"bubble appears", bubble, bubble + ".png", 1, 8});
        out.push_back({"bubble puff", bubble, bubble + ".png", 9, 8});
        out.push_back({"bubble rain", bubble, bubble + ".png", 19, 6});
        out.push_back({"poof", "art/global_assets/animation/vfx_poof", "art/global_assets/animation/vfx_poof.png"});
        return out;
    }();
    return list;
}

void addGalleryRows() { vDevGallery::addRow(kPage, "Animation strips", showAll); }

}  // namespace game::views::stripsGallery
