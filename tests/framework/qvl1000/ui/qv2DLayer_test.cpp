// The 2D layer: depth order by y kept through moves (against a full sort of the same children),
// display order following it, removal of the dead, the queries and hit tests, the clean-up of
// emitters and particles, and children that change the layer while it steps them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "platform/display/shapes.h"
#include "platform/display/touch.h"
#include "framework/qvl1000/ui/particles/particle_fixture.h"
#include "framework/qvl1000/ui/particles/qvParticleBase.h"
#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"
#include "framework/qvl1000/ui/particles/qvParticleEngine.h"
#include "framework/qvl1000/ui/qv2DLayer.h"

namespace {

using platform::Args;
using platform::tbl;
using platform::Value;
using namespace qvl1000;
using Child = qv2DLayer::Child;

// A sprite 20 wide and 40 tall standing on its origin, that notes its updates.
class LayerTestSprite : public qvl1100::qvSpriteBase, public qv2DLayerItem {
public:
    int updates = 0;
    std::function<void(LayerTestSprite&)> onUpdate;
    // Left empty, getbounds gives no box and the area query works from the group's own extent. A
    // value set here wins over the group.
    std::optional<Bounds> own;
    void init(const Value& o) override {
        qvl1100::qvSpriteBase::init(o);
        // The rectangle is placed by its centre, so a centre 20 above the origin with height 40
        // spans y -40 to 0 and x -10 to 10. The hit test and area numbers below all rest on this:
        // a sprite at (100, 100) covers x 90..110 and y 60..100.
        auto r = platform::display::newRect(group(), 0, -20, 20, 40);
        r->setFillColor(0.5);
    }
    // The count rises before the callback runs, so a step that ends in removal or destruction is
    // still counted. The callback comes before the base update, so a y it sets reaches the group
    // in the same step.
    void update() override {
        ++updates;
        if (onUpdate) onUpdate(*this);
        qvl1100::qvSpriteBase::update();
    }
    std::optional<Bounds> getbounds() const override { return own; }
};

// The sprite starts in no layer, and the caller's pointer keeps it alive after a layer drops it,
// so tests can still read destroyed() and updates.
std::shared_ptr<LayerTestSprite> sprite(double x, double y) {
    return qvClassBase::make<LayerTestSprite>(tbl({{"x", x}, {"y", y}}));
}

class LayerTest : public ptest::ParticleTest {
protected:
    void SetUp() override {
        ptest::ParticleTest::SetUp();
        layer = qv2DLayer::create();
        setDt(0);
    }
    // The children by their y, as the list holds them.
    std::vector<double> ys() const {
        std::vector<double> out;
        for (const auto& c : layer->children()) out.push_back(c->y);
        return out;
    }
    // The display order of the layer's group is the list's.
    ::testing::AssertionResult displayFollowsList() const {
        // Walks both orders in step. Group positions count from 1 and the list from 0, hence the i
        // + 1. Objects in front of all the children's groups are tolerated, but a foreign object
        // behind or among them shifts the positions and fails the check.
        auto g = layer->group();
        auto kids = layer->children();
        // Checked first so that the loop doesn't ask the group for a position it doesn't have.
        if (static_cast<size_t>(g->numChildren()) < kids.size()) return ::testing::AssertionFailure() << "groups missing";
        for (size_t i = 0; i < kids.size(); ++i)
            if (g->child(static_cast<int>(i) + 1) != kids[i]->ui)
                return ::testing::AssertionFailure() << "group " << i + 1 << " out of order";
        return ::testing::AssertionSuccess();
    }
    std::shared_ptr<qv2DLayer> layer;
};

// ---- Order ----

TEST_F(LayerTest, ChildrenDrawBackToFrontByYAndEarlierSpritesBehindAtEqualY) {
    // a and c share y 50, and a was made and added first, so it must come out behind c: 10, 30, 50
    // (a), 50 (c).
    auto a = sprite(0, 50), b = sprite(0, 10), c = sprite(0, 50), d = sprite(0, 30);
    for (const auto& s : {a, b, c, d}) layer->add(s);
    EXPECT_EQ(layer->children(), (std::vector<Child>{b, d, a, c}));
    EXPECT_TRUE(displayFollowsList());
    // Nothing moves here, so repeated updates must not swap the pair at equal depth, which would
    // show as flicker.
    for (int i = 0; i < 5; ++i) layer->update();
    EXPECT_EQ(layer->children(), (std::vector<Child>{b, d, a, c}));
    EXPECT_TRUE(displayFollowsList());
}

TEST_F(LayerTest, SpriteThatMovesPastAnotherGoesInFrontAtTheNextUpdate) {
    auto a = sprite(0, 10), b = sprite(0, 20), c = sprite(0, 30);
    for (const auto& s : {a, b, c}) layer->add(s);
    // Only the field changes. The layer isn't told, so the list stays as it was until the update
    // compares the values again.
    a->y = 25;
    EXPECT_EQ(layer->children(), (std::vector<Child>{a, b, c})) << "not before the update";
    layer->update();
    EXPECT_EQ(layer->children(), (std::vector<Child>{b, a, c}));
    EXPECT_TRUE(displayFollowsList());
    // The last child now has to pass two others in one update: the list held b 20, a 25, c 30 and
    // must become c 0, b 20, a 25.
    c->y = 0;
    layer->update();
    EXPECT_EQ(layer->children(), (std::vector<Child>{c, b, a}));
    EXPECT_TRUE(displayFollowsList());
}

// Random walks, jumps and teleports: after each update the list is what a full sort of the same
// children gives, and the groups are drawn in that order.
TEST_F(LayerTest, IncrementalOrderMatchesAFullSortThroughEveryKindOfMove) {
    // Each case sets how many sprites move per frame and how far, so that the upkeep of the order
    // is tried on nearly sorted lists as well as on thoroughly shuffled ones.
    struct Case {
        const char* name;
        double movingShare;
        double step;  // largest move per frame
        double lostShare = 0;  // of the movers, those whose y turns NaN or infinite
    };
    const Case cases[] = {
        {"still", 0, 0},
        {"a few creep", 0.1, 3},
        {"a few jump far", 0.1, 400},
        {"all creep", 1, 3},
        {"all teleport", 1, 2000},
        {"all creep, some lost", 1, 3, 0.05},
    };
    for (const auto& c : cases) {
        layer = qv2DLayer::create();
        // The fixed seed makes a failing frame repeatable, and each case starts from the same
        // sequence.
        std::mt19937 gen(7);
        std::uniform_real_distribution<double> pos(0, 640), unit(0, 1), delta(-c.step, c.step);
        std::vector<std::shared_ptr<LayerTestSprite>> all;
        // Flooring 0..640 divided by 8 leaves 80 possible depths for 300 sprites, so nearly four
        // share each depth on average and ties are tested all the time.
        for (int i = 0; i < 300; ++i) {
            // Whole-number y values make equal depths common.
            all.push_back(sprite(0, std::floor(pos(gen) / 8)));
            layer->add(all.back());
        }
        for (int f = 0; f < 20; ++f) {
            for (auto& s : all)
                if (unit(gen) < c.movingShare) {
                    // One draw picks the kind of move. With lostShare 0.05, a draw below 0.025
                    // gives NaN, one from there to 0.05 gives minus infinity, and the rest move
                    // normally. With lostShare 0 both special branches are out of reach.
                    const double u = unit(gen);
                    if (u < c.lostShare / 2) s->y = std::nan("");
                    else if (u < c.lostShare) s->y = -std::numeric_limits<double>::infinity();
                    else s->y = std::floor((std::isfinite(s->y) ? s->y : 40) + delta(gen));
                }
            layer->update();
            // The sort works on a copy and isn't stable, so the lists can only be relied on to
            // match if defaultOrder ranks any two sprites definitely, equal y and NaN included. A
            // plain y < y would not do: NaN breaks the strict weak ordering that std::sort
            // requires.
            auto expected = layer->children();
            std::sort(expected.begin(), expected.end(),
                      [](const Child& a, const Child& b) { return qv2DLayer::defaultOrder(*a, *b); });
            // ASSERT stops at the first wrong frame, since later frames start from the order this
            // one left.
            ASSERT_EQ(layer->children(), expected) << c.name << ", frame " << f;
            ASSERT_TRUE(displayFollowsList()) << c.name << ", frame " << f;
        }
        // Reordering during the run must neither skip a child nor step it twice, so 20 frames mean
        // exactly 20 updates.
        for (auto& s : all) EXPECT_EQ(s->updates, 20) << c.name;
    }
}

// Children moved by code between frames: the next add leaves the list, the hit tests and the
// groups in the order a whole sort of the values now gives, whether it comes from outside the
// step, from an emitter or from a child's own step.
TEST_F(LayerTest, AddOrdersEveryQueryByTheChildrensCurrentValues) {
    // Sorts a copy by the values as they are now. Being stable, it keeps children the ordering
    // calls equal in their listed order.
    auto fullSort = [&] {
        auto expected = layer->children();
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Child& a, const Child& b) { return qv2DLayer::defaultOrder(*a, *b); });
        return expected;
    };
    auto a = sprite(100, 10), b = sprite(100, 20), c = sprite(100, 30);
    for (const auto& s : {a, b, c}) layer->add(s);
    layer->update();
    a->y = 40;  // now in front of everyone
    c->y = 5;   // now behind everyone
    // Called directly so that the groups move to the new y values. The hit test below goes by
    // where the groups are, while the order goes by the y fields.
    a->update();
    c->update();
    auto d = sprite(100, 25);
    layer->add(d);
    // The newcomer's place is only right if the others are put in order too: c 5, b 20, d 25, a
    // 40. Searching for a place in the stale order a, b, c would go wrong, because that list is no
    // longer sorted.
    EXPECT_EQ(layer->children(), (std::vector<Child>{c, b, d, a}));
    EXPECT_EQ(layer->children(), fullSort());
    EXPECT_TRUE(displayFollowsList());
    // Each sprite reaches 40 up from its foot, so at y 3 all four are hit: a covers 0..40, d
    // -15..25, b -20..20 and c -35..5. The result runs front to back, the reverse of the list.
    EXPECT_EQ(layer->hitTestAt(105, 3), (std::vector<Child>{a, d, b, c}));
    // indexOf counts from 1, which leaves 0 free to mean that the object isn't a child.
    EXPECT_EQ(layer->indexOf(a.get()), 4u);

    // A sprite added by a child's step: placed once the step ends.
    auto e = sprite(100, 1);
    b->onUpdate = [&](LayerTestSprite& self) {
        // The sprite's layer link tells whether it was already added, so a further step of b
        // wouldn't add it again.
        if (!e->_layer.lock()) layer->add(e);
        self.y = 50;  // moves in its own step
    };
    layer->update();
    // Both the newcomer and b's own move must be taken in when the step ends, giving e 1, c 5, d
    // 25, a 40, b 50.
    EXPECT_EQ(layer->children(), fullSort());
    EXPECT_EQ(layer->children().front(), e);
    EXPECT_EQ(layer->children().back(), b);
    EXPECT_TRUE(displayFollowsList());
}

