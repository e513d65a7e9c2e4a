#include "platform/display/dump.h"

#include <algorithm>

#include "platform/display/display.h"
#include "platform/display/textobject.h"
#include "platform/display/touch.h"
#include "platform/text/text.h"
#include "platform/value/json.h"

namespace platform::display {

Value describeTree(const DisplayObject& o) {
    Value t = tbl({{"type", o.typeName()}});
    if (!o.name.empty()) t.set("name", o.name);
    if (o.type() == DisplayType::Image) {
        const auto& img = static_cast<const ImageObject&>(o);
        t.set("image", img.file());
        if (img.sheet()) t.set("frame", img.frameIndex());
        if (img.isMissing()) t.set("missing", true);
    } else if (o.type() == DisplayType::Sprite) {
        const auto& s = static_cast<const SpriteObject&>(o);
        if (const auto& sheet = s.currentSheet()) t.set("image", sheet->file);
        t.set("sequence", s.sequence());
        t.set("frame", s.frame());
    } else if (o.type() == DisplayType::Text || o.type() == DisplayType::EmbossedText) {
        const auto& txt = static_cast<const TextObject&>(o);
        t.set("text", txt.text());
        t.set("fontSize", txt.size());
        if (o.fill().kind == Paint::Kind::Color) t.set("color", colorToValue(o.fill().color));
        if (txt.boxWidth() > 0 || txt.boxHeight() > 0) {
            t.set("box", arr({txt.boxWidth(), txt.boxHeight()}));
            // Where its lines are drawn: a box is often wider than its words.
            const auto& lay = txt.layout();
            const Bounds lb = o.localBox();
            Bounds ink;
            for (size_t i = 0; i < lay.lines.size(); ++i) {
                const double x0 = lb.xMin + text::lineOffset(lay, lay.lines[i], txt.alignment());
                const double y0 = lb.yMin + static_cast<double>(i) * lay.lineHeight;
                if (lay.lines[i].width > 0) ink.add(Bounds::box(x0, y0, x0 + lay.lines[i].width, y0 + lay.lineHeight));
            }
            if (!ink.empty())
                if (const Bounds b = o.worldTransform().mapBox(ink); !b.empty()) t.set("ink", arr({b.xMin, b.yMin, b.xMax, b.yMax}));
        }
        // Lines the box had no room for: the text as laid out without a height keeps more.
        if (txt.boxHeight() > 0 &&
            text::layout(txt.text(), txt.font(), txt.size(), txt.boxWidth()).lines.size() > txt.layout().lines.size())
            t.set("cut", true);
    } else if (o.fill().kind == Paint::Kind::Color && !o.isGroup()) {
        // A shape's colour: its alpha tells a dimming layer from a solid one.
        t.set("fill", colorToValue(o.fill().color));
    }
    // A wipe shows only part of the object: about 1 - progress of it (none at progress 1).
    if (const auto& e = o.fillEffect(); e && (e->name == "filter.linearWipe" || e->name == "filter.radialWipe")) {
        const double p = e->params->get("progress", 0);
        t.set("shown", p >= 1 ? 0.0 : std::clamp(1 - p, 0.0, 1.0));
    }
    t.set("x", o.x());
    t.set("y", o.y());
    t.set("width", o.width());
    t.set("height", o.height());
    // Scales only where they are not 1, so a dump of an unscaled tree reads as before.
    if (o.xScale() != 1) t.set("xScale", o.xScale());
    if (o.yScale() != 1) t.set("yScale", o.yScale());
    t.set("alpha", o.alpha());
    t.set("isVisible", o.isVisible());
    // What a checker of a screen needs: where the object lands on the content, and whether it
    // takes touches of its own.
    if (const Bounds b = o.contentBounds(); !b.empty()) t.set("bounds", arr({b.xMin, b.yMin, b.xMax, b.yMax}));
    if (o.hasEventListener("touch") || o.hasEventListener("tap")) t.set("touchable", true);
    // An object touched only where it is drawn: that part, where it lands.
    if (o.touchArea() == DisplayObject::TouchArea::Drawn) {
        t.set("touchArea", "drawn");
        if (const Bounds d = o.worldTransform().mapBox(o.drawnBox()); !d.empty())
            t.set("drawnBounds", arr({d.xMin, d.yMin, d.xMax, d.yMax}));
    }
    if (input().isModal(o)) t.set("modal", true);
    if (o.isHitTestable()) t.set("hitTestable", true);  // takes touches while hidden
    if (o.isGroup()) {
        auto kids = Table::make();
        for (const auto& c : static_cast<const Group&>(o).children()) kids->append(describeTree(*c));
        t.set("children", Value(kids));
    }
    return t;
}

std::string treeJson() { return jsonEncode(describeTree(*stage()), true); }

DisplayObjectPtr findByName(const DisplayObjectPtr& root, const std::string& name) {
    if (!root) return nullptr;
    if (root->name == name) return root;
    if (root->isGroup())
        for (const auto& c : static_cast<const Group&>(*root).children())
            if (auto f = findByName(c, name)) return f;
    return nullptr;
}

}  // namespace platform::display
