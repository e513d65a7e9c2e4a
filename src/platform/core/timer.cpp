/*
 * Keeps shared timer records in one list and fires the due ones from step(). A step first gathers
 * raw pointers to the due records, then sorts and calls them, so the list must keep each record
 * alive until the callbacks are done. For that reason cancel and clear only mark records while
 * callbacks run, and the end of the step removes them. The flags on a record are checked again
 * just before its callback, which lets one callback cancel or pause another timer due in the same
 * step.
 */
#include "platform/core/timer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

// stepping is true just while callbacks run. nextSeq orders timers with equal due times, and
// lastStep serves as the clock when no time source is set.
struct Timers::Impl {
    std::vector<TimerHandle> list;  // live timers, in order made
    std::vector<TimerRecord*> due;  // scratch of a step
    std::function<double()> nowFn;
    double lastStep = 0;
    uint64_t nextSeq = 1;
    bool stepping = false;
};

Timers::Timers() : impl_(std::make_unique<Impl>()) {}
Timers::~Timers() = default;

void Timers::setTimeSource(std::function<double()> now) { impl_->nowFn = std::move(now); }

double Timers::now() const { return impl_->nowFn ? impl_->nowFn() : impl_->lastStep; }

TimerHandle Timers::performWithDelay(double delayMs, TimerFn fn, int64_t iterations) {
    if (!fn) return nullptr;
    if (!std::isfinite(delayMs) || delayMs < 0) delayMs = 0;
    auto h = std::make_shared<TimerRecord>();
    h->fn_ = std::move(fn);
    h->delay_ = delayMs;
    h->due_ = now() + delayMs;
    h->iterations_ = iterations < 0 ? 0 : iterations;
    h->seq_ = impl_->nextSeq++;
    // A callback may get here in mid-step: growing the list is harmless then, because step() is
    // walking its own array of pointers, which the new timer is not in.
    impl_->list.push_back(h);
    return h;
}

TimerHandle Timers::performWithDelay(double delayMs, const Value& listener, int64_t iterations) {
    if (listener.isFunction()) {
        // The callback holds its own copy of the function value, unlike the two weakly held
        // listener kinds below.
        Value f = listener;
        return performWithDelay(delayMs, [f](const Value& e) { f.call({e}); }, iterations);
    }
    if (listener.isTable() && listener.get("timer").isFunction()) {
        // The table is held weakly: a listener table that went away ends the timer quietly.
        std::weak_ptr<Table> weak = listener.table();
        return performWithDelay(
            delayMs,
            [weak](const Value& e) {
                if (auto t = weak.lock()) {
                    Value self(t);
                    // The field is looked up at each firing, so a "timer" function replaced later
                    // is the one called.
                    self.get("timer").call({self, e});
                }
            },
            iterations);
    }
    if (auto obj = listener.as<EventListener>()) {
        std::weak_ptr<EventListener> weak = obj;
        return performWithDelay(
            delayMs,
            [weak](const Value& e) {
                if (auto o = weak.lock()) o->onEvent("timer", e);
            },
            iterations);
    }
    return nullptr;
}

bool Timers::cancel(const TimerHandle& h) {
    // At exit the timers may be gone before an owner that cancels its timer in its destructor.
    if (!h || h->cancelled_ || h->finished_ || !impl_) return false;
    h->cancelled_ = true;
    if (!impl_->stepping) {
        h->fn_ = nullptr;
        std::erase_if(impl_->list, [&](const TimerHandle& t) { return t.get() == h.get(); });
    }
    return true;
}

double Timers::pause(const TimerHandle& h) {
    if (!h || !h->running()) return -1;
    // An overdue timer keeps 0 and is due as soon as it resumes. Due at 1500 and paused at 1200,
    // it keeps 300; resumed at 5000, it is due at 5300.
    h->remaining_ = std::max(0.0, h->due_ - now());
    h->paused_ = true;
    return h->remaining_;
}

double Timers::resume(const TimerHandle& h) {
    if (!h || !h->paused_ || h->cancelled_ || h->finished_) return -1;
    h->paused_ = false;
    h->due_ = now() + h->remaining_;
    return h->remaining_;
}

void Timers::cancelAll() {
    // Works on a copy, since cancel erases from the list outside a step.
    auto list = impl_->list;
    for (auto& h : list) cancel(h);
}
void Timers::pauseAll() {
    for (auto& h : impl_->list) pause(h);
}
void Timers::resumeAll() {
    for (auto& h : impl_->list) resume(h);
}

void Timers::step(double nowMs) {
    Impl& d = *impl_;
    if (d.stepping) return;  // a callback stepping the timers again does nothing
    d.lastStep = nowMs;
    std::vector<TimerRecord*> due;
    // Borrows the buffer of the previous step, and the swap at the end gives it back, so its
    // capacity is reused.
    due.swap(d.due);
    due.clear();
    for (auto& h : d.list)
        if (h->running() && h->due_ <= nowMs) due.push_back(h.get());
    if (!due.empty()) {
        std::sort(due.begin(), due.end(), [](const TimerRecord* a, const TimerRecord* b) {
            return a->due_ != b->due_ ? a->due_ < b->due_ : a->seq_ < b->seq_;
        });
        d.stepping = true;
        // The list keeps every record alive during the step: removal waits until the end.
        for (TimerRecord* t : due) {
            // An earlier callback of this step may have cancelled or paused this timer.
            if (!t->running()) continue;
            ++t->count_;
            bool last = t->iterations_ > 0 && t->count_ >= t->iterations_;
            if (last) {
                // Set before the callback runs, so cancelling a timer from its own last firing
                // returns false.
                t->finished_ = true;
            } else if (t->delay_ > 0) {
                double next = t->due_ + t->delay_;
                // Due at 100 with delay 100 and a step at 350: 200 has passed, so next is 100 +
                // 100 * (2 + 1) = 400, and count rises by one only.
                if (next <= nowMs) next = t->due_ + t->delay_ * (std::floor((nowMs - t->due_) / t->delay_) + 1);
                t->due_ = next;
            } else {
                // A zero delay would divide by zero above; such a timer simply fires again on the
                // next step.
                t->due_ = nowMs;
            }
            Value event = tbl({{"name", "timer"}, {"source", Value(std::static_pointer_cast<Object>(t->shared_from_this()))},
                               {"count", t->count_}, {"time", nowMs}});
            auto fn = t->fn_;  // the callback may cancel (and so release) its own timer
            fn(event);
        }
        d.stepping = false;
    }
    // Ended timers drop their callbacks now, so what they captured goes with them rather than
    // with the last handle.
    std::erase_if(d.list, [](const TimerHandle& t) {
        if (!t->cancelled_ && !t->finished_) return false;
        t->fn_ = nullptr;
        return true;
    });
    due.clear();
    d.due.swap(due);
}

size_t Timers::activeCount() const {
    size_t n = 0;
    // Counted one by one because ended records can stay in the list until a step finishes.
    for (auto& h : impl_->list)
        if (!h->cancelled_ && !h->finished_) ++n;
    return n;
}

void Timers::clear() {
    for (auto& h : impl_->list) h->cancelled_ = true;
    // During a step the callbacks and records are left for its final removal, as step() still
    // holds pointers to them.
    if (impl_->stepping) return;
    for (auto& h : impl_->list) h->fn_ = nullptr;
    impl_->list.clear();
}

}  // namespace platform
