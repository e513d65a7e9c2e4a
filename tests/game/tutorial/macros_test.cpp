// The shop-keeper's macros inside running rules, on the virtual clock: his entrance only when he
// must, the bubble shown or only moved, the side switch after a running entrance, the hide, and
// the delivery truck's visit and its early end.
#include "tutorial_fixture.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/eggs/eggmanager.h"
#include "game/addons/addonEggPrefs.h"
#include "game/tutorial/tutorialmacros.h"
#include "platform/display/shown.h"
#include "game/tutorial/tutorialobjects.h"
#include "game/widgets/infobubble.h"
#include "game/util/l10n.h"
#include "game/util/textBox.h"
#include "platform/display/display.h"
#include "platform/display/shapes.h"

namespace testtutorial {
namespace {

using Macros = TutorialFixture;

void runRule(TutorialFixture& f, const std::string& name, std::function<void()> fn) {
    Value rule = tbl({{"name", name}, {"event", "evt" + name}});
    rule.set("action", platform::fn([fn](const platform::Args&) -> Value {
                 fn();
                 return {};
             }));
    f.add(rule);
    TutorialFixture::fire("evt" + name);
}

void macro(const char* verb, Value o) { tutorial::tutorialactions::call(verb, o); }

platform::DisplayObjectPtr named(const platform::GroupPtr& g, const std::string& name) {
    for (const auto& c : g->children())
        if (c->name == name) return c;
    return nullptr;
}

TEST_F(Macros, TheShopKeeperEntersOnlyWhenHeMustAndTheBubbleShowsOnlyWithAText) {
    auto objects = tutorial::tutorialobjects::load();
    auto z = objects->zaru;
    auto bubble = objects->zaruBubble->ui();
    // Hidden: he enters at his place on the right, with the clouds, and the bubble bounces in.
    runRule(*this, "first", [] { macro("showMrZaru", tbl({{"text", "Hello"}})); });
    EXPECT_EQ(z->animateCount, 50) << "the entrance runs";
    run(4000);
    const auto at = tutorial::tutorialmacros::placement(tbl());
    EXPECT_NEAR(z->group->x(), at.zaruX, 1e-6);
    EXPECT_NEAR(z->group->y(), at.zaruY, 1e-6);
    EXPECT_EQ(z->group->xScale(), 1);
    EXPECT_EQ(bubble->alpha(), 1);
    EXPECT_EQ(ls("firstcompleted"), 1);
    // Standing there and idle: no entrance and no hide, only the new text.
    runRule(*this, "again", [] { macro("showMrZaru", tbl({{"text", "Again"}, {"sequence", "celebrate"}})); });
    EXPECT_EQ(z->animateCount, 0) << "no second entrance";
    run(500);
    EXPECT_EQ(z->group->alpha(), 1);
    EXPECT_EQ(z->getSequence(), "celebrate");
    // No text: the bubble moves to its high place but is not shown again.
    bubble->setAlpha(0);
    runRule(*this, "quiet", [] { macro("showMrZaru", tbl({{"bubble", "high"}})); });
    run(500);
    const auto high = tutorial::tutorialmacros::placement(tbl({{"bubble", "high"}}));
    EXPECT_NEAR(bubble->x(), high.bubbleX, 1e-6);
    EXPECT_EQ(bubble->alpha(), 0);
    // The hide fades all three out.
    runRule(*this, "bye", [] { macro("hideMrZaru", tbl({{"delay", 0.1}})); });
    run(600);
    EXPECT_EQ(z->group->alpha(), 0);
    EXPECT_EQ(ls("byecompleted"), 1);
}

// Fault mended: a long line in a low bubble ran off the screen's bottom (to y 702). The bubble is
// pulled back inside, its tail pointed again, wherever it was placed.
TEST_F(Macros, ALongLineKeepsItsBubbleOnTheScreen) {
    auto objects = tutorial::tutorialobjects::load();
    const auto& sc = AS().screen;
    int n = 0;
    for (const char* key : {"CHARMS_EARN_DESKTOP_BODY", "TUTORIAL_THOUGHT_REQUEST_PROMPT", "TUT_ZARU_FEED_FAILED"})
        for (const char* side : {"low", "high"}) {
            SCOPED_TRACE(std::string(key) + " " + side);
            const std::string name = "long" + std::to_string(++n);
            runRule(*this, name, [key, side] { macro("showMrZaru", tbl({{"text", key}, {"bubble", side}})); });
            run(4000);
            auto bg = objects->zaruBubble->bg;
            ASSERT_TRUE(bg && objects->zaruBubble->ui()->alpha() > 0);
            const auto b = bg->contentBounds();
            EXPECT_GE(b.yMin, sc.top);
            EXPECT_LE(b.yMax, sc.bottom);
            EXPECT_GE(b.xMin, sc.left);
            EXPECT_LE(b.xMax, sc.right);
            runRule(*this, name + "bye", [] { macro("hideMrZaru", tbl()); });
            run(600);
        }
}

platform::DisplayObjectPtr findIn(const platform::DisplayObjectPtr& o, const std::string& nameOrType) {
    if (!o) return nullptr;
    if (o->name == nameOrType || o->typeName() == nameOrType) return o;
    if (o->isGroup())
        for (const auto& c : std::static_pointer_cast<platform::Group>(o)->children())
            if (auto f = findIn(c, nameOrType)) return f;
    return nullptr;
}

bool meet(const platform::Bounds& a, const platform::Bounds& b) {
    return std::min(a.xMax, b.xMax) > std::max(a.xMin, b.xMin) && std::min(a.yMax, b.yMax) > std::max(a.yMin, b.yMin);
}

// Fault mended: the shop-keeper's bubble lay over the name banner, over the egg and over the
// scene's buttons (the insta-hatch, the neighbourhood's house, the nursery's baskets), whose
// touches it took. Said with the game's lines on the care scene, from either side, it stands
// clear of them on the screen, its tail towards him; words too long for the band left to them are
// laid out wider.
TEST_F(Macros, TheBubbleStandsClearOfWhatThePlayerTaps) {
    auto objects = tutorial::tutorialobjects::load();
    auto stage = platform::display::stage();
    std::vector<platform::DisplayObjectPtr> taps;
    for (const char* name : {"banner", "zaririactor", "ButtonInstaHatch", "playroomLamp", "navButton"}) {
        taps.push_back(findIn(stage, name));
        ASSERT_TRUE(taps.back()) << name;
    }
    const auto& sc = AS().screen;
    const struct {
        const char* zaru;
        const char* key;
    } cases[] = {{"right", "TUT_ZARU_SUPERNAV"}, {"right", "TUT_ZARU_CLEAN"}, {"left", "TUT_ZARU_OVER"}, {"left", "TUTORIAL_SLEEP_GAME"}};
    int n = 0;
    auto b = objects->zaruBubble;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string name = "clear" + std::to_string(++n);
        const Value o = tbl({{"text", L(c.key)}, {"bubble", "high"}, {"zaru", c.zaru}});
        runRule(*this, name, [o] { macro("showMrZaru", o); });
        run(4000);
        ASSERT_TRUE(b->ui()->alpha() > 0);
        platform::Bounds box = b->bg->contentBounds();
        box.add(b->tip->contentBounds());
        for (const auto& t : taps) EXPECT_FALSE(meet(box, platform::display::shownBounds(*t))) << "over " << t->name;
        EXPECT_TRUE(box.xMin >= sc.left && box.xMax <= sc.right && box.yMin >= sc.top && box.yMax <= sc.bottom) << box.xMin << " " << box.yMin << " " << box.xMax << " " << box.yMax << " size " << b->text->args["fontSize"].toNumber(0) << " w " << b->text->args["width"].toNumber(0);
        // The tail stands on the side towards him.
        const auto tip = b->tip->contentBounds(), bg = b->bg->contentBounds();
        const auto zaru = objects->zaru->group->localToContent(0, 0);
        EXPECT_LT(std::hypot((tip.xMin + tip.xMax) / 2 - zaru.x, (tip.yMin + tip.yMax) / 2 - zaru.y),
                  std::hypot((bg.xMin + bg.xMax) / 2 - zaru.x, (bg.yMin + bg.yMax) / 2 - zaru.y));
        runRule(*this, name + "bye", [] { macro("hideMrZaru", tbl()); });
        run(600);
    }
    // Where only the band below the neighbourhood's house is left, the basket hint's words are
    // laid out wider to fit it.
    const double own = data::models::tuningValue("TUTORIAL_INFO_BUBBLE_LARGE_WIDTH").toNumber();
    b->setText(tbl({{"text", L("CHARMS_EARN_DESKTOP_BODY")}, {"width", own}}));
    const auto screen = platform::Bounds::box(sc.left + 8, sc.top + 8, sc.right - 8, sc.bottom - 8);
    ASSERT_GT(b->bg->height(), screen.yMax - 431) << "too tall for the band at its own width";
    ASSERT_TRUE(b->standClear({platform::Bounds::box(sc.left, sc.top, sc.right, 431)}, screen, {own, own + 60, own + 120, own + 180}));
    EXPECT_GT(b->text->args["width"].toNumber(), own);
    EXPECT_GE(b->bg->contentBounds().yMin, 431);
    EXPECT_LE(b->bg->contentBounds().yMax, screen.yMax);
    EXPECT_EQ(b->text->text, L("CHARMS_EARN_DESKTOP_BODY"));
}

// Fault mended: a hint whose words take four lines (Japanese and Portuguese charms without videos,
// before they were shortened) found no place over the nursery clear of the baskets and stayed over
// them. Its words are set smaller until a clear place fits them; the bubble, all its words inside
// it, meets none of the controls and stays on the screen.
TEST_F(Macros, ALongHintOverTheNurseryStandsClearOfTheBasketsControls) {
    for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) user()->sess(f, "done");
    for (int b : {1, 2}) user()->unlockBasket(b);
    // The egg in front wishes for something: its wish's cloud stands over it, as a player's does.
    auto egg = watchedEgg();
    ASSERT_TRUE(egg);
    egg->data.set("slot", 2);
    if (auto house = data::models::sessionHouse()) house->lastbasket = Value(2);
    app->manager->eggPrefs->activatePreference(egg, tbl({{"item", "fdtangelo"}, {"category", "food"}, {"trigger", "test"}}));
    app->gotoView("views.vNursery");
    run(2500);
    ASSERT_TRUE(app->currentView && app->currentView->name == "vNursery");
    auto objects = tutorial::tutorialobjects::load();
    auto b = objects->zaruBubble;
    const auto& sc = AS().screen;
    const auto screen = platform::Bounds::box(sc.left, sc.top, sc.right, sc.bottom);
    const struct {
        const char* language;
        const char* text;
    } cases[] = {
        {"ja", "このパソコンでは動画は見られません。チャームはミニゲームの上のランク、バッジ、ブタの魔法使いの訪問でもらえます。"},
        {"pt", "Sem vídeos neste computador. Os amuletos vêm dos níveis altos dos minijogos, das medalhas e do porco mago."},
        {"en", "No videos on this computer. Charms come from the minigames' higher tiers, from badges, from the pig wizard's visits "
               "and from the charm tree in the backyard."},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        util::l10n::setLanguage(c.language);
        util::textBox::setPerCharacterMode(std::nullopt);  // its own line breaks
        const std::string name = "long" + std::to_string(++n);
        const std::string text = c.text;
        runRule(*this, name, [text] { macro("showMrZaru", tbl({{"text", text}, {"bubble", "low"}})); });
        run(4000);
        ASSERT_TRUE(b->ui()->isVisible() && b->ui()->alpha() > 0);
        platform::Bounds box = b->bg->contentBounds();
        box.add(b->tip->contentBounds());
        EXPECT_TRUE(box.xMin >= sc.left && box.xMax <= sc.right && box.yMin >= sc.top && box.yMax <= sc.bottom);
        const auto words = b->text->group()->contentBounds(), bg = b->bg->contentBounds();
        EXPECT_TRUE(words.xMin >= bg.xMin && words.xMax <= bg.xMax && words.yMin >= bg.yMin && words.yMax <= bg.yMax) << "its words inside it";
        EXPECT_EQ(b->text->text, text);
        std::vector<platform::Bounds> controls;
        widgets::InfoBubble::thingsToKeepOff(*platform::display::stage(), objects->group.get(), screen, controls, false);
        ASSERT_FALSE(controls.empty());
        for (const auto& k : controls) EXPECT_FALSE(meet(box, k)) << "over a control at " << k.xMin << "," << k.yMin;
        runRule(*this, name + "bye", [] { macro("hideMrZaru", tbl()); });
        run(600);
    }
    util::l10n::setLanguage("en");
    util::textBox::setPerCharacterMode(std::nullopt);
}

