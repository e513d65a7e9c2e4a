/*
 * Checks the framework's two kinds of class: tables merged by Class::flatten and derive, and
 * native subclasses of qvClassBase. flatten copies entries into one plain table, where the first
 * table to define a key wins; derive adds a base and records it as super, so that an init can
 * reach it. Native objects are made with init running from base to derived, while destroy runs
 * teardown the other way round and just once. The registry ties a module path to a maker and gives
 * null with a logged error when making fails.
 */
#include "framework/qvl1000/qvClassBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/Lumarind/log_capture.h"
#include "framework/qvl1000/ClassRegistry.h"

using namespace platform;
using qvl1000::Class;

namespace {

// Hands t back so that a table and its lookup record can be written as one expression in the case
// list.
Value withLookup(Value t, Value record) {
    t.table()->setLookupRecord(record.table());
    return t;
}

struct FlattenCase {
    const char* name;
    std::vector<Value> args;
    std::vector<std::pair<std::string, Value>> expect;  // exactly these entries
};

TEST(ClassFlatten, MergesByTheFirstDefinition) {
    Value fA = fn([](const Args&) { return Value("a"); });
    Value fB = fn([](const Args&) { return Value("b"); });
    Value shared = tbl({{"k", 1}});
    Value base = tbl({{"init", fB}, {"y", 2}, {"list", shared}});
    Value cls = tbl({{"v", 1}, {"w", 3}});
    Value deeper = tbl({{"z", 9}, {"w", 4}});
    // A class that itself looks further, in deeper. Both define w, so the 3 here must win over
    // deeper's 4, while z is found just in deeper.
    Value chained = withLookup(tbl({{"v", 1}, {"w", 3}}), deeper);
    Value op = fn([](const Args&) { return Value("op"); });
    Value loopA = tbl({{"a", 1}});
    Value loopB = tbl({{"b", 2}});
    // Two tables that look each other up: flatten has to notice that it has come round, or
    // following the records would not end.
    loopA.table()->setLookupRecord(loopB.table());
    loopB.table()->setLookupRecord(loopA.table());

    std::vector<FlattenCase> cases = {
        {"alone: a copy", {tbl({{"x", 1}, {"f", fA}})}, {{"x", 1}, {"f", fA}}},
        {"own lookup-target entry dropped", {tbl({{"x", 1}, {"__index", cls}})}, {{"x", 1}}},
        {"derived wins, base fills in", {tbl({{"init", fA}, {"x", 1}}), base},
         {{"init", fA}, {"x", 1}, {"y", 2}, {"list", shared}}},
        {"nil ends the list", {tbl({{"x", 1}}), Value(), base}, {{"x", 1}}},
        {"object over its class", {withLookup(tbl({{"v", 2}}), cls)}, {{"v", 2}, {"w", 3}}},
        {"class chain followed", {withLookup(tbl({{"v", 2}}), chained)}, {{"v", 2}, {"w", 3}, {"z", 9}}},
        {"operator record naming its target",
         {withLookup(tbl({{"v", 2}}), tbl({{"__tostring", op}, {"__index", chained}}))},
         {{"v", 2}, {"__tostring", op}, {"w", 3}, {"z", 9}}},
        {"operation target not followed", {withLookup(tbl({{"v", 2}}), tbl({{"op", 1}, {"__index", fA}}))},
         {{"v", 2}, {"op", 1}}},
        {"looping lookup records end", {loopA}, {{"a", 1}, {"b", 2}}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TablePtr r = Class::flatten(c.args);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->lookupRecord(), nullptr);
        // The size is checked along with the entries so that an extra key fails the case as well.
        EXPECT_EQ(r->size(), c.expect.size());
        for (const auto& [k, v] : c.expect) EXPECT_EQ(r->get(std::string_view(k)), v) << k;
        if (!c.args.empty() && c.args[0].isTable()) {
            // Even a lone table gives a new one, so writing to the result leaves the argument
            // alone.
            EXPECT_NE(r, c.args[0].table());
        }
    }
    loopA.table()->setLookupRecord(nullptr);  // the loop would outlive the test
}

TEST(ClassFlatten, IsASnapshotSharingItsDefaults) {
    Value list = arr({1, 2});
    Value base = tbl({{"list", list}, {"n", 1}});
    TablePtr cls = Class::flatten({tbl({}), base});
    // Written after the merge: the class keeps n = 1 and gets no "extra", since flatten copied the
    // entries when it ran.
    base.set("n", 2);
    base.set("extra", true);
    EXPECT_EQ(cls->get("n"), Value(1));
    EXPECT_FALSE(cls->has("extra"));
    EXPECT_EQ(cls->get("list"), list);  // the same list, not a clone
}

// Three class modules, each of whose init calls the base recorded by its own module, as the
// framework's classes do. Calling the object's class's super instead would loop forever.
TEST(ClassModel, InitReachesTheBaseOfTheDefiningModule) {
    auto trace = std::make_shared<std::vector<std::string>>();
    // Each init knows its module's class by reference (not owning it, so no cycle).
    auto initOf = [trace](std::string name, const TablePtr* module) {
        // module points at the variable, not at the table: when this function is made, A, B or C
        // is still empty and is filled by the assignment around the call. The variable is read
        // when init runs.
        return fn([trace, name, module](const Args& a) {
            Value super = (*module)->get("super");
            if (super.isTable()) super.get("init").call(a);
            // The entry is written after the base's init returns, which gives A, B, C for an
            // object of C. A has no super, so the chain ends there.
            trace->push_back(name + ":" + a[1].get("tag").toString());
            return Value();
        });
    };
    TablePtr A, B, C;
    A = Class::flatten({tbl({{"init", initOf("A", &A)}, {"hello", "A"}, {"size", 1}})});
    B = Class::derive(tbl({{"init", initOf("B", &B)}, {"size", 2}}), Value(A));
    C = Class::derive(tbl({{"init", initOf("C", &C)}}), Value(B));

    EXPECT_EQ(C->get("super"), Value(B));
    // B's 2 hides A's 1 and reaches C through B; "hello" comes all the way from A.
    EXPECT_EQ(C->get("size"), Value(2));
    EXPECT_EQ(C->get("hello"), Value("A"));

    Value obj = Class::newObject(C, tbl({{"tag", "t"}}));
    EXPECT_EQ(*trace, (std::vector<std::string>{"A:t", "B:t", "C:t"}));
    EXPECT_EQ(obj.table()->lookup(Value("size")), Value(2));

    obj.set("size", 5);  // an object's write stays on the object
    EXPECT_EQ(C->get("size"), Value(2));
}

TEST(ClassModel, NewWithoutOptionsGivesInitAnEmptyRecord) {
    Value seen;
    TablePtr cls = Class::flatten({tbl({{"init", fn([&](const Args& a) {
                                              // Stays nil when no second argument arrives, so the
                                              // loop below can tell a missing record from an empty
                                              // one.
                                              seen = a.size() > 1 ? a[1] : Value();
                                              return Value();
                                          })}})});
    for (Value options : {Value(), Value(7), Value("x")}) {
        seen = Value();
        Class::newObject(cls, options);
        ASSERT_TRUE(seen.isTable());
        EXPECT_TRUE(seen.table()->empty());
    }
    Value given = tbl({{"a", 1}});
    Class::newObject(cls, given);
    EXPECT_EQ(seen, given);
}

TEST(ClassModel, InvokeUsesOwnOperationsBeforeTheClass) {
    TablePtr cls = Class::flatten({tbl({{"who", fn([](const Args&) { return Value("class"); })}})});
    Value obj = Class::newObject(cls);
    EXPECT_EQ(Class::invoke(obj, "who"), Value("class"));
    // An object's own operation gets the object as its first argument, just as one from the class
    // does; without it the answer would be "?".
    obj.set("who", fn([](const Args& a) { return Value(a[0].isTable() ? "own" : "?"); }));
    EXPECT_EQ(Class::invoke(obj, "who"), Value("own"));
    EXPECT_TRUE(Class::invoke(obj, "missing").isNil());
}

// ---- native classes ----

struct Base : qvl1000::qvClassBase {
    static std::shared_ptr<Base> create(const Value& o = {}) { return make<Base>(o); }
    std::vector<std::string> calls;
    Value options;
    int teardowns = 0;
    void init(const Value& o) override {
        qvClassBase::init(o);
        options = o;
        calls.push_back("Base::init");
    }

protected:
    void teardown() override {
        ++teardowns;
        calls.push_back("Base::teardown");
    }
};

struct Derived : Base {
    static std::shared_ptr<Derived> create(const Value& o = {}) { return make<Derived>(o); }
    const char* typeName() const override { return "Derived"; }
    double speed = 1;
    void init(const Value& o) override {
        Base::init(o);
        // speed is its own fallback: without a number in the options it stays at 1.
        speed = o.get("speed").toNumber(speed);
        calls.push_back("Derived::init");
    }

protected:
    void teardown() override {
        calls.push_back("Derived::teardown");
        // The base's teardown comes last, so the derived part goes while the base part still
        // stands.
        Base::teardown();
    }
};

TEST(NativeClass, CreateRunsTheDerivedInitAfterTheBase) {
    auto d = Derived::create(tbl({{"speed", 3}}));
    EXPECT_EQ(d->speed, 3);
    EXPECT_EQ(d->calls, (std::vector<std::string>{"Base::init", "Derived::init"}));
    // A number is no options record: init gets an empty table in its place.
    auto plain = Derived::create(Value(5));
    ASSERT_TRUE(plain->options.isTable());
    EXPECT_EQ(plain->speed, 1);
}

TEST(NativeClass, DestroyRunsOnce) {
    auto d = Derived::create();
    // Drops the init entries so that the list below holds teardown calls alone.
    d->calls.clear();
    EXPECT_FALSE(d->destroyed());
    d->destroy();
    d->destroy();
    EXPECT_TRUE(d->destroyed());
    EXPECT_EQ(d->teardowns, 1);
    EXPECT_EQ(d->calls, (std::vector<std::string>{"Derived::teardown", "Base::teardown"}));
}

// ---- registry ----

TEST(ClassRegistry, CreatesByModulePath) {
    LogCapture log;
    platform::Modules mods;
    // The registry works on mods, so it is declared after it and goes first.
    qvl1000::ClassRegistry reg(mods);
    // A path of the test's own: a class of the game's would have its options checked against the
    // game's declaration, which knows nothing of this class's "speed".
    const char* path = "tests.registry.qvDerived";
    EXPECT_TRUE(reg.add<Derived>(path));
    EXPECT_TRUE(reg.has(path));
    auto obj = reg.createAs<Derived>(path, tbl({{"speed", 9}}));
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->speed, 9);
    EXPECT_NE(reg.create(path), obj);  // a new object each time
    // The class is a module of the platform's table: require and create find it too.
    Value viaModules = mods.create(path, tbl({{"speed", 2}}));
    ASSERT_TRUE(viaModules.as<Derived>());
    EXPECT_EQ(viaModules.as<Derived>()->speed, 2);
    EXPECT_TRUE(log.lines.empty());

