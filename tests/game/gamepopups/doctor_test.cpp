// The online world's doctor: the meter lines at their half-hour edge, growth, which eggs it sees
// and in what order, the pages, tabs and arrows, vaccination paid once on the balance of the tap,
// and how it closes (the hub's taps on it: tests/game/hub/hub_test.cpp).
#include <gtest/gtest.h>

#include "game/widgets/Banner.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/popups/nrDoctor.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "gamepopups_fixture.h"
#include "platform/widgets/button.h"

using namespace testgamepopups;
namespace doctor = popups::nrDoctor;
using EggPtr = std::shared_ptr<data::models::modelEgg>;

namespace {

// Most tests here make eggs with egg(), open the popup and read it back by the names of its parts.
// What a tap did is judged from the player's coins, the egg's data, the completions handed to
// onComplete and the number of vaccination events.
struct DoctorTest : GamePopupsFixture {
    std::vector<Value> completions;
    int vaccinatedEvents = 0;
    platform::ListenerId vaccinatedListener = 0;

    void SetUp() override {
        GamePopupsFixture::SetUp();
        vaccinatedListener = platform::runtime().addEventListener("evtEggVaccinated", [this](const Value&) -> Value {
            ++vaccinatedEvents;
            return {};
        });
    }
    void TearDown() override {
        // The listener writes to this fixture, so it is removed while the fixture and the runtime
        // are both still there.
        platform::runtime().removeEventListener(vaccinatedListener);
        GamePopupsFixture::TearDown();
    }
    // Makes an egg through the manager in the session's house. The creation callback has to run
    // before createEgg returns, because it fills a local variable. The adoption time is set
    // afterwards and is the key the doctor sorts by, so a smaller number means an older egg.
    EggPtr egg(const std::string& name, double adopted, int basket = 1) {
        auto house = data::models::sessionHouse();
        EggPtr made;
        app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", basket}, {"name", name}, {"eggtype", "normal"}}),
                                [&](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) {
                                    made = std::dynamic_pointer_cast<data::models::modelEgg>(e);
                                });
        EXPECT_TRUE(made);
        if (made) made->data.set("adopted", adopted);
        return made;
    }
    // Only the given eggs count: the fixture's own egg is put out of the doctor's sight.
    void onlyThese() {
        // Being in limbo is one of the states listEggs() leaves out. The egg is found by its name,
        // so eggs a test makes itself are not touched.
        for (auto& [id, e] : app->manager->eggs)
            if (e && e->data["name"].toString() == "Dot") e->data.set("inLimbo", true);
    }
    popups::PopupPtr open() {
        auto p = doctor::create(tbl({{"onComplete", platform::fn([this](const platform::Args& a) -> Value {
                                          // A call without arguments is recorded as nil, so the
                                          // length of completions counts every report.
                                          completions.push_back(a.empty() ? Value() : a[0]);
                                          return {};
                                      })}}));
        run(600);
        return p;
    }
    platform::DisplayObjectPtr part(const std::string& name) {
        auto p = doctor::current();
        if (!p) return nullptr;
        // The popup's direct children are tried first, then the row named "buttons". With no popup
        // open the result is null, which makes shown() and enabled() false as well.
        if (auto d = p->childNamed(name)) return d;
        auto row = p->childNamed("buttons");
        return row ? popups::child(*row, name) : nullptr;
    }
    bool shown(const std::string& name) {
        auto d = part(name);
        return d && d->isVisible();
    }
    bool enabled(const std::string& name) {
        auto b = std::dynamic_pointer_cast<platform::widgets::Widget>(part(name));
        // A part that is missing, or isn't a widget, also gives false. Tests that need a visible
        // but disabled button therefore check shown() first.
        return b && b->isEnabled();
    }
};