TEST_F(LayerTest, OrderingOfTheCallersOwn) {
    // Deepest in front first: the reverse of the default.
    layer = qv2DLayer::create(tbl({{"sortfn", platform::fn([](const Args& a) {
                                        return Value(a[0].as<qvSpriteCommon>()->y > a[1].as<qvSpriteCommon>()->y);
                                    })}}));
    auto a = sprite(0, 10), b = sprite(0, 30), c = sprite(0, 20);
    for (const auto& s : {a, b, c}) layer->add(s);
    layer->update();
    EXPECT_EQ(layer->children(), (std::vector<Child>{b, c, a}));
    EXPECT_TRUE(displayFollowsList());
}

TEST_F(LayerTest, InconsistentOrderingNeverLosesOrDoublesAChild) {
    std::mt19937 gen(3);
    // A coin toss as the ordering contradicts itself from call to call. Handing such a function to
    // std::sort is undefined behaviour, so the layer's own ordering has to stay within its list
    // whatever the answers are.
    layer->ysort = [&gen](const Child&, const Child&) { return (gen() & 1) != 0; };
    std::vector<Child> all;
    for (int i = 0; i < 200; ++i) {
        all.push_back(sprite(0, i));
        layer->add(all.back());
    }
    for (int f = 0; f < 10; ++f) layer->update();
    auto kids = layer->children();
    // No particular order can be expected, so both lists are sorted by pointer and compared as
    // sets. A lost child or a doubled one would make them differ.
    std::sort(kids.begin(), kids.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(kids, all);
    EXPECT_TRUE(displayFollowsList());
}

TEST_F(LayerTest, UnsortedLayerKeepsTheOrderOfAddAndLeavesTheGroupsWhereTheyAre) {
    layer = qv2DLayer::create(tbl({{"sort", false}}));
    auto a = sprite(0, 30), b = sprite(0, 10), c = sprite(0, 20);
    for (const auto& s : {a, b, c}) layer->add(s);
    EXPECT_EQ(layer->children(), (std::vector<Child>{a, b, c}));
    // Moves a's group to the third position while a stays first in the list. A sorting layer would
    // undo this at the update, an unsorted one must not.
    a->ui->toFront();
    layer->update();
    EXPECT_EQ(layer->children(), (std::vector<Child>{a, b, c}));
    EXPECT_EQ(layer->group()->child(3), a->ui) << "not put back";
}

TEST_F(LayerTest, GroupsMovedByOthersArePutBackAndForeignObjectsStay) {
    auto a = sprite(0, 10), b = sprite(0, 20), c = sprite(0, 30);
    for (const auto& s : {a, b, c}) layer->add(s);
    // This rectangle sits in the layer's group but has no entry in the list. It takes a position
    // of its own, so displayFollowsList can't be used here and the test filters it out instead.
    auto backdrop = platform::display::newRect(layer->group(), 0, 0, 10, 10);
    backdrop->toBack();
    a->ui->toFront();
    layer->update();
    auto g = layer->group();
    std::vector<platform::DisplayObjectPtr> own;
    for (const auto& k : g->children())
        if (k != backdrop) own.push_back(k);
    EXPECT_EQ(own, (std::vector<platform::DisplayObjectPtr>{a->ui, b->ui, c->ui}));
    EXPECT_EQ(g->numChildren(), 4);

    // A newcomer goes just in front of the child before it, whatever else the group holds.
    auto d = sprite(0, 15);
    layer->add(d);
    own.clear();
    for (const auto& k : g->children())
        if (k != backdrop) own.push_back(k);
    EXPECT_EQ(own, (std::vector<platform::DisplayObjectPtr>{a->ui, d->ui, b->ui, c->ui}));
}

// ---- Adding and removing ----

TEST_F(LayerTest, DeadChildIsDrawnUntilTheNextUpdateWhichDestroysIt) {
    auto a = sprite(0, 10), b = sprite(0, 20);
    layer->add(a);
    layer->add(b);
    // Setting the flag does nothing by itself. The child keeps its group and its place in the list
    // until the layer's next update.
    a->dead = true;
    EXPECT_EQ(a->ui->parent(), layer->group());
    layer->update();
    EXPECT_TRUE(a->destroyed());
    EXPECT_EQ(layer->children(), (std::vector<Child>{b}));
    // The dead are taken out without being stepped, so a dead child's update doesn't run one last
    // time.
    EXPECT_EQ(a->updates, 0);
}

TEST_F(LayerTest, RemoveCallbackTakesTheDeadInsteadOfTheirDestroy) {
    std::vector<Value> taken;
    layer = qv2DLayer::create(tbl({{"removeCallback", platform::fn([&](const Args& a) {
                                        taken.push_back(a[0]);
                                        return Value();
                                    })}}));
    auto a = sprite(0, 10);
    layer->add(a);
    a->dead = true;
    layer->update();
    // With a callback set, the layer unlinks the sprite and hands it over alive. Destroying or
    // reusing it is then up to the callback.
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].as<LayerTestSprite>(), a);
    EXPECT_FALSE(a->destroyed());
    EXPECT_EQ(a->_layer.lock(), nullptr);
    EXPECT_EQ(layer->numChildren(), 0u);
}

