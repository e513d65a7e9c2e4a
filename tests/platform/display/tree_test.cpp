/*
 * Checks the display tree through its public calls: parent and child links, child order, removal
 * and event dispatch. Each test builds a few named objects, changes them, then reads back order,
 * parents or a log that listeners fill. Child indices run from 1 at the back to numChildren at the
 * front, and an object made without a parent lands on the stage. The exact stage counts rely on
 * the stage being empty when a test begins.
 */
#include <string>
#include <vector>

#include "fixture.h"

using namespace platform;
using namespace displaytest;

namespace {

// Joins child names from back to front, so "bca" means b has index 1 and a is in front.
std::string order(const GroupPtr& g) {
    std::string s;
    for (const auto& c : g->children()) s += c->name;
    return s;
}

// Fills objs in creation order, so objs[0] is a, objs[1] is b and objs[2] is c whatever the
// group's order becomes later.
GroupPtr abc(std::vector<DisplayObjectPtr>& objs) {
    auto g = display::newGroup();
    for (const char* n : {"a", "b", "c"}) objs.push_back(rect(g, 0, 0, 10, 10, n));
    return g;
}

}  // namespace

using Tree = DisplayTest;

TEST_F(Tree, NewObjectsGoOnTheStageInFront) {
    auto a = rect(nullptr, 0, 0, 1, 1, "a");
    auto b = rect(nullptr, 0, 0, 1, 1, "b");
    EXPECT_EQ(display::stage()->numChildren(), 2);
    EXPECT_EQ(display::stage()->child(1), a);
    EXPECT_EQ(display::stage()->child(2), b);
    EXPECT_EQ(a->parent(), display::stage());
    EXPECT_EQ(b->index(), 2);
    // Both neighbours of the valid range 1..2 are probed: an index outside it yields null.
    EXPECT_EQ(display::stage()->child(0), nullptr);
    EXPECT_EQ(display::stage()->child(3), nullptr);
}

TEST_F(Tree, InsertAtIndexAndReorder) {
    struct Case {
        const char* what;
        int index;  // insert index for "insert"; ignored otherwise
        int who;    // 0-based among a, b, c
        const char* op;
        const char* expected;
    } cases[] = {
        {"to front", 0, 0, "front", "bca"},     {"to back", 0, 2, "back", "cab"},
        {"front of front", 0, 2, "front", "abc"}, {"insert 1", 1, 2, "insert", "cab"},
        {"insert 2", 2, 0, "insert", "bac"},    {"insert past end", 99, 0, "insert", "bca"},
        {"insert 0 clamps", 0, 1, "insert", "bac"}, {"insert same place", 2, 1, "insert", "abc"},
    };
    // An insert index is the place after the move: a to 2 in "abc" leaves "bc" and then gives
    // "bac". An index of 99 ends up last and 0 counts as 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<DisplayObjectPtr> objs;
        // A new group per case makes each expected string a change from "abc", not from the
        // previous case.
        auto g = abc(objs);
        std::string op = c.op;
        if (op == "front") EXPECT_TRUE(objs[c.who]->toFront());
        else if (op == "back") EXPECT_TRUE(objs[c.who]->toBack());
        else EXPECT_TRUE(g->insert(c.index, objs[c.who]));
        EXPECT_EQ(order(g), c.expected);
        EXPECT_EQ(g->numChildren(), 3);
    }
}

// Listed children share out the places they already hold, in list order, and unlisted ones stay
// put. In "dcba" b and d hold places 3 and 1, so the list {b, d} puts b at 1 and d at 3, giving
// "bcda". A list with a duplicate, a stranger or a null is refused whole.
TEST_F(Tree, ReorderChildrenPutsTheListedInTheirPlacesAndRefusesBadLists) {
    std::vector<DisplayObjectPtr> objs;
    auto g = abc(objs);
    auto d = rect(g, 0, 0, 10, 10, "d");
    auto other = rect(nullptr, 0, 0, 10, 10, "x");
    struct Case {
        const char* name;
        std::vector<DisplayObject*> list;
        bool ok;
        const char* after;
    };
    DisplayObject *a = objs[0].get(), *b = objs[1].get(), *c = objs[2].get();
    const Case cases[] = {
        {"all reversed", {d.get(), c, b, a}, true, "dcba"},
        {"a subset swaps in its own places", {b, d.get()}, true, "bcda"},  // from "dcba": b and d swap
        {"empty list", {}, true, "bcda"},
        {"listed twice", {a, a}, false, "bcda"},
        {"not a child", {a, other.get()}, false, "bcda"},
        {"null", {a, nullptr}, false, "bcda"},
        {"after a refusal the marks are clear", {a, b, c, d.get()}, true, "abcd"},
    };
    // The cases share one group, so each starts from the order the one before left; inserting or
    // moving a case changes what the later ones must expect.
    for (const auto& k : cases) {
        EXPECT_EQ(g->reorderChildren(k.list), k.ok) << k.name;
        EXPECT_EQ(order(g), k.after) << k.name;
    }
    for (const auto& o : objs) EXPECT_EQ(o->parent(), g);
    // The last case restored "abcd", so the index of a must follow the reordering back to 1.
    EXPECT_EQ(objs[0]->index(), 1);
}

