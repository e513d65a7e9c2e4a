#include "game/tutorial/objectpaths.h"

#include <set>

#include "framework/Lumarind/lmLog.h"
#include "game/Application.h"
#include "game/addons/addonTutorial.h"
#include "game/tutorial/tutorialobjects.h"
#include "game/widgets/glowingcircle.h"
#include "game/widgets/infobubble.h"

namespace tutorial {

using platform::Value;

namespace {

std::set<std::string>& logged() {
    static std::set<std::string> s;
    return s;
}

Value nothing(const std::string& path, const char* why) {
    if (logged().insert(path).second) Log::info("** TUTORIAL ** object path \"{}\" resolves to nothing ({})", path, why);
    return {};
}

Value appField(const std::string& name) {
    auto app = game::APP();
    if (!app) return {};
    if (name == "shelfGroup") return valueOf(app->shelfGroup);
    if (name == "tutorial" && app->tutorial) return Value(std::static_pointer_cast<platform::Object>(app->tutorial));
    if (name == "currentView" && app->currentView) return Value(std::static_pointer_cast<platform::Object>(app->currentView));
    if (name == "session") return app->session;
    return {};
}

Value fieldOf(const Value& from, const std::string& name) {
    if (from.isTable()) return from[name.c_str()];
    if (!from.isObject()) return {};
    if (auto* f = dynamic_cast<const NamedFields*>(from.object().get())) return f->tutorialField(name);
    if (auto d = from.as<platform::DisplayObject>()) return d->userData()[name.c_str()];
    return {};
}

}  // namespace

void forgetLoggedPaths() { logged().clear(); }

Value resolveObjectPath(const std::string& path) {
    const auto dot = path.find('.');
    if (dot == std::string::npos) return nothing(path, "no dot");
    const std::string root = path.substr(0, dot);
    std::vector<std::string> words;
    std::string w;
    for (char c : path.substr(dot + 1)) {
        if (c == '.') {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            w += c;
        }
    }
    if (!w.empty()) words.push_back(w);
    if (words.empty()) return nothing(path, "no field");
    Value at;
    size_t i = 0;
    if (root == "view") {
        auto app = game::APP();
        if (!app || !app->currentView) return nothing(path, "no view");
        at = Value(std::static_pointer_cast<platform::Object>(app->currentView));
    } else if (root == "APP") {
        at = appField(words[0]);
        i = 1;
    } else if (root == "Tutorial") {
        auto objects = tutorialobjects::load();
        if (!objects) return nothing(path, "no tutorial objects");
        at = Value(std::static_pointer_cast<platform::Object>(objects));
    } else {
        return nothing(path, "unknown root");
    }
    for (; i < words.size() && !at.isNil(); ++i) at = fieldOf(at, words[i]);
    if (at.isNil()) return nothing(path, "missing field");
    return at;
}

platform::DisplayObjectPtr displayOf(const Value& thing) {
    if (!thing.isObject()) return nullptr;
    if (auto d = thing.as<platform::DisplayObject>()) return d;
    if (auto b = thing.as<widgets::InfoBubble>()) return b->ui();
    if (auto g = thing.as<widgets::glowingcircle>()) return g->group;
    if (auto* f = dynamic_cast<const NamedFields*>(thing.object().get())) {
        const Value ui = f->tutorialField("ui");
        if (auto d = ui.as<platform::DisplayObject>()) return d;
    }
    return nullptr;
}

}  // namespace tutorial
