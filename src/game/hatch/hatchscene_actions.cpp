// The hatch scene's named actions, the delayed-action queue, the per-object update lists, the
// shell explosion and the rising sparkles.
#include <cmath>
#include <unordered_map>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ui/particles/qv2DParticle.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/addons/addonAudio.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/tuning/TweakHatchSequence.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/hatch/hatchscene.h"
#include "game/hatch/hatchscenedata.h"
#include "game/hatch/hatchparticles.h"
#include "game/util/mathx.h"
#include "game/util/random.h"
#include "game/data/critters/critterData.h"
#include "game/comps/actor/critter.h"
#include "platform/core/engine.h"
#include "platform/core/seams.h"
#include "platform/core/transition.h"
#include "platform/display/display.h"
#include "platform/display/sprite.h"

namespace hatch {

using platform::DisplayObjectPtr;
using platform::tbl;
using platform::Value;

namespace {

// Short form for reading one tuning value by its key; each call looks the value up again.
double tw(const char* key) { return ::data::tweak(key); }
using util::mathx::randRange;

// The eased fraction of an action: ease(elapsed, duration, 0, 1), cut to 1.
double fraction(const Value& ease, double elapsed, double duration) {
    // A duration of zero or less counts as finished, which also keeps the division below from
    // dividing by zero.
    if (duration <= 0) return 1;
    double f = elapsed / duration;
    // A known easing name replaces the linear fraction; a missing or unknown one leaves the motion
    // linear, so 150 of 300 ms gives 0.5.
    if (ease.isString())
        if (auto fn = platform::easingByName(ease.str())) f = fn(elapsed, duration, 0, 1);
    // From the end time on the result is exactly 1, whatever the easing returned. Callers end
    // their animation on that value, so an easing that reaches 1 earlier ends it earlier. Values
    // below 0 pass through uncut.
    return elapsed >= duration ? 1 : std::min(f, 1.0);
}

// Lets callers index the options without a nil check. A table comes back as the caller's own, not
// as a copy, so methods that change their options deep-copy the result first.
Value optionsOf(const Value& opts) { return opts.isTable() ? opts : Value(platform::Table::make()); }

using ObjectAction = void (hatchscene::*)(const Value&, const Value&);
using SceneAction = void (hatchscene::*)(const Value&);

// Verb name to method, for steps that name an object. processAction calls through this table and
// stepFits checks against it, so a new object verb needs an entry here: without one, even a direct
// call of the method with `delay` is refused when it tries to queue itself.
const std::unordered_map<std::string, ObjectAction>& objectActions() {
    // Built once, at the first call, and shared by every scene.
    static const std::unordered_map<std::string, ObjectAction> m = {
        {"showObject", &hatchscene::showObject},
        {"AddToLayer", &hatchscene::AddToLayer},
        {"setPosition", &hatchscene::setPosition},
        {"animateAlpha", &hatchscene::animateAlpha},
        {"fadeInObject", &hatchscene::fadeInObject},
        {"fadeOutObject", &hatchscene::fadeOutObject},
        {"scaleObjectX", &hatchscene::scaleObjectX},
        {"scaleObjectY", &hatchscene::scaleObjectY},
        {"moveObjectX", &hatchscene::moveObjectX},
        {"moveObjectY", &hatchscene::moveObjectY},
        {"moveObjectOffsetX", &hatchscene::moveObjectOffsetX},
        {"moveObjectOffsetY", &hatchscene::moveObjectOffsetY},
        {"animateFillColor", &hatchscene::animateFillColor},
        {"animateStrokeColor", &hatchscene::animateStrokeColor},
        {"animationRotation", &hatchscene::animationRotation},
        {"animationRotationBySpeed", &hatchscene::animationRotationBySpeed},
        {"animateGlow", &hatchscene::animateGlow},
        {"removeEffect", &hatchscene::removeEffect},
        {"setShakeTranslation", &hatchscene::setShakeTranslation},
        {"setShakeRotation", &hatchscene::setShakeRotation},
        {"playSpriteAnimation", &hatchscene::playSpriteAnimation},
        {"endTrackObject", &hatchscene::endTrackObject},
    };
    return m;
}

// The same table for steps without an object name. These methods take the options alone, hence the
// second pointer type. A scene method that is not listed can be called directly but not queued.
const std::unordered_map<std::string, SceneAction>& sceneActions() {
    static const std::unordered_map<std::string, SceneAction> m = {
        {"fadeLayer", &hatchscene::fadeLayer},
        {"setupRaisingParticles", &hatchscene::setupRaisingParticles},
        {"explodeShell", &hatchscene::explodeShell},
        {"rewardCoin", &hatchscene::rewardCoin},
        {"doHatchExplosion", &hatchscene::doHatchExplosion},
        {"doUnlockExplosion", &hatchscene::doUnlockExplosion},
    };
    return m;
}

// Sets a fill effect and its exposure on the object, or on every leaf under a group.
void setExposure(const DisplayObjectPtr& o, double value) {
    if (!o) return;
    if (o->isGroup()) {
        auto g = std::static_pointer_cast<platform::Group>(o);
        // Group children are numbered from 1.
        for (int i = 1; i <= g->numChildren(); ++i) setExposure(g->child(i), value);
        return;
    }
    auto e = o->fillEffect();
    // An exposure effect already in place is reused, and any other fill effect is replaced, since
    // the object holds one at a time.
    if (!e || e->name != "filter.exposure") e = o->setFillEffect("filter.exposure");
    if (e) e->params->set("exposure", value);
}

// Removes whatever fill effect each leaf under the object has, not just exposure. A null object is
// ignored, which removeEffect relies on.
void clearEffect(const DisplayObjectPtr& o) {
    if (!o) return;
    if (o->isGroup()) {
        auto g = std::static_pointer_cast<platform::Group>(o);
        for (int i = 1; i <= g->numChildren(); ++i) clearEffect(g->child(i));
        return;
    }
    o->setFillEffect(platform::FillEffectPtr());
}

}  // namespace

// ---- Queue ----

void hatchscene::processAction(const DelayedAction& record) {
    // A nil name marks a scene action. The record's args have lost their `delay`, so the method
    // called here passes its own queued() check and acts at once.
    if (record.name.isNil()) {
        auto it = sceneActions().find(record.action);
        if (it != sceneActions().end()) (this->*(it->second))(record.args);
        return;
    }
    auto it = objectActions().find(record.action);
    if (it != objectActions().end()) (this->*(it->second))(record.name, record.args);
}

// A step queued by name: its verb must be one of the table's (an object verb when it names an
// object, a scene verb when not) and each of its options one its verb declares, or it is refused
// here rather than dropped unseen when it comes due.
bool hatchscene::stepFits(const std::string& action, const Value& name, const Value& options) const {
    // The same verb can fit with a name and fail without one: "fadeLayer" is known for a nil name
    // and unknown when an object is named.
    const bool known = name.isNil() ? sceneActions().count(action) > 0 : objectActions().count(action) > 0;
    // Names the step in the messages below, for example: hatch step "showObject" on "egg". A
    // display object passed in place of a name is left out of the text.
    const std::string who = "hatch step \"" + action + "\"" + (name.isString() ? " on \"" + name.str() + "\"" : std::string());
    if (!known) {
#if HW_SEAM_CHECKS
        platform::seams::fault(who + " names no " + (name.isNil() ? "scene" : "object") + " verb of the hatch scene (" +
                               "hatch/hatchscene_actions.cpp)");
#endif
        Log::warn("{} refused: no such verb", who);
        return false;
    }
    bool ok = true;
    if (options.isTable())
        options.table()->forEach([&](const Value& k, const Value&) {
            // optionOf stands before `&& ok` so that it runs for every string key; the other way
            // round, the first bad option would hide the rest from the report.
            if (k.isString()) ok = platform::seams::optionOf("hatch." + action, k.str(), who) && ok;
        });
    if (!ok) Log::warn("{} refused: an option its verb does not take", who);
    return ok;
}

// Puts one step in the queue. It is reached from the script by verb name and from queued() when a
// method is called with `delay`.
void hatchscene::addDelayedAction(const std::string& action, const Value& name, const Value& options,
                                  double delayOverride) {
    if (action.empty()) return;
    // A scene action must bring an options table. An object action may come without one and is
    // queued with empty args.
    if (!options.isTable() && name.isNil()) {
        Log::warn("scene:addDelayedAction() - Delayed action data has invalid format {}", action);
        return;
    }
    // The check sees the options as given, with `delay` still among them.
    if (!stepFits(action, name, options)) return;
    // A negative override, the default, means that the `delay` option decides, or 0 without one.
    // An override of 0 counts and makes the step due at the next queue update.
    double delay = delayOverride >= 0 ? delayOverride : options["delay"].toNumber(0);
    // The record gets its own copy, so a caller that reuses or changes its table later does not
    // alter a step that is waiting.
    Value args = options.isTable() ? Value(options.table()->deepCopy()) : Value(platform::Table::make());
    // Without this the method would find `delay` again when the step comes due and queue itself
    // anew instead of acting.
    args.set("delay", Value());
    // The due time is an absolute point on the scene clock in milliseconds: a delay of 350 queued
    // at 2000 is due at 2350.
    delayedActions.push_back({action, sceneTimerMS + delay, name, args});
}

void hatchscene::updateDelayedActions() {
    // Last queued first; records queued meanwhile wait for the next frame.
    auto due = delayedActions;
    // The snapshot is split in two. With A due at 100, B at 500 and C at 100, an update at 100
    // gives run = C, A and keep = B.
    std::vector<DelayedAction> run;
    std::vector<DelayedAction> keep;
    // Walking backwards puts the due steps in reverse queue order, while inserting at the front of
    // `keep` restores the original order for those that wait.
    for (auto it = due.rbegin(); it != due.rend(); ++it) {
        if (it->startActionTime <= sceneTimerMS) run.push_back(*it);
        else keep.insert(keep.begin(), *it);
    }
    // With nothing due, the member list stays as it is.
    if (run.empty()) return;
    // Stored before any step runs: steps append to delayedActions, and an assignment after the
    // loop would throw those new records away. A clearDelayedActions call made by a step empties
    // the waiting list but does not stop the steps already in `run`.
    delayedActions = keep;
    // A step may lead to the scene's release; this reference keeps it alive until the loop has
    // ended.
    auto self = shared_from_this();
    for (auto& r : run) {
        // Tested before each step, since the one before may have destroyed the scene.
        if (destroyed_) return;
        processAction(r);
    }
}

// The key's presence decides, not its value. A step that addDelayedAction refuses also returns
// true here, so it is neither queued nor performed at once.
bool hatchscene::queued(const char* action, V name, V opts) {
    if (destroyed_) return true;
    if (opts.isTable() && opts.table()->has("delay")) {
        addDelayedAction(action, name, opts);
        return true;
    }
    return false;
}

// Methods with a done event call this before takeDoneEvent, so a missing object leaves no event
// registered that nothing would raise.
DisplayObjectPtr hatchscene::findOrWarn(const char* action, V name) {
    auto o = getObjectByName(name);
    if (!o) Log::warn("{}() Unable to find object {}", action, name.toString("?"));
    return o;
}

// Reads `events.done` and announces it to the player at the start of the action, ahead of the
// matching raiseDone. An empty result means that there is no event, and raiseDone ignores it.
std::string hatchscene::takeDoneEvent(V opts, bool registerIt) {
    std::string ev = opts["events"]["done"].toString("");
    if (ev.empty()) return ev;
    if (auto p = player(); p && registerIt) p->registerEvent(ev);
    return ev;
}

void hatchscene::raiseDone(const std::string& event) {
    if (event.empty() || destroyed_) return;
    if (auto p = player()) p->raiseEvent(event);
}

// Functions are added to the object's list and replace nothing, so a move and a fade can run side
// by side; two animations of the same property both keep writing it until each ends. The key is a
// bare pointer and does not keep the object alive.
void hatchscene::addUpdate(const DisplayObjectPtr& o, UpdateFn fn) {
    if (o) updateLists[o.get()].push_back(std::move(fn));
}

// The common engine of the alpha, scale, move, colour, rotation and layer fades. It turns scene
// time into a value between `from` and `to` and hands it to `apply`, which knows the property.
// Linear from 20 to 100 over 300 ms, it applies 60 at 150 ms.
void hatchscene::animateScalar(const char* action, V name, V optsIn, double from, double to, bool raise,
                               std::function<void(const DisplayObjectPtr&, double)> apply) {
    Value opts = optionsOf(optsIn);
    // Returns without a warning because the callers have already looked the object up.
    auto o = getObjectByName(name);
    if (!o) return;
    const std::string ev = raise ? takeDoneEvent(opts) : std::string();
    const double time = opts["time"].toNumber(0);
    // An action without a time jumps to its end value and raises its event within this call,
    // before the caller gets control back.
    if (time <= 0) {
        apply(o, to);
        raiseDone(ev);
        return;
    }
    // The start value is set now rather than at the next update, so no frame shows the old one.
    apply(o, from);
    const double start = sceneTimerMS;
    Value ease = opts["ease"];
    // The scene owns the update lists, so a strong reference stored in one of them would keep the
    // scene alive through itself.
    std::weak_ptr<hatchscene> weak = weakSelf();
    (void)action;
    addUpdate(o, [weak, start, time, from, to, ease, apply, ev](const DisplayObjectPtr& obj, double) {
        auto s = weak.lock();
        if (!s || s->destroyed()) return true;
        double f = fraction(ease, s->sceneTimerMS - start, time);
        // The last step passes `to` itself, free of rounding; the `v == to` test in animateAlpha
        // depends on it.
        apply(obj, f >= 1 ? to : (1 - f) * from + f * to);
        if (f < 1) return false;
        // Raised after the end value is in place, so a script that resumes on the event finds the
        // object in its final state.
        s->raiseDone(ev);
        return true;
    });
}

// ---- Object actions ----

void hatchscene::showObject(V name, V optsIn) {
    // The options are checked before the queue test, so a delayed call has them checked when it is
    // made and again when it comes due.
    const platform::seams::Options checked("hatch.showObject", optsIn);
    if (queued("showObject", name, optsIn)) return;
    Value opts = optionsOf(optsIn);
    auto o = findOrWarn("showObject", name);
    if (!o) return;
    // Shows the object unless `hide` is set; its alpha stays untouched when none is given.
    o->setVisible(!opts["hide"].truthy());
    if (opts["alpha"].isNumber()) o->setAlpha(opts["alpha"].toNumber());
}

void hatchscene::AddToLayer(V name, V layerOrOpts) {
    const platform::seams::Options checked("hatch.AddToLayer", layerOrOpts);
    // The layer may come as a plain number or as `layer` in a table; just the table form can carry
    // a delay.
    if (layerOrOpts.isTable() && queued("AddToLayer", name, layerOrOpts)) return;
    // A missing layer becomes 0, for which layer() returns null, so the object stays where it is.
    int n = static_cast<int>(layerOrOpts.isTable() ? layerOrOpts["layer"].toNumber(0) : layerOrOpts.toNumber(0));
    auto l = layer(n);
    auto o = getObjectByName(name);
    if (!l || !o) return;
    l->group()->insert(o);
}

void hatchscene::setPosition(V name, V optsIn) {
    const platform::seams::Options checked("hatch.setPosition", optsIn);
    if (queued("setPosition", name, optsIn)) return;
    Value opts = optionsOf(optsIn);
    auto o = findOrWarn("setPosition", name);
    if (!o) return;
    // A coordinate that is not given keeps its current value, so one axis can be set alone.
    o->setPosition(opts["x"].toNumber(o->x()), opts["y"].toNumber(o->y()));
}

void hatchscene::animateAlpha(V name, V optsIn) {
    const platform::seams::Options checked("hatch.animateAlpha", optsIn);
    if (queued("animateAlpha", name, optsIn)) return;
    Value opts = optionsOf(optsIn);
    auto o = findOrWarn("animateAlpha", name);
    if (!o) return;
    // Without `from` the fade starts at the alpha the object has now.
    const double from = opts["from"].toNumber(o->alpha()), to = opts["to"].toNumber(1);
    const bool setvis = opts["setvis"].truthy();
    // A hidden object would fade unseen, so a timed fade shows it first. With no time, visibility
    // is left to `setvis`.
    if (opts["time"].toNumber(0) > 0) o->setVisible(true);
    animateScalar("animateAlpha", name, opts, from, to, true, [setvis, to](const DisplayObjectPtr& obj, double v) {
        obj->setAlpha(v);
        // Settles visibility when the end value is reached: hidden after a fade to 0, shown
        // otherwise. If the start already equals the end, this happens on the first apply, so
        // fading out an object at alpha 0 hides it at once.
        if (setvis && v == to) obj->setVisible(to != 0);
    });
}

void hatchscene::fadeInObject(V name, V optsIn) {
    const platform::seams::Options checked("hatch.fadeInObject", optsIn);
    if (queued("fadeInObject", name, optsIn)) return;
    // Copied because the forced settings below would otherwise show up in the caller's table.
    Value opts = Value(optionsOf(optsIn).table()->deepCopy());
    // Overrides any `from` in the options: a fade-in starts at 0 even if the object is partly
    // visible.
    opts.set("from", 0);
    opts.set("to", 1);
    opts.set("setvis", true);
    animateAlpha(name, opts);
}

void hatchscene::fadeOutObject(V name, V optsIn) {
    const platform::seams::Options checked("hatch.fadeOutObject", optsIn);
    if (queued("fadeOutObject", name, optsIn)) return;
    Value opts = Value(optionsOf(optsIn).table()->deepCopy());
    // `from` is left alone, so the fade-out goes on from the current alpha unless the options say
    // otherwise, and `setvis` hides the object at the end.
    opts.set("to", 0);
    opts.set("setvis", true);
    animateAlpha(name, opts);
}

void hatchscene::scaleAxis(const char* action, V name, V optsIn, bool y) {
    const platform::seams::Options checked(std::string("hatch.") + action, optsIn);
    if (queued(action, name, optsIn)) return;
    Value opts = optionsOf(optsIn);
    auto o = findOrWarn(action, name);
    if (!o) return;
    // The last animated scale is kept on the object under this key, one for each axis.
    const char* key = y ? "eggScaleY" : "eggScaleX";
    // Start value in order of preference: the `from` option, the scale the last animation
    // recorded, the object's live scale.
    const double from = opts["from"].toNumber(o->userData()[key].toNumber(y ? o->yScale() : o->xScale()));
    animateScalar(action, name, opts, from, opts["to"].toNumber(1), true, [y, key](const DisplayObjectPtr& obj, double v) {
        if (y) obj->setYScale(v);
        else obj->setXScale(v);
        // Written at every step, so an animation begun midway through another picks up from the
        // scale reached.
        obj->userData().set(key, v);
    });
}

void hatchscene::moveAxis(const char* action, V name, V optsIn, bool y) {
    const platform::seams::Options checked(std::string("hatch.") + action, optsIn);
    if (queued(action, name, optsIn)) return;
    Value opts = optionsOf(optsIn);
    auto o = findOrWarn(action, name);
    if (!o) return;
    // Marks tracking as finished on the axis being moved and leaves the other axis as it was. The
    // table has no delay, so the mark is set before the move begins.
    endTrackObject(name, tbl({{"axis", y ? "y" : "x"}}));
    const char* key = y ? "eggPosY" : "eggPosX";
    // As with scaling, the position recorded by the last move comes before the live one when
    // `from` is not given.
    const double from = opts["from"].toNumber(o->userData()[key].toNumber(y ? o->y() : o->x()));
    // A horizontal move announces nothing.
    animateScalar(action, name, opts, from, opts["to"].toNumber(0), y, [y, key](const DisplayObjectPtr& obj, double v) {
        if (y) obj->setY(v);
        else obj->setX(v);
        obj->userData().set(key, v);
    });
}

// Turns a relative move into an absolute one and passes it to moveObjectX or moveObjectY.
void hatchscene::moveOffset(const char* action, V name, V optsIn, bool y) {
    const platform::seams::Options checked(std::string("hatch.") + action, optsIn);
    if (queued(action, name, optsIn)) return;
    Value opts = Value(optionsOf(optsIn).table()->deepCopy());
    auto o = getObjectByName(name);
    // The offset counts from `from` if given, else from the live position: at x 120, a `to` of -30
    // becomes 90. A missing object gives base 0 here, and the move called below logs it.
    double base = opts["from"].isNumber() ? opts["from"].toNumber() : o ? (y ? o->y() : o->x()) : 0;
    opts.set("to", base + opts["to"].toNumber(0));
    if (y) moveObjectY(name, opts);
    else moveObjectX(name, opts);
}

// The name each of these six passes on is the verb it is queued under, so it must match its key in
// objectActions.
void hatchscene::scaleObjectX(V name, V opts) { scaleAxis("scaleObjectX", name, opts, false); }
void hatchscene::scaleObjectY(V name, V opts) { scaleAxis("scaleObjectY", name, opts, true); }
void hatchscene::moveObjectX(V name, V opts) { moveAxis("moveObjectX", name, opts, false); }
void hatchscene::moveObjectY(V name, V opts) { moveAxis("moveObjectY", name, opts, true); }
void hatchscene::moveObjectOffsetX(V name, V opts) { moveOffset("moveObjectOffsetX", name, opts, false); }
void hatchscene::moveObjectOffsetY(V name, V opts) { moveOffset("moveObjectOffsetY", name, opts, true); }

namespace {
// Reads a colour list numbered from 1 and fills each missing channel from the fallback: {0.5} over
// white gives 0.5, 1, 1, 1.
std::array<double, 4> listOf4(const Value& v, std::array<double, 4> fallback) {
    if (!v.isTable()) return fallback;
    return {v[1].toNumber(fallback[0]), v[2].toNumber(fallback[1]), v[3].toNumber(fallback[2]), v[4].toNumber(fallback[3])};
}
}  // namespace

void hatchscene::animateFillColor(V name, V optsIn) {
    const platform::seams::Options checked("hatch.animateFillColor", optsIn);
    if (queued("animateFillColor", name, optsIn)) return;
    Value opts = optionsOf(optsIn);
    auto o = findOrWarn("animateFillColor", name);
    if (!o) return;
    Value m = o->userData();
    std::array<double, 4> marks{1, 1, 1, 1};
    // The recorded colour is used as the start if all four channels are there; otherwise the start
    // is white.
    if (m["eggColorR"].isNumber() && m["eggColorG"].isNumber() && m["eggColorB"].isNumber() && m["eggColorA"].isNumber())
        marks = {m["eggColorR"].toNumber(), m["eggColorG"].toNumber(), m["eggColorB"].toNumber(), m["eggColorA"].toNumber()};
    const auto from = listOf4(opts["from"], marks), to = listOf4(opts["to"], {1, 1, 1, 1});
    // The scalar animated is the blend fraction from 0 to 1, and all four channels are mixed from
    // it. Passing false means that a colour change raises no done event.
    animateScalar("animateFillColor", name, opts, 0, 1, false, [from, to](const DisplayObjectPtr& obj, double f) {
        double c[4];
        for (int i = 0; i < 4; ++i) c[i] = (1 - f) * from[static_cast<size_t>(i)] + f * to[static_cast<size_t>(i)];
        obj->setFillColor(c[0], c[1], c[2], c[3]);
        // Records the colour on the object at each step, where the next fill animation finds its
        // start.
        Value mm = obj->userData();
        mm.set("eggColorR", c[0]);
        mm.set("eggColorG", c[1]);
        mm.set("eggColorB", c[2]);
        mm.set("eggColorA", c[3]);
    });
}

void hatchscene::animateStrokeColor(V name, V optsIn) {
    const platform::seams::Options checked("hatch.animateStrokeColor", optsIn);
    if (queued("animateStrokeColor", name, optsIn)) return;
    Value opts = optionsOf(optsIn);
    auto o = findOrWarn("animateStrokeColor", name);
    if (!o) return;
    Value m = o->userData();
    std::array<double, 4> marks{1, 1, 1, 1};
    // R and A stand for the set, as the function below writes the four marks together. Stroke
    // marks have their own keys, so fill and stroke can be animated independently.
    if (m["eggStrokeColorR"].isNumber() && m["eggStrokeColorA"].isNumber())
        marks = {m["eggStrokeColorR"].toNumber(), m["eggStrokeColorG"].toNumber(), m["eggStrokeColorB"].toNumber(),
                 m["eggStrokeColorA"].toNumber()};
    const auto from = listOf4(opts["from"], marks), to = listOf4(opts["to"], {1, 1, 1, 1});
    animateScalar("animateStrokeColor", name, opts, 0, 1, false, [from, to](const DisplayObjectPtr& obj, double f) {
        double c[4];
        for (int i = 0; i < 4; ++i) c[i] = (1 - f) * from[static_cast<size_t>(i)] + f * to[static_cast<size_t>(i)];
        obj->setStrokeColor(c[0], c[1], c[2], c[3]);
        Value mm = obj->userData();
        mm.set("eggStrokeColorR", c[0]);
        mm.set("eggStrokeColorG", c[1]);
        mm.set("eggStrokeColorB", c[2]);
        mm.set("eggStrokeColorA", c[3]);
    });
}

void hatchscene::animationRotation(V name, V optsIn) {
    const platform::seams::Options checked("hatch.animationRotation", optsIn);
    if (queued("animationRotation", name, optsIn)) return;
    Value opts = optionsOf(optsIn);
    auto o = findOrWarn("animationRotation", name);
    if (!o) return;
    // Stops a running spin first; otherwise the spin and this animation would both turn the
    // object.
    if (o->userData()["eggRotationSpeed"].isNumber()) o->userData().set("eggRotationSpeed", 0);
    animateScalar("animationRotation", name, opts, opts["from"].toNumber(o->rotation()), opts["to"].toNumber(0), false,
                  [](const DisplayObjectPtr& obj, double v) { obj->setRotation(v); });
}

// Sets a lasting speed, with no duration and no done event; the spin goes on until the speed is
// set to 0, here or by animationRotation. Without `to` the present speed stays.
void hatchscene::animationRotationBySpeed(V name, V optsIn) {
    const platform::seams::Options checked("hatch.animationRotationBySpeed", optsIn);
    if (queued("animationRotationBySpeed", name, optsIn)) return;
    Value opts = optionsOf(optsIn);
    auto o = findOrWarn("animationRotationBySpeed", name);
    if (!o) return;
    // The per-object update applies the spin; a second update function would turn it twice.
    o->userData().set("eggRotationSpeed", opts["to"].toNumber(o->userData()["eggRotationSpeed"].toNumber(0)));
}

void hatchscene::animateGlow(V name, V optsIn) {
    const platform::seams::Options checked("hatch.animateGlow", optsIn);
    if (queued("animateGlow", name, optsIn)) return;
    Value opts = optionsOf(optsIn);
    auto o = findOrWarn("animateGlow", name);
    if (!o) return;
    const bool shiny = opts["critter"].truthy();
    const std::string ev = takeDoneEvent(opts);
    const double from = opts["from"].toNumber(0), to = opts["to"].toNumber(1), time = opts["time"].toNumber(0);
    // Used by the immediate path alone, within this call, which is why it may hold `this`; the
    // timed function below reaches the scene through the weak pointer.
    auto hue = [this, shiny] {
        if (shiny && critter) critter->setShinyHue();
    };
    if (time <= 0) {
        setExposure(o, to);
        raiseDone(ev);
        hue();
        return;
    }
    // The glow starts from `from`, or 0, and not from the exposure the object has at the moment.
    setExposure(o, from);
    const double start = sceneTimerMS;
    Value ease = opts["ease"];
    std::weak_ptr<hatchscene> weak = weakSelf();
    addUpdate(o, [weak, start, time, from, to, ease, ev, shiny](const DisplayObjectPtr& obj, double) {
        auto s = weak.lock();
        if (!s || s->destroyed()) return true;
        double f = fraction(ease, s->sceneTimerMS - start, time);
        setExposure(obj, f >= 1 ? to : (1 - f) * from + f * to);
        if (f < 1) return false;
        s->raiseDone(ev);
        // destroyed() is asked again because raising the event runs the script, which may have
        // ended the scene.
        if (shiny && s->critter && !s->destroyed()) s->critter->setShinyHue();
        return true;
    });
}

void hatchscene::removeEffect(V name, V optsIn) {
    const platform::seams::Options checked("hatch.removeEffect", optsIn);
    if (queued("removeEffect", name, optsIn)) return;
    clearEffect(getObjectByName(name));
}

// Jolts the object around its resting pose at a steady rate and puts it back at the end. It has no
// queue test of its own: the two public forms make it before calling.
void hatchscene::shake(const char* action, V name, V optsIn, bool rotation) {
    Value opts = optionsOf(optsIn);
    auto o = findOrWarn(action, name);
    if (!o) return;
    const std::string ev = takeDoneEvent(opts);
    const double time = opts["time"].toNumber(0);
    // No time means no shake, but the event is still raised so that a waiting script goes on.
    if (time <= 0) {
        raiseDone(ev);
        return;
    }
    const double freq = opts["frequency"].toNumber(1);
    // Seconds between jolts: a frequency of 20 gives 0.05. A frequency of 0 gives a period of 0,
    // which means a jolt at each update in which time passes.
    const double period = freq > 0 ? 1 / freq : freq;
    const double decay = opts["decay"].toNumber(0);
    // The resting pose, taken once. Each jolt is measured from it and not from the previous jolt,
    // so the object does not wander off.
    const double sx = o->x(), sy = o->y(), sr = o->rotation(), start = sceneTimerMS;
    double amplitude = opts["amplitude"].toNumber(1), acc = 0;
    std::weak_ptr<hatchscene> weak = weakSelf();
    // The function keeps its own amplitude and accumulator between updates, hence `mutable`; two
    // shakes running together do not share them.
    addUpdate(o, [=](const DisplayObjectPtr& obj, double seconds) mutable {
        auto s = weak.lock();
        if (!s || s->destroyed()) return true;
        acc += seconds;
        // At most one jolt per update, with the remainder carried over. With a period of 0.05 and
        // frames of 0.016, the fourth frame reaches 0.064, jolts and leaves 0.014.
        if (acc > period) {
            acc -= period;
            if (rotation) obj->setRotation(sr + randRange(-amplitude, amplitude));
            else obj->setPosition(sx + randRange(-amplitude, amplitude), sy + randRange(-amplitude, amplitude));
        }
        // Decay is lost amplitude per second: 10 with a decay of 5 is used up after 2 seconds,
        // which ends the shake even if `time` is longer.
        if (decay != 0) amplitude -= decay * seconds;
        if (s->sceneTimerMS - start < time && amplitude > 0) return false;
        // Restores what this shake changed, rotation or position, before the event is raised.
        if (rotation) obj->setRotation(sr);
        else obj->setPosition(sx, sy);
        s->raiseDone(ev);
        return true;
    });
}

void hatchscene::setShakeTranslation(V name, V opts) {
    const platform::seams::Options checked("hatch.setShakeTranslation", opts);
    if (queued("setShakeTranslation", name, opts)) return;
    shake("setShakeTranslation", name, opts, false);
}

void hatchscene::setShakeRotation(V name, V opts) {
    const platform::seams::Options checked("hatch.setShakeRotation", opts);
    if (queued("setShakeRotation", name, opts)) return;
    shake("setShakeRotation", name, opts, true);
}

void hatchscene::playSpriteAnimation(V name, V opts) {
    const platform::seams::Options checked("hatch.playSpriteAnimation", opts);
    if (queued("playSpriteAnimation", name, opts)) return;
    auto o = findOrWarn("playSpriteAnimation", name);
    // Objects not marked as sprites are left alone, without a warning.
    if (!o || o->userData()["eggObjectType"] != Value("sprite")) return;
    // Made visible and opaque first, so the animation can be seen even after an earlier fade-out.
    o->setVisible(true);
    o->setAlpha(1);
    if (auto sp = std::dynamic_pointer_cast<platform::SpriteObject>(o)) sp->play();
}

void hatchscene::endTrackObject(V name, V optsIn) {
    const platform::seams::Options checked("hatch.endTrackObject", optsIn);
    if (queued("endTrackObject", name, optsIn)) return;
    Value opts = optionsOf(optsIn);
    auto o = findOrWarn("endTrackObject", name);
    if (!o) return;
    // Without an axis both are marked; a value other than x, y or all marks neither.
    std::string axis = opts["axis"].toString("all");
    if (axis == "x" || axis == "all") o->userData().set("eggTrackingFinishedX", true);
    if (axis == "y" || axis == "all") o->userData().set("eggTrackingFinishedY", true);
}

// ---- Scene actions ----

void hatchscene::fadeLayer(V optsIn) {
    const platform::seams::Options checked("hatch.fadeLayer", optsIn);
    if (queued("fadeLayer", Value(), optsIn)) return;
    Value opts = optionsOf(optsIn);
    const int n = static_cast<int>(opts["layer"].toNumber(1));
    auto l = layer(n);
    if (!l) {
        Log::warn("fadeLayer() Unable to find object {}", n);
        return;
    }
    auto g = l->group();
    // The group itself is passed in place of a name for the lookup inside animateScalar.
    Value o = Value(std::static_pointer_cast<platform::Object>(g));
    const double from = opts["from"].toNumber(g->alpha()), to = opts["to"].toNumber(0);
    // Raised without registering: a raise nobody registered is made already raised.
    Value fadeOpts = Value(opts.table()->deepCopy());
    const std::string ev = takeDoneEvent(opts, false);
    fadeOpts.set("events", Value());
    animateScalar("fadeLayer", o, fadeOpts, from, to, false, [](const DisplayObjectPtr& obj, double v) { obj->setAlpha(v); });
    // The fade above raises nothing, so the event is handled separately from here on.
    if (ev.empty()) return;
    if (opts["time"].toNumber(0) <= 0) {
        raiseDone(ev);
        return;
    }
    const double start = sceneTimerMS, time = opts["time"].toNumber(0);
    std::weak_ptr<hatchscene> weak = weakSelf();
    // A second function on the same group that just waits for the time to pass. The event
    // therefore comes after the full duration, even if the easing brought the alpha to its end
    // sooner.
    addUpdate(g, [weak, start, time, ev](const DisplayObjectPtr&, double) {
        auto s = weak.lock();
        if (!s || s->destroyed()) return true;
        if (s->sceneTimerMS - start < time) return false;
        s->raiseDone(ev);
        return true;
    });
}

void hatchscene::setupRaisingParticles(V optsIn) {
    const platform::seams::Options checked("hatch.setupRaisingParticles", optsIn);
    if (queued("setupRaisingParticles", Value(), optsIn)) return;
    Value opts = optionsOf(optsIn);
    // The first entry is the layer of the first particle system, the second that of the second,
    // and so on.
    Value list = opts["layers"].isTable() ? opts["layers"] : platform::arr({2, 4, 6});
    const auto& systems = data::HatchRisingSystem();
    for (size_t i = 0; i < systems.size(); ++i) {
        // The list counts from 1, the systems from 0. A missing entry becomes layer 0, which does
        // not exist, and that system is skipped.
        auto l = layer(static_cast<int>(list[static_cast<int>(i + 1)].toNumber(0)));
        if (!l) continue;
        // All sparkles of a system are added at once; a repeated call adds another full set on
        // top.
        for (int k = 0; k < systems[i].NUM_PARTICLES; ++k) l->add(makeRisingSparkle(systems[i]));
    }
}

void hatchscene::explodeShell(V optsIn) {
    const platform::seams::Options checked("hatch.explodeShell", optsIn);
    if (queued("explodeShell", Value(), optsIn)) return;
    Value opts = optionsOf(optsIn);
    // The shell breaks once per scene; later calls do nothing.
    if (exploded_) return;
    auto l = layer(static_cast<int>(opts["layer"].toNumber(7)));
    if (!l || !eggshell) return;
    // Set after the layer and shell tests, so a call that failed them can be made again.
    exploded_ = true;
    // The whole shell disappears in the same call that adds its pieces to the layer, so no frame
    // shows both.
    eggshell->setVisible(false);
    if (auto& audio = addons::addonAudio::service()) {
        audio->play("bgm_minigame_fast", tbl({{"channel", 1}, {"fadein", ::data::models::tuning("AUDIO_FADE_TIME", 1000)}, {"loops", -1}}));
        audio->play("hatchrewards_explosion");
    }
    // The shell's centre goes through content coordinates because shell and layer need not share a
    // parent or a transform.
    const auto centre = eggshell->localToContent(0, 0);
    const auto inLayer = l->group()->contentToLocal(centre.x, centre.y);
    const auto& cracks = data::eggcrackmasks();
    std::weak_ptr<hatchscene> weak = weakSelf();
    for (size_t i = 0; i < cachedItems.pieces.size() && i < cracks.localorigin.size(); ++i) {
        auto img = cachedItems.pieces[i];
        if (!img) continue;
        const auto [ox, oy] = cracks.localorigin[i];
        // Every piece starts at the shell's centre; the anchor set further down is what accounts
        // for its place on the shell. Spin is drawn at random for each piece.
        auto piece = makeShellPiece(tbl({{"x", inLayer.x},
                                         {"y", inLayer.y},
                                         {"rot", randRange(tw("EggExplodeShellRotMin"), tw("EggExplodeShellRotMax"))},
                                         {"gravity", tw("EggExplodeShellGravity")}}));
        auto g = piece->group();
        g->setScale(eggshell->xScale(), eggshell->yScale());
        g->insert(img);
        img->setPosition(0, 0);
        img->toBack();
        // Pieces start at the end value of the egg's glow, and the transition below takes them
        // back to its start value.
        setExposure(img, tw("EggGlowEffectEndValue"));
        if (auto e = img->fillEffect()) {
            platform::TransitionOptions t;
            t.time = tw("EggPieceUnGlowTime");
            t.onComplete = [weak, img](const platform::TweenablePtr&) {
                // The effect is dropped once the glow has faded. The callback holds the picture
                // itself but the scene weakly, and does nothing once the scene is gone.
                if (auto s = weak.lock(); s && !s->destroyed()) img->setFillEffect(platform::FillEffectPtr());
            };
            // The tween runs on the effect's parameters, not on the picture, so it does not touch
            // the piece's flight.
            platform::engine().transitions.to(e->params, {{"exposure", tw("EggGlowEffectStartValue")}}, std::move(t));
        }
        // The children's joint box is centred on the piece, so each copy starts over the egg it
        // was cut from and spins about the egg picture's centre as it flies.
        g->setAnchorChildren(true);
        const double w = img->width(), h = img->height();
        piece->parentOffset = qvl1000::qv2DParticle::Offset{img->contentWidth() / 2, img->contentHeight() / 2};
        // Moves the anchor from the middle by the piece's offset, as a share of the size: width
        // 200 and ox 50 give (100 + 50) / 200 = 0.75. The size test avoids a division by zero.
        if (w > 0 && h > 0) img->setAnchor((w / 2 + ox) / w, (h / 2 + oy) / h);
        // Thrown along the line from the egg's centre through the piece's pivot.
        const double len = std::hypot(ox, oy);
        const double force = randRange(tw("EggExplodeShellForceMin"), tw("EggExplodeShellForceMax"));
        // The offset is scaled to length 1, then to the force: offset (30, 40) has length 50, so a
        // force of 100 gives vx 60 and vy 80. A piece whose offset is zero has no direction and
        // gets no throw.
        piece->vx = len > 0 ? ox / len * force : 0;
        piece->vy = len > 0 ? oy / len * force : 0;
        // Mask i belongs to piece i; a piece without a mask flies as the full picture.
        if (i < cachedItems.masks.size() && cachedItems.masks[i]) {
            auto mask = cachedItems.masks[i];
            const auto [mx, my] = cracks.localpos[i];
            mask->x = mx;
            mask->y = my;
            mask->xScale = mask->yScale = 1.5;
            img->setMask(mask);
        }
        l->add(piece);
    }
    // The pieces now belong to the layer's particles, so the scene lets go of its own references.
    cachedItems.masks.clear();
    cachedItems.pieces.clear();
    if (actor) actor->destroy();
    actor = nullptr;
    // The coins follow after a pause. The handle is kept by name in timerHandles, and the callback
    // checks for itself that the scene is still there.
    timerHandles["hatch_coin_delay"] = platform::engine().timers.performWithDelay(tw("HatchCoinsSpawnDelay"), [weak](const Value&) {
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        // The shell is hidden but still serves as the coins' target, so it has to outlast the
        // explosion.
        s->rewardCoin(tbl({{"count", tw("HatchCoinsCount")},
                           {"layer", 4},
                           {"target", Value(std::static_pointer_cast<platform::Object>(s->eggshell))}}));
    });
}

}  // namespace hatch
