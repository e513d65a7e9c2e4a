// The nursery's shared and referral eggs on the started game: the front egg's panel, the referral
// offer's schedule and descent, the acceptance of a code through the one service, the deletion of
// an expired referral egg, and the shared eggs' refunds and transfers.
#include <gtest/gtest.h>

#include "nursery_fixture.h"
#include "support/display_find.h"
#include "game/comps/hud/ButtonInstaHatch.h"
#include "game/comps/meters/CareGrowth.h"
#include "game/comps/hud/EggNameBanner.h"
#include "game/comps/actor/zaririactor.h"
#include "game/online/referralAccept.h"
#include "game/online/sharedEggs.h"
#include "game/widgets/popups/toolkit.h"
#include "game/services/frontPopups.h"
#include "game/views/nhood/vNhood.h"
#include "game/views/nursery/vNursery.h"
#include "platform/net/http.h"
#include "platform/display/shown.h"
#include "platform/value/json.h"
#include "platform/core/runtime.h"
#include "support/online_test_library.h"

namespace {

using platform::tbl;
using platform::Value;
namespace SE = game::views::sharedEggs;

// Fixture for the shared and referral egg tests. It sits on NurseryTest and replaces two outside
// dependencies through global hooks: front popups are recorded in shown, and the connection
// question is answered at once. Both hooks are process-wide, so what SetUp installs TearDown has
// to take out again.
struct SharedEggsTest : NurseryTest {
    // Messages in the order they were opened. A test that cares about one tap clears the list
    // first, then looks at back().
    std::vector<util::frontPopups::Message> shown;
    void SetUp() override {
        NurseryTest::SetUp();
        // The hook captures this, so it must not outlive the fixture; TearDown resets it before
        // the base class takes the game down.
        util::frontPopups::openHook() = [this](const util::frontPopups::Message& m) { shown.push_back(m); };
        // Answers yes inside the call itself, so an entry into the nursery does not depend on the
        // machine's real network.
        vNursery::connectionProbe() = [](std::function<void(bool)> answer) { answer(true); };
    }
    void TearDown() override {
        util::frontPopups::openHook() = nullptr;
        vNursery::connectionProbe() = nullptr;
        // The answerers installed by the tests capture locals of the test body by reference, and
        // those are gone by now. It is cleared before the base teardown, so that no late request
        // can run one.
        testonline::answer(nullptr);
        NurseryTest::TearDown();
    }
    // Hides the base class's enter and adds 300 ms of game time. A test that needs the view before
    // its delayed arrival steps has to call NurseryTest::enter itself.
    std::shared_ptr<vNursery> enter(Value options = {}) {
        auto v = NurseryTest::enter(options);
        run(300);  // and the arrival's delayed steps
        return v;
    }
    // Wall time of the engine's clock cut to whole seconds. Two calls around an entry can differ
    // by a second or more, which is why the tests compare stored times with a tolerance of 2 or 3.
    static double now() { return std::floor(platform::engine().clock.wallSeconds()); }
    static std::shared_ptr<data::models::modelHouse> house() { return data::models::sessionHouse(); }
    std::shared_ptr<data::models::modelEgg> eggById(const std::string& id) const { return app->manager->getEggById(id); }
};

// ---- The front egg's panel ----

TEST_F(SharedEggsTest, TheFrontEggShowsItsBannerAndTheBottomControlsItsStateAllows) {
    // One state of the egg in basket 1 and the controls expected under it. The meter flag covers
    // both the hatch meter and the insta-hatch button, since the two come and go together. All
    // three flags false means an empty bottom.
    struct Case {
        const char* what;
        std::function<void(data::models::modelEgg&)> setUp;
        bool meter, grow, hatch;
    };
    // Puts the egg in the given stage with one growth point more than that stage needs, so the
    // stage counts as full. Stages are numbered from 1, so the length of the stages table is also
    // the number of the last stage.
    auto fill = [](data::models::modelEgg& e, int stage) {
        e.data.set("growthStage", stage);
        e.data.set("growthLevel", e.bodydata["stages"][stage]["growth"].toNumber() + 1);
    };
    // The second and fourth rows have the same full stage 1 and differ only in isReferral, which
    // takes the grow button away. In the last row the player is still among the owners but
    // currentOwner is the partner, and that is enough to empty the bottom.
    const std::vector<Case> cases = {
        {"growing", [](data::models::modelEgg&) {}, true, false, false},
        {"stage full", [&](data::models::modelEgg& e) { fill(e, 1); }, false, true, false},
        {"last stage full", [&](data::models::modelEgg& e) { fill(e, static_cast<int>(e.bodydata["stages"].length())); }, false, false, true},
        {"referral, stage full", [&](data::models::modelEgg& e) {
             fill(e, 1);
             e.data.set("isReferral", true);
         }, false, false, false},
        {"feral", [](data::models::modelEgg& e) { e.data.set("status", "feral"); }, false, false, false},
        {"held by the partner", [](data::models::modelEgg& e) {
             e.data.set("isMultiplayer", true);
             e.data.set("currentOwner", "partner");
             e.data.set("owners", platform::arr({"partner", "me"}));
         }, false, false, false},
    };
    // Each round makes its own egg, enters, checks, leaves the view and deletes the egg, so that
    // the next round finds basket 1 free and builds its panel from nothing.
    for (const auto& c : cases) {
        auto egg = eggIn(1);
        c.setUp(*egg);
        auto v = enter();
        ASSERT_TRUE(v) << c.what;
        // Compares the pointer, so the panel must belong to this round's egg and not to the
        // fixture's other one.
        ASSERT_EQ(v->showingegg, egg) << c.what;
        ASSERT_TRUE(v->eggtitle) << c.what;
        EXPECT_EQ(v->eggtitle->label->text(), "Pip") << c.what;
        EXPECT_EQ(static_cast<bool>(v->hatchmeter), c.meter) << c.what;
        EXPECT_EQ(static_cast<bool>(v->instahatch), c.meter) << c.what;
        // The grow and hatch buttons share one field and are told apart by name. With no button
        // the name is empty, so both comparisons below give false, as the rows without a button
        // expect.
        const std::string button = v->growButton ? v->growButton->name : "";
        EXPECT_EQ(button == "nurseryGrowButton", c.grow) << c.what;
        EXPECT_EQ(button == "nurseryHatchButton", c.hatch) << c.what;
        if (c.meter) {
            // Slid in from below to 60 points above the bottom, opaque once the tutorial is done.
            EXPECT_NEAR(v->hatchmeter->group()->y(), AS().screen.bottom - 60, 1) << c.what;
            EXPECT_EQ(v->hatchmeter->group()->alpha(), 1) << c.what;
        }
        // The nursery is left before the egg is removed, so the view does not go on showing an egg
        // the house no longer has.
        app->gotoView("views.vGame");
        run(300);
        house()->removeEggById(tbl({{"id", egg->_id}}));
    }
}

// Follows one panel through a full stage: meter, grow button, empty bottom, next meter, and then
// its removal. The game's own event triggers the swap, not a direct call to the view.
TEST_F(SharedEggsTest, AStageThatFillsSwapsTheMeterForTheGrowButtonAndTheSameEggIsNotRebuilt) {
    auto egg = eggIn(1);
    auto v = enter();
    ASSERT_TRUE(v && v->hatchmeter);
    // Kept to compare by pointer: an equal banner built anew would look the same but fail the
    // check below.
    auto banner = v->eggtitle;
    v->showEggData(egg, 1);
    EXPECT_EQ(v->eggtitle, banner) << "the same egg again builds nothing";
    // The growth has to be past the stage's need before the event goes out, because the event
    // carries only the egg's id and the stage, not the new level.
    egg->data.set("growthLevel", egg->bodydata["stages"][1]["growth"].toNumber() + 5);
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggGrowthStageCompleted"}, {"eggid", egg->_id}, {"stage", 1}}));
    EXPECT_FALSE(v->hatchmeter);
    EXPECT_FALSE(v->instahatch);
    ASSERT_TRUE(v->growButton);
    EXPECT_EQ(v->growButton->name, "nurseryGrowButton");
    EXPECT_NEAR(v->growButton->y(), AS().screen.bottom - 60, 1e-6);
    // A grow empties the bottom for 2 s, then the next stage's meter comes.
    v->onGrowTouch(egg);
    // The button goes within the touch call itself, before any game time has run, so it cannot be
    // touched a second time during the pause.
    EXPECT_FALSE(v->growButton);
    // 1500 ms lies inside the 2 s pause; the further 800 ms bring the total to 2300 ms, just past
    // it.
    run(1500);
    EXPECT_FALSE(v->hatchmeter);
    run(800);
    EXPECT_TRUE(v->hatchmeter);
    // Turning away removes the panel.
    v->hideDialog();
    EXPECT_FALSE(v->showingegg);
    EXPECT_FALSE(v->hatchmeter);
    EXPECT_FALSE(v->eggtitle);
}

// ---- Referral eggs: schedule and descent ----

TEST_F(SharedEggsTest, TheReferralScheduleStartsOffersDeclinesAndMovesAMissedFirstWindow) {
    // The cases are written in terms of the tuned delays, so a change of the tuning moves the
    // table with it. Picture a first delay of 100 s and a display time of 50 s: the first window
    // runs from 100 to 150 s after the start, so a start 110 s ago is inside it and one 160 s ago
    // is past it.
    const double first = data::models::tuning("REFERRAL_EGG_FIRST_DELAY", 0), display = data::models::tuning("REFERRAL_EGG_DISPLAY_TIME", 0),
                 decline = data::models::tuning("REFERRAL_EGG_DELAY_1_DECLINE", 0), normal = data::models::tuning("REFERRAL_EGG_NORMAL_DELAY", 0);
    // With a delay of zero the offsets below would no longer fall before, inside and after a
    // window, so the test stops here.
    ASSERT_GT(first, 0);
    // The schedule's stored state before an entry (start, count, entrance shown) and after it.
    // Times are offsets from now, so negative values lie in the past.
    struct Case {
        const char* what;
        double start;  // relative to now; nil-like 0 means "not started" when startZero
        bool startZero;
        double count;
        bool entranceShown;
        bool offered;       // the egg is in a basket after the entry
        double countAfter;
        double startAfter;  // relative to now (checked when not NaN)
        bool entranceAfter;
    };
    // Marks a start that the row leaves unchecked. NaN compares unequal even to itself, so it has
    // to be found with isnan.
    const double nan = std::nan("");
    // A window that passed after its entrance, or a later one that passed unseen, puts the new
    // start at now plus the decline delay, in the future. Only the first case of those two raises
    // the count. A missed first window gets the start now minus the first delay, which is the
    // moment that window opens, so the egg is offered on this very entry.
    const std::vector<Case> cases = {
        {"the first entry only starts the clock", 0, true, 0, false, false, 0, 0, false},
        {"inside the first window", -first - 10, false, 0, false, true, 0, -first - 10, true},
        {"first window passed after its entrance", -first - display - 10, false, 0, true, false, 1, decline, false},
        {"first window missed: it begins now", -first - display - 10, false, 0, false, true, 0, -first, true},
        {"a later window passed unseen: not repeated", -normal - display - 10, false, 2, false, false, 2, decline, false},
        {"inside a later window", -normal - 10, false, 2, true, true, 2, nan, true},
    };
    // All rows use the same user, so each one writes the three schedule fields anew and leaves the
    // nursery at its end; the next entry then evaluates the schedule again.
    for (const auto& c : cases) {
        auto u = user();
        // Taken before the entry, so that the start written and the start expected refer to the
        // same moment.
        const double t = now();
        // A start of 0 means the clock has never run. It is written as a plain 0, since an offset
        // of 0 would store the current time instead.
        u->data.set("referralEggStart", c.startZero ? 0 : t + c.start);
        u->data.set("referralEggCount", c.count);
        u->data.set("referralEggEntranceShown", c.entranceShown);
        auto v = enter();
        ASSERT_TRUE(v) << c.what;
        EXPECT_EQ(static_cast<bool>(v->referralEggActor), c.offered) << c.what;
        EXPECT_EQ(u->data["referralEggCount"].toNumber(), c.countAfter) << c.what;
        EXPECT_EQ(u->data["referralEggEntranceShown"].truthy(), c.entranceAfter) << c.what;
        // The first entry stamps the current time itself, so it is compared with the time now and
        // not with the one taken before the entry; the row's startAfter is not used there.
        const double expected = c.startZero ? now() : t + c.startAfter;
        if (!std::isnan(expected)) {
            EXPECT_NEAR(u->data["referralEggStart"].toNumber(), expected, 3) << c.what;
        }
        app->gotoView("views.vGame");
        run(300);
    }
}

TEST_F(SharedEggsTest, TheFirstReferralEggDescendsGoldenIntoTheHighestFreeBasketAndTheDescentEnds) {
    auto u = user();
    // Ten seconds into the first window with the entrance not yet shown, which is the state that
    // plays the descent.
    u->data.set("referralEggStart", now() - data::models::tuning("REFERRAL_EGG_FIRST_DELAY", 0) - 10);
    auto v = enter();
    ASSERT_TRUE(v && v->referralEggActor);
    // The highest-numbered basket that is not bought and holds no egg (the fixture's egg stands in 6).
    int at = 0;
    // Counts down and stops at the first basket holding the referral egg, so at is the highest
    // such number, or 0 if there is none.
    for (int i = 6; i >= 1 && !at; --i)
        if (v->basketAt(i)->referralEgg) at = i;
    ASSERT_GT(at, 0);
    // Each basket above the chosen one must have data, meaning it is already taken. That is what
    // shows the egg chose the highest free one and not just some free one.
    for (int j = at + 1; j <= 6; ++j) EXPECT_TRUE(v->basketAt(j)->data) << j;
    const auto owned = user()->getBaskets();
    // The list of owned baskets counts from 1. The egg only stands in its basket so far; showing
    // it must not give the player the basket.
    for (size_t k = 1; k <= owned.length(); ++k) EXPECT_NE(owned[static_cast<int>(k)].toInt(), at) << "not granted before adoption";
    auto* b = v->basketAt(at);
    EXPECT_EQ(b->actor, v->referralEggActor);
    EXPECT_EQ(v->referralEggActor->eggtype, "golden");
    // The session flag and the list of descent objects mark a running descent. Both are checked
    // again at the end, because a leftover in either would mean the descent had not cleaned up
    // after itself.
    EXPECT_TRUE(app->session["refEggDescentAnim"].truthy());
    EXPECT_FALSE(v->descentObjects.empty());
    // The cover takes every touch while the egg falls.
    run(6000);
    // At 6 s the egg is still falling; 5 s later, 11 s in all, it must be over. The two checks
    // fence the length in without fixing it exactly.
    EXPECT_TRUE(app->session["refEggDescentAnim"].truthy());
    run(5000);
    EXPECT_FALSE(app->session["refEggDescentAnim"].truthy());
    EXPECT_TRUE(v->descentObjects.empty());
    EXPECT_NEAR(v->referralEggActor->ui->y(), 40, 1e-6);
    // Only the first window's count and the fifth give a golden egg; another window keeps its draw.
    EXPECT_EQ(vNursery::getReferralEggType(0), "golden");
    // The argument is the number of windows already gone by, so 4 is the fifth window.
    EXPECT_EQ(vNursery::getReferralEggType(4), "golden");
    // Forgets the stored type, so the next call has to draw. Afterwards a different count gives
    // the same type five times over, which shows that the stored draw is used and not a new one.
    app->manager->setLSItem("refEggType", Value());
    const std::string drawn = vNursery::getReferralEggType(1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(vNursery::getReferralEggType(2), drawn);
    // The draw is random, so only membership in the possible types can be checked.
    EXPECT_TRUE(drawn == "coral" || drawn == "sprout" || drawn == "ember" || drawn == "shadow" || drawn == "golden");
}

// The golden egg's basket stands beside the two bought ones: whichever of the three is turned to
// the front, the baskets drawn stand clear of each other, the front one and its neighbours always
// among them, and the one set aside shows again once the ring turns it clear.
TEST_F(SharedEggsTest, WithTheGoldenEggBesideTwoBoughtBasketsNoShownBasketStandsOverAnother) {
    // Fills basket 1 and moves the fixture's egg to basket 2. That empties basket 6, the highest
    // one, where the golden egg then has to land.
    eggIn(1);
    auto first = app->session["egg"].as<data::models::modelEgg>();
    ASSERT_TRUE(first);
    first->data.set("slot", 2);  // the fixture's egg, out of basket 6
    user()->data.set("referralEggStart", now() - data::models::tuning("REFERRAL_EGG_FIRST_DELAY", 0) - 10);
    auto v = enter();
    ASSERT_TRUE(v && v->referralEggActor);
    run(11000);  // the descent
    ASSERT_TRUE(v->basketAt(6)->referralEgg);
    // Collects number and on-screen box of each basket that is drawn now. It runs again after
    // every turn, since both the visibility and the boxes change with the ring.
    auto drawnBoxes = [&] {
        std::vector<std::pair<int, platform::Bounds>> drawn;
        for (int i = 1; i <= 6; ++i)
            if (auto* b = v->basketAt(i); b && b->g->isVisible()) drawn.emplace_back(i, platform::display::shownBounds(*b->g, 0.05));
        return drawn;
    };
    struct Case {
        int front;
        // Listed by nearness for the reader. The boxes are collected in basket order, so this list
        // is sorted before the two are compared.
        std::vector<int> shown;  // the baskets drawn, nearest first
    };
    // Basket 2 is missing with 6 in front, drawn with 1 in front, and missing again when 6
    // returns. The repeated first case shows that the result depends on the front basket and not
    // on the turns that led there.
    for (const Case& c : {Case{6, {6, 1}}, Case{1, {1, 2, 6}}, Case{2, {2, 1, 3}}, Case{6, {6, 1}}}) {
        v->rotateToBasket(c.front);
        v->layout();
        // Lets the turn come to rest; boxes taken while the ring still moves would not be the ones
        // the player is left with.
        run(1500);
        ASSERT_EQ(v->basketidx, c.front);
        const auto drawn = drawnBoxes();
        std::vector<int> ids;
        for (const auto& d : drawn) ids.push_back(d.first);
        std::vector<int> want = c.shown;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(ids, want) << "front " << c.front;
        // Starting m at k + 1 compares each pair once and no basket with itself.
        for (size_t k = 0; k < drawn.size(); ++k)
            for (size_t m = k + 1; m < drawn.size(); ++m) {
                const auto& a = drawn[k].second;
                const auto& b = drawn[m].second;
                // Length of the shared stretch on each axis, negative when there is a gap. Spans 0
                // to 100 and 96 to 200 share 100 - 96 = 4. Two boxes count as standing over each
                // other only if they share more than 6 points on both axes, so touching edges
                // pass.
                const double ox = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
                const double oy = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
                EXPECT_TRUE(ox <= 6 || oy <= 6) << "front " << c.front << ": baskets " << drawn[k].first << " and " << drawn[m].first;
            }
    }
}

TEST_F(SharedEggsTest, ATapOnTheReferralEggWithoutAnOnlineNameAsksFirstAndCancelChangesNothing) {
    auto u = user();
    u->data.set("referralEggStart", now() - data::models::tuning("REFERRAL_EGG_FIRST_DELAY", 0) - 10);
    u->data.set("referralEggEntranceShown", true);  // no descent this time
    auto v = enter();
    ASSERT_TRUE(v && v->referralEggActor);
    // Taken before the tap, to show later that a cancelled question added neither an egg nor a
    // basket.
    const size_t eggs = u->numEggs(), baskets = u->getBaskets().length();
    // The question names the egg's type in the player's words, never by its id (it read
    // "この無料のgoldenのたまご").
    struct Restore {
        // The language is global. The destructor sets it back even when a failed ASSERT leaves the
        // test early, so later tests do not run in Japanese or German.
        ~Restore() { util::l10n::load("en"); }
    } restore;
    // English comes last on purpose: the loop breaks with its question still open, and the code
    // below cancels that one and checks what is left behind.
    for (const char* language : {"ja", "de", "en"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(util::l10n::load(language));
        v->handleReferralEggTouch(Value());
        run(600);
        auto asked = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
        ASSERT_TRUE(asked);
        const std::string body = asked->args["body"]["text"].toString();
        // The expected text is built from the same translations, so the test checks that the
        // type's translated name is put in, whatever the wording is.
        EXPECT_EQ(body, util::format(L("ADOPTION_MULTIPLAYER_REFERRAL_NO_PROFILE"), {Value(L("goldenEggType"))}));
        // The search is case-sensitive: it catches the bare id, while a translated name with a
        // capital letter, such as Golden, passes.
        EXPECT_EQ(body.find("golden"), std::string::npos) << body;
        // Titled on its ribbon as the egg's share popup is (untitled, its frame stood bare).
        EXPECT_TRUE(testsupport::findText(asked, L("REFERRAL_EGG_POPUP_TITLE"), true));
        if (std::string(language) == "en") break;  // its cancel is tapped below
        // Closes this language's question, so that the active popup in the next round is the new
        // one and not this one.
        auto no = std::dynamic_pointer_cast<popups::kit::GameButton>(asked->button("cancel"));
        ASSERT_TRUE(no);
        no->trigger();
        run(600);
    }
    auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(p);
    auto cancel = std::dynamic_pointer_cast<popups::kit::GameButton>(p->button("cancel"));
    ASSERT_TRUE(cancel);
    cancel->trigger();
    run(600);
    EXPECT_EQ(app->currentView, v) << "still in the nursery";
    EXPECT_EQ(u->numEggs(), eggs);
    EXPECT_EQ(u->getBaskets().length(), baskets);
    // Cancelling must not store a destination for after the registration, as the OK path in the
    // next test does.
    EXPECT_FALSE(app->session["nextViewAfterRegistration"].truthy());
    // With an online name the tap leads to the adoption pen, free, the code as the partner.
    u->data.set("nestara", tbl({{"userName", "bob"}}));
    // The same touch as before; only the online name set just above makes it lead on instead of
    // asking.
    v->handleReferralEggTouch(Value());
    run(800);
    ASSERT_EQ(currentName(), "vAdoptionPen");
}

// The free golden egg of a returning player without an online name, through the player's taps:
// the question's OK opens the sign-up form over the nursery, with nothing covering it (it was the
// house browser under a load that never cleared: no message, no back, no way on). Backing out of
// the form leaves the player in the nursery, free, with the way to the pen forgotten.
TEST_F(SharedEggsTest, TheGoldenEggsSignUpIsTheFormOverTheNurseryAndBackingOutLeadsBack) {
    auto u = user();
    u->data.set("referralEggStart", now() - data::models::tuning("REFERRAL_EGG_FIRST_DELAY", 0) - 10);
    u->data.set("referralEggEntranceShown", true);
    auto v = enter();
    ASSERT_TRUE(v && v->referralEggActor);
    // Turns the egg's basket to the front, because the test taps at screen coordinates and needs
    // the egg where a player could hit it.
    v->rotateToBasket(v->referralEggActor->ui->userData()["basketid"].toInt(1));
    run(1500);
    // Read after the turn has ended, since the basket's position changes with it. The tap goes to
    // the middle of the box.
    const auto b = v->referralEggActor->ui->contentBounds();
    tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    run(600);
    auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(p) << "the egg asks for an online profile first";
    auto ok = p->button("ok");
    ASSERT_TRUE(ok);
    const auto ob = ok->contentBounds();
    tap((ob.xMin + ob.xMax) / 2, (ob.yMin + ob.yMax) / 2);
    run(1500);
    EXPECT_EQ(currentName(), "vNursery") << "the form opens where the player stands";
    // The app holds the form through a weak pointer, so lock() gives null once the form is gone;
    // the same expression checks the closing further down.
    EXPECT_TRUE(app->regDialog.lock()) << "the sign-up form is open";
    EXPECT_FALSE(app->isLoading()) << "nothing covers it";
    // These two session values carry the player on to the pen once the sign-up is done. They are
    // set while the form is open, and the destination must be gone again after backing out.
    EXPECT_EQ(app->session["nextViewAfterRegistration"].toString(""), "views.vAdoptionPen");
    EXPECT_EQ(app->session["postRegistrationEvent"].toString(""), "evtReferralEggRegistration");
    backKey();
    run(1500);
    EXPECT_FALSE(app->regDialog.lock());
    EXPECT_EQ(currentName(), "vNursery");
    EXPECT_FALSE(app->isLoading());
    EXPECT_FALSE(app->session["nextViewAfterRegistration"].truthy());
}

TEST_F(SharedEggsTest, NoReferralEggWhenEveryBasketIsTakenYetTheEntranceCounts) {
    auto u = user();
    // With 1 and 2 owned from the start, this makes all six bought. Baskets 3 to 6 are empty, yet
    // a bought basket is not free for the offer.
    for (int i = 3; i <= 6; ++i) u->unlockBasket(i);
    u->data.set("referralEggStart", now() - data::models::tuning("REFERRAL_EGG_FIRST_DELAY", 0) - 10);
    auto v = enter();
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->referralEggActor);
    // The flag is set though no egg was offered, so once this window has passed it is counted like
    // one whose entrance was shown, and not begun anew as a missed first window is.
    EXPECT_TRUE(u->data["referralEggEntranceShown"].truthy());
}

// ---- Accepting a referral code ----

struct Server {
    // Calls per request kind. Besides checking results, the tests use them to prove that a request
    // was not sent, or was sent just once.
    int accepts = 0, lists = 0, finds = 0, updates = 0;
    std::vector<Value> updateRequests;
    Value acceptAnswer, listAnswer;
    std::vector<Value> findPages;
    // The returned function works on this object and not on a copy, so the Server has to live as
    // long as the answerer is installed.
    testonline::Answer answer() {
        return [this](const char* kind, const Value& req) -> Value {
            const std::string k = kind;
            if (k == "acceptmultiplayerinvite") {
                ++accepts;
                return acceptAnswer;
            }
            if (k == "getmultiplayeregglist") {
                ++lists;
                return listAnswer;
            }
            if (k == "finduser") {
                // The running count picks the page: the first request gets page 0, the second page
                // 1. Past the end comes a successful, empty page, so a search that goes on too
                // long ends without finding anyone.
                const size_t page = static_cast<size_t>(finds++);
                (void)req;
                return page < findPages.size() ? findPages[page] : tbl({{"resultcode", 0}, {"resultdata", platform::arr({})}});
            }
            if (k == "updatemultiplayeregg") {
                ++updates;
                // Recorded in order of arrival. The kind has no answer of its own and falls
                // through to the plain success below, as does any other kind not named here.
                updateRequests.push_back(req);
            }
            return tbl({{"resultcode", 0}});
        };
    }
};

// Builds a valid row of the egg list, owned by ann and holding the invitation code in place of the
// second player's name. The overrides replace fields of the egg alone, so a test can spoil a
// single one and keep the rest valid.
Value listEntry(const Value& eggOverrides = {}) {
    Value egg = tbl({{"eggtype", "sprout"}, {"name", "Bud"}, {"status", "idle"}, {"owners", platform::arr({"ann", "code_egg_share_123456"})}});
    // Without an argument the overrides are nil and not a table, and the egg stays as it is.
    if (eggOverrides.isTable())
        eggOverrides.table()->forEach([&](const Value& k, const Value& v) {
            egg.set(k, v);
            return true;
        });
    // UN and CEID sit outside the egg record and must match what the accept answer returned; that
    // is how the right row is found.
    return tbl({{"UN", "ann"}, {"CEID", "7"}, {"currentuser", "ann"}, {"MultiEggData", egg}, {"MultiEggFeed", platform::arr({})}, {"lasttransfertime", 1000}});
}

TEST_F(SharedEggsTest, AnAcceptedCodeMakesTheEggGrantsAFreeBasketAndFindsTheReferrerOnALaterPage) {
    auto u = user();
    // The player's own online name, which later takes the place of the code among the owners. The
    // friends list starts empty, so any row in it comes from the acceptance.
    u->data.set("nestara", tbl({{"userName", "bob"}, {"friends", platform::arr({})}}));
    u->data.set("referralEggInvitedCode", "code_egg_share_123456");
    u->data.set("referralKey_UN", "ann");
    u->data.set("referralKey_CEID", "7");
    // Both owned baskets hold eggs: the egg goes to basket 3, granted for it.
    eggIn(1, "One");
    eggIn(2, "Two");
    Server s;
    s.acceptAnswer = tbl({{"resultcode", 0}, {"resultdata", tbl({{"UN", "ann"}, {"CEID", "7"}})}});
    s.listAnswer = tbl({{"resultcode", 0}, {"resultdata", platform::arr({listEntry()})}});
    // The first page holds only annie, which begins like ann but is another user, and says there
    // is more. A search that took a partial match would stop there with one request and the wrong
    // friend.
    s.findPages = {tbl({{"resultcode", 0}, {"cancontinue", 1}, {"resultdata", platform::arr({tbl({{"UN", "annie"}})})}}),
                   // finduser's row as the world sends it: hearts and house type are numbers.
                   tbl({{"resultcode", 0}, {"resultdata", platform::arr({tbl({{"UN", "ann"}, {"AI", 3}, {"H", 10}, {"HT", 1}, {"N", "Ann"}})})}})};
    testonline::answer(s.answer());
    // Stays empty until the callback has run, which tells an acceptance that never ended apart
    // from one that ended badly.
    std::optional<online::referralAccept::Done> done;
    online::referralAccept::run(house(), [&](const online::referralAccept::Done& d) { done = d; });
    run(400);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->ending, online::referralAccept::Ending::Adopted);
    EXPECT_EQ(done->basket, 3);
    ASSERT_TRUE(done->egg);
    EXPECT_EQ(done->egg->data["name"], Value("Bud"));
    // Owners are counted from 1, so this is the second entry, where the row had the code.
    EXPECT_EQ(done->egg->data["owners"][2], Value("bob")) << "the code became the player's name";
    EXPECT_FALSE(done->egg->data["inLimbo"].truthy());
    EXPECT_EQ(u->data["referralEggInvitedCode"], Value(""));
    bool owns3 = false;
    for (size_t i = 1; i <= u->getBaskets().length(); ++i) owns3 = owns3 || u->getBaskets()[static_cast<int>(i)].toInt() == 3;
    EXPECT_TRUE(owns3);
    // A granted basket is also noted as a referral basket; the deletion of an expired egg uses
    // this note to take the basket back.
    ASSERT_EQ(u->data["referralBaskets"].length(), 1u);
    EXPECT_EQ(u->data["referralBaskets"][1].toInt(), 3);
    EXPECT_EQ(s.finds, 2);
    ASSERT_EQ(u->data["nestara"]["friends"].length(), 1u);
    const Value friendRow = u->data["nestara"]["friends"][1];
    EXPECT_EQ(friendRow["N"], Value("Ann"));
    EXPECT_EQ(friendRow["AI"], Value(3));
    EXPECT_EQ(friendRow["H"], Value(10)) << "the partner's hearts, as a friend added in the browser has them";
    EXPECT_EQ(friendRow["HT"], Value(1));
    // The acceptance ends with one update, which tells the world that bob now stands where the
    // code was.
    EXPECT_EQ(s.updates, 1);
    // The egg goes back to the world as its snapshot, not as the saved record.
    const Value sent = s.updateRequests.at(0)["MultiEggData"];
    EXPECT_EQ(sent["_id"], Value(done->egg->_id));
    EXPECT_EQ(sent["typeicon"], Value(2)) << "sprout";
    EXPECT_TRUE(sent["request"].isNil() && sent["house_id"].isNil());
}

// While the shared eggs' refresh has not finished, a tap on the player's shared egg tells why it
// does not open: a failed refresh with its result dialog (it was always the wait notice at the
// basket), a code the dialog has no words for, or a refresh still running, with the wait notice.
TEST_F(SharedEggsTest, ASharedEggTappedWhileTheRefreshWaitsSaysWhy) {
    auto u = user();
    u->data.set("nestara", tbl({{"userName", "me"}}));
    auto egg = eggIn(1);
    // The fields that make an ordinary egg a shared one held by this player. The refresh state is
    // then the one thing that keeps it from opening.
    for (auto [k, val] : {std::pair<const char*, Value>{"isMultiplayer", true}, {"currentOwner", "me"},
                          {"owners", platform::arr({"me", "you"})}, {"MultiplayerCreator", "me"}, {"MultiplayerId", "9"}})
        egg->data.set(k, val);
    struct Case {
        double code;
        // Dialog and notice exclude each other: when a dialog is expected, the test also checks
        // that no wait notice was opened.
        const char* dialogTitle;  // the result dialog's title key; null: the wait notice
    } cases[] = {{-2, "nestaraUnavailableUnreachableDialogTitle"}, {-602, nullptr}, {-1000, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto v = enter();
        ASSERT_TRUE(v);
        v->rotateToBasket(1);
        run(1500);
        // The wait and its result code are set by hand after the entry, so that each round taps in
        // exactly the state its row describes.
        app->waitForMPEggUpdate = true;
        app->session.set("MPUpdateResultCode", c.code);
        shown.clear();
        auto* b = v->basketAt(1);
        ASSERT_TRUE(b && b->actor);
        const auto r = b->actor->ui->contentBounds();
        tap((r.xMin + r.xMax) / 2, (r.yMin + r.yMax) / 2);
        run(600);
        auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
        // The notice goes through the front popup hook and so lands in shown, whereas the result
        // dialog is an ordinary active popup. Hence the two different ways to look for them.
        const bool notice = !shown.empty() && shown.back().title == "MP_EGG_UPDATING";
        if (c.dialogTitle) {
            ASSERT_TRUE(p);
            EXPECT_EQ(p->args["title"]["text"].toString(), L(c.dialogTitle));
            EXPECT_FALSE(notice);
            tapOn(*p->button("ok"));
            run(600);
        } else {
            EXPECT_TRUE(notice);
        }
        EXPECT_FALSE(app->isLoading());
        EXPECT_EQ(currentName(), "vNursery") << "the egg does not open";
        // Cleared before leaving, so the next round's entry does not begin in a wait that this
        // round left over.
        app->waitForMPEggUpdate = false;
        app->gotoView("views.vNhood");
        run(600);
    }
}

// A resume without a connection leaves the shared eggs waiting for a refresh that could not run:
// a tap says the world cannot be reached (not "updating" for good), its OK starts the refresh, and
// once the world answers the wait is over.
TEST_F(SharedEggsTest, AfterAResumeWithoutAConnectionATapSaysWhyAndTheWaitEndsWhenTheWorldAnswers) {
    auto u = user();
    u->data.set("nestara", tbl({{"userName", "me"}}));
    for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) u->sess(f, "done");
    auto egg = eggIn(1);
    for (auto [k, val] : {std::pair<const char*, Value>{"isMultiplayer", true}, {"currentOwner", "me"},
                          {"owners", platform::arr({"me", "you"})}, {"MultiplayerCreator", "me"}, {"MultiplayerId", "9"}})
        egg->data.set(k, val);
    int lists = 0;
    // Counts the list requests and answers each with the same egg, still held by me, so that a
    // refresh succeeds and leaves the egg where it is. The second row carries the server's time.
    testonline::answer([&lists](const char* kind, const Value&) -> Value {
        if (std::string(kind) == "getmultiplayeregglist") ++lists;
        return tbl({{"resultcode", 0},
                    {"resultdata", platform::arr({tbl({{"UN", "me"}, {"CEID", "9"}, {"currentuser", "me"}}), tbl({{"currServerTime", 1700000000}})})}});
    });
    auto v = enter();
    ASSERT_TRUE(v);
    v->rotateToBasket(1);
    run(1500);
    // The connection is gone before the suspend, so the resume already finds the world out of
    // reach when it wants to refresh the eggs.
    platform::net::setNetworkStatusOverride(platform::net::NetworkStatus{false, false, "none"});
    app->suspendApp();
    app->resumeApp();
    run(1500);
    // The connection is back, yet the wait remains: its return alone does not start a refresh. The
    // OK further down does.
    platform::net::setNetworkStatusOverride(std::nullopt);
    ASSERT_TRUE(app->waitForMPEggUpdate) << "the refresh could not run";
    // Entering the nursery asks for the list too, so the count is compared with this value and not
    // with zero.
    const int before = lists;  // the nursery's own on entering
    EXPECT_FALSE(app->isLoading());
    // The box is read anew at each call. A failed ASSERT in here leaves only the lambda, not the
    // test; the checks after each call would still run.
    auto tapEgg = [&] {
        auto* b = v->basketAt(1);
        ASSERT_TRUE(b && b->actor);
        const auto r = b->actor->ui->contentBounds();
        tap((r.xMin + r.xMax) / 2, (r.yMin + r.yMax) / 2);
        run(600);
    };
    shown.clear();
    tapEgg();
    auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(p) << "a dialog says why";
    EXPECT_EQ(p->args["title"]["text"].toString(), L("nestaraUnavailableUnreachableDialogTitle"));
    tapOn(*p->button("ok"));
    run(1500);
    EXPECT_EQ(lists, before + 1) << "the refresh asked the world";
    EXPECT_FALSE(app->waitForMPEggUpdate) << "and the wait is over";
    shown.clear();
    tapEgg();
    // Other messages may appear on the second tap; only the wait notice must not be the latest
    // one.
    EXPECT_TRUE(shown.empty() || shown.back().title != "MP_EGG_UPDATING");
}

// Sending a shared egg to its partner sends the egg's snapshot.
TEST_F(SharedEggsTest, ASentEggTravelsAsItsSnapshot) {
    auto u = user();
    u->data.set("nestara", tbl({{"userName", "me"}}));
    auto egg = eggIn(1);
    egg->data.set("isMultiplayer", true);
    egg->data.set("eggtype", "sprout");
    egg->data.set("currentOwner", "me");
    egg->data.set("owners", platform::arr({"me", "you"}));
    egg->data.set("MultiplayerCreator", "me");
    egg->data.set("MultiplayerId", "9");
    auto v = enter();
    ASSERT_TRUE(v);
    // Installed after the entry, so the requests recorded begin with what the transfer sends and
    // not with the nursery's own.
    Server s;
    testonline::answer(s.answer());
    v->transferMultiplayerEgg(egg);
    run(200);
    ASSERT_GE(s.updateRequests.size(), 1u);
    const Value req = s.updateRequests[0];
    EXPECT_EQ(req["CEID"], Value("9"));
    EXPECT_EQ(req["MultiEggData"]["typeicon"], Value(2));
    // Encoding the list as JSON compares length, order and contents in one step.
    EXPECT_EQ(platform::jsonEncode(req["MultiEggData"]["owners"]), R"(["me","you"])");
    EXPECT_TRUE(req["MultiEggData"]["request"].isNil()) << "not the whole record";
    // The answerer points at the local Server, which is destroyed at the end of this body, before
    // TearDown runs.
    testonline::answer(nullptr);
}

// The neighbourhood's house tap runs the same acceptance: on success the egg sits in its basket,
// the code is used up, and the nursery opens without trying it again (and without the overlay).
TEST_F(SharedEggsTest, TheNeighbourhoodsHouseTapAcceptsAStoredCodeIntoTheNursery) {
    auto u = user();
    u->data.set("nestara", tbl({{"userName", "bob"}, {"friends", platform::arr({})}}));
    u->data.set("referralEggInvitedCode", "code_egg_share_123456");
    u->data.set("referralKey_UN", "ann");
    u->data.set("referralKey_CEID", "7");
    // Fills only basket 1. Basket 2 is owned and empty, so the egg must go there and no further
    // basket is needed.
    eggIn(1, "One");
    Server s;
    s.acceptAnswer = tbl({{"resultcode", 0}, {"resultdata", tbl({{"UN", "ann"}, {"CEID", "7"}})}});
    s.listAnswer = tbl({{"resultcode", 0}, {"resultdata", platform::arr({listEntry()})}});
    testonline::answer(s.answer());
    app->gotoView("views.vNhood");
    run(1500);
    auto nh = std::dynamic_pointer_cast<game::views::vNhood>(app->currentView);
    // The view ignores nothing here by accident: the test goes on only once the view is there and
    // enabled, so that a failure below points at the acceptance.
    ASSERT_TRUE(nh && nh->benabled);
    nh->onHouseTouch();
    run(4000);
    EXPECT_EQ(s.accepts, 1) << "accepted once";
    EXPECT_EQ(u->data["referralEggInvitedCode"], Value(""));
    EXPECT_EQ(app->getCurrentViewName(), "vNursery");
    EXPECT_FALSE(app->isLoading());
    ASSERT_FALSE(app->history.empty());
    // The entry in the history carries the option that keeps the nursery from running the
    // acceptance a second time.
    EXPECT_TRUE(app->history.back().options["ignoreRefAccept"].truthy());
    size_t buds = 0;
    // Adds 1 for each egg named Bud in slot 2. A null entry adds nothing, and two copies of the
    // egg would give 2 and fail.
    for (const auto& [id, e] : app->manager->eggs) buds += e && e->data["name"] == Value("Bud") && e->data["slot"].toInt() == 2;
    EXPECT_EQ(buds, 1u) << "the egg in the first free owned basket";
    EXPECT_EQ(s.accepts, 1) << "the nursery does not accept it again";
}

TEST_F(SharedEggsTest, ABadAnswerGrantsNothingAndKeepsTheCode) {
    struct Case {
        const char* what;
        Value accept, list;
        online::referralAccept::Ending ending;
        // Whether the stored code is still there afterwards. Only the code that the world does not
        // know is dropped; after the other endings it stays, so that the player can try again.
        bool codeKept;
    };
    // An accept answer that names the egg. The rows using it get past the first request, and what
    // is wrong with them lies in the list.
    const Value ok = tbl({{"resultcode", 0}, {"resultdata", tbl({{"UN", "ann"}, {"CEID", "7"}})}});
    auto list = [](const Value& entry) { return tbl({{"resultcode", 0}, {"resultdata", platform::arr({entry})}}); };
    using E = online::referralAccept::Ending;
    // The first three rows fail at the accept request, so their list stays nil. The fourth has a
    // good list but an accept answer without keys, so there is nothing to look the egg up by. The
    // rest break one field each of an otherwise valid row, and each must be refused before
    // anything is granted.
    const std::vector<Case> cases = {
        {"unknown code", tbl({{"resultcode", -404}}), {}, E::Gone, false},
        {"content update", tbl({{"resultcode", -10}}), {}, E::ContentUpdate, true},
        {"other code", tbl({{"resultcode", -3}}), {}, E::Failed, true},
        {"accept without keys", tbl({{"resultcode", 0}}), list(listEntry()), E::MissingData, true},
        {"no matching entry", ok, list(Value(tbl({{"UN", "zed"}, {"CEID", "7"}}))), E::MissingData, true},
        {"unplayable type", ok, list(listEntry(tbl({{"eggtype", "tutorial"}}))), E::MissingData, true},
        {"unknown status", ok, list(listEntry(tbl({{"status", "exploded"}}))), E::MissingData, true},
        {"overlong name", ok, list(listEntry(tbl({{"name", std::string(200, 'x')}}))), E::MissingData, true},
        {"malformed owner", ok, list(listEntry(tbl({{"owners", platform::arr({"ann", "bad name!"})}}))), E::MissingData, true},
    };
    for (const auto& c : cases) {
        auto u = user();
        u->data.set("nestara", tbl({{"userName", "bob"}}));
        // Stored again in every round, because the first row uses the code up.
        u->data.set("referralEggInvitedCode", "code_egg_share_123456");
        const size_t baskets = u->getBaskets().length();
        const size_t eggs = u->numEggs();
        Server s;
        s.acceptAnswer = c.accept;
        s.listAnswer = c.list;
        testonline::answer(s.answer());
        std::optional<online::referralAccept::Done> done;
        online::referralAccept::run(house(), [&](const online::referralAccept::Done& d) { done = d; });
        run(400);
        ASSERT_TRUE(done) << c.what;
        EXPECT_EQ(done->ending, c.ending) << c.what;
        // Basket and egg counts are compared separately: a basket granted before the egg was found
        // bad would show here even though no egg was added.
        EXPECT_EQ(u->getBaskets().length(), baskets) << c.what;
        EXPECT_EQ(u->numEggs(), eggs) << c.what;
        EXPECT_EQ(u->data["referralEggInvitedCode"] == Value("code_egg_share_123456"), c.codeKept) << c.what;
    }
}

TEST_F(SharedEggsTest, AFullNurserySendsNothing) {
    auto u = user();
    for (int i = 3; i <= 6; ++i) u->unlockBasket(i);
    // All six baskets are owned and filled, so there is neither an empty basket nor one left to
    // grant.
    for (int i = 1; i <= 6; ++i) eggIn(i);
    u->data.set("nestara", tbl({{"userName", "bob"}}));
    u->data.set("referralEggInvitedCode", "c");
    Server s;
    testonline::answer(s.answer());
    std::optional<online::referralAccept::Done> done;
    online::referralAccept::run(house(), [&](const online::referralAccept::Done& d) { done = d; });
    // No game time runs before this check: the full nursery is noticed at once, within the call.
    ASSERT_TRUE(done);
    EXPECT_EQ(done->ending, online::referralAccept::Ending::FullNursery);
    // The check comes before the request, so the world never hears of the code and it is not spent
    // on an egg that has no place.
    EXPECT_EQ(s.accepts, 0);
}

// ---- Deleting an expired referral egg ----

TEST_F(SharedEggsTest, AnExpiredReferralEggGoesWithItsBasketAndAFailedDeleteIsKeptForLater) {
    auto u = user();
    u->data.set("nestara", tbl({{"userName", "bob"}}));
    // Sets up what an acceptance leaves behind: basket 3 owned and also noted as a referral
    // basket, with the egg standing in it.
    u->unlockBasket(3);
    u->data.set("referralBaskets", platform::arr({3}));
    auto egg = eggIn(3, "Ref");
    egg->data.set("isReferral", true);
    egg->data.set("isMultiplayer", true);
    egg->data.set("MultiplayerCreator", "bob");
    egg->data.set("MultiplayerId", "4");
    // Sixty seconds older than the allowed age, so a second of rounding cannot put it back under
    // the limit.
    egg->data.set("created", now() - data::models::tuning("REFERRAL_EGG_DELETE_TIME", 0) - 60);
    int deletes = 0;
    // Walks the deletion through its requests: lock asked for, lock checked, then delete. Only the
    // delete fails, so the test reaches the point where the egg goes locally while the world still
    // has it.
    testonline::answer([&](const char* kind, const Value&) -> Value {
        if (std::string(kind) == "requestmultiplayerlock") return tbl({{"resultcode", 0}, {"haveLock", true}});
        // The check decides: the lock is the player's own.
        if (std::string(kind) == "checkmultiplayerlock") return tbl({{"resultcode", 0}, {"resultdata", tbl({{"eggLock", "bob"}})}});
        if (std::string(kind) == "deletemultiplayeregg") {
            ++deletes;
            return tbl({{"resultcode", -2}});
        }
        return tbl({{"resultcode", 0}});
    });
    auto v = enter();
    ASSERT_TRUE(v);
    v->needDelRefEgg = true;
    // Runs the removal directly, with its flag set just before, so the test does not depend on
    // when the view would start it itself.
    v->RemoveExpiredReferralEgg();
    run(400);
    EXPECT_EQ(deletes, 1);
    EXPECT_FALSE(eggById(egg->_id));
    for (size_t i = 1; i <= u->getBaskets().length(); ++i) EXPECT_NE(u->getBaskets()[static_cast<int>(i)].toInt(), 3);
    // The basket has to leave both lists. Left in the owned list, it would stay with the player
    // for free.
    EXPECT_EQ(u->data["referralBaskets"].length(), 0u);
    // The failed delete is kept with the creator's name, enough to ask the world again later,
    // while the player is already rid of the egg.
    ASSERT_EQ(u->data["MultiEggDeleteList"].length(), 1u);
    EXPECT_EQ(u->data["MultiEggDeleteList"][1]["UN"], Value("bob"));
    EXPECT_FALSE(app->isLoading());
}

// ---- Shared eggs: cooldowns, refunds, transfers ----

TEST_F(SharedEggsTest, CooldownsAndRefundsReadAsTheyShould) {
    // 125 s is 2 * 60 + 5. Below a minute the minutes stay, as 0m.
    EXPECT_EQ(SE::cooldownText(125), "Ready in 2m 5s");
    EXPECT_EQ(SE::cooldownText(59), "Ready in 0m 59s");
    const auto single = SE::refundFor(tbl({{"eggtype", "sprout"}}));
    const auto both = SE::refundFor(tbl({{"eggtype", "sprout"}, {"payForFriends", true}}));
    EXPECT_GT(single.amount, 0);
    // An egg paid for both players gives back double the amount, in the same currency.
    EXPECT_EQ(both.amount, 2 * single.amount);
    EXPECT_EQ(both.charms, single.charms);
    // A referral egg cost nothing, so nothing comes back.
    EXPECT_EQ(SE::refundFor(tbl({{"eggtype", "golden"}, {"isReferral", true}})).amount, 0);
    // The partner is the owner who is not the player, whichever place he has in the list.
    EXPECT_EQ(SE::partnerOf(tbl({{"owners", platform::arr({"me", "you"})}}), "me"), "you");
    EXPECT_EQ(SE::partnerOf(tbl({{"owners", platform::arr({"you", "me"})}}), "me"), "you");
}

TEST_F(SharedEggsTest, ARevertedEggPaysItsRefundOnceAsTheAnswerArrivesAndASendHandsItOver) {
    auto u = user();
    u->data.set("nestara", tbl({{"userName", "me"}}));
    auto egg = eggIn(1);
    // Puts the egg into the shared state held by me. It is needed twice, since the revert in
    // between makes the egg an ordinary one again.
    auto setShared = [&](bool paid) {
        egg->data.set("isMultiplayer", true);
        egg->data.set("eggtype", "sprout");
        egg->data.set("currentOwner", "me");
        egg->data.set("owners", platform::arr({"me", "you"}));
        egg->data.set("MultiplayerCreator", "me");
        egg->data.set("MultiplayerId", "9");
        egg->data.set("payForFriends", paid);
    };
    setShared(true);
    // Worked out before the answer is applied, because the revert clears the fields that the
    // refund is calculated from.
    const auto refund = SE::refundFor(egg->data);
    // The refund is paid in either charms or coins, so the matching purse is read before and
    // after.
    const double before = refund.charms ? u->getCharms() : u->getCoins();
    // The world still names me as the holder, so the egg did not go to the partner. On a shared
    // egg that counts as a revert; the second time the egg is no longer shared, and the same
    // answer does nothing.
    const Value revert = tbl({{"resultcode", 0}, {"resultdata", tbl({{"UN", "me"}, {"CEID", "9"}, {"currentuser", "me"}})}});
    EXPECT_EQ(SE::applyTransferAnswer(revert, egg, "me"), SE::TransferOutcome::Reverted);
    EXPECT_EQ(SE::applyTransferAnswer(revert, egg, "me"), SE::TransferOutcome::Unchanged) << "a second answer pays nothing";
    const double after = refund.charms ? u->getCharms() : u->getCoins();
    EXPECT_EQ(after - before, refund.amount);
    EXPECT_FALSE(egg->data["isMultiplayer"].truthy());
    // Paid through a restart: the saved game holds the refund before any popup is answered.
    app->manager->saveAll();
    EXPECT_FALSE(egg->dirty);
    // A send names the partner as the keeper.
    setShared(false);
    // The same row with you as the holder: the egg has changed hands, and the time of the transfer
    // comes along.
    const Value sent = tbl({{"resultcode", 0}, {"resultdata", tbl({{"UN", "me"}, {"CEID", "9"}, {"currentuser", "you"}, {"lasttransfertime", 5000}})}});
    EXPECT_EQ(SE::applyTransferAnswer(sent, egg, "me"), SE::TransferOutcome::Sent);
    EXPECT_EQ(egg->data["currentOwner"], Value("you"));
    EXPECT_EQ(egg->data["wasTaken"].toNumber(), 1);
    // The wait before the egg may be taken back starts when the answer is applied and not at the
    // world's transfer time, which is stored separately.
    EXPECT_NEAR(egg->data["takeEggTime"].toNumber(), now() + data::models::tuning("MP_TAKE_EGG_DELAY", 0), 2);
    EXPECT_EQ(egg->data["lastMultiplayerTransfer"].toNumber(), 5000);
    // A success without data names no holder, so the egg stays as it is.
    EXPECT_EQ(SE::applyTransferAnswer(tbl({{"resultcode", 0}}), egg, "me"), SE::TransferOutcome::Unchanged);
}

TEST_F(SharedEggsTest, CancellingAnInvitationRefundsOnceWhenTheServerLetsItGo) {
    auto u = user();
    u->data.set("nestara", tbl({{"userName", "me"}}));
    // One invitation, its age in seconds, the answers to lock and delete, and what must follow.
    // The refund is tied to removed: egg gone and paid back, or egg kept and nothing paid.
    struct Case {
        const char* what;
        double age;
        Value lock, del;
        bool removed;
        int deletes;
    };
    // 86401 is one second over a day, so the first invitation has expired and goes without any
    // request. The code -606 from the delete still counts as gone, while -3 keeps the egg. With
    // -604 at the lock the world has no such egg, so it is removed and refunded without a delete
    // request.
    const std::vector<Case> cases = {
        {"expired: no request", 86401, {}, {}, true, 0},
        {"pending, deleted", 100, tbl({{"resultcode", 0}, {"haveLock", true}}), tbl({{"resultcode", -606}}), true, 1},
        {"pending, server failure", 100, tbl({{"resultcode", 0}, {"haveLock", true}}), tbl({{"resultcode", -3}}), false, 1},
        {"pending, unknown to the server", 100, tbl({{"resultcode", -604}, {"haveLock", false}}), {}, true, 0},
    };
    for (const auto& c : cases) {
        auto egg = eggIn(2, "Inv");
        egg->data.set("isMultiplayer", true);
        egg->data.set("inLimbo", true);
        egg->data.set("eggtype", "sprout");
        egg->data.set("currentOwner", "you");
        egg->data.set("owners", platform::arr({"you", "me"}));
        egg->data.set("MultiplayerCreator", "me");
        egg->data.set("MultiplayerId", "3");
        egg->data.set("created", now() - c.age);
        const auto refund = SE::refundFor(egg->data);
        // Read in every round, since the same user keeps the refunds of the earlier ones.
        const double before = refund.charms ? u->getCharms() : u->getCoins();
        int deletes = 0;
        // Built per round around this round's row and counter. A lock that was refused is refused
        // again by the check, with the same code.
        testonline::answer([&](const char* kind, const Value&) -> Value {
            if (std::string(kind) == "requestmultiplayerlock") return c.lock;
            // The check decides: the player's own lock, or the request's failure again.
            if (std::string(kind) == "checkmultiplayerlock")
                return c.lock["haveLock"].truthy() ? tbl({{"resultcode", 0}, {"resultdata", tbl({{"eggLock", "me"}})}})
                                                   : tbl({{"resultcode", c.lock["resultcode"]}});
            if (std::string(kind) == "deletemultiplayeregg") {
                ++deletes;
                return c.del;
            }
            return tbl({{"resultcode", 0}});
        });
        auto v = enter();
        ASSERT_TRUE(v) << c.what;
        // The expired case goes through the popup and its OK button, the pending ones call the
        // cancellation directly; so both ways in are covered.
        if (c.age > 86400) {
            v->showCancelInvitePopup(egg);
            run(600);
            auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
            ASSERT_TRUE(p) << c.what;
            auto ok = std::dynamic_pointer_cast<popups::kit::GameButton>(p->button("ok"));
            ASSERT_TRUE(ok) << c.what;
            ok->trigger();
        } else {
            v->cancelInvitation(egg);
        }
        run(600);
        const double after = refund.charms ? u->getCharms() : u->getCoins();
        EXPECT_EQ(deletes, c.deletes) << c.what;
        EXPECT_EQ(!eggById(egg->_id), c.removed) << c.what;
        EXPECT_EQ(after - before, c.removed ? refund.amount : 0) << c.what;
        // Only the failed case still has its egg. It is taken out by hand, so the next round finds
        // basket 2 empty.
        if (!c.removed) house()->removeEggById(tbl({{"id", egg->_id}}));
        app->gotoView("views.vGame");
        run(300);
    }
}

}  // namespace
