/*
 * Draws a stretchable speech bubble that sizes itself around its contents and turns a tail towards
 * a target. Changes of contents go through `resize`, which sets the background and ends in
 * `updateTipPosition`, where the tail is placed by `tipRule` and the touch area rebuilt; a frame
 * listener repeats that last step when the bubble or its target moves. `standClear` searches for a
 * place and text width that keep off given boxes, using the same tail rule. Showing and hiding
 * share the handles `fadein`, `fadeout` and `closetimer`, and a single touch listener closes the
 * tooltips touched outside. The group owns its bubble, so callbacks hold it weakly and `cleanup`
 * breaks the tie when the group goes.
 */
#include "game/widgets/infobubble.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelOwner.h"
#include "game/util/textBox.h"
#include "game/widgets/button.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/display/shapes.h"
#include "platform/display/shown.h"
#include "platform/render/effects.h"

namespace widgets {

using platform::Value;

namespace {

using data::models::tuning;

// Weak entries, so being listed does not keep a bubble alive; `cleanup` takes out its own entry
// and the expired ones.
std::vector<std::weak_ptr<InfoBubble>>& tooltipList() {
    static std::vector<std::weak_ptr<InfoBubble>> list;
    return list;
}

// One listener serves all tooltips. It is added again when the runtime has no "evtTouch" listener
// left, even if an id is still remembered from before.
void ensureTouchListener() {
    static platform::ListenerId id = 0;
    if (id && platform::runtime().hasEventListener("evtTouch")) return;
    id = platform::runtime().addEventListener("evtTouch", [](const Value& e) {
        InfoBubble::onTouch(e);
        return Value();
    });
}

// Wraps a C++ callback as a script value; a call without arguments passes it nil.
Value fn(std::function<void(const Value&)> f) {
    return Value(platform::NativeFunction([f](const platform::Args& a) {
        f(a.empty() ? Value() : a[0]);
        return Value();
    }));
}

}  // namespace

// w and h are half the bubble's size, dx and dy the target seen from its centre. With w 100, h 50,
// corners 24, offset 7 and a target at (30, 200), the tail goes to (30, 57) with rotation 0, below
// the bottom edge.
TipPlace tipRule(double w, double h, double dx, double dy, double cornerWidth, double cornerHeight, double tipOffset) {
    double sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    double ax = std::fabs(dx), ay = std::fabs(dy);
    double cx = std::min(w, ax), cy = std::min(h, ay);
    double fx = w > 0 ? cx / w : 1, fy = h > 0 ? cy / h : 1;
    TipPlace t;
    // A target inside the bubble sends the tail to the edge it is proportionally nearer: (80, 10)
    // in a 100 by 50 half size gives 0.8 against 0.2, so the right side.
    if (fx < 1 && fy < 1) {
        if (fy < fx) t.x = sx * w, t.y = sy * cy;
        else t.x = sx * cx, t.y = sy * h;
    } else {
        // The axis on which the target lies further outside picks the edge, and the other
        // coordinate is held off the rounded corner. For (300, 60) the excess is 200 against 10,
        // so the tail sits on the right side at y 26, which is 50 - 24.
        if (ax - cx > ay - cy) {
            ay = std::min(ay, h - cornerHeight);
            cy = ay;
        } else {
            // The lowered ax also steers the side test below: for (120, 200) it drops from 120 to
            // 76, under w 100, so the tail stays on the bottom edge although the target is beyond
            // the right one.
            ax = std::min(ax, w - cornerWidth);
            cx = ax;
        }
        t.x = sx * cx;
        t.y = sy * cy;
    }
    if (w <= ax || fy < fx) {
        t.rotation = sx > 0 ? -90 : 90;
        t.x += sx * tipOffset;
    } else {
        t.rotation = sy > 0 ? 0 : 180;
        t.y += sy * tipOffset;
    }
    return t;
}

double nineSlice(double t, double T, double C, double S) {
    double p = t * S, q;
    if (p < C) q = p;
    else if (p > S - C) q = T - (S - p);
    else q = C + (T - 2 * C) * (p - C) / std::max(S - 2 * C, 1e-4);
    return T > 0 ? q / T : 0;
}

void defineNineSlice() {
    static bool done = false;
    if (done) return;
    // Set before the attempt, so a failed definition is logged once and not tried again for each
    // bubble.
    done = true;
    platform::render::EffectDefinition d;
    d.category = "filter";
    d.name = "nineslice";
    // The same formula as `nineSlice`, applied to each axis; the two must be changed together.
    d.fragment = R"(
float hw_nineslice(float t, float T, float C, float S) {
    float p = t * S;
    float q;
    if (p < C) q = p;
    else if (p > S - C) q = T - (S - p);
    else q = C + (T - 2.0 * C) * (p - C) / max(S - 2.0 * C, 0.0001);
    return q / T;
}
vec4 hw_fragment(vec2 texCoord) {
    vec2 uv = vec2(hw_nineslice(texCoord.x, hw_texelSize.z, cornerWidth, screenWidth),
                   hw_nineslice(texCoord.y, hw_texelSize.w, cornerHeight, screenHeight));
    return hw_texture(uv) * hw_color;
}
)";
    auto param = [](const char* n, float v) {
        platform::render::EffectParam p;
        p.name = n;
        p.defaults = {v};
        p.min = {0};
        p.max = {1024};
        p.perVertex = true;
        return p;
    };
    // Only starting values: `create` sets the corners and `resize` the screen size for each
    // bubble.
    d.params = {param("cornerWidth", 36), param("cornerHeight", 36), param("screenWidth", 128), param("screenHeight", 128)};
    if (!platform::render::defineEffect(d)) Log::error("infobubble: the nineslice filter could not be defined");
}

