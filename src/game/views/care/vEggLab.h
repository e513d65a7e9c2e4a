#pragma once
// The developer's egg lab: a room with a sample egg under the stats engine's watch, drawn by its
// cached actor and updated every frame, and rows of buttons that set moods, poses and care looks, so a
// headless script can look at the actor's faces. Opened from the developer gallery's "Egg lab" row.
// The sample egg lives only in this view: it is in no house or user list and is not saved.

#include <memory>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "platform/display/shapes.h"

namespace data::models {
class modelEgg;
}
namespace comps {
class zaririactor;
}

namespace game::views {

class vEggLab : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.views.vEggLab";
    static constexpr const char* kEggId = "devEggLab";
    static constexpr const char* kGalleryRow = "Egg lab";

    static std::shared_ptr<vEggLab> create(const platform::Value& options = {}) { return make<vEggLab>(options); }
    const char* typeName() const override { return "vEggLab"; }

    vEggLab() { name = "vEggLab"; }
    // Options: eggtype ("normal" by default).
    void init(const platform::Value& options) override;
    void update() override;

    std::shared_ptr<data::models::modelEgg> egg;
    std::shared_ptr<comps::zaririactor> actor;
    std::shared_ptr<comps::zaririactor> second;  // a display-only egg beside it
    // "care look": dirty, washed and over-scrubbed zones, a request cloud and the jealousy haze.
    void careLook();
    uint64_t touchListener = 0;  // the cloud's taps and swipes, as the care scene has them

protected:
    void teardown() override;
};

}  // namespace game::views
