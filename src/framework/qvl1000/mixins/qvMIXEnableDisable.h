#pragma once
// The enable/disable mixin: an `enabled` flag (true at start, never taken from the options) with
// the optional hooks onEnabled and onDisabled. Classes merge it in place of a base (the sprite
// bases, the updater engine, the particle emitter base), so natively it is their base class.

#include "framework/qvl1000/qvClassBase.h"

namespace qvl1000 {

class qvMIXEnableDisable : public qvClassBase {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.mixins.qvMIXEnableDisable";

    static std::shared_ptr<qvMIXEnableDisable> create(const platform::Value& options = {}) {
        return make<qvMIXEnableDisable>(options);
    }
    const char* typeName() const override { return "qvMIXEnableDisable"; }

    bool enabled = true;

    // Nothing to take from the options: `enabled` always starts true.
    void init(const platform::Value& options) override { qvClassBase::init(options); }

    // Sets the flag and calls the hook; nullptr (and no hook) when it was already in that state.
    qvMIXEnableDisable* enable();
    qvMIXEnableDisable* disable();

    // The mixin's member table for classes described by data: `enabled` true, and `init`, `enable`
    // and `disable` with the same rules, calling the object's own or inherited onEnabled/onDisabled.
    static platform::TablePtr memberTable();

protected:
    virtual void onEnabled() {}
    virtual void onDisabled() {}
};

}  // namespace qvl1000