std::shared_ptr<InfoBubble> InfoBubble::create(const Value& options) {
    defineNineSlice();
    Value o = options.isTable() ? options : platform::tbl();
    auto def = [&](const char* k, Value v) {
        if (o[k].isNil()) o.set(Value(k), std::move(v));
    };
    def("bubbleFilename", Value(kBubble));
    def("tipFilename", Value(kTip));
    def("cornerWidth", Value(tuning("INFO_BUBBLE_DEFAULT_CORNER_WIDTH", 24)));
    def("cornerHeight", Value(tuning("INFO_BUBBLE_DEFAULT_CORNER_HEIGHT", 24)));
    def("contentsPadding", Value(tuning("INFO_BUBBLE_CONTENTS_PADDING", 16)));
    def("width", Value(0));
    def("height", Value(0));
    def("centerOffsetX", Value(0));
    def("centerOffsetY", Value(0));
    def("tipOffset", Value(7));
    def("target", platform::tbl());

    auto b = std::make_shared<InfoBubble>();
    auto ui = platform::display::newGroup(o["parent"].as<platform::Group>());
    b->ui_ = ui;
    ui->setPosition(o["x"].toNumber(), o["y"].toNumber());
    // A hidden bubble starts at alpha 0, which also makes it let touches through, until `fadeIn`
    // raises it.
    ui->setAlpha(o["hidden"] == Value(true) ? 0 : 1);
    b->bg = platform::display::newImage(ui, o["bubbleFilename"].str());
    auto fx = b->bg->setFillEffect("filter.custom.nineslice");
    if (fx) {
        fx->params->set("cornerWidth", o["cornerWidth"].toNumber());
        fx->params->set("cornerHeight", o["cornerHeight"].toNumber());
    }
    b->tip = platform::display::newImage(ui, o["tipFilename"].str());
    b->contents = platform::display::newGroup(ui);
    std::weak_ptr<InfoBubble> weak = b;
    // Faded out (its group at alpha 0, as the tutorial's hide leaves it), it takes no touch: the
    // controls under it stay usable.
    b->made_ = MakeButton(ui, platform::tbl({{"onRelease", fn([weak](const Value& e) {
                                                   if (auto s = weak.lock()) s->tapped(e);
                                               })},
                                             {"blockFunction", Value(platform::NativeFunction([weak](const platform::Args&) -> Value {
                                                  auto s = weak.lock();
                                                  auto g = s ? s->ui() : nullptr;
                                                  return Value(!g || g->alpha() <= 0);
                                              }))}}));
    // A strong hold of the parent or of a target above the bubble would be a cycle through the group.
    Value t = o["target"];
    // Worked out before the target option is emptied below. A table with just one of x and y
    // counts as a target too.
    const bool follows = t.as<platform::DisplayObject>() || t["x"].isNumber() || t["y"].isNumber();
    if (auto obj = t.as<platform::DisplayObject>()) {
        b->targetObj_ = obj;
        o.set(Value("target"), platform::tbl());
    }
    o.set(Value("parent"), Value());
    // `resize` and the tail code read their settings from `args`, so it has to be filled before
    // the first `resize`.
    b->args = o;
    // the group keeps its bubble alive; the clean-up lets go
    ui->userData().set(Value("_infobubble"), Value(std::static_pointer_cast<platform::Object>(b)));
    ui->addEventListener("finalize", [weak](const Value&) {
        if (auto s = weak.lock()) s->cleanup();
        return Value();
    });
    // Gives the background, tail and touch area their first sizes and places, even for a bubble
    // without contents.
    b->resize();
    if (follows) b->startFollowing();
    if (o["tooltip"] == Value(true)) {
        ensureTouchListener();
        tooltipList().push_back(b);
    }
    return b;
}

