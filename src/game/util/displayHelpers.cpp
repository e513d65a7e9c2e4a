/*
 * Builds and adjusts display objects on top of the platform's constructors. The wrapped groups
 * work through hooks: installWrappedGroups replaces the group and container constructors, and each
 * group made from then on passes through overrideRemoveSelf, which puts a child-by-child teardown
 * before its removal. The other helpers are independent of one another and keep no state. Those
 * that take a parent hand it on to the platform's constructor.
 */
#include "game/util/displayHelpers.h"

#include "framework/qvl1000/ui/qvSpriteCommon.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "platform/text/utf8.h"

namespace util::displayHelpers {

using platform::DisplayObject;
using platform::Group;

namespace {
bool& installed() {
    static bool on = false;
    return on;
}
}  // namespace

// Wrappers nest. Called twice on one object, the later clean-up runs first, then the earlier
// wrapper with its own clean-up, and the base removal comes last.
void overrideRemoveSelf(DisplayObject& obj, std::function<void(DisplayObject&)> cleanup) {
    auto before = std::move(obj.onRemoveSelf);
    obj.onRemoveSelf = [before, cleanup](DisplayObject& self) {
        if (auto* g = dynamic_cast<Group*>(&self)) {
            auto kids = g->children();  // a destroyed owner takes its group out of ours
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
                DisplayObject& child = **it;
                // Destroying one child's owner can remove siblings that are still in this list, so
                // each is checked when its turn comes.
                if (child.isRemoved()) continue;
                // The order matters: a child with its own destroy must not reach its owner's as
                // well, and a bare removeSelf is left for objects that have neither.
                if (qvl1000::callOwnDestroy(child)) continue;
                if (auto owner = qvl1000::ownerOf(child)) owner->destroy();
                else child.removeSelf();
            }
        }
        if (cleanup) cleanup(self);
        // Exactly one of the two runs. A removal found at wrapping time is responsible for the
        // base removal itself.
        if (before) before(self);
        else self.baseRemoveSelf();
    };
}

// Groups made before this call keep their plain removal. The flag keeps a second call from
// wrapping the wrappers, which would tear the children down twice.
void installWrappedGroups() {
    if (installed()) return;
    installed() = true;
    auto& h = platform::display::hooks();
    // The old constructors are copied out before the hooks are replaced; a wrapper reading the
    // hook at call time would call itself.
    auto group = h.newGroup;
    auto container = h.newContainer;
    h.newGroup = [group] {
        auto g = group();
        if (g) overrideRemoveSelf(*g);
        return g;
    };
    h.newContainer = [container](double w, double hgt) {
        auto c = container(w, hgt);
        if (c) overrideRemoveSelf(*c);
        return c;
    };
}

bool wrappedGroupsInstalled() { return installed(); }

platform::RectObjectPtr createScrim(const platform::GroupPtr& parent, platform::EventFn listener, bool show) {
    auto& as = AS();
    auto r = platform::display::newRect(parent, 0, 0, as.screen.width, as.screen.height);
    platform::DisplayObject& target = parent ? static_cast<DisplayObject&>(*parent) : *platform::display::stage();
    // The centre is known in content coordinates but a position is set in the parent's, so it is
    // converted. Without a parent the stage stands in.
    auto p = target.contentToLocal(as.content.centerX, as.content.centerY + as.screen.top / 2);
    r->setPosition(p.x, p.y);
    if (show) {
        r->setFillColor(1, 0, 1, 0.5);
    } else {
        r->setVisible(false);
        // A hidden object gets no touches by default, so hit testing is switched on explicitly.
        r->setHitTestable(true);
    }
    if (listener) r->addEventListener("touch", std::move(listener));
    return r;
}

