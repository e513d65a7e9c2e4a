/*
 * Runs a sliding number puzzle in two layers: the grid settles a move at once, and the drawn board
 * then catches up by sliding pooled images along the from and mergedFrom maps the grid left
 * behind. Until a slide ends, a drawn cell keeps its old value while the grid already holds the
 * doubled one. A drawn board must go through init before play, since that sets the origin and the
 * first tiles. A move copies the cells as they stand, so slides still running have to be ended
 * with forceFinish first. Transition and timer callbacks hold weak references and check the
 * destroyed flag.
 */
#include "game/minigames/tileBoard.h"

#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvServices.h"
#include "game/addons/addonAudio.h"
#include "game/art/sheets.h"
#include "game/data/models/modelOwner.h"
#include "game/minigames/rules.h"
#include "platform/core/engine.h"

namespace minigames {

using platform::Value;

namespace {
constexpr const char* kSheet = "art/minigames/2048/dovovazadev";
// Indexes pool_, whose array in the header has 12 entries, so the two numbers must change
// together.
constexpr int kValues = 12;  // 2 .. 4096

double unitDraw() { return qvl1000::rng().random(); }
int pickDraw(int k) { return static_cast<int>(qvl1000::rng().random(static_cast<double>(k))); }

void play(const std::string& name) { addons::playSound(name); }

}  // namespace

TileBoard::Tile TileBoard::makeTile(const platform::ImageObjectPtr& image, int value) {
    Tile t;
    t.image = image;
    t.value = value;
    return t;
}


// ---- The grid ----

BoardModel::BoardModel(int size) : n(std::max(2, size)) { clear(); }

// Also sizes the three per-cell vectors, which is why the constructor needs nothing else once n is
// set.
void BoardModel::clear() {
    grid.assign(static_cast<size_t>(n * n), 0);
    from.assign(grid.size(), -1);
    mergedFrom.assign(grid.size(), -1);
    merged.clear();
    score = 0;
    bestTile = 0;
    state = "playing";
    newTilePending = false;
}

bool BoardModel::move(const std::string& dir) {
    if (dir != "left" && dir != "right" && dir != "up" && dir != "down") return false;
    // Each line as a list of cell indices from the wall the tiles move toward.
    std::vector<std::vector<int>> lines;
    // Listing cells from the wall lets one slide rule serve all four directions. With n = 4,
    // "right" and k = 1 give cells 7, 6, 5, 4; "up" and k = 1 give 1, 5, 9, 13.
    for (int k = 0; k < n; ++k) {
        std::vector<int> line;
        for (int j = 0; j < n; ++j) {
            int c = 0, r = 0;
            if (dir == "left") c = j, r = k;
            else if (dir == "right") c = n - 1 - j, r = k;
            else if (dir == "up") c = k, r = j;
            else c = k, r = n - 1 - j;
            line.push_back(r * n + c);
        }
        lines.push_back(std::move(line));
    }
    // The result is built aside so that a move without effect leaves the grid and the last move's
    // maps untouched.
    std::vector<int> next(grid.size(), 0), nfrom(grid.size(), -1), nmerged(grid.size(), -1);
    std::vector<int> made;
    bool changed = false;
    for (const auto& line : lines) {
        std::vector<int> values;
        for (int cell : line) values.push_back(grid[static_cast<size_t>(cell)]);
        const auto m = rules::slideLine(values);
        changed = changed || m.changed;
        for (size_t j = 0; j < line.size(); ++j) {
            const size_t cell = static_cast<size_t>(line[j]);
            next[cell] = m.cells[j];
            // The slide reports positions within the line; the line turns them back into board
            // indices. In 7, 6, 5, 4 a source position of 2 means cell 5.
            if (m.from[j] >= 0) nfrom[cell] = line[static_cast<size_t>(m.from[j])];
            if (m.mergedFrom[j] >= 0) nmerged[cell] = line[static_cast<size_t>(m.mergedFrom[j])];
        }
        made.insert(made.end(), m.merged.begin(), m.merged.end());
    }
    if (!changed) return false;
    grid = std::move(next);
    from = std::move(nfrom);
    mergedFrom = std::move(nmerged);
    merged = made;
    // Only merges raise bestTile, never inserted tiles. With a best of 8, merges making 4 and 16
    // add 20 to the score and set the best to 16. The win test sits inside the new-best check, so
    // a second 4096 does not set the state again.
    for (int v : made) {
        if (v > bestTile) {
            bestTile = v;
            if (v >= 4096) state = "win";
        }
        score += v;
    }
    newTilePending = true;
    return true;
}

std::vector<int> BoardModel::emptyCells() const {
    // In the order c = 1..n, r = 1..n, as the draw counts them.
    std::vector<int> out;
    // Column by column, although the grid is stored row by row: an empty 4 by 4 board lists 0, 4,
    // 8, 12, 1 and so on. Another order would make the same draw choose a different cell.
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r)
            if (grid[static_cast<size_t>(r * n + c)] == 0) out.push_back(r * n + c);
    return out;
}

