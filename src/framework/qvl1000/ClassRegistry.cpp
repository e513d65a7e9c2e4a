/*
 * Keeps class factories in the platform's module table, each wrapped so that its object travels as
 * a Value. Creation asks the same table for the module and casts the result back to the framework
 * base; the typed variant in the header builds on that and reports a mismatch through this file. A
 * registry holds only a reference to the table, so two of them over one table share their classes.
 */
#include "framework/qvl1000/ClassRegistry.h"

#include <optional>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/seams.h"

namespace qvl1000 {

using platform::Value;

bool ClassRegistry::add(const std::string& path, Factory factory) {
    if (!platform::Modules::validPath(path) || !factory) {
        Log::error("ClassRegistry: refusing the module \"{}\" (invalid path or no factory)", path);
        return false;
    }
    modules_.registerFactory(path, [f = std::move(factory)](const Value& options) { return Value(f(options)); });
    // A module required before (or another registration) must not shadow the new factory.
    modules_.clearLoaded(path);
    return true;
}

void ClassRegistry::remove(const std::string& path) {
    modules_.unregisterFactory(path);
    modules_.clearLoaded(path);
}

bool ClassRegistry::has(const std::string& path) const { return modules_.hasFactory(path); }

std::shared_ptr<qvClassBase> ClassRegistry::create(const std::string& path, const Value& options) const {
    std::string err;
    // A class that declares its options has them checked while it is made (debug and test builds).
    std::optional<platform::seams::Options> checked;
    // The checker lives until the function returns, so it spans the factory call below; for a path
    // without declared options it stays empty.
    if (platform::seams::declaresOptions(path)) checked.emplace(path, options);
    Value made = modules_.create(path, options, &err);
    if (made.isNil()) {
        Log::error("ClassRegistry: cannot create \"{}\": {}", path, err);
        return nullptr;
    }
    // The table may yield a Value that is no framework object; the cast then gives null, which is
    // logged and returned.
    auto obj = made.as<qvClassBase>();
    if (!obj) Log::error("ClassRegistry: the module \"{}\" made a {}, not a framework object", path, made.typeName());
    return obj;
}

void ClassRegistry::wrongKind(const std::string& path, const char* made) {
    Log::error("ClassRegistry: the module \"{}\" made a {}, not the kind asked for", path, made);
}

ClassRegistry& classes() {
    static ClassRegistry instance;
    return instance;
}

}  // namespace qvl1000