std::pair<double, double> scaleToSize(DisplayObject& obj, double width, double height, bool keepAspect, bool onlyShrink) {
    const double ow = obj.width(), oh = obj.height();
    // Guards the divisions below; the object keeps the scale it had.
    if (width == 0 || height == 0 || ow == 0 || oh == 0) return {1, 1};
    double sx, sy;
    const bool fitsW = ow <= width, fitsH = oh <= height;
    // An object that already fits is set to scale 1, which also undoes a scale it had before.
    if (onlyShrink && fitsW && fitsH) {
        sx = sy = 1;
    } else if (!keepAspect) {
        sx = width / ow;
        sy = height / oh;
    } else {
        bool byWidth;
        if (!fitsW && fitsH) byWidth = true;
        else if (fitsW && !fitsH) byWidth = false;
        else if (fitsW && fitsH) byWidth = (width - ow) < (height - oh);
        else byWidth = (ow - width) > (oh - height);
        sx = sy = byWidth ? width / ow : height / oh;
    }
    obj.setScale(sx, sy);
    return {sx, sy};
}

platform::TextObjectPtr createTruncatedTextbox(const platform::GroupPtr& parent, const std::string& text, double left,
                                               double top, double width, double height, const std::string& font,
                                               double fontSize) {
    // With no height the centre lies on `top` itself.
    const double cx = left + width / 2, cy = top + (height > 0 ? height : 0) / 2;
    platform::TextOptions o;
    o.text = text;
    o.font = font;
    o.fontSize = fontSize;
    // Measured first as a one-line text without a width, because a text given a width wraps and
    // would not show how long the line is.
    auto t = platform::display::newText(parent, o);
    t->setPosition(cx, cy);
    if (t->width() > width) {
        // The cut positions are character boundaries, so a name never ends in half a character.
        std::vector<size_t> cuts{0};
        // nextCodepoint moves i past one character. "añb" gives the cuts 0, 1, 3 and 4, as ñ takes
        // two bytes.
        for (size_t i = 0; i < text.size();) {
            platform::text::nextCodepoint(text, i);
            cuts.push_back(i);
        }
        // The longest prefix that fits with "...", found by halving.
        size_t lo = 0, hi = cuts.size() - 1;
        while (lo < hi) {
            // Rounded up so that lo = mid always advances. With lo 3 and hi 4, rounding down would
            // try 3 for ever.
            size_t mid = (lo + hi + 1) / 2;
            t->setText(text.substr(0, cuts[mid]) + "...");
            if (t->width() <= width) lo = mid;
            else hi = mid - 1;
        }
        // The last length tried may have been one that did not fit, so the text is set again from
        // the result.
        t->setText(text.substr(0, cuts[lo]) + "...");
    }
    if (height <= 0) return t;
    platform::TextOptions b = o;
    // The box takes the text as cut, so it has to be read before the measuring text is removed.
    b.text = t->text();
    b.width = width;
    b.height = height;
    t->removeSelf();
    auto box = platform::display::newText(parent, b);
    box->setPosition(cx, cy);
    return box;
}

void createDisplayBoundsRect(double left, double top, double right, double bottom) {
    const double l = left + 1, t = top + 1, r = right - 1, b = bottom - 1;
    auto stage = platform::display::stage();
    // The sides run clockwise from the top, then come the diagonals. A box of 0, 0, 100, 50 is
    // drawn from 1, 1 to 99, 49.
    const double lines[6][4] = {{l, t, r, t}, {r, t, r, b}, {r, b, l, b}, {l, b, l, t}, {l, t, r, b}, {r, t, l, b}};
    for (const auto& ln : lines) platform::display::newLine(stage, ln[0], ln[1], ln[2], ln[3]);
}

platform::TextObjectPtr newColouredText(const platform::GroupPtr& parent, const std::string& text, double x, double y,
                                        const std::string& font, double fontSize, double r, double g, double b) {
    platform::TextOptions o;
    o.text = text;
    o.x = x;
    o.y = y;
    o.font = font;
    o.fontSize = fontSize;
    auto t = platform::display::newText(parent, o);
    // A text that could not be made is handed back as null, uncoloured.
    if (t) t->setFillColor(r, g, b);
    return t;
}

}  // namespace util::displayHelpers
