#pragma once
// Anything whose numeric properties a transition can move: display objects, fill-effect parameters,
// mask properties, plain game objects.

#include <memory>
#include <string_view>

namespace platform {

class Tweenable {
public:
    virtual ~Tweenable() = default;
    // False when the target has no such numeric property.
    virtual bool tweenGet(std::string_view prop, double& out) const = 0;
    virtual bool tweenSet(std::string_view prop, double value) = 0;
};

using TweenablePtr = std::shared_ptr<Tweenable>;

}  // namespace platform
