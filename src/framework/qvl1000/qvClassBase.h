#pragma once
// The class model of the framework.
//
// Native classes derive from qvClassBase: an object is made by T::create(options), which constructs
// it and then runs the virtual init(options), so every derived init runs (a constructor cannot
// dispatch virtually). A derived init extends its base's by calling Base::init(options) first.
// destroy() runs once; classes extend teardown(), calling Base::teardown().
//
// Classes described by data are member tables (Values): Class::flatten merges a class's own members
// with its base's (the first definition of a name wins) and Class::newObject makes an object whose
// missing names are looked up in the class.

#include <initializer_list>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/value/value.h"

namespace qvl1000 {

// The class helper (published to the game as `Class`).
struct Class {
    // A lookup record may name its lookup target under this entry (the form of an operator record
    // that points elsewhere); a lookup record without it is its own target, as the platform's
    // Table::lookup reads it. flatten never lets this entry into a class.
    static constexpr const char* kLookupTargetEntry = "__index";

    // Merges member tables in order, the first definition of a name winning: each argument's
    // members, then its lookup record's entries, then that record's lookup target (and on down the
    // chain). Values are shared, not cloned. A nil argument ends the list. The result has no lookup
    // record and no lookup-target entry.
    static platform::TablePtr flatten(std::initializer_list<platform::Value> args);
    static platform::TablePtr flatten(const std::vector<platform::Value>& args);

    // The target where names missing from a table with this lookup record are looked up: the
    // record's lookup-target entry when it has one (a table, or a function, which is not followed),
    // else the record itself.
    static platform::Value lookupTarget(const platform::TablePtr& record);

    // A derived class: flatten(members, base) with `super` set to the base's member table.
    static platform::TablePtr derive(const platform::Value& members, const platform::Value& base);

    // `new` of a class module: an empty object whose missing names are looked up in cls, whose
    // init (when the class has one) runs with the options, or an empty record when options is not one.
    static platform::Value newObject(const platform::TablePtr& cls, const platform::Value& options = {});

    // Calls the operation `name` of obj (its own or its class's) with obj first; nil when absent.
    static platform::Value invoke(const platform::Value& obj, std::string_view name,
                                  const platform::Args& args = {});
};

// Root of the framework's native classes; held by std::shared_ptr.
class qvClassBase : public platform::Object {
public:
    qvClassBase() = default;
    qvClassBase(const qvClassBase&) = delete;
    qvClassBase& operator=(const qvClassBase&) = delete;
    ~qvClassBase() override = default;

    const char* typeName() const override { return "qvClassBase"; }

    static std::shared_ptr<qvClassBase> create(const platform::Value& options = {}) {
        return make<qvClassBase>(options);
    }

    // Constructs a T and runs its init with a record (an empty one when options is not a record).
    template <class T> static std::shared_ptr<T> make(const platform::Value& options = {}) {
        static_assert(std::is_base_of_v<qvClassBase, T>, "make<T> needs a framework class");
        auto obj = std::make_shared<T>();
        obj->init(asRecord(options));
        return obj;
    }

    // options is always a record here.
    virtual void init(const platform::Value& options) {}

    // Runs teardown once; later calls do nothing.
    void destroy();
    bool destroyed() const { return destroyed_; }

    // The record itself, or a new empty record for anything else.
    static platform::Value asRecord(const platform::Value& options);

protected:
    virtual void teardown() {}

private:
    bool destroyed_ = false;
};

}  // namespace qvl1000
