// The object pool: the order objects are handed out in (last in, first out), growth when empty,
// returnAll's order, the list forms of `new`, the multi-pool's choice among sub-pools with a free
// object, and the returns a pool must refuse.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/Lumarind/log_capture.h"
#include "framework/qvl1000/qvServices.h"
#include "game/uiservices/objectPool.h"
#include "platform/display/display.h"

namespace {

using util::ObjectPool;
namespace disp = platform::display;

struct Pool : ::testing::Test {
    platform::GroupPtr parent = disp::newGroup();
    std::vector<int> returned;  // object numbers (1 up) in onReturn order
    // Objects carry their number (from 1) in their name, set by onInit.
    ObjectPool::Options options(int count) {
        ObjectPool::Options o;
        o.parent = parent;
        o.make = [](const platform::GroupPtr& p) -> ObjectPool::Object { return disp::newRect(p, 0, 0, 4, 4); };
        o.count = count;
        o.onInit = [this](const ObjectPool::Object& obj) { obj->name = std::to_string(++made); };
        o.onReturn = [this](const ObjectPool::Object& obj) { returned.push_back(std::stoi(obj->name)); };
        return o;
    }
    static int num(const ObjectPool::Object& o) { return o ? std::stoi(o->name) : 0; }
    int made = 0;
};

TEST_F(Pool, HandsOutInListOrderThenLastReturnedFirstAndGrowsWhenEmpty) {
    LogCapture log;
    Log::debugLevel = Log::LEVEL_DEBUG;
    auto pool = ObjectPool::create(options(3));
    EXPECT_EQ(pool->size(), 3u);
    for (const auto& o : pool->objects()) EXPECT_FALSE(o->isVisible()) << "new objects are hidden";
    auto a = pool->getObject(), b = pool->getObject(), c = pool->getObject();
    EXPECT_EQ(std::vector<int>({num(a), num(b), num(c)}), std::vector<int>({1, 2, 3}));
    auto d = pool->getObject();
    EXPECT_EQ(num(d), 4);
    EXPECT_EQ(pool->size(), 4u);
    EXPECT_TRUE(log.has("Object pool exhausted! Adding extra object to pool..."));

    pool->returnObject(b);
    pool->returnObject(a);
    EXPECT_EQ(returned, std::vector<int>({2, 1}));
    EXPECT_EQ(num(pool->getObject()), 1);
    EXPECT_EQ(num(pool->getObject()), 2);
    // Grown well past its first size, every object is still its own and comes back once.
    std::vector<ObjectPool::Object> out{a, b, c, d};
    for (int i = 0; i < 40; ++i) out.push_back(pool->getObject());
    EXPECT_EQ(pool->size(), 44u);
    for (const auto& o : out) EXPECT_TRUE(pool->returnObject(o)) << num(o);
    for (const auto& o : out) EXPECT_TRUE(pool->isFree(o)) << num(o);
}

TEST_F(Pool, ReturnAllFreesEveryObjectOnceLastMadeFirst) {
    auto pool = ObjectPool::create(options(3));
    auto a = pool->getObject(), b = pool->getObject(), c = pool->getObject();
    pool->returnObject(b);  // 1 and 3 out, 2 free
    returned.clear();
    pool->returnAll();
    EXPECT_EQ(returned, std::vector<int>({1, 2, 3}));
    std::vector<int> next;
    for (int i = 0; i < 4; ++i) next.push_back(num(pool->getObject()));
    EXPECT_EQ(next, std::vector<int>({3, 2, 1, 4}));
}

// Returning an object twice would put it on the free list twice: two users would get it.
TEST_F(Pool, ARepeatedOrForeignReturnIsRefusedSoNoObjectIsHandedOutTwice) {
    LogCapture log;
    Log::debugLevel = Log::LEVEL_DEBUG;
    auto pool = ObjectPool::create(options(3));
    auto other = ObjectPool::create(options(1));
    auto a = pool->getObject();
    EXPECT_TRUE(pool->returnObject(a));
    EXPECT_FALSE(pool->returnObject(a)) << "already free";
    EXPECT_TRUE(log.has("already free"));
    EXPECT_FALSE(pool->returnObject(other->getObject())) << "made by another pool";
    EXPECT_FALSE(pool->returnObject(nullptr));
    EXPECT_EQ(returned.size(), 1u) << "a refused return runs no hook";
    std::set<platform::DisplayObject*> out;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(out.insert(pool->getObject().get()).second) << "handed out twice";
    EXPECT_EQ(pool->size(), 3u);
}

TEST_F(Pool, ListFormsOfNew) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> frames;
        std::vector<std::pair<std::string, int>> images;
        bool multi;
        size_t size;
    } cases[] = {
        {"one frame entry is a simple pool", {{2, 5}}, {}, false, 5},
        {"one image entry is a simple pool", {}, {{"art/none.png", 4}}, false, 4},
        {"three frames", {{1, 5}, {2, 5}, {3, 5}}, {}, true, 15},
        {"two images", {}, {{"a.png", 1}, {"b.png", 2}}, true, 3},
    };
    for (const auto& c : cases) {
        auto o = options(0);
        o.frames = c.frames;
        o.images = c.images;
        auto pool = ObjectPool::create(o);
        EXPECT_EQ(dynamic_cast<util::MultiPool*>(pool.get()) != nullptr, c.multi) << c.what;
        EXPECT_EQ(pool->size(), c.size) << c.what;
    }
}

