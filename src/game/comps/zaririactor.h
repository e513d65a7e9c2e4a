#pragma once
// The egg actor (`zaririactor`): the display object that draws an egg. The egg model makes it
// with options {model = the egg} (getActor). It holds the egg weakly (the model caches its actor),
// and draws into its group `ui` an inner body group `eui` (rotation, squash and the growth-stage
// scale apply there) holding the body group `bodybgui` and the clothes group `clothui`.
//
// Options (besides the sprite base's parent, x, y, ...): model.

#include <memory>

#include "platform/display/group.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"

namespace data::models {
class modelEgg;
}

namespace comps {

class zaririactor : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.zaririactor";

    static std::shared_ptr<zaririactor> create(const platform::Value& options = {}) {
        return make<zaririactor>(options);
    }
    const char* typeName() const override { return "zaririactor"; }

    platform::GroupPtr eui;       // inner body group
    platform::GroupPtr bodybgui;  // body
    platform::GroupPtr clothui;   // clothes and props
    double euiy = 0;              // the inner group's rest offset

    void init(const platform::Value& options) override;

    // The egg it draws; null once the egg is gone (or when made without one).
    std::shared_ptr<data::models::modelEgg> model() const { return model_.lock(); }

    // Applies the egg's growth-stage scale (its body's stage xScale, yScale) to the inner group.
    void applyStageScale();

protected:
    void teardown() override;

private:
    std::weak_ptr<data::models::modelEgg> model_;
};

}  // namespace comps
