// Display objects moved through their tween slots (the path transitions take) against the same
// values set by name, and hit tests at the very edges of objects against their exact test.
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/core/engine.h"
#include "platform/display/touch.h"

using namespace platform;
using namespace displaytest;

namespace {

const char* const kSlotNames[] = {"x",      "y",       "xScale",  "yScale", "rotation",   "alpha",
                                  "width",  "height",  "anchorX", "anchorY", "strokeWidth"};

// What the setters may change, as the game reads it back.
std::vector<double> stateOf(const DisplayObject& o) {
    Bounds b = o.contentBounds();
    return {o.x(),       o.y(),       o.xScale(),  o.yScale(),      o.rotation(), o.alpha(), o.width(),
            o.height(),  o.anchorX(), o.anchorY(), o.strokeWidth(), b.xMin,       b.yMin,    b.xMax,
            b.yMax};
}

std::string hitNames(double x, double y) {
    std::string s;
    for (const auto& o : display::hitTest(display::stage(), x, y)) s += o->name + ",";
    return s;
}

// Groups (some placing their children by their bounds) of rects, circles and lines, the same for
// the same seed.
std::vector<DisplayObjectPtr> slotTree(unsigned seed, const std::string& prefix) {
    std::mt19937 rng(seed);
    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    std::vector<DisplayObjectPtr> all;
    for (int g = 0; g < 4; ++g) {
        auto group = display::newGroup();
        group->name = prefix + "g" + std::to_string(g);
        group->setPosition(uni(100, 800), uni(100, 500));
        if (g % 2) group->setAnchorChildren(true);
        all.push_back(group);
        for (int i = 0; i < 5; ++i) {
            DisplayObjectPtr o;
            if (i == 3) o = display::newCircle(group, uni(-80, 80), uni(-80, 80), uni(3, 20));
            else if (i == 4) o = display::newLine(group, uni(-80, 80), uni(-80, 80), uni(-80, 80), uni(-80, 80));
            else o = display::newRect(group, uni(-80, 80), uni(-80, 80), uni(4, 40), uni(4, 40));
            o->name = prefix + std::to_string(g) + "." + std::to_string(i);
            all.push_back(o);
        }
    }
    return all;
}

}  // namespace

using TweenSlots = DisplayTest;

TEST_F(TweenSlots, EachSlotDoesWhatItsNameDoes) {
    const std::vector<std::pair<const char*, std::function<DisplayObjectPtr()>>> kinds = {
        {"rect", [] { return display::newRect(nullptr, 10, 20, 30, 40); }},
        {"circle", [] { return display::newCircle(nullptr, 10, 20, 15); }},
        {"line", [] { return display::newLine(nullptr, 10, 20, 50, 70); }},
        {"polygon", [] { return display::newPolygon(nullptr, 10, 20, {0, 0, 30, 0, 15, 25}); }},
        {"rounded rect", [] { return display::newRoundedRect(nullptr, 10, 20, 30, 40, 5); }},
        {"container", [] { return display::newContainer(nullptr, 60, 40); }},
        {"group",
         [] {
             auto g = display::newGroup();
             rect(g, 0, 0, 10, 10);
             rect(g, 40, 30, 10, 10);
             return g;
         }},
    };
    const double kValues[] = {0.5, 37, -12, 0, std::nan(""), std::numeric_limits<double>::infinity()};
    for (const auto& [kind, make] : kinds) {
        for (const char* name : kSlotNames) {
            for (double v : kValues) {
                SCOPED_TRACE(std::string(kind) + " " + name + " " + std::to_string(v));
                auto byName = make();
                auto bySlot = make();
                int slot = bySlot->tweenSlot(name);
                ASSERT_GE(slot, 0);
                byName->tweenSet(name, v);
                bySlot->tweenSetSlot(slot, v);
                EXPECT_EQ(stateOf(*bySlot), stateOf(*byName));
            }
        }
    }
    // Names of the mask and of each type's own stay on the named path.
    auto c = display::newCircle(nullptr, 0, 0, 5);
    for (const char* name : {"maskX", "maskRotation", "radius", "nonsense", ""}) EXPECT_EQ(c->tweenSlot(name), -1) << name;
    EXPECT_TRUE(c->tweenSet("radius", 9));
    EXPECT_EQ(c->radius(), 9);
}

