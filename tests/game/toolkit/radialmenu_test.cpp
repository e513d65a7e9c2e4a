// The radial menu: slot angles, shared slots, states and the scrim.
#include "game/widgets/radialmenu.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "toolkit_fixture.h"

using platform::arr;
using platform::tbl;
using platform::Value;
using platform::display::TouchPhase;
using widgets::radialmenu;

namespace {

struct RadialMenuTest : ToolkitFixture {
    int activated = 0;
    void SetUp() override {
        ToolkitFixture::SetUp();
        // A quarter of a second, so advance(400) runs past an opening or closing and advance(100)
        // stops inside it.
        data::models::modelUser::B.set("RADIALMENU_TRANSITION_SECONDS", 0.25);
        AS().refresh();
    }
    Value button(const char* id, Value groupid = {}) {
        Value d = tbl({{"id", id},
                       {"type", "button"},
                       {"imagesheet", tbl({{"filename", "art/particles/hatchparts.png"},
                                           {"options", tbl({{"width", 128}, {"height", 128}, {"numFrames", 16}})}})},
                       {"frames", arr({1, 2})},
                       {"onActivate", platform::fn([this](const platform::Args&) -> Value {
                            ++activated;
                            return {};
                        })}});
        // Children with equal groupid share one slot; without the key a child takes a slot of its
        // own.
        if (!groupid.isNil()) d.set("groupid", groupid);
        return d;
    }
    std::shared_ptr<radialmenu> menu(Value children, double start, double end, double radius, Value scrim = {}) {
        Value d = tbl({{"children", children}, {"startAngle", start}, {"endAngle", end}, {"radius", radius}});
        if (!scrim.isNil()) d.set("scrimColor", scrim);
        auto m = radialmenu::create(d);
        m->group->setPosition(480, 320);
        return m;
    }
    static void tapAt(const platform::DisplayObjectPtr& o) {
        // The position is asked of the object at the moment of the tap, so it hits a button that
        // is still moving.
        platform::Point p = o->localToContent(0, 0);
        platform::display::input().touch(TouchPhase::Began, p.x, p.y, 1);
        platform::display::input().touch(TouchPhase::Ended, p.x, p.y, 1);
    }
};

TEST(RadialMenuSlots, AnglesRunClockwiseFromStraightUp) {
    struct Case {
        double start, end;
        int maxIndex, i;
        double x, y;
    } cases[] = {
        {-45, 45, 2, 0, -106.066, -106.066},
        {-45, 45, 2, 1, 0, -150},
        {-45, 45, 2, 2, 106.066, -106.066},
        {0, 360, 3, 0, 0, -150},  // four slots on a full circle: the first and last meet at the top
        {0, 360, 3, 1, 129.904, 75},
        {0, 360, 3, 3, 0, -150},
        {90, 90, 0, 0, 150, 0},  // one slot stands at startAngle
        {30, 200, 0, 0, 75, -129.904},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end << " slot " << c.i);
        // The angle is start + (end - start) * i / maxIndex, with x = 150 sin and y = -150 cos as
        // y grows downwards. On 0..360 with maxIndex 3, slot 1 stands at 120 degrees: x = 129.904,
        // y = 75. With maxIndex 0 there is nothing to divide by, and the slot stays at start: 30
        // degrees gives 75 and -129.904.
        auto [x, y] = radialmenu::slotPosition(c.start, c.end, c.maxIndex, c.i, 150);
        EXPECT_NEAR(x, c.x, 1e-3);
        EXPECT_NEAR(y, c.y, 1e-3);
    }
}

TEST_F(RadialMenuTest, ItemsOpenToTheirSlotsAndShareAGroupsSlot) {
    Value gone = button("gone");
    // An onInitialize that returns false drops the item.
    gone.set("onInitialize", platform::fn([](const platform::Args&) -> Value { return false; }));
    auto m = menu(arr({button("info"), button("giftA", "gift"), button("giftB", "gift"), gone, button("home")}), -45, 45,
                  150);
    ASSERT_EQ(m->items.size(), 4u) << "the dropped item is gone";
    // Slots run info 0, gift 1, gone 2, home 3. The five children make four slots, and home stands
    // at the end of the arc, 45 degrees, with a gap before it.
    EXPECT_EQ(m->maxChildIndex, 3) << "its slot stays taken";
    EXPECT_EQ(m->item("giftA")->index, m->item("giftB")->index);
    m->open();
    EXPECT_EQ(m->state, "opening");
    advance(400);
    EXPECT_EQ(m->state, "opened");
    EXPECT_NEAR(m->item("info")->object->x(), -106.066, 1e-3);
    EXPECT_DOUBLE_EQ(m->item("giftA")->object->x(), m->item("giftB")->object->x());
    EXPECT_NEAR(m->item("home")->object->x(), 106.066, 1e-3);
    EXPECT_DOUBLE_EQ(m->item("home")->object->alpha(), 1);
    m->close();
    advance(400);
    EXPECT_EQ(m->state, "closed");
    // Closing takes the items back to the centre and fades them out.
    EXPECT_DOUBLE_EQ(m->item("home")->object->x(), 0);
    EXPECT_DOUBLE_EQ(m->item("home")->object->alpha(), 0);
    m->group->removeSelf();
}

TEST_F(RadialMenuTest, ButtonsActOnlyOnceOpenedAndOpenTwiceOpensOnce) {
    auto m = menu(arr({button("only")}), 0, 0, 100);
    m->open();
    advance(100);
    // Had this restarted the opening, it would end at 100 + 250 = 350; the check at 300 finds it
    // opened, so the first one still counts.
    m->open();  // ignored: still the first opening
    auto* it = m->item("only");
    tapAt(it->object);
    EXPECT_EQ(activated, 0) << "released while opening";
    advance(200);
    EXPECT_EQ(m->state, "opened") << "the first opening's time";
    advance(300);  // past the button's re-arm delay
    tapAt(it->object);
    EXPECT_EQ(activated, 1);
    m->group->removeSelf();
}

TEST_F(RadialMenuTest, ATransparentScrimClosesAndLetsTheTouchThrough) {
    int under = 0;
    // Covers the whole 960 x 640 and is made first, so it lies under the menus and sees a touch
    // that a scrim lets through.
    auto below = platform::display::newRect(nullptr, 480, 320, 960, 640);
    below->addEventListener("touch", [&](const Value& e) -> Value {
        if (e.get("phase").str() == "began") ++under;
        return true;
    });
    auto m = menu(arr({button("a")}), 0, 0, 100);
    m->open();
    advance(400);
    // The button stands at (480, 220), so this touch misses it and meets just the scrim.
    platform::display::input().touch(TouchPhase::Began, 100, 100, 1);
    platform::display::input().touch(TouchPhase::Ended, 100, 100, 1);
    EXPECT_EQ(m->state, "closing");
    EXPECT_EQ(under, 1);
    // The first menu has to finish closing, or its scrim could take part in the next touch.
    advance(400);
    // A dark scrim keeps the touch.
    auto dark = menu(arr({button("b")}), 0, 0, 100, arr({0, 0, 0, 0.5}));
    dark->open();
    advance(400);
    platform::display::input().touch(TouchPhase::Began, 100, 100, 2);
    platform::display::input().touch(TouchPhase::Ended, 100, 100, 2);
    EXPECT_EQ(dark->state, "closing");
    EXPECT_EQ(under, 1);
    m->group->removeSelf();
    dark->group->removeSelf();
    below->removeSelf();
}

}  // namespace