TEST_F(Tree, InsertMovesBetweenGroupsAndBehindEverything) {
    std::vector<DisplayObjectPtr> objs;
    auto g = abc(objs);
    auto h = display::newGroup();
    auto backdrop = rect(nullptr, 0, 0, 960, 640, "backdrop");
    // The backdrop is already on the stage, so this insert moves it to the back and adds no second
    // entry.
    display::stage()->insert(1, backdrop);  // behind everything
    EXPECT_EQ(display::stage()->child(1), backdrop);
    // Inserting into another group also takes the object out of its old one; no separate removal
    // is needed.
    EXPECT_TRUE(h->insert(objs[1]));
    EXPECT_EQ(order(g), "ac");
    EXPECT_EQ(objs[1]->parent(), h);
    EXPECT_EQ(h->numChildren(), 1);
}

TEST_F(Tree, InsertRefusesCyclesAndRemovedObjects) {
    auto outer = display::newGroup();
    auto inner = display::newGroup(outer);
    // Outer already contains inner, so accepting this would make outer its own ancestor. The next
    // line is the shortest form of the same cycle.
    EXPECT_FALSE(inner->insert(outer));
    EXPECT_FALSE(outer->insert(outer));
    EXPECT_FALSE(outer->insert(nullptr));
    EXPECT_FALSE(outer->insert(display::stage()));
    auto r = rect(outer, 0, 0, 1, 1);
    r->removeSelf();
    // Removal is final: a removed object can't be put back, even into the group it came from.
    EXPECT_FALSE(outer->insert(r));
    // The refused inserts must have left the existing links as they were.
    EXPECT_EQ(inner->parent(), outer);
    EXPECT_EQ(outer->parent(), display::stage());
}

TEST_F(Tree, RemoveSelfFinalizesTheSubtreeOnce) {
    auto g = display::newGroup();
    auto sub = display::newGroup(g);
    auto leaf = rect(sub, 0, 0, 1, 1, "leaf");
    std::vector<std::string> seen;
    for (auto& [obj, name] : std::vector<std::pair<DisplayObjectPtr, std::string>>{{g, "g"}, {sub, "sub"}, {leaf, "leaf"}}) {
        // The list being looped over is a temporary, so the listener needs its own copy of the
        // name. It takes the object as a raw pointer, which adds no owner.
        std::string n = name;
        DisplayObject* raw = obj.get();
        obj->addEventListener("finalize", [&seen, n, raw](const Value& e) {
            EXPECT_EQ(e["target"].object().get(), raw);
            seen.push_back(n);
            return Value();
        });
    }
    g->removeSelf();
    // The repeated call must do nothing: seen holds three names, not six, with each parent ahead
    // of its child.
    g->removeSelf();
    EXPECT_EQ(seen, (std::vector<std::string>{"g", "sub", "leaf"}));
    EXPECT_EQ(display::stage()->numChildren(), 0);
    EXPECT_TRUE(g->isRemoved());
    EXPECT_TRUE(leaf->isRemoved());
    EXPECT_EQ(leaf->parent(), nullptr);
    EXPECT_EQ(g->numChildren(), 0);
    // Removal also drops the listeners, in descendants as well as in the object it was called on.
    EXPECT_FALSE(leaf->hasEventListener("finalize"));
}

TEST_F(Tree, RemoveSelfHookRunsFirstAndCanCallThrough) {
    auto owned = rect(nullptr, 0, 0, 1, 1, "owned");
    auto r = rect(nullptr, 0, 0, 1, 1, "r");
    std::vector<std::string> steps;
    r->addEventListener("finalize", [&](const Value&) {
        steps.push_back("finalize");
        return Value();
    });
    // While the hook is set, removal runs it in place of the base removal. The finalize event
    // comes from the base removal, so "hook" is logged before "finalize".
    r->onRemoveSelf = [&](DisplayObject& self) {
        steps.push_back("hook");
        owned->removeSelf();  // what the game owns goes first
        self.removeSelf();    // inside the hook this reaches the base removal
    };
    // Removal through the parent has to go by way of the hook too, just as removeSelf does.
    display::stage()->remove(r);
    EXPECT_EQ(steps, (std::vector<std::string>{"hook", "finalize"}));
    EXPECT_TRUE(r->isRemoved());
    EXPECT_TRUE(owned->isRemoved());
    EXPECT_EQ(display::stage()->numChildren(), 0);
}

TEST_F(Tree, AHookThatDoesNotCallThroughKeepsTheObject) {
    auto r = rect(nullptr, 0, 0, 1, 1);
    int calls = 0;
    r->onRemoveSelf = [&](DisplayObject&) { ++calls; };
    r->removeSelf();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(r->isRemoved());
    // Skips the hook, which is still set and would otherwise keep the object again.
    r->baseRemoveSelf();
    EXPECT_TRUE(r->isRemoved());
}