TEST_F(DoctorTest, MeterLinesTurnRedAtHalfAnHourAndDropTheSeconds) {
    auto e = egg("Pip", 1);
    struct Case {
        double seconds;
        const char* text;
        bool warn;
    };
    // The warning compares the exact seconds while the text drops them, so 1800 and 1801 both read
    // "30m" but only 1800 warns. Hours are not turned into days: 90061 is 25 x 3600 + 60 + 1 and
    // reads "25h 1m". Negative time reads as zero.
    for (const Case& c : {Case{1800, "30m", true}, Case{1801, "30m", false}, Case{3600, "1h 0m", false}, Case{59, "0m", true},
                          Case{-20, "0m", true}, Case{5400 + 59, "1h 30m", false}, Case{90061, "25h 1m", false}}) {
        auto m = doctor::formatAndGetColor(*e, tbl({{"food", c.seconds}}), "food");
        EXPECT_EQ(m.text, c.text) << c.seconds;
        EXPECT_EQ(m.warn, c.warn) << c.seconds;
        EXPECT_NEAR(m.color.r, c.warn ? 0.8 : 0.4, 1e-9) << c.seconds;
    }
    // A sleeping egg's energy reads as sleeping, whatever its time; its other meters do not.
    e->setStatus("sleeping", true);
    // Ten seconds would warn on any other meter. The same time on mood, checked below, still does,
    // so sleep hides the energy alone.
    auto sleeping = doctor::formatAndGetColor(*e, tbl({{"energy", 10}, {"mood", 10}}), "energy");
    EXPECT_EQ(sleeping.text, L("NESTARA_DR_SLEEPING"));
    EXPECT_FALSE(sleeping.warn);
    EXPECT_TRUE(doctor::formatAndGetColor(*e, tbl({{"energy", 10}, {"mood", 10}}), "mood").warn);
}

TEST_F(DoctorTest, GrowthTakesTheCeilingAndStopsAtAHundred) {
    auto e = egg("Pip", 1);
    const int stage = static_cast<int>(e->data["growthStage"].toNumber(1));
    // The growth needed belongs to the egg's current stage, so the cases are built from it and
    // hold for whatever stage a new egg starts in.
    const double need = e->bodydata["stages"][stage]["growth"].toNumber(0);
    // The rounding cases need a large enough number. At need / 2 + 1 the share is 50 + 100 / need
    // percent, which above 300 is less than 50.34 and must still round up to 51.
    ASSERT_GT(need, 300);
    struct Case {
        double level;
        int percent;
    };
    // need / 300 is a third of a percent and shows as 1, so growth that has begun never reads 0.
    // Three times the need stays at 100.
    for (const Case& c : {Case{0, 0}, Case{need / 300, 1}, Case{need / 2, 50}, Case{need / 2 + 1, 51}, Case{need, 100}, Case{need * 3, 100}}) {
        e->data.set("growthLevel", c.level);
        EXPECT_EQ(doctor::growthPercent(*e), c.percent) << c.level;
    }
    // The level is still three times the need from the last case, so the fraction is capped like
    // the percentage.
    EXPECT_DOUBLE_EQ(doctor::growthFraction(*e), 1);
}

TEST_F(DoctorTest, EveryHealthyEggIsListedOldestFirst) {
    onlyThese();
    // The three are made out of age order, so a list in order of creation would fail.
    auto young = egg("Young", 3000, 1), old = egg("Old", 1000, 2), mid = egg("Mid", 2000, 3);
    // These four were all adopted before "Old", so any of them that slipped through would stand at
    // the front of the list. Each one gets a different reason to be left out.
    auto dead = egg("Gone", 500, 4), ref = egg("Ref", 600, 5), limbo = egg("Limbo", 700, 6), feral = egg("Wild", 800, 1);
    dead->setStatus("dead", true);
    feral->setStatus("feral", true);
    ref->data.set("isReferral", true);
    limbo->data.set("inLimbo", true);
    auto list = doctor::listEggs();
    std::vector<std::string> names;
    for (auto& e : list) names.push_back(e->data["name"].toString());
    EXPECT_EQ(names, (std::vector<std::string>{"Old", "Mid", "Young"}));
    ASSERT_TRUE(open());
    EXPECT_EQ(doctor::pageCount(), 3);
    EXPECT_EQ(doctor::childText("eggName"), "Old");
    EXPECT_TRUE(shown("tab3"));
    EXPECT_FALSE(shown("tab4")) << "tabs beyond the eggs are hidden";
}

// The egg's likes are sets of food categories, as the adoption pen writes them.
TEST_F(DoctorTest, LikedAndDislikedFoodAreTheEggsCategoriesInWords) {
    onlyThese();
    auto e = egg("Picky", 1000);
    // Each set is keyed by category with true as the value. The texts below must match exactly, so
    // the indifferent meat may not appear in either of them.
    e->data.set("basePref", tbl({{"like", tbl({{"fruit", true}})}, {"indifferent", tbl({{"meat", true}})}, {"dislike", tbl({{"dairy", true}})}}));
    ASSERT_TRUE(open());
    EXPECT_EQ(doctor::childText("eggLike"), L("FDCAT_FRUIT"));
    EXPECT_EQ(doctor::childText("eggDislike"), L("FDCAT_DAIRY"));
    EXPECT_EQ(doctor::childText("eggLike"), "Fruit") << "the English text, not its key";
    EXPECT_EQ(doctor::childText("eggDislike"), "Milk and cheese");
}