TEST_F(LayerTest, AddTakesASpritesGroupForTheSpriteAndRefusesOwnerlessObjects) {
    auto a = sprite(0, 10);
    // The layer finds the sprite through the group's owner, so the list holds the sprite itself
    // and not its display object.
    layer->add(a->ui);
    EXPECT_EQ(layer->children(), (std::vector<Child>{a}));
    EXPECT_EQ(a->_layer.lock(), layer);
    layer->add(platform::display::newRect(nullptr, 0, 0, 5, 5));
    EXPECT_EQ(layer->numChildren(), 1u);
    EXPECT_TRUE(log->has("belongs to no sprite"));
}

TEST_F(LayerTest, SpriteAddedTwiceIsListedOnceAndMovingLayersLeavesTheOld) {
    auto a = sprite(0, 10);
    layer->add(a);
    layer->add(a);
    EXPECT_EQ(layer->numChildren(), 1u);
    auto other = qv2DLayer::create();
    // Adding to a second layer first takes the sprite out of the old one. Listed in both, it would
    // be stepped twice per frame and its group could follow only one of them.
    other->add(a);
    EXPECT_EQ(layer->numChildren(), 0u);
    EXPECT_EQ(other->numChildren(), 1u);
    EXPECT_EQ(a->ui->parent(), other->group());
}

