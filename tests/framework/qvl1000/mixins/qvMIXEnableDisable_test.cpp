/*
 * Checks the enabled flag with its enable and disable hooks, both in a native class and as a
 * member table merged into a class described by data. The two forms answer alike: a call that
 * changes the flag gives back the object itself, and a call that changes nothing gives null or
 * nil. The native tests count hook calls in a small subclass, while the last test goes through
 * Class::flatten, newObject and invoke.
 */
#include "framework/qvl1000/mixins/qvMIXEnableDisable.h"

#include <gtest/gtest.h>

using namespace platform;
using qvl1000::Class;
using qvl1000::qvMIXEnableDisable;

namespace {

struct Switch : qvMIXEnableDisable {
    static std::shared_ptr<Switch> create(const Value& o = {}) { return make<Switch>(o); }
    int enabledCalls = 0, disabledCalls = 0;

protected:
    void onEnabled() override { ++enabledCalls; }
    void onDisabled() override { ++disabledCalls; }
};

TEST(EnableDisable, HooksRunOnlyOnAChange) {
    auto s = Switch::create(tbl({{"enabled", false}}));
    EXPECT_TRUE(s->enabled);  // never taken from the options

    EXPECT_EQ(s->enable(), nullptr);
    EXPECT_EQ(s->enabledCalls, 0);

    EXPECT_EQ(s->disable(), s.get());
    EXPECT_EQ(s->disable(), nullptr);
    EXPECT_FALSE(s->enabled);
    EXPECT_EQ(s->disabledCalls, 1);

    EXPECT_EQ(s->enable(), s.get());
    EXPECT_TRUE(s->enabled);
    EXPECT_EQ(s->enabledCalls, 1);
}

TEST(EnableDisable, WithoutHooksTogglesSilently) {
    // The mixin can be made by itself: its own hooks do nothing, so no subclass is needed to
    // toggle it.
    auto m = qvMIXEnableDisable::create();
    EXPECT_EQ(m->disable(), m.get());
    EXPECT_EQ(m->enable(), m.get());
    EXPECT_TRUE(m->enabled);
}

// A class described by data merging the mixin in place of a base.
TEST(EnableDisable, MemberTableServesDataDefinedClasses) {
    int disabled = 0;
    TablePtr mixin = qvMIXEnableDisable::memberTable();
    // In a data class the hook is an entry of the table, found by its name and given the object as
    // its first argument.
    TablePtr cls = Class::flatten({tbl({{"onDisabled", fn([&](const Args& a) {
                                           EXPECT_TRUE(a[0].isTable());
                                           ++disabled;
                                           return Value();
                                       })}}),
                                   Value(mixin)});
    cls->set("superenable", Value(mixin));

    // The option is ignored in this form too: the object starts enabled.
    Value a = Class::newObject(cls, tbl({{"enabled", false}}));
    Value b = Class::newObject(cls);
    EXPECT_EQ(a.table()->lookup(Value("enabled")), Value(true));

    EXPECT_TRUE(Class::invoke(a, "enable").isNil());
    EXPECT_EQ(Class::invoke(a, "disable"), a);
    EXPECT_TRUE(Class::invoke(a, "disable").isNil());
    EXPECT_EQ(disabled, 1);
    EXPECT_EQ(a.get("enabled"), Value(false));
    EXPECT_EQ(b.table()->lookup(Value("enabled")), Value(true));  // the class is untouched
    EXPECT_EQ(Class::invoke(a, "enable"), a);                       // no onEnabled: silent
    EXPECT_EQ(a.get("enabled"), Value(true));
}

}  // namespace