TEST_F(Macros, CalledToTheOtherSideMidEntranceHeLeavesWhenItEndsAndComesBack) {
    auto z = tutorial::tutorialobjects::load()->zaru;
    runRule(*this, "enter", [] { macro("showMrZaru", tbl({{"text", "Right"}})); });
    run(300);
    ASSERT_GT(z->animateCount, 0);
    const double ends = z->animationDoneTime;
    runRule(*this, "other", [] { macro("showMrZaru", tbl({{"text", "Left"}, {"zaru", "left"}})); });
    EXPECT_EQ(z->group->xScale(), -1) << "mirrored at once";
    const double now = platform::engine().clock.wallSeconds();
    // Hidden at the end of the running entrance, entering again 0.25 s later.
    run((ends - now) * 1000 + 200);
    EXPECT_LT(z->group->alpha(), 1);
    run(5000);
    const auto left = tutorial::tutorialmacros::placement(tbl({{"zaru", "left"}}));
    EXPECT_NEAR(z->group->x(), left.zaruX, 1e-6);
    EXPECT_EQ(z->group->alpha(), 1);
}

TEST_F(Macros, PlacesFollowTheSideTheBubbleAndTheButtonBubble) {
    auto& as = AS();
    auto objects = tutorial::tutorialobjects::load();
    const struct {
        Value options;
        double zx, bx, by;
    } cases[] = {
        {tbl(), as.width * 0.9 - 20, as.width * 0.4 - 5, as.height * 0.9},
        {tbl({{"zaru", "left"}}), as.width * 0.1 - 20, as.width * 0.6 + 5, as.height * 0.9},
        {tbl({{"bubble", "high"}}), as.width * 0.9 - 20, as.width * 0.75 + 2, as.height * 0.25},
        {tbl({{"zaru", "left"}, {"bubble", "high"}}), as.width * 0.1 - 20, as.width * 0.3, as.height * 0.47},
        {tbl({{"object", Value(std::static_pointer_cast<platform::Object>(objects->zaruBubbleButton))}}),
         as.width * 0.9 - 20, as.width * 0.4 - 5, as.height * 0.8 + 10},
    };
    for (const auto& c : cases) {
        const auto p = tutorial::tutorialmacros::placement(c.options);
        EXPECT_NEAR(p.zaruX, c.zx, 1e-9);
        EXPECT_NEAR(p.bubbleX, c.bx, 1e-9);
        EXPECT_NEAR(p.bubbleY, c.by, 1e-9);
    }
    EXPECT_EQ(tutorial::tutorialmacros::placement(cases[4].options).width,
              data::models::tuningValue("TUTORIAL_INFO_BUBBLEBUTTON_WIDTH").toNumber());
    // In the first run, without the scene's top-left buttons, the left one keeps to the left of the
    // egg: its box (320 wide, and its frame) ends short of the playroom egg at x 361.
    app->session.set("intutorial", true);
    const auto first = tutorial::tutorialmacros::placement(cases[3].options);
    app->session.set("intutorial", Value());
    EXPECT_LT(first.bubbleX + first.width / 2 + 16, 361);
    EXPECT_LT(first.bubbleY, as.height * 0.47);
}