TEST_F(Pool, AMultiPoolPicksOnlyAmongSubPoolsWithAFreeObjectAndAnswersNothingWhenAllAreEmpty) {
    LogCapture log;
    Log::debugLevel = Log::LEVEL_WARN;
    auto o = options(0);
    o.frames = {{1, 5}, {2, 5}, {3, 5}};
    auto pool = ObjectPool::create(o);
    auto* multi = dynamic_cast<util::MultiPool*>(pool.get());
    ASSERT_TRUE(multi);
    // Empty the first sub-pool through its own hand-out.
    std::vector<ObjectPool::Object> firstOut;
    for (int i = 0; i < 5; ++i) firstOut.push_back(multi->subpools()[0]->getObject());
    qvl1000::rng().randomseed(7);
    std::set<int> from;
    for (int i = 0; i < 10; ++i) {
        auto obj = pool->getObject();
        ASSERT_TRUE(obj);
        const int n = num(obj);
        EXPECT_GT(n, 5) << "never from the empty sub-pool";
        from.insert((n - 1) / 5);
    }
    EXPECT_EQ(from, std::set<int>({1, 2})) << "both others are drawn from";
    EXPECT_FALSE(pool->getObject()) << "all empty: nothing, not a new object";
    EXPECT_TRUE(log.has("every sub-pool of a multi-pool is empty"));
    EXPECT_EQ(pool->size(), 15u) << "a multi-pool never grows";
    // A return goes to the sub-pool that made the object, and returnAll reaches all of them.
    EXPECT_TRUE(pool->returnObject(firstOut[2]));
    EXPECT_EQ(num(pool->getObject()), 3);
    returned.clear();
    pool->returnAll();
    EXPECT_EQ(returned.size(), 15u);
    EXPECT_EQ(returned.front(), 1);
    EXPECT_EQ(returned.back(), 15);
}

TEST_F(Pool, ATextPoolDefaultsToWhiteTextOfSize24) {
    ObjectPool::Options o;
    o.parent = parent;
    o.hasText = true;
    o.text = "+1";
    o.count = 2;
    auto pool = ObjectPool::create(o);
    ASSERT_EQ(pool->size(), 2u);
    auto t = std::dynamic_pointer_cast<platform::TextObject>(pool->getObject());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->size(), 24);
    EXPECT_EQ(t->text(), "+1");
    EXPECT_FALSE(t->font().empty());
}

}  // namespace

namespace {

// An object gives itself back to the sub-pool that made it, of a simple pool or of a multi-pool,
// to the head of its free list; once free, or once its pool is gone, it is refused.
TEST_F(Pool, AnObjectGivesItselfBackToThePoolThatMadeIt) {
    struct Case {
        const char* what;
        bool multi;
    } cases[] = {{"simple pool", false}, {"multi-pool", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        returned.clear();
        auto o = options(3);
        if (c.multi) {
            o.count = 0;
            o.images = {{"a.png", 2}, {"b.png", 2}};
        }
        auto pool = ObjectPool::create(o);
        auto first = pool->getObject(), second = pool->getObject();
        ASSERT_TRUE(first && second);
        EXPECT_TRUE(util::returnSelf(first));
        EXPECT_TRUE(pool->isFree(first));
        EXPECT_FALSE(pool->isFree(second));
        EXPECT_EQ(returned, std::vector<int>({num(first)})) << "onReturn ran once";
        EXPECT_FALSE(util::returnSelf(first)) << "already free";
        EXPECT_EQ(returned.size(), 1u);
        if (!c.multi) {
            EXPECT_EQ(pool->getObject(), first) << "the last given back comes out first";
        }
        // The pool gone, its objects no longer reach it.
        auto kept = second;
        pool.reset();
        EXPECT_FALSE(util::returnSelf(kept));
    }
    EXPECT_FALSE(util::returnSelf(disp::newRect(parent, 0, 0, 4, 4))) << "an object no pool made";
}

}  // namespace
