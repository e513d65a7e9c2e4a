#pragma once
// Modules named by dotted path ("data.balancing", "com.vantorel.zariri.views.vSplash").
//
// require(path) answers from the loaded-table cache, else asks the loader and caches a non-nil
// answer. The default loader takes, in this order:
//  - a factory registered under the path: the module is {path = ..., new = function(options)}
//    whose new calls the factory (views, addons, popups, dialogs, transitions);
//  - a data module: the JSON file under resources named by the path ("data.stats.bodies" ->
//    data/stats/bodies.json).
// The loader can be replaced (the game's overlay loader does), and a replacement can still call
// defaultLoad. Path segments must be identifiers ([A-Za-z0-9_]+), so a path taken from data never
// leaves the resources folder. A failed load gives nil, the error text and a log line.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/value/value.h"

namespace platform {

class Modules {
public:
    using Loader = std::function<Value(const std::string& path, std::string* err)>;
    using Factory = std::function<Value(const Value& options)>;

    Modules();
    ~Modules();
    Modules(const Modules&) = delete;
    Modules& operator=(const Modules&) = delete;

    Value require(const std::string& path, std::string* err = nullptr);
    // require(path) then its new(options): an instance of a code module; nil on failure.
    Value create(const std::string& path, const Value& options = {}, std::string* err = nullptr);

    Value loaded(const std::string& path) const;
    void setLoaded(const std::string& path, Value module);  // nil clears
    void clearLoaded(const std::string& path);
    void clearAllLoaded();
    std::vector<std::string> loadedPaths() const;  // sorted

    // An empty loader restores the default.
    void setLoader(Loader loader);
    Loader defaultLoader();
    Value defaultLoad(const std::string& path, std::string* err = nullptr);

    void registerFactory(const std::string& path, Factory factory);
    bool hasFactory(const std::string& path) const;
    void unregisterFactory(const std::string& path);

    // Forgets loaded modules and the replacement loader; factories stay (they are registered at
    // start-up by code), unless withFactories.
    void reset(bool withFactories = false);

    static bool validPath(const std::string& path);
    // "data.stats.bodies" -> "data/stats/bodies.json"; empty for an invalid path.
    static std::string dataFileName(const std::string& path);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

Modules& modules();

}  // namespace platform