int BoardModel::insertRandom(const std::function<double()>& unit, const std::function<int(int)>& pick, int value) {
    // A given value skips this draw; otherwise it is spent even if the grid turns out to be full.
    if (value <= 0) value = unit() < 0.1 ? 4 : 2;
    const auto empty = emptyCells();
    if (empty.empty()) return -1;
    // The pick counts from 1, so a pick of 3 takes index 2; the clamp keeps an out-of-range pick
    // inside the list.
    const int k = std::clamp(pick(static_cast<int>(empty.size())), 1, static_cast<int>(empty.size()));
    const int cell = empty[static_cast<size_t>(k - 1)];
    grid[static_cast<size_t>(cell)] = value;
    return cell;
}

int BoardModel::placeNewTile(const std::function<double()>& unit, const std::function<int(int)>& pick) {
    if (!newTilePending) return -1;
    // Clearing the flag first limits each effective move to one new tile, however often this is
    // called.
    newTilePending = false;
    const int cell = insertRandom(unit, pick);
    // Tested only after the tile is in, since that tile may fill the last gap. A state other than
    // "playing", such as "win", is kept.
    if (state == "playing" && rules::isStuck(grid, n)) state = "lose";
    return cell;
}

// ---- The drawn board ----

std::shared_ptr<TileBoard> TileBoard::create(const platform::GroupPtr& parent, double x, double y,
                                             const platform::GroupPtr& tileui, int n) {
    // The board must be owned by a shared_ptr because move takes weak references to it for its
    // callbacks.
    std::shared_ptr<TileBoard> b(new TileBoard());
    b->model = BoardModel(n);
    // Uses the model's n, not the argument, because the model raises sizes below 2.
    b->cells_.assign(static_cast<size_t>(b->model.n * b->model.n), Tile{});
    b->slideTime = std::max(1.0, data::models::tuning("DOVOVAZADEV_TILE_SLIDE_TIME", 100));
    b->mergeScale = data::models::tuning("DOVOVAZADEV_MERGE_SCALE", 1.2);
    b->tileui = tileui ? tileui : platform::display::newGroup(parent);
    Value table = art::loadTable(kSheet);
    auto sheet = art::newSheet(kSheet);
    if (sheet) {
        if (auto f = art::getFrameIndex(table, "gameboard")) b->gameBoard = platform::display::newImage(parent, sheet, *f);
        // Values run from 2 << 0 = 2 to 2 << 11 = 4096. A value without a frame keeps an empty
        // pool, and getTile then returns null for it.
        for (int i = 0; i < kValues; ++i) {
            const int value = 2 << i;
            auto f = art::getFrameIndex(table, "tile_" + std::to_string(value));
            if (!f) continue;
            for (int k = 0; k < kTilesPerValue; ++k) {
                auto img = platform::display::newImage(b->tileui, sheet, *f);
                img->setVisible(false);
                b->pool_[static_cast<size_t>(i)].push_back(img);
            }
        }
    } else {
        Log::error("TileBoard: no sheet {}", kSheet);
    }
    if (b->gameBoard) b->gameBoard->setPosition(x, y);
    if (parent) parent->insert(b->tileui);
    return b;
}

TileBoard::~TileBoard() {
    if (timer) platform::engine().timers.cancel(timer);
}

// 8 gives 2; a value outside the pooled powers, such as 3 or 8192, gives -1.
int TileBoard::valueIndex(int value) {
    for (int i = 0; i < kValues; ++i)
        if ((2 << i) == value) return i;
    return -1;
}

// Tiles in use stay children of the group, so taking and returning them does not change this
// count.
int TileBoard::poolSize() const { return tileui ? tileui->numChildren() : 0; }

// Scale, alpha and visibility are reset here but position is not; the caller sets it. On null the
// callers go on, leaving the cell undrawn while the grid keeps its value.
platform::ImageObjectPtr TileBoard::getTile(int value) {
    const int i = valueIndex(value);
    if (i < 0 || pool_[static_cast<size_t>(i)].empty()) {
        Log::error("TileBoard: no free tile of {}", value);
        return nullptr;
    }
    auto img = pool_[static_cast<size_t>(i)].back();
    pool_[static_cast<size_t>(i)].pop_back();
    platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(img));
    img->setScale(1, 1);
    img->setAlpha(1);
    img->setVisible(true);
    return img;
}

