/*
 * Gives back a null pointer, whatever options the caller passes in.
 */
#include "game/comps/hud/ButtonVideoAd.h"

namespace comps {

std::shared_ptr<ButtonVideoAd> ButtonVideoAd::create(const platform::Value&) { return nullptr; }

}  // namespace comps
