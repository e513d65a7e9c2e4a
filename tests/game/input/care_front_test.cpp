// Touches on the care scene reach only what is in front: a control or a popup over the egg's
// request bubble keeps the bubble from answering, and after a minigame's Replay the wallet no
// longer stands over the game's quit button. Each through the real touch of the started game.
#include "game/care/care_fixture.h"

#include "game/comps/actor/zaririactor.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/input/front.h"
#include "game/minigames/svDovovazadev.h"
#include "game/minigames/tileBoard.h"

namespace {

using platform::tbl;
using platform::Value;
using platform::display::TouchPhase;
using testinput::centreOf;

struct FrontOfTheBubble : testcare::CareFixture {
    std::shared_ptr<game::views::vGame> s;
    int touched = 0;
    platform::ListenerId touchedId = 0;
    void SetUp() override {
        CareFixture::SetUp();
        if (HasFatalFailure()) return;
        s = open();
        ASSERT_TRUE(s && s->actor && s->nav);
        touchedId = platform::runtime().addEventListener("evtEggPrefTouched", [this](const Value&) -> Value {
            ++touched;
            return {};
        });
        // A food request, its bubble shown over the egg.
        Value r = egg->data["request"];
        r.set("name", "fdapple");
        r.set("kind", "food");
        r.set("trigger", "");
        r.set("expiry", data::models::modelEgg::now() + 3600);
        platform::runtime().dispatchEvent(
            tbl({{"name", "evtEggPrefActivated"}, {"egg", Value(egg)}, {"eggid", egg->_id}, {"request", r}}));
        run(1500);
        ASSERT_TRUE(s->actor->eggPrefLayer->isVisible());
    }
    void TearDown() override {
        platform::runtime().removeEventListener(touchedId);
        s = nullptr;
        CareFixture::TearDown();
    }
    platform::Bounds bubble() const { return s->actor->bubbleSprite->contentBounds(); }
    platform::Point bubbleCentre() const { return centreOf(*s->actor->bubbleSprite); }
    // A popup opened over the scene: the bubble's centre under it.
    static platform::Point underAPopup(FrontOfTheBubble& t) {
        popups::openTemplate("Ok", tbl({{"title", tbl({{"text", "over"}})}}));
        run(800);
        return t.bubbleCentre();
    }
};

TEST_F(FrontOfTheBubble, TheBubbleAnswersOnlyTouchesNothingInFrontOfItTook) {
    struct Case {
        const char* what;
        std::function<platform::Point(FrontOfTheBubble&)> cover;  // what stands over the bubble; the point to touch
        double slide;                                              // a swipe that far to the right, else a tap
        const char* room;                                          // the room after ("" the one before)
        int touched;
    };
    const Case cases[] = {
        {"nothing over the bubble: its tap leads to the request's room", [](FrontOfTheBubble& t) { return t.bubbleCentre(); }, 0, "kitchen", 1},
        {"the room bar's bathroom button over the bubble",
         [](FrontOfTheBubble& t) {
             t.s->nav->show();
             run(800);
             auto b = t.s->nav->buttons["bathroom"];
             EXPECT_TRUE(b);
             const platform::Point c = centreOf(*b);
             const auto box = t.bubble();
             EXPECT_TRUE(c.x > box.xMin && c.x < box.xMax && c.y > box.yMin && c.y < box.yMax) << "the button lies over the bubble";
             return c;
         },
         0, "bathroom", 0},
        {"a popup over the bubble",
         underAPopup,
         0, "", 0},
        {"a swipe over the bubble under a popup",
         underAPopup,
         120, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = s->curroom;
        touched = 0;
        const platform::Point at = c.cover(*this);
        touch(TouchPhase::Began, at.x, at.y);
        for (double dx = 30; dx <= c.slide; dx += 30) touch(TouchPhase::Moved, at.x + dx, at.y);
        touch(TouchPhase::Ended, at.x + c.slide, at.y);
        run(1500);
        EXPECT_EQ(touched, c.touched);
        EXPECT_EQ(s->curroom, *c.room ? std::string(c.room) : before);
        EXPECT_EQ(egg->data["request"]["name"].toString(""), "fdapple") << "the request stays";
        // Back as it was for the next case.
        for (int i = 0; i < 3 && popups::getActivePopup(); ++i) {
            if (auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup()); p && p->close) p->close(Value());
            run(600);
        }
        if (s->nav->showing) s->nav->clear(), run(600);
        if (s->curroom != before) s->gotoRoom(before, true), run(800);
        s->disableInputBlock();
    }
}

// The cloud's cells keep wide empty margins around the drawn cloud: a tap there, on the wall beside
// the cloud, is not a tap on the bubble, and no control of the egg stands there.
TEST_F(FrontOfTheBubble, OnlyTheDrawnCloudIsTheBubble) {
    const platform::Bounds cell = bubble();
    const platform::Bounds drawn = s->actor->bubbleSprite->drawnBox();
    const platform::Point top = s->actor->bubbleSprite->localToContent((drawn.xMin + drawn.xMax) / 2, drawn.yMin);
    ASSERT_GT(top.y - cell.yMin, 20) << "the cell has an empty margin above the cloud";
    const std::string before = s->curroom;
    const double x = top.x, y = (cell.yMin + top.y) / 2;
    auto front = testinput::frontControl(x, y);
    EXPECT_FALSE(front && testinput::holds(*s->actor->group(), front.get())) << "the egg is no control above its cloud";
    tap(x, y);
    run(1500);
    EXPECT_EQ(touched, 0);
    EXPECT_EQ(s->curroom, before);
    const platform::Point c = s->actor->bubbleSprite->localToContent((drawn.xMin + drawn.xMax) / 2, (drawn.yMin + drawn.yMax) / 2);
    tap(c.x, c.y);
    run(1500);
    EXPECT_EQ(touched, 1) << "the drawn cloud still answers";
}

using FrontOfTheGame = testcare::CareFixture;

void iconsIn(const platform::DisplayObjectPtr& o, std::vector<platform::DisplayObjectPtr>& out) {
    if (!o || !o->isVisible()) return;
    if (o->name == "attributeIcon") out.push_back(o);
    if (o->isGroup())
        for (const auto& c : static_cast<const platform::Group&>(*o).children()) iconsIn(c, out);
}

// The icons a change of mood throws out of the egg pass over it, over each other and into the
// meter: none of them stands in front of what lies under it, so a tap on the egg where one passes
// reaches the egg.
TEST_F(FrontOfTheGame, ThrownAttributeIconsTakeNoTapFromWhatLiesUnderThem) {
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s && s->actor);
    egg->adjust("mood", 20000);
    int seen = 0, overEgg = 0;
    for (double t = 0; t < 6000; t += 50) {
        run(50);
        std::vector<platform::DisplayObjectPtr> icons;
        iconsIn(platform::display::stage(), icons);
        for (const auto& icon : icons) {
            const platform::Point c = centreOf(*icon);
            if (c.x < 0 || c.y < 0 || c.x > 960 || c.y > 640) continue;
            ++seen;
            auto front = testinput::frontControl(c.x, c.y);
            EXPECT_FALSE(front && testinput::holds(*icon, front.get())) << "an icon in front at (" << c.x << ", " << c.y << ")";
            // What a tap there reaches is what it reaches with the icon gone.
            icon->setVisible(false);
            auto under = testinput::frontControl(c.x, c.y);
            icon->setVisible(true);
            EXPECT_EQ(front, under) << "the icon changed what a tap at (" << c.x << ", " << c.y << ") reaches";
            if (under && testinput::holds(*s->actor->group(), under.get())) ++overEgg;
        }
    }
    EXPECT_GT(seen, 0);
    EXPECT_GT(overEgg, 0) << "an icon passed over the egg";
}