TEST_F(Macros, TheMailTruckVisitsLocksTheControlsAndLeavesNothingBehind) {
    auto gui = platform::display::newGroup();
    auto house = platform::display::newRect(gui, 400, 300, 100, 100);
    Value view = tbl({{"gui", Value(std::static_pointer_cast<platform::Object>(gui))},
                      {"houseObj", Value(std::static_pointer_cast<platform::Object>(house))}});
    runRule(*this, "truck", [view] { macro("showRaVudezMailTruck", tbl({{"view", view}})); });
    auto truck = named(gui, "mailtruck");
    ASSERT_TRUE(truck);
    run(1100);
    EXPECT_TRUE(tut->_lockControls);
    run(1700);
    EXPECT_NEAR(truck->x(), 640, 1e-6);
    run(6500);
    EXPECT_TRUE(truck->isRemoved());
    EXPECT_FALSE(tut->_lockControls);
    EXPECT_EQ(ls("truckcompleted"), 1);
    // Taken early by the rule's clean-up: the last step finds nothing to remove.
    runRule(*this, "truck2", [view] { macro("showRaVudezMailTruck", tbl({{"view", view}})); });
    auto second = named(gui, "mailtruck");
    ASSERT_TRUE(second);
    run(3000);
    second->removeSelf();
    run(7000);
    EXPECT_EQ(ls("truck2completed"), 1);
    gui->removeSelf();
}

}  // namespace
}  // namespace testtutorial
