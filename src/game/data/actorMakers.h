#pragma once
// The makers of the egg's actor and of a creature, and the faces the services picture them by. The
// actor's kind (comps/actor) sets the makers as the game's library loads, so the records, the watch
// and the share pictures build and draw them without reaching up; unset, they build nothing.

#include <functional>
#include <memory>
#include <string>

#include "platform/display/group.h"
#include "platform/value/value.h"

namespace data::models {
class modelEgg;
}

namespace comps {
class critter;
class zaririactor;
class ItemBase;
}  // namespace comps

namespace data {

using EggActorMaker = std::function<std::shared_ptr<comps::zaririactor>(const platform::Value& options)>;
using CritterMaker = std::function<std::shared_ptr<comps::critter>(const platform::Value& options)>;

EggActorMaker& eggActorMaker();

// The egg's actor as a service pictures it (comps::zaririactor is one): the group that draws the
// egg, and its egg; for the share pictures also its stand (x, y, drawn there), its body's height, the
// whole sprite's scale, an item put on, everything but the props hidden, and its end (once).
class EggPortrait {
public:
    virtual ~EggPortrait() = default;
    virtual platform::GroupPtr portraitGroup() const = 0;
    virtual std::shared_ptr<models::modelEgg> portraitEgg() const = 0;
    virtual void portraitStandAt(double x, double y) = 0;
    virtual double portraitBodyHeight() const = 0;
    virtual void portraitScale(double scale) = 0;
    virtual void portraitWear(const std::shared_ptr<comps::ItemBase>& item) = 0;
    virtual void portraitPropsOnly() = 0;
    virtual void portraitDestroy() = 0;
    // Frames the egg for a picture of size points (the watch's): what the answer puts back is
    // changed until it is called. The picture is then portraitFrameGroup. Nothing by default.
    virtual std::function<void()> portraitFrame(double size) {
        (void)size;
        return {};
    }
    virtual platform::GroupPtr portraitFrameGroup() const { return portraitGroup(); }
};
using EggPortraitMaker = std::function<std::shared_ptr<EggPortrait>(const platform::Value& options)>;
EggPortraitMaker& eggPortraitMaker();

CritterMaker& critterMaker();

// A creature as a share picture stands it (comps::critter is one): its id, its picture, and its
// stand (x, y, drawn there).
class CritterPortrait {
public:
    virtual ~CritterPortrait() = default;
    virtual std::string portraitId() const = 0;
    virtual platform::DisplayObjectPtr portraitImage() const = 0;
    virtual void portraitStandAt(double x, double y) = 0;
};
using CritterPortraitMaker = std::function<std::shared_ptr<CritterPortrait>(const platform::Value& options)>;
CritterPortraitMaker& critterPortraitMaker();

}  // namespace data
