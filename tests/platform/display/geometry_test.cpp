/*
 * Checks where objects end up in content coordinates and how sizes, anchors and named properties
 * behave. The tables build one object per case and compare its box with numbers worked out by
 * hand. Other tests change a tree step by step and read the bounds after each change, so a
 * transform kept from before the change would give the old box. Angles are in degrees, and since y
 * points down, a turn by 90 takes (x, y) to (-y, x).
 */
#include <cmath>
#include <functional>
#include <string>

#include "fixture.h"

using namespace platform;
using namespace displaytest;

namespace {

void expectBounds(const Bounds& b, double x0, double y0, double x1, double y1) {
    EXPECT_NEAR(b.xMin, x0, 1e-9);
    EXPECT_NEAR(b.yMin, y0, 1e-9);
    EXPECT_NEAR(b.xMax, x1, 1e-9);
    EXPECT_NEAR(b.yMax, y1, 1e-9);
}

}  // namespace

using Geometry = DisplayTest;

TEST_F(Geometry, ContentBoundsUnderAnchorsRotationAndScale) {
    struct Case {
        const char* what;
        // Builds the object only when its case runs, after the display has been reset, so the
        // cases do not share a stage.
        std::function<DisplayObjectPtr()> make;
        double x0, y0, x1, y1;
    } cases[] = {
        {"centred anchor", [] { return rect(nullptr, 200, 100, 100, 50); }, 150, 75, 250, 125},
        {"top-left anchor",
         [] {
             auto r = rect(nullptr, 200, 100, 100, 50);
             r->setAnchor(0, 0);
             return r;
         },
         200, 100, 300, 150},
        {"bottom-right anchor",
         [] {
             auto r = rect(nullptr, 200, 100, 100, 50);
             r->setAnchor(1, 1);
             return r;
         },
         100, 50, 200, 100},
        {"rotated 90",
         [] {
             // Turns about the centre (200, 100), so the 100 x 50 box becomes 50 wide and 100
             // high.
             auto r = rect(nullptr, 200, 100, 100, 50);
             r->setRotation(90);
             return r;
         },
         175, 50, 225, 150},
        {"rotated 45",
         [] {
             // The corners move out to half the diagonal, 50 * sqrt(2), or about 70.7, from the
             // centre.
             auto r = rect(nullptr, 0, 0, 100, 100);
             r->setRotation(45);
             return r;
         },
         -50 * std::sqrt(2.0), -50 * std::sqrt(2.0), 50 * std::sqrt(2.0), 50 * std::sqrt(2.0)},
        {"scaled",
         [] {
             auto r = rect(nullptr, 200, 100, 100, 50);
             r->setScale(2, 0.5);
             return r;
         },
         100, 87.5, 300, 112.5},
        {"negative scale mirrors around the anchor",
         [] {
             auto r = rect(nullptr, 200, 100, 100, 50);
             r->setAnchor(0, 0);
             r->setXScale(-1);
             return r;
         },
         100, 100, 200, 150},
        {"in a scaled group",
         [] {
             // The child's centre (5, 5) lands on (10 + 2 * 5, 20 + 2 * 5) = (20, 30), and its
             // size doubles to 20.
             auto g = display::newGroup();
             g->setPosition(10, 20);
             g->setScale(2, 2);
             return rect(g, 5, 5, 10, 10);
         },
         10, 20, 30, 40},
        {"in a rotated group",
         [] {
             // The turn takes the child's centre from (100, 0) to (0, 100), which is (480, 420) in
             // content, and makes the 20 x 10 box 10 x 20.
             auto g = display::newGroup();
             g->setPosition(480, 320);
             g->setRotation(90);
             return rect(g, 100, 0, 20, 10);
         },
         475, 410, 485, 430},
        {"through a chain: rotated, scaled, moved",
         [] {
             // Worked from the inside out: the box 0..2 by 0..2 is scaled and moved by b to 10..16
             // by 0..2, turned by a to -16..-10 by -2..0, then moved by 100 to 84..90 by 98..100.
             auto a = display::newGroup();
             a->setPosition(100, 100);
             a->setRotation(180);
             auto b = display::newGroup(a);
             b->setScale(3, 1);
             b->setPosition(10, 0);
             auto r = rect(b, 0, 0, 2, 2);
             r->setAnchor(0, 0);
             return r;
         },
         84, 98, 90, 100},
        {"group: joint bounds of its children",
         [] {
             // The children cover -5..105 by -5..25 in the group, which is then moved by 50 both
             // ways.
             auto g = display::newGroup();
             g->setPosition(50, 50);
             rect(g, 0, 0, 10, 10);
             rect(g, 100, 20, 10, 10);
             return g;
         },
         45, 45, 155, 75},
        {"empty group: its origin",
         [] {
             auto g = display::newGroup();
             g->setPosition(7, 9);
             return g;
         },
         7, 9, 7, 9},
        {"circle",
         [] { return display::newCircle(nullptr, 100, 100, 25); }, 75, 75, 125, 125},
        {"line with its stroke",
         [] {
             // The stroke adds half its width, here 0.5, on every side of the points.
             auto l = display::newLine(nullptr, 10, 10, 110, 10);
             l->append(110, 60);
             return l;
         },
         9.5, 9.5, 110.5, 60.5},
        {"polygon centred on its position",
         [] { return display::newPolygon(nullptr, 200, 200, {0, 0, 100, 0, 50, 100}); }, 150, 150, 250, 250},
        {"container: its own box",
         [] {
             auto c = display::newContainer(100, 50);
             c->setPosition(300, 300);
             // Far larger than the container, to show that children do not widen its bounds.
             rect(c, 0, 0, 500, 500);
             return c;
         },
         250, 275, 350, 325},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        display::reset();
        auto obj = c.make();
        expectBounds(obj->contentBounds(), c.x0, c.y0, c.x1, c.y1);
        EXPECT_NEAR(obj->contentWidth(), c.x1 - c.x0, 1e-9);
        EXPECT_NEAR(obj->contentHeight(), c.y1 - c.y0, 1e-9);
    }
}