TEST_F(DoctorTest, ArrowsAndTabsLeafThroughTheEggs) {
    onlyThese();
    // Adoption times rise with the number, so page i shows egg "Ei". Baskets run from 1 to 6, and
    // the seventh egg shares basket 1 with the first.
    for (int i = 1; i <= 7; ++i) egg("E" + std::to_string(i), i * 100, (i - 1) % 6 + 1);
    ASSERT_TRUE(open());
    EXPECT_FALSE(enabled("arrowLeft")) << "the first egg has no left arrow";
    EXPECT_TRUE(enabled("arrowRight"));
    tapOn(*part("arrowRight"));
    run(400);
    EXPECT_EQ(doctor::currentTab(), 2);
    EXPECT_EQ(doctor::childText("eggName"), "E2");
    // The arrow's tap may have left sounds in the record. Clearing it makes the single beep
    // counted below belong to the tab.
    popups::kit::clearPlayed();
    tapOn(*part("tab5"));
    run(100);
    EXPECT_EQ(doctor::currentTab(), 5);
    EXPECT_EQ(std::count(popups::kit::played().begin(), popups::kit::played().end(), "uibeep"), 1);
    // There is no seventh tab to tap, so the page is asked for directly.
    ASSERT_TRUE(doctor::showPage(7));
    EXPECT_FALSE(enabled("arrowRight")) << "the last egg has no right arrow";
    for (int i = 1; i <= 6; ++i)
        EXPECT_LT(part("tab" + std::to_string(i))->fill().color.r, 1) << "no tab is marked for the seventh egg";
    // A page past the last egg is refused with false.
    EXPECT_FALSE(doctor::showPage(8));
}

TEST_F(DoctorTest, OneEggHasNoArrowsAndOneTab) {
    onlyThese();
    egg("Solo", 1);
    ASSERT_TRUE(open());
    EXPECT_FALSE(enabled("arrowLeft"));
    EXPECT_FALSE(enabled("arrowRight"));
    EXPECT_TRUE(shown("tab1"));
    EXPECT_FALSE(shown("tab2"));
}

TEST_F(DoctorTest, VaccinatingASickEggPaysTheExactPriceOnceAndCuresIt) {
    onlyThese();
    auto e = egg("Pip", 1);
    e->data.set("sickness", "cold");
    // The value only has to be present, so that its removal by the cure can be seen.
    e->data.set("sicknessNotif", 12345);
    e->setStatus("sick", true);
    // The purse holds exactly the price, the smallest balance that can pay. Any second charge
    // would have nothing to draw on.
    setPurse(doctor::vaccinePrice(), 0);
    ASSERT_TRUE(open());
    // Kept for comparison after the cure, which sets the sickness to "none" and would otherwise
    // change the text.
    const std::string advice = doctor::adviceText();
    EXPECT_NE(advice.find("Pip"), std::string::npos) << advice;
    EXPECT_NE(advice.find(L("itm_mdneggquil")), std::string::npos) << "the cure is named: " << advice;
    EXPECT_EQ(doctor::childText("vaccinatePriceText"), N(Value(doctor::vaccinePrice())));
    EXPECT_TRUE(shown("vaccinatePriceText"));
    ASSERT_TRUE(shown("vaccinateButton")) << "coins equal to the price can pay";
    EXPECT_FALSE(shown("vaccinateButtonRed"));
    tapOn(*part("vaccinateButton"));
    run(400);
    EXPECT_EQ(user()->getCoins(), 0);
    EXPECT_TRUE(e->data["vaccinated"].truthy());
    EXPECT_TRUE(e->data["sicknessNotif"].isNil());
    // The cure takes the egg out of "sick"; a healthy egg's status is left alone, as the next test
    // shows.
    EXPECT_EQ(e->getStatus(), "idle");
    EXPECT_EQ(e->data["sickness"].toString(), "none");
    EXPECT_EQ(vaccinatedEvents, 1);
    EXPECT_TRUE(doctor::current()) << "the popup stays open";
    EXPECT_TRUE(shown("eggVaccinated"));
    EXPECT_FALSE(shown("vaccinateButton"));
    EXPECT_FALSE(shown("vaccinatePriceBack"));
    EXPECT_EQ(doctor::adviceText(), advice) << "the advice keeps the sickness until another page";
    EXPECT_FALSE(user()->dirty) << "the payment was saved at once";
}

