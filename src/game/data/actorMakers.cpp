/*
 * Each accessor returns a reference to one static std::function that starts empty; calling it
 * before a maker is assigned throws std::bad_function_call.
 */
#include "game/data/actorMakers.h"

namespace data {

EggActorMaker& eggActorMaker() {
    static EggActorMaker make;
    return make;
}

EggPortraitMaker& eggPortraitMaker() {
    static EggPortraitMaker make;
    return make;
}

CritterPortraitMaker& critterPortraitMaker() {
    static CritterPortraitMaker make;
    return make;
}

CritterMaker& critterMaker() {
    static CritterMaker make;
    return make;
}

}  // namespace data
