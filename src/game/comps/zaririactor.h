#pragma once
// The egg actor (`zaririactor`): the display object that draws an egg. The egg model makes it
// with options {model = the egg} (getActor). It holds the egg weakly (the model caches its actor),
// and draws into its group `ui` an inner body group `eui` (rotation, squash and the growth-stage
// scale apply there) holding the body group `bodybgui` and the clothes group `clothui`.
//
// Options (besides the sprite base's parent, x, y, ...): model.

#include <memory>
#include <string>

#include "platform/display/group.h"
#include "platform/display/image.h"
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

    static constexpr bool isEgg = true;
    bool busy = false;           // while set the actor starts no behaviour of its own
    std::string mood = "idle";
    platform::Value cannedAnim;  // {restore = look record}: the look a canned animation's end restores
    platform::ImageObjectPtr bodyImage;  // the body picture (the egg type's frame of art/iap/iapeggs)

    void init(const platform::Value& options) override;
    void setMood(const std::string& name) { mood = name; }
    // The mouth's y in the body group.
    double getMouthY() const;
    // Copies the current look of body, mouth and both eyes (shape, pupil, highlight) into record.
    void saveRestoreInfo(platform::Value& record) const;
    // Queues a canned frame animation by its module name. The expressions' animation files are not
    // made yet: nothing plays, and the name is kept (lastQueuedAnim).
    void queueAnimFile(const std::string& module);
    std::string lastQueuedAnim;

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
