/*
 * Maps popup names to the functions that open them and forwards each request to the one
 * registered. Template requests take a separate path through a single hook, so the two never fall
 * back on each other.
 */
#include "game/services/namedPopups.h"

#include <map>

#include "framework/Lumarind/lmLog.h"

namespace util::namedPopups {

using platform::Value;

namespace {
std::map<std::string, Opener>& openers() {
    static std::map<std::string, Opener> m;
    return m;
}
}  // namespace

// Registering a name again replaces its earlier opener.
void add(const std::string& name, Opener opener) { openers()[name] = std::move(opener); }

bool has(const std::string& name) { return openers().count(name) > 0; }

Value open(const std::string& name, const Value& options) {
    auto it = openers().find(name);
    // An empty opener counts as unregistered here, because calling an empty std::function would
    // throw.
    if (it == openers().end() || !it->second) {
        Log::error("namedPopups: no popup registered as [{}]", name);
        return {};
    }
    return it->second(options);
}

TemplateHook& templateHook() {
    static TemplateHook h;
    return h;
}

Value openTemplate(const std::string& name, const Value& arguments) {
    if (!templateHook()) {
        Log::error("namedPopups: no popup kit to open template [{}]", name);
        return {};
    }
    return templateHook()(name, arguments);
}

}  // namespace util::namedPopups
