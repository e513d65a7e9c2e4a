#pragma once
// The care scene (`views.vGame`) as the parts below the scenes see it: the popups, add-ons and
// components that reach into the scene on show find it by this interface, not by its class.

#include <memory>
#include <string>

#include "platform/display/display.h"

namespace data::models {
class modelEgg;
}
namespace comps {
class zaririactor;
}
namespace qvl1000 {
class qv2DLayer;
}

namespace game {

class CareScene {
public:
    virtual ~CareScene() = default;
    // The egg in care and its actor (null before the scene has them).
    virtual std::shared_ptr<data::models::modelEgg> careEgg() const = 0;
    virtual std::shared_ptr<comps::zaririactor> careActor() const = 0;
    // The layer the actor stands in, and the front layer (the found sticker's).
    virtual std::shared_ptr<qvl1000::qv2DLayer> careGameLayer() const = 0;
    virtual platform::GroupPtr careFront() const = 0;
    // A minigame, a microgame, or a tickle, poke, combo or kitchen choice under way.
    virtual bool careBusy() const = 0;
    // The camera button's picture.
    virtual void takePicture(const std::string& kind) = 0;
    // The found sticker and its invisible floor as the sticker tracker left them (nulls clear them).
    virtual void setFoundSticker(const platform::DisplayObjectPtr& sticker, const platform::DisplayObjectPtr& floor) = 0;
};

}  // namespace game