TEST_F(LayerTest, RemoveTable) {
    struct Case {
        const char* name;
        bool inLayer;
        bool keep;
        bool found, destroyed;
    };
    // The kept child loses its place in the list but not its group's parent, so the caller decides
    // when it disappears from view. The stranger sits in another layer, so removing it here must
    // fail without touching it.
    const Case cases[] = {
        {"child, destroyed", true, false, true, true},
        {"child, kept", true, true, true, false},
        {"stranger", false, false, false, false},
    };
    for (const auto& c : cases) {
        auto s = sprite(0, 10);
        auto elsewhere = qv2DLayer::create();
        if (c.inLayer) layer->add(s);
        else elsewhere->add(s);
        EXPECT_EQ(layer->remove(s, c.keep), c.found) << c.name;
        EXPECT_EQ(s->destroyed(), c.destroyed) << c.name;
        EXPECT_EQ(layer->indexOf(s.get()), 0u) << c.name;
        if (c.keep) {
            EXPECT_EQ(s->ui->parent(), layer->group()) << "the group stays for the caller";
        }
        if (!c.inLayer) {
            EXPECT_EQ(s->_layer.lock(), elsewhere) << "another layer's child keeps its link";
        }
    }
}

TEST_F(LayerTest, RemoveByIndexChecksTheIndexAndTheObject) {
    auto a = sprite(0, 10), b = sprite(0, 20);
    layer->add(a);
    layer->add(b);
    // With two children the valid indices are 1 and 2, so 3 and 0 both fall outside and remove
    // nothing.
    layer->removeByIndex(3);
    layer->removeByIndex(0);
    // The second argument is a cross-check: index 1 holds a, not b, so the call is refused and
    // logged. This protects callers whose index went stale when the layer was reordered.
    layer->removeByIndex(1, b);
    EXPECT_EQ(layer->numChildren(), 2u);
    EXPECT_TRUE(log->has("is not the child"));
    layer->removeByIndex(1);
    EXPECT_TRUE(a->destroyed());
    EXPECT_EQ(layer->children(), (std::vector<Child>{b}));
}

