// The updater engine: limit, order, dead members, enable/disable forwarding, destroy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/qvl1000/engines/qvUpdaterEngine.h"

using platform::tbl;

namespace {

// One journal for the whole file: updates, hook calls and teardowns of different members land in
// it in call order, which is what the tests compare.
std::vector<std::string> events;

class Member : public qvl1000::qvMIXEnableDisable, public qvl1000::qvUpdater {
public:
    static std::shared_ptr<Member> make(std::string n) {
        auto m = qvl1000::qvClassBase::make<Member>();
        m->name = std::move(n);
        return m;
    }
    std::string name;
    bool dieOnUpdate = false;
    void update() override {
        events.push_back("update:" + name);
        // The member dies in its own update, after its entry is written, so the dying call itself
        // still shows in the journal.
        if (dieOnUpdate) dead = true;
    }

protected:
    void onEnabled() override { events.push_back("enabled:" + name); }
    void onDisabled() override { events.push_back("disabled:" + name); }
    void teardown() override { events.push_back("destroyed:" + name); }
};

// A member that is only an updater (no mixin, no destroy).
struct Bare : qvl1000::qvUpdater {
    void update() override { events.push_back("update:bare"); }
};

class UpdaterEngineTest : public ::testing::Test {
protected:
    // The journal outlives a single test, so entries left by the test before would spoil the
    // comparison.
    void SetUp() override { events.clear(); }
};

using S = std::vector<std::string>;

TEST_F(UpdaterEngineTest, MaxRefusesFurtherMembers) {
    auto e = qvl1000::qvUpdaterEngine::create(tbl({{"max", 2}}));
    auto a = Member::make("a");
    EXPECT_TRUE(e->add(a));
    EXPECT_TRUE(e->add(Member::make("b")));
    EXPECT_FALSE(e->add(Member::make("c")));
    EXPECT_EQ(e->members.size(), 2u);
    // The member refers back to its engine through a pointer that has to be locked first, so
    // adding it makes no ownership cycle.
    EXPECT_EQ(a->_engine.lock(), e);
    auto unlimited = qvl1000::qvUpdaterEngine::create();
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(unlimited->add(Member::make("m")));
    EXPECT_FALSE(unlimited->add(nullptr));
}

TEST_F(UpdaterEngineTest, UpdatesLastFirstAndDropsTheDeadRightAfterTheirUpdate) {
    auto e = qvl1000::qvUpdaterEngine::create();
    auto a = Member::make("a"), b = Member::make("b"), c = Member::make("c");
    b->dieOnUpdate = true;
    e->add(a);
    e->add(b);
    e->add(c);
    e->add(std::make_shared<Bare>());
    e->update();
    // The reverse of the order added. b dies halfway, yet a is still reached: going from the end,
    // taking b out moves just the entries that had their turn.
    EXPECT_EQ(events, (S{"update:bare", "update:c", "update:b", "update:a"}));
    ASSERT_EQ(e->members.size(), 3u);
    events.clear();
    e->update();
    EXPECT_EQ(events, (S{"update:bare", "update:c", "update:a"}));
}

TEST_F(UpdaterEngineTest, DisabledEngineUpdatesNothingAndForwardsEnableDisable) {
    auto e = qvl1000::qvUpdaterEngine::create();
    e->add(Member::make("a"));
    e->add(std::make_shared<Bare>());
    e->add(Member::make("b"));
    e->disable();
    e->update();
    // Enable and disable go in the order added, the opposite of update. The bare updater has no
    // mixin and gets no call.
    EXPECT_EQ(events, (S{"disabled:a", "disabled:b"}));
    events.clear();
    e->disable();  // already disabled: nothing
    e->enable();
    EXPECT_EQ(events, (S{"enabled:a", "enabled:b"}));
}

TEST_F(UpdaterEngineTest, DestroyTakesMembersDownLastFirstOnce) {
    auto e = qvl1000::qvUpdaterEngine::create();
    e->add(Member::make("a"));
    e->add(std::make_shared<Bare>());
    e->add(Member::make("b"));
    e->destroy();
    e->destroy();
    // Teardown runs from the last member to the first, and the second destroy adds no entry. The
    // bare member is dropped without one.
    EXPECT_EQ(events, (S{"destroyed:b", "destroyed:a"}));
    EXPECT_TRUE(e->members.empty());
    EXPECT_TRUE(e->destroyed());
}

}  // namespace