// Resizing moves `contents` so that all children together are centred; a child's own position only
// counts relative to its siblings.
void InfoBubble::insert(const platform::DisplayObjectPtr& child) {
    contents->insert(child);
    resize();
}

// A child placed directly in the bubble's group is not part of the measured contents, so removing
// it needs no new layout.
void InfoBubble::remove(const platform::DisplayObjectPtr& child) {
    if (!child) return;
    if (child->parentRaw() == ui().get()) {
        child->removeSelf();
        return;
    }
    child->removeSelf();
    resize();
}

void InfoBubble::remove(int index) {
    if (auto c = contents->child(index)) c->removeSelf();
    resize();
}

// The options width and height are minimums: contents 200 wide with padding 16 give 232, unless
// the width option is larger.
void InfoBubble::resize() {
    // Comes first because the button is part of the contents measured below.
    updateButtonPosition();
    double p = args["contentsPadding"].toNumber();
    double w, h;
    if (contents->numChildren() == 0) {
        w = std::max(args["width"].toNumber(), 2 * p);
        h = std::max(args["height"].toNumber(), 2 * p);
    } else {
        // The bounds come in screen coordinates and are taken back into the contents' own, so the
        // bubble's place on the screen does not enter the size.
        contents->setPosition(0, 0);
        platform::Bounds cb = contents->contentBounds();
        platform::Point lo = contents->contentToLocal(cb.xMin, cb.yMin);
        platform::Point hi = contents->contentToLocal(cb.xMax, cb.yMax);
        // Puts the middle of the contents on the centre offset: local edges -10 and 190 with
        // offset 0 give x -90.
        contents->setPosition(args["centerOffsetX"].toNumber() - (lo.x + hi.x) / 2,
                              args["centerOffsetY"].toNumber() - (lo.y + hi.y) / 2);
        w = std::max(args["width"].toNumber(), std::fabs(hi.x - lo.x) + 2 * p);
        h = std::max(args["height"].toNumber(), std::fabs(hi.y - lo.y) + 2 * p);
    }
    // At least two corners per axis, so the nine-slice middle is never negative and the tail's
    // corner limit in `tipRule` does not fall below 0. An empty bubble with padding 16 and corners
    // 24 grows from 32 to 48.
    w = std::max(w, 2 * args["cornerWidth"].toNumber());
    h = std::max(h, 2 * args["cornerHeight"].toNumber());
    bg->setWidth(w);
    bg->setHeight(h);
    // The filter has to know the new size, or the corners would be stretched along with the
    // background.
    if (auto fx = bg->fillEffect()) {
        fx->params->set("screenWidth", w);
        fx->params->set("screenHeight", h);
    }
    updateTipPosition();
}

// Takes plain words or a table of text options, and replaces the text object instead of editing
// it.
void InfoBubble::setText(const Value& textOrOptions) {
    Value o = textOrOptions.isTable() ? textOrOptions : platform::tbl({{"text", textOrOptions}});
    std::string s = o["text"].toString();
    // The same words change nothing, unless asked to be laid out again (at another width).
    if (text && text->text == s && !o["relayout"].truthy()) return;
    // A request for this one call; cleared so it does not travel on with the options of the new
    // text.
    o.set(Value("relayout"), Value());
    if (text) {
        // The old width is carried over unless the caller gives one or sets preserveWidth to
        // false; it must be read before the old text is dropped.
        if (o["preserveWidth"] != Value(false) && o["width"].isNil()) o.set(Value("width"), text->args["width"]);
        if (auto g = text->group()) g->removeSelf();
        text.reset();
    }
    auto def = [&](const char* k, Value v) {
        if (o[k].isNil()) o.set(Value(k), std::move(v));
    };
    def("text", Value(""));
    // A bodyFont given to the bubble stands in for both weights, so bold marks then look like the
    // regular words.
    std::string body = args["bodyFont"].isString() ? args["bodyFont"].str() : "";
    def("fonts", platform::tbl({{"regular", Value(body.empty() ? "Andes" : body)},
                                {"bold", Value(body.empty() ? "AndesExtraBold" : body)}}));
    def("fontSize", Value(30));
    def("fontColor", platform::arr({Value(115 / 255.0), Value(116 / 255.0), Value(101 / 255.0)}));
    def("strokeWidth", Value(2));
    def("strokeColor", platform::arr({Value(0), Value(0), Value(0)}));
    def("align", Value("center"));
    text = util::textBox::createFormattedText(o);
    // `insert` resizes the bubble, which also moves an existing button beside the new words.
    if (text && text->group()) insert(text->group());
}

