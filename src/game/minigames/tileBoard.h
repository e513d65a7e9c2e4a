#pragma once
// The tile-merging board: a square grid of numbered tiles (powers of two) that a move pushes toward
// one wall, merging equal pairs. `BoardModel` is the grid and its rules alone; `TileBoard` draws it
// with a pool of tile images made once (16 per value, 2 to 4096), slides the tiles, pops merges and
// places the move's new tile half a slide later. A merge that makes 4096 wins during the move; a full
// grid without an equal neighbour after the new tile loses.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/timer.h"
#include "platform/display/display.h"

namespace minigames {

class BoardModel {
public:
    explicit BoardModel(int n = 4);
    int n;
    std::vector<int> grid;  // row by row: cell (c, r) from 1 is grid[(r-1)*n + c-1]; 0 empty
    double score = 0;
    int bestTile = 0;
    std::string state = "playing";  // "playing", "win", "lose"; the game writes "won"
    bool newTilePending = false;

    // What the last effective move did, per cell afterwards (0-based index): the cell its tile came
    // from and the cell of the tile merged into it (-1 for none).
    std::vector<int> from, mergedFrom;
    std::vector<int> merged;  // values made by merges, in order

    void clear();
    int& at(int c, int r) { return grid[static_cast<size_t>((r - 1) * n + (c - 1))]; }
    // "left", "right", "up", "down"; false (nothing changes) when no tile moves or merges, or for
    // another word.
    bool move(const std::string& dir);
    // Places a tile (2, or 4 one time in ten, unless given) on a random empty cell; the cell's index,
    // or -1 when the grid is full. `unit` draws in [0, 1), `pick(k)` a whole number 1..k.
    int insertRandom(const std::function<double()>& unit, const std::function<int(int)>& pick, int value = 0);
    // The new tile of the last move, then the lose test; the cell placed or -1.
    int placeNewTile(const std::function<double()>& unit, const std::function<int(int)>& pick);
    std::vector<int> emptyCells() const;
};

class TileBoard : public std::enable_shared_from_this<TileBoard> {
public:
    static constexpr int kTilesPerValue = 16;
    static constexpr double kPitch = 128, kMargin = 6;

    // Options: parent (group), x, y (the board image's centre), tileui (the tiles' group, inserted
    // into parent above the board image), N.
    static std::shared_ptr<TileBoard> create(const platform::GroupPtr& parent, double x, double y,
                                             const platform::GroupPtr& tileui, int n = 4);
    ~TileBoard();

    BoardModel model;
    platform::ImageObjectPtr gameBoard;
    platform::GroupPtr tileui;
    platform::DisplayObjectPtr winningTile;
    platform::TimerHandle timer;  // the pending new tile
    double slideTime = 100, mergeScale = 1.2;

    // A fresh game: empty grid, two tiles with the pop-in.
    void init();
    bool move(const std::string& dir);
    // Every running slide, merge and the pending new tile at once.
    void forceFinish();
    // Gives every tile back to the pool and cancels the pending tile; init before the next use.
    void destroy();
    // Developer aid: two 2048 tiles.
    void tileDebug();
    // Pool images of all values (tests: none is made during play).
    int poolSize() const;
    // The tile shown on a cell (0-based), or null.
    platform::ImageObjectPtr tileAt(int cell) const { return cells_[static_cast<size_t>(cell)].image; }
    std::pair<double, double> cellCentre(int cell) const;
    bool destroyed() const { return destroyed_; }

private:
    struct Tile {
        platform::ImageObjectPtr image;
        int value = 0;
        platform::ImageObjectPtr mergedFrom;  // sliding into this cell, to go back to the pool
        int mergedValue = 0;
        bool sliding = false;
        double toX = 0, toY = 0;
    };
    TileBoard() = default;
    static Tile makeTile(const platform::ImageObjectPtr& image, int value);
    platform::ImageObjectPtr getTile(int value);
    void returnTile(const platform::ImageObjectPtr& img, int value);
    void slideEnd(int cell, bool forced);
    void newTileStep(bool forced);
    void popIn(const platform::ImageObjectPtr& img);
    void layerTiles(const std::string& dir);
    static int valueIndex(int value);

    std::array<std::vector<platform::ImageObjectPtr>, 12> pool_;
    std::vector<Tile> cells_;
    double left_ = 0, top_ = 0;
    bool destroyed_ = false;
};

}  // namespace minigames