TEST_F(LayerTest, ChildrenThatChangeTheLayerDuringItsStepAreEachSteppedOnce) {
    std::vector<std::shared_ptr<LayerTestSprite>> all;
    for (int i = 0; i < 6; ++i) {
        all.push_back(sprite(0, i * 10));
        layer->add(all.back());
    }
    // The front child removes the one at the back; the middle one adds a newcomer behind.
    all[5]->onUpdate = [&](LayerTestSprite&) { layer->remove(all[0]); };
    auto late = sprite(0, 1);
    all[3]->onUpdate = [&](LayerTestSprite&) { layer->add(late); };
    // Passing true keeps the sprite undestroyed, as it is still inside its own update and goes on
    // to the base update afterwards.
    all[2]->onUpdate = [&](LayerTestSprite& self) { layer->remove(std::static_pointer_cast<qvSpriteCommon>(self.shared_from_this()), true); };
    layer->update();
    for (int i : {1, 2, 3, 4, 5}) EXPECT_EQ(all[i]->updates, 1) << i;
    EXPECT_TRUE(all[0]->destroyed());
    // late has y 1 and all[1] has y 10, so once all[0] is gone the newcomer is the first in the
    // list.
    EXPECT_EQ(layer->indexOf(late.get()), 1u);
    EXPECT_EQ(layer->indexOf(all[2].get()), 0u);
}

TEST_F(LayerTest, ChildThatStepsOrSortsItsLayerFromItsStepChangesNothing) {
    auto a = sprite(0, 10), b = sprite(0, 20);
    layer->add(a);
    layer->add(b);
    // b is in front and steps first, so a is still waiting when the nested calls come. If the
    // nested update ran, a would be stepped twice and b would call itself without end.
    b->onUpdate = [&](LayerTestSprite&) {
        a->y = 30;
        layer->sortNow();
        layer->update();
    };
    layer->update();
    EXPECT_EQ(a->updates, 1);
    EXPECT_EQ(b->updates, 1);
    // The nested sort and step did nothing; the step itself orders by the values it left.
    EXPECT_EQ(layer->children(), (std::vector<Child>{b, a})) << "ordered when the step ends";
    EXPECT_TRUE(displayFollowsList());
    b->onUpdate = nullptr;
    layer->update();
    EXPECT_EQ(layer->children(), (std::vector<Child>{b, a}));
    EXPECT_EQ(a->updates, 2);
}