TEST_F(TweenSlots, BatchesMatchNamesSetOneByOneThroughEveryCache) {
    // Two copies of one tree: batches of slots on one, the same names one by one on the other;
    // the caches the batches mark once must read as the ones the single sets marked each time.
    auto a = slotTree(7, "");
    auto b = slotTree(7, "");
    for (auto& o : b) o->name += "'";
    std::mt19937 rng(99);
    auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    auto valueFor = [&](const DisplayObject& o, const char* name, size_t which) {
        switch (pick(10)) {
            case 0: return std::nan("");
            case 1: return -std::numeric_limits<double>::infinity();
            case 2: {  // the value it has already
                double cur = 0;
                o.tweenGet(name, cur);
                return cur;
            }
        }
        if (which == 2 || which == 3) return uni(0.2, 2);  // scales
        if (which == 5 || which == 8 || which == 9) return uni(0, 1);  // alpha, anchors
        if (which == 4) return uni(-180, 180);
        return uni(-100, 300);
    };
    for (int step = 0; step < 1500; ++step) {
        size_t at = pick(a.size());
        size_t n = 1 + pick(5);
        std::vector<const char*> names;
        std::vector<int> slots;
        std::vector<double> values;
        for (size_t i = 0; i < n; ++i) {
            // Mostly placement, which the batch marks once, with the others in between.
            size_t s = pick(3) ? pick(5) : pick(std::size(kSlotNames));
            names.push_back(kSlotNames[s]);
            slots.push_back(a[at]->tweenSlot(kSlotNames[s]));
            values.push_back(valueFor(*a[at], kSlotNames[s], s));
        }
        a[at]->tweenSetSlots(slots.data(), values.data(), n);
        for (size_t i = 0; i < n; ++i) b[at]->tweenSet(names[i], values[i]);

        // Read caches now and then, so that later batches meet warm ones.
        if (step % 3 == 0) hitNames(uni(0, 960), uni(0, 640));
        if (step % 4 != 0) continue;
        for (size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(stateOf(*a[i]), stateOf(*b[i])) << "step " << step << " object " << a[i]->name;
        }
        // The copies overlap on the stage: hide one while the other is hit-tested.
        for (int k = 0; k < 4; ++k) {
            double x = uni(0, 960), y = uni(0, 640);
            if (k == 0) {  // the middle of the object just moved
                Bounds box = a[at]->contentBounds();
                x = (box.xMin + box.xMax) / 2;
                y = (box.yMin + box.yMax) / 2;
            }
            for (size_t g = 0; g < a.size(); g += 6) b[g]->setVisible(false);
            std::string hitsA = hitNames(x, y);
            for (size_t g = 0; g < a.size(); g += 6) {
                b[g]->setVisible(true);
                a[g]->setVisible(false);
            }
            std::string hitsB = hitNames(x, y);
            for (size_t g = 0; g < a.size(); g += 6) a[g]->setVisible(true);
            std::string expectB;
            for (size_t p = 0, q; p < hitsA.size(); p = q + 1) {
                q = hitsA.find(',', p);
                std::string nm = hitsA.substr(p, q - p);
                expectB += nm.empty() ? "," : nm + "',";
            }
            ASSERT_EQ(hitsB, expectB) << "step " << step << " at " << x << ", " << y;
        }
    }
}

TEST_F(TweenSlots, TransitionsMoveObjectsAndHitsFollow) {
    auto group = display::newGroup();
    group->setAnchorChildren(true);  // places its children by their bounds: every move shifts them
    group->setPosition(400, 300);
    auto r = rect(group, 0, 0, 20, 20, "r");
    auto s = rect(group, 100, 0, 20, 20, "s");
    auto c = display::newCircle(nullptr, 100, 100, 10);
    c->name = "c";
    TransitionOptions o;
    o.time = 100;
    engine().transitions.to(s, {{"x", 300}, {"y", 40}}, o);
    engine().transitions.to(c, {{"x", 200}, {"radius", 20}, {"alpha", 0.5}}, o);
    EXPECT_EQ(hitNames(100, 100), "c,,");
    engine().transitions.step(0);
    engine().transitions.step(50);
    // s at (200, 20): the children span -10..210 by -10..30, so r sits at 400 - 100.
    EXPECT_EQ(hitNames(300, 290), "r,,,");
    EXPECT_EQ(hitNames(500, 310), "s,,,");
    EXPECT_EQ(hitNames(150, 100), "c,,");
    EXPECT_EQ(c->radius(), 15);
    EXPECT_EQ(c->alpha(), 0.75);
    engine().transitions.step(100);
    EXPECT_EQ(s->x(), 300);
    EXPECT_EQ(s->y(), 40);
    EXPECT_EQ(hitNames(550, 320), "s,,,");
    EXPECT_EQ(hitNames(200, 100), "c,,");
    EXPECT_EQ(hitNames(100, 100), ",");
}

