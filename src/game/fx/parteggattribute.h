#pragma once
// The attribute icon thrown out of the egg when a care stat changes: a 3D particle showing the
// stat's gain or loss icon that lands on the ground and rests there until the meter that asked for
// it takes it back. pargs: id, fn (called once with {value, ui, die} and a touched flag, when the
// icon settles, is touched or is destroyed first), value, icon.

#include <memory>

#include "framework/qvl1000/ui/particles/qv3DParticle.h"

namespace fx {

class parteggattribute : public qvl1000::qv3DParticle {
public:
    static constexpr const char* kModulePath = "parts.parteggattribute";
    static std::shared_ptr<parteggattribute> create(const platform::Value& options = {}) {
        return make<parteggattribute>(options);
    }
    const char* typeName() const override { return "parteggattribute"; }
    double value = 0;
    bool landed = false;

    void init(const platform::Value& options) override;
    void update() override;
    void onSettle() override;
    // The icon record handed to the callback.
    platform::Value record();
    void done(bool touched);
    static void registerClass();

protected:
    void teardown() override;

private:
    platform::Value doneFn_;
    bool done_ = false;
};

}  // namespace fx
