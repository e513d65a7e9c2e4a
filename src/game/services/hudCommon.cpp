#include "game/services/hudCommon.h"

#include <cmath>
#include <cstdlib>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/services/frontPopups.h"
#include "game/util/weighted.h"
#include "platform/core/engine.h"

namespace comps::hud {

using platform::tbl;
using platform::Value;

Value nestara() {
    auto user = data::models::sessionUser();
    if (!user || !user->data.isTable()) return {};
    if (!user->data["nestara"].isTable()) user->data.set("nestara", tbl({}));
    return user->data["nestara"];
}

double dayNumber() { return std::floor(platform::engine().clock.wallSeconds() / 86400); }

std::string ownUserName() {
    Value n = nestara();
    return n.isTable() ? n["userName"].toString("") : "";
}

bool isFriend(const std::string& userName) {
    Value friends = nestara()["friends"];
    if (!friends.isTable()) return false;
    for (size_t i = 1; i <= friends.length(); ++i)
        if (friends[static_cast<int>(i)]["UN"].toString("") == userName) return true;
    return false;
}

void saveUserNow() {
    auto user = data::models::sessionUser();
    if (!user) return;
    user->dirty = true;
    auto app = game::context();
    auto mgr = app ? app->manager : nullptr;
    if (!mgr) {
        user->save(true);
        return;
    }
    // During a visit the user record holds the visited lists: saveAll puts the player's own in
    // place for the write.
    if (mgr->isVisiting()) {
        mgr->saveAll();
        return;
    }
    user->save(true);
    mgr->requestSessionWrite();
}

void gotoCharmStore(const Value& returnArgs) {
    auto app = game::context();
    if (!app) return;
    std::weak_ptr<game::Context> weak = app;
    app->showLoad([weak, returnArgs] {
        if (auto a = weak.lock())
            a->gotoView(kStoreView, tbl({{"category", kCategoryCharms}, {"returnArgs", returnArgs}}));
    });
}

namespace {

// The engine's Ok template with a body key, or with a body already worded (bodyText).
void openOk(const std::string& title, const std::string& body, const std::string& bodyText, const std::string& icon,
            std::function<void()> onOk) {
    util::frontPopups::Message m;
    m.kind = "Ok";
    m.title = title;
    m.body = body;
    m.bodyText = bodyText;
    m.icon = icon;
    m.onOk = std::move(onOk);
    util::frontPopups::open(m);
}

}  // namespace

void okPopup(const std::string& title, const std::string& body, const std::string& icon, std::function<void()> onOk) {
    openOk(title, body, "", icon, std::move(onOk));
}

void okPopup(const std::string& title, const std::string& body, std::function<void()> onOk) {
    okPopup(title, body, "", std::move(onOk));
}

void incompatiblePopup(std::function<void()> onOk) {
    okPopup("nestaraIncompatibleVersionDialogTitle", "nestaraIncompatibleVersionDialogBody", "", std::move(onOk));
}

void okPopupText(const std::string& title, const std::string& bodyText, const std::string& icon, std::function<void()> onOk) {
    // The body is already worded: looked up again as a key it would log a missing key.
    openOk(title, "", bodyText, icon, std::move(onOk));
}

std::optional<double> boundedNumber(const Value& v, double lo, double hi) {
    if (!v.isNumber()) return std::nullopt;
    double d = v.toNumber();
    if (!std::isfinite(d) || d < lo || d > hi) return std::nullopt;
    return d;
}

std::optional<std::string> plainName(const Value& v, size_t maxBytes) {
    if (!v.isString()) return std::nullopt;
    const std::string& s = v.str();
    if (s.empty() || s.size() > maxBytes) return std::nullopt;
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return std::nullopt;
    return s;
}

std::optional<Value> weightedList(const Value& list, const char* what) {
    if (!list.isTable() || list.length() == 0) {
        Log::error("{}: the list is missing or empty; nothing is drawn", what);
        return std::nullopt;
    }
    Value out = platform::arr({});
    double total = 0;
    for (size_t i = 1; i <= list.length(); ++i) {
        Value e = list[static_cast<int>(i)];
        auto w = boundedNumber(e.isTable() ? e["weight"] : Value(), 0, 1e9);
        if (!w) {
            Log::error("{}: entry {} has no usable weight; it is left out", what, i);
            continue;
        }
        out.set(static_cast<int>(out.length() + 1), e);
        total += std::floor(*w);
    }
    if (total < 1) {
        Log::error("{}: the weights sum to 0; nothing is drawn", what);
        return std::nullopt;
    }
    return out;
}

Value drawWeighted(const Value& list) {
    std::vector<double> w;
    for (size_t i = 1; i <= list.length(); ++i) w.push_back(std::floor(list[static_cast<int>(i)]["weight"].toNumber(0)));
    auto pick = util::weightedDraw(w);
    return pick ? list[static_cast<int>(*pick + 1)] : Value();
}

}  // namespace comps::hud
