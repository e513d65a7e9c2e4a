/*
 * Carries out the verbs that tutorial rules are written in: showing, moving and animating objects,
 * speaking, giving items, opening popups and steering other scripts. A rule reaches them through
 * the table from `verbs`, while `playSteps` turns a list of data steps into calls by resolving
 * paths and text keys first. A verb mostly checks its options at once and leaves the work to a
 * timer or transition made by the tutorial engine, so steps in a list don't wait for each other
 * and order comes from their delays. State that must outlast a verb, such as resting scales and
 * fade counts, is kept in the object's user data.
 */
#include "game/tutorial/tutorialactions.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ui/qvSpriteCommon.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonEnvEffects.h"
#include "game/addons/addonObjectTracking.h"
#include "game/addons/addonTutorial.h"
#include "game/comps/shelf/rewardicon.h"
#include "game/comps/weather/weatherVFX.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/environmentalEvents.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelUser.h"
#include "game/widgets/popups/base.h"
#include "game/shaders/tutorialEffects.h"
#include "game/tutorial/objectpaths.h"
#include "game/tutorial/tutorialmacros.h"
#include "game/tutorial/tutorialobjects.h"
#include "game/tutorial/tutorialrules.h"
#include "game/util/l10n.h"
#include "game/util/textBox.h"
#include "game/widgets/glowingcircle.h"
#include "game/widgets/infobubble.h"
#include "platform/core/engine.h"
#include "platform/core/seams.h"
#include "platform/display/display.h"
#include "platform/display/shown.h"
#include "platform/display/group.h"
#include "platform/display/sprite.h"
#include "platform/display/textobject.h"
#include "platform/native/device.h"

