#include "platform/core/transition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/core/easing.h"
#include "platform/core/value_tweenable.h"

namespace platform {

namespace {

// 64 bytes: a step reads one cache line per track.
struct Track {
    std::string name;
    double start = 0;
    double end = 0;  // the value the caller named until the start values are read
    double change = 0;
    int slot = -1;  // the target's fast slot for the name, -1 for the named path
};

void logLine(const char* fmt, const std::string& arg) {
    std::fprintf(stderr, "transition: ");
    std::fprintf(stderr, fmt, arg.c_str());
    std::fputc('\n', stderr);
}

}  // namespace

// Aligned to a cache line, so the fields below fall on the lines their comments say.
class alignas(64) TransitionRecord {
public:
    // Tracks moved in one call through the target's slots when all of them have one (most
    // transitions move one to four numbers of a display object).
    static constexpr size_t kPacked = 4;

    TransitionRecord() = default;
    TransitionRecord(const TransitionRecord&) = delete;
    TransitionRecord& operator=(const TransitionRecord&) = delete;

    // First line: what the step reads for every record every frame.
    bool done = false;     // ended, cancelled or its target died
    bool paused = false;
    bool fresh = true;     // no start time yet: takes the time of the first step that sees it
    bool started = false;  // delay over, onStart called
    bool packed = false;      // built-in curve and every track slotted: the packed copy below is used
    bool hasOnRepeat = false;
    bool quietLoop = false;   // endless, time > 0, no onRepeat: wraps without any callback
    uint8_t packedCount = 0;
    EasingRaw raw = nullptr;  // built-in curve, else opts->easingFn
    double t0 = 0;            // platform time at which the current iteration began
    double lastNow = 0;       // time of the last step that saw this record
    double time = 0;
    std::weak_ptr<Tweenable> target;
    Tweenable* rawTarget = nullptr;  // valid while target is not expired
    // Second line: the tracks by name, and the packed copy (the first two of it).
    std::vector<Track> tracks;
    int8_t packedSlots[kPacked] = {};
    struct Span {
        double start, change;
    } packedSpans[kPacked] = {};
    // Read when an iteration ends, or never by the step.
    int64_t completed = 0;    // iterations finished (finite counts only)
    int64_t iterations = 1;   // from opts
    bool isFrom = false;
    const void* owner = nullptr;
    std::unique_ptr<TransitionOptions> opts;

    // The tracks are final (start values read): look up the target's slots and pack them.
    void resolveTracks(Tweenable& t) {
        bool all = raw && tracks.size() <= kPacked;
        for (Track& tr : tracks) {
            tr.slot = t.tweenSlot(tr.name);
            if (tr.slot < 0 || tr.slot > INT8_MAX) all = false;
        }
        packed = all;
        packedCount = 0;
        if (!all) return;
        for (const Track& tr : tracks) {
            packedSlots[packedCount] = static_cast<int8_t>(tr.slot);
            packedSpans[packedCount] = {tr.start, tr.change};
            ++packedCount;
        }
    }
    static void set(Tweenable& t, const Track& tr, double v) {
        if (tr.slot >= 0) t.tweenSetSlot(tr.slot, v);
        else t.tweenSet(tr.name, v);
    }
    double valueAt(const Track& tr, double phase) const {
        return raw ? raw(phase, time, tr.start, tr.change) : opts->easingFn(phase, time, tr.start, tr.change);
    }
    double endValue(const Track& tr) const {
        if (raw) return easingEndsAtStart(raw) ? tr.start : tr.end;
        if (time <= 0) return tr.end;
        double v = opts->easingFn(time, time, tr.start, tr.change);
        // A caller curve that lands on an end within rounding lands on it exactly.
        double tol = 1e-9 * std::max({1.0, std::fabs(tr.start), std::fabs(tr.end)});
        if (std::fabs(v - tr.end) <= tol) return tr.end;
        if (std::fabs(v - tr.start) <= tol) return tr.start;
        return v;
    }
    void apply(Tweenable& t, double phase) const {
        if (!packed) {
            applyTracks(t, phase);
            return;
        }
        if (packedCount == 0) return;
        double values[kPacked];
        int slots[kPacked];
        for (size_t i = 0; i < packedCount; ++i) {
            values[i] = raw(phase, time, packedSpans[i].start, packedSpans[i].change);
            slots[i] = packedSlots[i];
        }
        t.tweenSetSlots(slots, values, packedCount);
    }
    // Track by track, through the slot or the name (a caller curve's non-finite values skipped).
    void applyTracks(Tweenable& t, double phase) const {
        if (raw) {
            for (const Track& tr : tracks) set(t, tr, raw(phase, time, tr.start, tr.change));
            return;
        }
        for (const Track& tr : tracks) {
            double v = opts->easingFn(phase, time, tr.start, tr.change);
            if (std::isfinite(v)) set(t, tr, v);
        }
    }
    void applyEnd(Tweenable& t) const {
        for (const Track& tr : tracks) set(t, tr, endValue(tr));
    }
    bool forever() const { return iterations <= 0; }
};

struct Transitions::Impl {
    std::vector<TransitionHandle> records;
    std::vector<TransitionHandle> pending;  // made during a step, joined after it
    std::function<double()> clock;
    size_t live = 0;
    size_t dead = 0;  // done records still in `records`
    bool inStep = false;
    double stepNow = 0;

