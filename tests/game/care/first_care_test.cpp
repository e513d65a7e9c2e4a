// The first care as a new player meets it: the care scene with its lesson, the real shelf, the
// shop-keeper's rule table and touches on the screen.
#include "game/care/care_fixture.h"
#include "game/care/care_senders.h"
#include "support/display_find.h"

#include "game/comps/actor/zaririactor.h"
#include "game/data/tuning/balancing.h"
#include "game/tutorial/tGame.h"
#include "game/tutorial/tutorialobjects.h"
#include "game/widgets/infobubble.h"
#include "game/util/textBox.h"

namespace testcare {
namespace {

using game::views::vGame;

struct FirstCare : CareFixture {
    std::vector<std::pair<const char*, const char*>> flags() const override {
        // The intro seen, so the splash goes to the title rather than the story.
        return {{"tutIntro", "done"}, {"tutNursery", "doneStage1"}};
    }
    bool quietHints() const override { return false; }  // the shop-keeper's lines are what is tested
    void SetUp() override {
        addons::addonTutorial::registersGameRules() = true;
        CareFixture::SetUp();
        user()->sess("tutIntro", "named");
        app->session.set("intutorial", true);  // as the title sets it for a new player
    }
    void TearDown() override {
        CareFixture::TearDown();
        addons::addonTutorial::registersGameRules() = false;
    }
    static void touch(platform::display::TouchPhase phase, double x, double y) {
        platform::display::input().touch(phase, x, y, 1);
    }
    // A move a frame, as a finger goes.
    static void moveTo(double x, double y) {
        touch(platform::display::TouchPhase::Moved, x, y);
        platform::engine().stepFrames(1);
    }
    static bool dirty(const vGame& s) {
        for (const auto& z : s.actor->dirts)
            if (z && z->type == "dirt") return true;
        return false;
    }
    static std::string zaruSays() {
        auto o = tutorial::tutorialobjects::load();
        auto b = o ? o->zaruBubble : nullptr;
        return b && b->ui() && b->ui()->isVisible() && b->ui()->alpha() > 0 && b->text ? b->text->text : "";
    }
};

// The sponge taken from the shelf and rubbed over the egg cleans it (its hit circles are written as
// records, which the egg's hit test read as broken, so it never touched the egg), and the lesson
// goes on: the room bar opens towards the kitchen and the shop-keeper points at it.
TEST_F(FirstCare, TheSpongeFromTheShelfCleansTheEggAndTheLessonGoesOn) {
    egg->set("clean", data::balancing::B()["tutEggInitialCleanValue"].toNumber(0), true);
    auto s = open();
    ASSERT_TRUE(s);
    run(3000);
    ASSERT_TRUE(s->tutorialActive);
    ASSERT_EQ(s->curroom, "bathroom");
    ASSERT_TRUE(s->actor && s->inv && s->nav);
    EXPECT_TRUE(dirty(*s)) << "the first egg comes dirty";
    platform::runtime().dispatchEvent(tbl({{"name", "evtStickerCollected"}}));
    run(15000);  // the shelf opens by itself
    ASSERT_EQ(s->inv->state(), "open");
    EXPECT_FALSE(s->nav->enabled);
    bool cleaned = false;
    const auto id = platform::runtime().addEventListener("evtEggCleaned", [&cleaned](const Value&) -> Value {
        cleaned = true;
        return {};
    });
    auto icon = testsupport::findNamed(s->inv->group(), "InventoryItem");
    ASSERT_TRUE(icon) << "the sponge on the shelf";
    const auto b = icon->contentBounds();
    const double x0 = (b.xMin + b.xMax) / 2, y0 = (b.yMin + b.yMax) / 2;
    touch(platform::display::TouchPhase::Began, x0, y0);
    platform::engine().stepFrames(1);
    for (int i = 1; i <= 12; ++i) moveTo(x0 + (700 - x0) * i / 12, y0 + (516 - y0) * i / 12);
    run(400);  // the shelf slides shut; the egg comes back to the middle
    EXPECT_EQ(s->inv->state(), "closed");
    // Rows across the egg's body, top to bottom and back, until it is clean.
    const auto body = s->actor->bodybgui->contentBounds();
    int rows = 0;
    for (; rows < 200 && dirty(*s); ++rows) {
        const double y = body.yMin + 20 + (body.height() - 40) * ((rows % 6) / 5.0);
        for (int k = 0; k <= 4; ++k) {
            const double t = rows % 2 == 0 ? k / 4.0 : 1 - k / 4.0;
            moveTo(body.xMin + 20 + (body.width() - 40) * t, y);
        }
    }
    touch(platform::display::TouchPhase::Ended, (body.xMin + body.xMax) / 2, body.yMax - 40);
    EXPECT_FALSE(dirty(*s)) << "after " << rows << " rows";
    run(3500);
    platform::runtime().removeEventListener(id);
    EXPECT_TRUE(cleaned) << "the frame that sees the last dirt gone reports it";
    EXPECT_TRUE(s->nav->enabled) << "the room bar, towards the kitchen";
    EXPECT_EQ(zaruSays(), L("TUT_ZARU_SUPERNAV"));
    // The bar the line points at opens; the back key leaves it open (closing it took the lesson's
    // pointer away for good: the step hides it when the bar opens), so the kitchen is still chosen
    // from it.
    ASSERT_TRUE(s->navButton && s->navButton->isVisible());
    const auto nb = s->navButton->contentBounds();
    touch(platform::display::TouchPhase::Began, (nb.xMin + nb.xMax) / 2, (nb.yMin + nb.yMax) / 2);
    touch(platform::display::TouchPhase::Ended, (nb.xMin + nb.xMax) / 2, (nb.yMin + nb.yMax) / 2);
    run(1500);
    ASSERT_TRUE(s->nav->showing);
    backKey();
    run(1500);
    EXPECT_TRUE(s->nav->showing) << "the back key closed the lesson's room bar";
}

// The care scene left in each step of the first care (the player goes back to the nursery): the
// lesson goes with the scene, and nothing of it runs afterwards, whatever the game still sends:
// no flag written, no charm given, no event of the lesson raised, no step entered (under the
// sanitizers, so nothing touches what the scene freed).
TEST_F(FirstCare, LeftInEachStepTheLessonRunsNothingAfterwards) {
    std::weak_ptr<tutorial::tGame> made;
    auto& maker = vGame::tutorialMaker();
    const auto shipped = maker;
    maker = [&made](vGame& host) -> std::optional<vGame::Tutorial> {
        auto t = tutorial::tGame::create(std::static_pointer_cast<vGame>(host.shared_from_this()));
        made = t;
        vGame::Tutorial seam;
        seam.start = [t](const std::string& state) { t->start(state); };
        seam.destroy = [t] { t->destroy(); };
        return seam;
    };
    // Each event as the game sends it: the meal from the kitchen, the tickle from its microgame, the
    // served request from the care scene, the grow from the hatch meter, the tab from the shelf.
    auto send = [this](const char* name) {
        const std::string n = name;
        if (n == "evtEggFeedingSuccess") return fed(egg, "fdtutorialapple");
        Value e = tbl({{"name", name}});
        if (n == "evtEggTickled") e.set("egg", Value(egg));
        else if (n == "evtEggRequestFulfilled") e.set("eggid", egg->_id);
        else if (n == "forcegrow") e.set("id", egg->_id);
        else if (n == "evtInventoryOpened") e.set("tab", "food");
        platform::runtime().dispatchEvent(e);
    };
    const struct {
        const char* step;  // the step the lesson stands in when the scene is left
        Value flag;        // "tutGame" at the scene's opening
        std::function<void(vGame&)> drive;
    } cases[] = {
        {"continueStickerCollecting", Value(), [](vGame&) {}},
        {"continueCleaning", Value(), [&](vGame&) { send("evtStickerCollected"); }},
        {"continueSuperNav", Value(), [&](vGame& s) {
             send("evtStickerCollected");
             run(500);
             s.egg->set("clean", s.egg->bodydata["clean"]["max"].toNumber(65700), true);
         }},
        {"continueEating", Value("startEating"), [](vGame&) {}},
        {"continueEatingWhileChewing", Value("startEating"), [&](vGame&) { send("evtEggFeedingSuccess"); }},
        {"continueGrowing", Value("startEating"), [&](vGame&) {
             send("evtEggFeedingSuccess");
             run(5500);  // the kitchen's end of the meal
         }},
        {"continueTickle", Value("startTickle"), [](vGame&) {}},
        {"continueInstaHatching", Value("startTickle"), [&](vGame&) { send("evtEggTickled"); }},
    };
    std::vector<std::string> heard;
    std::vector<platform::ListenerId> ids;
    for (const char* name : {"evtInvPickSuccess", "evtInvItemDropped", "evtEggGrowthAnimCompleted", "TutHatchEgg",
                             "evtInstaHatchBegin", "TutBuyInstaHatch"})
        ids.push_back(platform::runtime().addEventListener(name, [&heard, name](const Value&) -> Value {
            heard.push_back(name);
            return {};
        }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        user()->data["sess"].set("tutGame", c.flag);
        user()->data["sess"].set("tutGameFlag", Value());
        egg->set("clean", data::balancing::B()["tutEggInitialCleanValue"].toNumber(0), true);
        auto s = open();
        ASSERT_TRUE(s);
        run(3000);
        c.drive(*s);
        run(600);
        auto t = made.lock();
        ASSERT_TRUE(t);
        const std::string step = t->state;
        EXPECT_TRUE(step == c.step || (std::string(c.step) == "continueInstaHatching" && step == "startInstaHatch")) << step;
        // Left at once: the meal's timer, the meter's fade and the hints are still under way.
        app->gotoView("views.vNursery");
        run(1500);
        ASSERT_EQ(app->getCurrentViewName(), "vNursery");
        EXPECT_TRUE(t->destroyed);
        const Value flag = user()->sess("tutGame"), gameFlag = user()->sess("tutGameFlag");
        const double charms = user()->getCharms();
        heard.clear();
        for (const char* name : {"evtStickerCollected", "evtEggFeedingSuccess", "evtEggRequestFulfilled", "forcegrow",
                                 "evtEggTickled", "evtInventoryOpened", "evtSupernavOpened"})
            send(name);
        run(8000);
        EXPECT_EQ(t->state, step) << "no step entered after the scene went";
        EXPECT_TRUE(heard.empty()) << heard.front();
        EXPECT_EQ(user()->sess("tutGame"), flag);
        EXPECT_EQ(user()->sess("tutGameFlag"), gameFlag);
        EXPECT_EQ(user()->getCharms(), charms);
        t = nullptr;
        run(100);
        EXPECT_TRUE(made.expired()) << "nothing holds the lesson once its scene went";
    }
    for (auto id : ids) platform::runtime().removeEventListener(id);
    maker = shipped;
}

}  // namespace
}  // namespace testcare
