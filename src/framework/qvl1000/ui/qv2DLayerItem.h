#pragma once
// What a child of a 2D layer may offer beyond the sprite: a flag to be shown at its first update,
// its own bounds for the layer's area and hit tests, and the squared distance the layer's
// distance query leaves on it. Sprites take it in beside their sprite base; particles have it.

#include <optional>

namespace qvl1000 {

class qv2DLayerItem {
public:
    struct Bounds {
        double left = 0, right = 0, top = 0, bottom = 0;
    };

    virtual ~qv2DLayerItem() = default;

    // Shown (and the flag cleared) at the layer's next update.
    bool autoshow = false;
    // Squared distance from the point of the last getByXYDist that collected the child.
    double lastd = 0;

    // Bounds in the layer's coordinates; none: the layer takes them from the display group.
    virtual std::optional<Bounds> getbounds() const { return std::nullopt; }
};

}  // namespace qvl1000