TEST_F(LayerTest, ChildThatDestroysTheLayerEndsTheStep) {
    auto a = sprite(0, 10), b = sprite(0, 20);
    layer->add(a);
    layer->add(b);
    // b is in front and steps before a, so a count of 0 for a shows that the step stopped as soon
    // as the layer was gone.
    b->onUpdate = [&](LayerTestSprite&) { layer->destroy(); };
    layer->update();
    EXPECT_TRUE(layer->destroyed());
    EXPECT_TRUE(a->destroyed());
    EXPECT_EQ(a->updates, 0);
}

TEST_F(LayerTest, DisabledOrDestroyedLayerChangesNothing) {
    auto a = sprite(0, 10);
    layer->add(a);
    layer->disable();
    EXPECT_FALSE(a->enabled) << "children follow the layer";
    a->dead = true;
    // A disabled layer skips the whole update, the removal of the dead included, so a stays
    // undestroyed even though it is marked.
    layer->update();
    EXPECT_FALSE(a->destroyed());
    EXPECT_EQ(a->updates, 0);
    layer->enable();
    EXPECT_TRUE(a->enabled);

    auto b = sprite(0, 20);
    layer->destroy();
    EXPECT_TRUE(a->destroyed());
    // A destroyed layer must refuse the sprite without destroying it. b was never its child, so it
    // still belongs to the caller.
    layer->add(b);
    layer->update();
    layer->removeByIndex(1);
    EXPECT_EQ(layer->numChildren(), 0u);
    EXPECT_FALSE(b->destroyed());
    EXPECT_EQ(layer->PE, nullptr);
}

TEST_F(LayerTest, AutoshowChildAppearsAtItsFirstUpdate) {
    auto a = sprite(0, 10);
    layer->add(a);
    // Hidden after the add, because being added to a layer shows the group. autoshow works once:
    // the first update shows the sprite and clears the flag, so a later hide by code would last.
    a->ui->setVisible(false);
    a->autoshow = true;
    layer->update();
    EXPECT_TRUE(a->ui->isVisible());
    EXPECT_FALSE(a->autoshow);
}

// ---- Queries ----

TEST_F(LayerTest, DistanceQueryCountsTheLimitAndLeavesTheSquaredDistance) {
    // a lies exactly at the limit: 30² + 40² = 2500 = 50². b is just beyond it with 31² + 40² =
    // 2561. The comparison is made on squares, and the square is what lastd receives.
    auto a = sprite(30, 40), b = sprite(31, 40), c = sprite(0, 0);
    for (const auto& s : {a, b, c}) layer->add(s);
    auto found = layer->getByXYDist(0, 0, 50);
    EXPECT_EQ(found, (std::vector<Child>{c, a})) << "list order, the one exactly at 50 included";
    EXPECT_EQ(a->lastd, 2500);
    EXPECT_EQ(c->lastd, 0);
    c->dead = true;
    EXPECT_EQ(layer->getByXYDist(0, 0, 50), (std::vector<Child>{a}));
    // All three lie within 100, but c is dead and the filter refuses a, so only b is left.
    auto filtered = layer->getByXYDist(0, 0, 100, [&](const Child& ch) { return ch != a; });
    EXPECT_EQ(filtered, (std::vector<Child>{b}));
}

