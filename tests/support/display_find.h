#pragma once
// The first display object of a name inside a group, at any depth (children before their own
// children, in drawing order), or null.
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

}  // namespace testsupport
