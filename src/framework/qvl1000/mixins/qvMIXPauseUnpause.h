#pragma once
// The pause mixin: a `paused` flag (true at start; cleared by init only when the options say
// `paused` false) with the optional hooks onPaused and onUnpaused, guarded like the enable/disable
// mixin. The framework keeps it among its classes; no class of the game merges it yet.

#include "framework/qvl1000/qvClassBase.h"

namespace qvl1000 {

class qvMIXPauseUnpause : public qvClassBase {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.mixins.qvMIXPauseUnpause";

    static std::shared_ptr<qvMIXPauseUnpause> create(const platform::Value& options = {}) {
        return make<qvMIXPauseUnpause>(options);
    }
    const char* typeName() const override { return "qvMIXPauseUnpause"; }

    bool paused = true;

    void init(const platform::Value& options) override;

    // Sets the flag and calls the hook; nullptr (and no hook) when it was already in that state.
    qvMIXPauseUnpause* pause();
    qvMIXPauseUnpause* unpause();

    // The mixin's member table for classes described by data: `paused` true, and `init`, `pause`
    // and `unpause` with the same rules, calling the object's own or inherited onPaused/onUnpaused.
    static platform::TablePtr memberTable();

protected:
    virtual void onPaused() {}
    virtual void onUnpaused() {}
};

}  // namespace qvl1000