TEST_F(Geometry, LocalAndContentConversionRoundTrip) {
    auto g = display::newGroup();
    g->setPosition(100, 50);
    g->setRotation(30);
    g->setScale(2, 3);
    auto r = rect(g, 40, -20, 10, 10);
    // Turns and uneven scales at two levels make a skewed transform, which a conversion that
    // merely undid position, angle and scale of one object would get wrong.
    r->setRotation(-75);
    r->setXScale(0.5);
    struct Pt {
        double x, y;
    } pts[] = {{0, 0}, {5, -5}, {-123.5, 77}, {1e4, 2}};
    for (auto p : pts) {
        Point c = r->localToContent(p.x, p.y);
        Point back = r->contentToLocal(c.x, c.y);
        EXPECT_NEAR(back.x, p.x, 1e-7);
        EXPECT_NEAR(back.y, p.y, 1e-7);
    }
    // The point (10, 0) is scaled to (20, 0), turned to (0, 20) and moved to (100, 120). Turning
    // before scaling would give the same here, as both scales are equal.
    auto plain = rect(nullptr, 100, 100, 10, 10);
    plain->setRotation(90);
    plain->setScale(2, 2);
    Point c = plain->localToContent(10, 0);
    EXPECT_NEAR(c.x, 100, 1e-9);
    EXPECT_NEAR(c.y, 120, 1e-9);
}

TEST_F(Geometry, CachedTransformsFollowEveryChangeAbove) {
    auto a = display::newGroup();
    auto b = display::newGroup(a);
    auto r = rect(b, 0, 0, 10, 10);
    expectBounds(r->contentBounds(), -5, -5, 5, 5);
    a->setX(100);
    expectBounds(r->contentBounds(), 95, -5, 105, 5);
    b->setScale(2, 2);
    expectBounds(r->contentBounds(), 90, -10, 110, 10);
    a->setRotation(90);
    // The box is a square around a's origin, so a quarter turn leaves it as it was. The turn
    // becomes visible once r moves away from that origin below.
    expectBounds(r->contentBounds(), 90, -10, 110, 10);
    r->setX(10);  // now 20 right of b's origin, rotated down
    expectBounds(r->contentBounds(), 90, 10, 110, 30);
    auto other = display::newGroup();
    other->setPosition(500, 500);
    // r keeps its own x of 10 but loses b's scale and a's turn, so its centre is now 500 + 10 =
    // 510 and its size 10 again.
    other->insert(r);  // reparented: no stale world transform
    expectBounds(r->contentBounds(), 505, 495, 515, 505);
    r->setWidth(30);
    expectBounds(r->contentBounds(), 495, 495, 525, 505);
    display::stage()->setX(-5);
    expectBounds(r->contentBounds(), 490, 495, 520, 505);
}

TEST_F(Geometry, AnchorChildrenPlacesTheChildrenBoundsOnTheOrigin) {
    auto g = display::newGroup();
    g->setPosition(200, 200);
    auto left = rect(g, 0, 0, 10, 10);
    auto right = rect(g, 100, 0, 10, 10);
    EXPECT_NEAR(left->contentBounds().xMin, 195, 1e-9);
    g->setAnchorChildren(true);
    // Children span x -5..105 and y -5..5; the middle of that now sits on (200, 200).
    expectBounds(g->contentBounds(), 145, 195, 255, 205);
    expectBounds(left->contentBounds(), 145, 195, 155, 205);
    g->setAnchor(0, 0);
    expectBounds(g->contentBounds(), 200, 200, 310, 210);
    // The children now span -5..205, a width of 210. The left edge stays on x = 200 because of the
    // anchor, which puts the right child at 400..410.
    right->setX(200);  // the children's bounds grow: everything shifts with them
    expectBounds(left->contentBounds(), 200, 200, 210, 210);
    expectBounds(right->contentBounds(), 400, 200, 410, 210);
    EXPECT_NEAR(g->width(), 210, 1e-9);
}

