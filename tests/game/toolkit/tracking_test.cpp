// The reference tracker's categories and releases, and object tracking.
#include "game/addons/addonObjectTracking.h"
#include "game/addons/addonReferenceTracker.h"
#include "toolkit_fixture.h"

using addons::addonReferenceTracker;
using platform::tbl;
using platform::Value;
namespace cat = addons::categories;

namespace {

TEST(ReferenceCategories, BitsAndNames) {
    // Category sets are bits held in a double: 260 is 256 + 4, one bit for each of the two.
    double set = cat::AddValue(cat::GAME, cat::TEMP);
    EXPECT_EQ(set, 260);
    EXPECT_EQ(cat::AddValue(set, cat::GAME), 260) << "adding a bit twice changes nothing";
    EXPECT_NE(cat::CheckValue(set, cat::TEMP), 0);
    EXPECT_EQ(cat::CheckValue(set, cat::STORE), 0);
    EXPECT_EQ(cat::ClearValue(set, cat::TEMP), cat::GAME);
    // Clearing a bit that is not set leaves the set as it was.
    EXPECT_EQ(cat::ClearValue(set, cat::STORE), set);
    // Every name comes with a space in front, the first one included.
    EXPECT_EQ(cat::ValuesToNames(Value(set)), " game temp");
    // Case and repeated spaces do not matter, and an unknown word adds no bit.
    EXPECT_EQ(cat::NamesToValue(Value("Game  TEMP bogus")), 260);
    EXPECT_EQ(cat::NamesToValue(Value("")), 0);
}

struct ReferenceTrackerTest : ToolkitFixture {
    std::shared_ptr<addonReferenceTracker> rt;
    void SetUp() override {
        ToolkitFixture::SetUp();
        rt = addonReferenceTracker::create();
    }
    // The tracker is destroyed before the base TearDown resets the display, because it holds
    // display objects.
    void TearDown() override {
        rt->destroy();
        rt.reset();
        ToolkitFixture::TearDown();
    }
    // Tracks a fresh 4 by 4 rectangle under the given categories and name. The result is null when
    // the tracker refuses it, which the tests use as their check.
    addonReferenceTracker::ReferencePtr image(double cats, const std::string& name) {
        auto r = platform::display::newRect(nullptr, 0, 0, 4, 4);
        return rt->createReference(addonReferenceTracker::TTYPE_IMAGE, cats, tbl({{"image", Value(r)}}), name);
    }
};

TEST_F(ReferenceTrackerTest, ReleasesByCategoryAndKeepsTheRest) {
    auto temp = image(cat::TEMP, "temp");
    // Carries two bits, so it is found under either category.
    auto both = image(cat::AddValue(cat::GAME, cat::TEMP), "both");
    auto store = image(cat::STORE, "store");
    auto global = image(cat::GLOBAL, "global");
    ASSERT_TRUE(temp && both && store && global);
    EXPECT_FALSE(rt->container->isVisible()) << "held, never shown";
    // The rectangle is a new one, so it is the name together with the category set that makes a
    // reference the same.
    EXPECT_FALSE(image(cat::TEMP, "temp")) << "the same reference twice";
    EXPECT_EQ(rt->countCategories(cat::TEMP), 2u);

    // Held apart from the reference so the rectangle can still be examined after the release.
    auto tempImage = temp->image;
    // One shared bit is enough: "both" goes as well, although it is also in GAME, which leaves 2
    // of 4.
    rt->clearCategories(Value(cat::TEMP));
    EXPECT_EQ(rt->totalTracked(), 2u);
    EXPECT_TRUE(tempImage->isRemoved());
    // A list releases what is in one or another of its categories; nothing is tracked under
    // NURSERY, and that does no harm.
    rt->clearCategories(platform::arr({cat::STORE, cat::NURSERY}));
    ASSERT_EQ(rt->totalTracked(), 1u);
    EXPECT_EQ(rt->tracked[0]->name, "global");

    image(cat::GAME, "game");
    // The reverse of clearing: whatever shares no bit with the given set is released, here the new
    // "game" reference.
    rt->keepCategories(Value(cat::GLOBAL));
    ASSERT_EQ(rt->totalTracked(), 1u);
    EXPECT_EQ(rt->tracked[0]->name, "global");
    // Names are not translated here, unlike in NamesToValue, so a string releases nothing.
    rt->clearCategories(Value("GLOBAL"));
    EXPECT_EQ(rt->totalTracked(), 1u) << "not a category set: nothing released";
    rt->clearCategories(Value());
    EXPECT_EQ(rt->totalTracked(), 1u) << "clearing nothing releases none";
    EXPECT_TRUE(image(cat::GAME, "global")) << "another category set: tracked twice";
    // Nil has opposite effects in the two calls: clearing nil releases nothing, keeping nil
    // releases everything, here both references named "global".
    rt->keepCategories(Value());
    EXPECT_EQ(rt->totalTracked(), 0u) << "keeping nothing releases every reference";
    EXPECT_FALSE(rt->createReference(addonReferenceTracker::TTYPE_IMAGE, 0, tbl({{"filename", "x.png"}}), "none"));
}

// The tracking object is a shared instance, so it is dropped after each test, before the display
// its pairs refer to is reset.
struct ObjectTrackingTest : ToolkitFixture {
    void TearDown() override {
        addons::addonObjectTracking::resetInstance();
        ToolkitFixture::TearDown();
    }
};

TEST_F(ObjectTrackingTest, FollowsTheTargetAndDropsPairsThatLeftTheDisplay) {
    auto tracking = addons::addonObjectTracking::instance();
    auto target = platform::display::newRect(nullptr, 100, 100, 40, 20);
    auto follower = platform::display::newRect(nullptr, 0, 0, 10, 10);
    auto orphan = platform::display::newRect(nullptr, 0, 0, 10, 10);
    target->setAlpha(0.5);
    // Offsets are given by property name and added to the target's value; x has none and is
    // followed exactly.
    ASSERT_TRUE(tracking->add(tbl({{"object", Value(follower)},
                                   {"target", Value(target)},
                                   {"properties", platform::arr({"x", "y", "alpha"})},
                                   {"offset", tbl({{"y", -30}, {"alpha", 0.25}})}})));
    ASSERT_TRUE(tracking->add(tbl({{"object", Value(orphan)}, {"target", Value(target)}, {"properties", platform::arr({"x"})}})));
    // The follower goes to the middle of the target's bounds. With the target at 100, 100 it lands
    // at x 100 and y 100 - 30 = 70, and its alpha is 0.5 + 0.25 = 0.75.
    auto bounds = target->contentBounds();
    advance(40);
    EXPECT_DOUBLE_EQ(follower->x(), (bounds.xMin + bounds.xMax) / 2);
    EXPECT_DOUBLE_EQ(follower->y(), (bounds.yMin + bounds.yMax) / 2 - 30);
    EXPECT_DOUBLE_EQ(follower->alpha(), 0.75);

    // Removing the follower's side drops that pair alone; the other pair on the same target goes
    // on.
    orphan->removeSelf();
    target->setPosition(300, 300);
    advance(40);
    EXPECT_EQ(tracking->trackingList.size(), 1u) << "the pair whose object left is forgotten";
    // 20 is half the target's width of 40, so this is its centre again, at the new place.
    EXPECT_DOUBLE_EQ(follower->x(), target->contentBounds().xMin + 20);
    // Losing the target ends the pair as well, even though the follower is still on the display.
    target->removeSelf();
    advance(40);
    EXPECT_TRUE(tracking->trackingList.empty());

    // The mistake shows in two ways: add returns false and the engine is marked as failed.
    EXPECT_FALSE(tracking->add(tbl({{"object", Value(follower)}})));
    EXPECT_TRUE(platform::engine().failed()) << "an entry without target is a programming error";
}

}  // namespace
