/*
 * Turns loosely typed game values into paint data and gives tweens access by name to the numbers
 * inside it. Parsers report failure through their result, while unknown blend names and gradient
 * directions fall back with a warning. Path offsets and masks find a field through one lookup
 * shared by getter and setter; effect parameters are searched in lists of name and value. Fill
 * effects start from defaults chosen by name, which the gradient and wipe builders then overwrite.
 */
#include "platform/display/paint.h"

#include <cmath>

#include "platform/display/log.h"

namespace platform {

bool colorFromValue(const Value& v, Color& out) {
    if (!v.isTable()) return false;
    size_t n = v.length();
    auto at = [&](int i) { return v[i].toNumber(0); };
    // Entries are checked before out is written, so a bad list leaves out alone. A table of length
    // 0 falls to the default case, which lets paintFromValue go on to look at its type.
    for (size_t i = 1; i <= n; ++i)
        if (!v[static_cast<int>(i)].isNumber()) return false;
    switch (n) {
        case 1: out = Color::grey(at(1)); return true;
        case 2: out = Color::grey(at(1), at(2)); return true;
        case 3: out = {at(1), at(2), at(3), 1}; return true;
        case 4: out = {at(1), at(2), at(3), at(4)}; return true;
        default: return false;
    }
}

Value colorToValue(const Color& c) { return arr({c.r, c.g, c.b, c.a}); }

namespace {
// Returns false without touching g when the name is unknown, so the defaults "down" and 90 stand.
// A number is kept both as text and as the angle.
bool gradientDirection(const Value& dir, Gradient& g) {
    if (dir.isNil()) return true;
    if (dir.isNumber()) {
        g.direction = dir.toString();
        g.angle = dir.toNumber();
        return true;
    }
    const std::string& s = dir.str();
    if (s == "down") g.angle = 90;
    else if (s == "up") g.angle = 270;
    else if (s == "right") g.angle = 0;
    else if (s == "left") g.angle = 180;
    else return false;
    g.direction = s;
    return true;
}
}  // namespace

bool paintFromValue(const Value& v, Paint& out) {
    Color c;
    if (colorFromValue(v, c)) {
        out = Paint::solid(c);
        return true;
    }
    if (!v.isTable()) return false;
    const std::string type = v["type"].str();
    if (type == "gradient") {
        auto g = std::make_shared<Gradient>();
        Value c1 = v["color1"], c2 = v["color2"];
        // A missing colour keeps the Gradient default, white for color1 and black for color2; one
        // that is present but unreadable rejects the whole paint before out is changed.
        if (!c1.isNil() && !colorFromValue(c1, g->color1)) return false;
        if (!c2.isNil() && !colorFromValue(c2, g->color2)) return false;
        if (!gradientDirection(v["direction"], *g)) {
            display::warnOnce("gradient:" + v["direction"].toString(),
                              "unknown gradient direction \"" + v["direction"].toString() + "\", using \"down\"");
        }
        // A fresh Paint drops the colour or image that a reused out may still hold.
        out = Paint{};
        out.kind = Paint::Kind::Gradient;
        out.gradient = std::move(g);
        return true;
    }
    if (type == "image") {
        auto img = std::make_shared<ImagePaint>();
        img->file = v["filename"].str();
        img->path = img->file;
        img->baseDir = v["baseDir"].toString("resource");
        out = Paint{};
        out.kind = Paint::Kind::Image;
        out.image = std::move(img);
        // img was moved from above and is null by now, so the name is read through out.
        return !out.image->file.empty();
    }
    return false;
}

BlendMode blendModeFromName(std::string_view name) {
    if (name == "normal") return BlendMode::Normal;
    if (name == "add") return BlendMode::Add;
    if (name == "multiply") return BlendMode::Multiply;
    display::warnOnce("blend:" + std::string(name),
                      "blend mode \"" + std::string(name) + "\" is not supported; drawing with \"normal\"");
    return BlendMode::Normal;
}

const char* blendModeName(BlendMode m) {
    switch (m) {
        case BlendMode::Normal: return "normal";
        case BlendMode::Add: return "add";
        case BlendMode::Multiply: return "multiply";
    }
    return "normal";
}

namespace {
// The length is tested first so that n[0] and n[1] exist. The digit then picks the corner: "y3"
// gives '3' - '1' = 2, so ys[2], the address of p.y3. "x5" and "x10" give null.
double* pathField(PathOffsets& p, std::string_view n) {
    if (n.size() != 2 || (n[0] != 'x' && n[0] != 'y') || n[1] < '1' || n[1] > '4') return nullptr;
    double* xs[] = {&p.x1, &p.x2, &p.x3, &p.x4};
    double* ys[] = {&p.y1, &p.y2, &p.y3, &p.y4};
    return n[0] == 'x' ? xs[n[1] - '1'] : ys[n[1] - '1'];
}

double* maskField(Mask& m, std::string_view n) {
    if (n == "x" || n == "maskX") return &m.x;
    if (n == "y" || n == "maskY") return &m.y;
    if (n == "xScale" || n == "maskScaleX") return &m.xScale;
    if (n == "yScale" || n == "maskScaleY") return &m.yScale;
    if (n == "rotation" || n == "maskRotation") return &m.rotation;
    return nullptr;
}
}  // namespace

bool PathOffsets::tweenGet(std::string_view prop, double& out) const {
    // The cast lets one lookup serve reading and writing; the field is only read here.
    double* f = pathField(const_cast<PathOffsets&>(*this), prop);
    if (!f) return false;
    out = *f;
    return true;
}

bool PathOffsets::tweenSet(std::string_view prop, double value) {
    double* f = pathField(*this, prop);
    if (!f) return false;
    *f = value;
    return true;
}

bool Mask::tweenGet(std::string_view prop, double& out) const {
    double* f = maskField(const_cast<Mask&>(*this), prop);
    if (!f) return false;
    out = *f;
    return true;
}

bool Mask::tweenSet(std::string_view prop, double value) {
    double* f = maskField(*this, prop);
    if (!f) return false;
    *f = value;
    return true;
}

double EffectParams::get(std::string_view name, double fallback) const {
    for (const auto& [k, v] : numbers)
        if (k == name) return v;
    return fallback;
}

bool EffectParams::has(std::string_view name) const {
    for (const auto& [k, v] : numbers)
        if (k == name) return true;
    return false;
}

// Replaces an existing entry instead of adding a second: the lookups stop at the first match and
// would not see a later duplicate.
void EffectParams::set(std::string_view name, double v) {
    for (auto& [k, val] : numbers)
        if (k == name) {
            val = v;
            return;
        }
    numbers.emplace_back(std::string(name), v);
}

// The pointer refers to the stored list. Adding a vector under a new name can reallocate vectors
// and leave it dangling, so use it before the next setVector.
const std::vector<double>* EffectParams::vector(std::string_view name) const {
    for (const auto& [k, v] : vectors)
        if (k == name) return &v;
    return nullptr;
}

void EffectParams::setVector(std::string_view name, std::vector<double> v) {
    for (auto& [k, val] : vectors)
        if (k == name) {
            val = std::move(v);
            return;
        }
    vectors.emplace_back(std::string(name), std::move(v));
}

bool EffectParams::tweenGet(std::string_view prop, double& out) const {
    for (const auto& [k, v] : numbers)
        if (k == prop) {
            out = v;
            return true;
        }
    return false;
}

// Unlike set, refuses a name that is not there yet. Lists are not searched, so "direction" of a
// linear wipe answers false.
bool EffectParams::tweenSet(std::string_view prop, double value) {
    for (auto& [k, v] : numbers)
        if (k == prop) {
            v = value;
            return true;
        }
    return false;
}

// The defaults also decide what can be tweened, since tweenSet adds no names. A name matched by no
// branch gets empty params, where a number must be stored with set before a tween can move it.
FillEffectPtr makeFillEffect(const std::string& name) {
    auto e = std::make_shared<FillEffect>();
    e->name = name;
    EffectParams& p = *e->params;
    if (name == "filter.linearWipe") {
        p.setVector("direction", {1, 0});
        p.set("smoothness", 0);
        p.set("progress", 0);
    } else if (name == "filter.radialWipe") {
        p.setVector("center", {0.5, 0.5});
        p.set("smoothness", 0);
        p.set("axisOrientation", 0);
        p.set("progress", 0);
    } else if (name == "filter.exposure") {
        p.set("exposure", 0);
    } else if (name == "filter.hue") {
        p.set("angle", 0);
    } else if (name == "filter.desaturate") {
        p.set("intensity", 0.5);
    } else if (name == "filter.brightness") {
        p.set("intensity", 0);
    } else if (name == "filter.contrast") {
        p.set("contrast", 1);
    } else if (name == "filter.saturate") {
        p.set("intensity", 1);
    } else if (name == "generator.linearGradient") {
        p.setVector("color1", {1, 0, 0, 1});
        p.setVector("position1", {0, 0});
        p.setVector("color2", {0, 0, 1, 1});
        p.setVector("position2", {1, 1});
    }
    return e;
}

FillEffectPtr makeLinearGradient(Color color1, Point position1, Color color2, Point position2) {
    auto e = makeFillEffect("generator.linearGradient");
    e->params->setVector("color1", {color1.r, color1.g, color1.b, color1.a});
    e->params->setVector("position1", {position1.x, position1.y});
    e->params->setVector("color2", {color2.r, color2.g, color2.b, color2.a});
    e->params->setVector("position2", {position2.x, position2.y});
    return e;
}

// For an edge moving right at progress 0.25, dx = 1 gives a direction of -1 along x and a stored
// progress of 0.75.
FillEffectPtr makeRevealWipe(double dx, double dy, double progress, double smoothness) {
    auto e = makeFillEffect("filter.linearWipe");
    e->params->setVector("direction", {-dx, -dy});
    e->params->set("smoothness", smoothness);
    setRevealWipeProgress(*e, progress);
    return e;
}

// A tween that writes "progress" in the params directly bypasses this mapping and has to run from
// 1 to 0 to uncover the object.
void setRevealWipeProgress(FillEffect& e, double progress) { e.params->set("progress", 1 - progress); }

}  // namespace platform