    void markDone(TransitionRecord& r) {
        if (r.done) return;
        r.done = true;
        // An ended record no longer names its target: a handle kept by the game doesn't hold the
        // target's memory (made in one block with its reference counts).
        r.target.reset();
        r.rawTarget = nullptr;
        --live;
        ++dead;
    }
    void compact() {
        if (inStep || dead == 0) return;
        records.erase(std::remove_if(records.begin(), records.end(), [](const TransitionHandle& h) { return h->done; }),
                      records.end());
        dead = 0;
    }
    void maybeCompact() {
        if (!inStep && dead * 2 > records.size()) compact();
    }
    template <class Pred> std::vector<TransitionHandle> matching(Pred&& pred) const {
        std::vector<TransitionHandle> out;
        for (const auto* list : {&records, &pending})
            for (const auto& h : *list)
                if (!h->done && pred(*h)) out.push_back(h);
        return out;
    }
    bool owns(const TransitionHandle& h) const { return h && h->owner == this; }

    TransitionHandle start(const TweenablePtr& target, TweenProps props, TransitionOptions opts, bool isFrom);
    void stepRecord(TransitionRecord& r, double now);
    void cancelList(const std::vector<TransitionHandle>& list);
    void pauseList(const std::vector<TransitionHandle>& list, bool pause);
};

namespace {

void fire(const std::function<void(const TweenablePtr&)>& cb, const TweenablePtr& target) {
    if (cb) cb(target);
}

bool sameTarget(const std::weak_ptr<Tweenable>& w, const TweenablePtr& t) {
    return !w.owner_before(t) && !t.owner_before(w);
}

}  // namespace

TransitionHandle Transitions::Impl::start(const TweenablePtr& target, TweenProps props, TransitionOptions opts,
                                          bool isFrom) {
    if (!target) {
        logLine("%s without a target ignored", isFrom ? "from" : "to");
        return nullptr;
    }
    auto rec = std::make_shared<TransitionRecord>();
    TransitionRecord& r = *rec;
    r.owner = this;
    r.isFrom = isFrom;
    r.target = target;
    r.rawTarget = target.get();
    r.time = std::isnan(opts.time) ? 500 : std::max(0.0, opts.time);
    if (!std::isfinite(opts.delay) || opts.delay < 0) opts.delay = 0;
    if (opts.easingFn) {
        if (auto* p = opts.easingFn.target<EasingRaw>()) r.raw = *p;
    } else {
        r.raw = easingRawByName(opts.easing);
        if (!r.raw) {
            logLine("unknown easing '%s', using linear", opts.easing);
            r.raw = &easing::linear;
        }
    }
    r.iterations = opts.iterations;
    r.hasOnRepeat = static_cast<bool>(opts.onRepeat);
    r.quietLoop = r.iterations <= 0 && !r.hasOnRepeat && r.time > 0;
    r.opts = std::make_unique<TransitionOptions>(std::move(opts));
    r.tracks.reserve(props.size());
    for (auto& [name, value] : props) {
        if (!std::isfinite(value)) {
            logLine("property '%s' has no finite value; skipped", name);
            continue;
        }
        Track tr;
        tr.name = std::move(name);
        tr.end = value;
        r.tracks.push_back(std::move(tr));
    }
    if (isFrom) {
        // The target shows the given values at once and comes back to where it is now.
        std::erase_if(r.tracks, [&](Track& tr) {
            double now;
            if (!target->tweenGet(tr.name, now)) return true;
            double given = tr.end;
            tr.end = now;
            tr.start = r.opts->delta ? now + given : given;
            tr.change = tr.end - tr.start;
            return false;
        });
        r.resolveTracks(*target);
        for (const Track& tr : r.tracks) TransitionRecord::set(*target, tr, tr.start);
    }
    if (inStep) {
        r.fresh = false;
        r.lastNow = stepNow;
        r.t0 = stepNow + r.opts->delay;
        pending.push_back(rec);
    } else {
        if (clock) {
            double now = clock();
            r.fresh = false;
            r.lastNow = now;
            r.t0 = now + r.opts->delay;
        }
        records.push_back(rec);
    }
    ++live;
    return rec;
}

void Transitions::Impl::stepRecord(TransitionRecord& r, double nowMs) {
    if (r.fresh) {
        r.fresh = false;
        r.lastNow = nowMs;
        r.t0 = nowMs + r.opts->delay;
    }
    double now = std::max(nowMs, r.lastNow);
    if (r.paused) {
        // Paused time doesn't count: the start moves along with the clock.
        r.t0 += now - r.lastNow;
        r.lastNow = now;
        if (r.target.expired()) markDone(r);
        return;
    }
    r.lastNow = now;
    if (r.target.expired()) {
        markDone(r);
        return;
    }
    double phase = now - r.t0;
    if (phase < 0) return;  // still in its delay
    TweenablePtr target = r.target.lock();
    if (!r.started) {
        r.started = true;
        if (!r.isFrom) {
            std::erase_if(r.tracks, [&](Track& tr) {
                if (!target->tweenGet(tr.name, tr.start)) return true;
                tr.end = r.opts->delta ? tr.start + tr.end : tr.end;
                tr.change = tr.end - tr.start;
                return false;
            });
            r.resolveTracks(*target);
        }
        fire(r.opts->onStart, target);
        if (r.done || r.paused) return;
    }
    if (r.time <= 0) {
        r.applyEnd(*target);
        markDone(r);
        fire(r.opts->onComplete, target);
        return;
    }
    if (phase >= r.time) {
        double crossed = std::floor(phase / r.time);
        double remaining = r.forever() ? std::numeric_limits<double>::infinity()
                                       : static_cast<double>(r.iterations - r.completed);
        bool last = crossed >= remaining;
        // Iterations passed over before the last one still count as repeats.
        double advance = last ? remaining - 1 : crossed;
        if (!r.forever()) r.completed = last ? r.iterations - 1 : r.completed + static_cast<int64_t>(advance);
        r.t0 += advance * r.time;
        int repeats = static_cast<int>(std::min(advance, static_cast<double>(Transitions::kMaxRepeatsPerStep)));
        for (int i = 0; i < repeats && r.hasOnRepeat; ++i) {
            fire(r.opts->onRepeat, target);
            if (r.done || r.paused) return;
        }
        if (last) {
            r.applyEnd(*target);
            markDone(r);
            fire(r.opts->onComplete, target);
            return;
        }
        phase = std::clamp(now - r.t0, 0.0, r.time);
    }
    r.apply(*target, phase);
}

void Transitions::Impl::cancelList(const std::vector<TransitionHandle>& list) {
    for (const auto& h : list) {
        if (h->done) continue;  // an earlier onCancel may have ended it
        TweenablePtr target = h->target.lock();
        markDone(*h);
        if (target) fire(h->opts->onCancel, target);
    }
    maybeCompact();
}

void Transitions::Impl::pauseList(const std::vector<TransitionHandle>& list, bool pause) {
    for (const auto& h : list) {
        if (h->done || h->paused == pause) continue;
        h->paused = pause;
        TweenablePtr target = h->target.lock();
        if (target) fire(pause ? h->opts->onPause : h->opts->onResume, target);
    }
}

Transitions::Transitions() : impl_(std::make_unique<Impl>()) {}

Transitions::~Transitions() { clear(); }

void Transitions::setClock(std::function<double()> nowMs) { impl_->clock = std::move(nowMs); }

TransitionHandle Transitions::to(const TweenablePtr& target, TweenProps props, TransitionOptions opts) {
    return impl_->start(target, std::move(props), std::move(opts), false);
}

TransitionHandle Transitions::from(const TweenablePtr& target, TweenProps props, TransitionOptions opts) {
    return impl_->start(target, std::move(props), std::move(opts), true);
}

void Transitions::cancel(const TransitionHandle& h) {
    if (impl_->owns(h) && !h->done) impl_->cancelList({h});
}

void Transitions::cancel(const std::string& tag) {
    if (tag.empty()) return;
    impl_->cancelList(impl_->matching([&](const TransitionRecord& r) { return r.opts->tag == tag; }));
}

void Transitions::cancel(const TweenablePtr& target) {
    if (!target) return;
    impl_->cancelList(impl_->matching([&](const TransitionRecord& r) { return sameTarget(r.target, target); }));
}

void Transitions::cancelAll() {
    impl_->cancelList(impl_->matching([](const TransitionRecord&) { return true; }));
}

void Transitions::pause(const TransitionHandle& h) {
    if (impl_->owns(h)) impl_->pauseList({h}, true);
}

void Transitions::pause(const std::string& tag) {
    if (tag.empty()) return;
    impl_->pauseList(impl_->matching([&](const TransitionRecord& r) { return r.opts->tag == tag; }), true);
}

void Transitions::pause(const TweenablePtr& target) {
    if (!target) return;
    impl_->pauseList(impl_->matching([&](const TransitionRecord& r) { return sameTarget(r.target, target); }), true);
}

void Transitions::pauseAll() {
    impl_->pauseList(impl_->matching([](const TransitionRecord&) { return true; }), true);
}

void Transitions::resume(const TransitionHandle& h) {
    if (impl_->owns(h)) impl_->pauseList({h}, false);
}

void Transitions::resume(const std::string& tag) {
    if (tag.empty()) return;
    impl_->pauseList(impl_->matching([&](const TransitionRecord& r) { return r.opts->tag == tag; }), false);
}

void Transitions::resume(const TweenablePtr& target) {
    if (!target) return;
    impl_->pauseList(impl_->matching([&](const TransitionRecord& r) { return sameTarget(r.target, target); }), false);
}

void Transitions::resumeAll() {
    impl_->pauseList(impl_->matching([](const TransitionRecord&) { return true; }), false);
}

void Transitions::step(double nowMs) {
    Impl& im = *impl_;
    if (im.inStep || !std::isfinite(nowMs)) return;  // a callback stepping again would run records twice
    im.inStep = true;
    im.stepNow = nowMs;
    // `records` keeps its size during the walk: new transitions wait in `pending`, ended ones are
    // only marked, so every callback may start, cancel or pause anything.
    // Records and their targets live all over the heap: ask for them a few records ahead, so the
    // walk does not wait on each in turn. Only lines every running record needs: its first two,
    // and the target's first fields (a display object's reference counts, flags and x, y).
    constexpr size_t kAhead = 16;
    for (size_t i = 0, n = im.records.size(); i < n; ++i) {
        if (i + kAhead < n) {
            const char* next = reinterpret_cast<const char*>(im.records[i + kAhead].get());
            __builtin_prefetch(next);
            __builtin_prefetch(next + 64);
        }
        if (i + kAhead / 2 < n) {
            const TransitionRecord& next = *im.records[i + kAhead / 2];
            // A target may be gone already (its record waits to be dropped): nothing to fetch.
            if (const char* t = reinterpret_cast<const char*>(next.rawTarget)) {
                __builtin_prefetch(t - 32);
                __builtin_prefetch(t + 47);
            }
            if (!next.packed && !next.tracks.empty()) {
                const char* tracks = reinterpret_cast<const char*>(next.tracks.data());
                __builtin_prefetch(tracks);
                __builtin_prefetch(tracks + 64);
            }
        }
        TransitionRecord& r = *im.records[i];
        if (r.done) continue;
        // The common frame of a running transition, kept in the loop: no callback can run, so the
        // live target needs no lock. An endless loop without onRepeat wraps here too, as
        // stepRecord would wrap it.
        if (r.started && !r.paused && nowMs >= r.lastNow && !r.target.expired()) {
            double phase = nowMs - r.t0;
            if (phase >= r.time) {
                if (!r.quietLoop) {
                    im.stepRecord(r, nowMs);
                    continue;
                }
                r.t0 += std::floor(phase / r.time) * r.time;
                phase = std::clamp(nowMs - r.t0, 0.0, r.time);
            }
            r.lastNow = nowMs;
            r.apply(*r.rawTarget, phase);
            continue;
        }
        im.stepRecord(r, nowMs);
    }
    im.inStep = false;
    for (auto& h : im.pending) im.records.push_back(std::move(h));
    im.pending.clear();
    im.compact();
}

size_t Transitions::activeCount() const { return impl_->live; }

bool Transitions::isActive(const TransitionHandle& h) const { return impl_->owns(h) && !h->done; }

bool Transitions::isPaused(const TransitionHandle& h) const { return isActive(h) && h->paused; }

void Transitions::clear() {
    Impl& im = *impl_;
    for (const auto* list : {&im.records, &im.pending})
        for (const auto& h : *list) {
            im.markDone(*h);
            h->owner = nullptr;
        }
    if (im.inStep) return;  // the step in progress drops them when it ends
    im.records.clear();
    im.pending.clear();
    im.dead = 0;
}

// ---- options from a game table ----

namespace {

std::function<void(const TweenablePtr&)> callbackOf(const Value& f) {
    if (!f.isFunction()) return nullptr;
    return [f](const TweenablePtr& target) {
        Value arg;
        if (auto vt = std::dynamic_pointer_cast<ValueTweenable>(target)) arg = vt->table();
        else if (auto obj = std::dynamic_pointer_cast<Object>(target)) arg = Value(obj);
        f.call({arg});
    };
}

bool isOptionKey(const std::string& k) {
    static const char* const kKeys[] = {"time", "delay", "transition", "delta", "iterations", "tag",
                                        "onStart", "onComplete", "onCancel", "onRepeat", "onPause", "onResume"};
    for (const char* key : kKeys)
        if (k == key) return true;
    return false;
}

}  // namespace

TransitionOptions TransitionOptions::fromValue(const Value& options, TweenProps* props) {
    TransitionOptions o;
    if (props) props->clear();
    const TablePtr& t = options.table();
    if (!t) return o;
    Value v = t->get("time");
    if (v.isNumber() && !std::isnan(v.toNumber())) o.time = std::max(0.0, v.toNumber());
    v = t->get("delay");
    if (v.isNumber() && std::isfinite(v.toNumber())) o.delay = std::max(0.0, v.toNumber());
    v = t->get("transition");
    if (v.isString()) {
        o.easing = v.str();
        if (!easingRawByName(o.easing)) {
            logLine("unknown easing '%s', using linear", o.easing);
            o.easing = "linear";
        }
    } else if (v.isFunction()) {
        o.easingFn = [v](double et, double d, double b, double c) {
            return v.call({Value(et), Value(d), Value(b), Value(c)}).toNumber(b + c);
        };
    }
    o.delta = t->get("delta").truthy();
    v = t->get("iterations");
    if (v.isNumber()) {
        double n = v.toNumber();
        // Non-finite or huge counts run for ever; a count of 1e30 would not fit and never ends anyway.
        o.iterations = std::isfinite(n) && n < 9.2e18 ? static_cast<int64_t>(n) : 0;
        if (std::isfinite(n) && n > 0 && n < 1) o.iterations = 1;
    }
    v = t->get("tag");
    if (v.isString() || v.isNumber()) o.tag = v.toString();
    o.onStart = callbackOf(t->get("onStart"));
    o.onComplete = callbackOf(t->get("onComplete"));
    o.onCancel = callbackOf(t->get("onCancel"));
    o.onRepeat = callbackOf(t->get("onRepeat"));
    o.onPause = callbackOf(t->get("onPause"));
    o.onResume = callbackOf(t->get("onResume"));
    if (props) {
        t->forEach([&](const Value& k, const Value& val) {
            if (!k.isString() || !val.isNumber() || isOptionKey(k.str())) return;
            props->emplace_back(k.str(), val.toNumber());
        });
    }
    return o;
}

}  // namespace platform
