// The cached transforms, boxes and hit bounds against a fresh copy of the same tree after each of
// many random changes: any stale cache shows up as a difference.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/display/touch.h"

using namespace platform;
using namespace displaytest;

namespace {

// Copies the settable properties and the children, in order, through the public calls, so nothing
// cached in the original is carried over. Containers are tested for first because they are handled
// as groups too, but need their own size. Whatever is not a group becomes a rectangle, so the
// source tree may hold only groups, containers and rectangles for the copy to be faithful.
DisplayObjectPtr copyOf(const DisplayObjectPtr& o, const GroupPtr& into) {
    DisplayObjectPtr c;
    if (o->type() == DisplayType::Container) {
        auto k = display::newContainer(into, o->width(), o->height());
        for (const auto& ch : static_cast<Group&>(*o).children()) copyOf(ch, k);
        k->setAnchorChildren(static_cast<Group&>(*o).anchorChildren());
        c = k;
    } else if (o->isGroup()) {
        auto g = display::newGroup(into);
        for (const auto& ch : static_cast<Group&>(*o).children()) copyOf(ch, g);
        g->setAnchorChildren(static_cast<Group&>(*o).anchorChildren());
        c = g;
    } else {
        c = display::newRect(into, 0, 0, o->width(), o->height());
    }
    c->name = o->name;
    c->setPosition(o->x(), o->y());
    c->setScale(o->xScale(), o->yScale());
    c->setRotation(o->rotation());
    c->setAnchor(o->anchorX(), o->anchorY());
    c->setVisible(o->isVisible());
    return c;
}

// Lists a parent before its children, so two trees of the same shape give lists that match index
// by index.
void allOf(const DisplayObjectPtr& o, std::vector<DisplayObjectPtr>& out) {
    out.push_back(o);
    if (o->isGroup())
        for (const auto& c : static_cast<Group&>(*o).children()) allOf(c, out);
}

// Gives the names in hit order, each followed by a comma, as in "o7,o3,root,". A change in
// stacking order therefore shows up as well as a missing object.
std::string namesHit(const GroupPtr& root, double x, double y) {
    std::string s;
    for (const auto& o : display::hitTest(root, x, y)) s += o->name + ",";
    return s;
}

}  // namespace

using Caches = DisplayTest;

