#pragma once
// Settings that apply to objects made or files loaded after they are set (display.setDefault).

#include <string>

#include "platform/display/paint.h"
#include "platform/value/value.h"

namespace platform::display {

struct Defaults {
    double anchorX = 0.5, anchorY = 0.5;
    Color fillColor{1, 1, 1, 1};
    Color strokeColor{1, 1, 1, 1};
    Color lineColor{1, 1, 1, 1};
    Color background{0, 0, 0, 1};
    TextureSettings texture;  // applied to each picture as it is loaded
    bool anchorChildren = false;  // for new groups
};

Defaults& defaults();
// setDefault("anchorX", 0), ("magTextureFilter", "nearest"), ("textureWrapX", "repeat"),
// ("fillColor", {r, g, b}), ("background", {r, g, b}) ...; false (and a log) for an unknown key or
// a bad value.
bool setDefault(const std::string& key, const Value& value);
Value getDefault(const std::string& key);

}  // namespace platform::display
