#pragma once
// Module path -> factory, for the classes the game names at run time (views, transitions, dialogs,
// particles): "com.qorvath.qvl1000.transitions.qvTransitionBase" and the like. A typed face of the
// platform's module table: a registered class is a module {path, new} there, so require and the
// game's overlay loader see it too, and its objects travel as object Values.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/modules.h"
#include "framework/qvl1000/qvClassBase.h"

namespace qvl1000 {

class ClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<qvClassBase>(const platform::Value& options)>;

    explicit ClassRegistry(platform::Modules& modules = platform::modules()) : modules_(modules) {}

    // Registers (or replaces) the factory of a module path. False (logged) for an invalid path
    // or an empty factory.
    bool add(const std::string& path, Factory factory);
    // Registers T::create under the path.
    template <class T> bool add(const std::string& path) {
        return add(path, [](const platform::Value& options) -> std::shared_ptr<qvClassBase> {
            return T::create(options);
        });
    }
    void remove(const std::string& path);
    bool has(const std::string& path) const;

    // A new object of the class at the path; nullptr, with an error logged, when nothing is
    // registered there, the module is not a class, or its factory made nothing.
    std::shared_ptr<qvClassBase> create(const std::string& path, const platform::Value& options = {}) const;
    // As create, also refusing (with an error logged) an object that is not a T.
    template <class T>
    std::shared_ptr<T> createAs(const std::string& path, const platform::Value& options = {}) const {
        auto obj = create(path, options);
        if (!obj) return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(obj);
        if (!typed) wrongKind(path, obj->typeName());
        return typed;
    }

private:
    static void wrongKind(const std::string& path, const char* made);
    platform::Modules& modules_;
};

// The registry over the process-wide module table.
ClassRegistry& classes();

}  // namespace qvl1000
