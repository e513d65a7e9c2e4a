/*
 * Builds and updates a progress bar. create makes sure the fill shader exists, stacks background,
 * fill image, shadow and caption in one group, and ends with setProgress, which turns value and
 * maximum into `fraction` and draws the fill from it. A fill image only has an effect parameter
 * changed; without one, a green rectangle is made anew on each update. The caption comes last
 * because its percentage form reads `fraction`.
 */
#include "game/comps/hud/progressbar.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvGlobals.h"
#include "game/widgets/popups/toolkit.h"
#include "platform/display/textobject.h"
#include "platform/render/effects.h"

namespace comps {

using platform::Value;

namespace {

constexpr const char* kDefaultBackground = "art/menus/loading/meter_update_base.png";
constexpr double kFill[3] = {0, 0.725, 0.016};

// The left `progress` share of the image at its own scale, dimmed by `brightness`.
constexpr const char* kVertex = R"(
vec2 hw_vertex(vec2 position) {
    vec2 D = hw_texelSize.zw;
    vec2 topLeft = position - hw_texCoord * D;
    return vec2(topLeft.x + (position.x - topLeft.x) * progress, position.y);
}
)";
// The vertex step narrows the quad towards its left edge; sampling with the same factor keeps the
// picture from being squeezed. At progress 0.5 the right edge sits at half the width and samples
// uv.x 0.5.
constexpr const char* kFragment = R"(
vec4 hw_fragment(vec2 uv) {
    vec4 c = hw_texture(vec2(uv.x * progress, uv.y));
    return vec4(c.rgb * brightness, c.a) * hw_color;
}
)";

void defineEffect() {
    // The flag is set only after a successful definition, so a failure is logged and tried again
    // by the next create.
    if (qvl1000::global("progressFill").truthy()) return;
    platform::render::EffectDefinition def;
    def.category = "filter";
    def.name = "progressFill";
    def.vertex = kVertex;
    def.fragment = kFragment;
    platform::render::EffectParam p;
    p.name = "progress";
    p.defaults = {1};
    p.min = {0};
    p.max = {1};
    platform::render::EffectParam b = p;
    b.name = "brightness";
    def.params = {p, b};
    if (platform::render::defineEffect(def)) qvl1000::setGlobal("progressFill", true);
    else Log::error("progressbar: the progressFill filter could not be defined");
}

std::string whole(double v) { return std::to_string(static_cast<long long>(std::trunc(v))); }