// The value must be the one the image was taken for, or the image lands in another value's pool
// and later shows the wrong number.
void TileBoard::returnTile(const platform::ImageObjectPtr& img, int value) {
    if (!img) return;
    platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(img));
    img->setVisible(false);
    const int i = valueIndex(value);
    if (i >= 0) pool_[static_cast<size_t>(i)].push_back(img);
}

// In the tile group's own coordinates. With n = 4, cell 6 is column 2, row 1, so its centre is 6 +
// 128 * 2.5 = 326 right of and 6 + 128 * 1.5 = 198 below the origin.
std::pair<double, double> TileBoard::cellCentre(int cell) const {
    const int c = cell % model.n, r = cell / model.n;
    return {left_ + kMargin + kPitch * (c + 0.5), top_ + kMargin + kPitch * (r + 0.5)};
}

void TileBoard::popIn(const platform::ImageObjectPtr& img) {
    img->setScale(0.1, 0.1);
    platform::TransitionOptions o;
    o.time = slideTime;
    platform::engine().transitions.to(img, {{"xScale", 1}, {"yScale", 1}}, o);
}

void TileBoard::init() {
    // Returns the previous game's images to the pool before the cells are refilled. It also sets
    // the destroyed flag, so the flag is cleared straight after.
    destroy();
    destroyed_ = false;
    if (gameBoard) {
        // The origin is read from the board image's bounds here and kept until the next init.
        auto b = gameBoard->contentBounds();
        if (tileui) {
            auto p = tileui->contentToLocal(b.xMin, b.yMin);
            left_ = p.x, top_ = p.y;
        }
    }
    model.clear();
    winningTile = nullptr;
    for (int k = 0; k < 2; ++k) {
        const int cell = model.insertRandom(unitDraw, pickDraw);
        if (cell < 0) continue;
        auto img = getTile(model.grid[static_cast<size_t>(cell)]);
        if (!img) continue;
        auto [x, y] = cellCentre(cell);
        img->setPosition(x, y);
        cells_[static_cast<size_t>(cell)] = makeTile(img, model.grid[static_cast<size_t>(cell)]);
        popIn(img);
    }
}

// The last image brought forward ends on top, so along the direction of travel tiles farther from
// the wall cover nearer ones. For "left", column 1 is drawn over column 0. It must run while
// cells_ still holds the places before the move.
void TileBoard::layerTiles(const std::string& dir) {
    const int n = model.n;
    const bool forward = dir == "left" || dir == "up";
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int c = forward ? i : n - 1 - i, r = forward ? j : n - 1 - j;
            if (auto& img = cells_[static_cast<size_t>(r * n + c)].image) img->toFront();
        }
}

bool TileBoard::move(const std::string& dir) {
    if (destroyed_) return false;
    const std::vector<Tile> before = cells_;
    const int best = model.bestTile;
    if (!model.move(dir)) return false;
    layerTiles(dir);
    for (int v : model.merged) {
        // Counts halvings down to 2: 4 gives 1, 16 gives 3 and 4096 gives 11, which picks the
        // sound's number.
        int k = 0;
        for (int p = v; p > 2; p /= 2) ++k;  // 4 is the first
        char name[32];
        std::snprintf(name, sizeof name, "dovovazadev_combine_%02d", std::clamp(k, 1, 11));
        play(name);
    }
    (void)best;
    std::vector<Tile> after(cells_.size());
    std::weak_ptr<TileBoard> weak = weak_from_this();
    for (size_t cell = 0; cell < after.size(); ++cell) {
        if (model.from[cell] < 0) continue;
        // The copy keeps its old value; slideEnd doubles it once the pair has met.
        Tile t = before[static_cast<size_t>(model.from[cell])];
        if (model.mergedFrom[cell] >= 0) {
            const Tile& m = before[static_cast<size_t>(model.mergedFrom[cell])];
            t.mergedFrom = m.image;
            t.mergedValue = m.value;
        }
        auto [x, y] = cellCentre(static_cast<int>(cell));
        t.sliding = true;
        t.toX = x, t.toY = y;
        after[cell] = t;
        for (const auto& img : {t.mergedFrom, t.image}) {
            if (!img) continue;
            // Ends a pop-in or merge effect still running, which would otherwise keep changing the
            // scale set next.
            platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(img));
            img->setScale(1, 1);
            platform::TransitionOptions o;
            o.time = slideTime;
            // Only the surviving image reports the end, so a merging pair finishes once.
            if (img == t.image)
                o.onComplete = [weak, cell](const platform::TweenablePtr&) {
                    if (auto s = weak.lock(); s && !s->destroyed_) s->slideEnd(static_cast<int>(cell), false);
                };
            platform::engine().transitions.to(img, {{"x", x}, {"y", y}}, o);
        }
    }
    cells_ = std::move(after);
    if (timer) platform::engine().timers.cancel(timer);
    // The new tile's cell is empty in the grid, so it cannot be the target of a slide still under
    // way.
    timer = platform::engine().timers.performWithDelay(slideTime / 2, [weak](const Value&) {
        if (auto s = weak.lock(); s && !s->destroyed_) s->newTileStep(false);
    });
    return true;
}

