/*
 * Keeps the display defaults in one shared record and gives access to them by key. setDefault()
 * checks a value and stores it, while getDefault() turns the stored field back into a Value; each
 * has its own chain of key tests, so a new setting needs a branch in both. Other code can read or
 * replace the record directly through defaults().
 */
#include "platform/display/defaults.h"

#include "platform/display/log.h"

namespace platform::display {

Defaults& defaults() {
    static Defaults d;
    return d;
}

namespace {
// The slot is written only after the word has passed, so a rejected filter leaves the earlier one
// in use.
bool setFilter(std::string& slot, const Value& v) {
    const std::string& s = v.str();
    if (s != "linear" && s != "nearest") return false;
    slot = s;
    return true;
}
bool setWrap(std::string& slot, const Value& v) {
    const std::string& s = v.str();
    if (s != "clampToEdge" && s != "repeat" && s != "mirroredRepeat") return false;
    slot = s;
    return true;
}
}  // namespace

// For the anchor keys the type test is part of the branch condition: "anchorX" with a string
// matches no branch, ok stays false, and the call ends in the same warning as an unknown key.
bool setDefault(const std::string& key, const Value& value) {
    Defaults& d = defaults();
    bool ok = false;
    if (key == "anchorX" && value.isNumber()) d.anchorX = value.toNumber(), ok = true;
    else if (key == "anchorY" && value.isNumber()) d.anchorY = value.toNumber(), ok = true;
    else if (key == "anchorChildren" && value.isBool()) d.anchorChildren = value.toBool(), ok = true;
    else if (key == "fillColor") ok = colorFromValue(value, d.fillColor);
    else if (key == "strokeColor") ok = colorFromValue(value, d.strokeColor);
    else if (key == "lineColor") ok = colorFromValue(value, d.lineColor);
    else if (key == "background") ok = colorFromValue(value, d.background);
    else if (key == "minTextureFilter") ok = setFilter(d.texture.minFilter, value);
    else if (key == "magTextureFilter") ok = setFilter(d.texture.magFilter, value);
    else if (key == "textureWrapX") ok = setWrap(d.texture.wrapX, value);
    else if (key == "textureWrapY") ok = setWrap(d.texture.wrapY, value);
    if (!ok) warn("setDefault: bad key or value: " + key + " = " + value.describe());
    return ok;
}

// An unknown key gives an empty Value and, unlike in setDefault(), no warning.
Value getDefault(const std::string& key) {
    const Defaults& d = defaults();
    if (key == "anchorX") return d.anchorX;
    if (key == "anchorY") return d.anchorY;
    if (key == "anchorChildren") return d.anchorChildren;
    if (key == "fillColor") return colorToValue(d.fillColor);
    if (key == "strokeColor") return colorToValue(d.strokeColor);
    if (key == "lineColor") return colorToValue(d.lineColor);
    if (key == "background") return colorToValue(d.background);
    if (key == "minTextureFilter") return d.texture.minFilter;
    if (key == "magTextureFilter") return d.texture.magFilter;
    if (key == "textureWrapX") return d.texture.wrapX;
    if (key == "textureWrapY") return d.texture.wrapY;
    return {};
}

}  // namespace platform::display
