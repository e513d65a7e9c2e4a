#pragma once
// Small helpers the nursery's files share.

#include <functional>
#include <memory>
#include <string>

#include "game/Application.h"
#include "game/data/eggmanager.h"
#include "game/data/models/modelUser.h"
#include "game/util/frontPopups.h"

namespace game::views::nurseryCommon {

inline std::shared_ptr<Application> app() { return APP(); }

// The player's online name ("" without an account).
inline std::string meName(const std::shared_ptr<data::models::modelUser>& u) {
    return u && u->data.isTable() ? u->data["nestara"]["userName"].toString() : std::string();
}

// An Ok message by title and body keys; `then` on its Ok.
inline void okPopup(const std::string& title, const std::string& body, std::function<void()> then = nullptr) {
    util::frontPopups::Message m;
    m.kind = "Ok";
    m.title = title;
    m.body = body;
    if (then) m.onOk = std::move(then);
    util::frontPopups::open(m);
}

// The user saved at once, with the session file.
inline void saveUser(const std::shared_ptr<data::models::modelUser>& u) {
    if (!u) return;
    u->dirty = true;
    u->save(true);
    if (auto a = APP(); a && a->manager) a->manager->requestSessionWrite();
}

}  // namespace game::views::nurseryCommon