namespace tutorial::tutorialactions {

using platform::Value;
using platform::DisplayObjectPtr;

namespace {

// Fetched anew at each use, since delayed work may run after the context or its tutorial has gone.
// Callers must expect null.
std::shared_ptr<addons::addonTutorial> engine() {
    auto app = game::context();
    return app ? app->tutorial : nullptr;
}

// A missing or odd argument becomes an empty table, so a verb can read its options without checks
// and fall back to its defaults.
Value opts(const Value& o) { return o.isTable() ? o : platform::tbl(); }

// A verb missing what it needs logs why and ends the rule function that called it (the engine
// catches it); what was scheduled before stays scheduled.
[[noreturn]] void stop(const std::string& message) {
    Log::error("{}", message);
    throw VerbStopped(message);
}
// Rules give delay and time in seconds and transitions take milliseconds: a delay of 0.5 becomes
// 500, and an unset time becomes 300.
double delayMs(const Value& o) { return o["delay"].toNumber(0) * 1000; }
double timeMs(const Value& o) { return o["time"].toNumber(0.3) * 1000; }

// A string is taken as an object path and looked up now, when the verb is called, not when its
// delay ends.
Value resolved(const Value& v) { return v.isString() ? resolveObjectPath(v.str()) : v; }

// Accepts a path, a display object or something that wraps one. Null means there is nothing to act
// on, which most verbs take as a reason to do nothing.
DisplayObjectPtr objectOf(const Value& o) {
    const Value thing = resolved(o["object"]);
    if (auto d = displayOf(thing)) return d;
    if (auto s = thing.as<qvl1000::qvSpriteCommon>()) return s->ui;
    return nullptr;
}

// Runs fn when a rule timer of max(1, delay) ms fires.
void timed(const Value& o, const char* verb, std::function<void()> fn) {
    // Without an engine `fn` is dropped silently. It runs after the verb has returned, so callers
    // capture by value and never by reference to their locals.
    if (auto e = engine()) e->createTimer(delayMs(o), std::move(fn), std::string("action.") + verb + "()");
}

// With no engine there is no transition at all, so its start and end callbacks don't run either: a
// `show` then leaves the object as it was.
platform::TransitionHandle tween(const char* verb, const platform::TweenablePtr& target, platform::TweenProps props,
                                 platform::TransitionOptions t) {
    auto e = engine();
    return e ? e->createTransitionTo(target, std::move(props), std::move(t), std::string("action.") + verb + "()") : nullptr;
}

// A point from a display object's bounds centre or a table's x and y (each optional).
struct Where {
    std::optional<double> x, y;
};
Where whereOf(const Value& v) {
    Where w;
    if (auto d = displayOf(resolved(v))) {
        // The centre is in content coordinates: bounds from 100 to 180 give x = 140.
        const auto b = d->contentBounds();
        w.x = (b.xMin + b.xMax) / 2;
        w.y = (b.yMin + b.yMax) / 2;
    } else if (v.isTable()) {
        // An axis that isn't a number stays empty, which callers read as "leave this axis alone"
        // and not as 0.
        if (v["x"].isNumber()) w.x = v["x"].toNumber();
        if (v["y"].isNumber()) w.y = v["y"].toNumber();
    }
    return w;
}

// Takes an easing's name or a function called with time, duration, start and change. A function
// that returns no number yields the start value for that moment. Anything else gives an empty
// easing.
platform::EasingFn easingOf(const Value& e) {
    if (e.isString()) return platform::easingByName(e.str());
    if (e.isFunction()) {
        Value f = e;
        return [f](double t, double d, double b, double c) { return f.call({t, d, b, c}).toNumber(b); };
    }
    return nullptr;
}

// ---- Effects ----

void restingScale(const DisplayObjectPtr& o) {
    // Stored the first time only. An effect that begins while another has the object at 0.9 of its
    // scale must not take that for the resting scale, or the object would stay small afterwards.
    const Value& u = o->userData();
    if (u["xScaleDefault"].isNil()) u.set("xScaleDefault", o->xScale());
    if (u["yScaleDefault"].isNil()) u.set("yScaleDefault", o->yScale());
}
double restX(const DisplayObjectPtr& o) { return o->userData()["xScaleDefault"].toNumber(1); }
double restY(const DisplayObjectPtr& o) { return o->userData()["yScaleDefault"].toNumber(1); }

// Collects the objects that can carry a fill effect: groups are walked through, not added, so an
// empty group gives nothing.
void leaves(const DisplayObjectPtr& o, std::vector<DisplayObjectPtr>& out) {
    if (!o) return;
    if (o->isGroup()) {
        for (const auto& c : std::static_pointer_cast<platform::Group>(o)->children()) leaves(c, out);
    } else {
        out.push_back(o);
    }
}

// Gives every leaf the effect, raises its parameters to `up` and later brings them back to `down`,
// then takes the effect off. All three times are in milliseconds.
void applyFilter(const char* verb, const DisplayObjectPtr& object, const std::string& effect, const platform::TweenProps& up,
                 const platform::TweenProps& down, double d, double t, double D, const Value& color) {
    std::vector<DisplayObjectPtr> list;
    leaves(object, list);
    for (const auto& leaf : list) {
        // The mark goes on before the effect is known to exist; "reset" uses it to find the leaves
        // to clean.
        leaf->userData().set("effectApplied", true);
        auto fx = leaf->setFillEffect(effect);
        if (!fx) continue;
        // Starting values are written at once, so the effect is neutral during the delay and the
        // first tween rises from there.
        for (const auto& [k, v] : down) fx->params->set(k, v);
        if (color.isTable())
            leaf->setFillColor(color[1].toNumber(1), color[2].toNumber(1), color[3].toNumber(1), color[4].toNumber(1));
        platform::TransitionOptions a;
        a.delay = d;
        a.time = t;
        tween(verb, fx->params, up, a);
        platform::TransitionOptions b;
        // The way back is timed to end with the duration: with delay 0, time 300 and duration 2000
        // it starts at 1700 and ends at 2000. When the time is longer than the duration it starts
        // at the delay, never before.
        b.delay = std::max(d, d + D - t);
        b.time = t;
        std::weak_ptr<platform::DisplayObject> wl = leaf;
        const bool recolour = color.isTable();
        // A tinted leaf ends plain white; a tint it had before the effect is not restored. The
        // weak pointer lets a leaf removed meanwhile go.
        b.onComplete = [wl, recolour](const platform::TweenablePtr&) {
            if (auto l = wl.lock()) {
                l->setFillEffect(std::string());
                if (recolour) l->setFillColor(1, 1, 1, 1);
            }
        };
        tween(verb, fx->params, down, b);
    }
}

// Picks an animation by the effect's name. A missing name ends the rule, a missing object is
// passed over, and an unknown name changes nothing but the recorded resting scale.
void applyEffect(const Value& oIn) {
    const Value o = opts(oIn);
    if (!o["effect"].isString()) {
        stop("Must specify an effect to play");
    }
    auto obj = objectOf(o);
    if (!obj) return;
    // Must come before any tween is made, as the branches below return the object to this scale.
    restingScale(obj);
    const std::string effect = o["effect"].str();
    const double d = delayMs(o), t = timeMs(o), D = o["duration"].toNumber(2) * 1000;
    const char* verb = "applyEffect";
    if (effect == "bounce") {
        const double P = data::models::tuning("BUTTON_PRESS_TIME", 80), R = data::models::tuning("BUTTON_RELEASE_TIME", 400);
        // Here time and duration are milliseconds.
        const double T = o["time"].isNumber() ? o["time"].toNumber() : P + R;
        const double U = o["duration"].isNumber() ? o["duration"].toNumber() : P + R;
        // One bounce of length T is split between press and release in the ratio of the button
        // timings. With 80 and 400, a T of 960 gives a press of 160 and a release of 800.
        const double p = T * P / (P + R), r = T * R / (P + R);
        const double s = o["scale"].isNumber() ? o["scale"].toNumber() : data::models::tuning("BUTTON_TRANSITION_PRESSED_SCALE", 0.9);
        // Only whole bounces are played: a duration of 2000 with a T of 960 gives 2. A duration
        // shorter than one bounce still gives 1.
        const int n = static_cast<int>(std::floor(std::max(1.0, U / T)));
        // The press is measured from the scale at the time of the call, while the release below
        // goes to the recorded resting scale.
        const double sx = obj->xScale() * s, sy = obj->yScale() * s;
        for (int k = 0; k < n; ++k) {
            platform::TransitionOptions press;
            // All bounces are scheduled up front, one after the other. With a press of 80, a
            // release of 400 and no delay, the second press starts at 480 and its release at 560.
            press.delay = d + k * (p + r);
            press.time = p;
            tween(verb, obj, {{"xScale", sx}, {"yScale", sy}}, press);
            platform::TransitionOptions back;
            back.delay = d + k * (p + r) + p;
            back.time = r;
            // A release of no length counts as finished, which avoids dividing by zero.
            back.easingFn = [](double tt, double dd, double b, double c) { return b + c * bounceEase(dd > 0 ? tt / dd : 1); };
            tween(verb, obj, {{"xScale", restX(obj)}, {"yScale", restY(obj)}}, back);
        }
    } else if (effect == "brighten") {
        applyFilter(verb, obj, "filter.exposure", {{"exposure", o["brightness"].toNumber(0.5)}}, {{"exposure", 0}}, d, t, D, Value());
    } else if (effect == "enlarge") {
        // Grows from the resting scale, not the present one: at rest 0.5 the default factor gives
        // 0.6, however often the effect is repeated.
        const double s = o["scale"].toNumber(1.2);
        platform::TransitionOptions up;
        up.delay = d;
        up.time = t;
        tween(verb, obj, {{"xScale", restX(obj) * s}, {"yScale", restY(obj) * s}}, up);
        platform::TransitionOptions down;
        down.delay = std::max(d, d + D - t);
        down.time = t;
        tween(verb, obj, {{"xScale", restX(obj)}, {"yScale", restY(obj)}}, down);
    } else if (effect == "glow") {
        // The effect has to be defined before `applyFilter` asks for it by name.
        shaders::tutorialEffects::define();
        applyFilter(verb, obj, shaders::tutorialEffects::kGlow,
                    {{"width", o["width"].toNumber(64)}, {"exposure", o["brightness"].toNumber(0.5)}}, {{"width", 0}, {"exposure", 0}},
                    d, t, D, Value());
    } else if (effect == "outline") {
        shaders::tutorialEffects::define();
        // Without a colour the outline is opaque yellow. `applyFilter` reads the table from index
        // 1, as red, green, blue and alpha.
        const Value color = o["color"].isTable() ? o["color"] : platform::arr({1, 1, 0, 1});
        applyFilter(verb, obj, shaders::tutorialEffects::kOutline, {{"width", o["width"].toNumber(64)}}, {{"width", 0}}, d, t, D, color);
    } else if (effect == "pulse") {
        const double s = o["scale"].toNumber(1.2);
        platform::TransitionOptions pulse;
        pulse.delay = d;
        pulse.time = t;
        // A fractional count rounds up, so the pulse covers the whole duration.
        pulse.iterations = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(t > 0 ? D / t : 1)));
        // The triangle takes each round up and back down, so one iteration is a full pulse and
        // needs no second tween.
        pulse.easingFn = [](double tt, double dd, double b, double c) { return b + c * triangle(dd > 0 ? tt / dd : 1); };
        std::weak_ptr<platform::DisplayObject> w = obj;
        // Puts the exact resting scale back after each round and at the end, so no rounding or
        // missed last frame is left over.
        auto rest = [w](const platform::TweenablePtr&) {
            if (auto x = w.lock()) x->setScale(restX(x), restY(x));
        };
        pulse.onRepeat = rest;
        pulse.onComplete = rest;
        tween(verb, obj, {{"xScale", restX(obj) * s}, {"yScale", restY(obj) * s}}, pulse);
    } else if (effect == "reset") {
        // Fades the object's own effect out first. Effects on a group's leaves are not faded here;
        // they are taken off when the tween below ends.
        if (auto fx = obj->fillEffect(); fx && obj->userData()["effectApplied"].truthy()) {
            platform::TransitionOptions a;
            a.delay = d;
            a.time = t;
            tween(verb, fx->params, {{"width", 0}, {"exposure", 0}}, a);
        }
        platform::TransitionOptions back;
        back.delay = d;
        back.time = t;
        std::weak_ptr<platform::DisplayObject> w = obj;
        back.onComplete = [w](const platform::TweenablePtr&) {
            auto x = w.lock();
            if (!x) return;
            std::vector<DisplayObjectPtr> list;
            leaves(x, list);
            if (!x->isGroup()) list = {x};
            // Touches marked leaves only, so an effect or colour that did not come from a tutorial
            // verb survives. Clearing the mark makes a second reset pass them by.
            for (const auto& l : list)
                if (l->userData()["effectApplied"].truthy()) {
                    l->setFillEffect(std::string());
                    l->setFillColor(1, 1, 1, 1);
                    l->userData().set("effectApplied", Value());
                }
        };
        tween(verb, obj, {{"xScale", restX(obj)}, {"yScale", restY(obj)}}, back);
    }
}

