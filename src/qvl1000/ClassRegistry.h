#pragma once
// Module path -> factory, for the classes the game names at run time (views, transitions, dialogs,
// particles): "com.qorvath.qvl1000.transitions.qvTransitionBase" and the like. Both framework
// libraries and the game register into the one registry.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qvl1000/qvClassBase.h"

namespace qvl1000 {

class ClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<qvClassBase>(const platform::Value& options)>;

    ClassRegistry();
    ~ClassRegistry();
    ClassRegistry(const ClassRegistry&) = delete;
    ClassRegistry& operator=(const ClassRegistry&) = delete;

    // Registers (or replaces) the factory of a module path. Returns false for an empty path or factory.
    bool add(std::string_view path, Factory factory);
    // Registers T::create under the path.
    template <class T> bool add(std::string_view path) {
        return add(path, [](const platform::Value& options) -> std::shared_ptr<qvClassBase> {
            return T::create(options);
        });
    }
    bool remove(std::string_view path);
    bool has(std::string_view path) const;
    std::vector<std::string> paths() const;

    // A new object of the class at the path; nullptr, with an error logged, when nothing is
    // registered there or the factory made nothing.
    std::shared_ptr<qvClassBase> create(std::string_view path, const platform::Value& options = {}) const;
    // As create, also refusing (with an error logged) an object that is not a T.
    template <class T>
    std::shared_ptr<T> createAs(std::string_view path, const platform::Value& options = {}) const {
        auto obj = create(path, options);
        if (!obj) return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(obj);
        if (!typed) wrongKind(path, obj->typeName());
        return typed;
    }

    void clear();

private:
    static void wrongKind(std::string_view path, const char* made);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The process-wide registry.
ClassRegistry& classes();

}  // namespace qvl1000