    reg.remove(path);
    EXPECT_FALSE(reg.has(path));
}

TEST(ClassRegistry, RefusalsAreLoggedErrors) {
    LogCapture log;
    platform::Modules mods;
    qvl1000::ClassRegistry reg(mods);
    reg.add<Base>("views.vPlain");
    EXPECT_EQ(reg.create("views.vMissing"), nullptr);
    EXPECT_TRUE(log.has("ERROR: ClassRegistry: cannot create \"views.vMissing\": module 'views.vMissing' not found"));
    // The object is made, but it is a Base and not a Derived, so the result is null. Base does not
    // override typeName, so the log names qvClassBase.
    EXPECT_EQ(reg.createAs<Derived>("views.vPlain"), nullptr);
    EXPECT_TRUE(log.has("\"views.vPlain\" made a qvClassBase"));
    EXPECT_FALSE(reg.add("", [](const Value&) { return qvl1000::qvClassBase::create(); }));
    // A path that steps up out of its folder is refused, like the empty one.
    EXPECT_FALSE(reg.add("../views.x", [](const Value&) { return qvl1000::qvClassBase::create(); }));
    EXPECT_FALSE(reg.add("x", nullptr));
    // The maker is accepted here as it is not null; the failure shows at create, when it returns
    // an empty pointer.
    reg.add("views.vNothing", [](const Value&) { return std::shared_ptr<qvl1000::qvClassBase>(); });
    EXPECT_EQ(reg.create("views.vNothing"), nullptr);
    EXPECT_TRUE(log.has("cannot create \"views.vNothing\": module 'views.vNothing': new gave nothing"));
}

}  // namespace
