#pragma once
// The avatar chooser (`views.vAvatarList`): a grid of the online world's avatars on the titled list
// scene. An avatar is unlocked once a creature of its type and personality has hatched; a tap on
// an unlocked one makes it the player's avatar (`nestara.avatarIcon`) and asks for the next share,
// a tap on a locked one explains itself. Opened by the profile plaque and by the sign-up dialog,
// whose `backBtnCallBack` brings the player back to the form.
//
// Order: egg types by their place in the egg price list (galaxy, golden, ... coral), each type's
// avatars by `listpos`. Four columns 50 points apart, rows of (50 + cell height).

#include <memory>
#include <string>
#include <vector>

#include "game/views/front/vTextLists.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace game::views {

namespace avatarGrid {
constexpr int kColumns = 4;
constexpr double kGap = 50;
// A vertical move of more than this from the touch's start is a scroll, never a choice.
constexpr double kTapSlop = 10;

// The avatar numbers (positions in the definitions, from 1) in the order the grid shows them.
std::vector<int> order(const platform::Value& defs);
int rows(size_t count);
// The list's content height for a cell height.
double contentHeight(size_t count, double cellHeight);
// Centre of column c (1..4) on the 940-point list, for the chosen frame's width w.
double columnX(int column, double frameWidth);
// Centre of row r (from 1).
double rowY(int row, double cellHeight);
// Whether the avatar's key names a hatched creature (the hatched record writes type and
// personality together, the avatar keys with "_" between them: both match).
bool unlocked(const std::string& key, const platform::Value& hatchedEggs);
// The grid position (0-based) marked chosen: the avatar whose number is `avatarIcon`, else 0.
size_t chosenCell(const std::vector<int>& order, const platform::Value& avatarIcon);
}  // namespace avatarGrid

class vAvatarList : public vUsersListBase {
public:
    static constexpr const char* kModulePath = "views.vAvatarList";
    static std::shared_ptr<vAvatarList> create(const platform::Value& options = {}) { return make<vAvatarList>(options); }
    const char* typeName() const override { return "vAvatarList"; }
    vAvatarList() { name = "vAvatarList"; }
    static void registerScene();

    struct Cell {
        platform::GroupPtr group;
        platform::DisplayObjectPtr picture;
        std::string key;
        int avatarIndex = 0;
        bool locked = false;
    };
    std::vector<Cell> cells;
    int touchedButton = -1;                  // the grid position under a touch that began
    platform::DisplayObjectPtr selectedBG;   // the mark of the chosen cell
    int selected = -1;

    void init(const platform::Value& options) override;
    bool onStart() override;
    void scrollListener(const platform::Value& event) override;
    // A click on the cell at grid position i.
    void avatarTouched(int i);

protected:
    void teardown() override;

private:
    void mark(int i);
};

}  // namespace game::views
