/*
 * Finds an addon by module path and runs it on the application. Natively registered functions are
 * tried first, and the module table is asked only when there is none, so a native addon takes
 * precedence over a module of the same path.
 */
#include "framework/qvl1000/addons/qvAddons.h"

#include <unordered_map>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/modules.h"

namespace qvl1000 {

using platform::Value;

namespace {
// Built on first use, so registering works even during static initialisation.
std::unordered_map<std::string, AddonApply>& registered() {
    static std::unordered_map<std::string, AddonApply> m;
    return m;
}
}  // namespace

bool registerAddon(const std::string& path, AddonApply apply) {
    if (!platform::Modules::validPath(path) || !apply) {
        Log::error("registerAddon: refusing the addon \"{}\" (invalid path or no function)", path);
        return false;
    }
    registered()[path] = std::move(apply);
    return true;
}

void unregisterAddon(const std::string& path) { registered().erase(path); }

bool applyAddon(const std::string& path, const std::shared_ptr<qvClassBase>& app, const Value& options) {
    auto it = registered().find(path);
    if (it != registered().end()) {
        AddonApply apply = it->second;  // the addon may register others
        apply(app, options);
        return true;
    }
    std::string err;
    Value mod = platform::modules().require(path, &err);
    Value apply = mod.get("apply");
    if (!apply.isFunction()) {
        // An empty err means that require reported no problem, but the module offers no apply
        // function.
        Log::error("Addon \"{}\" cannot be applied: {}", path, err.empty() ? std::string("it has no apply") : err);
        return false;
    }
    // The function's result is ignored: true means that the addon was found and called, not that
    // its set-up succeeded.
    apply.call({app ? Value(app) : Value(), options});
    return true;
}

}  // namespace qvl1000
