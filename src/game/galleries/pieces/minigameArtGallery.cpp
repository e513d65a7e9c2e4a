/*
 * Registers gallery rows that lay pictures out on a fresh checkered stage, scaled to fit a grid,
 * so the art can be looked over without playing. An atlas row reads the sheet's table for the
 * number and sizes of the frames and draws them by index; the pictures row takes plain image files
 * and sizes them by what was loaded. Both go through the same steps in the same order: floor,
 * label, grid, place. The floor comes first so that it stays behind the pictures, and everything
 * is put into the stage's group, so no state is kept between rows.
 */
#include "game/galleries/pieces/minigameArtGallery.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/art/sheets.h"
#include "game/widgets/popups/toolkit.h"
#include "game/galleries/galleryStage.h"
#include "game/galleries/vDevGallery.h"
#include "platform/display/display.h"

namespace game::views::minigameArtGallery {

using platform::Value;

namespace {

constexpr const char* kPage = "Minigame art";

// A stage with a checkered floor, so white and see-through pictures show.
platform::GroupPtr floor() {
    // A missing stage is passed on as null, and both callers then return without drawing.
    auto g = galleryStage::stage();
    if (!g) return nullptr;
    auto& as = AS();
    const int n = 24;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n * 2 / 3; ++j) {
            // Tiles are squares of one 24th of the width, placed by their centres, hence the +
            // 0.5. The 24 columns and 16 rows cover a floor two thirds as high as it is wide.
            auto r = platform::display::newRect(g, as.content.left + (i + 0.5) * as.width / n, as.content.top + (j + 0.5) * as.width / n,
                                                as.width / n, as.width / n);
            const double v = (i + j) % 2 ? 0.36 : 0.42;
            r->setFillColor(v, v, v + 0.06);
        }
    return g;
}

// Places pictures of the given sizes in a grid over the screen, each scaled to its cell.
struct Grid {
    size_t count;
    int cols, rows;
    double cw, ch;
    explicit Grid(size_t n) : count(n) {
        auto& as = AS();
        // The column count follows the shape of the screen, so cells come out nearly square. With
        // 12 pictures on 960 x 640, sqrt(12 * 1.5) = 4.24 goes up to 5 columns and (12 + 4) / 5
        // gives 3 rows, so a cell is 192 x 200. The lower bound of 1 keeps an empty list from
        // dividing by zero below.
        cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(n * as.width / as.height))));
        rows = std::max(1, static_cast<int>((n + cols - 1) / cols));
        cw = as.width / cols;
        // The top 40 units are kept free for the label; place() adds the same 40 to y.
        ch = (as.height - 40) / rows;
    }
    void place(const platform::DisplayObjectPtr& o, size_t i, double w, double h) const {
        auto& as = AS();
        // Shrinks to the cell less a gap of 6 and never enlarges: a 400 x 200 picture in a 192 x
        // 200 cell gets min(1, 186 / 400, 194 / 200) = 0.465. Sizes below 1 count as 1, so a zero
        // size cannot divide by zero.
        const double s = std::min({1.0, (cw - 6) / std::max(1.0, w), (ch - 6) / std::max(1.0, h)});
        o->setScale(s, s);
        // i counts from 0 and fills row by row: with 5 columns, index 7 goes to column 2 of row 1.
        o->setPosition(as.content.left + (i % cols + 0.5) * cw, as.content.top + 40 + (i / cols + 0.5) * ch);
    }
};

void label(const platform::GroupPtr& g, const std::string& text) {
    auto& as = AS();
    auto t = platform::display::newText(g, text, as.content.centerX, as.content.top + 20, popups::kit::fontAndesExtraBold(), 22);
    t->setFillColor(1, 1, 1);
}

