// The visitor card: the add-friend button, names and avatar ids from the online world checked,
// and the plate that slides away and comes back when the avatar is touched.
#include "hud_fixture.h"

#include "game/comps/actor/NestaraUserOverlay.h"
#include "game/services/hudCommon.h"

using namespace testhud;
using comps::NestaraUserOverlay;

namespace {

// The visited player's name, avatar id and house go into the app session, not only into the card's
// arguments. make() passes no house, so the 12 expected in the saved friend record matches visitH
// here.
struct UserCard : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        Value s = data::models::appSession();
        s.set("visitUN", "Rosa");
        s.set("visitAI", 3);
        s.set("visitH", 12);
    }
    void TearDown() override {
        Value s = data::models::appSession();
        // An empty Value clears each key, so the visit set up here does not leak into a later
        // test.
        for (const char* k : {"visitUN", "visitAI", "visitH"}) s.set(k, Value());
        HudFixture::TearDown();
    }
    // The arguments stay raw Values so that a test can hand the card a wrong type, such as a
    // number for the name or a string for addFriend.
    std::shared_ptr<NestaraUserOverlay> make(Value userName, Value avatar, Value addFriend, bool autoHide = false) {
        return NestaraUserOverlay::create(tbl({{"parent", obj(host)},
                                               {"userName", userName},
                                               {"userAvatar", avatar},
                                               {"addFriend", addFriend},
                                               {"autoHide", autoHide}}));
    }
};

TEST_F(UserCard, AddingAFriendListsThemOnceAndHidesTheButton) {
    auto friendOf = make("Rosa", 3, Value("yes"));  // only exactly true offers the button
    EXPECT_FALSE(friendOf->addBtn);
    auto c = make("Rosa", 3, true);
    ASSERT_TRUE(c->addBtn);
    int events = 0;
    auto id = platform::runtime().addEventListener("evtFriendAdded", [&](const Value& e) -> Value {
        EXPECT_EQ(e["username"].toString(), "Rosa");
        ++events;
        return {};
    });
    app->manager->saveAll(true);
    press(c->addBtn);
    // The callback holds a reference to the local events counter, so it must be removed before the
    // test returns.
    platform::runtime().removeEventListener(id);
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(c->addBtn->isVisible());
    EXPECT_TRUE(comps::hud::isFriend("Rosa"));
    // Lists count from 1, so this is the first friend.
    Value f = comps::hud::nestara()["friends"][1];
    EXPECT_EQ(f["AI"].toNumber(), 3);
    EXPECT_EQ(f["H"].toNumber(), 12);
    restartFromDisk();
    EXPECT_TRUE(comps::hud::isFriend("Rosa"));
}

TEST_F(UserCard, OutsideNamesAndAvatarIdsAreChecked) {
    struct Case {
        Value name, avatar;
        const char* shown;
    };
    // The first row is the valid control. The next three spoil only the name, by length, line
    // break and type, and expect the placeholder. The last two spoil only the avatar id, which
    // must leave the name as it is.
    const Case cases[] = {
        {Value("Rosa"), Value(3), "Rosa"},
        {Value(std::string(200, 'x')), Value(3), "???"},
        {Value("bad\nname"), Value(3), "???"},
        {Value(42), Value(3), "???"},
        {Value("Rosa"), Value("3; rm"), "Rosa"},
        {Value("Rosa"), Value(2.5), "Rosa"},
    };
    for (const Case& c : cases) {
        auto card = make(c.name, c.avatar, false);
        EXPECT_EQ(card->nameText->text(), c.shown);
        card->destroy();
    }
    EXPECT_TRUE(log.has("is not one; the first avatar is shown"));
}

TEST_F(UserCard, ThePlateHidesAndComesBackFromWhereItIs) {
    auto c = make("Rosa", 3, true, true);
    const double delay = data::models::tuning("NESTARA_OVERLAY_HIDE_DELAY", 0);
    const double slide = data::models::tuning("NESTARA_OVERLAY_TRANSITION_TIME", 0);
    ASSERT_GT(delay, 0);
    // Stops halfway through the slide: with a delay of 3000 and a slide of 400 this runs 3200 ms.
    // The state already reads "hidden" there, as it names where the plate is heading.
    run(delay + slide / 2);
    EXPECT_TRUE(c->sliding());
    EXPECT_EQ(c->state, "hidden");
    tapOn(*c->addBtn);  // while sliding: nothing
    run(20);
    EXPECT_FALSE(comps::hud::isFriend("Rosa"));
    const double midway = c->nameGroup->x();
    EXPECT_LT(midway, c->visibleX);
    EXPECT_GT(midway, c->hiddenX);
    c->startShowTransition();  // a touch on the avatar while it slides away
    EXPECT_EQ(c->state, "visible");
    run(slide + 50);
    EXPECT_DOUBLE_EQ(c->nameGroup->x(), c->visibleX);
    EXPECT_FALSE(c->sliding());
    // A new hide delay started.
    run(delay - 200);
    // Counted from the end of the show slide, 50 + delay - 200 ms have passed, 150 ms short of the
    // next hide. The run below ends 250 ms after that hide's slide.
    EXPECT_EQ(c->state, "visible");
    run(400 + slide);
    EXPECT_EQ(c->state, "hidden");
    EXPECT_DOUBLE_EQ(c->nameGroup->x(), c->hiddenX);
}

}  // namespace