// Replaces an earlier button. Only onRelease is read from the options.
void InfoBubble::setButton(const Value& options) {
    if (button) button->removeSelf();
    auto btn = Button::create(platform::tbl({{"defaultFile", Value(kOkay)}, {"onRelease", options["onRelease"]}}));
    if (!btn) return;
    btn->setScale(0.85, 0.85);
    btn->setAnchorY(1);
    // Assigned before `insert`, because the resize it triggers places the button through this
    // field.
    button = btn;
    insert(btn);
}

// Places the button to the right of the words, both taken as centred on their x: text at 0 and 200
// wide, button 60 wide and offset 10 give x 140. Only x is set, and without a text nothing moves.
void InfoBubble::updateButtonPosition() {
    if (!button || !text || !text->group()) return;
    auto g = text->group();
    button->setX(g->x() + g->contentWidth() / 2 + button->contentWidth() / 2 + tuning("INFO_BUBBLEBUTTON_BUTTON_OFFSETX", 10));
}

// The target becomes a fixed point: an object passed here is read once, and its later moves are
// not followed.
void InfoBubble::setTipTarget(const Value& t) {
    platform::Point p;
    if (auto obj = t.as<platform::DisplayObject>()) p = obj->localToContent(obj->contentWidth() / 2, obj->contentHeight() / 2);
    else p = {t["x"].toNumber(), t["y"].toNumber()};
    auto g = ui();
    if (!g) return;
    // Kept in the coordinates of the bubble's parent, the ones the group's own x and y use.
    if (auto parent = g->parent()) p = parent->contentToLocal(p.x, p.y);
    // Must go before the tail is placed, since `targetPoint` prefers a living object and would
    // overwrite the new point.
    targetObj_.reset();
    args.set(Value("target"), platform::tbl({{"x", Value(p.x)}, {"y", Value(p.y)}}));
    // The tail turns to the new target at once and keeps to it while the bubble moves: a bubble
    // made without a target, its words already set, had nothing left to place it again and kept
    // pointing at its parent's corner.
    updateTipPosition();
    startFollowing();
}

// Adds at most one listener, and none after `cleanup`. It needs a bubble owned by a shared_ptr, as
// `create` makes it.
void InfoBubble::startFollowing() {
    if (frameListener_ || removed_) return;
    std::weak_ptr<InfoBubble> weak = std::static_pointer_cast<InfoBubble>(shared_from_this());
    frameListener_ = platform::runtime().addEventListener("enterFrame", [weak](const Value&) {
        if (auto s = weak.lock()) s->follow();
        return Value();
    });
}

namespace {

// More than a rounding's worth of common area.
bool meets(const platform::Bounds& a, const platform::Bounds& b) {
    constexpr double kRounding = 0.01;
    return std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin) > kRounding &&
           std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin) > kRounding;
}

platform::Bounds shifted(const platform::Bounds& b, double dx, double dy) {
    return platform::Bounds::box(b.xMin + dx, b.yMin + dy, b.xMax + dx, b.yMax + dy);
}

}  // namespace

// Collects the on-screen boxes of what can be tapped, and of words when asked, walking children in
// order. Hidden or nearly transparent objects are left out with everything inside them, and so is
// `layer`.
void InfoBubble::thingsToKeepOff(const platform::DisplayObject& o, const platform::DisplayObject* layer, const platform::Bounds& screen,
                                 std::vector<platform::Bounds>& out, bool wordsToo) {
    if (&o == layer || !o.isVisible() || o.alpha() <= 0.01) return;
    const bool taps = o.hasEventListener("touch") || o.hasEventListener("tap") || o.name == "banner";
    const bool words = wordsToo && (o.type() == platform::DisplayType::Text || o.type() == platform::DisplayType::EmbossedText);
    if (taps || words) {
        platform::Bounds b = platform::display::shownBounds(o);
        b = platform::Bounds::box(std::max(b.xMin, screen.xMin), std::max(b.yMin, screen.yMin), std::min(b.xMax, screen.xMax),
                                  std::min(b.yMax, screen.yMax));
        if (b.width() > 0 && b.height() > 0) {
            // A touch area over at least 60 percent of the screen covers what was collected before
            // it, so those boxes are dropped and its own is not added, as it would leave no room.
            // On a 1000 by 600 screen the limit is 360000, which 900 by 500 passes. Its own
            // children are visited afterwards and still count.
            if (taps && b.width() * b.height() >= 0.6 * screen.width() * screen.height()) out.clear();
            else out.push_back(b);
        }
    }
    if (o.isGroup())
        for (const auto& c : static_cast<const platform::Group&>(o).children()) thingsToKeepOff(*c, layer, screen, out, wordsToo);
}

