#pragma once
// Small helpers the nursery's files share.

#include <functional>
#include <memory>
#include <string>

#include "game/data/nestara.h"
#include "game/util/time/clock.h"
#include "game/context.h"
#include "game/addons/addonEggPrefs.h"
#include "game/services/hudCommon.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelUser.h"
#include "game/views/nursery/vNursery.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace game::views::nurseryCommon {

// The house's background music.
constexpr int kMusicChannel = 1;

inline std::shared_ptr<game::Context> app() { return game::context(); }

// The art tool writes PNG: pictures the house table names as JPEG are its PNGs.
inline std::string picture(std::string path) {
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0) path.replace(path.size() - 4, 4, ".png");
    return path;
}

inline platform::ImageObjectPtr image(const platform::GroupPtr& parent, const std::string& path) {
    return platform::display::newImage(parent, picture(path));
}


inline bool isShared(const platform::Value& rec) { return rec["isMultiplayer"].truthy(); }

inline std::string fontBold() { return "native.systemFontBold"; }

inline std::shared_ptr<addons::addonEggPrefs> requests() {
    auto a = app();
    return a && a->manager ? a->manager->eggPrefs : nullptr;
}

// The player's online name ("" without an account).
inline std::string meName(const std::shared_ptr<data::models::modelUser>& u) {
    return u && u->data.isTable() ? u->data["nestara"]["userName"].toString() : std::string();
}

using comps::hud::okPopup;

// Whether the online world runs a newer version than this client: shared and referral eggs then
// wait for an update of the game.
inline bool clientTooOld(const std::shared_ptr<data::models::modelUser>& u) {
    const double server = u ? u->data["nestara"]["serverVersion"].toNumber(0) : 0;
    return data::nestara::kNestaraClientVersion < server;
}

// The user saved at once, with the session file.
inline void saveUser(const std::shared_ptr<data::models::modelUser>& u) {
    if (!u) return;
    u->dirty = true;
    u->save(true);
    if (auto a = game::context(); a && a->manager) a->manager->requestSessionWrite();
}

}  // namespace game::views::nurseryCommon
