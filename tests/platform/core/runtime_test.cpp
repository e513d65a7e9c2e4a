/*
 * Tests event dispatch by name to function and object listeners, above all when a listener changes
 * the list or dispatches again while a dispatch is running. A removal takes effect at once, even
 * in the dispatch under way, while an added listener waits for the next dispatch. The event is a
 * shared table that travels through the listeners in the order they were added, and the first
 * truthy answer becomes the result of the dispatch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/runtime.h"

using namespace platform;

namespace {
struct Named : EventListener {
    std::vector<std::string> seen;
    Value answer;
    Value onEvent(const std::string& name, const Value& event) override {
        // Records the name passed in next to the one in the table, so "e:e" shows that both agree.
        seen.push_back(name + ":" + event["name"].str());
        return answer;
    }
};

Value ev(const char* name) { return tbl({{"name", name}}); }
}  // namespace

TEST(Runtime, ListenersChangingTheListDuringDispatch) {
    Runtime rt;
    std::vector<std::string> calls;
    // Declared before the listeners, which capture the ids by reference and use them once
    // registration has filled them in.
    ListenerId self = 0, victim = 0;
    self = rt.addEventListener("e", [&](const Value&) {
        calls.push_back("self");
        rt.removeEventListener(self);
        rt.removeEventListener(victim);  // later in this dispatch: not called
        rt.addEventListener("e", [&](const Value&) { calls.push_back("new"); return Value(); });
        return Value();
    });
    victim = rt.addEventListener("e", [&](const Value&) { calls.push_back("victim"); return Value(); });
    rt.addEventListener("e", [&](const Value&) { calls.push_back("last"); return Value(); });

    rt.dispatchEvent(ev("e"));
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "last"}));
    calls.clear();
    rt.dispatchEvent(ev("e"));
    // The listener added during the first dispatch went to the end of the list, so it follows
    // "last".
    EXPECT_EQ(calls, (std::vector<std::string>{"last", "new"}));
    EXPECT_FALSE(rt.removeEventListener(self));
}

TEST(Runtime, ReentrantDispatch) {
    Runtime rt;
    std::vector<std::string> calls;
    int depth = 0;
    rt.addEventListener("outer", [&](const Value&) {
        calls.push_back("outer" + std::to_string(depth));
        // depth counts entries, so the nesting goes three levels deep: outer0, outer1, outer2. The
        // deepest level then sends "inner" while its listener still exists and goes on to
        // "outer-b", which removes it. When the two upper levels send "inner" on their way back,
        // nobody is left to hear it.
        if (depth++ < 2) rt.dispatchEvent(ev("outer"));  // same event, nested
        rt.dispatchEvent(ev("inner"));
        return Value();
    });
    ListenerId inner = rt.addEventListener("inner", [&](const Value&) {
        calls.push_back("inner");
        return Value();
    });
    rt.addEventListener("outer", [&](const Value&) {
        calls.push_back("outer-b");
        rt.removeEventListener(inner);  // during a nested dispatch: takes effect at once
        return Value();
    });
    rt.dispatchEvent(ev("outer"));
    EXPECT_EQ(calls, (std::vector<std::string>{"outer0", "outer1", "outer2", "inner", "outer-b", "outer-b",
                                                "outer-b"}));
    EXPECT_FALSE(rt.hasEventListener("inner"));
}

TEST(Runtime, EventTableWritesAndAnswers) {
    Runtime rt;
    auto obj = std::make_shared<Named>();
    obj->answer = "from object";
    rt.addEventListener("e", [](const Value& e) {
        // The const reference protects the handle, not the table behind it, so the write reaches
        // the later listeners.
        e.set("mark", 1);
        return Value(false);  // falsy answers do not count
    });
    rt.addEventListener("e", obj);
    rt.addEventListener("e", [](const Value& e) {
        EXPECT_EQ(e["mark"].toInt(), 1);
        e.set("mark", 2);
        return Value("later");
    });
    Value event = ev("e");
    // The third listener still runs after the object has answered, but its "later" does not
    // replace the first answer.
    EXPECT_EQ(rt.dispatchEvent(event).str(), "from object");
    EXPECT_EQ(event["mark"].toInt(), 2);  // the caller sees the listeners' writes
    EXPECT_EQ(obj->seen, (std::vector<std::string>{"e:e"}));
}

TEST(Runtime, ObjectListenersAreWeakAndRemovable) {
    Runtime rt;
    auto a = std::make_shared<Named>();
    auto b = std::make_shared<Named>();
    rt.addEventListener("e", a);
    rt.addEventListener("e", b);
    rt.addEventListener("f", a);
    // Drops the last owner. The runtime holds object listeners weakly, so the next dispatch must
    // skip this one.
    a.reset();
    rt.dispatchEvent(ev("e"));
    EXPECT_EQ(b->seen.size(), 1u);
    EXPECT_FALSE(rt.removeEventListener("f", nullptr));
    EXPECT_FALSE(rt.hasEventListener("f"));  // its only listener died
    EXPECT_TRUE(rt.removeEventListener("e", b));
    EXPECT_FALSE(rt.hasEventListener("e"));
    // A null object or an empty function is not registered; the id 0 says so.
    EXPECT_EQ(rt.addEventListener("e", std::shared_ptr<EventListener>()), 0u);
    EXPECT_EQ(rt.addEventListener("e", EventFn()), 0u);
}

TEST(Runtime, ClearDuringDispatchStopsTheRest) {
    Runtime rt;
    int later = 0;
    rt.addEventListener("e", [&](const Value&) {
        rt.clear();
        return Value();
    });
    rt.addEventListener("e", [&](const Value&) {
        ++later;
        return Value();
    });
    rt.dispatchEvent(ev("e"));
    EXPECT_EQ(later, 0);
    EXPECT_FALSE(rt.hasEventListener("e"));
}
