/*
 * Builds the avatar grid, marks the player's current avatar and turns a tap into a new choice.
 * init creates and measures the cells first, then places them and gives the finished content to
 * the base list. A touch is handled in two stages: the cell's listener notes its grid position in
 * touchedButton, and scrollListener either drops it when the finger moves too far or passes it to
 * avatarTouched at the end. Two numberings are in use: grid positions count from 0 in `cells`,
 * while avatar numbers count from 1 in the definitions, and the user's record is kept in the
 * latter.
 */
#include "game/views/online/vAvatarList.h"

#include <algorithm>
#include <cmath>

#include "framework/qvl1000/ClassRegistry.h"
#include "game/context.h"
#include "game/addons/addonAchievementTracker.h"
#include "game/addons/addonAudio.h"
#include "game/data/icons.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/stattables.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "game/util/require.h"

namespace game::views {

using platform::tbl;
using platform::Value;

namespace avatarGrid {

std::vector<int> order(const Value& defs) {
    struct Entry {
        int type;
        double listpos;
        int index;
    };
    std::vector<Entry> list;
    for (size_t i = 1; defs.isTable() && i <= defs.length(); ++i) {
        const Value d = defs[static_cast<int>(i)];
        if (!d.isTable()) continue;
        const int type = data::stats::stattables::getEggIndex(d["eggtype"].toString(""));
        // A type outside the price list has no place among the thirteen: it is left out.
        if (type <= 0) continue;
        // The definition's own number is kept, since sorting loses its place and the record and
        // the cells refer to avatars by it.
        list.push_back({type, d["listpos"].toNumber(0), static_cast<int>(i)});
    }
    // Avatars with the same type and listpos keep the order of the definitions.
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
        return a.type != b.type ? a.type < b.type : a.listpos < b.listpos;
    });
    std::vector<int> out;
    for (const auto& e : list) out.push_back(e.index);
    return out;
}

// Rounds up: 9 avatars give (9 + 3) / 4 = 3 rows, and none give 0.
int rows(size_t count) { return static_cast<int>((count + kColumns - 1) / kColumns); }

// A gap stands above each row and one more below the last: 9 avatars of height 100 need 3 * 150 +
// 50 = 500.
double contentHeight(size_t count, double cellHeight) { return rows(count) * (kGap + cellHeight) + kGap; }

// The four columns are laid out from the middle outwards. On the 940-point list with w = 180 the
// centres are 125, 355, 585 and 815, which is 230 apart: one frame and one gap.
double columnX(int column, double w) {
    const double mid = vUsersListBase::kScrollViewWidth / 2;
    const double c2 = mid - w / 2 - kGap / 2, c3 = mid + w / 2 + kGap / 2;
    switch (column) {
        case 1: return c2 - w - kGap;
        case 2: return c2;
        case 3: return c3;
        default: return c3 + w + kGap;
    }
}

// With a cell height of 100, row 1 is centred at 100 and row 2 at 250, so 50 points stay free
// between them.
double rowY(int row, double cellHeight) { return (row - 1) * (kGap + cellHeight) + kGap + cellHeight / 2; }

// The key is tried as written first and then without underscores: "a_b" also matches a record
// under "ab". Without a hatched table nothing is unlocked.
bool unlocked(const std::string& key, const Value& hatchedEggs) {
    if (key.empty() || !hatchedEggs.isTable()) return false;
    if (!hatchedEggs.get(key).isNil()) return true;
    std::string joined = key;
    joined.erase(std::remove(joined.begin(), joined.end(), '_'), joined.end());
    return !hatchedEggs.get(joined).isNil();
}

// For the order {5, 2, 9} and avatar number 2 the result is 1. A number that the grid does not
// show gives 0, the first cell.
size_t chosenCell(const std::vector<int>& order, const Value& avatarIcon) {
    if (!avatarIcon.isNumber()) return 0;
    for (size_t i = 0; i < order.size(); ++i)
        if (static_cast<double>(order[i]) == avatarIcon.toNumber()) return i;
    return 0;
}

}  // namespace avatarGrid

void vAvatarList::registerScene() {
    qvl1000::classes().add(std::string(util::kGameNamespace) + "." + kModulePath,
                           [](const Value& options) -> std::shared_ptr<qvl1000::qvClassBase> { return create(options); });
}

