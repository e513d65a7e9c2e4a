#pragma once
// Anything whose numeric properties a transition can move: display objects, fill-effect parameters,
// mask properties, plain game objects.

#include <cstddef>
#include <memory>
#include <string_view>

namespace platform {

class Tweenable {
public:
    virtual ~Tweenable() = default;
    // False when the target has no such numeric property.
    virtual bool tweenGet(std::string_view prop, double& out) const = 0;
    virtual bool tweenSet(std::string_view prop, double value) = 0;

    // Optional fast path for callers that set the same properties every frame (transitions): a
    // property's slot is looked up once by name, then set by number. A slot (>= 0) stays valid for
    // the target's lifetime and setting it does exactly what tweenSet by its name does. -1 (the
    // default, and for names the target keeps on the named path) means: use tweenSet.
    virtual int tweenSlot(std::string_view prop) const {
        (void)prop;
        return -1;
    }
    virtual void tweenSetSlot(int slot, double value) {
        (void)slot;
        (void)value;
    }
    // Sets several slots in the given order; a target may take them as one change.
    virtual void tweenSetSlots(const int* slots, const double* values, size_t n) {
        for (size_t i = 0; i < n; ++i) tweenSetSlot(slots[i], values[i]);
    }
};

using TweenablePtr = std::shared_ptr<Tweenable>;

}  // namespace platform