// Collects the on-screen boxes of objects marked as hint subjects; a marked group counts as one
// box, so its children are not visited.
void InfoBubble::hintSubjects(const platform::DisplayObject& o, const platform::Bounds& screen, std::vector<platform::Bounds>& out) {
    if (!o.isVisible() || o.alpha() <= 0.01) return;
    if (const_cast<platform::DisplayObject&>(o).userData()[kHintSubject].truthy()) {
        const platform::Bounds b = o.contentBounds();
        const auto in = platform::Bounds::box(std::max(b.xMin, screen.xMin), std::max(b.yMin, screen.yMin), std::min(b.xMax, screen.xMax),
                                              std::min(b.yMax, screen.yMax));
        if (in.width() > 0 && in.height() > 0) out.push_back(in);
        return;
    }
    if (o.isGroup())
        for (const auto& c : static_cast<const platform::Group&>(o).children()) hintSubjects(*c, screen, out);
}

// Looks for the nearest place inside `area` where bubble and tail together keep off the boxes in
// `avoid`, trying `widths` for the text with the first as the preferred one. Returns false, with
// the bubble unmoved and its text back at its own width, when nothing fits. Trial places are only
// computed; the group moves once, at the end.
bool InfoBubble::standClear(const std::vector<platform::Bounds>& avoid, const platform::Bounds& area,
                            const std::vector<double>& widths) {
    auto ui = this->ui();
    auto parent = ui ? ui->parent() : nullptr;
    if (!ui || !parent || !bg || !tip || area.empty()) return false;
    // A small gap, so edges do not touch.
    constexpr double kGap = 2, kStep = 8;
    const platform::Point at = parent->localToContent(ui->x(), ui->y());
    double tx, ty;
    targetPoint(tx, ty);
    const platform::Point target = parent->localToContent(tx, ty);
    const Value ownWidth = text ? text->args["width"] : Value();
    auto layOut = [this](const Value& width) {
        if (!text || width.isNil()) return;
        // Every option of its words but the width (the marked words' colour too, which a wider
        // tooltip lost).
        Value o = platform::tbl();
        // Copied into a fresh table because `setText` writes into the options it is given.
        text->args.table()->forEach([&](const Value& k, const Value& v) { o.set(k, v); });
        o.set(Value("text"), Value(text->text));
        o.set(Value("width"), width);
        // The words are the same, so without this `setText` would return before applying the
        // width.
        o.set(Value("relayout"), true);
        setText(o);
    };
    auto clear = [&](const platform::Bounds& b) {
        for (const auto& o : avoid)
            if (meets(b, platform::Bounds::box(o.xMin - kGap, o.yMin - kGap, o.xMax + kGap, o.yMax + kGap))) return false;
        return true;
    };
    // A score of -1 means that no place has been found yet.
    struct Best {
        double score = -1, width = 0, x = 0, y = 0;
    } best;
    for (size_t i = 0; i < widths.size(); ++i) {
        // Without a text a different width changes nothing, so one round is enough.
        if (i > 0 && !text) break;
        // The width difference is part of the score: with widths 300 and 400 and a best score of
        // 80, the second costs at least 100 and need not be laid out.
        if (best.score >= 0 && std::fabs(widths[i] - widths[0]) >= best.score) continue;  // cannot do better
        layOut(Value(widths[i]));
        // The background's box about the bubble's place; the tail's box follows from each place.
        const platform::Bounds b = shifted(bg->contentBounds(), -at.x, -at.y);
        const double hw = bg->width() / 2, hh = bg->height() / 2;
        // Uses the rule that `updateTipPosition` will use, so the box tested is the one the bubble
        // ends up with. On the left and right sides the tail lies turned, and its width and height
        // change roles.
        auto boxAt = [&](double x, double y) {
            const TipPlace t = tipRule(hw, hh, target.x - x, target.y - y, args["cornerWidth"].toNumber(),
                                       args["cornerHeight"].toNumber(), args["tipOffset"].toNumber());
            const bool side = t.rotation == 90 || t.rotation == -90;
            const double tw = (side ? tip->height() : tip->width()) / 2, th = (side ? tip->width() : tip->height()) / 2;
            platform::Bounds all = shifted(b, x, y);
            all.add(platform::Bounds::box(x + t.x - tw, y + t.y - th, x + t.x + tw, y + t.y + th));
            return all;
        };
        auto consider = [&](double x, double y) {
            const platform::Bounds box = boxAt(x, y);
            constexpr double kRounding = 0.01;
            if (box.xMin < area.xMin - kRounding || box.xMax > area.xMax + kRounding || box.yMin < area.yMin - kRounding ||
                box.yMax > area.yMax + kRounding || !clear(box))
                return;
            // Distance moved plus change of width, both in points; on equal scores the earlier
            // candidate stays.
            const double score = std::hypot(x - at.x, y - at.y) + std::fabs(widths[i] - widths[0]);
            if (best.score < 0 || score < best.score) best = {score, widths[i], x, y};
        };
        consider(at.x, at.y);
        // Already clear where it stands at the preferred width: nothing can score lower than 0.
        if (i == 0 && best.score == 0) break;
        // Places on a grid, and places whose edge (or tail's end) lies just off an edge of a box
        // to avoid, where a bubble fits a gap exactly.
        std::vector<double> xs, ys;
        for (double y = area.yMin - b.yMin; y <= area.yMax - b.yMax; y += kStep) ys.push_back(y);
        for (double x = area.xMin - b.xMin; x <= area.xMax - b.xMax; x += kStep) xs.push_back(x);
        // How far the tail's end stands out from the bubble's edge: offset 7 and a tail 20 high
        // make 17.
        const double reach = args["tipOffset"].toNumber() + tip->height() / 2;
        for (const auto& o : avoid)
            for (double r : {0.0, reach}) {
                // For a box ending at y 100 and a background reaching 40 above the bubble's
                // centre, the places below it are y 142, or 159 with room for the tail between
                // them.
                ys.insert(ys.end(), {o.yMax + kGap - b.yMin + r, o.yMin - kGap - b.yMax - r});
                xs.insert(xs.end(), {o.xMax + kGap - b.xMin + r, o.xMin - kGap - b.xMax - r});
            }
        for (double y : ys)
            for (double x : xs) consider(x, y);
    }
    if (best.score < 0) {
        layOut(ownWidth);
        return false;
    }
    // The last width tried is not always the best one, so the text is laid out once more.
    layOut(Value(best.width));
    ui->translate(best.x - at.x, best.y - at.y);
    // The layout placed the tail for the old position, so it is placed again after the move.
    updateTipPosition();
    return true;
}

