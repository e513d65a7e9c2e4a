// The dispatcher for plain objects: listeners by name in the order added, the completion after them.
#include "framework/qvl1000/ai/qvAIEventDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/qvApplicationShared.h"

using platform::Value;
using qvl1000::qvAIEvent;
using qvl1000::qvAIEventDispatcher;

namespace {

TEST(AIEventDispatcher, ListenersRunInTheOrderAddedThenTheCompletionOnlyForTheirName) {
    // createAs finds the class by its path in the shared registry, so registration comes first.
    qvl1000::appshared::registerFrameworkClasses();
    auto d = qvl1000::classes().createAs<qvAIEventDispatcher>(qvAIEventDispatcher::kModulePath);
    ASSERT_TRUE(d);
    std::vector<std::string> calls;
    auto note = [&](const std::string& who) {
        // who is copied because the listener outlives this call's argument; calls is held by
        // reference and must stay alive as long as events are sent.
        return [&calls, who](const qvAIEvent& e) { calls.push_back(who + ":" + e.name + ":" + e.data["n"].toString()); };
    };
    d->addEventListener("seen", note("a"));
    // This id is kept to take out the middle listener later, which shows that a and c hold their
    // order.
    const auto b = d->addEventListener("seen", note("b"));
    d->addEventListener("seen", note("c"));
    d->addEventListener("other", note("x"));
    EXPECT_EQ(d->addEventListener("seen", {}), 0u);  // nothing to call: refused

    // The completion travels inside the event and is not in the listener list, so a name without
    // listeners still gets it.
    qvAIEvent e{"seen", platform::tbl({{"n", 1}}), [&](const qvAIEvent& ev) { calls.push_back("done:" + ev.name); }};
    d->dispatchEvent(e);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:seen:1", "b:seen:1", "c:seen:1", "done:seen"}));

    calls.clear();
    EXPECT_TRUE(d->removeEventListener("seen", b));
    EXPECT_FALSE(d->removeEventListener("seen", b));
    EXPECT_FALSE(d->removeEventListener("other", b));  // the id of another name
    d->dispatchEvent({"seen", platform::tbl({{"n", 2}}), {}});
    EXPECT_EQ(calls, (std::vector<std::string>{"a:seen:2", "c:seen:2"}));

    // Nobody listens: the completion still comes.
    calls.clear();
    d->dispatchEvent({"unheard", Value(), [&](const qvAIEvent&) { calls.push_back("done"); }});
    EXPECT_EQ(calls, (std::vector<std::string>{"done"}));
    EXPECT_FALSE(d->hasEventListener("unheard"));
}

TEST(AIEventDispatcher, ChangesDuringADispatchTakeEffectAfterItOrAtTheRemovedListener) {
    auto d = qvAIEventDispatcher::create();
    std::vector<std::string> calls;
    // The first listener holds this variable by reference and reads it at dispatch time, after the
    // second addEventListener call has filled in the real id.
    qvAIEventDispatcher::ListenerId second = 0;
    d->addEventListener("go", [&](const qvAIEvent&) {
        calls.push_back("first");
        d->removeEventListener("go", second);  // not called in this dispatch
        d->addEventListener("go", [&](const qvAIEvent&) { calls.push_back("added"); });  // waits for the next
    });
    second = d->addEventListener("go", [&](const qvAIEvent&) { calls.push_back("second"); });
    d->dispatchEvent({"go", Value(), [&](const qvAIEvent&) { calls.push_back("done"); }});
    // The first listener removes the second before its turn and adds one for later, so this pass
    // gives just "first" and "done".
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "done"}));
    calls.clear();
    d->dispatchEvent({"go", Value(), {}});
    // On this pass the first listener runs again and adds yet another, which waits too; "added" is
    // heard once, from the listener added in the pass before.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));

    // Destroy forgets every listener and takes no new one.
    calls.clear();
    d->destroy();
    d->dispatchEvent({"go", Value(), [&](const qvAIEvent&) { calls.push_back("done"); }});
    EXPECT_EQ(calls, (std::vector<std::string>{"done"}));
    // The same refusal id, 0, as for an empty function.
    EXPECT_EQ(d->addEventListener("go", [](const qvAIEvent&) {}), 0u);
}

}  // namespace