// Null for a value that is neither a path nor a display object; the bar then goes without that
// picture.
platform::DisplayObjectPtr pictureOf(const platform::GroupPtr& ui, const Value& v) {
    if (v.isString()) return platform::display::newImage(ui, v.toString());
    if (auto o = v.as<platform::DisplayObject>()) {
        ui->insert(o);
        return o;
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<progressbar> progressbar::create(const Value& options) {
    defineEffect();
    auto p = std::make_shared<progressbar>();
    p->ui = platform::display::newGroup(options["parent"].as<platform::Group>());
    p->ui->setPosition(options["x"].toNumber(0), options["y"].toNumber(0));
    // The sprite options a bar is placed with, each only when given.
    if (options["scale"].isNumber()) p->ui->setScale(options["scale"].toNumber(), options["scale"].toNumber());
    if (options["rotation"].isNumber()) p->ui->setRotation(options["rotation"].toNumber());
    if (options["alpha"].isNumber()) p->ui->setAlpha(options["alpha"].toNumber());
    if (options["visible"].isBool()) p->ui->setVisible(options["visible"].toBool());
    p->displayPercentage = options["displayPercentage"].truthy();
    p->displayUnits = options["displayUnits"].isString() ? options["displayUnits"].toString() : "";
    p->displayPrefix = options["displayPrefix"].isString() ? options["displayPrefix"].toString() : "";
    const double max = options["max"].toNumber(1);
    const double value = std::min(options["value"].toNumber(0), max);
    p->bg = pictureOf(p->ui, options["background"].isNil() ? Value(kDefaultBackground) : options["background"]);
    if (p->bg) p->bg->setPosition(0, 0);
    // Only the green rectangle takes this mask; a fill image is drawn without it.
    if (options["mask"].isString()) p->mask = platform::display::newMask(options["mask"].toString());
    if (!options["fillImage"].isNil()) {
        p->fillImage = pictureOf(p->ui, options["fillImage"]);
        if (p->fillImage) p->fillImage->setFillEffect(kEffect);
    }
    platform::TextOptions t;
    t.font = options["font"].isString() ? options["font"].toString() : popups::kit::fontBangoPro();
    t.fontSize = options["fontSize"].toNumber(34);
    t.align = "center";
    if (!options["noShadow"].truthy()) {
        p->shadow = platform::display::newText(p->ui, t);
        p->shadow->setFillColor(0.192, 0.184, 0.459, 1);
        p->shadow->setPosition(2, 2);
    }
    p->text = platform::display::newText(p->ui, t);
    Value c = options["fontColor"];
    if (c.isTable()) p->text->setFillColor(c[1].toNumber(1), c[2].toNumber(1), c[3].toNumber(1), 1);
    else p->text->setFillColor(1, 1, 1, 1);
    p->setProgress(value, max);
    return p;
}

std::string progressbar::caption(double value, double max) const {
    // Reads the stored fraction, not the arguments, so it describes the last setProgress. Rounding
    // down shows 0.999 as 99%, and the units are left out.
    if (displayPercentage) return displayPrefix + whole(std::floor(fraction * 100)) + "%";
    return displayPrefix + whole(value) + "/" + whole(max) + displayUnits;
}

void progressbar::setProgress(const Value& valueV, const Value& maxV) {
    if (destroyed_ || !valueV.isNumber() || !maxV.isNumber()) return;
    // The old rectangle goes first, or a smaller value would still show the longer fill beneath
    // the new one.
    if (progress) progress->removeSelf();
    progress = nullptr;
    const double max = maxV.toNumber();
    const double value = std::min(valueV.toNumber(), max);
    // A bar of nothing is empty.
    fraction = max > 0 && std::isfinite(value) ? std::clamp(value / max, 0.0, 1.0) : 0.0;
    if (fillImage) {
        if (auto e = fillImage->fillEffect()) e->params->set("progress", fraction);
    } else if (bg) {
        // With a background 208 wide and a fraction of 0.5, the border leaves 200, w is 100 and
        // the centre lies at -104 + 4 + 50 = -50. The fill then runs from -100 to 0, its left end
        // fixed.
        const double w = (bg->contentWidth() - 2 * BORDER_WIDTH) * fraction;
        const double h = bg->contentHeight() - 2 * BORDER_WIDTH;
        if (w > 0) {
            auto r = platform::display::newRect(ui, -bg->contentWidth() / 2 + BORDER_WIDTH + w / 2, 0, w, h);
            r->setFillColor(kFill[0], kFill[1], kFill[2], 1);
            if (mask) r->setMask(mask);
            progress = r;
        }
    }
    setProgressText(caption(value, max));
}

void progressbar::setProgressText(const std::string& t) {
    if (!text) return;
    text->setText(t);
    // A rectangle just added by setProgress lies over the caption, so both texts are raised again,
    // the shadow first so that the text ends above it.
    if (shadow) {
        shadow->setText(t);
        shadow->toFront();
    }
    text->toFront();
}

// Brightness 0 is black and 1 the full colour. Without a fill image only the present rectangle is
// recoloured; the next setProgress draws a fresh one at full green.
void progressbar::setProgressBrightness(double b) {
    if (destroyed_) return;
    b = std::clamp(b, 0.0, 1.0);
    if (fillImage) {
        if (auto e = fillImage->fillEffect()) e->params->set("brightness", b);
    } else if (progress) {
        progress->setFillColor(kFill[0] * b, kFill[1] * b, kFill[2] * b, 1);
    }
}

// Safe to repeat: the second call returns at once, and a late setProgressText finds no text
// object.
void progressbar::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (ui) ui->removeSelf();
    ui = nullptr;
    bg = fillImage = progress = nullptr;
    text = shadow = nullptr;
}

}  // namespace comps
