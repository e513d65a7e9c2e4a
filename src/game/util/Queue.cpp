/*
 * Keeps queued values in an ordered map under consecutive indices, so a value can be looked up by
 * position while others leave from the front.
 */
#include "game/util/Queue.h"

#include <stdexcept>

#include "framework/Lumarind/lmLog.h"

namespace util {

void Queue::insert(const platform::Value& value) {
    if (value.isNil()) throw std::logic_error("cannot insert nil");
    slots_[++last] = value;
}

platform::Value Queue::retrieve() {
    if (isempty()) throw std::logic_error("cannot retrieve from empty queue");
    auto it = slots_.find(first);
    platform::Value v = it->second;
    slots_.erase(it);
    // Neither counter is reset when the queue empties: after two inserts and two retrievals first
    // is 3 and last 2, and the next insert takes 3.
    ++first;
    return v;
}

int64_t Queue::find(const platform::Value& value) const {
    for (int64_t i = first; i <= last; ++i)
        if (slots_.at(i) == value) return i;
    return 0;
}

platform::Value Queue::at(int64_t index) const {
    auto it = slots_.find(index);
    return it == slots_.end() ? platform::Value() : it->second;
}

void Queue::printQueue() const {
    Log::info("Queue:");
    for (int64_t i = first; i <= last; ++i) Log::info("{}: {}", i, slots_.at(i).toString());
}

}  // namespace util