void TileBoard::slideEnd(int cell, bool forced) {
    Tile& t = cells_[static_cast<size_t>(cell)];
    // Makes a second call for the same slide harmless, whether it comes from the transition or
    // from forceFinish.
    if (!t.sliding) return;
    t.sliding = false;
    if (t.image) t.image->setPosition(t.toX, t.toY);
    if (!t.mergedFrom) return;
    // The pair goes back to the pool and a fresh tile of the doubled value takes the cell.
    returnTile(t.mergedFrom, t.mergedValue);
    // Must come before the doubling: two 8s go back to the pool of 8s, and only then is a 16
    // taken.
    returnTile(t.image, t.value);
    t.mergedFrom = nullptr;
    t.value *= 2;
    t.image = getTile(t.value);
    if (!t.image) return;
    t.image->setPosition(t.toX, t.toY);
    t.image->toFront();
    if (!forced) {
        t.image->setScale(mergeScale, mergeScale);
        platform::TransitionOptions o;
        o.time = slideTime;
        platform::engine().transitions.to(t.image, {{"xScale", 1}, {"yScale", 1}}, o);
    }
    // The model raised bestTile before the slide began, so a merge that equals it marks the tile
    // to show as the best.
    if (t.value == model.bestTile) winningTile = t.image;
}

void TileBoard::newTileStep(bool forced) {
    // The handle is spent; leaving it set would make forceFinish run this step again.
    timer = nullptr;
    const int cell = model.placeNewTile(unitDraw, pickDraw);
    if (cell >= 0) {
        const int v = model.grid[static_cast<size_t>(cell)];
        auto img = getTile(v);
        if (img) {
            auto [x, y] = cellCentre(cell);
            img->setPosition(x, y);
            cells_[static_cast<size_t>(cell)] = makeTile(img, v);
            if (!forced) popIn(img);
        }
    }
    char name[32];
    std::snprintf(name, sizeof name, "dovovazadev_new_tile_%02d", pickDraw(3));
    play(name);
}

// Slides end first, so merged tiles are in place before the new one is added; the scale effects
// are settled last.
void TileBoard::forceFinish() {
    if (destroyed_) return;
    for (size_t cell = 0; cell < cells_.size(); ++cell) {
        Tile& t = cells_[cell];
        if (!t.sliding) continue;
        if (t.image) platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(t.image));
        if (t.mergedFrom) platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(t.mergedFrom));
        if (t.image) t.image->setScale(1, 1);
        slideEnd(static_cast<int>(cell), true);
    }
    // A handle still set means the move's new tile has not been placed yet.
    if (timer) {
        platform::engine().timers.cancel(timer);
        newTileStep(true);
    }
    // Pop-ins and merge effects are not marked as sliding, so the first loop misses them.
    for (auto& t : cells_)
        if (t.image) {
            platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(t.image));
            t.image->setScale(1, 1);
        }
}

// The model is left alone, so grid and score stay readable until the next init. Emptying each cell
// keeps a second call from putting an image into the pool twice.
void TileBoard::destroy() {
    if (timer) platform::engine().timers.cancel(timer);
    timer = nullptr;
    for (auto& t : cells_) {
        if (t.mergedFrom) returnTile(t.mergedFrom, t.mergedValue);
        if (t.image) returnTile(t.image, t.value);
        t = Tile{};
    }
    winningTile = nullptr;
    destroyed_ = true;
}

// The tiles enter the grid as well as the display, so merging the two makes 4096 and reaches the
// win state.
void TileBoard::tileDebug() {
    for (int k = 0; k < 2; ++k) {
        const int cell = model.insertRandom(unitDraw, pickDraw, 2048);
        if (cell < 0) continue;
        auto img = getTile(2048);
        if (!img) continue;
        auto [x, y] = cellCentre(cell);
        img->setPosition(x, y);
        cells_[static_cast<size_t>(cell)] = makeTile(img, 2048);
        popIn(img);
    }
}

}  // namespace minigames