// ---- Show, hide, move, size ----

// Each show and hide of an object counts its start on the object: a hide ends by making the object
// invisible only when no show began after it (two rules on one event: the first hides the bubble,
// the second speaks in it; the hide's later end must not take the new line away).
double fadeStarted(const DisplayObjectPtr& x) {
    const double n = x->userData()["_fadeStep"].toNumber(0) + 1;
    x->userData().set("_fadeStep", n);
    return n;
}

// A speech bubble placed where a long text would run off the screen is pulled back onto it
// (a margin from each edge); its tail is pointed again from the new place.
void keepBubbleOnScreen(platform::DisplayObject& x) {
    auto bubble = x.userData()["_infobubble"].as<widgets::InfoBubble>();
    if (!bubble) return;
    constexpr double kMargin = 8;
    const auto& sc = AS().screen;
    const auto b = bubble->bg ? bubble->bg->contentBounds() : x.contentBounds();  // the tail may reach past
    // Written as a negation so that a size that is not a number also stops here.
    if (!(b.width() > 0) || !(b.height() > 0)) return;
    // How far to move a span so that it fits between min and max. With limits 8 and 312, a span
    // from -20 to 250 moves by 28 and one from 100 to 330 by -18. A span too long for the space is
    // lined up with min, so the beginning of the text is what stays visible.
    auto shift = [](double lo, double hi, double min, double max) {
        if (hi - lo > max - min) return min - lo;
        return lo < min ? min - lo : hi > max ? max - hi : 0.0;
    };
    const double dx = shift(b.xMin, b.xMax, sc.left + kMargin, sc.right - kMargin);
    const double dy = shift(b.yMin, b.yMax, sc.top + kMargin, sc.bottom - kMargin);
    if (dx == 0 && dy == 0) return;
    x.translate(dx, dy);
    bubble->updateTipPosition();
}

// The shop-keeper's bubble stands clear of what the player may tap or read: from its place it
// moves to the nearest clear one, its text laid out at its own width or, each point costing a
// point of the way, wider (up to 640) or narrower (down to 0.6 of it), in steps of 30. Where no
// place is clear of it all (a long language's four lines over the nursery's baskets), its words
// are set smaller, in steps down to 0.7 of their size; then, at each size, a place clear of what
// the player taps may lie over words. Where the scene marks what its hints are about (the
// backyard's creatures), it falls back as the meters' tooltip does: clear of those and of the
// controls, it may lie over words; else clear of those alone, over a control (the tutorial's layer
// is drawn in front of the scene, so no control stands over its words). Where none is, it stays.
void keepBubbleClear(platform::DisplayObject& x, std::vector<platform::Bounds> avoid = {}) {
    auto bubble = x.userData()["_infobubble"].as<widgets::InfoBubble>();
    auto objects = tutorialobjects::load();
    if (!bubble || !bubble->text || !objects) return;
    constexpr double kMargin = 8;
    const auto& sc = AS().screen;
    const auto screen = platform::Bounds::box(sc.left, sc.top, sc.right, sc.bottom);
    auto stage = platform::display::stage();
    // What it never covers: the boxes asked, the scene's subjects, and the shop-keeper below.
    std::vector<platform::Bounds> subjects = std::move(avoid);
    std::vector<platform::Bounds> marked;
    // Kept apart in `marked` as well as added to `subjects`, because whether the scene marks
    // anything decides about the last pass below.
    widgets::InfoBubble::hintSubjects(*stage, screen, marked);
    subjects.insert(subjects.end(), marked.begin(), marked.end());
    // He himself: his figure, whose square picture holds the bust in its lower middle, down to the
    // screen's bottom, and the cloud he stands on once it stands (the puffs of his entrance pass).
    if (objects->zaru && objects->zaru->group)
        for (const auto& part : objects->zaru->group->children()) {
            if (!part->isVisible() || part->alpha() <= 0.01) continue;
            if (!part->isGroup()) {
                const auto b = part->contentBounds();
                // Cuts the picture's box down to the bust. A picture 200 by 200 at x 100 and y 400
                // blocks x from 150 to 250 and y from 470 down to the screen's bottom.
                subjects.push_back(platform::Bounds::box(b.xMin + b.width() / 4, b.yMin + b.height() * 0.35,
                                                         b.xMax - b.width() / 4, sc.bottom));
                continue;
            }
            for (const auto& cloud : std::static_pointer_cast<platform::Group>(part)->children())
                if (cloud->isVisible() && cloud->alpha() >= 0.99) subjects.push_back(cloud->contentBounds());
        }
    // What the hint points at with its ring and finger: words under the ring read as its subject.
    // The ring at rest (its pulse grows past it as it fades); shown but maybe still fading in.
    const auto ring = objects->glowingCircle ? objects->glowingCircle->group : nullptr;
    // A pointer that is missing or hidden becomes null in this list and is skipped.
    for (const platform::DisplayObjectPtr& pointer :
         {ring && ring->isVisible() && objects->glowingCircle->path ? platform::DisplayObjectPtr(objects->glowingCircle->path) : nullptr,
          objects->gesture && objects->gesture->isVisible() ? platform::DisplayObjectPtr(objects->gesture) : nullptr})
        if (pointer) subjects.push_back(pointer->contentBounds());
    // What the player taps or reads, the tutorial's own layer left out; and what the player taps.
    std::vector<platform::Bounds> all, taps;
    // Two lists: `all` holds what is tapped or read, `taps` leaves the words out. Both get the
    // subjects, so the weaker list still protects those.
    widgets::InfoBubble::thingsToKeepOff(*stage, objects->group.get(), screen, all);
    all.insert(all.end(), subjects.begin(), subjects.end());
    widgets::InfoBubble::thingsToKeepOff(*stage, objects->group.get(), screen, taps, false);
    taps.insert(taps.end(), subjects.begin(), subjects.end());
    const double w = bubble->text->args["width"].toNumber(0);
    // Without a set width there is nothing to lay out anew, and the bubble stays where it is.
    if (!(w > 0)) return;
    std::vector<double> widths{w};
    // Widths are ordered by their distance from the bubble's own. For 400 the list runs 400, 430,
    // 370, 460, 340 and so on; the narrow side ends at 250, as the limit is 240, and the wide side
    // goes on alone to 640.
    for (double step = 30; w + step <= 640 || w - step >= 0.6 * w; step += 30) {
        if (w + step <= 640) widths.push_back(w + step);
        if (w - step >= 0.6 * w) widths.push_back(w - step);
    }
    const auto area = platform::Bounds::box(sc.left + kMargin, sc.top + kMargin, sc.right - kMargin, sc.bottom - kMargin);
    const Value own = bubble->text->args["fontSize"];
    const double size = own.toNumber(30);
    auto setSize = [&bubble, w](const Value& fontSize) {
        // The text itself is unchanged, so `relayout` asks for a new layout. The other styling is
        // passed along so that trying a size does not lose it.
        Value o = platform::tbl({{"text", Value(bubble->text->text)}, {"width", w}, {"relayout", true}});
        for (const char* k : {"fonts", "fontColor", "strokeWidth", "strokeColor", "align"})
            if (!bubble->text->args[k].isNil()) o.set(Value(k), bubble->text->args[k]);
        // A bubble that had no font size of its own gets none here either, which is how the last
        // call puts it back.
        if (!fontSize.isNil()) o.set(Value("fontSize"), fontSize);
        bubble->setText(o);
    };
    std::vector<const std::vector<platform::Bounds>*> passes{&all, &taps};
    if (!marked.empty()) passes.push_back(&subjects);
    for (const auto* keepOff : passes)
        for (double share : {1.0, 0.9, 0.8, 0.7}) {
            if (share < 1) setSize(Value(std::round(size * share)));
            // Success returns at once and keeps both the place and the reduced size.
            if (bubble->standClear(*keepOff, area, widths)) return;
            if (share < 1) setSize(own);
        }
}