TEST_F(LayerTest, AreaQueryMeetsTheSquareEdgesIncludedAndDrawsOnlyBelowCertainChance) {
    // The sprite's box from its group: 20 x 40 on its foot at (100, 100): x 93..107, y 68..96.
    auto s = sprite(100, 100);
    layer->add(s);
    struct Case {
        const char* name;
        double x, y, r;
        bool meets;
    };
    // r is half the side of the square around (x, y). At x 83 with r 10 the square ends at 93 and
    // just touches the box, while at 82.9 it ends at 92.9 and misses. The box is smaller than the
    // drawn 90..110 by 60..100: 3 less on each side, 8 at the top and 4 at the bottom.
    const Case cases[] = {
        {"over it", 100, 80, 5, true},
        {"touching its left", 83, 80, 10, true},
        {"just left", 82.9, 80, 10, false},
        {"touching its top", 100, 58, 10, true},
        {"just above", 100, 57.9, 10, false},
        {"touching its bottom", 100, 106, 10, true},
        {"just below", 100, 106.1, 10, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layer->getAllInArea(c.x, c.y, c.r).size(), c.meets ? 1u : 0u) << c.name;
    EXPECT_TRUE(rng->draws.empty()) << "chance 1 never draws";
    layer->getAllInArea(100, 80, 5, 2);
    EXPECT_TRUE(rng->draws.empty());

    // One number is drawn per child that meets the area, and the child is returned when the number
    // is below the chance: 0.3 < 0.5 keeps it, 0.7 drops it.
    rng->script = {0.3, 0.7};
    EXPECT_EQ(layer->getAllInArea(100, 80, 5, 0.5).size(), 1u);
    EXPECT_EQ(layer->getAllInArea(100, 80, 5, 0.5).size(), 0u);
    EXPECT_EQ(rng->draws.size(), 2u);

    // These bounds are used as they stand, without the sprite's position, so the sprite at (100,
    // 100) is now found around (5, 5) only.
    s->own = qv2DLayerItem::Bounds{0, 10, 0, 10};
    EXPECT_EQ(layer->getAllInArea(100, 80, 5).size(), 0u) << "its own bounds win";
    EXPECT_EQ(layer->getAllInArea(5, 5, 1).size(), 1u);
}

TEST_F(LayerTest, HitTestsGoFrontToBack) {
    auto back = sprite(100, 100), front = sprite(105, 110), hidden = sprite(100, 120);
    for (const auto& s : {back, front, hidden}) layer->add(s);
    hidden->ui->setVisible(false);
    // At (106, 90) back covers x 90..110, y 60..100 and front covers x 95..115, y 70..110, so both
    // are hit. hidden covers the point as well but is skipped as invisible. At (101, 65) front
    // begins too low, at y 70.
    EXPECT_EQ(layer->hitTestAt(106, 90), (std::vector<Child>{front, back}));
    EXPECT_EQ(layer->hitTestAt(101, 65), (std::vector<Child>{back}));
    EXPECT_TRUE(layer->hitTestAt(500, 500).empty());

    // Touches follow the drawn order: the front sprite takes the touch first, until it moves back.
    std::vector<std::string> touched;
    for (auto& [s, n] : {std::pair{back, "back"}, std::pair{front, "front"}})
        s->ui->addEventListener("touch", [&touched, n = std::string(n)](const Value& e) {
            if (e.get("phase").str() == "began") touched.push_back(n);
            // Returning true marks the touch as handled, so it doesn't go on to the sprite behind
            // and each touch leaves one name.
            return Value(true);
        });
    using platform::display::TouchPhase;
    platform::display::input().touch(TouchPhase::Began, 106, 90, 1);
    platform::display::input().touch(TouchPhase::Ended, 106, 90, 1);
    // front now covers y 50..90 and lies behind back, whose foot is at 100. The point (106, 75) is
    // inside both, so only the order decides who is touched.
    front->y = 90;
    front->update();  // moved by code between frames: sortNow puts it in its place at once
    layer->sortNow();
    EXPECT_EQ(layer->hitTestAt(106, 75), (std::vector<Child>{back, front}));
    platform::display::input().touch(TouchPhase::Began, 106, 75, 2);
    platform::display::input().touch(TouchPhase::Ended, 106, 75, 2);
    EXPECT_EQ(touched, (std::vector<std::string>{"front", "back"}));
}

TEST_F(LayerTest, AddRequestsTakeSpritesOrEmitters) {
    auto a = sprite(0, 10);
    layer->addRequest(tbl({{"sprite", Value(a)}}));
    // The emitter goes to the particle engine and not into the list of children, so numChildren
    // counts the sprite alone.
    layer->addRequest(tbl({{"emit", tbl({{"autostart", false}, {"name", "req"}})}}));
    layer->addRequest(tbl({{"sprite", 5}}));
    EXPECT_EQ(layer->numChildren(), 1u);
    ASSERT_EQ(layer->PE->emitters().size(), 1u);
    EXPECT_EQ(layer->PE->emitters()[0]->name, "req");
    EXPECT_TRUE(log->has("not a sprite"));
}

// ---- Particles ----

class LayerParticlesTest : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        // The "Found emitter" and "Found particle" lines that the tests look for are only expected
        // at debug level.
        Log::debugLevel = Log::LEVEL_DEBUG;
        frameAt(1000);
        // The order matters to the tests: emitters[0] has emitDie set and emitters[1] doesn't.
        // With a count of 2 each, they make four particles in all.
        for (bool die : {true, false}) {
            auto e = layer->emit(tbl({{"name", die ? "dies" : "stays"}, {"rate", 0}, {"count", 2},
                                      {"emitDie", die}, {"classes", qvParticleBase::kModulePath},
                                      {"pargs", tbl({{"id", "p"}})}}));
            emitters.push_back(e);
        }
        // An ordinary sprite among the particles, to show that the particle clean-up passes over
        // children of other kinds.
        layer->add(plain = sprite(0, 0));
        layer->update();
        for (const auto& c : layer->children())
            if (auto p = std::dynamic_pointer_cast<qvParticleBase>(c)) {
                // Each particle records the three arguments it is called back with, so the tests
                // can check how many were told and with what value.
                p->fn = platform::fn([this](const Args& a) {
                    told.push_back({a[0], a[1], a[2]});
                    return Value();
                });
                parts.push_back(p);
            }
    }
    std::vector<std::shared_ptr<qvParticleEmitterBase>> emitters;
    std::vector<std::shared_ptr<qvParticleBase>> parts;
    std::shared_ptr<LayerTestSprite> plain;
    std::vector<std::vector<Value>> told;
};

