#pragma once
// The shelf descriptions (data.shelfmenu): `default` (the settings shelf: memories, settings,
// spells, social, other, version), `notifications` (six on/off switches) and `MailBox` (who may
// invite the player to shared eggs). Built once per run (texts looked up then) and shared by every
// shelf built from them. The handlers reach the game through `services()`, which tests replace.

#include <functional>
#include <memory>
#include <string>

#include "platform/value/value.h"

namespace comps {
class ShelfMenu;
}

namespace data::shelfmenu {

constexpr const char* kModulePath = "data.shelfmenu";
constexpr const char* kSwitchSheet = "art/global_assets/buttons/btn_switch.png";
constexpr const char* kSwitchMask = "art/global_assets/buttons/btn_switch_mask.png";
constexpr const char* kNotifBackground = "art/menus/inventory/bx_shelf_landscape.png";
constexpr const char* kVideoIcon = "art/global_assets/icon/icon_watch_ads.png";

// The six notification settings, in the notification shelf's order.
extern const char* const kNotifKeys[6];

// What the handlers ask of the game. The defaults go to the application object, the platform and
// the native stub.
struct Services {
    std::function<bool()> isIOS, isGooglePlay;
    // Cloud save is on: the service reports a connection and "cloudsave" is stored.
    std::function<bool()> cloudOn;
    // Signs in or out; answers the resulting state.
    std::function<void(bool on, std::function<void(bool)> done)> cloudToggle;
    std::function<void(const std::string& key, const platform::Value& value)> sendTag;
    std::function<void(const std::string& key, const platform::Value& data)> analytics;
    std::function<bool(const std::string& url)> openURL;
    std::function<std::string()> rateUsURL;
    // A popup of the popup engine ("OkCancel" / "Ok") with {title, body, icon, buttons}.
    std::function<void(const std::string& templ, const platform::Value& args)> popup;
    std::function<void(double ms, std::function<void()> fn)> after;
    // The loading screen, then the scene.
    std::function<void(const std::string& view, const platform::Value& options)> loadThenGoto;
    std::function<bool()> online, videoAvailable;
    std::function<void()> showVideo, redeemCode, showAchievements, shareFriendCode;
    std::function<std::string()> currentViewName;
    // Writes the session file now.
    std::function<void()> save;
};
Services& services();
// Back to the defaults (tests).
void resetServices();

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
// The rewarded-video entry released.
void videoPressed();

}  // namespace data::shelfmenu