TEST_F(Tree, ListenersThatHoldTheirObjectDoNotLeakAfterRemoval) {
    std::weak_ptr<DisplayObject> weak;
    {
        auto r = rect(nullptr, 0, 0, 1, 1);
        // The listener holds a shared pointer to the object that stores it, a cycle that would
        // keep both alive. Only because removal drops the listeners can the weak pointer expire
        // after the block.
        r->addEventListener("tap", [r](const Value&) { return Value(r->alpha()); });
        weak = r;
        r->removeSelf();
    }
    EXPECT_TRUE(weak.expired());
}

TEST_F(Tree, CustomEventsReachEveryListenerWithTheTarget) {
    auto r = rect(nullptr, 0, 0, 1, 1);
    std::vector<int> calls;
    r->addEventListener("drag", [&](const Value& e) {
        calls.push_back(1);
        // Listeners get the same record, so a field set here is visible to the next one. Returning
        // true doesn't stop the dispatch either.
        e.set("seen", true);
        return Value(true);
    });
    ListenerId second = r->addEventListener("drag", [&](const Value& e) {
        calls.push_back(2);
        EXPECT_TRUE(e["seen"].toBool());
        return Value();
    });
    r->addEventListener("dropped", [&](const Value&) {
        calls.push_back(3);
        return Value();
    });
    // Kept in a variable because dispatch writes the target into this record, and it is read back
    // below.
    Value ev = tbl({{"name", "drag"}, {"phase", "moved"}});
    // The result is truthy although the last listener returned an empty value, so one true among
    // the answers is enough.
    EXPECT_TRUE(r->dispatchEvent(ev).truthy());
    EXPECT_EQ(ev["target"].object(), r);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_TRUE(r->removeEventListener(second));
    // An id works once; a second removal finds nothing and reports false.
    EXPECT_FALSE(r->removeEventListener(second));
    r->dispatchEvent(tbl({{"name", "drag"}}));
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));
    EXPECT_TRUE(r->removeEventListener("dropped"));
    EXPECT_FALSE(r->hasEventListener("dropped"));
}

// A group that passes on a record from one of its cells: the cell stays the target.
TEST_F(Tree, AnEventKeepsTheTargetItsSenderSet) {
    auto g = display::newGroup();
    auto cell = rect(g, 0, 0, 1, 1);
    ObjectPtr seen;
    g->addEventListener("remove", [&](const Value& e) {
        seen = e["target"].object();
        return Value();
    });
    g->dispatchEvent(tbl({{"name", "remove"}, {"target", Value(cell)}}));
    EXPECT_EQ(seen, cell) << "the sender's target";
    g->dispatchEvent(tbl({{"name", "remove"}}));
    EXPECT_EQ(seen, g) << "none set: the object dispatching";
}

TEST_F(Tree, AListenerMayRemoveItsObjectDuringDispatch) {
    auto r = rect(nullptr, 0, 0, 1, 1);
    int later = 0;
    r->addEventListener("click", [&](const Value&) {
        // Removal drops the listeners in the middle of the dispatch, yet the second one still
        // runs. Both capture r by reference, so they add no owner.
        r->removeSelf();
        return Value();
    });
    r->addEventListener("click", [&](const Value&) {
        ++later;
        return Value();
    });
    r->dispatchEvent(tbl({{"name", "click"}}));
    EXPECT_TRUE(r->isRemoved());
    EXPECT_EQ(later, 1);  // registered when dispatch began
}

TEST_F(Tree, GroupDestructionLeavesHeldChildrenWithoutAParent) {
    RectObjectPtr kept;
    {
        // Made directly, not through display::newGroup, and held by this block alone, so the group
        // dies at the closing brace while kept lives on.
        auto g = Group::create();
        kept = RectObject::create(5, 5);
        g->insert(kept);
        EXPECT_EQ(kept->parent(), g);
    }
    EXPECT_EQ(kept->parent(), nullptr);
    // With no parent left, the bounds are the object's own: 5 wide and centred on 0, hence -2.5.
    EXPECT_EQ(kept->contentBounds().xMin, -2.5);
}

TEST_F(Tree, ReplaceableConstructorsWrapTheDefaults) {
    int groups = 0, containers = 0;
    display::hooks().newGroup = [&] {
        ++groups;
        // Calls the default hook directly; display::newGroup would come back into this hook and
        // recurse without end.
        auto g = display::defaultHooks().newGroup();
        g->name = "wrapped";
        return g;
    };
    display::hooks().newContainer = [&](double w, double h) {
        ++containers;
        return display::defaultHooks().newContainer(w * 2, h);
    };
    auto g = display::newGroup();
    // The hook sees only the sizes and doubles 10 to 20. It never gets g, so attaching the result
    // to its parent is left to newContainer.
    auto c = display::newContainer(g, 10, 20);
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(containers, 1);
    EXPECT_EQ(g->name, "wrapped");
    EXPECT_EQ(c->width(), 20);
    EXPECT_EQ(c->parent(), g);
    // The hooks capture this test's local counters by reference, so they must be gone before the
    // function returns.
    display::reset();
    display::newGroup();
    EXPECT_EQ(groups, 1);  // reset restores the defaults
}
