#pragma once
// The attribute icon thrown out of the egg when a care stat changes: a 3D particle (bounce 0.7,
// friction 0.35) showing the stat's gain or loss icon that lands on the ground and rests there
// until the meter that asked for it takes it back. pargs: id, fn (called once with the particle and
// a touched flag, when the icon is touched, settles, is met by the layer's clean-up (then also its
// argument) or is destroyed, whichever is first), value (1 by default), icon, maxy (the content
// height), bounce, notouch. Side walls flip its vx; it never sinks below maxy.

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
    parteggattribute();
    double value = 0, maxy = 0;
    bool landed = false;

    void init(const platform::Value& options) override;
    void update() override;
    void onSettle() override;
    // {value, ui, die}: what the callback gets from a particle no longer held.
    platform::Value record();
    void done(bool touched, const platform::Value& arg = {}, bool withArg = false);
    bool reported() const { return done_; }
    static void registerClass();

protected:
    void teardown() override;

private:
    platform::Value doneFn_;
    bool done_ = false;
};

}  // namespace fx
