#pragma once
// The makers of the egg's actor and of a creature, and the actor's face a service pictures. The actor's kind (comps/actor) sets them as the
// game's library loads, so the records build the objects they hand out without reaching up; unset,
// they build nothing.

#include <functional>
#include <memory>

#include "platform/display/group.h"
#include "platform/value/value.h"

namespace data::models {
class modelEgg;
}

namespace comps {
class critter;
class zaririactor;
}  // namespace comps

namespace data {

using EggActorMaker = std::function<std::shared_ptr<comps::zaririactor>(const platform::Value& options)>;
using CritterMaker = std::function<std::shared_ptr<comps::critter>(const platform::Value& options)>;

EggActorMaker& eggActorMaker();

// The egg's actor as a service pictures it (comps::zaririactor is one): the group that draws the
// egg, and its egg.
class EggPortrait {
public:
    virtual ~EggPortrait() = default;
    virtual platform::GroupPtr portraitGroup() const = 0;
    virtual std::shared_ptr<models::modelEgg> portraitEgg() const = 0;
};
CritterMaker& critterMaker();

}  // namespace data
