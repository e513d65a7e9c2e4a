#pragma once
// The meter fan: a half disc of 37 coloured rays opening downward from a hub, green over the good
// band of one need of an egg and shading from yellow to red towards both ends, with a pointer that
// follows the egg's value and the need's icon. No screen places it at present.
//
// The need's body table gives max, baseidx and steps (from high to low values); a body table
// without a positive max, or without the steps around the base, is refused with a log line: the
// fan then shows no rays and its pointer stays put (nothing is divided by zero).
//
// Options: type ("mood" | "food" | "clean" | "energy") and the sprite options.

#include <array>
#include <memory>
#include <string>

#include "framework/qvl1000/ui/qvSpriteBase.h"
#include "platform/display/display.h"

namespace data::models {
class modelEgg;
}

namespace comps {

class meterFan : public qvl1000::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.meterFan";
    static constexpr int kRays = 37;
    static std::shared_ptr<meterFan> create(const platform::Value& options) { return make<meterFan>(options); }
    const char* typeName() const override { return "MeterFan"; }

    // The colour of ray i (0 to 36) on the 0-255 scale, for the band fractions u (up) and d (down).
    static std::array<double, 3> rayColor(int i, double u, double d);
    // The pointer's rotation for a value out of max: -90 full, +90 empty.
    static double pointerRotation(double value, double max);

    std::string type;
    platform::ImageObjectPtr bg, icon, pointer;
    platform::GroupPtr rays;
    std::weak_ptr<data::models::modelEgg> egg;
    std::string prop;
    double maxvalue = 0, vup = 0, vdown = 0, eggvalue = -1;
    bool usable = false;

    void init(const platform::Value& options) override;
    // False (logged) when the body table cannot drive the fan.
    bool setEgg(const std::shared_ptr<data::models::modelEgg>& e, const std::string& stat);
    void createMeter();
    double setValue(double value);
    void update() override;

protected:
    void teardown() override;
};

}  // namespace comps
