#pragma once
// The updater engine: an ordered list of members updated together, itself an updater, with the
// enable/disable mixin. Members are updated from the last to the first and dropped right after an
// update that leaves them dead; enabling or disabling the engine does the same to every member.

#include <memory>
#include <vector>

#include "framework/qvl1000/engines/qvUpdater.h"
#include "framework/qvl1000/mixins/qvMIXEnableDisable.h"

namespace qvl1000 {

class qvUpdaterEngine : public qvMIXEnableDisable, public qvUpdater {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.engines.qvUpdaterEngine";

    static std::shared_ptr<qvUpdaterEngine> create(const platform::Value& options = {}) {
        return make<qvUpdaterEngine>(options);
    }
    const char* typeName() const override { return "qvUpdaterEngine"; }

    double max = 0;  // most members; 0 = no limit
    std::vector<std::shared_ptr<qvUpdater>> members;

    // Options: max.
    void init(const platform::Value& options) override;
    // Appends the object and sets its _engine; false (nothing added) when max members are held.
    virtual bool add(const std::shared_ptr<qvUpdater>& obj);
    // Nothing while disabled.
    void update() override;

protected:
    void onEnabled() override;
    void onDisabled() override;
    // Destroys the members from the last to the first and empties the list.
    void teardown() override;
};

}  // namespace qvl1000
