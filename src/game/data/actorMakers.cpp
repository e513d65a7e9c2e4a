#include "game/data/actorMakers.h"

namespace data {

EggActorMaker& eggActorMaker() {
    static EggActorMaker make;
    return make;
}

CritterMaker& critterMaker() {
    static CritterMaker make;
    return make;
}

}  // namespace data
