/*
 * Keeps a map from module path to factory and builds objects by looking the path up and calling
 * its factory. Registration has to come before create, which logs an error and returns null for an
 * unknown path. Callers share one instance through classes().
 */
#include "qvl1000/ClassRegistry.h"

#include <map>

#include "Lumarind/lmLog.h"

namespace qvl1000 {

struct ClassRegistry::Impl {
    // std::less<> lets find take a string_view without building a std::string for each lookup.
    std::map<std::string, Factory, std::less<>> factories;
};

ClassRegistry::ClassRegistry() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
ClassRegistry::~ClassRegistry() = default;

bool ClassRegistry::add(std::string_view path, Factory factory) {
    if (path.empty() || !factory) {
        Log::error("ClassRegistry: refusing an empty module path or factory ({})", std::string(path));
        return false;
    }
    // Assigning through operator[] makes a second add for the same path replace the first factory.
    impl_->factories[std::string(path)] = std::move(factory);
    return true;
}

bool ClassRegistry::remove(std::string_view path) {
    auto it = impl_->factories.find(path);
    if (it == impl_->factories.end()) return false;
    impl_->factories.erase(it);
    return true;
}

bool ClassRegistry::has(std::string_view path) const { return impl_->factories.find(path) != impl_->factories.end(); }

std::vector<std::string> ClassRegistry::paths() const {
    std::vector<std::string> out;
    // The map is ordered, so the paths come out sorted.
    for (const auto& [p, f] : impl_->factories) out.push_back(p);
    return out;
}

std::shared_ptr<qvClassBase> ClassRegistry::create(std::string_view path, const platform::Value& options) const {
    auto it = impl_->factories.find(path);
    if (it == impl_->factories.end()) {
        Log::error("ClassRegistry: no class is registered for the module \"{}\"", std::string(path));
        return nullptr;
    }
    // The factory may register further classes; keep it alive while it runs.
    Factory factory = it->second;
    auto obj = factory(options);
    if (!obj) Log::error("ClassRegistry: the module \"{}\" made no object", std::string(path));
    return obj;
}

void ClassRegistry::wrongKind(std::string_view path, const char* made) {
    Log::error("ClassRegistry: the module \"{}\" made a {}, not the kind asked for", std::string(path), made);
}

void ClassRegistry::clear() { impl_->factories.clear(); }

ClassRegistry& classes() {
    // Built on first use, so code that registers during static initialisation finds it ready.
    static ClassRegistry instance;
    return instance;
}

}  // namespace qvl1000
