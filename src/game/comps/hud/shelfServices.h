#pragma once
// What the shelf menus' handlers ask of the game (`services()`, which tests replace), and the
// rewarded-video entry the coin display's charm button shares with the settings shelf. Below the
// shelves so the HUD reaches it.

#include <functional>
#include <memory>
#include <string>

#include "platform/value/value.h"

namespace data {
class eggmanager;
}

namespace data::shelfmenu {

constexpr const char* kVideoIcon = "art/global_assets/icon/icon_watch_ads.png";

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

// The running game's egg manager (null without a game) and a setting stored in it.
std::shared_ptr<data::eggmanager> manager();
platform::Value ls(const std::string& key, const platform::Value& fallback);

// The rewarded-video entry released.
void videoPressed();

}  // namespace data::shelfmenu
