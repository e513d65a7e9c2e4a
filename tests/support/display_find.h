#pragma once
// The first display object of a name inside a group, or the first text showing a text at or
// below an object, at any depth (children before their own children, in drawing order), or null.
#include <memory>
#include <string>

#include "platform/display/display.h"

namespace testsupport {

inline platform::DisplayObjectPtr findNamed(const platform::GroupPtr& g, const std::string& name) {
    if (!g) return nullptr;
    for (const auto& c : g->children()) {
        if (c->name == name) return c;
        if (c->isGroup())
            if (auto d = findNamed(std::static_pointer_cast<platform::Group>(c), name)) return d;
    }
    return nullptr;
}

// visibleOnly: a text object that is hidden itself does not count (its groups are not asked).
inline platform::TextObject* findText(const platform::DisplayObjectPtr& o, const std::string& text, bool visibleOnly = false) {
    if (!o) return nullptr;
    if (auto t = std::dynamic_pointer_cast<platform::TextObject>(o); t && t->text() == text && (!visibleOnly || t->isVisible()))
        return t.get();
    if (o->isGroup()) {
        auto g = std::static_pointer_cast<platform::Group>(o);
        for (int i = 1; i <= g->numChildren(); ++i)
            if (auto f = findText(g->child(i), text, visibleOnly)) return f;
    }
    return nullptr;
}

}  // namespace testsupport
