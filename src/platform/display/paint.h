#pragma once
// Paint as data: what the renderer reads off a display object to draw it. Nothing here draws.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/tweenable.h"
#include "platform/display/geometry.h"
#include "platform/value/value.h"

namespace platform {

class ImageSheet;

// Channels 0..1.
struct Color {
    double r = 1, g = 1, b = 1, a = 1;
    static Color grey(double v, double alpha = 1) { return {v, v, v, alpha}; }
    friend bool operator==(const Color& x, const Color& y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
};

// From a list {grey}, {grey, a}, {r, g, b} or {r, g, b, a}; false for anything else.
bool colorFromValue(const Value& v, Color& out);
Value colorToValue(const Color& c);

struct TextureSettings {
    std::string minFilter = "linear";  // "linear" | "nearest"
    std::string magFilter = "linear";
    std::string wrapX = "clampToEdge";  // "clampToEdge" | "repeat" | "mirroredRepeat"
    std::string wrapY = "clampToEdge";
};

// Two-colour gradient fill {type = "gradient", color1, color2, direction}.
struct Gradient {
    Color color1{1, 1, 1, 1};
    Color color2{0, 0, 0, 1};
    // "down" (color1 at the top), "up", "left", "right"; or an angle given as a number.
    std::string direction = "down";
    // Direction of travel from color1 to color2, degrees clockwise from +x on the screen.
    double angle = 90;
};

// The picture of an image fill: a file, or a frame of an image sheet.
struct ImagePaint {
    std::string file;     // the file as asked for
    std::string path;     // the file actually read (after the "@2x" choice and folder)
    std::string baseDir;  // "resource" | "documents" | "caches" | "temporary"
    std::shared_ptr<ImageSheet> sheet;
    int frame = 0;  // 1-based frame of the sheet, 0 without a sheet
    bool missing = false;
    TextureSettings texture;
};

struct Paint {
    enum class Kind { None, Color, Gradient, Image };
    Kind kind = Kind::Color;
    Color color;  // the colour, or the tint of an image
    std::shared_ptr<const Gradient> gradient;
    std::shared_ptr<const ImagePaint> image;

    static Paint none() { Paint p; p.kind = Kind::None; return p; }
    static Paint solid(Color c) { Paint p; p.color = c; return p; }
};

// Paint from a game value: a colour list, {type = "gradient", color1, color2, direction} or
// {type = "image", filename, baseDir}. False for anything else.
bool paintFromValue(const Value& v, Paint& out);

enum class BlendMode { Normal, Add, Multiply };
// "normal", "add", "multiply"; any other name is normal (logged once per name).
BlendMode blendModeFromName(std::string_view name);
const char* blendModeName(BlendMode m);

// Per-corner offsets of a rectangle or an image: corners in the order top-left (x1, y1),
// bottom-left (x2, y2), bottom-right (x3, y3), top-right (x4, y4). Tweenable by those names.
class PathOffsets : public Tweenable {
public:
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
    bool tweenGet(std::string_view prop, double& out) const override;
    bool tweenSet(std::string_view prop, double value) override;
    bool isZero() const { return !(x1 || y1 || x2 || y2 || x3 || y3 || x4 || y4); }
};
using PathOffsetsPtr = std::shared_ptr<PathOffsets>;

// A bitmap mask: its luminance sets the coverage of the masked object. Position, scale and rotation
// are in the masked object's frame, tweenable as x, y, xScale, yScale, rotation (and the display
// object's own maskX, maskY, maskScaleX, maskScaleY, maskRotation).
class Mask : public Tweenable {
public:
    std::string file, path, baseDir;
    double width = 0, height = 0;  // natural size of the mask picture
    bool missing = false;
    bool luminance = true;
    double x = 0, y = 0, xScale = 1, yScale = 1, rotation = 0;
    TextureSettings texture;
    bool tweenGet(std::string_view prop, double& out) const override;
    bool tweenSet(std::string_view prop, double value) override;
};
using MaskPtr = std::shared_ptr<Mask>;

// Parameters of a fill effect: numbers by name (tweenable) and short lists of numbers (a centre,
// a colour, a position), settable but not tweened.
class EffectParams : public Tweenable {
public:
    std::vector<std::pair<std::string, double>> numbers;
    std::vector<std::pair<std::string, std::vector<double>>> vectors;

    double get(std::string_view name, double fallback = 0) const;
    bool has(std::string_view name) const;
    void set(std::string_view name, double v);
    const std::vector<double>* vector(std::string_view name) const;
    void setVector(std::string_view name, std::vector<double> v);
    bool tweenGet(std::string_view prop, double& out) const override;
    bool tweenSet(std::string_view prop, double value) override;
};
using EffectParamsPtr = std::shared_ptr<EffectParams>;

// A named fill effect ("filter.linearWipe", "filter.radialWipe", "filter.exposure", "filter.hue",
// "filter.desaturate", "filter.grayscale", "generator.linearGradient" ...). Known effects start
// with their default parameters; other names are kept as given, for the renderer to judge.
struct FillEffect {
    std::string name;
    EffectParamsPtr params = std::make_shared<EffectParams>();
};
using FillEffectPtr = std::shared_ptr<FillEffect>;

FillEffectPtr makeFillEffect(const std::string& name);

// A linear-gradient generator effect: color1 at position1, color2 at position2 (positions 0..1
// across the object).
FillEffectPtr makeLinearGradient(Color color1, Point position1, Color color2, Point position2);

// A linear wipe in the reveal sense the game's wipes use: an edge moving along (dx, dy) shows what
// it has passed, so progress 0 shows nothing and 1 everything ("filltoright" at 0.5 shows the left
// half). "filter.linearWipe" keeps what lies ahead of its edge; this is the one place that maps the
// two (the filter's direction reversed, its progress 1 - progress).
FillEffectPtr makeRevealWipe(double dx, double dy, double progress, double smoothness = 0);
void setRevealWipeProgress(FillEffect& effect, double progress);

}  // namespace platform
