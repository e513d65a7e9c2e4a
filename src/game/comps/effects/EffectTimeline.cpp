/*
 * Advances a clock over a list of tracks and turns each active one into a write on its target.
 * Timeline::step decides which tracks are due and when they are finished; the Binding passed in
 * decides what a kind means. The display binding writes straight to the object, while the
 * parameter binding collects a frame's values in each target's aniargs between beginFrame and
 * endFrame. Both get their progress from easedProgress, and tracks run in list order, so a later
 * track overwrites an earlier one on the same value.
 */
#include "game/comps/effects/EffectTimeline.h"

#include <algorithm>

#include "platform/core/log.h"

namespace comps::timeline {

// Elapsed is clamped only at the top, so callers must not ask before the start. The zero-length
// case returns 1 before any easing can divide by the duration.
double easedProgress(double elapsed, double duration, platform::EasingRaw ease) {
    if (duration <= 0) return 1;
    double e = std::min(elapsed, duration);
    return (ease ? ease : platform::easing::linear)(e, duration, 0, 1);
}

namespace {

bool actsOnce(const std::string& type) { return type == "function" || type == "set"; }

// A linear track from 100 to 400 seen at 250 gives 150 / 300 = 0.5.
double progressOf(const Track& t, double time) {
    return easedProgress(time - t.starttime, t.endtime - t.starttime, t.ease);
}

}  // namespace

bool Timeline::step(double dt, Binding& binding) {
    if (!tick) return false;
    *tick += dt;
    const double time = *tick;
    binding.beginFrame();
    bool all = true;
    for (auto& t : tracks) {
        if (time >= t.starttime) {
            if (actsOnce(t.type)) {
                if (!t.completed) {
                    t.completed = true;
                    if (!binding.handle(t, time)) platform::log(platform::LOG_INFO, "cannot load type: " + t.type);
                }
            } else if (time >= t.endtime) {
                // A finished track writes nothing more, so other code or a later track can take
                // the value over.
                if (!t.completed) {
                    t.completed = true;
                    // Passing the end time instead of the current time makes progress exactly 1,
                    // however far the frame overshot.
                    if (!binding.handle(t, t.endtime))
                        platform::log(platform::LOG_INFO, "cannot load type: " + t.type);
                }
            } else if (!binding.handle(t, time)) {
                platform::log(platform::LOG_INFO, "cannot load type: " + t.type);
                t.completed = true;
            }
        }
        all = all && t.completed;
    }
    binding.endFrame();
    // An empty track list also ends here, on its first step. Clearing the tick leaves the
    // completed flags set, so a replay has to reset them itself.
    if (all) {
        tick.reset();
        return true;
    }
    return false;
}

// ---- Display binding ----

bool DisplayBinding::handle(Track& t, double time) {
    const std::string& k = t.type;
    if (k == "function") {
        // Handled before the object is locked, because a function track needs no object.
        if (t.func) t.func();
        return true;
    }
    auto o = t.object.lock();
    const bool known = k == "scale" || k == "position" || k == "rotation" || k == "alpha" || k == "color" || k == "show";
    // A vanished object counts as handled, so its tracks still complete and the timeline can end.
    if (!o) return known;
    if (k == "show") {
        o->setVisible(t.show);
        return true;
    }
    double p = progressOf(t, time);
    if (k == "scale") {
        // An absent start is read from the object on every frame, not captured once; an absent end
        // holds the start value.
        double fx = t.from.c[0].value_or(o->xScale()), fy = t.from.c[1].value_or(o->yScale());
        double tx = t.to.c[0].value_or(fx), ty = t.to.c[1].value_or(fy);
        o->setScale(lerp(fx, tx, p), lerp(fy, ty, p));
    } else if (k == "position") {
        double fx = t.from.c[0].value_or(o->x()), fy = t.from.c[1].value_or(o->y());
        o->setPosition(lerp(fx, t.to.c[0].value_or(fx), p), lerp(fy, t.to.c[1].value_or(fy), p));
    } else if (k == "rotation") {
        double f = t.from.c[0].value_or(o->rotation());
        o->setRotation(lerp(f, t.to.c[0].value_or(f), p));
    } else if (k == "alpha") {
        double f = t.from.c[0].value_or(o->alpha());
        o->setAlpha(lerp(f, t.to.c[0].value_or(f), p));
    } else if (k == "color") {
        const auto& cur = o->fill().color;
        double from[3] = {t.from.c[0].value_or(cur.r), t.from.c[1].value_or(cur.g), t.from.c[2].value_or(cur.b)};
        double rgb[3];
        for (int i = 0; i < 3; ++i) rgb[i] = lerp(from[i], t.to.c[i].value_or(from[i]), p);
        double a0 = t.from.c[3].value_or(o->alpha());
        double a = t.to.c[3] ? lerp(a0, *t.to.c[3], p) : a0;
        o->setFillColor(rgb[0], rgb[1], rgb[2], a);
    } else {
        return false;
    }
    return true;
}

// ---- Parameter binding ----

void ParamBinding::beginFrame() {
    // Without this, values of tracks that finished earlier would be sent again each frame.
    for (auto* t : targets)
        if (t) t->aniargs.clear();
}

void ParamBinding::endFrame() {
    for (auto* t : targets)
        if (t) t->setParameters(t->aniargs);
}

bool ParamBinding::handle(Track& t, double time) {
    static const char* numbers[] = {"alpha", "len", "angle", "nearwidth", "farwidth", "beamx", "beamy"};
    const std::string& k = t.type;
    ParamTarget* target = t.target >= 0 && t.target < static_cast<int>(targets.size()) ? targets[t.target] : nullptr;
    bool number = std::find(std::begin(numbers), std::end(numbers), k) != std::end(numbers);
    bool pair = k == "position1" || k == "position2";
    bool colour = k == "color1" || k == "color2";
    if (!number && !pair && !colour && k != "set") return false;
    if (!target) return true;  // a track whose ray does not exist drives nothing
    // Replaces the whole record, dropping what earlier tracks put there this frame; later tracks
    // add to it.
    if (k == "set") {
        target->aniargs = t.args;
        return true;
    }
    double p = progressOf(t, time);
    std::vector<double> cur = target->paramField(k);
    // Looks in the track first, then in the target's current field, then takes the constant.
    auto comp = [&](const TVal& v, size_t i, double fallback) { return v.c[i].value_or(i < cur.size() ? cur[i] : fallback); };
    if (number) {
        double f = comp(t.from, 0, 0);
        target->aniargs[k] = {lerp(f, t.to.c[0].value_or(f), p)};
    } else if (pair) {
        double fa = comp(t.from, 0, 0), fb = comp(t.from, 1, 0);
        target->aniargs[k] = {lerp(fa, t.to.c[0].value_or(fa), p), lerp(fb, t.to.c[1].value_or(fb), p)};
    } else {
        std::vector<double> alphaField = target->paramField("alpha");
        double targetAlpha = alphaField.empty() ? 1 : alphaField[0];
        std::vector<double> out(4);
        for (size_t i = 0; i < 3; ++i) {
            double f = comp(t.from, i, 1);
            out[i] = lerp(f, t.to.c[i].value_or(f), p);
        }
        // A colour without its own alpha takes the target's alpha field, or 1 if there is none.
        double a0 = t.from.c[3].value_or(targetAlpha);
        out[3] = t.to.c[3] ? lerp(a0, *t.to.c[3], p) : a0;
        target->aniargs[k] = out;
    }
    return true;
}

}  // namespace comps::timeline
