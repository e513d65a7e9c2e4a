#pragma once
// Global named events of the runtime ("enterFrame", "system", "lmLogEvent", "evt..." of the game).
// Dispatch is synchronous and re-entrant: a listener may dispatch, add or remove listeners; listeners
// receive the very event table, so they may write into it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/value/value.h"

namespace platform {

using EventFn = std::function<Value(const Value& event)>;

// An object listener receives the call named after the event.
class EventListener {
public:
    virtual ~EventListener() = default;
    virtual Value onEvent(const std::string& name, const Value& event) = 0;
};

using ListenerId = uint64_t;  // 0 is never a valid id

class Runtime {
public:
    Runtime();
    ~Runtime();
    ListenerId addEventListener(const std::string& name, EventFn fn);
    // Object listeners are held weakly: a listener that died is skipped and dropped.
    ListenerId addEventListener(const std::string& name, const std::shared_ptr<EventListener>& obj);
    bool removeEventListener(ListenerId id);
    bool removeEventListener(const std::string& name, const std::shared_ptr<EventListener>& obj);
    bool hasEventListener(const std::string& name) const;
    // event is a table with a string "name"; returns the first truthy listener answer (or nil).
    // Every listener registered when dispatch starts and not removed meanwhile is called, in
    // registration order.
    Value dispatchEvent(const Value& event);
    void clear();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The process-wide runtime.
Runtime& runtime();

}  // namespace platform
