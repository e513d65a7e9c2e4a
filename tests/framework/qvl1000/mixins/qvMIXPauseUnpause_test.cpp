/*
 * Checks the paused flag with its pause and unpause hooks, in a native subclass and in the table
 * form used by classes described by data. The starting state comes from the options, and from then
 * on a hook runs just when the flag really changes. A call that changes it gives back the object;
 * a repeated call gives null or nil.
 */
#include "framework/qvl1000/mixins/qvMIXPauseUnpause.h"

#include <gtest/gtest.h>

#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/qvApplicationShared.h"
#include "platform/value/json.h"

using namespace platform;
using qvl1000::Class;
using qvl1000::qvMIXPauseUnpause;

namespace {

struct Clock : qvMIXPauseUnpause {
    static std::shared_ptr<Clock> create(const Value& o = {}) { return make<Clock>(o); }
    int pausedCalls = 0, unpausedCalls = 0;

protected:
    void onPaused() override { ++pausedCalls; }
    void onUnpaused() override { ++unpausedCalls; }
};

// Only an explicit false in the options starts an object running.
TEST(PauseUnpause, StartsPausedUnlessTheOptionsSayFalse) {
    // 0 and "no" keep the object paused: the option has to be the boolean false, not something
    // that reads like it.
    const std::pair<Value, bool> cases[] = {
        {Value(), true}, {tbl({}), true}, {tbl({{"paused", true}}), true},
        {tbl({{"paused", 0}}), true}, {tbl({{"paused", "no"}}), true}, {tbl({{"paused", false}}), false},
    };
    for (const auto& [options, paused] : cases) {
        EXPECT_EQ(Clock::create(options)->paused, paused) << jsonEncode(options);
        // The same options go through the table form, so both ways of making an object are held to
        // one rule.
        Value obj = Class::newObject(qvMIXPauseUnpause::memberTable(), options);
        EXPECT_EQ(obj.table()->lookup(Value("paused")), Value(paused)) << jsonEncode(options);
    }
}

TEST(PauseUnpause, HooksRunOnlyOnAChange) {
    auto c = Clock::create();
    // A clock made without options is already paused, so this first call changes nothing and
    // counts no hook.
    EXPECT_EQ(c->pause(), nullptr);
    EXPECT_EQ(c->pausedCalls, 0);
    EXPECT_EQ(c->unpause(), c.get());
    EXPECT_EQ(c->unpause(), nullptr);
    EXPECT_FALSE(c->paused);
    EXPECT_EQ(c->unpausedCalls, 1);
    EXPECT_EQ(c->pause(), c.get());
    EXPECT_TRUE(c->paused);
    EXPECT_EQ(c->pausedCalls, 1);
}

// A class described by data merging the mixin, made by its module path as the framework registers it.
TEST(PauseUnpause, MemberTableServesDataDefinedClassesAndThePathIsRegistered) {
    qvl1000::appshared::registerFrameworkClasses();
    auto made = qvl1000::classes().createAs<qvMIXPauseUnpause>(qvMIXPauseUnpause::kModulePath, tbl({{"paused", false}}));
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->paused);
    EXPECT_EQ(made->pause(), made.get());  // no hooks: silent

    int paused = 0;
    TablePtr mixin = qvMIXPauseUnpause::memberTable();
    TablePtr cls = Class::flatten({tbl({{"onPaused", fn([&](const Args& a) {
                                           EXPECT_TRUE(a[0].isTable());
                                           ++paused;
                                           return Value();
                                       })}}),
                                   Value(mixin)});
    Value a = Class::newObject(cls, tbl({{"paused", false}}));
    Value b = Class::newObject(cls);
    // Made with paused false, this object is already running, so there is nothing to unpause.
    EXPECT_TRUE(Class::invoke(a, "unpause").isNil());
    EXPECT_EQ(Class::invoke(a, "pause"), a);
    EXPECT_TRUE(Class::invoke(a, "pause").isNil());
    EXPECT_EQ(paused, 1);
    // b shares its class with a but was made without options, so it started paused, and the calls
    // on a did not touch it.
    EXPECT_EQ(b.table()->lookup(Value("paused")), Value(true));
    EXPECT_EQ(Class::invoke(a, "unpause"), a);  // no onUnpaused: silent
    EXPECT_EQ(a.get("paused"), Value(false));
}

}  // namespace
