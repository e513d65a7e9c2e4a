// Feeding in the playroom (food tabs left on its shelf): the kitchen's circles around the point
// 250 above the egg's base, counted only inside the ring of 60 to 320 points, two for every food.
#include <cmath>

#include "game/microgames/mg_fixture.h"

#include "game/data/models/modelEgg.h"
#include "game/views/care/svPlayroom.h"

namespace testmg {
namespace {

using game::views::svPlayroom;

// Feeds one food item to the egg in the playroom by simulated touches. The fixture's start()
// stocks the food, enters the room and picks the item up from the shelf tab; circles() then
// supplies the points for the Moved steps. The drag stays held throughout, so start() must run
// before any step, and the room's centre is read from the live scene.
struct PlayroomFeed : MgFixture {
    std::shared_ptr<svPlayroom> room() const { return std::dynamic_pointer_cast<svPlayroom>(s->sv); }
    // Samples every 10 degrees from 5, so 2.1 turns run d from 5 to 755: 76 points, a little over
    // two full circles.
    std::vector<platform::Point> circles(double turns, double radius) const {
        std::vector<platform::Point> out;
        const double cx = room()->cx, cy = room()->cy;
        for (double d = 5; d <= 5 + 360 * turns; d += 10) {
            const double t = (d - 180) * M_PI / 180;
            out.push_back({cx + radius * std::cos(t), cy + radius * std::sin(t)});
        }
        return out;
    }
    void start() {
        give("fdtangelo", "food", 3);
        enter("playroom");
        ASSERT_TRUE(room());
        s->setShelfMenu(platform::arr({"food"}));
        openTab("food");
        // The last argument leaves the touch down; the test's own Ended step releases it.
        dragItem("fdtangelo", {{room()->cx + 200, room()->cy + 20}}, false);
    }
};

TEST_F(PlayroomFeed, TwoCirclesInsideTheRingOpenTheMouthAndOutsideItNothingCounts) {
    record({"evtEggFeedingSuccess", "evtEggFeedingUnhappy"});
    start();
    ASSERT_TRUE(s->actor);
    EXPECT_EQ(room()->cy, s->actor->y - 250);
    // Same number of turns as the next pass, so only the radius, 40 against the inner 60, can
    // explain the zero counts.
    for (const auto& p : circles(2.1, 40)) step(TouchPhase::Moved, p.x, p.y);
    EXPECT_EQ(room()->circcur, 0) << "inside the inner radius";
    EXPECT_EQ(room()->readytimer, 0);
    for (const auto& p : circles(2.1, 190)) step(TouchPhase::Moved, p.x, p.y);
    EXPECT_GT(room()->readytimer, 0) << "the mouth is open";
    EXPECT_EQ(s->actor->getMood(), "eatWant");
    const auto m = mouthPoint();
    step(TouchPhase::Moved, m.x, m.y);
    step(TouchPhase::Ended, m.x, m.y);
    EXPECT_EQ(seen("evtEggFeedingSuccess"), 1);
    EXPECT_EQ(seen("evtEggFeedingUnhappy"), 0);
    // Three were given and one was eaten.
    EXPECT_EQ(countOf("fdtangelo"), 2);
    EXPECT_EQ(egg->data["foodsEaten"]["fdtangelo"].toNumber(0), 1) << "the sticker tracker counts the playroom's feed";
    EXPECT_EQ(s->actor->getMood(), "eatHappy");
    EXPECT_FALSE(room()->swirl) << "hidden at the drop";
}

}  // namespace
}  // namespace testmg
