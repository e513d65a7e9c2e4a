#pragma once
// The shelf descriptions (data.shelfmenu): `default` (the settings shelf: memories, settings,
// spells, social, other, version), `notifications` (six on/off switches) and `MailBox` (who may
// invite the player to shared eggs). Built once per run (texts looked up then) and shared by every
// shelf built from them. The handlers reach the game through `services()` (shelfServices.h), which
// tests replace.

#include <functional>
#include <memory>
#include <string>

#include "game/comps/hud/shelfServices.h"
#include "platform/value/value.h"

namespace comps {
class ShelfMenu;
}

namespace data::shelfmenu {

constexpr const char* kModulePath = "data.shelfmenu";
constexpr const char* kSwitchSheet = "art/global_assets/buttons/btn_switch.png";
constexpr const char* kSwitchMask = "art/global_assets/buttons/btn_switch_mask.png";
constexpr const char* kNotifBackground = "art/menus/inventory/bx_shelf_landscape.png";

// The six notification settings, in the notification shelf's order.
extern const char* const kNotifKeys[6];

// {default, notifications, MailBox}; built on first use.
platform::Value describe();
// Forgets the built descriptions (tests, a change of language).
void forget();

// The shelf rules the entries run (also called by tests with a built shelf).
// Music ("music", channels 1-8) or sound ("sfx", 9 to the last): the setting, volumes, sprite, toggle.
void setSound(comps::ShelfMenu& shelf, bool music, bool on);
// The spell (mail false) or invitation (mail true) filter chosen by the button.
void chooseFilter(comps::ShelfMenu& shelf, const platform::Value& button, bool mail, int value);
// The rate (like false) or like (like true) entry released.
void ratePressed(bool like);

}  // namespace data::shelfmenu