TEST_F(TweenSlots, HitsAtTheVeryEdgesAreWhatTheExactTestSays) {
    // Points on the corners and edges of rotated, scaled objects in rotated, scaled groups, and a
    // hair inside and outside them: the culling boxes on the way must never turn away a point
    // that the object's own test in its frame takes.
    std::mt19937 rng(4242);
    auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    std::vector<DisplayObjectPtr> leaves;
    for (int g = 0; g < 6; ++g) {
        auto outer = display::newGroup();
        outer->setPosition(uni(200, 700), uni(150, 450));
        outer->setRotation(uni(-180, 180));
        outer->setScale(uni(0.3, 3), uni(0.3, 3));
        auto group = display::newGroup(outer);
        group->setPosition(uni(-50, 50), uni(-50, 50));
        group->setRotation(uni(-180, 180));
        group->setScale(uni(0.5, 2), uni(0.5, 2));
        for (int i = 0; i < 4; ++i) {
            DisplayObjectPtr o;
            if (i == 1) o = display::newCircle(group, uni(-30, 30), uni(-30, 30), uni(3, 15));
            else if (i == 2) o = display::newLine(group, uni(-30, 30), uni(-30, 30), uni(-30, 30), uni(-30, 30));
            else o = display::newRect(group, uni(-30, 30), uni(-30, 30), uni(3, 30), uni(3, 30));
            o->setRotation(uni(-180, 180));
            o->setScale(uni(0.5, 2), uni(0.5, 2));
            o->setAnchor(uni(0, 1), uni(0, 1));
            o->name = "o" + std::to_string(leaves.size());
            leaves.push_back(o);
        }
    }
    int onEdges = 0;
    for (const auto& o : leaves) {
        const Bounds& box = o->localBox();
        double xs[] = {box.xMin, (box.xMin + box.xMax) / 2, box.xMax};
        double ys[] = {box.yMin, (box.yMin + box.yMax) / 2, box.yMax};
        for (double lx : xs)
            for (double ly : ys)
                for (double nudge : {-1e-9, 0.0, 1e-9}) {
                    Point p = o->localToContent(lx, ly);
                    p.x += nudge * (1 + std::fabs(p.x));
                    p.y -= nudge * (1 + std::fabs(p.y));
                    Affine inv;
                    ASSERT_TRUE(o->inverseWorld(inv));
                    Point l = inv.apply(p.x, p.y);
                    bool exact = o->hitLocal(l.x, l.y);
                    if (exact) ++onEdges;
                    bool found = false;
                    for (const auto& h : display::hitTest(display::stage(), p.x, p.y)) found = found || h == o;
                    EXPECT_EQ(found, exact) << o->name << " at local " << lx << ", " << ly << " nudge " << nudge;
                }
    }
    EXPECT_GT(onEdges, 100);
}

TEST_F(TweenSlots, HitBoxesGrowOnEveryLevelWhateverMovedFirst) {
    // A move far out, in a frame where something else in the same groups moved first: every
    // group above must take the new place into its hit box.
    struct Order {
        const char* what;
        bool siblingFirst, groupFirst, outerFirst;
    } orders[] = {{"alone", false, false, false},          {"after its siblings", true, false, false},
                  {"after its group", false, true, false}, {"after the group above", false, false, true},
                  {"after all of them", true, true, true}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order.what);
        display::reset();
        auto outer = display::newGroup();
        auto inner = display::newGroup(outer);
        auto a = rect(inner, 0, 0, 10, 10, "a");
        auto b = rect(outer, 50, 0, 10, 10, "b");
        auto c = rect(inner, 20, 0, 10, 10, "c");
        const int kXY[] = {a->tweenSlot("x"), a->tweenSlot("y")};
        for (int frame = 1; frame <= 3; ++frame) {
            Point home = a->localToContent(0, 0);
            EXPECT_EQ(hitNames(home.x, home.y), "a,,,,");  // reads (and clears) every hit list
            double far = 1000.0 * frame;
            if (order.siblingFirst) {
                b->setX(b->x() + 1);
                c->setX(c->x() + 1);
            }
            if (order.groupFirst) inner->setY(inner->y() + 0.5);
            if (order.outerFirst) outer->setX(outer->x() + 0.25);
            const double to[] = {far, far};
            a->tweenSetSlots(kXY, to, 2);
            Point p = a->localToContent(0, 0);
            EXPECT_EQ(hitNames(p.x, p.y), "a,,,,") << "frame " << frame;
            const double back[] = {0, -inner->y()};
            a->tweenSetSlots(kXY, back, 2);
        }
    }
}