std::string chain(const platform::DisplayObjectPtr& o) {
    std::string s;
    for (auto* q = o.get(); q; q = q->parentRaw()) s += std::string(q->name.empty() ? q->typeName() : q->name.c_str()) + " < ";
    return s.empty() ? "nothing" : s;
}

// After Replay the wallet the results showed without hiding goes away again: the quit button is
// the frontmost control at its centre and the player's tap on it answers.
TEST_F(FrontOfTheGame, AfterReplayTheQuitButtonIsInFrontAndAnswers) {
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s && app->coind);
    app->manager->setLSItem("firstPlay_dovovazadev", true);
    s->gotoRoom("dovovazadev", true);
    run(300);
    auto sv = std::dynamic_pointer_cast<minigames::svDovovazadev>(s->sv);
    ASSERT_TRUE(sv);
    const bool houseShown = app->coind->housevis, bankShown = app->coind->bankvis;
    sv->onLose(0, false);
    run(3000);
    ASSERT_TRUE(sv->results);
    auto replay = sv->results->button("replay");
    ASSERT_TRUE(replay);
    const platform::Point r = centreOf(*replay);
    tap(r.x, r.y);
    run(1500);
    ASSERT_FALSE(sv->gameOver);
    EXPECT_EQ(app->coind->housevis, houseShown);
    EXPECT_EQ(app->coind->bankvis, bankShown);
    auto quit = sv->frame.quitButton;
    ASSERT_TRUE(quit);
    const platform::Point x = centreOf(*quit);
    auto front = testinput::frontControl(x.x, x.y);
    EXPECT_TRUE(front && testinput::holds(*quit, front.get())) << "in front of the quit button: " << chain(front);
    tap(x.x, x.y);
    run(1500);
    EXPECT_TRUE(popups::getActivePopup() || s->curroom != "dovovazadev") << "the quit button answered";
}

}  // namespace
