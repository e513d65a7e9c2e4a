#pragma once
// The video-offer button: rewarded videos are switched off in this game, so making it builds
// nothing and gives none; its caller (the neighbourhood of the player's own house once the
// tutorial is done) then places nothing.

#include <memory>

#include "platform/value/value.h"

namespace comps {

class ButtonVideoAd {
public:
    static std::shared_ptr<ButtonVideoAd> create(const platform::Value& options = {});
};

}  // namespace comps
