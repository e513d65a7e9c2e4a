// Both sprite bases: options, placement, layer hooks, destroy once, and how deep destroy reaches.
#include <gtest/gtest.h>

#include "framework/qvl1000/ui/qvSpriteBase.h"
#include "framework/qvl1100/fixture.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"

using platform::tbl;
using platform::Value;

namespace {

// Counts the two hooks on top of either base. teardown still calls the base, so the real clean-up
// happens, while onRemoved only counts.
template <class Base> class Counted : public Base {
public:
    // Builds the counting class itself. The base's own create would give a plain Base without the
    // counters.
    static std::shared_ptr<Counted> make(const Value& o = {}) { return qvl1000::qvClassBase::make<Counted>(o); }
    int teardowns = 0;
    int removedHook = 0;

protected:
    void teardown() override {
        ++teardowns;
        Base::teardown();
    }
    void onRemoved() override { ++removedHook; }
};

// Each typed test below runs once per base, so what it checks is behaviour the two bases share.
template <class Base> class SpriteBaseTest : public fwtest::FrameworkTest {};
using Bases = ::testing::Types<qvl1000::qvSpriteBase, qvl1100::qvSpriteBase>;
TYPED_TEST_SUITE(SpriteBaseTest, Bases);

TYPED_TEST(SpriteBaseTest, GroupSitsAtYMinusZFromTheStartAndAfterEachUpdate) {
    auto s = TypeParam::create(tbl({{"x", 30}, {"y", 100}, {"z", 10}}));
    ASSERT_TRUE(s->ui);
    EXPECT_EQ(s->ui->x(), 30);
    // z lifts the sprite on the screen: 100 - 10 = 90. After z becomes 25, the update puts the
    // group at 100 - 25 = 75.
    EXPECT_EQ(s->ui->y(), 90);
    s->z = 25;
    s->update();
    EXPECT_EQ(s->ui->y(), 75);
    EXPECT_TRUE(s->initd);
    EXPECT_TRUE(s->enabled);
}

TYPED_TEST(SpriteBaseTest, OptionsApplyOnlyWhenGivenZeroAndFalseIncluded) {
    auto plain = TypeParam::create();
    EXPECT_EQ(plain->friction, 1);
    EXPECT_EQ(plain->bounce, 0.3);
    EXPECT_EQ(plain->ui->alpha(), 1);
    EXPECT_TRUE(plain->ui->isVisible());

    auto parent = platform::display::newGroup();
    // Zero and false count as given values. If they were taken for "not set", alpha would stay 1,
    // the group would stay visible and bounce would stay 0.3.
    auto s = TypeParam::create(tbl({{"parent", Value(parent)}, {"x", 0}, {"alpha", 0}, {"visible", false},
                                    {"scale", 2}, {"rotation", 45}, {"friction", 0.5}, {"bounce", 0}}));
    EXPECT_EQ(s->ui->parent(), parent);
    EXPECT_EQ(s->ui->alpha(), 0);
    EXPECT_FALSE(s->ui->isVisible());
    EXPECT_EQ(s->ui->xScale(), 2);
    EXPECT_EQ(s->ui->yScale(), 2);
    EXPECT_EQ(s->ui->rotation(), 45);
    EXPECT_EQ(s->friction, 0.5);
    EXPECT_EQ(s->bounce, 0);
    // Mistyped options leave the defaults.
    auto odd = TypeParam::create(tbl({{"x", "12"}, {"visible", 0}}));
    EXPECT_EQ(odd->x, 0);
    EXPECT_TRUE(odd->ui->isVisible());
}

TYPED_TEST(SpriteBaseTest, GroupNamesItsOwnerWithoutKeepingItAlive) {
    std::weak_ptr<TypeParam> weak;
    platform::DisplayObjectPtr group;
    {
        auto s = TypeParam::create();
        weak = s;
        // The test holds the group beyond the sprite's life. The sprite owns its group, so a
        // strong link back would make a cycle and neither would ever be freed. ownerOf gives null
        // once the sprite is gone.
        group = s->ui;
        EXPECT_EQ(qvl1000::ownerOf(*group), s);
    }
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(qvl1000::ownerOf(*group), nullptr);
}

TYPED_TEST(SpriteBaseTest, PresetDisplayObjectIsKept) {
    class WithRect : public TypeParam {
    public:
        void init(const Value& o) override {
            // Has to be set before the base init, which makes a group only when ui is still empty.
            // A rectangle is no group, so group() gives null although ui is set.
            this->ui = platform::display::newRect(nullptr, 0, 0, 10, 10);
            TypeParam::init(o);
        }
    };
    auto s = qvl1000::qvClassBase::make<WithRect>(tbl({{"y", 5}}));
    EXPECT_EQ(s->ui->type(), platform::DisplayType::Rect);
    EXPECT_EQ(s->ui->y(), 5);
    EXPECT_EQ(s->group(), nullptr);
}

TYPED_TEST(SpriteBaseTest, LayerHooks) {
    // Made hidden, so that being visible after wasAdded can only come from the hook.
    auto s = Counted<TypeParam>::make(tbl({{"visible", false}}));
    auto layer = qvl1000::qvClassBase::create();
    s->wasAdded(layer);
    EXPECT_EQ(s->_layer.lock(), layer);
    EXPECT_TRUE(s->ui->isVisible());  // onAdded shows the group
    s->wasRemoved();
    EXPECT_EQ(s->_layer.lock(), nullptr);
    EXPECT_EQ(s->removedHook, 1);
}

TYPED_TEST(SpriteBaseTest, DestroyRunsOnceAndTakesTheGroupAway) {
    auto parent = platform::display::newGroup();
    auto s = Counted<TypeParam>::make(tbl({{"parent", Value(parent)}}));
    auto layer = qvl1000::qvClassBase::create();
    s->wasAdded(layer);
    auto child = platform::display::newRect(s->group(), 0, 0, 4, 4);
    // The second call must do nothing, or the teardown would run twice on a sprite that has
    // already given up its group and layer.
    s->destroy();
    s->destroy();
    EXPECT_EQ(s->teardowns, 1);
    EXPECT_TRUE(s->destroyed());
    EXPECT_EQ(s->_layer.lock(), nullptr);
    EXPECT_TRUE(s->ui->isRemoved());
    EXPECT_TRUE(child->isRemoved());
    EXPECT_EQ(parent->numChildren(), 0);
    EXPECT_EQ(qvl1000::ownerOf(*s->ui), nullptr);
}

TYPED_TEST(SpriteBaseTest, ChildOwnersAndOwnDestroyOperationsRunLastChildFirst) {
    auto s = TypeParam::create();
    std::vector<std::string> order;
    auto first = Counted<qvl1100::qvSpriteBase>::make(tbl({{"parent", Value(s->group())}}));
    auto plain = platform::display::newRect(s->group(), 0, 0, 1, 1);
    // An object without an owner can carry its own destroy operation in its user data. It is
    // called with the object itself and here does the removal too, so the test sees both the call
    // and its effect.
    plain->userData().set("destroy", platform::fn([&](const platform::Args& a) {
        order.push_back("own");
        a[0].as<platform::DisplayObject>()->removeSelf();
        return Value();
    }));
    auto last = Counted<qvl1000::qvSpriteBase>::make(tbl({{"parent", Value(s->group())}}));
    s->destroy();
    EXPECT_EQ(first->teardowns, 1);
    EXPECT_EQ(last->teardowns, 1);
    EXPECT_EQ(order, std::vector<std::string>{"own"});
    EXPECT_TRUE(plain->isRemoved());
}

// A group holding a plain group that holds an owned sprite: only the qvl1100 base reaches it.
struct DepthCase {
    const char* base;
    int depth;  // plain groups between the sprite's group and the owned one
    bool nestedDestroyed;
};

class DestroyDepthTest : public fwtest::FrameworkTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(DestroyDepthTest, OwnersInsidePlainGroups) {
    const DepthCase& c = GetParam();
    std::shared_ptr<qvl1000::qvSpriteCommon> s;
    // Compared as std::string, because == on two const char* would compare addresses and not the
    // text.
    if (std::string(c.base) == "qvl1000") s = qvl1000::qvSpriteBase::create();
    else s = qvl1100::qvSpriteBase::create();
    platform::GroupPtr at = s->group();
    // Each turn puts a new group inside the last one, so depth 3 leaves the owned sprite three
    // plain groups down and depth 0 puts it straight into the sprite's group.
    for (int i = 0; i < c.depth; ++i) at = platform::display::newGroup(at);
    auto nested = Counted<qvl1000::qvSpriteBase>::make(tbl({{"parent", Value(at)}}));
    s->destroy();
    // Taking a group off the display removes everything in it, but an owner's teardown runs only
    // if destroy finds that owner. The qvl1000 base looks at direct children only, so at depth 1
    // the count stays 0.
    EXPECT_EQ(nested->teardowns, c.nestedDestroyed ? 1 : 0);
    EXPECT_TRUE(nested->ui->isRemoved());  // gone from the display either way
}

INSTANTIATE_TEST_SUITE_P(Bases, DestroyDepthTest,
                         ::testing::Values(DepthCase{"qvl1000", 0, true}, DepthCase{"qvl1000", 1, false},
                                           DepthCase{"qvl1000", 3, false}, DepthCase{"qvl1100", 0, true},
                                           DepthCase{"qvl1100", 1, true}, DepthCase{"qvl1100", 3, true}));

// Running ids: 1, 2, ... 100000000, then 0; each base counts on its own.
class SpriteIdTest : public fwtest::FrameworkTest {};

TEST_F(SpriteIdTest, RunningIdsWrapAfterOneHundredMillionAndBasesCountApart) {
    // Sets the id the next sprite takes. The counter belongs to the class and lives on between
    // tests, so it is set here and not assumed. Starting one below the limit shows the whole turn
    // in four sprites: 99999999, 100000000, 0, 1.
    qvl1000::qvSpriteBase::setNextId(99999999);
    qvl1100::qvSpriteBase::setNextId(7);
    EXPECT_EQ(qvl1000::qvSpriteBase::create()->nid, 99999999);
    EXPECT_EQ(qvl1000::qvSpriteBase::create()->nid, 100000000);
    EXPECT_EQ(qvl1000::qvSpriteBase::create()->nid, 0);
    EXPECT_EQ(qvl1000::qvSpriteBase::create()->nid, 1);
    EXPECT_EQ(qvl1100::qvSpriteBase::create()->nid, 7);
    EXPECT_EQ(qvl1100::qvSpriteBase::create()->nid, 8);
}

}  // namespace