// Fades an object in, placing it first if a position is given: a display object to stand on and
// follow, or a table of coordinates. Placing waits for the transition's start, so a target that
// moves during the delay is met where it is then.
void show(const Value& oIn) {
    const Value o = opts(oIn);
    auto obj = objectOf(o);
    if (!obj) return;
    const Value position = resolved(o["position"]);
    const Value offset = o["offset"];
    std::weak_ptr<platform::DisplayObject> w = obj;
    platform::TransitionOptions t;
    t.delay = delayMs(o);
    t.time = timeMs(o);
    const bool standClear = o["standClear"].truthy();
    t.onStart = [w, position, offset, standClear](const platform::TweenablePtr&) {
        auto x = w.lock();
        if (!x) return;
        // Counted when the fade begins and not when the verb is called, so that the numbers follow
        // the order in which fades really start.
        fadeStarted(x);
        x->setVisible(true);
        x->setAlpha(0);
        const double ox = offset["x"].toNumber(0), oy = offset["y"].toNumber(0);
        if (auto target = displayOf(position)) {
            const auto b = target->contentBounds();
            // The target's centre is in content coordinates, but the object is placed within its
            // parent, so the point is converted first.
            auto parent = x->parent();
            const auto p = parent ? parent->contentToLocal((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2)
                                  : platform::Point{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
            x->setPosition(p.x, p.y);
            if (auto app = game::context(); app && app->tracking)
                app->tracking->add(addons::addonObjectTracking::Entry{x, target, {"x", "y", "alpha"}, platform::tbl({{"x", ox}, {"y", oy}})});
        } else if (position.isTable()) {
            if (position["x"].isNumber()) x->setX(position["x"].toNumber());
            if (position["y"].isNumber()) x->setY(position["y"].toNumber());
        }
        // Applied after either kind of position. With no position it moves the object from where
        // it stands.
        x->translate(ox, oy);
        // Has to follow the final placing, since it measures the bubble's bounds. Standing clear
        // comes last, as it searches from the corrected place.
        keepBubbleOnScreen(*x);
        if (standClear) keepBubbleClear(*x);
    };
    t.onComplete = [w](const platform::TweenablePtr&) {
        auto x = w.lock();
        if (!x) return;
        x->setAlpha(1);
        // Notes that the fade count now current has been seen to its end. A `hide` that finishes
        // later compares the two to tell a completed show from one still running.
        x->userData().set("_fadeDone", x->userData()["_fadeStep"]);
    };
    tween("show", obj, {{"alpha", 1}}, t);
}

void hide(const Value& oIn) {
    const Value o = opts(oIn);
    auto obj = objectOf(o);
    if (!obj) return;
    std::weak_ptr<platform::DisplayObject> w = obj;
    platform::TransitionOptions t;
    t.delay = delayMs(o);
    t.time = timeMs(o);
    // Filled in when the fade starts and read when it ends, hence shared by both callbacks.
    auto step = std::make_shared<double>(0);
    t.onStart = [w, step](const platform::TweenablePtr&) {
        if (auto x = w.lock()) *step = fadeStarted(x);
    };
    t.onComplete = [w, step](const platform::TweenablePtr&) {
        auto x = w.lock();
        if (!x) return;
        // For example, this hide counted 2 and a show then counted 3: the numbers differ, so the
        // object must stay. If that show is done, its alpha is set to 1 again, because this tween
        // has been lowering it; if not, its own tween finishes the job.
        if (x->userData()["_fadeStep"].toNumber(0) != *step) {
            // Shown again meanwhile: the show's end stands, whichever of the two ended last.
            if (x->userData()["_fadeDone"] == x->userData()["_fadeStep"]) x->setAlpha(1);
            return;
        }
        // `show` has the tracker follow alpha as well as position, so tracking ends before the
        // alpha is set to 0.
        if (auto app = game::context(); app && app->tracking) app->tracking->remove(x);
        x->setAlpha(0);
        // A faded object takes no touches: a speech bubble's button would swallow the taps of the
        // scene under it (the room bar under the first care's lines, the hub's welcome over the
        // house browser's buttons). Showing it again shows it.
        x->setVisible(false);
    };
    tween("hide", obj, {{"alpha", 0}}, t);
}

// Tweens an object to another object's centre or to given coordinates, with one easing for both
// axes or one for each.
void move(const Value& oIn) {
    const Value o = opts(oIn);
    auto obj = objectOf(o);
    if (!obj) return;
    Where to = whereOf(o["target"]);
    const Value offset = o["offset"];
    // The offset adds to a target and does not replace one: a target of x 100 with an offset of 10
    // and 20 moves x to 110 and leaves y alone.
    if (to.x) *to.x += offset["x"].toNumber(0);
    if (to.y) *to.y += offset["y"].toNumber(0);
    const Value tr = o["transition"];
    auto ex = easingOf(tr.isTable() ? tr["x"] : tr), ey = easingOf(tr.isTable() ? tr["y"] : tr);
    const bool same = !tr.isTable() || tr["x"] == tr["y"];
    platform::TransitionOptions t;
    t.delay = delayMs(o);
    t.time = timeMs(o);
    // One tween is enough when both axes share an easing. Different easings need a tween for each
    // axis, as a transition carries a single easing.
    if (same) {
        t.easingFn = ex;
        platform::TweenProps props;
        if (to.x) props.push_back({"x", *to.x});
        if (to.y) props.push_back({"y", *to.y});
        tween("move", obj, props, t);
        return;
    }
    if (to.x) {
        auto tx = t;
        tx.easingFn = ex;
        tween("move", obj, {{"x", *to.x}}, tx);
    }
    if (to.y) {
        auto ty = t;
        ty.easingFn = ey;
        tween("move", obj, {{"y", *to.y}}, ty);
    }
}

// Scales an object to a wanted size, taken from another object or from a width and height. Unlike
// `show` or `move`, it ends the rule when the object is missing.
void setSize(const Value& oIn) {
    const Value o = opts(oIn);
    auto obj = objectOf(o);
    if (!obj) {
        stop("Must specify an object to set the size of");
    }
    Value size = resolved(o["size"]);
    std::optional<double> w, h;
    if (auto d = displayOf(size)) {
        w = d->contentWidth();
        h = d->contentHeight();
    } else if (size.isTable()) {
        if (size["width"].isNumber()) w = size["width"].toNumber();
        if (size["height"].isNumber()) h = size["height"].toNumber();
    }
    if (!w && !h) {
        stop("Must specify a size to set the object to");
    }
    const double ow = obj->width(), oh = obj->height();
    // The sizes below are divided by these, so an object without an extent is left alone.
    if (!(ow > 0) || !(oh > 0)) return;
    // The width leads when both are given. An object of 200 by 100 sized to width 50 gets height
    // 25, so both scales become 0.25.
    if (o["retainAspectRatio"].truthy()) {
        if (w) {
            h = oh * *w / ow;
        } else {
            w = ow * *h / oh;
        }
    }
    const Value tr = o["transition"];
    auto ew = easingOf(tr.isTable() ? tr["width"] : tr), eh = easingOf(tr.isTable() ? tr["height"] : tr);
    platform::TransitionOptions t;
    t.delay = delayMs(o);
    t.time = timeMs(o);
    if (!tr.isTable() || tr["width"] == tr["height"]) {
        t.easingFn = ew;
        platform::TweenProps props;
        if (w) props.push_back({"xScale", *w / ow});
        if (h) props.push_back({"yScale", *h / oh});
        tween("setSize", obj, props, t);
        return;
    }
    if (w) {
        auto a = t;
        a.easingFn = ew;
        tween("setSize", obj, {{"xScale", *w / ow}}, a);
    }
    if (h) {
        auto b = t;
        b.easingFn = eh;
        tween("setSize", obj, {{"yScale", *h / oh}}, b);
    }
}

// Turns an object over, vertically for flip and horizontally for mirror, by negating its scale on
// that axis.
void flipOrMirror(const Value& oIn, bool flip) {
    const Value o = opts(oIn);
    auto obj = objectOf(o);
    if (!obj) return;
    auto act = [obj, flip] {
        const char* key = flip ? "yScaleDefault" : "xScaleDefault";
        const Value& u = obj->userData();
        const double rest = u[key].isNil() ? (flip ? obj->yScale() : obj->xScale()) : u[key].toNumber();
        // The recorded resting scale is turned over too. Otherwise the next bounce or pulse would
        // bring the object back to the unflipped scale. With nothing recorded, the present scale
        // is used.
        u.set(key, -rest);
        if (flip) {
            obj->setYScale(-obj->yScale());
        } else {
            obj->setXScale(-obj->xScale());
        }
    };
    // Without a delay it happens inside the call, where a timer would wait at least 1 ms and show
    // the object the wrong way round first.
    if (o["delay"].toNumber(0) == 0) {
        act();
    } else {
        timed(o, flip ? "flip" : "mirror", act);
    }
}

// ---- Texts ----

// A shown speech bubble stands clear of words floating over it (start to end): it moves to a
// clear place, or where there is none it waits out of sight while they float, and shows again
// unless a show or hide of its own came meanwhile.
void stepAsideFor(const platform::DisplayObject& words, double dx, double dy, double ms) {
    auto objects = tutorialobjects::load();
    if (!objects) return;
    const platform::Bounds at = words.contentBounds();
    // Only the boxes at the start and at the end count, not the path between them.
    const std::vector<platform::Bounds> over{at, platform::Bounds::box(at.xMin + dx, at.yMin + dy, at.xMax + dx, at.yMax + dy)};
    for (const auto& b : {objects->zaruBubble, objects->infoBubble}) {
        auto ui = b ? b->ui() : nullptr;
        if (!ui || !ui->isVisible() || ui->alpha() <= 0.01) continue;
        keepBubbleClear(*ui, over);
        // Measured again because the bubble may just have moved. The background is used without
        // the tail, which may overlap the words.
        const platform::Bounds box = b->bg ? b->bg->contentBounds() : ui->contentBounds();
        if (std::none_of(over.begin(), over.end(), [&](const platform::Bounds& w) { return tutorialmacros::meet(box, w); })) continue;
        const Value step = ui->userData()["_fadeStep"];
        ui->setVisible(false);
        std::weak_ptr<platform::DisplayObject> wb = ui;
        // The count taken above is compared again when the time is up. If a show or hide began
        // meanwhile it has changed, and visibility is left to that one.
        platform::engine().timers.performWithDelay(std::max(1.0, ms), [wb, step](const Value&) {
            if (auto u = wb.lock(); u && u->userData()["_fadeStep"] == step) u->setVisible(true);
        });
    }
}

// Lets a text drift from one place to another while it fades out, using a text box borrowed from
// the engine and given back at the end.
void floatingText(const Value& oIn) {
    const Value o = opts(oIn);
    if (o["text"].isNil()) {
        stop("Must specify text to float.");
    }
    auto e = engine();
    if (!e) return;
    auto text = e->acquireTextbox(o);
    if (!text) return;
    const Where from = whereOf(o["position"]);
    const Where to = whereOf(o["target"]);
    // An axis without a position starts where the borrowed box already is.
    const double sx = from.x.value_or(text->x()), sy = from.y.value_or(text->y());
    // At its start point already, hidden: the tweens take their first values when their delay ends,
    // before their start puts it there, and a pooled text would fly in from where it last stopped.
    text->setPosition(sx, sy);
    text->setAlpha(1);
    std::weak_ptr<platform::TextObject> wt = text;
    std::weak_ptr<addons::addonTutorial> we = e;
    // The way the text will travel: from 100, 200 with only a target y of 150, it is 0 and -50.
    // `stepAsideFor` uses it to find the end box.
    const double ex0 = to.x.value_or(sx) - sx, ey0 = to.y.value_or(sy) - sy;
    const double lasts = timeMs(o);
    auto start = [wt, sx, sy, ex0, ey0, lasts](const platform::TweenablePtr&) {
        auto t = wt.lock();
        if (!t) return;
        t->setPosition(sx, sy);
        t->setAlpha(1);
        t->setVisible(true);
        stepAsideFor(*t, ex0, ey0, lasts);
    };
    // Both may be gone by the end of the tween; the box is released only if it and the engine
    // still exist.
    auto done = [wt, we](const platform::TweenablePtr&) {
        auto t = wt.lock();
        auto en = we.lock();
        if (t && en) en->releaseTextbox(t);
    };
    const Value tr = o["transition"];
    auto ex = easingOf(tr.isTable() ? tr["x"] : tr), ey = easingOf(tr.isTable() ? tr["y"] : tr);
    platform::TransitionOptions t;
    t.delay = delayMs(o);
    t.time = timeMs(o);
    if (!tr.isTable() || tr["x"] == tr["y"]) {
        t.easingFn = ex;
        t.onStart = start;
        t.onComplete = done;
        platform::TweenProps props;
        if (to.x) props.push_back({"x", *to.x});
        if (to.y) props.push_back({"y", *to.y});
        props.push_back({"alpha", 0});
        tween("floatingText", text, props, t);
        return;
    }
    if (to.x) {
        auto a = t;
        a.easingFn = ex;
        tween("floatingText", text, {{"x", *to.x}}, a);
    }
    if (to.y) {
        auto b = t;
        b.easingFn = ey;
        tween("floatingText", text, {{"y", *to.y}}, b);
    }
    // With separate tweens, only the fade carries the callbacks. It is made in every case, and
    // giving them to the axis tweens as well would release the box more than once.
    t.onStart = start;
    t.onComplete = done;
    tween("floatingText", text, {{"alpha", 0}}, t);
}

// Changes the words of a speech bubble or a plain text object after the delay. Other kinds of
// object are ignored, and a missing text clears the words.
void setText(const Value& oIn) {
    const Value o = opts(oIn);
    const Value thing = resolved(o["object"]);
    if (thing.isNil()) return;
    timed(o, "setText", [thing, o] {
        const Value text = o["text"].isNil() ? Value("") : o["text"];
        if (auto b = thing.as<widgets::InfoBubble>()) {
            // Works on a copy, so the caller's options stay as they were, and drops the object,
            // which is the bubble itself.
            Value copy(o.table()->shallowCopy());
            copy.set("object", Value());
            // The rule asks for its width: the same words said before at another width (the basket
            // hint, first in a high bubble) are laid out again.
            if (b->text && o["width"].isNumber() && o["width"] != b->text->args["width"]) copy.set("relayout", true);
            b->setText(copy);
            // A longer text may reach past the screen from where the bubble stands.
            if (auto ui = b->ui(); ui && ui->isVisible()) keepBubbleOnScreen(*ui);
            return;
        }
        auto d = displayOf(thing);
        auto t = std::dynamic_pointer_cast<platform::TextObject>(d);
        if (t) {
            t->setText(text.toString());
            if (o["fontSize"].isNumber()) t->setSize(o["fontSize"].toNumber());
        }
    });
}

// ---- Others ----

void setSequence(const Value& oIn) {
    // Starts a named animation on the shop-keeper or on a sprite. An object that is absent is
    // passed over, while one that is present but can't play sequences ends the rule.
    const Value o = opts(oIn);
    const Value thing = resolved(o["object"]);
    auto zaru = thing.as<Zaru>();
    auto sprite = std::dynamic_pointer_cast<platform::SpriteObject>(displayOf(thing));
    if (thing.isNil()) return;
    if (!zaru && !sprite) {
        stop("Object must support setSequence function");
    }
    if (!o["sequence"].isString()) {
        stop("Must specify a sequence for the object");
    }
    const std::string seq = o["sequence"].str();
    // The pointers are strong, so the object exists until the timer has fired.
    timed(o, "setSequence", [zaru, sprite, seq] {
        if (zaru) {
            zaru->setSequence(seq);
            zaru->play();
        } else if (sprite) {
            sprite->setSequence(seq);
            sprite->play();
        }
    });
}

void setTipTarget(const Value& oIn) {
    const Value o = opts(oIn);
    const Value thing = resolved(o["object"]);
    if (thing.isNil()) return;
    auto bubble = thing.as<widgets::InfoBubble>();
    if (!bubble) {
        stop("Object must support setTipTarget function");
    }
    // The target is looked up now, but the bubble is pointed at it only after the delay. A target
    // not found leaves the tail as it is.
    const Value target = resolved(o["target"]);
    if (target.isNil()) return;
    timed(o, "setTipTarget", [bubble, target] { bubble->setTipTarget(target); });
}

void createItem(const Value& oIn) {
    const Value o = opts(oIn);
    if (o["item"].isNil()) {
        stop("Must specify an item to create");
    }
    const Value item = o["item"];
    timed(o, "createItem", [item] {
        // Loaded when the timer fires and not before, so the icon goes into the set of objects in
        // use at that moment.
        auto set = tutorialobjects::load();
        if (!set || !set->item) return;
        const Value& u = set->item->userData();
        // The holder shows one icon at a time; the old one is destroyed before its reference is
        // overwritten.
        if (auto old = u["_icon"].as<comps::rewardicon>()) old->destroy();
        auto icon = comps::rewardicon::create(platform::tbl({{"parent", valueOf(set->item)}, {"item", item}, {"background", false}}));
        u.set("_icon", icon ? Value(std::static_pointer_cast<platform::Object>(icon)) : Value());
        // Left hidden on purpose of order: creating the item and showing it are separate verbs, so
        // a `show` must follow.
        set->item->setVisible(false);
    });
}

void giveItem(const Value& oIn) {
    const Value o = opts(oIn);
    if (o["item"].isNil()) {
        stop("Must specify an item to give to the user");
    }
    auto app = game::context();
    // The user is picked at the call, so after a delay the gift still goes to whoever was playing
    // when the rule ran.
    auto user = app && app->manager ? app->manager->currentuser : nullptr;
    Value reward(o.table()->shallowCopy());
    // A quantity of 0 or less, or none, becomes 1; a larger one is kept. It is set on a copy, so
    // the rule's own options don't change.
    reward.set("quantity", std::max(1.0, o["quantity"].toNumber(1)));
    timed(o, "giveItem", [user, reward] {
        if (!user) return;
        user->giveItems(platform::arr({reward}));
        user->save(true);
    });
}

// Turns an egg's actor towards an object. Without an egg in the options the session's current egg
// is used, looked up when the timer fires.
void lookAt(const Value& oIn) {
    const Value o = opts(oIn);
    const Value eggV = o["egg"];
    const Value target = resolved(o["target"]);
    timed(o, "lookAt", [eggV, target] {
        auto egg = eggV.as<data::models::modelEgg>();
        if (!egg)
            if (auto app = game::context()) egg = app->session["egg"].as<data::models::modelEgg>();
        if (!egg) return;
        auto actor = egg->getActor();
        if (!actor) return;
        if (auto d = displayOf(target)) {
            // Passes the object's origin as a fixed point, measured once; the gaze does not follow
            // if the object moves later. Without a display object the tracking is cleared.
            const auto p = d->localToContent(0, 0);
            actor->trackTarget(platform::tbl({{"x", p.x}, {"y", p.y}}));
        } else {
            actor->trackTarget(Value());
        }
    });
}

// Opens a popup from a template and wires its ok, cancel and next buttons. The presses are
// reported as "evtButtonPressed" events, which other rules can wait for.
void openPopup(const Value& oIn) {
    const Value o = opts(oIn);
    const Value closeOnRelease = o["closeOnRelease"];
    // What a button's release returns: true when `closeOnRelease` is unset, otherwise the value
    // given.
    const Value answer = closeOnRelease.isNil() ? Value(true) : closeOnRelease;
    auto pressed = [](const char* type) { platform::runtime().dispatchEvent(platform::tbl({{"name", "evtButtonPressed"}, {"type", type}})); };
    const Value viewToOpen = o["viewToOpen"], page = o["pageToOpen"];
    // After a page opened with closeOnRelease unset, ok and cancel only keep the popup open.
    auto kept = std::make_shared<bool>(false);
    Value okFn = platform::fn([pressed, viewToOpen, page, closeOnRelease, answer, kept](const platform::Args&) -> Value {
        if (*kept) return false;
        pressed("Ok");
        if (viewToOpen.isString()) {
            const std::string view = "views." + viewToOpen.str();
            if (auto app = game::context())
                app->showLoad([view] {
                    if (auto a = game::context()) a->gotoView(view);
                });
        }
        if (page.isString()) {
            platform::native::device().openURL(page.str());
            // Holds for an unset `closeOnRelease` as well as for false, so here unset means stay
            // open although the usual answer would be true. Later presses of ok and cancel then
            // send no event.
            if (!closeOnRelease.truthy()) {
                *kept = true;
                return false;
            }
        }
        return answer;
    });
    Value cancelFn = platform::fn([pressed, answer, kept](const platform::Args&) -> Value {
        if (*kept) return false;
        pressed("Cancel");
        return answer;
    });
    Value nextFn = platform::fn([pressed, answer](const platform::Args&) -> Value {
        pressed("Next");
        return answer;
    });
    const std::string templ = o["template"].toString("Ok");
    Value args = platform::tbl({{"title", platform::tbl({{"text", o["title"].toString("")}})},
                                {"body", platform::tbl({{"text", o["body"].toString("")}})},
                                {"icon", platform::tbl({{"filename", o["icon"].toString("")}})},
                                {"id", o["id"]},
                                {"buttons", platform::tbl({{"ok", platform::tbl({{"onRelease", okFn}})},
                                                           {"cancel", platform::tbl({{"onRelease", cancelFn}})},
                                                           {"next", platform::tbl({{"onRelease", nextFn}})}})}});
    // Only `buttons`: an entry at the top would build a second, stray button where the template has none.
    timed(o, "openPopup", [templ, args] {
        // A template that can't be opened falls back to the plain "Ok" one with the same texts and
        // buttons.
        if (!popups::openTemplate(templ, args)) popups::openTemplate("Ok", args);
    });
}

void playSound(const Value& oIn) {
    const Value o = opts(oIn);
    if (!o["sound"].isString()) {
        stop("Must specify a sound to be played");
    }
    const std::string sound = o["sound"].str();
    // Loaded ahead, at the call, so that the delayed playback does not have to wait for loading.
    if (auto audio = addons::addonAudio::service()) audio->loadSound(sound);
    timed(o, "playSound", [sound] { addons::playSound(sound); });
}

// Serves four verbs that differ only in the engine method they call. "cancel" and "reset" name an
// event and must have one; the script verbs name a script and pass an empty name when it is
// missing.
void byName(const Value& oIn, const char* verb) {
    const Value o = opts(oIn);
    const std::string v = verb;
    if ((v == "cancel" || v == "reset") && !o["event"].isString()) {
        stop("Must specify an event to cancel");
    }
    const std::string name = o[(v == "cancel" || v == "reset") ? "event" : "script"].toString("");
    timed(o, verb, [v, name] {
        auto e = engine();
        if (!e) return;
        if (v == "cancel") e->cancel(name);
        if (v == "reset") e->reset(name);
        if (v == "resumeScript") e->resumeScript(name);
        if (v == "completeScript") e->completeScript(name);
    });
}

}  // namespace

// Easing for a bounce's release, from 0 at the start to 1 at the end with swings past the goal
// between. At 0.2 it gives about 1.95, so a release from 0.9 to 1 briefly reaches 1.095; at 0.5 it
// gives 0.8125.
double bounceEase(double u) {
    u = std::clamp(u, 0.0, 1.0);
    return (((76 * u - 245) * u + 290) * u - 150) * u * u + 30 * u;
}

// Rises to 1 at the middle and falls back: 0.25 gives 0.5, 0.5 gives 1, 0.75 gives 0.5 and 1 gives
// 0. Ending at 0 is what returns a pulse to its start.
double triangle(double u) {
    u = std::clamp(u, 0.0, 1.0);
    return u < 0.5 ? 2 * u : 2 * (1 - u);
}

// Builds the table of verbs on the first call and hands out that same table afterwards, so a
// change made to it is seen by every caller.
Value verbs() {
    static Value table;
    if (table.isTable()) return table;
    // Adapts a verb to a script function: the first argument is its options, nil when there is
    // none, and the result is empty.
    auto verb = [](void (*f)(const Value&)) { return platform::fn([f](const platform::Args& a) -> Value {
                                                  f(a.empty() ? Value() : a[0]);
                                                  return {};
                                              }); };
    auto named = [](const char* n) { return platform::fn([n](const platform::Args& a) -> Value {
                                         byName(a.empty() ? Value() : a[0], n);
                                         return {};
                                     }); };
    table = platform::tbl({
        {"applyEffect", verb(applyEffect)},
        {"cancel", named("cancel")},
        {"closePopup", platform::fn([](const platform::Args& a) -> Value {
             timed(opts(a.empty() ? Value() : a[0]), "closePopup", [] {
                 if (auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup()); p && p->close) p->close(Value());
             });
             return {};
         })},
        {"completeScript", named("completeScript")},
        {"createItem", verb(createItem)},
        {"flip", platform::fn([](const platform::Args& a) -> Value {
             flipOrMirror(a.empty() ? Value() : a[0], true);
             return {};
         })},
        {"floatingText", verb(floatingText)},
        {"giveItem", verb(giveItem)},
        {"hide", verb(hide)},
        {"lockControls", platform::fn([](const platform::Args& a) -> Value {
             const Value o = opts(a.empty() ? Value() : a[0]);
             // Resolved before the delay, so the path must already lead to an object when the verb
             // is called.
             const Value exclude = resolved(o["exclude"]);
             timed(o, "lockControls", [exclude] {
                 if (auto e = engine()) e->lockControls(exclude);
             });
             return {};
         })},
        {"lookAt", verb(lookAt)},
        {"mirror", platform::fn([](const platform::Args& a) -> Value {
             flipOrMirror(a.empty() ? Value() : a[0], false);
             return {};
         })},
        {"move", verb(move)},
        {"openPopup", verb(openPopup)},
        {"playSound", verb(playSound)},
        {"reset", named("reset")},
        {"resumeScript", named("resumeScript")},
        {"setSequence", verb(setSequence)},
        {"setSize", verb(setSize)},
        {"setText", verb(setText)},
        {"setTipTarget", verb(setTipTarget)},
        {"show", verb(show)},
        {"spawnWeatherEvent", platform::fn([](const platform::Args& a) -> Value {
             const Value o = opts(a.empty() ? Value() : a[0]);
             const std::string ev = o["event"].toString("");
             if (ev.empty()) return {};
             timed(o, "spawnWeatherEvent", [ev] {
                 const int index = data::environmentalEvents::NameToIndex(ev);
                 // A name no sky event has shows nothing.
                 if (index == 0) return Log::warn("** TUTORIAL ** spawnWeatherEvent: no sky event {}", ev);
                 auto app = game::context();
                 if (app && app->enveffects && app->enveffects->vfx)
                     app->enveffects->vfx->showEvent(data::environmentalEvents::EventLookup()[index]);
             });
             return {};
         })},
        {"unlockControls", platform::fn([](const platform::Args& a) -> Value {
             timed(opts(a.empty() ? Value() : a[0]), "unlockControls", [] {
                 if (auto e = engine()) e->unlockControls();
             });
             return {};
         })},
        {"wait", platform::fn([](const platform::Args& a) -> Value {
             const Value o = opts(a.empty() ? Value() : a[0]);
             const Value f = o["fn"];
             timed(o, "wait", [f] {
                 if (f.isFunction()) f.call();
             });
             return {};
         })},
    });
    // Runs on the finished table, so the macros find the basic verbs in place.
    tutorialmacros::apply(table);
    return table;
}

