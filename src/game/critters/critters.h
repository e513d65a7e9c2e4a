#pragma once
// The hatch scene's creature: every egg type and personality has a creature, drawn as its still
// picture from the creature table (data/critters/critterData). A creature's id is the lower-case egg type
// followed by the lower-case personality ("galaxycute"), or "tutorial" for the tutorial egg.

#include <memory>
#include <string>

#include "platform/display/group.h"
#include "platform/value/value.h"

namespace data::models {
class modelEgg;
}

namespace critters {

class Critter : public platform::Object {
public:
    const char* typeName() const override { return "Critter"; }
    platform::GroupPtr ui;
    platform::Value def;   // {id, img, dx, dy}
    platform::Value data;  // the creature record ({name} once the player names it)
    // A picture of the creature put into the group and returned.
    platform::GroupPtr getImage(const platform::GroupPtr& group);
    // A shiny creature (data.shiny) takes the hue effect "filter.hue" at def.shinyhue degrees on
    // its pictures; any other creature is left as it is.
    void setShinyHue();
};

// The creature of the egg's type and personality; null when the egg's type has no creatures.
std::shared_ptr<Critter> getCritterFromEgg(const std::shared_ptr<data::models::modelEgg>& egg, bool hires = false);

}  // namespace critters