// Answers in the coordinates of the bubble's parent, so callers can subtract the group's x and y
// directly.
void InfoBubble::targetPoint(double& x, double& y) {
    if (auto obj = targetObj_.lock()) {
        // kept as a point too: a target that goes away leaves the tail where it last pointed
        x = obj->x(), y = obj->y();
        // A target in another group (the adoption pen's info button on its panel) is where it
        // stands on the screen, taken into the bubble's parent.
        auto from = obj->parent();
        auto ui = this->ui();
        auto to = ui ? ui->parent() : nullptr;
        if (from && to && from != to) {
            const platform::Point c = from->localToContent(x, y);
            const platform::Point p = to->contentToLocal(c.x, c.y);
            x = p.x, y = p.y;
        }
        args.set(Value("target"), platform::tbl({{"x", Value(x)}, {"y", Value(y)}}));
        return;
    }
    x = args["target"]["x"].toNumber(), y = args["target"]["y"].toNumber();
}

// Also rebuilds the touch area, which is why `resize` can end here.
void InfoBubble::updateTipPosition() {
    auto ui = this->ui();
    if (!ui) return;
    double tx, ty;
    targetPoint(tx, ty);
    TipPlace place = tipRule(bg->width() / 2, bg->height() / 2, tx - ui->x(), ty - ui->y(), args["cornerWidth"].toNumber(),
                             args["cornerHeight"].toNumber(), args["tipOffset"].toNumber());
    tip->setPosition(place.x, place.y);
    tip->setRotation(place.rotation);
    recreateBoundingRect();
}

