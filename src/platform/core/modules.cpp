/*
 * Turns dotted module paths into Values and remembers each answer. require looks in the loaded
 * map, then runs the replacement loader or defaultLoad, and stores a result that is not nil;
 * create goes through require and calls the module's new. Factories and loaded modules sit in
 * separate maps, so after clearing the cache the next require builds the module again from its
 * registered factory.
 */
#include "platform/core/modules.h"

#include <algorithm>
#include <map>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/value/json.h"

namespace platform {

struct Modules::Impl {
    std::map<std::string, Value> loaded;
    std::map<std::string, Factory> factories;
    Loader loader;
};

Modules::Modules() : impl_(std::make_unique<Impl>()) {}
Modules::~Modules() = default;

// A dot is accepted only after a non-empty segment, and the final return refuses a trailing one:
// "a.b" passes, while ".a", "a..b" and "a." fail. dataFileName relies on this when it turns dots
// into slashes, as no empty or parent segment can reach the file name.
bool Modules::validPath(const std::string& path) {
    if (path.empty()) return false;
    bool segmentEmpty = true;
    for (char c : path) {
        if (c == '.') {
            if (segmentEmpty) return false;
            segmentEmpty = true;
            continue;
        }
        bool ident = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ident) return false;
        segmentEmpty = false;
    }
    return !segmentEmpty;
}

std::string Modules::dataFileName(const std::string& path) {
    if (!validPath(path)) return "";
    std::string name = path;
    std::replace(name.begin(), name.end(), '.', '/');
    return name + ".json";
}

namespace {
Value failLoad(const std::string& msg, std::string* err) {
    log(LOG_ERROR, msg);
    if (err) *err = msg;
    return {};
}
}  // namespace

Value Modules::defaultLoad(const std::string& path, std::string* err) {
    if (!validPath(path)) return failLoad("module '" + path + "': invalid module path", err);
    auto f = impl_->factories.find(path);
    if (f != impl_->factories.end()) {
        // The lambda owns a copy of the factory, so a module already handed out keeps working
        // after the path is unregistered or given another factory.
        Factory factory = f->second;
        Value module = tbl({{"path", path}});
        module.set("new", fn([factory](const Args& a) { return factory(a.empty() ? Value() : a[0]); }));
        return module;
    }
    std::string file = pathFor(dataFileName(path), Folder::Resources);
    std::string text, ferr;
    // readFile is not reached when pathFor gives no file, so ferr stays empty and the message
    // blames the resources folder.
    if (file.empty() || !readFile(file, text, &ferr))
        return failLoad("module '" + path + "' not found: no factory, and " + (ferr.empty() ? "no resources folder" : ferr), err);
    Value data;
    JsonError jerr;
    if (!jsonDecode(text, data, &jerr))
        return failLoad("module '" + path + "': " + file + " at byte " + std::to_string(jerr.position) + ": " + jerr.message, err);
    // Nil is how a failed load is told apart from an answer, so a JSON null has to be an error of
    // its own.
    if (data.isNil()) return failLoad("module '" + path + "': " + file + " holds null", err);
    return data;
}

Modules::Loader Modules::defaultLoader() {
    // The function captures this and must not outlive the Modules object.
    return [this](const std::string& path, std::string* err) { return defaultLoad(path, err); };
}

void Modules::setLoader(Loader loader) { impl_->loader = std::move(loader); }

Value Modules::require(const std::string& path, std::string* err) {
    // The cache comes before the path check, so a value stored by setLoaded under a name validPath
    // refuses is still found.
    auto it = impl_->loaded.find(path);
    if (it != impl_->loaded.end()) return it->second;
    if (!validPath(path)) return failLoad("module '" + path + "': invalid module path", err);
    std::string e;
    Value module;
    if (impl_->loader) {
        Loader loader = impl_->loader;  // the loader may replace itself
        module = loader(path, &e);
    } else {
        module = defaultLoad(path, &e);
    }
    if (module.isNil()) {
        if (e.empty()) e = "module '" + path + "' not found";
        if (err) *err = e;
        return {};
    }
    // A module loading itself meanwhile keeps the first answer.
    auto [pos, inserted] = impl_->loaded.emplace(path, module);
    return pos->second;
}

Value Modules::create(const std::string& path, const Value& options, std::string* err) {
    Value module = require(path, err);
    if (module.isNil()) return {};
    Value make = module.get("new");
    if (!make.isFunction()) return failLoad("module '" + path + "' has no new", err);
    Value instance = make.call({options});
    if (instance.isNil()) return failLoad("module '" + path + "': new gave nothing", err);
    return instance;
}

Value Modules::loaded(const std::string& path) const {
    auto it = impl_->loaded.find(path);
    return it == impl_->loaded.end() ? Value() : it->second;
}

// A stored nil would be found by require and returned without asking the loader, so nil erases the
// entry instead.
void Modules::setLoaded(const std::string& path, Value module) {
    if (module.isNil()) impl_->loaded.erase(path);
    else impl_->loaded[path] = std::move(module);
}

void Modules::clearLoaded(const std::string& path) { impl_->loaded.erase(path); }
void Modules::clearAllLoaded() { impl_->loaded.clear(); }

std::vector<std::string> Modules::loadedPaths() const {
    std::vector<std::string> out;
    for (auto& [k, v] : impl_->loaded) out.push_back(k);
    return out;
}

void Modules::registerFactory(const std::string& path, Factory factory) {
    if (!validPath(path)) {
        log(LOG_ERROR, "factory for invalid module path '" + path + "' refused");
        return;
    }
    // An empty factory unregisters the path, which keeps empty functions out of the map
    // defaultLoad takes its factories from.
    if (factory) impl_->factories[path] = std::move(factory);
    else impl_->factories.erase(path);
}

bool Modules::hasFactory(const std::string& path) const { return impl_->factories.count(path) != 0; }
void Modules::unregisterFactory(const std::string& path) { impl_->factories.erase(path); }

void Modules::reset(bool withFactories) {
    impl_->loaded.clear();
    impl_->loader = nullptr;
    if (withFactories) impl_->factories.clear();
}

Modules& modules() {
    static Modules instance;
    return instance;
}

}  // namespace platform
