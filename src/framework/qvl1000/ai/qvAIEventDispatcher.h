#pragma once
// The framework's event dispatcher for plain objects (not display objects): listeners kept per
// event name and called in the order they were added, then the event's optional completion
// callback. The framework keeps it among its classes; no part of the game loads it.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/qvl1000/qvClassBase.h"

namespace qvl1000 {

// One dispatch: its name, the fields it carries, and what to call once every listener has had it.
struct qvAIEvent {
    std::string name;
    platform::Value data;
    std::function<void(const qvAIEvent&)> onComplete;
};

class qvAIEventDispatcher : public qvClassBase {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.ai.qvAIEventDispatcher";
    using Listener = std::function<void(const qvAIEvent&)>;
    using ListenerId = uint64_t;

    static std::shared_ptr<qvAIEventDispatcher> create(const platform::Value& options = {}) {
        return make<qvAIEventDispatcher>(options);
    }
    const char* typeName() const override { return "qvAIEventDispatcher"; }

    // Appends the listener to the name's list; the id removes it again. An empty function is refused (0).
    ListenerId addEventListener(const std::string& name, Listener listener);
    // False when the id is not listening to that name.
    bool removeEventListener(const std::string& name, ListenerId id);
    bool hasEventListener(const std::string& name) const;
    // Calls the name's listeners in the order they were added, then the completion callback (also
    // when nobody listens). A listener added during the dispatch waits for the next one; one
    // removed during it is not called.
    void dispatchEvent(const qvAIEvent& event);

protected:
    void teardown() override;

private:
    struct Entry {
        ListenerId id;
        Listener fn;
    };
    std::map<std::string, std::vector<Entry>> listeners_;
    ListenerId next_ = 1;
};

}  // namespace qvl1000