// Moves the bubble between the front layer and its home group while it keeps its place on the
// screen.
void InfoBubble::drawInFront(bool front, const platform::GroupPtr& layer, const platform::GroupPtr& home) {
    auto ui = this->ui();
    auto to = front ? layer : home;
    if (!ui || !to || removed_) return;
    // Set before the early return below, so `follow` also learns of the change when the bubble is
    // already in the right group.
    inFront_ = front;
    if (ui->parent() == to) {
        if (front) ui->toFront();
        return;
    }
    auto from = ui->parent();
    double tx, ty;
    targetPoint(tx, ty);
    // Both points are taken to screen coordinates before the insert, while the old parent still
    // defines them. A bubble at x 50 in a group at 100 is at 150 on the screen, so a new parent at
    // 30 gets x 120.
    const platform::Point at = from ? from->localToContent(ui->x(), ui->y()) : platform::Point{ui->x(), ui->y()};
    const platform::Point target = from ? from->localToContent(tx, ty) : platform::Point{tx, ty};
    to->insert(ui);
    const platform::Point here = to->contentToLocal(at.x, at.y);
    ui->setPosition(here.x, here.y);
    // A living target object is converted by `targetPoint` on each call; only a stored point has
    // to be brought into the new parent's coordinates.
    if (targetObj_.expired()) {
        const platform::Point t = to->contentToLocal(target.x, target.y);
        args.set(Value("target"), platform::tbl({{"x", Value(t.x)}, {"y", Value(t.y)}}));
    }
    updateTipPosition();
    if (front) startFollowing();
}

// The area that takes the bubble's touches is an unseen rectangle of the background's size,
// without the tail; it is replaced whenever the tail is placed.
void InfoBubble::recreateBoundingRect() {
    if (!made_ || !made_->_boundingRect) return;
    made_->_boundingRect->removeSelf();
    auto ui = this->ui();
    if (!ui) return;
    auto r = platform::display::newRect(ui, bg->x(), bg->y(), bg->width(), bg->height());
    r->setVisible(false);
    // Being invisible would otherwise keep it from receiving touches.
    r->setHitTestable(true);
    made_->_boundingRect = r;
}

// The caller's onRelease runs first, even for a bubble that stays visible on touch. A fade-out
// already running is left to finish.
void InfoBubble::tapped(const Value& event) {
    if (args["onRelease"].isFunction()) args["onRelease"].call({event});
    if (args["keepvisibleontouch"] == Value(true)) return;
    cancelFadeIn();
    if (!fadeout) {
        // A timer left running would later fade the hidden bubble again and call onFadeOut a
        // second time.
        cancelTimer();
        fadeTo(tuning("BUTTON_RELEASE_TIME", 400));
    }
}

// onFadeOut is called when the fade starts, not when it ends.
void InfoBubble::fadeTo(double time) {
    if (args["onFadeOut"].isFunction()) args["onFadeOut"].call({});
    std::weak_ptr<InfoBubble> weak = std::static_pointer_cast<InfoBubble>(shared_from_this());
    platform::TransitionOptions t;
    t.time = time;
    t.onComplete = [weak](const platform::TweenablePtr&) {
        auto s = weak.lock();
        if (!s) return;
        // The empty handle is what lets a later `fadeOut` or tap start a new fade.
        s->fadeout.reset();
        // Faded out: it takes no more touches until it shows again.
        if (s->args["hideWhenFaded"] == Value(true))
            if (auto g = s->ui()) g->setVisible(false);
    };
    if (auto g = ui()) fadeout = platform::engine().transitions.to(g, {{"alpha", 0}}, std::move(t));
}

// With `stay` the bubble remains until something closes it, and a pending close timer is dropped.
void InfoBubble::fadeIn(bool stay) {
    auto ui = this->ui();
    if (!ui) return;
    ui->setVisible(true);
    // A second call during the fade-in leaves the running fade and its close timer as they are.
    if (fadein) return;
    std::weak_ptr<InfoBubble> weak = std::static_pointer_cast<InfoBubble>(shared_from_this());
    platform::TransitionOptions t;
    t.time = tuning("INFOBUBBLE_CLOSE_TRANSITION_TIME", 250);
    t.onComplete = [weak](const platform::TweenablePtr&) {
        if (auto s = weak.lock()) s->fadein.reset();
    };
    fadein = platform::engine().transitions.to(ui, {{"alpha", 1}}, std::move(t));
    cancelTimer();
    // The delay counts from the start of the fade-in: with 4000 and 250 ms the bubble is fully
    // shown for about 3750 ms.
    if (!stay)
        closetimer = platform::engine().timers.performWithDelay(tuning("INFOBUBBLE_AUTO_CLOSE_TIME", 4000), [weak](const Value&) {
            if (auto s = weak.lock()) {
                // Dropped first, since `fadeOut` would otherwise cancel the timer that is just
                // firing.
                s->closetimer.reset();
                s->fadeOut();
            }
        });
}

// Stops the timer and a fade-in before anything else, so neither works against the fade; when one
// is already running, the new time is ignored.
void InfoBubble::fadeOut(std::optional<double> time) {
    cancelTimer();
    cancelFadeIn();
    if (fadeout) return;
    fadeTo(time.value_or(tuning("INFOBUBBLE_CLOSE_TRANSITION_TIME", 250)));
}