TEST_F(Caches, MatchAFreshTreeAfterRandomChanges) {
    // The fixed seed makes a failing step come up again when the same build is run again.
    std::mt19937 rng(12345);
    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto pick = [&](size_t n) { return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };

    auto root = display::newGroup();
    root->name = "root";
    int made = 0;
    auto name = [&] { return "o" + std::to_string(++made); };
    for (int i = 0; i < 6; ++i) {
        // Groups 2 and 5 are containers, and 1, 3 and 5 anchor their children, so number 5 is
        // both. With 36 rectangles and the root the tree starts with 43 objects.
        auto g = i % 3 == 2 ? std::static_pointer_cast<Group>(display::newContainer(root, 120, 80)) : display::newGroup(root);
        g->name = name();
        g->setPosition(uni(0, 900), uni(0, 600));
        if (i % 2) g->setAnchorChildren(true);
        for (int j = 0; j < 6; ++j) rect(g, uni(-100, 100), uni(-100, 100), uni(5, 60), uni(5, 60), name());
    }

    for (int step = 0; step < 2000; ++step) {
        std::vector<DisplayObjectPtr> all;
        allOf(root, all);
        // Warm every cache now and then, so that the change meets them.
        if (step % 2 == 0)
            for (const auto& w : all) w->contentBounds();
        auto o = all[pick(all.size())];
        switch (pick(12)) {
            case 0: o->setX(uni(-600, 1500)); break;
            case 1: o->setPosition(uni(-200, 1000), uni(-200, 800)); break;
            case 2: o->setRotation(uni(-180, 180)); break;
            case 3: o->setScale(uni(0.2, 2), uni(0.2, 2)); break;
            case 4: o->setAnchor(uni(0, 1), uni(0, 1)); break;
            case 5: o->setWidth(uni(1, 150)); break;
            case 6:
                if (o->isGroup()) static_cast<Group&>(*o).setAnchorChildren(pick(2) == 0);
                break;
            case 7: {  // reparent into some group that is not inside it
                auto g = std::dynamic_pointer_cast<Group>(all[pick(all.size())]);
                if (g && o != root) g->insert(static_cast<int>(pick(4)) + 1, o);
                break;
            }
            case 8:
                // Removing a group takes all it holds along, so removal pauses while 12 objects or
                // fewer are left, until case 9 has added more. The root stays, since the rest of
                // the test works on it.
                if (o != root && all.size() > 12) o->removeSelf();
                break;
            case 9:
                if (o->isGroup()) rect(std::static_pointer_cast<Group>(o), uni(-50, 50), uni(-50, 50), 20, 20, name());
                break;
            case 10: o->toBack(); break;
            case 11: o->setVisible(pick(4) != 0); break;
        }
        // Read some caches now and then, so that later changes meet warm caches.
        if (step % 3 == 0) namesHit(display::stage(), uni(0, 960), uni(0, 640));
        if (step % 11 == 0) root->contentBounds();
        if (step % 13 == 0) root->width();
        // Compares on even steps and on those ending in 9, six of every ten. On the others the
        // change stays unchecked, so that several can pile up on the same caches.
        if (step % 2 != 0 && step % 5 != 4) continue;

        // Read the original before anything else moves the transform epoch on.
        std::vector<DisplayObjectPtr> a, b;
        allOf(root, a);
        std::vector<Bounds> seen;
        for (const auto& x : a) seen.push_back(x->contentBounds());
        // An extra group around the copy, so that one removeSelf at the end of the step takes all
        // of it away.
        auto fresh = display::newGroup();
        auto copy = copyOf(root, fresh);
        // Case 11 may have hidden the root. Left hidden, it would keep the whole tree out of the
        // hits and make the later steps test nothing there.
        root->setVisible(true);
        // Random points, and the middle of every object of the fresh copy (read off the copy, so
        // the original's caches stay as the changes left them).
        std::vector<Point> points;
        for (int k = 0; k < 20; ++k) points.push_back({uni(-100, 1100), uni(-100, 800)});
        {
            std::vector<DisplayObjectPtr> mine;
            allOf(copy, mine);
            for (const auto& m : mine) {
                Bounds cb = m->contentBounds();
                points.push_back({(cb.xMin + cb.xMax) / 2, (cb.yMin + cb.yMax) / 2});
            }
        }
        for (const Point& pt : points) {
            double px = pt.x, py = pt.y;
            // Both trees cover the same places on the stage, so one is hidden while the other is
            // hit. Each pass ends with both visible again.
            copy->setVisible(false);
            std::string got = namesHit(display::stage(), px, py);
            copy->setVisible(true);
            root->setVisible(false);
            std::string want = namesHit(display::stage(), px, py);
            root->setVisible(true);
            // The copy's root group stands where the original's does in the list.
            auto strip = [](std::string s) {
                // Cuts the list at the root, so "o7,o3,root," becomes "o7,o3,". What follows may
                // differ, as the copy sits one group deeper. The other names are "o" and a number
                // and cannot match.
                auto p = s.find("root,");
                return p == std::string::npos ? s : s.substr(0, p);
            };
            ASSERT_EQ(strip(got), strip(want)) << "step " << step << " at " << px << "," << py;
        }
        allOf(copy, b);
        // Has to stop the test on failure, because the loop below uses one index for both lists
        // and for seen.
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(step) + " " + a[i]->name);
            Bounds x = seen[i], y = b[i]->contentBounds();
            ASSERT_NEAR(x.xMin, y.xMin, 1e-6);
            ASSERT_NEAR(x.yMin, y.yMin, 1e-6);
            ASSERT_NEAR(x.xMax, y.xMax, 1e-6);
            ASSERT_NEAR(x.yMax, y.yMax, 1e-6);
            ASSERT_NEAR(a[i]->width(), b[i]->width(), 1e-6);
        }
        // Without this the copies of earlier steps would stay on the stage and turn up in later
        // hit lists.
        fresh->removeSelf();
    }
}
