#pragma once
// A first-in-first-out queue whose elements keep the index they were inserted at: `first` and
// `last` only grow, so an index found once stays valid while the element is queued.

#include <cstdint>
#include <map>

#include "platform/value/value.h"

namespace util {

class Queue {
public:
    int64_t first = 1;  // index of the oldest element
    int64_t last = 0;   // index of the newest element

    // Appends at last + 1. Throws std::logic_error "cannot insert nil" for nil.
    void insert(const platform::Value& value);
    // Removes and returns the oldest element. Throws std::logic_error
    // "cannot retrieve from empty queue" when empty.
    platform::Value retrieve();
    bool isempty() const { return last < first; }
    // The slot index of the first element equal to value, or 0.
    int64_t find(const platform::Value& value) const;
    int64_t numElements() const { return isempty() ? 0 : last - first + 1; }
    // The element at a slot index; nil outside first..last.
    platform::Value at(int64_t index) const;
    // "Queue:" and one line per element, "index: value", through the log.
    void printQueue() const;

private:
    std::map<int64_t, platform::Value> slots_;
};

}  // namespace util
