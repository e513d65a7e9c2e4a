/*
 * Builds a menu once from a data description and from then on only animates it. create makes the
 * group, the scrim and the hidden items; open and close start transitions on them, plus a timer of
 * the same length that takes state from "opening" to "opened" or from "closing" to "closed". Item
 * releases and scrim touches act only in "opened", so a menu in motion cannot be activated. The
 * transitions all carry the menu's tag, which lets one call stop them when the menu turns round
 * halfway. The tag "supernavMain" also selects a variant whose items fade where they stand.
 */
#include "game/widgets/radialmenu.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/data/models/modelOwner.h"
#include "game/util/numbers.h"
#include "game/widgets/button.h"
#include "game/widgets/switch.h"
#include "platform/core/engine.h"
#include "platform/widgets/widget.h"

namespace widgets {

using platform::tbl;
using platform::Value;

namespace {

constexpr double kDegToRad = M_PI / 180.0;

using util::num;

platform::TweenablePtr tw(const platform::DisplayObjectPtr& o) { return std::static_pointer_cast<platform::Tweenable>(o); }

}  // namespace

// With angles 0 to 90, maxIndex 2 and radius 100, slot 1 lies at 45 degrees, about (70.7, -70.7):
// to the right and up, as y grows downwards. A maxIndex of 0 makes the step 0, which avoids
// dividing by zero.
std::pair<double, double> radialmenu::slotPosition(double start, double end, int maxIndex, int i, double radius) {
    double step = maxIndex > 0 ? (end - start) / maxIndex : 0;
    double a = (start + i * step) * kDegToRad;
    return {std::sin(a) * radius, -std::cos(a) * radius};
}

// The tuning value is in seconds while transitions and timers take milliseconds, so the fallback
// 0.25 gives 250. open and close use one result for both, which keeps state in step with the
// motion.
double radialmenu::transitionMs() const { return data::models::tuning("RADIALMENU_TRANSITION_SECONDS", 0.25) * 1000; }

// Runs in create and again early in each open, so the angles, radius and tag are those the
// description holds at that moment. Absent angles give a full circle; an absent radius leaves the
// slots at the origin.
void radialmenu::readDescription() {
    startAngle = num(description_.get("startAngle"), 0);
    endAngle = num(description_.get("endAngle"), 360);
    radius = num(description_.get("radius"), 0);
    Value t = description_.get("tag");
    tag = t.isString() ? t.str() : "radialmenu";
}

// Set-up happens here rather than in a constructor because makeItems calls shared_from_this, which
// needs a shared_ptr to own the menu already.
std::shared_ptr<radialmenu> radialmenu::create(const Value& description) {
    auto m = std::make_shared<radialmenu>();
    m->description_ = description;
    m->readDescription();
    // Made in the stage; the caller moves it where it belongs by inserting it there.
    m->group = platform::display::newGroup(nullptr);
    const auto& as = AS();
    m->scrim = platform::display::newRect(m->group, 0, 0, as.screen.width * 2, as.screen.height * 2);
    Value c = description.get("scrimColor");
    // The fill stays opaque and the object's alpha does the fading. The fourth value of scrimColor
    // is the alpha that open fades to; without it the scrim stays transparent but, being
    // hit-testable, still takes touches.
    m->scrim->setFillColor(num(c.get(1), 0), num(c.get(2), 0), num(c.get(3), 0), 1);
    m->scrim->setAlpha(0);
    m->scrim->setHitTestable(true);
    m->scrimTargetAlpha = num(c.get(4), 0);
    // Weak, because the menu owns the scrim and the scrim owns this listener: a strong pointer
    // would close the ring and the menu would never be freed.
    std::weak_ptr<radialmenu> weak = m;
    m->scrim->addEventListener("touch", [weak](const Value& e) -> Value {
        auto self = weak.lock();
        return self ? self->scrimTouch(e) : Value();
    });
    if (m->tag == "supernavMain") m->group->translate(0, -300);
    m->makeItems(description.get("children"));
    m->state = "closed";
    return m;
}

void radialmenu::makeItems(const Value& children) {
    std::map<std::string, platform::ImageSheetPtr> sheets;
    std::weak_ptr<radialmenu> weak = std::static_pointer_cast<radialmenu>(shared_from_this());
    int nextSlot = 0;
    bool anySlot = false;
    for (int n = 1; n <= static_cast<int>(children.length()); ++n) {
        Value d = children.get(n);
        Item it;
        it.id = d.get("id").isString() ? d.get("id").str() : "";
        it.type = d.get("type").isString() ? d.get("type").str() : "";
        Value sheetDesc = d.get("imagesheet");
        platform::ImageSheetPtr sheet;
        double cellW = 0, cellH = 0;
        if (sheetDesc.isTable() && it.type != "label") {
            std::string file = sheetDesc.get("filename").str();
            Value opts = sheetDesc.get("options");
            cellW = num(opts.get("width"), 0);
            cellH = num(opts.get("height"), 0);
            // Items naming the same file share one sheet, cut by the options of the first of them;
            // the cell size still comes from each item's own options.
            auto found = sheets.find(file);
            sheet = found != sheets.end() ? found->second : (sheets[file] = platform::display::newImageSheet(file, opts));
        }
        double x = 0, y = 0;
        // side and vertDir count whole cells from the origin: side -1 with cells 80 wide gives x =
        // -80. Without a sheet there is no cell size, so the offset stays 0. Only buttons are
        // placed by it.
        if (sheet && d.get("side").isNumber() && d.get("vertDir").isNumber()) {
            x = d.get("side").toNumber() * cellW;
            y = d.get("vertDir").toNumber() * cellH;
        }
        Value frames = d.get("frames");
        Value record = tbl({{"id", it.id}});
        Value onActivate = d.get("onActivate");
        Value fontColor = d.get("fontColor");
        Value labelAlign = d.get("labelAlign").isString() ? d.get("labelAlign") : Value("center");
        if (it.type == "button") {
            Value opts = tbl({{"id", it.id}, {"x", x}, {"y", y}, {"label", d.get("text")}, {"labelAlign", labelAlign},
                              {"font", d.get("font")}, {"fontSize", d.get("fontSize")}});
            if (sheet) {
                opts.set("sheet", Value(std::static_pointer_cast<platform::Object>(sheet)));
                opts.set("defaultFrame", frames.get(1));
                opts.set("overFrame", frames.get(2));
            }
            if (!fontColor.isNil()) opts.set("labelColor", tbl({{"default", fontColor}, {"over", fontColor}}));
            opts.set("onRelease", platform::fn([weak, onActivate](const platform::Args& a) -> Value {
                auto self = weak.lock();
                if (self && self->state == "opened" && onActivate.isFunction()) onActivate.call(a);
                return {};
            }));
            it.object = widgets::Button::create(opts);
        } else if (it.type == "switch") {
            Value opts = tbl({{"id", it.id}, {"x", 0}, {"y", 0}, {"style", "checkbox"}, {"label", d.get("text")},
                              {"labelAlign", labelAlign}, {"font", d.get("font")}, {"fontSize", d.get("fontSize")}});
            if (sheet) {
                opts.set("sheet", Value(std::static_pointer_cast<platform::Object>(sheet)));
                opts.set("frameOff", frames.get(1));
                // The disabled look borrows the off frame, so a switch disabled by the game looks
                // off even while it is on.
                opts.set("frameDisabled", frames.get(1));
                opts.set("frameOn", frames.get(2));
                opts.set("width", cellW);
                opts.set("height", cellH);
            }
            if (!fontColor.isNil()) opts.set("labelColor", fontColor);
            opts.set("onRelease", platform::fn([weak, onActivate](const platform::Args& a) -> Value {
                auto self = weak.lock();
                if (!self) return {};
                if (self->state == "opened") {
                    if (onActivate.isFunction()) onActivate.call(a);
                } else if (!a.empty()) {
                    // Not open: the switch keeps the state it had.
                    if (auto sw = a[0].get("target").as<platform::widgets::Switch>())
                        sw->setState(!a[0].get("isOn").truthy());
                }
                return {};
            }));
            it.object = widgets::Switch::create(opts);
        } else if (it.type == "label") {
            platform::TextOptions t;
            t.text = d.get("text").isString() ? d.get("text").str() : "";
            if (d.get("font").isString()) t.font = d.get("font").str();
            t.fontSize = num(d.get("fontSize"), t.fontSize);
            t.align = labelAlign.str();
            auto text = platform::display::newText(nullptr, t);
            if (text) {
                if (fontColor.isTable())
                    text->setFillColor(num(fontColor.get(1), 1), num(fontColor.get(2), 1), num(fontColor.get(3), 1));
            }
            it.object = text;
        }
        // An item that could not be made is dropped before a slot is handed out, so it leaves no
        // gap in the fan.
        if (!it.object) {
            Log::error("radialmenu: item {} of type \"{}\" could not be made", static_cast<double>(n), it.type);
            continue;
        }
        Value gid = d.get("groupid");
        if (!gid.isNil()) {
            std::string key = gid.describe();
            // The first item of a groupid takes a new slot and later ones reuse it: groupids "a",
            // none, "a" give slots 0, 1, 0 and a maxChildIndex of 1.
            auto g = groupIndexes.find(key);
            it.index = g != groupIndexes.end() ? g->second : (groupIndexes[key] = nextSlot++);
        } else {
            it.index = nextSlot++;
        }
        anySlot = true;
        maxChildIndex = std::max(maxChildIndex, it.index);
        // index and object go into the record before onInitialize runs, so the callback can
        // already use them.
        record.set("index", it.index);
        record.set("object", Value(std::static_pointer_cast<platform::Object>(it.object)));
        it.record = record;
        Value init = d.get("onInitialize");
        // Only an explicit false rejects the item; returning nothing keeps it. A rejected item's
        // slot is already counted, so with three ungrouped items and the second rejected, the
        // others stay at slots 0 and 2.
        if (init.isFunction() && init.call({record}) == Value(false)) {
            it.object->removeSelf();
            continue;
        }
        // Named by its id, so a tree dump or a script finds the button where it opens.
        if (it.object->name.empty()) it.object->name = it.id;
        // Set after onInitialize, so an alpha chosen there does not show before the first opening.
        it.object->setAlpha(0);
        it.onOpen = d.get("onOpen");
        it.onClose = d.get("onClose");
        group->insert(it.object);
        items.push_back(std::move(it));
    }
    if (!anySlot) maxChildIndex = 0;
}

// The first match wins when ids repeat, and items without an id are kept under "". The pointer
// goes into the items vector and dangles once that vector grows or is reordered.
radialmenu::Item* radialmenu::item(const std::string& id) {
    for (auto& it : items)
        if (it.id == id) return &it;
    return nullptr;
}

void radialmenu::open() {
    // "closing" is let through, so a menu can reopen halfway through its fold.
    if (state == "opening" || state == "opened") return;
    state = "opening";
    widgets::playSound("swoosh2");
    readDescription();
    auto& tr = platform::engine().transitions;
    // Stops a fold still running, which would otherwise pull against the new transitions.
    // Cancelling goes by tag, so menus that may move at the same time need different tags.
    tr.cancel(tag);
    double T = transitionMs();
    for (auto& it : items) {
        // Called before targetalpha is read, so the callback can set the alpha its item fades to
        // in this opening. Without one the item becomes fully opaque.
        if (it.onOpen.isFunction()) it.onOpen.call({it.record});
        double alpha = num(it.record.get("targetalpha"), 1);
        platform::TransitionOptions o;
        o.time = T;
        o.tag = tag;
        if (tag == "supernavMain") {
            tr.to(tw(it.object), {{"alpha", alpha}}, o);
        } else {
            auto [x, y] = slotPosition(startAngle, endAngle, maxChildIndex, it.index, radius);
            tr.to(tw(it.object), {{"x", x}, {"y", y}, {"alpha", alpha}}, o);
        }
    }
    std::weak_ptr<radialmenu> weak = std::static_pointer_cast<radialmenu>(shared_from_this());
    // Runs just after open has returned. Enabled widgets come to the front in item order, the last
    // ending on top; disabled ones and plain labels, which are no widgets, go to the back.
    orderTimer_ = platform::engine().timers.performWithDelay(1, [weak](const Value&) {
        auto self = weak.lock();
        if (!self) return;
        for (auto& it : self->items) {
            auto w = std::dynamic_pointer_cast<platform::widgets::Widget>(it.object);
            if (w && w->isEnabled())
                it.object->toFront();
            else
                it.object->toBack();
        }
    });
    platform::TransitionOptions so;
    so.time = T;
    so.tag = tag;
    tr.to(tw(scrim), {{"alpha", scrimTargetAlpha}}, so);
    // A timer left from an interrupted close must not outlive it. The state test in the callback
    // is a second guard: a late timer changes nothing unless the menu is still opening.
    if (stateTimer_) platform::engine().timers.cancel(stateTimer_);
    stateTimer_ = platform::engine().timers.performWithDelay(T, [weak](const Value&) {
        if (auto self = weak.lock(); self && self->state == "opening") self->state = "opened";
    });
}

// May interrupt an opening: called 100 ms into a 250 ms opening, it cancels the pending change to
// "opened", and state becomes "closed" at about 350 ms.
void radialmenu::close() {
    if (state == "closing" || state == "closed") return;
    state = "closing";
    widgets::playSound("swoosh3");
    auto& tr = platform::engine().transitions;
    tr.cancel(tag);
    double T = transitionMs();
    for (auto& it : items) {
        if (it.onClose.isFunction()) it.onClose.call({it.record});
        platform::TransitionOptions o;
        o.time = T;
        o.tag = tag;
        if (tag == "supernavMain")
            tr.to(tw(it.object), {{"alpha", 0}}, o);
        else
            tr.to(tw(it.object), {{"x", 0}, {"y", 0}, {"alpha", 0}}, o);
    }
    platform::TransitionOptions so;
    so.time = T;
    so.tag = tag;
    tr.to(tw(scrim), {{"alpha", 0}}, so);
    std::weak_ptr<radialmenu> weak = std::static_pointer_cast<radialmenu>(shared_from_this());
    if (stateTimer_) platform::engine().timers.cancel(stateTimer_);
    stateTimer_ = platform::engine().timers.performWithDelay(T, [weak](const Value&) {
        if (auto self = weak.lock(); self && self->state == "closing") self->state = "closed";
    });
}

Value radialmenu::scrimTouch(const Value& event) {
    if (event.get("phase").str() != "began" || state != "opened") return {};
    close();
    // Read after close has started the fade. A scrim that was showing answers true; one whose
    // target alpha is 0 answers false, although its touch has closed the menu.
    return scrim->isVisible() && scrim->alpha() > 0;
}

}  // namespace widgets
