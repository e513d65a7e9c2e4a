/*
 * Turns a dotted path from a tutorial rule into a value, and a value into the display object
 * behind it. The path is first split into a root and words, with braced words replaced by tuning
 * numbers. The root then picks a number or a starting object, and the remaining words are followed
 * one field at a time until they run out or a field is nil. Failures go through one helper that
 * logs and returns nil, so callers need only test the result.
 */
#include "game/tutorial/objectpaths.h"

#include <set>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ui/qvSpriteCommon.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonTutorial.h"
#include "game/data/tuning/balancing.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/data/models/modelOwner.h"
#include "game/tutorial/tutorialobjects.h"
#include "game/tutorial/viewfields.h"
#include "game/widgets/glowingcircle.h"
#include "game/widgets/infobubble.h"

namespace tutorial {

using platform::Value;

namespace {

std::set<std::string>& logged() {
    static std::set<std::string> s;
    return s;
}

// insert() reports whether the path is new, so a path asked for every tick logs one line. The
// reason logged is that of the first failure, even if a later one differs.
Value nothing(const std::string& path, const char* why) {
    if (logged().insert(path).second) Log::info("** TUTORIAL ** object path \"{}\" resolves to nothing ({})", path, why);
    return {};
}

// Only these names can follow "APP."; any other name, or a part that is not set yet, gives nil and
// ends the path as a missing field.
Value appField(const std::string& name) {
    auto app = game::context();
    if (!app) return {};
    if (name == "shelfGroup") return valueOf(app->shelfGroup);
    if (name == "tutorial" && app->tutorial) return Value(std::static_pointer_cast<platform::Object>(app->tutorial));
    if (name == "currentView" && app->currentView) return Value(std::static_pointer_cast<platform::Object>(app->currentView));
    if (name == "session") return app->session;
    if (name == "shelf") return valueOf(app->shelf);
    return {};
}

// The nearest display object of that name below root (breadth first).
platform::DisplayObjectPtr namedBelow(const platform::DisplayObjectPtr& root, const std::string& name) {
    // Searching level by level makes a shallow match win over a deeper one. The depth limit means
    // names up to 12 levels below root are found; the root's own name is not tested.
    std::vector<platform::DisplayObjectPtr> level{root};
    for (int depth = 0; depth < 12 && !level.empty(); ++depth) {
        std::vector<platform::DisplayObjectPtr> next;
        for (const auto& o : level) {
            if (!o || !o->isGroup()) continue;
            for (const auto& c : std::static_pointer_cast<platform::Group>(o)->children()) {
                if (c && c->name == name) return c;
                next.push_back(c);
            }
        }
        level = std::move(next);
    }
    return nullptr;
}

// A display object's field: one the game stored on it, else a named object inside it.
Value displayField(const platform::DisplayObjectPtr& d, const std::string& name) {
    if (!d) return {};
    // A stored field hides a child object of the same name.
    const Value stored = d->userData()[name.c_str()];
    if (!stored.isNil()) return stored;
    return valueOf(namedBelow(d, name));
}

// Guards std::stoi, which throws on text without a number: empty words and signs are refused here.
bool allDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The order of the lookups decides which source wins when several offer the name: the object's own
// tutorialField, then gameField, then the display tree. A nil answer from one passes the question
// on to the next.
Value fieldOf(const Value& from, const std::string& name) {
    // "baskets.2": a list's entry by its number.
    if (from.isTable()) return allDigits(name) && from[name.c_str()].isNil() ? from[std::stoi(name)] : from[name.c_str()];
    if (!from.isObject()) return {};
    if (auto* f = dynamic_cast<const NamedFields*>(from.object().get())) {
        const Value v = f->tutorialField(name);
        if (!v.isNil()) return v;
    }
    if (Value v = gameField(from, name); !v.isNil()) return v;
    if (auto d = from.as<platform::DisplayObject>()) return displayField(d, name);
    // A scene or sprite of the framework: what its display group holds.
    if (auto s = from.as<qvl1000::qvSpriteCommon>()) return displayField(s->ui, name);
    return {};
}

}  // namespace

void forgetLoggedPaths() { logged().clear(); }

// Example: with tutBasketIndex at 2, "view.baskets.{tutBasketIndex}" gives root "view" and words
// "baskets" and "2"; the walk starts at the current view, takes its baskets and then entry 2.
Value resolveObjectPath(const std::string& path) {
    const auto dot = path.find('.');
    if (dot == std::string::npos) return nothing(path, "no dot");
    const std::string root = path.substr(0, dot);
    std::vector<std::string> words;
    std::string w;
    for (char c : path.substr(dot + 1)) {
        if (c == '{' || c == '}') {
            w += c;
        } else if (c == '.') {
            // Empty words are dropped, so "view..btnShop" reads the same as "view.btnShop".
            // Characters other than letters, digits, underscores, braces and dots are skipped
            // without ending the word.
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            w += c;
        }
    }
    if (!w.empty()) words.push_back(w);
    if (words.empty()) return nothing(path, "no field");
    // A word in braces is a tuning key whose value is the field ("baskets.{tutBasketIndex}").
    for (auto& word : words)
        if (word.size() > 2 && word.front() == '{' && word.back() == '}')
            word = std::to_string(static_cast<long long>(data::models::tuning(word.substr(1, word.size() - 2).c_str(), 0)));
    // Numbers: a screen fraction ("AS.w50") or a tuning value ("B.TUTORIAL_INFO_BUBBLE_STANDARD_WIDTH").
    if (root == "AS") {
        const Value v = AS().field(words[0]);
        return v.isNil() ? nothing(path, "no such size") : v;
    }
    if (root == "B") {
        const Value v = data::balancing::B()[words[0].c_str()];
        return v.isNil() ? nothing(path, "no such tuning") : v;
    }
    Value at;
    size_t i = 0;
    if (root == "view") {
        auto app = game::context();
        if (!app || !app->currentView) return nothing(path, "no view");
        at = Value(std::static_pointer_cast<platform::Object>(app->currentView));
    } else if (root == "APP") {
        at = appField(words[0]);
        // appField has already used the first word, so the walk begins at the second.
        i = 1;
    } else if (root == "Tutorial") {
        auto objects = tutorialobjects::load();
        if (!objects) return nothing(path, "no tutorial objects");
        at = Value(std::static_pointer_cast<platform::Object>(objects));
    } else {
        return nothing(path, "unknown root");
    }
    // Stops at the first nil, so a gap anywhere in the path is reported below as a missing field.
    for (; i < words.size() && !at.isNil(); ++i) at = fieldOf(at, words[i]);
    if (at.isNil()) return nothing(path, "missing field");
    return at;
}

platform::DisplayObjectPtr displayOf(const Value& thing) {
    if (!thing.isObject()) return nullptr;
    if (auto d = thing.as<platform::DisplayObject>()) return d;
    if (auto b = thing.as<widgets::InfoBubble>()) return b->ui();
    if (auto g = thing.as<widgets::glowingcircle>()) return g->group;
    // Comes after the known types, as a fallback for objects that offer their display object by
    // name.
    if (auto* f = dynamic_cast<const NamedFields*>(thing.object().get())) {
        const Value ui = f->tutorialField("ui");
        if (auto d = ui.as<platform::DisplayObject>()) return d;
    }
    return nullptr;
}

}  // namespace tutorial
