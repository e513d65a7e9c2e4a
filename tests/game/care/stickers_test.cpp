// Stickers on the started game: the egg sticker thrown into the care scene, its hop and its
// collection into the scrapbook icon, the counters the tracker keeps, the sticker book's pages and
// placements, and the tutorial's sticker, which has no page.
#include <cmath>
#include <map>

#include "game/care/care_fixture.h"
#include "game/care/play_steps.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/actor/addonStickerTracker.h"
#include "game/addons/addonTutorial.h"
#include "game/comps/effects/Sticker.h"
#include "game/comps/hud/sharesheetbutton.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/stats/stattables.h"
#include "game/widgets/popups/base.h"
#include "game/views/collections/vStickerbook.h"
#include "platform/core/timer.h"
#include "platform/physics/physics.h"

namespace testcare {
namespace {

using addons::addonStickerTracker;
using game::views::vStickerbook;

struct Stickers : CareFixture {
    // The game's run installs the physics step with its services; this fixture's game has none.
    void SetUp() override {
        CareFixture::SetUp();
        platform::engine().addPoller("physics", [](double now) { platform::physics::world().update(now); });
    }
    void TearDown() override {
        platform::engine().removePoller("physics");
        CareFixture::TearDown();
    }
    std::shared_ptr<addonStickerTracker> tracker() const { return app->stickers; }
    Value state(const std::string& type, const std::string& personality = "egg") const {
        return user()->getStickerState(tbl({{"eggtype", type}, {"personality", personality}}));
    }
    void setState(const std::string& type, const std::string& personality, int s) {
        user()->setStickerState(tbl({{"eggtype", type}, {"personality", personality}}), s);
    }
    // The centre of a display object in content coordinates.
    static platform::Point centre(const platform::DisplayObjectPtr& o) {
        const auto b = o->contentBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    // Leaves the care scene forward and opens it again (a forward opening drops what is due).
    std::shared_ptr<game::views::vGame> reopen() {
        app->gotoView("views.vNursery");
        run(400);
        return open();
    }
    std::shared_ptr<vStickerbook> book(const std::string& type) {
        app->gotoView("views.vStickerbook", tbl({{"eggtype", type}}));
        run(400);
        return std::dynamic_pointer_cast<vStickerbook>(app->currentView);
    }
};

// The first opening throws the sticker from mid-height at the egg; it lands on the floor line at
// the egg's height. A later opening with the sticker never collected lays it at a quarter of the
// width, with no throw. Collected or placed, it never comes again; a visit never drops one.
TEST_F(Stickers, TheCareSceneDropsTheEggStickerUntilItIsCollected) {
    auto s = open();
    ASSERT_TRUE(s && tracker());
    ASSERT_TRUE(s->stickerFromAddonStickerTracker) << "the first opening drops the sticker";
    EXPECT_EQ(state("normal"), Value(1));
    EXPECT_TRUE(s->stickerFromAddonStickerTracker->userData()["iamasticker"].truthy());
    EXPECT_EQ(s->stickerFromAddonStickerTracker->parent(), s->fground);
    const double floorY = s->actor->ui->y();
    const double startX = s->stickerFromAddonStickerTracker->x();
    run(3000);
    EXPECT_NEAR(s->stickerFromAddonStickerTracker->y() + s->stickerFromAddonStickerTracker->contentHeight() / 2, floorY, 12)
        << "it lies on the floor line at the egg's height";
    EXPECT_LT(s->stickerFromAddonStickerTracker->x(), startX) << "thrown to the left";

    s = reopen();
    ASSERT_TRUE(s->stickerFromAddonStickerTracker) << "never collected: dropped again";
    EXPECT_NEAR(s->stickerFromAddonStickerTracker->x(), AS().content.width / 4, 1) << "laid at a quarter of the width";
    EXPECT_EQ(state("normal"), Value(1));

    struct Case { int stored; bool visiting; bool drops; };
    for (const Case c : {Case{2, false, false}, Case{3, false, false}, Case{1, true, false}}) {
        setState("normal", "egg", c.stored);
        if (c.visiting) app->session.set("visiting", tbl({{"tickleGiftState", tbl({})}}));
        s = reopen();
        EXPECT_EQ(static_cast<bool>(s->stickerFromAddonStickerTracker), c.drops) << "state " << c.stored << " visiting " << c.visiting;
        EXPECT_EQ(state("normal"), Value(c.stored)) << "the stored state stays";
        app->session.set("visiting", Value());
    }
}

// A touch collects: state 2 at once, before the flight; a second touch does nothing; the icon
// slides in at the bottom-left corner; leaving the scene mid-flight leaves state 2 and nothing
// running on the removed objects.
TEST_F(Stickers, ATouchCollectsAtOnceAndLeavingMidFlightKeepsIt) {
    auto s = open();
    ASSERT_TRUE(s && s->stickerFromAddonStickerTracker);
    run(2500);
    const double before = tracker()->unstuck;
    int started = 0;
    const auto id = platform::runtime().addEventListener("evtBookIconStarted", [&](const Value&) -> Value {
        ++started;
        return {};
    });
    const auto at = centre(s->stickerFromAddonStickerTracker);
    touch(platform::display::TouchPhase::Began, at.x, at.y);
    EXPECT_EQ(state("normal"), Value(2)) << "collected before the flight";
    EXPECT_EQ(tracker()->unstuck, before + 1);
    EXPECT_FALSE(s->stickerFromAddonStickerTracker) << "the scene's fields are cleared";
    ASSERT_TRUE(tracker()->book);
    touch(platform::display::TouchPhase::Ended, at.x, at.y);
    touch(platform::display::TouchPhase::Began, at.x, at.y);
    touch(platform::display::TouchPhase::Ended, at.x, at.y);
    EXPECT_EQ(started, 1) << "a second touch starts no second flight";
    EXPECT_EQ(tracker()->unstuck, before + 1);
    run(150);
    EXPECT_LT(tracker()->book->x(), AS().screen.left + tracker()->book->contentWidth());
    platform::runtime().removeEventListener(id);

    app->gotoView("views.vNursery");
    run(3000);
    EXPECT_FALSE(tracker()->book) << "the icon went with the scene";
    EXPECT_FALSE(tracker()->sticker);
    EXPECT_EQ(state("normal"), Value(2));
    app->manager->saveAll(true);
    run(300);
    EXPECT_EQ(state("normal"), Value(2));
}

// Leaving while the sticker lies and hops: its bodies and hop go with the scene; coming back lays
// it again.
TEST_F(Stickers, LeavingMidHopTakesTheBodiesAndTheHopAlong) {
    auto s = open();
    ASSERT_TRUE(s && s->stickerFromAddonStickerTracker);
    run(5100);  // past the first hop
    auto hop = tracker()->impulseTimer;
    ASSERT_TRUE(hop);
    app->gotoView("views.vNursery");
    run(400);
    EXPECT_TRUE(hop->cancelled()) << "the hop timer stops with the sticker";
    EXPECT_FALSE(tracker()->stickerBody);
    EXPECT_FALSE(tracker()->groundBody);
    run(6000);
    s = open();
    EXPECT_TRUE(s->stickerFromAddonStickerTracker);
}

// A minigame room switches the lying sticker off and hides it; back in a care room it shows again.
TEST_F(Stickers, AMinigameRoomHidesTheStickerAndPausesItsBody) {
    auto s = open();
    ASSERT_TRUE(s && s->stickerFromAddonStickerTracker);
    s->gotoRoom("eggbalance", true);
    run(500);
    EXPECT_FALSE(s->stickerFromAddonStickerTracker->isVisible());
    ASSERT_TRUE(tracker()->stickerBody);
    EXPECT_FALSE(tracker()->stickerBody->isActive());
    s->gotoRoom("playroom", true);
    run(800);
    EXPECT_TRUE(s->stickerFromAddonStickerTracker->isVisible());
    EXPECT_TRUE(tracker()->stickerBody->isActive());
}

// Only the six minigame rooms count in the session egg's gamesPlayed (foods and books are counted
// by the kitchen's, the playroom's and the reading tests, fed the real way).
TEST_F(Stickers, OnlyTheMinigameRoomsAreCounted) {
    open();
    struct Case { const char* room; bool counted; };
    for (const Case c : {Case{"eggbalance", true}, Case{"rorarizariz", true}, Case{"rirevide", true}, Case{"dovovazadev", true},
                         Case{"vuvirezu", true}, Case{"dozodaderidav", true}, Case{"bathroom", false}, Case{"sleepmg", false}}) {
        const double before = egg->data["gamesPlayed"][c.room].toNumber(0);
        platform::runtime().dispatchEvent(tbl({{"name", "evtRoomOpened"}, {"room", c.room}}));
        EXPECT_EQ(egg->data["gamesPlayed"][c.room].toNumber(0), before + (c.counted ? 1 : 0)) << c.room;
    }
}

// Before the tutorial is done the icon is a picture; afterwards a tap opens the sticker book at
// the egg type's page.
TEST_F(Stickers, AfterTheTutorialTheIconOpensTheBookAtTheEggTypesPage) {
    for (bool done : {false, true}) {
        user()->sess("tutAll", done ? Value("done") : Value("started"));
        setState("normal", "egg", 1);
        auto s = reopen();
        ASSERT_TRUE(s->stickerFromAddonStickerTracker);
        run(2500);
        const auto at = centre(s->stickerFromAddonStickerTracker);
        tap(at.x, at.y);
        run(400);  // the icon has slid in
        ASSERT_TRUE(tracker()->book);
        const auto icon = centre(tracker()->book);
        tap(icon.x, icon.y);
        run(1500);
        auto b = std::dynamic_pointer_cast<vStickerbook>(app->currentView);
        EXPECT_EQ(static_cast<bool>(b), done) << "tutorial done " << done;
        if (b) {
            EXPECT_EQ(b->currentPage, data::stats::stattables::getEggIndex("normal"));
            break;
        }
        run(3000);
    }
}

// The tutorial's sticker has no page: collecting it raises no count and no mark, and the count at
// start leaves it out, so placing every book sticker takes the mark off.
TEST_F(Stickers, TheTutorialStickerNeverWaitsToBePlaced) {
    app->manager->setLSItem("scrapbookAttIcon", Value(1));
    const double before = tracker()->unstuck;
    setState("tutorial", "egg", 2);
    EXPECT_EQ(state("tutorial"), Value(2)) << "stored as it is";
    EXPECT_EQ(tracker()->unstuck, before);
    EXPECT_EQ(app->manager->getLSItem("scrapbookAttIcon"), Value(1));
    EXPECT_EQ(user()->numUnstuckStickers(), 0u);
    setState("coral", "egg", 2);
    EXPECT_EQ(user()->numUnstuckStickers(), 1u);
    EXPECT_EQ(app->manager->getLSItem("scrapbookAttIcon"), Value(3));
    EXPECT_EQ(app->manager->getLSItem("attIconEggtype"), Value("coral"));
    setState("coral", "egg", 3);
    EXPECT_EQ(tracker()->unstuck, 0);
    EXPECT_EQ(app->manager->getLSItem("scrapbookAttIcon"), Value(1)) << "the mark clears with the tutorial sticker still collected";
}

TEST_F(Stickers, FinishesAndPageLayoutsAsDesigned) {
    const std::map<std::string, std::string> finishes = {{"egg", "puffy"}, {"normal", "holofoil"}, {"athletic", "holofoil"},
                                                         {"dark", "gleam"},  {"nerdy", "gleam"},     {"cute", "sparkle"},
                                                         {"pretty", "sparkle"}};
    for (const auto& [p, f] : finishes) EXPECT_EQ(comps::Sticker::finishOf(p), f) << p;
    EXPECT_EQ(comps::Sticker::personalityOf(Value("tutorial")), "normal");
    EXPECT_EQ(comps::Sticker::personalityOf(Value()), "egg");
    for (const auto& [page, layout] : std::map<int, int>{{1, 1}, {6, 6}, {7, 1}, {12, 6}, {13, 1}})
        EXPECT_EQ(vStickerbook::layoutOf(page), layout) << "page " << page;
    const Value& l = vStickerbook::layouts();
    ASSERT_EQ(l.length(), 6u);
    for (int i = 1; i <= 6; ++i) {
        ASSERT_EQ(l[i].length(), 7u);
        EXPECT_EQ(l[i][1]["x"], Value(480));
        EXPECT_EQ(l[i][1]["y"], Value(320));
    }
    EXPECT_EQ(l[1][5]["rotation"], Value(340));
    EXPECT_EQ(l[6][7]["diameter"], Value(224));
    EXPECT_EQ(vStickerbook::personalityOfSlot(1), "egg");
    EXPECT_EQ(vStickerbook::personalityOfSlot(2), "normal");
    EXPECT_EQ(vStickerbook::personalityOfSlot(7), "athletic");
}

// A touch on a glow places its sticker (state 3, the count down); the seventh placed on a page
// shows the share button for the sticker book and plays the finale.
TEST_F(Stickers, PlacingTheLastStickerOfAPageOffersTheShare) {
    for (const auto& p : data::stats::stattables::lookupPerst()) setState("coral", p, 3);
    setState("coral", "egg", 2);
    const double before = tracker()->unstuck;
    auto b = book("coral");
    ASSERT_TRUE(b);
    auto* slot = testplay::firstSlot(*b, "coral");
    ASSERT_TRUE(slot && slot->glow);
    const auto at = centre(slot->sticker->group);
    touch(platform::display::TouchPhase::Began, at.x, at.y);
    touch(platform::display::TouchPhase::Ended, at.x, at.y);
    EXPECT_EQ(state("coral"), Value(3));
    EXPECT_EQ(tracker()->unstuck, before - 1);
    EXPECT_TRUE(slot->sticker->found);
    EXPECT_FALSE(slot->glow);
    ASSERT_TRUE(app->sharesheet);
    EXPECT_EQ(app->sharesheet->instanceId, "stickerbook");
    EXPECT_TRUE(app->tutorial && app->tutorial->controlsLocked()) << "the finale holds the controls";
    run(5000);
    EXPECT_FALSE(app->tutorial->controlsLocked()) << "the confetti frees them";
    touch(platform::display::TouchPhase::Began, at.x, at.y);
    touch(platform::display::TouchPhase::Ended, at.x, at.y);
    EXPECT_EQ(tracker()->unstuck, before - 1) << "placed once";
}

// A touch on a placed sticker opens its info popup with the sticker's picture; closing it leaves no
// sticker card on the stage, in the book or in the scenes after it.
TEST_F(Stickers, TheInfoPopupLeavesNoStickerCardBehind) {
    setState("coral", "normal", 3);
    auto cardsOnStage = [] {
        int n = 0;
        for (const auto& c : platform::display::stage()->children()) n += c->userData()["eggtype"].isString();
        return n;
    };
    auto b = book("coral");
    ASSERT_TRUE(b);
    const int page = data::stats::stattables::getEggIndex("coral");
    ASSERT_TRUE(b->isLoaded(page));
    const int before = cardsOnStage();
    for (int slot : {2, 1}) {  // the creature's sticker, then the egg's (not found yet)
        const auto at = centre(b->pages[page].stickers[static_cast<size_t>(slot - 1)].sticker->group);
        tap(at.x, at.y);
        run(600);
        ASSERT_TRUE(popups::getActivePopup()) << slot;
        backKey();
        run(600);
        EXPECT_FALSE(popups::getActivePopup()) << slot;
        EXPECT_EQ(cardsOnStage(), before) << "no card of slot " << slot << " left on the stage";
    }
    app->gotoView("views.vNhood");
    run(1500);
    EXPECT_EQ(cardsOnStage(), 0) << "nothing of the book in the neighbourhood";
}

// A creature's info shows its personality emblem at 100 x 100, its left edge 120 inside the face's
// right edge and 15 below its top, whatever size the template gives the sticker's picture.
TEST_F(Stickers, TheCreaturesInfoShowsItsEmblemAtItsOwnSize) {
    setState("coral", "normal", 3);
    auto b = book("coral");
    ASSERT_TRUE(b);
    const int page = data::stats::stattables::getEggIndex("coral");
    ASSERT_TRUE(b->isLoaded(page));
    const auto at = centre(b->pages[page].stickers[1].sticker->group);
    tap(at.x, at.y);
    run(600);
    auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(p);
    auto emblem = p->childNamed("attribute");
    ASSERT_TRUE(emblem);
    const auto e = emblem->contentBounds();
    const auto face = p->childNamed("background")->contentBounds();
    EXPECT_NEAR(e.xMax - e.xMin, 100, 0.5);
    EXPECT_NEAR(e.yMax - e.yMin, 100, 0.5);
    EXPECT_NEAR(e.xMin, face.xMax - 120, 0.5) << "its left edge 120 inside the face's right edge";
    EXPECT_NEAR(e.yMin, face.yMin + 15, 0.5) << "15 below the top";
    backKey();
    run(600);
    EXPECT_FALSE(popups::getActivePopup());
}

// One swipe turns at most one page; none past the first or the last; a turn loads the page after.
TEST_F(Stickers, SwipesTurnOnePageAtATime) {
    auto b = book("coral");  // the last page
    ASSERT_TRUE(b);
    const int last = vStickerbook::kPages;
    EXPECT_EQ(b->currentPage, last);
    auto& as = AS();
    auto swipe = [&](double from, double to) {
        touch(platform::display::TouchPhase::Began, from, as.content.centerY + 250);
        for (int i = 1; i <= 4; ++i) touch(platform::display::TouchPhase::Moved, from + (to - from) * i / 4, as.content.centerY + 250);
        touch(platform::display::TouchPhase::Ended, to, as.content.centerY + 250);
        run(800);
    };
    swipe(800, 200);
    EXPECT_EQ(b->currentPage, last) << "no page after the last";
    swipe(200, 800);
    EXPECT_EQ(b->currentPage, last - 1) << "one page for one long swipe";
    EXPECT_TRUE(b->isLoaded(last - 2)) << "the page before is ready";
    swipe(800, 200);
    EXPECT_EQ(b->currentPage, last);
}

// A swipe turns the page wherever it begins: on the bare page, on a sticker still to find or on a
// glowing one, which stays unplaced; a touch that stays inside the swipe's threshold on the glow
// places it, and one on a sticker opens its card.
TEST_F(Stickers, ASwipeBegunOnAStickerOrItsGlowTurnsThePageAndAShortTouchIsItsTap) {
    const int last = vStickerbook::kPages;
    auto& as = AS();
    struct Case {
        const char* what;
        int slot;    // 0: the bare page low on the screen
        double dx;   // how far the finger slides right
        bool turns;
    };
    const Case cases[] = {
        {"from the bare page", 0, 300, true},
        {"from the glowing egg sticker", 1, 300, true},
        {"from a sticker still to find", 2, 300, true},
        {"a short slide on the glow places it", 1, 30, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setState("coral", "egg", 2);
        auto b = book("coral");
        ASSERT_TRUE(b);
        ASSERT_EQ(b->currentPage, last);
        const auto at = c.slot ? centre(b->pages[last].stickers[static_cast<size_t>(c.slot - 1)].sticker->group)
                               : platform::Point{200, as.content.centerY + 250};
        ASSERT_TRUE(c.slot != 1 || b->pages[last].stickers[0].glow) << "the egg sticker glows";
        const double to = std::min(at.x + c.dx, as.content.right - 5);
        touch(platform::display::TouchPhase::Began, at.x, at.y);
        for (int i = 1; i <= 6; ++i) touch(platform::display::TouchPhase::Moved, at.x + (to - at.x) * i / 6, at.y);
        touch(platform::display::TouchPhase::Ended, to, at.y);
        run(800);
        EXPECT_EQ(b->currentPage, c.turns ? last - 1 : last);
        EXPECT_EQ(state("coral"), Value(c.turns ? 2 : 3)) << "placed only by its own short touch";
        EXPECT_FALSE(popups::getActivePopup()) << "no card opened by a slide";
    }
}

// The orange arrow at the corner turns the page as a swipe does, one page a tap; the last page has
// none, and a tap while a page turns adds no second turn.
TEST_F(Stickers, TheArrowAtTheCornerTurnsThePage) {
    auto b = book(data::stats::stattables::eggCosts()[1]["eggtype"].toString());
    ASSERT_TRUE(b);
    const int first = b->currentPage;
    EXPECT_EQ(first, 1);
    ASSERT_LT(first, vStickerbook::kPages);
    auto arrowOf = [&](int p) -> platform::DisplayObjectPtr { return b->isLoaded(p) ? b->pages[p].turnHint : nullptr; };
    auto tap = [&](const platform::Point& at) {
        touch(platform::display::TouchPhase::Began, at.x, at.y);
        touch(platform::display::TouchPhase::Ended, at.x, at.y);
    };
    ASSERT_TRUE(arrowOf(first));
    const platform::Point at = centre(arrowOf(first));
    tap(at);
    tap(at);  // while the page turns
    run(800);
    EXPECT_EQ(b->currentPage, first + 1) << "one page for a tap, none for the tap during the turn";
    tap(centre(arrowOf(first + 1)));
    run(800);
    EXPECT_EQ(b->currentPage, first + 2);

    auto last = book("coral");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->currentPage, vStickerbook::kPages);
    EXPECT_FALSE(last->pages[vStickerbook::kPages].turnHint) << "no arrow where no page follows";
}

}  // namespace
}  // namespace testcare