void vAvatarList::init(const Value& options) {
    auto user = data::models::sessionUser();
    const Value defs = data::icons::getAvatarIconDefs();
    const Value hatched = user && user->data.isTable() ? user->data.path("encyc.hatchedeggs") : Value();
    const std::vector<int> ord = avatarGrid::order(defs);
    auto content = platform::display::newGroup(nullptr);
    double cellW = 0, cellH = 0;
    for (int n : ord) {
        const Value def = defs[n];
        Cell c;
        c.group = platform::display::newGroup(content);
        c.group->name = "avatar" + std::to_string(n);
        auto frame = platform::display::newImage(c.group, "art/nestara/online/bx_avatar_select.png");
        const std::string img = def["img"].toString("");
        c.picture = platform::display::newImage(c.group, img.empty() ? std::string("art/missing.png") : img);
        const double s = def["scale"].toNumber(1);
        c.picture->setScale(s, s);
        c.key = def["key"].toString("");
        c.avatarIndex = n;
        c.locked = !avatarGrid::unlocked(c.key, hatched);
        // A locked avatar is drawn as a black shape in a faint cell. The cell still takes touches,
        // so that a tap can explain the lock.
        if (c.locked) {
            c.picture->setFillColor(0, 0, 0);
            c.group->setAlpha(0.1);
        }
        cellW = std::max(cellW, c.group->contentWidth());
        // The tallest cell sets the height of all rows, which is why placing waits for a second
        // loop.
        cellH = std::max(cellH, c.group->contentHeight());
        cells.push_back(c);
    }
    // Made without a parent, because mark() puts it into a cell later. Its width is needed now for
    // the column positions.
    selectedBG = platform::display::newImage(nullptr, "art/nestara/online/bx_avatar_select_on.png");
    const double w = selectedBG->width();
    // The listeners belong to cells that this scene owns; a strong pointer in them would keep the
    // scene alive.
    std::weak_ptr<vAvatarList> weak = std::static_pointer_cast<vAvatarList>(shared_from_this());
    for (size_t i = 0; i < cells.size(); ++i) {
        // Position 5 becomes row 2, column 2.
        const int row = static_cast<int>(i) / avatarGrid::kColumns + 1, col = static_cast<int>(i) % avatarGrid::kColumns + 1;
        cells[i].group->setPosition(avatarGrid::columnX(col, w), avatarGrid::rowY(row, cellH));
        const int at = static_cast<int>(i);
        // The touch is remembered and goes on to the list, which can still be dragged.
        cells[i].group->addEventListener("touch", [weak, at](const Value& e) -> Value {
            if (auto self = weak.lock(); self && e["phase"].toString("") == "began") self->touchedButton = at;
            return false;
        });
    }
    const double height = avatarGrid::contentHeight(cells.size(), cellH);
    Value opts = options.isTable() ? options : tbl({});
    opts.set("viewTitle", L("nestaraAvatarListTitle"));
    // The base list gets the height in its options, so the cells must be counted and measured
    // before its init runs.
    opts.set("scrollHeight", height + 32);
    vUsersListBase::init(opts);
    setContent(content);
    if (!cells.empty()) {
        const Value nestara = user && user->data.isTable() ? user->data["nestara"] : Value();
        mark(static_cast<int>(avatarGrid::chosenCell(ord, nestara.isTable() ? nestara["avatarIcon"] : Value())));
    }
}

bool vAvatarList::onStart() {
    if (auto app = game::context()) app->AT("viewavatarlist");
    return vUsersListBase::onStart();
}

// There is one mark object, and it moves from cell to cell. Inserting it puts it above the
// picture, so the picture is brought to the front again.
void vAvatarList::mark(int i) {
    if (i < 0 || i >= static_cast<int>(cells.size()) || !selectedBG) return;
    cells[i].group->insert(selectedBG);
    selectedBG->setPosition(0, 0);
    cells[i].picture->toFront();
    selected = i;
}

void vAvatarList::scrollListener(const Value& event) {
    const std::string phase = event["phase"].toString("");
    if (phase == "moved") {
        // The distance counts in both directions: a move from 300 to 312 drops the touch, and
        // moving back does not restore it.
        if (std::abs(event["y"].toNumber(0) - event["yStart"].toNumber(0)) > avatarGrid::kTapSlop) touchedButton = -1;
    } else if (phase == "ended") {
        // The position is taken and cleared before the tap is handled, so the next touch starts
        // fresh.
        const int t = touchedButton;
        touchedButton = -1;
        if (t >= 0) avatarTouched(t);
    } else if (phase == "cancelled") {
        touchedButton = -1;
    }
}

void vAvatarList::avatarTouched(int i) {
    touchedButton = -1;
    if (i < 0 || i >= static_cast<int>(cells.size())) return;
    auto app = game::context();
    if (app && app->audio) app->audio->play("uibeep");
    const Cell& c = cells[i];
    if (c.locked) {
        popups::openTemplate("Ok", tbl({{"title", tbl({{"text", L("avatarLockedTitle")}})},
                                        {"body", tbl({{"text", L("avatarLockedBody")}})}}));
        return;
    }
    auto user = data::models::sessionUser();
    if (!user || !user->data.isTable()) return;
    Value nestara = user->data["nestara"];
    // A user without an online record gets the default one. It is read back from the user's data
    // so that the changes below reach the stored table.
    if (!nestara.isTable()) {
        user->data.set("nestara", data::models::modelUser::defaultNestara());
        nestara = user->data["nestara"];
    }
    Value icon(c.avatarIndex);
    // The stored number is whatever the achievements return for this avatar; the mark still goes
    // by the tapped grid position.
    if (app && app->achievements) icon = app->achievements->getAvatarIconWithTrophy(icon);
    nestara.set("avatarIcon", icon);
    mark(i);
    // Set even when the avatar was already the player's: the next share sends it.
    nestara.set("shareRequired", true);
    user->dirty = true;
    user->save(true);
}

void vAvatarList::teardown() {
    cells.clear();
    selectedBG = nullptr;
    vUsersListBase::teardown();
}

}  // namespace game::views