TEST_F(Geometry, ContainersCentreTheirChildren) {
    auto c = display::newContainer(100, 50);
    c->setPosition(300, 300);
    auto r = rect(c, 0, 0, 10, 10);
    expectBounds(r->contentBounds(), 295, 295, 305, 305);
    c->setAnchor(0, 0);  // the box now hangs from (300, 300); children stay at its centre
    expectBounds(c->contentBounds(), 300, 300, 400, 350);
    expectBounds(r->contentBounds(), 345, 320, 355, 330);
    // The box now covers 300..500, so its centre, and the child with it, moves from x = 350 to
    // 400. The container's local origin is that centre, not its corner.
    c->setWidth(200);
    expectBounds(r->contentBounds(), 395, 320, 405, 330);
    Point centre = c->localToContent(0, 0);
    EXPECT_NEAR(centre.x, 400, 1e-9);
    EXPECT_NEAR(centre.y, 325, 1e-9);
}

TEST_F(Geometry, SettableSizes) {
    struct Case {
        const char* what;
        std::function<DisplayObjectPtr()> make;
        double newWidth, newHeight;
        double xScale, yScale;      // expected scale afterwards
        double width, height;       // expected size afterwards (own frame)
    } cases[] = {
        {"rect resizes", [] { return rect(nullptr, 0, 0, 10, 20); }, 30, 40, 1, 1, 30, 40},
        {"circle sets its radius", [] { return display::newCircle(nullptr, 0, 0, 5); }, 30, 30, 1, 1, 30, 30},
        {"group scales",
         [] {
             auto g = display::newGroup();
             rect(g, 0, 0, 10, 20);
             return g;
         },
         30, 10, 3, 0.5, 10, 20},
        {"polygon scales", [] { return display::newPolygon(nullptr, 0, 0, {0, 0, 10, 0, 0, 20}); }, 20, 40, 2, 2, 10,
         20},
        {"negative width is zero", [] { return rect(nullptr, 0, 0, 10, 20); }, -5, 20, 1, 1, 0, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto o = c.make();
        o->setWidth(c.newWidth);
        o->setHeight(c.newHeight);
        EXPECT_DOUBLE_EQ(o->xScale(), c.xScale);
        EXPECT_DOUBLE_EQ(o->yScale(), c.yScale);
        EXPECT_DOUBLE_EQ(o->width(), c.width);
        EXPECT_DOUBLE_EQ(o->height(), c.height);
    }
}

TEST_F(Geometry, TweenablePropertiesByName) {
    auto c = display::newCircle(nullptr, 0, 0, 5);
    // The cases run in order on one circle, so values set earlier remain. Width still reads 30
    // after xScale was set to 2, because it is measured before scaling.
    struct Case {
        const char* prop;
        double value;
        std::function<double()> read;
    } cases[] = {
        {"x", 12, [&] { return c->x(); }},
        {"y", -3, [&] { return c->y(); }},
        {"xScale", 2, [&] { return c->xScale(); }},
        {"yScale", 0.25, [&] { return c->yScale(); }},
        {"rotation", 45, [&] { return c->rotation(); }},
        {"alpha", 0.5, [&] { return c->alpha(); }},
        {"anchorX", 0, [&] { return c->anchorX(); }},
        {"anchorY", 1, [&] { return c->anchorY(); }},
        {"radius", 9, [&] { return c->radius(); }},
        {"width", 30, [&] { return c->width(); }},
        {"strokeWidth", 4, [&] { return c->strokeWidth(); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.prop);
        EXPECT_TRUE(c->tweenSet(k.prop, k.value));
        // A value that no case sets, so a tweenGet that returned true without writing would be
        // noticed.
        double got = -1;
        EXPECT_TRUE(c->tweenGet(k.prop, got));
        EXPECT_DOUBLE_EQ(got, k.value);
        EXPECT_DOUBLE_EQ(k.read(), k.value);
    }
    double v;
    EXPECT_FALSE(c->tweenGet("nonsense", v));
    EXPECT_FALSE(c->tweenSet("nonsense", 1));
    // The property depends on the object's state: this circle was given no mask, so there is
    // nothing to set.
    EXPECT_FALSE(c->tweenSet("maskX", 1));  // no mask
    c->tweenSet("alpha", 1.7);
    EXPECT_EQ(c->alpha(), 1);  // alpha is clamped
}