TEST_F(DoctorTest, TheBalanceOfTheTapDecides) {
    onlyThese();
    auto healthy = egg("Pip", 1);
    // A healthy egg can carry this value too, and the vaccination clears it all the same.
    healthy->data.set("sicknessNotif", 999);
    const std::string status = healthy->getStatus();
    const double price = doctor::vaccinePrice();
    // The coin button was shown, but the coins fell before the tap: nothing is charged and the
    // coin store opens.
    setPurse(price, 3);
    ASSERT_TRUE(open());
    ASSERT_TRUE(shown("vaccinateButton"));
    // The button was drawn for a purse that could pay. One coin less makes the tap fail, which
    // shows that the balance is read again at the tap.
    setPurse(price - 1, 3);
    tapOn(*part("vaccinateButton"));
    run(300);
    EXPECT_EQ(user()->getCoins(), price - 1);
    EXPECT_FALSE(healthy->data["vaccinated"].truthy());
    EXPECT_EQ(vaccinatedEvents, 0);
    EXPECT_FALSE(doctor::current()) << "the popup closes for the store";
    // The store view needs time to come up after the popup has closed.
    run(3000);
    EXPECT_EQ(app->currentView ? app->currentView->name : "", "vMrZaruStore");
    // The red button shown, the coins came meanwhile: it pays, and a healthy egg keeps its status.
    app->gotoView("views.vGame");
    // The game view has to be back before the doctor can be opened over it again.
    run(1500);
    setPurse(10, 0);
    ASSERT_TRUE(open());
    ASSERT_TRUE(shown("vaccinateButtonRed"));
    // The red button is already on screen when the coins arrive. Its tap takes the price and
    // leaves the 5 extra coins.
    setPurse(price + 5, 0);
    tapOn(*part("vaccinateButtonRed"));
    run(300);
    EXPECT_EQ(user()->getCoins(), 5);
    EXPECT_TRUE(healthy->data["vaccinated"].truthy());
    EXPECT_TRUE(healthy->data["sicknessNotif"].isNil());
    EXPECT_EQ(healthy->getStatus(), status);
    EXPECT_EQ(vaccinatedEvents, 1);
    EXPECT_TRUE(doctor::current());
}

TEST_F(DoctorTest, AnotherOwnersSharedEggCannotBeVaccinated) {
    onlyThese();
    auto e = egg("Shared", 1);
    user()->data["nestara"].set("userName", "Me");
    e->data.set("isMultiplayer", true);
    // The egg counts as someone else's because it is multiplayer and its current owner differs
    // from the player's own userName, "Me".
    e->data.set("currentOwner", "Rosa");
    setPurse(5000, 0);
    ASSERT_TRUE(open());
    // The coins cover the price, since the normal button shows and not the red one, so only the
    // ownership can be what disables it.
    ASSERT_TRUE(shown("vaccinateButton"));
    EXPECT_FALSE(enabled("vaccinateButton"));
    tapOn(*part("vaccinateButton"));
    run(300);
    EXPECT_EQ(user()->getCoins(), 5000);
    EXPECT_FALSE(e->data["vaccinated"].truthy());
}

// The length of completions tells the three ways apart: 1 after the button, 2 after the back key,
// and still 2 after the outside tap.
TEST_F(DoctorTest, TheCloseButtonAndTheBackKeyReportCancelledAnOutsideTapDoesNot) {
    onlyThese();
    egg("Pip", 1);
    ASSERT_TRUE(open());
    tapOn(*part("cancel"));
    run(600);
    EXPECT_FALSE(doctor::current());
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0]["state"].toString(), "cancelled");
    ASSERT_TRUE(open());
    backKey();
    run(600);
    EXPECT_FALSE(doctor::current());
    EXPECT_EQ(completions.size(), 2u);
    ASSERT_TRUE(open());
    tap(3, 3);
    run(600);
    EXPECT_FALSE(doctor::current()) << "an outside tap closes";
    EXPECT_EQ(completions.size(), 2u) << "without a report";
}

}  // namespace
