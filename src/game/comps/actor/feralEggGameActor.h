#pragma once
// The decoy egg of the backyard's feral-egg game: a grey egg that peeks out of hiding like the
// runaway eggs but fills no cell of the meter. Its group `ui` holds the shadow and the lean group
// `eui`, which holds the body group `bodyui` with the body standing on `eui`'s origin. The lean
// is a spring (damping 0.6, time factor 10, no snapping) that tilts `eui` and raises it by 1.2
// points a degree. At creation `eui` takes one of DECOY_EGG_SCALE_1 .. _4 of B at random.
//
// Options: the sprite base's (parent, x, y ...).

#include <memory>

#include "framework/qvl1000/ui/qvSpriteBase.h"
#include "framework/qvl1100/utils/qvSpring.h"
#include "platform/display/group.h"

namespace comps {

class feralEggGameActor : public qvl1000::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.feralEggGameActor";
    static constexpr double kBodyScale = 0.9090909;
    static std::shared_ptr<feralEggGameActor> create(const platform::Value& options = {}) {
        return make<feralEggGameActor>(options);
    }
    const char* typeName() const override { return "feralEggGameActor"; }

    void init(const platform::Value& options) override;
    void update() override;
    // Clamped to -60..60 degrees.
    void setRotation(double angle);
    void poseInv(bool tiltRight);
    void poseNormal();
    // Hides the decoy and plays the poof (and "feral_dummy_poof") in the group.
    void poofOut(const platform::GroupPtr& layer);

    platform::GroupPtr eui, bodyui;
    std::shared_ptr<qvl1100::qvSpring> rsp;
    double leanScale = 1;

protected:
    void teardown() override;
};

}  // namespace comps