TEST_F(LayerParticlesTest, EmittedParticlesAreSteppedInTheUpdateThatMadeThem) {
    ASSERT_EQ(parts.size(), 4u);
    for (const auto& p : parts) EXPECT_TRUE(p->ui->isVisible());
    EXPECT_EQ(layer->numChildren(), 5u);
}

TEST_F(LayerParticlesTest, DestroyAllParticlesStopsEmittersKillsParticlesAndTellsThem) {
    // The second argument asks for the emitters to be stopped as well, and the third, false here,
    // spares those without emitDie. The first is handed on to each particle's callback.
    layer->destroyAllParticles(Value("why"), true, false);
    EXPECT_TRUE(emitters[0]->dead);
    EXPECT_FALSE(emitters[1]->dead) << "stopped, alive, startable";
    EXPECT_FALSE(emitters[1]->emitting);
    ASSERT_EQ(told.size(), 4u);
    for (const auto& t : told) {
        EXPECT_EQ(t[1], Value(true));
        EXPECT_EQ(t[2], Value("why"));
    }
    // The particles are marked and hidden at once but leave the list only at the next update, like
    // any other dead child.
    for (const auto& p : parts) {
        EXPECT_TRUE(p->dead);
        EXPECT_FALSE(p->ui->isVisible());
    }
    EXPECT_FALSE(plain->dead);
    EXPECT_TRUE(log->has("destroyAllParticles"));
    EXPECT_TRUE(log->has("  Found emitter : stays"));
    EXPECT_TRUE(log->has("  Found particle : p"));
    layer->update();
    EXPECT_EQ(layer->children(), (std::vector<Child>{plain}));
    EXPECT_EQ(layer->PE->emitters().size(), 1u);
    emitters[1]->start();
    layer->update();
    // The restarted emitter makes its two particles again, which with the plain sprite gives 3.
    EXPECT_EQ(layer->numChildren(), 3u);
}

TEST_F(LayerParticlesTest, DestroyAllParticlesCanKillEveryEmitterOrLeaveThemRunning) {
    // With the third argument true, even the emitter without emitDie is killed.
    layer->destroyAllParticles({}, true, true);
    EXPECT_TRUE(emitters[1]->dead);
    auto running = layer->emit(tbl({{"rate", 100}, {"classes", qvParticleBase::kModulePath}}));
    layer->destroyAllParticles();
    EXPECT_TRUE(running->emitting) << "emitters are left alone unless asked";
}

TEST_F(LayerParticlesTest, CompleteAllEmittersEndsEmittersAndHidesParticlesWithoutKillingThem) {
    layer->completeAllEmitters(Value(7));
    for (const auto& e : emitters) EXPECT_TRUE(e->dead);
    ASSERT_EQ(told.size(), 4u);
    EXPECT_EQ(told[0][2], Value(7));
    // Unlike destroyAllParticles, this leaves the particles alive, so the update removes none of
    // them and the count stays at 4 plus the plain sprite.
    for (const auto& p : parts) {
        EXPECT_FALSE(p->dead);
        EXPECT_FALSE(p->ui->isVisible());
    }
    layer->update();
    EXPECT_EQ(layer->numChildren(), 5u);
    EXPECT_TRUE(log->has("completeAllEmitters"));
}

TEST_F(LayerParticlesTest, DestroyTakesDownChildrenEngineAndEmitters) {
    // The layer's PE is null after destroy, so the engine is held here to be looked at afterwards.
    auto engine = layer->PE;
    layer->destroy();
    for (const auto& p : parts) EXPECT_TRUE(p->destroyed());
    EXPECT_TRUE(plain->destroyed());
    EXPECT_TRUE(engine->destroyed());
    EXPECT_TRUE(engine->members.empty());
    for (const auto& e : emitters) EXPECT_TRUE(e->dead);
    layer->destroy();  // once
}

}  // namespace