void atlas(const std::string& path) {
    auto g = floor();
    if (!g) return;
    Value table = art::loadTable(path);
    auto sheet = art::newSheet(path);
    Value opts = art::sheetOptions(table);
    // A table without a frame list leaves n at 0, and the label is still drawn, so the row then
    // says "(0 frames)" instead of showing a bare floor.
    Value frames = opts.isTable() && opts.get("frames").isTable() ? opts.get("frames") : Value();
    const size_t n = frames.isTable() ? frames.length() : 0;
    label(g, path + "  (" + std::to_string(n) + " frames)");
    if (!sheet || n == 0) return;
    Grid grid(n);
    // Frame numbers start at 1, grid cells at 0.
    for (size_t i = 1; i <= n; ++i) {
        auto img = platform::display::newImage(g, sheet, static_cast<int>(i));
        if (!img) continue;
        const Value f = frames.get(static_cast<int>(i));
        // The source size is preferred because a trimmed frame is stored smaller than the picture
        // it stands for; without it the stored size is used, and then 1.
        grid.place(img, i - 1, f.get("sourceWidth").toNumber(f.get("width").toNumber(1)),
                   f.get("sourceHeight").toNumber(f.get("height").toNumber(1)));
    }
}

void pictures(const std::vector<std::string>& files) {
    auto g = floor();
    if (!g) return;
    label(g, "Minigame pictures");
    Grid grid(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        auto img = platform::display::newImage(g, files[i]);
        // A file that does not load leaves its cell empty, because the index still moves on.
        if (img) grid.place(img, i, img->contentWidth(), img->contentHeight());
    }
}

}  // namespace

void addGalleryRows() {
    for (const char* t : {"art/minigames/2048/dovovazadev", "art/minigames/countdown", "art/minigames/eggbalance/eggbalance",
                          "art/minigames/eggbalance/eggbalancebg", "art/minigames/eggbalance/eggbalanceterrain",
                          "art/minigames/eggbalance/mg_eb_difficulty", "art/minigames/rorarizariz/rorarizariz",
                          "art/minigames/dozodaderidav/dozodaderidav", "art/minigames/minigames", "art/minigames/rirevide/rirevide",
                          "art/minigames/sleepmg/sleeping", "art/minigames/space_egg/vuvirezu"}) {
        const std::string path = t;
        // The callback runs after this loop has ended, so it holds its own copy of the path. The
        // row's name drops the common folder: "2048/dovovazadev" for the first.
        vDevGallery::addRow(kPage, path.substr(std::string("art/minigames/").size()), [path] { atlas(path); });
    }
    vDevGallery::addRow(kPage, "pictures", [] {
        std::vector<std::string> files = {"art/minigames/2048/bg_classroom.png", "art/minigames/2048/mask_starburst.png",
                                          "art/minigames/eggbalance/dusty_overlay.png", "art/minigames/eggbalance/mg_eb_mask.png",
                                          "art/minigames/dozodaderidav/bg_dozodaderidav.png", "art/minigames/rirevide/bg_rirevide.png",
                                          "art/minigames/rorarizariz/bg_rorarizariz.png",
                                          "art/minigames/rorarizariz/guessbackground_animated.png",
                                          "art/minigames/space_egg/egg_singularity.png", "art/minigames/sleepmg/btn_sleep.png",
                                          "art/minigames/sleepmg/mask_dream.png", "art/minigames/statuscheck/energy.png"};
        // Names that differ in one part are put together in loops: 5 boards, 6 spinning pictures,
        // 3 backgrounds and 6 buttons join the 12 above, 32 in all.
        for (const char* era : {"primordial", "prehistoric", "modern", "future", "astral"})
            files.push_back(std::string("art/minigames/2048/gameboard_") + era + ".png");
        for (const char* p : {"athletic", "cute", "dark", "nerdy", "normal", "pretty"})
            files.push_back(std::string("art/minigames/sleepmg/spinning_") + p + ".png");
        for (int v = 1; v <= 3; ++v) files.push_back("art/minigames/space_egg/bg_" + std::to_string(v) + ".jpg");
        for (const char* b : {"2048", "codebreaker", "dozodaderidav", "eggbalance", "rirevide", "vuvirezu"})
            files.push_back(std::string("art/global_assets/buttons/btn_game_") + b + ".png");
        pictures(files);
    });
}

}  // namespace game::views::minigameArtGallery