// The way in for data steps: runs a verb by name, and an unknown name ends the rule with an error
// instead of being ignored.
void call(const std::string& verb, const Value& options) {
    const Value f = verbs()[verb.c_str()];
    if (!f.isFunction()) {
        stop("** TUTORIAL ** unknown verb \"" + verb + "\"");
    }
    const platform::seams::Options checked("verb." + verb, options);
    f.call({options});
}

// Plays a list of data steps in order. Each is started without waiting for the one before, so
// their delays all count from about the same moment. A step that stops also keeps the steps after
// it from starting.
void playSteps(const Value& steps) {
    if (!steps.isTable()) return;
    for (size_t i = 1; i <= steps.length(); ++i) {
        const Value step = steps[static_cast<int>(i)];
        // A native step is C++ code found by name. It is handled first, because it needs no verb
        // and would fail the check below. It gets the current view, or nil when there is none.
        if (step.isTable() && step["native"].isString()) {
            const auto* native = tutorialrules::nativeStep(step["native"].str());
            if (!native) stop("** TUTORIAL ** unknown native step \"" + step["native"].str() + "\"");
            auto app = game::context();
            (*native)(app && app->currentView ? Value(std::static_pointer_cast<platform::Object>(app->currentView)) : Value(),
                      step);
            continue;
        }
        if (!step.isTable() || !step["verb"].isString()) stop("** TUTORIAL ** a step without a verb");
        // A size taken from an object not on the screen when the rule plays (the playroom's lamp
        // for a sleep request touched after a restart elsewhere): nothing to point at, and no fault
        // of the rule; the step is left, with a warning.
        if (step["size"].isString() && resolveObjectPath(step["size"].str()).isNil()) {
            Log::warn("setSize: \"{}\" is not on the screen any more; the size is left", step["size"].str());
            continue;
        }
        // The copy keeps the rule's own data as paths. Writing resolved objects into it would tie
        // the next playing of the rule to objects that may be gone by then.
        Value o(step.table()->shallowCopy());
        for (const char* k : {"object", "position", "target", "exclude", "size"})
            if (o[k].isString()) o.set(k, resolveObjectPath(o[k].str()));
        // Points written as screen fractions ("AS.w50") or tuning keys.
        for (const char* k : {"position", "target"}) {
            // Display objects are passed over here, as they have just been resolved; only plain
            // coordinate tables are opened and copied.
            if (!o[k].isTable() || o[k].isObject()) continue;
            Value p(o[k].table()->shallowCopy());
            for (const char* c : {"x", "y"})
                if (p[c].isString()) p.set(c, resolveObjectPath(p[c].str()));
            o.set(k, p);
        }
        if (o["width"].isString()) o.set("width", resolveObjectPath(o["width"].str()));
        // Data rules name text keys.
        if (o["text"].isString()) o.set("text", L(o["text"].str()));
        call(step["verb"].str(), o);
    }
}

}  // namespace tutorial::tutorialactions