// The handle is emptied as well, because a leftover one would make `fadeIn` return without showing
// the bubble.
void InfoBubble::cancelFadeIn() {
    if (fadein) platform::engine().transitions.cancel(fadein);
    fadein.reset();
}
// Likewise, a leftover handle here would block `fadeOut` and the fade after a tap.
void InfoBubble::cancelFadeOut() {
    if (fadeout) platform::engine().transitions.cancel(fadeout);
    fadeout.reset();
}
void InfoBubble::cancelTimer() {
    if (closetimer) platform::engine().timers.cancel(closetimer);
    closetimer.reset();
}

// Runs on each frame and takes its own listener away once the bubble's group is gone.
void InfoBubble::follow() {
    auto ui = this->ui();
    if (removed_ || !ui || ui->isRemoved()) {
        if (frameListener_) platform::runtime().removeEventListener(frameListener_);
        frameListener_ = 0;
        return;
    }
    // In front of everything while it shows: what is brought forward each frame stays behind it.
    if (inFront_ && ui->alpha() > 0 && ui->parent() && ui->parent()->child(ui->parent()->numChildren()) != ui) ui->toFront();
    double tx, ty;
    targetPoint(tx, ty);
    // Placing the tail creates a new touch rectangle, so it is done only when the target or the
    // bubble has moved; a change of size goes through `resize`.
    if (tx != lastTx_ || ty != lastTy_ || ui->x() != lastX_ || ui->y() != lastY_) updateTipPosition();
    lastTx_ = tx, lastTy_ = ty, lastX_ = ui->x(), lastY_ = ui->y();
}

// Reached from the group's finalize event and from `removeSelf`; the flag makes the second call do
// nothing.
void InfoBubble::cleanup() {
    if (removed_) return;
    removed_ = true;
    auto& list = tooltipList();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const std::weak_ptr<InfoBubble>& w) {
                                  auto s = w.lock();
                                  return !s || s.get() == this;
                              }),
               list.end());
    auto ui = this->ui();
    // Cancels the tweens on the group, so the fade handles below only need emptying.
    if (ui) platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(ui));
    cancelTimer();
    fadein.reset();
    fadeout.reset();
    if (frameListener_) platform::runtime().removeEventListener(frameListener_);
    frameListener_ = 0;
    // Ends the cycle in which the group holds the bubble. The finalize callback has its own hold,
    // so the object lasts until this function returns.
    if (ui) ui->userData().set(Value("_infobubble"), Value());
}

// Tells whether this very touch closed the bubble: same id, same point, less than 100 ms apart.
// Closed at 5000, a call with 5060 matches and one with 5100 does not; a nil id never matches.
bool InfoBubble::closedByTouch(const Value& id, double x, double y, double ms) const {
    return closeMs >= 0 && !id.isNil() && id == closeEventId && x == closeX && y == closeY && std::fabs(ms - closeMs) < 100;
}

InfoBubble::~InfoBubble() {
    if (frameListener_) platform::runtime().removeEventListener(frameListener_);
}

// Removing the group normally brings `cleanup` through finalize; the direct call covers a group
// that is already gone.
void InfoBubble::removeSelf() {
    if (auto ui = this->ui(); ui && !ui->isRemoved()) ui->removeSelf();
    cleanup();
}

const std::vector<std::weak_ptr<InfoBubble>>& InfoBubble::tooltips() { return tooltipList(); }

// Closes the tooltips that a new touch falls outside of. Those touched inside are skipped here and
// left to their own button.
void InfoBubble::onTouch(const Value& e) {
    if (e["phase"].str() != "began") return;
    double x = e["x"].toNumber(), y = e["y"].toNumber();
    auto list = tooltipList();  // a callback may open or close bubbles
    for (auto& w : list) {
        auto b = w.lock();
        if (!b || b->removed_ || b->args["keepvisibleontouch"] == Value(true)) continue;
        auto ui = b->ui();
        // Tooltips at alpha 0 are skipped too, so one that has already faded out gets no further
        // onHide call.
        if (!ui || ui->alpha() <= 0 || ui->contentBounds().contains(x, y)) continue;
        b->fadeOut();
        // The touch is recorded before onHide runs, so `closedByTouch` already answers for it
        // inside that callback.
        b->closeEventId = e["id"];
        b->closeX = x;
        b->closeY = y;
        b->closeMs = platform::engine().clock.platformMs();
        if (b->args["onHide"].isFunction()) b->args["onHide"].call({Value(std::static_pointer_cast<platform::Object>(b))});
    }
}

}  // namespace widgets
