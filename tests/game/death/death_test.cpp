// The death screen and the graveyard on the started game: the death recorded once, the revive
// paid by the haunted house, a life potion or charms (never for a purse that falls short), the
// decline with its basket lists, the shared egg settled with the online world, the back key, the
// graveyard's open baskets, epitaphs and resurrection, and what a reload of the saved game shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "game/comps/hud/charmButton.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/items/dbmanager.h"
#include "game/dialogs/app_fixture.h"
#include "game/fx/partclasses.h"
#include "game/online/sharedEggs.h"
#include "game/widgets/popups/base.h"
#include "game/services/frontPopups.h"
#include "game/galleries/places/deathGallery.h"
#include "game/views/care/deathRules.h"
#include "game/addons/stubMatLibrary.h"
#include "game/views/nhood/vBackyard.h"
#include "game/views/care/vDeadEgg.h"
#include "game/views/nursery/vGraveyard.h"
#include "game/util/l10n.h"
#include "game/widgets/button.h"
#include "platform/app/services.h"
#include "platform/display/dump.h"
#include "platform/native/notifications.h"
#include "platform/value/json.h"
#include "support/online_test_library.h"

namespace {

using data::models::modelEgg;
using game::views::vDeadEgg;
using game::views::vGraveyard;
using platform::tbl;
using platform::Value;
namespace death = game::death;

// Plays deaths, revivals and burials on a running game and compares the view, the player's data
// and the saved game afterwards. The fixture holds the shared steps: eggIn makes a living egg,
// enterDeath and enterGraveyard open a view and let time pass until it stands, press taps a
// popup's button, and restart loads the saved game again. The derived fixtures add eggs already
// lost and the device's notifications. Order matters: an egg has to be recorded as dead before it
// can be declined, and it lies in the graveyard after that. Tests call run after each input that
// starts an animation or a change of view, because the result shows up some frames later.
struct DeathTest : testdialogs::AppFixture {
    bool startsInCare() const override { return false; }
    // Counts evtEggDied since SetUp, so a death recorded twice shows as 2 even when the egg's data
    // looks right.
    int deaths = 0;
    platform::ListenerId deathListener = 0;

    void SetUp() override {
        AppFixture::SetUp();
        // The listener captures this, so TearDown has to remove it; an event sent later would
        // otherwise write to a fixture that no longer exists.
        deathListener = platform::runtime().addEventListener("evtEggDied", [this](const Value&) -> Value {
            ++deaths;
            return {};
        });
        // Several tests run their cases in one game and give every case its own basket, so baskets
        // 1 to 6 are opened up front.
        for (double b = 1; b <= 6; ++b) user()->unlockBasket(b);
        user()->sess("tutAll", "done");
    }
    void TearDown() override {
        platform::runtime().removeEventListener(deathListener);
        // The answer functions set by tests capture local variables of those tests by reference.
        // They are gone by now, so the function is dropped before the game is taken down.
        testonline::answer(nullptr);
        AppFixture::TearDown();
    }

    // Makes an egg through the manager, as the game does. The callback has to run before createEgg
    // returns, since made is checked straight after. A failure is reported here and gives null, so
    // the caller's next use of the egg may crash.
    std::shared_ptr<modelEgg> eggIn(double basket, const char* name = "Pip") {
        auto house = data::models::sessionHouse();
        std::shared_ptr<modelEgg> made;
        app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", basket}, {"name", name}, {"eggtype", "normal"}}),
                                [&](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) {
                                    made = std::dynamic_pointer_cast<modelEgg>(e);
                                });
        EXPECT_TRUE(made);
        if (made) made->watch();
        return made;
    }
    // Opens the death screen for the egg; returning is true when the player comes back from the
    // charm store. The cast gives null if a different view is current after 200 ms, which callers
    // catch with ASSERT_TRUE.
    std::shared_ptr<vDeadEgg> enterDeath(const std::shared_ptr<modelEgg>& egg, bool returning = false) {
        app->gotoView("views.vDeadEgg", tbl({{"egg", Value(egg)}, {"eggRequest", "feral"}, {"returning", returning}}));
        run(200);
        return std::dynamic_pointer_cast<vDeadEgg>(app->getCurrentView());
    }
    std::shared_ptr<vGraveyard> enterGraveyard() {
        app->gotoView("views.vGraveyard");
        run(400);
        return std::dynamic_pointer_cast<vGraveyard>(app->getCurrentView());
    }
    std::string currentName() const { return app->getCurrentView() ? app->getCurrentView()->name : ""; }
    // The session's table of dead eggs, keyed by egg id. It is the live table: tests also use it
    // to change or remove a record.
    Value died() const { return app->manager->session()["died"]; }
    // Lists held in a Value are indexed from 1 up to and including their length, so the loop does
    // not start at 0.
    static bool listHas(const Value& list, const Value& v) {
        for (size_t i = 1; i <= list.length(); ++i)
            if (list[static_cast<int>(i)] == v) return true;
        return false;
    }
    // Copies a list into a vector so that a whole list can be compared at once, with its order and
    // repeats, and printed when it differs.
    static std::vector<double> numbers(const Value& list) {
        std::vector<double> out;
        for (size_t i = 1; i <= list.length(); ++i) out.push_back(list[static_cast<int>(i)].toNumber());
        return out;
    }
    // A tap on the popup's button, as a finger gives it.
    static void press(const popups::PopupPtr& p, const char* button) {
        // A failed assertion leaves this helper but not the calling test, which goes on; the
        // button's name in the message tells which tap went missing.
        ASSERT_TRUE(p) << button;
        auto b = p->button(button);
        ASSERT_TRUE(b) << button;
        run(500);  // the popup has opened
        tapOn(*b);
        run(300);
    }
    // The game started again over the same saved game, as a player reopening it.
    void restart() {
        // Reopened later, never earlier: a wall clock before the last save would be a clock set back,
        // which locks the eggs for a while.
        const double wall = platform::engine().clock.wallSeconds();
        // Egg and view pointers taken before this point belong to the stopped game. Tests keep the
        // egg's id and read the record from the new session instead.
        stopGame();
        startAgain([wall] { platform::engine().clock.setWallSeconds(wall + 1); });
    }
    void closePopups() {
        // Closing one popup can bring up the next, so this repeats. The limit of five keeps a
        // popup that will not close from hanging the test.
        for (int i = 0; i < 5 && popups::getActivePopup(); ++i) {
            util::frontPopups::closeFirst();
            run(400);
        }
    }
    // Gives nil for an id the session does not hold, so callers check isTable before they read
    // fields.
    Value savedEgg(const std::string& id) const { return app->manager->session()["eggs"][id]; }
};

TEST_F(DeathTest, TheDeathIsRecordedOnceEvenWhenTheScreenComesBackFromTheCharmStore) {
    auto egg = eggIn(1);
    const std::string id = egg->_id;
    // Set so that the check below can show the death clearing it; without this the session's egg
    // might have been nil all along.
    app->session.set("egg", Value(egg));
    auto v = enterDeath(egg);
    ASSERT_TRUE(v);
    EXPECT_EQ(egg->getStatus(), "dead");
    EXPECT_TRUE(egg->data["timeOfDeath"].isNumber());
    EXPECT_FALSE(listHas(user()->data["eggs"], Value(id))) << "out of the house";
    // A dead egg leaves the player's list and the manager's map of living eggs and enters the died
    // table, so it is not counted in two places.
    EXPECT_FALSE(app->manager->eggs.count(id));
    EXPECT_TRUE(died()[id].isTable());
    EXPECT_TRUE(app->session["egg"].isNil());
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(egg->getCount("death"), 1);
    EXPECT_TRUE(death::graveyardHasEggs());

    // Back from the store: the offer opens at once, nothing is recorded again.
    v = enterDeath(egg, true);
    // The same egg goes in a second time, already dead. Both the event count and the egg's own
    // count must stay at 1.
    ASSERT_TRUE(v);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(egg->getCount("death"), 1);
    EXPECT_TRUE(v->offer);
    EXPECT_TRUE(popups::getActivePopup());
}

// The ghost floats through the ghost frame table's eight trimmed frames, on the picture the art
// tool draws to those rectangles: a grid cut of that picture would show slices of two ghosts.
TEST_F(DeathTest, TheGhostPlaysTheGhostTablesFramesOnItsOwnPicture) {
    auto egg = eggIn(1);
    auto v = enterDeath(egg);
    ASSERT_TRUE(v);
    ASSERT_TRUE(v->ghost);
    const Value table = fx::ghostyTable()["sheet"];
    ASSERT_EQ(v->ghost->numFrames(), 8);
    auto sheet = v->ghost->currentSheet();
    ASSERT_TRUE(sheet);
    // The picture may be drawn larger than the table's units. Equal ratios in width and height
    // mean one scale fits both, so the rectangles still match the drawing.
    EXPECT_EQ(sheet->pictureWidth / table["sheetContentWidth"].toNumber(), sheet->pictureHeight / table["sheetContentHeight"].toNumber())
        << "the picture has the table's proportions";
    EXPECT_GE(sheet->pictureWidth, 1024);
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE(k);
        // Frames count from 1 here and in the table, so k serves as the index for both.
        v->ghost->setFrame(k);
        const auto* f = v->ghost->currentFrame();
        ASSERT_TRUE(f);
        const Value want = table["frames"][k];
        EXPECT_EQ(f->x, want["x"].toNumber());
        EXPECT_EQ(f->y, want["y"].toNumber());
        EXPECT_EQ(f->width, want["width"].toNumber());
        EXPECT_EQ(f->height, want["height"].toNumber());
        EXPECT_EQ(f->sourceY, want["sourceY"].toNumber());
        // The trimmed rectangles differ from frame to frame, but the cell they are placed in stays
        // 310 by 340, which keeps the ghost from jumping as it plays.
        EXPECT_EQ(f->cellWidth(), 310);
        EXPECT_EQ(f->cellHeight(), 340);
    }
    // The art tool's own table for the picture holds the same rectangles.
    std::ifstream in(std::string(HW_SOURCE_ASSETS) + "/art/menus/death/ghosty.json");
    // A file that cannot be opened gives an empty text, and the decoding below then fails the
    // test.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Value drawn;
    ASSERT_TRUE(platform::jsonDecode(text, drawn));
    // Compares all eight fields, including sourceX, sourceWidth and sourceHeight, which the checks
    // on the loaded sheet do not read directly.
    for (int k = 1; k <= 8; ++k)
        for (const char* key : {"x", "y", "width", "height", "sourceX", "sourceY", "sourceWidth", "sourceHeight"})
            EXPECT_EQ(drawn["sheet"]["frames"][k][key].toNumber(), table["frames"][k][key].toNumber()) << k << " " << key;
}

TEST_F(DeathTest, ThePlayerShortOfCharmsGoesToTheCharmStoreAndComesBackToTheOfferWithoutASecondDeath) {
    // With no potion the offer asks for charms, and 3 do not cover the price of 15, so the offer
    // shows buyCharms.
    user()->data.set("lifePotions", 0);
    user()->data.set("charms", 3);
    auto egg = eggIn(1);
    auto v = enterDeath(egg);
    ASSERT_TRUE(v);
    v->openOffer();
    press(v->offer, "buyCharms");
    run(1500);
    EXPECT_EQ(currentName(), "vMrZaruStore");
    // No floor sells charms: on the desktop the store says how they are earned; back closes that
    // note first and the store stays.
    EXPECT_TRUE(popups::getActivePopup()) << "the note on earning charms";
    backKey();
    run(600);
    EXPECT_FALSE(popups::getActivePopup());
    EXPECT_EQ(currentName(), "vMrZaruStore");
    // Charms got meanwhile, then back.
    user()->data.set("charms", 40);
    backKey();
    run(1500);
    // The store hands back a death view with the same egg and the returning mark. That mark is
    // what keeps the death from being recorded again.
    auto back = std::dynamic_pointer_cast<vDeadEgg>(app->getCurrentView());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->returning);
    EXPECT_EQ(back->egg, egg);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(egg->getCount("death"), 1);
    ASSERT_TRUE(back->offer) << "the offer opens again";
    // Buying takes two taps: the first opens the price button, the second, on the opened button,
    // pays.
    press(back->offer, "closedCharms");
    press(back->offer, "openCharms");
    run(300);
    EXPECT_EQ(currentName(), "vNursery");
    // 40 charms less the price of 15.
    EXPECT_EQ(user()->data["charms"].toNumber(), 25);
    EXPECT_TRUE(listHas(user()->data["eggs"], Value(egg->_id)));
}

// The analytics the native library receives.
struct AnalyticsRecorder final : util::matLibrary {
    // Events in the order they were sent, with their records, for the test to search.
    std::vector<std::pair<std::string, Value>> sent;
    void initializeAnalytics(const std::string&) override {}
    void logEvent(const std::string& name, const Value& record) override { sent.emplace_back(name, record); }
    double checkRemainingDiskSpace() override { return 42; }
};

TEST_F(DeathTest, TheCauseIsTheKillingRequestsFailureOrForAnyOtherDeathAMediumOrHighOnesFeralText) {
    // For a death without a risky request the view picks one of these eight, so any of them is
    // accepted as long as picture and text belong together.
    const std::vector<std::string> anyMediumOrHigh = {"failure_rollercoaster", "failure_campout", "failure_treeclimb",
                                                      "failure_pogostick",     "failure_skydive", "failure_volcano",
                                                      "failure_sharkswim",     "failure_spacewalk"};
    struct Case {
        const char* request;
        std::vector<std::string> pictures;  // one of them shows
        const char* textEnd;
        bool risky;  // as analytics reports it
    };
    const Case cases[] = {
        {"skydive", {"failure_skydive"}, "_FAILURE", true},
        {"skateboard", {"failure_skateboard"}, "_FAILURE", true},
        {"feral", anyMediumOrHigh, "_FAILURE_FERAL", false},
        // The nursery passes the egg's last request, whatever it was: a food is no risky request.
        {"fdtangelo", anyMediumOrHigh, "_FAILURE_FERAL", false},
    };
    auto recorder = std::make_shared<AnalyticsRecorder>();
    app->matLibrary = recorder;
    // Raised by hand together with the recorder, and lowered again at the end of the test before
    // the recorder is taken out.
    app->_anstarted = true;
    double basket = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        auto egg = eggIn(++basket);
        // From the care scene: the session's egg and the request's name only.
        app->session.set("egg", Value(egg));
        // Emptied for each case, so the count below covers this one death.
        recorder->sent.clear();
        // No egg is passed, unlike in enterDeath: the view has to take it from the session, which
        // the check on v->egg confirms.
        app->gotoView("views.vDeadEgg", tbl({{"eggRequest", c.request}}));
        run(200);
        auto v = std::dynamic_pointer_cast<vDeadEgg>(app->getCurrentView());
        ASSERT_TRUE(v);
        EXPECT_EQ(v->egg, egg);
        // The whole drawn tree as JSON text. Texts are searched in their encoded form further
        // down, so quotes and other escaped characters still match.
        const std::string tree = platform::jsonEncode(platform::display::describeTree(*v->group()));
        // The picture and the text of the same request.
        bool shown = false;
        for (const auto& p : c.pictures) {
            // Builds the text key from the picture's name: failure_skydive becomes skydive, then
            // SKYDIVE, and the key is RISKYREQUEST_SKYDIVE_FAILURE.
            std::string name = p.substr(std::string("failure_").size());
            std::transform(name.begin(), name.end(), name.begin(), ::toupper);
            const std::string text = L("RISKYREQUEST_" + name + c.textEnd);
            // rfind from position 0 gives 0 when the text begins with the prefix. That would mean
            // the key itself came back in place of a translation.
            EXPECT_NE(text.rfind("RISKYREQUEST_", 0), 0u) << "English for " << name;
            // Picture and text must both be found for the same name; the picture of one cause with
            // the text of another does not count.
            shown = shown || (tree.find("art/menus/preference/" + p + ".png") != std::string::npos &&
                              tree.find(platform::jsonEncode(Value(text))) != std::string::npos);
        }
        EXPECT_TRUE(shown);
        int reported = 0;
        for (const auto& [name, record] : recorder->sent) {
            // Other events may be sent while the view opens, so those without "dead egg" in their
            // name are passed over.
            if (name.find("dead egg") == std::string::npos) continue;
            ++reported;
            EXPECT_EQ(record["riskyRequest"], Value(c.risky));
            EXPECT_EQ(record["feral"], Value(!c.risky));
        }
        EXPECT_EQ(reported, 1);
    }
    app->_anstarted = false;
    app->matLibrary = nullptr;
}

TEST_F(DeathTest, ARevivePaysByHouseThenPotionThenCharmsAndTheReloadShowsTheEggBackWithFreshStats) {
    struct Case {
        const char* what;
        const char* houseType;
        double potions, charms;
        death::Payment payment;
        bool revived;
        double potionsAfter, charmsAfter;
    };
    // The rows follow the order in which payment is chosen. The haunted house leaves the potion at
    // 1, a potion goes from 2 to 1 and spares the 5 charms, 20 charms less 15 leave 5, and 10
    // charms stay untouched because they do not reach 15.
    const Case cases[] = {
        {"haunted house, potions held", "haunted", 1, 0, death::Payment::Haunted, true, 1, 0},
        {"two potions", "standard", 2, 5, death::Payment::Potion, true, 1, 5},
        {"charms that cover the price", "standard", 0, 20, death::Payment::Charms, true, 0, 5},
        {"charms that fall short", "standard", 0, 10, death::Payment::Charms, false, 0, 10},
    };
    double basket = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user()->data.set("houseType", c.houseType);
        user()->data.set("lifePotions", c.potions);
        user()->data.set("charms", c.charms);
        auto egg = eggIn(++basket);
        // Emptied first, so that values above 0 after the reload can come from the revival alone
        // and not from the new egg.
        egg->data.set("hp", 0);
        egg->data.set("food", 0);
        const std::string id = egg->_id;
        auto v = enterDeath(egg);
        ASSERT_TRUE(v);
        // The offer is worked out from the player's present house, potions and charms, so these
        // are set before it is asked for.
        const auto offer = death::reviveOffer();
        ASSERT_TRUE(offer);
        EXPECT_EQ(offer->payment, c.payment);
        v->openOffer();
        if (c.payment == death::Payment::Charms) {
            EXPECT_EQ(offer->price, 15);
            if (c.revived) {
                press(v->offer, "closedCharms");
                press(v->offer, "openCharms");
            } else {
                // Too few charms: the buy-charms button stands where the price was.
                ASSERT_TRUE(v->offer);
                EXPECT_TRUE(v->offer->button("buyCharms")->isVisible());
                press(v->offer, "openCharms");  // hidden: nothing happens
                // Calls accept directly, past the hidden button. The purse has to be checked there
                // as well: decided stays false and the player can still choose.
                v->accept(*offer);
                EXPECT_FALSE(v->decided);
            }
        } else {
            press(v->offer, "ok");
        }
        run(300);
        if (c.revived) {
            EXPECT_EQ(currentName(), "vNursery");
        }
        closePopups();

        restart();
        const Value rec = savedEgg(id);
        ASSERT_TRUE(rec.isTable());
        // The egg is either among the player's eggs or among the dead, so both checks hang on the
        // same flag with opposite signs.
        EXPECT_EQ(listHas(user()->data["eggs"], Value(id)), c.revived);
        EXPECT_EQ(died()[id].isTable(), !c.revived);
        EXPECT_EQ(user()->data["lifePotions"].toNumber(), c.potionsAfter);
        EXPECT_EQ(user()->data["charms"].toNumber(), c.charmsAfter);
        if (c.revived) {
            EXPECT_EQ(rec["status"].toString(), "idle");
            EXPECT_GT(rec["hp"].toNumber(), 0);
            EXPECT_GT(rec["food"].toNumber(), 0);
            // Baskets count up with the cases, so case 3 has to find its egg in slot 3 after the
            // reload.
            EXPECT_EQ(rec["slot"].toNumber(), basket) << "it keeps its basket";
        }
        if (!c.revived) {
            // Nothing taken: the player may still decline, which leaves the egg among the dead.
            EXPECT_EQ(rec["status"].toString(), "dead");
        }
    }
}

TEST_F(DeathTest, DecliningKeepsAnOrdinaryBasketAndGivesBackARentedOrReferralOne) {
    struct Case {
        const char* what;
        const char* list;  // where slot 2 also stands
        std::vector<double> baskets, rented, referral, golden;
    };
    const Case cases[] = {
        {"ordinary", "", {1, 2, 3, 4, 5, 6}, {}, {}, {}},
        {"rented", "rentedBaskets", {1, 3, 4, 5, 6}, {}, {}, {}},
        {"referral", "referralBaskets", {1, 3, 4, 5, 6}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case, because declining in the rented and referral cases takes basket
        // 2 out of these lists.
        user()->data.set("baskets", platform::arr({1, 2, 3, 4, 5, 6}));
        user()->data.set("rentedBaskets", platform::arr({}));
        user()->data.set("referralBaskets", platform::arr({}));
        user()->data.set("goldenBaskets", platform::arr({}));
        // Basket 2 stands here twice, and the expected list is empty: giving back a referral
        // basket removes every entry for it, not just the first.
        if (std::string(c.list) == "referralBaskets") user()->data.set("goldenBaskets", platform::arr({2, 2}));
        // The ordinary case has an empty name, whose first character is the terminating zero, so
        // no extra list is filled.
        if (*c.list) user()->data.set(c.list, platform::arr({2}));
        auto egg = eggIn(2);
        const std::string id = egg->_id;
        auto v = enterDeath(egg);
        ASSERT_TRUE(v);
        v->openOffer();  // a new player's life potion: the free offer
        press(v->offer, "cancel");
        run(300);
        EXPECT_EQ(currentName(), "vNursery");

        restart();
        EXPECT_EQ(numbers(user()->data["baskets"]), c.baskets);
        EXPECT_EQ(numbers(user()->data["rentedBaskets"]), c.rented);
        EXPECT_EQ(numbers(user()->data["referralBaskets"]), c.referral);
        EXPECT_EQ(numbers(user()->data["goldenBaskets"]), c.golden);
        EXPECT_FALSE(listHas(user()->data["eggs"], Value(id)));
        ASSERT_TRUE(died()[id].isTable());
        EXPECT_EQ(died()[id]["status"].toString(), "dead");
        EXPECT_EQ(user()->data["lifePotions"].toNumber(), 1) << "declining uses no potion";
        // Removes this case's dead egg, so that the next case starts with an empty graveyard.
        died().set(id, Value());
    }
}

TEST_F(DeathTest, TheBackKeyOpensTheOfferInsteadOfLeavingAndThenDeclinesIt) {
    auto egg = eggIn(1);
    auto v = enterDeath(egg);
    ASSERT_TRUE(v);
    backKey();
    // Long enough for the offer to finish opening, so that the next back key counts as an answer
    // to it. The test after this one covers keys that come too soon.
    run(600);
    EXPECT_EQ(currentName(), "vDeadEgg") << "not back to the scene of the egg just lost";
    EXPECT_TRUE(popups::getActivePopup());
    backKey();  // on the open offer: its cancel
    run(800);
    EXPECT_EQ(currentName(), "vNursery");
    EXPECT_TRUE(died()[egg->_id].isTable());
}

// Two quick back keys on the death card: the first opens the offer, the second (in the same frame,
// or while the offer still comes in) answers nothing on a choice the player has not seen. The
// potion stays, the offer stands, and a back key on the shown offer still declines it.
TEST_F(DeathTest, ASecondQuickBackKeyDoesNotDeclineTheOfferStillComingIn) {
    // Each gap is shorter than the time the offer needs to come in.
    const struct {
        const char* when;
        double gapMs;
    } cases[] = {{"in the same frame", 0}, {"a frame later", 16}, {"while it fades in", 120}};
    double basket = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        auto egg = eggIn(basket++);
        ASSERT_TRUE(enterDeath(egg));
        backKey();
        // Skipped for a gap of 0, so both keys arrive without a frame between them.
        if (c.gapMs > 0) run(c.gapMs);
        ASSERT_TRUE(popups::getActivePopup()) << "the first key opened the offer";
        // A precondition of the case: everEnabled turns true once the offer has taken input. If
        // the offer came in faster than the gap, the test would stop here and not pass without
        // testing anything.
        ASSERT_FALSE(popups::frontPopup()->everEnabled) << "still coming in";
        backKey();
        // Gives the offer time to finish coming in, and gives a wrongly accepted second key time
        // to lead to the nursery, where the next check would see it.
        run(1500);
        EXPECT_EQ(currentName(), "vDeadEgg") << "the egg is not left to the graveyard";
        auto offer = popups::frontPopup();
        ASSERT_TRUE(offer) << "the offer stands";
        EXPECT_TRUE(offer->everEnabled);
        EXPECT_EQ(user()->data["lifePotions"].toNumber(), 1) << "the free revive still offered";
        EXPECT_TRUE(offer->button("ok"));
        backKey();  // seen now: its cancel
        run(800);
        EXPECT_EQ(currentName(), "vNursery");
        EXPECT_EQ(died()[egg->_id]["status"].toString(), "dead");
        // The case ends with a dead egg on record; it is removed before the next one is made.
        died().set(egg->_id, Value());
    }
}

TEST_F(DeathTest, WithoutTheReviveProductNothingIsOfferedAndTheEggIsLeftToTheGraveyard) {
    auto egg = eggIn(1);
    auto v = enterDeath(egg);
    ASSERT_TRUE(v);
    ASSERT_TRUE(death::productCharms(death::kReviveProduct));  // the store table loaded
    Value row = comps::dbmanager::instance()->getRecord(death::kReviveProduct, "store");
    // This is the store's own record and not a copy, so a change to it is seen by the game's price
    // lookup.
    ASSERT_TRUE(row.isTable());
    const Value charms = row["charms"];
    row.set("charms", Value());
    // The back key would normally open the offer. With no price to show, it leads to the decline
    // and its change of view.
    backKey();
    run(400);
    EXPECT_FALSE(popups::getActivePopup());
    EXPECT_TRUE(log.has("unable to find product PZ_PID_Revive"));
    // Not held on the screen for ever: the egg is left to the graveyard and the nursery follows.
    EXPECT_EQ(currentName(), "vNursery");
    EXPECT_TRUE(died()[egg->_id].isTable());
    EXPECT_EQ(user()->data["lifePotions"].toNumber(), 1);
    // The price goes back into the shared record, for whatever reads the store after this test.
    row.set("charms", charms);
}

TEST_F(DeathTest, ARevivedSharedEggStaysSharedWithItsHolderOrBecomesThePlayersOwn) {
    // The player counts as the holder of a shared egg when currentOwner equals this name, so "me"
    // and "partner" take the two different ways below.
    user()->data["nestara"].set("userName", "me");
    for (const char* owner : {"me", "partner"}) {
        SCOPED_TRACE(owner);
        auto egg = eggIn(std::string(owner) == "me" ? 1 : 2, "Tandem");
        for (auto& [k, v] : std::vector<std::pair<const char*, Value>>{
                 {"isMultiplayer", true}, {"currentOwner", owner}, {"MultiplayerId", 9}, {"MultiplayerCreator", "friend"}, {"shinyCreature", true}})
            egg->data.set(k, v);
        auto v = enterDeath(egg);
        ASSERT_TRUE(v);
        v->openOffer();
        press(v->offer, "ok");
        run(300);
        EXPECT_EQ(currentName(), "vNursery");
        const Value feed = egg->data["MultiEggFeed"];
        if (std::string(owner) == "me") {
            EXPECT_TRUE(egg->data["isMultiplayer"].truthy());
            ASSERT_GT(feed.length(), 0u);
            // Lists count from 1, so the index equal to the length is the newest entry in the
            // feed.
            EXPECT_EQ(feed[static_cast<int>(feed.length())]["activityId"].toNumber(), 12) << "resurrected";
            EXPECT_FALSE(popups::getActivePopup());
        } else {
            // An egg held by the partner is cut loose: the shared marks are cleared, its feed is
            // emptied, it loses its shine, and a popup tells the player.
            EXPECT_FALSE(egg->data["isMultiplayer"].truthy());
            EXPECT_TRUE(egg->data["ressurectedMultiplayer"].truthy());
            EXPECT_FALSE(egg->data["shinyCreature"].truthy());
            EXPECT_EQ(egg->data["MultiplayerId"].toNumber(), 0);
            EXPECT_EQ(feed.length(), 0u);
            EXPECT_TRUE(popups::getActivePopup()) << "All Yours!";
            closePopups();
        }
        // The revival used the one potion; it is given back so that the second owner's case is
        // also offered a potion and has an "ok" button.
        user()->data.set("lifePotions", 1);
    }
}

TEST_F(DeathTest, ASharedEggIsSettledWithTheOnlineWorldAndFailuresLandInTheRetryLists) {
    user()->data["nestara"].set("userName", "me");
    struct Case {
        const char* what;
        const char* owner;
        int update, del;  // answers
        std::vector<std::string> sent;
        size_t updatesQueued, deletesQueued;
        const char* status;
    };
    // An answer of -2 puts the request in its retry list. For the delete, -605 and -606 count as
    // settled and leave nothing to retry. The holder sends an update and a delete and the egg ends
    // as buried; for an egg the partner holds, just the delete is sent and the egg stays dead.
    const Case cases[] = {
        {"held, both fail", "me", -2, -2, {"updatemultiplayeregg", "deletemultiplayeregg"}, 1, 1, "buried"},
        {"held, both done", "me", 0, -606, {"updatemultiplayeregg", "deletemultiplayeregg"}, 0, 0, "buried"},
        {"held, users still listed", "me", -2, -605, {"updatemultiplayeregg", "deletemultiplayeregg"}, 1, 0, "buried"},
        {"partner holds it, delete fails", "partner", 0, -2, {"deletemultiplayeregg"}, 0, 1, "dead"},
    };
    double basket = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user()->data.set("MultiEggUpdateList", platform::arr({}));
        user()->data.set("MultiEggDeleteList", platform::arr({}));
        std::vector<std::string> sent;
        // Answers at once, so sent and the retry lists can be read right after declineEgg. It
        // refers to this round's c and sent, and the next round replaces it before any further
        // request.
        testonline::answer([&](const char* kind, const Value&) -> Value {
            sent.push_back(kind);
            return tbl({{"resultcode", std::string(kind) == "updatemultiplayeregg" ? c.update : c.del}});
        });
        auto egg = eggIn(++basket);
        for (auto& [k, v] : std::vector<std::pair<const char*, Value>>{{"isMultiplayer", true},
                                                                      {"currentOwner", c.owner},
                                                                      {"MultiplayerId", 77},
                                                                      {"MultiplayerCreator", "friend"},
                                                                      {"shinyCreature", true}})
            egg->data.set(k, v);
        auto v = enterDeath(egg);
        ASSERT_TRUE(v);
        // Declines without opening the offer, since this test is about the requests and not the
        // buttons.
        v->declineEgg();
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(user()->data["MultiEggUpdateList"].length(), c.updatesQueued);
        EXPECT_EQ(user()->data["MultiEggDeleteList"].length(), c.deletesQueued);
        EXPECT_EQ(egg->getStatus(), c.status);
        EXPECT_FALSE(egg->data["shinyCreature"].truthy());
        if (c.deletesQueued) {
            // The queued entry carries the egg's MultiplayerId, so the delete can be sent again
            // later without the egg.
            EXPECT_EQ(user()->data["MultiEggDeleteList"][1]["CEID"].toNumber(), 77);
        }
        if (std::string(c.owner) == "partner") {
            EXPECT_FALSE(egg->data["isMultiplayer"].truthy()) << "the player's own now";
        }
        run(300);
    }

    // Without the native library every request is refused 2 s later: both end in the lists.
    testonline::answer(nullptr);
    user()->data.set("MultiEggUpdateList", platform::arr({}));
    user()->data.set("MultiEggDeleteList", platform::arr({}));
    auto egg = eggIn(++basket);
    egg->data.set("isMultiplayer", true);
    egg->data.set("currentOwner", "me");
    egg->data.set("MultiplayerId", 78);
    egg->data.set("MultiplayerCreator", "friend");
    auto v = enterDeath(egg);
    ASSERT_TRUE(v);
    v->declineEgg();
    // Covers two refusals one after the other, 2 s each, with 500 ms to spare.
    run(4500);
    EXPECT_EQ(user()->data["MultiEggUpdateList"].length(), 1u);
    EXPECT_EQ(user()->data["MultiEggDeleteList"].length(), 1u);
    restart();
    EXPECT_EQ(user()->data["MultiEggDeleteList"].length(), 1u) << "the retry reaches the saved game";
}

// ---- Graveyard ----

struct GraveyardTest : DeathTest {
    // An egg that died in basket `basket` and was left to the graveyard.
    std::shared_ptr<modelEgg> lostEgg(double basket, const char* name) {
        auto egg = eggIn(basket, name);
        // Takes the same steps as the death screen without showing it. The record has to come
        // first, as declining settles an egg that is already dead. The basket is free afterwards,
        // so tests can put another egg in it.
        death::recordDeath(egg);
        death::decline(egg);
        return egg;
    }
    // Buys as a player does: one tap opens the closed button, a second on the opened one confirms.
    // The state is checked between them, so a button that did not open fails there and not later
    // as a missing purchase.
    static void buy(const std::shared_ptr<comps::charmButton>& b) {
        ASSERT_TRUE(b);
        tapOn(*b->btnClosed);
        run(300);
        ASSERT_EQ(b->state, "open");
        tapOn(*b->btnOpen);
        run(300);
    }
};

TEST_F(GraveyardTest, NoDeadEggOrNoProductMeansNoResurrectControl) {
    EXPECT_FALSE(death::graveyardHasEggs());
    auto v = enterGraveyard();
    ASSERT_TRUE(v);
    // With no graves neither control appears: the resurrect button needs an egg, and the notice
    // about full baskets is of no use without one.
    EXPECT_TRUE(v->graves.empty());
    EXPECT_FALSE(v->resurrectButton);
    EXPECT_FALSE(v->noBaskets);

    // An egg lies here, but the store lost the product: still nothing to buy.
    lostEgg(1, "Bramble");
    ASSERT_TRUE(death::productCharms(death::kResurrectProduct));  // the store table loaded
    Value row = comps::dbmanager::instance()->getRecord(death::kResurrectProduct, "store");
    ASSERT_TRUE(row.isTable());
    const Value charms = row["charms"];
    row.set("charms", Value());
    v = enterGraveyard();
    ASSERT_TRUE(v);
    // The grave is still shown; a missing price takes away the purchase alone.
    EXPECT_EQ(v->graves.size(), 1u);
    EXPECT_FALSE(v->resurrectButton);
    EXPECT_TRUE(log.has("unable to find product"));
    row.set("charms", charms);
}

TEST_F(GraveyardTest, ResurrectionGoesToTheFirstOpenBasketForItsPriceAndIsSavedWithThePayment) {
    // The egg is lost from basket 3, then A and B fill 1 and 2. That leaves 3 as the one open
    // basket.
    user()->data.set("baskets", platform::arr({1, 2, 3}));
    auto lost = lostEgg(3, "Bramble");
    const std::string id = lost->_id;
    eggIn(1, "A");
    eggIn(2, "B");
    user()->data.set("charms", 30);
    auto v = enterGraveyard();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->openBaskets, std::vector<double>{3});
    ASSERT_EQ(v->graves.size(), 1u);
    ASSERT_TRUE(v->currentEgg);
    EXPECT_EQ(v->nameText->text(), v->graves[0].egg->getName());
    const Value epitaph = died()[id]["epitaph"];
    // The first visit writes the number of the epitaph into the dead egg's record, and epitaphKey
    // turns it into the key of its text; an empty key would mean no valid number was stored.
    EXPECT_FALSE(death::epitaphKey(epitaph).empty()) << "drawn on the first visit";
    buy(v->resurrectButton);
    run(1500);
    EXPECT_EQ(currentName(), "vNursery");

    restart();
    // 30 charms less the price of 25. Read after the restart, so payment and egg are shown to have
    // been saved together.
    EXPECT_EQ(user()->data["charms"].toNumber(), 5);
    EXPECT_TRUE(listHas(user()->data["eggs"], Value(id)));
    // Looks at the whole table and not just this id: resurrecting must not leave an empty record
    // behind.
    EXPECT_TRUE(died().table()->empty());
    const Value rec = savedEgg(id);
    EXPECT_EQ(rec["slot"].toNumber(), 3);
    EXPECT_EQ(rec["status"].toString(), "idle");
    EXPECT_TRUE(rec["epitaph"].isNil());
    EXPECT_TRUE(app->manager->eggs.count(id)) << "loaded with the player's eggs";
}

TEST_F(GraveyardTest, AnEpitaphStaysTheSameOnLaterVisitsAndShowsTheDayOfDeath) {
    auto lost = lostEgg(1, "Nutmeg");
    const std::string id = lost->_id;
    ASSERT_TRUE(enterGraveyard());
    // Kept as a value from the first game, to compare with the record read after leaving the
    // graveyard and starting again.
    const Value first = died()[id]["epitaph"];
    ASSERT_FALSE(death::epitaphKey(first).empty());
    app->gotoView("views.vNhood");
    run(200);
    restart();
    auto v = enterGraveyard();
    ASSERT_TRUE(v);
    EXPECT_EQ(died()[id]["epitaph"], first);

    // An epitaph with the date names the day of death, not the day of the visit.
    died()[id].set("epitaph", 11);  // "Best before %s."
    // Written straight into the record. The expected text comes from the game's own date function
    // for the same timestamp, so the check holds in any time zone.
    died()[id].set("timeOfDeath", 1700000000);
    v = enterGraveyard();
    ASSERT_TRUE(v);
    const std::string dated = app->getLocalizedDate(tbl({{"timestamp", 1700000000}}));
    EXPECT_NE(v->epitaphText->text().find(dated), std::string::npos) << v->epitaphText->text();
    EXPECT_EQ(death::epitaphKey(Value(11)), "DEATH_GRAVEYARD_EPITAPH_EXPIRE");
    EXPECT_EQ(death::epitaphKey(Value(1)), "DEATH_GRAVEYARD_EPITAPH_RIP");
    // Valid numbers are whole and run from 1 to 12. 0 and 13 lie just outside, 2.5 is not whole,
    // and "3" is text and is not converted; all four give an empty key.
    for (const Value& bad : {Value(0), Value(13), Value(2.5), Value("3")}) EXPECT_EQ(death::epitaphKey(bad), "");
}

// The confirm button rises 25 points when the first tap opens it: every epitaph, in the
// languages whose texts run longest, stays clear of it and under the name.
TEST_F(GraveyardTest, TheOpenConfirmButtonLeavesEveryEpitaphReadable) {
    auto lost = lostEgg(1, "Nutmeg");
    // More than the price, so the button is the one that opens and not the red one for a short
    // purse.
    user()->data.set("charms", 100);
    for (const char* lang : {"en", "de", "fr", "pt"}) {
        util::l10n::setLanguage(lang);
        for (int k = 1; k <= 12; ++k) {
            SCOPED_TRACE(std::string(lang) + " epitaph " + std::to_string(k));
            // Written before the view is entered, because an epitaph already in the record is kept
            // and shown in place of a new draw.
            died()[lost->_id].set("epitaph", k);
            auto v = enterGraveyard();
            ASSERT_TRUE(v && v->resurrectButton && v->epitaphText && v->nameText);
            tapOn(*v->resurrectButton->btnClosed);
            run(300);
            ASSERT_EQ(v->resurrectButton->state, "open");
            const auto text = v->epitaphText->contentBounds(), open = v->resurrectButton->btnOpen->contentBounds();
            const auto name = v->nameText->contentBounds();
            EXPECT_FALSE(v->epitaphText->text().empty());
            // y grows downwards, so yMax is the lower edge of the text and yMin the upper edge of
            // the button. The text must end above the opened button and start below the name.
            EXPECT_LT(text.yMax, open.yMin) << v->epitaphText->text();
            EXPECT_GT(text.yMin, name.yMax) << v->epitaphText->text();
        }
    }
    // The language is a global setting, so it is put back before other tests read texts.
    util::l10n::setLanguage("en");
}

TEST_F(GraveyardTest, AResurrectedSharedEggIsDeletedOnlineAndAFailedDeleteWaitsForTheRetry) {
    user()->data["nestara"].set("userName", "me");
    user()->data.set("charms", 25);
    std::vector<std::string> sent;
    auto egg = eggIn(1, "Tandem");
    egg->data.set("isMultiplayer", true);
    egg->data.set("currentOwner", "me");
    egg->data.set("MultiplayerId", 5);
    egg->data.set("MultiplayerCreator", "friend");
    death::recordDeath(egg);
    // While the egg is being buried the update succeeds and the delete counts as settled, so this
    // preparation leaves no retry behind.
    testonline::answer([&](const char* kind, const Value&) -> Value {
        return tbl({{"resultcode", std::string(kind) == "updatemultiplayeregg" ? 0 : -606}});
    });
    death::decline(egg);  // the holder buries it: still a shared record in the graveyard
    ASSERT_EQ(died()[egg->_id]["status"].toString(), "buried");
    ASSERT_TRUE(died()[egg->_id]["isMultiplayer"].truthy());
    // Set after the decline, because declining a shared egg takes its shine away.
    egg->data.set("shinyCreature", true);
    user()->data.set("MultiEggDeleteList", platform::arr({}));
    // From here on the requests are recorded and fail, so sent holds those of the resurrection and
    // what follows, and not those of the burial.
    testonline::answer([&](const char* kind, const Value&) -> Value {
        sent.push_back(kind);
        return tbl({{"resultcode", -2}});
    });
    auto v = enterGraveyard();
    ASSERT_TRUE(v && v->resurrectButton);
    std::vector<std::string> notices;
    // Collects the title of each popup message as it is opened. The function refers to the local
    // list, so it is taken out again below before that list goes out of scope.
    util::frontPopups::openHook() = [&](const util::frontPopups::Message& m) { notices.push_back(m.title); };
    buy(v->resurrectButton);
    run(1500);
    util::frontPopups::openHook() = nullptr;
    EXPECT_EQ(currentName(), "vNursery");
    EXPECT_EQ(std::count(notices.begin(), notices.end(), "MP_REVERT_EGG_TITLE"), 1) << "the egg is all yours, said once";
    // One delete, not repeated; the nursery it lands in then refreshes the invitations and shared eggs.
    EXPECT_EQ(sent, (std::vector<std::string>{"deletemultiplayeregg", "getmultiplayerinvites", "getmultiplayeregglist"}));
    EXPECT_EQ(user()->data["MultiEggDeleteList"].length(), 1u);
    const Value rec = app->manager->session()["eggs"][egg->_id];
    EXPECT_FALSE(rec["isMultiplayer"].truthy());
    // Unlike a revival on the death screen of an egg the partner holds, which clears the shine,
    // this keeps it.
    EXPECT_TRUE(rec["shinyCreature"].truthy()) << "the graveyard keeps the shine";
    EXPECT_EQ(user()->data["charms"].toNumber(), 0);
}

TEST_F(GraveyardTest, FullBasketsHauntedHouseAndAShortPurse) {
    // All baskets full: the notice, no charm button.
    user()->data.set("baskets", platform::arr({1}));
    auto lost = lostEgg(1, "Bramble");
    auto keeper = eggIn(1, "Keeper");
    auto v = enterGraveyard();
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->resurrectButton);
    EXPECT_TRUE(v->noBaskets);

    // A basket free, a short purse: the red button, nothing taken.
    user()->data.set("baskets", platform::arr({1, 2}));
    user()->data.set("charms", 10);
    v = enterGraveyard();
    ASSERT_TRUE(v && v->resurrectButton);
    EXPECT_EQ(v->resurrectButton->state, "red");
    // Asks for the resurrection directly, with basket 2 and a price of 25. It is refused because
    // 10 charms do not cover it, so the rule does not depend on the button's state.
    EXPECT_FALSE(death::resurrect(v->graves[0].egg, 2, 25, false));
    EXPECT_EQ(user()->data["charms"].toNumber(), 10);
    EXPECT_TRUE(died()[lost->_id].isTable());

    // The haunted house: price 0, nothing taken.
    user()->data.set("houseType", "haunted");
    user()->data.set("charms", 0);
    v = enterGraveyard();
    ASSERT_TRUE(v && v->resurrectButton);
    // The -1 stands for no price at all, so the check tells a price of 0 from a missing one.
    EXPECT_EQ(v->price.value_or(-1), 0);
    buy(v->resurrectButton);
    run(1500);
    EXPECT_EQ(currentName(), "vNursery");
    EXPECT_EQ(user()->data["charms"].toNumber(), 0);
    EXPECT_FALSE(died()[lost->_id].isTable());
}

TEST_F(GraveyardTest, DraggingTheRowHidesThePanelAndTheCharmPanelAndLettingGoBringsThemBack) {
    lostEgg(1, "Bramble");
    lostEgg(2, "Nutmeg");
    auto v = enterGraveyard();
    ASSERT_TRUE(v && v->panel && app->coind);
    // The panel's resting height, read before the touch so that it can be compared after the
    // finger lifts.
    const double rest = v->panel->y();
    auto& in = platform::display::input();
    // On the egg in front.
    auto b = v->currentEgg->ui->contentBounds();
    const double y = (b.yMin + b.yMax) / 2;
    in.touch(platform::display::TouchPhase::Began, 480, y, 3);
    // Moves the finger from 480 to 300 in 18 steps of 10 with 34 ms between them, so the view sees
    // a drag spread over frames and not a single jump.
    for (double x = 470; x >= 300; x -= 10) {
        in.touch(platform::display::TouchPhase::Moved, x, y, 3);
        run(34);
    }
    run(300);
    // The finger is still down here: the panel has to stay away for as long as the row is held,
    // not just while it moves.
    EXPECT_TRUE(v->panelDown);
    EXPECT_GT(v->panel->y(), rest + 100) << "below the screen";
    EXPECT_FALSE(app->coind->bankvis);
    in.touch(platform::display::TouchPhase::Ended, 300, y, 3);
    // Time for the row to come to rest and for the panel to slide back; the small tolerance below
    // allows for rounding at the end of the movement.
    run(1500);
    EXPECT_FALSE(v->panelDown);
    EXPECT_NEAR(v->panel->y(), rest, 0.5);
    EXPECT_TRUE(app->coind->bankvis);
}

TEST_F(GraveyardTest, TheBackyardFountainLeadsHereOnlyOnceAnEggWasLost) {
    app->gotoView("views.vBackyard");
    run(500);
    auto by = std::dynamic_pointer_cast<game::views::vBackyard>(app->getCurrentView());
    ASSERT_TRUE(by && by->fountain);
    by->fountain->trigger();
    run(800);
    EXPECT_EQ(currentName(), "vBackyard") << "a dry fountain only explains itself";

    lostEgg(1, "Bramble");
    // Goes somewhere else and back, so that the backyard is entered afresh now that an egg is
    // lost. The view is fetched again too, as the old pointer belongs to the earlier visit.
    app->gotoView("views.vNhood");
    run(200);
    app->gotoView("views.vBackyard");
    run(500);
    by = std::dynamic_pointer_cast<game::views::vBackyard>(app->getCurrentView());
    ASSERT_TRUE(by && by->fountain);
    by->fountain->trigger();
    run(1500);
    EXPECT_EQ(currentName(), "vGraveyard");
}

}  // namespace

namespace {

// Adds the platform's notification service to the death tests. It is installed once the game is up
// and shut down before the game is taken down.
struct DeathNotifications : DeathTest {
    void SetUp() override {
        DeathTest::SetUp();
        // The device's local notifications, as the program installs them.
        platform::ServicesOptions o;
        o.silentAudio = true;
        // Kept in the fixture's own documents folder, apart from any notifications file a played
        // game uses.
        o.notificationsFile = docs + "/notifications.json";
        platform::installServices(o);
    }
    void TearDown() override {
        platform::shutdownServices();
        DeathTest::TearDown();
    }
    // Gives the id of the new notification, or 0 without the service, which the test catches by
    // asserting on the ids. The delay is far longer than the time the test lets pass, so a
    // notification leaves the pending list by being cancelled and not by coming due.
    static int64_t schedule(const Value& custom) {
        auto* n = platform::notifications();
        platform::native::NotificationOptions o;
        o.alert = "Feed me";
        o.custom = custom;
        return n ? n->schedule(3600, o) : 0;
    }
    // The ids still waiting, in the service's order; empty if the service is not installed.
    static std::vector<int64_t> pendingIds() {
        std::vector<int64_t> ids;
        if (auto* n = platform::notifications())
            for (const auto& p : n->pending()) ids.push_back(p.id);
        return ids;
    }
};

// The death screen's death and the decline each reach the push service, which cancels the pending
// notifications the egg lists, and only those.
TEST_F(DeathNotifications, TheDeadEggsNotificationsGoAndOthersStay) {
    ASSERT_TRUE(platform::notifications());
    auto egg = eggIn(1);
    auto other = eggIn(2, "Bo");
    ASSERT_TRUE(egg && other);
    // The first two go to the dying egg and the third to the other one, which shows that the
    // cancelling follows the egg's list and does not clear everything.
    const int64_t a = schedule(Value()), b = schedule(Value()), kept = schedule(Value());
    ASSERT_TRUE(a && b && kept);
    egg->data.set("notifications", platform::arr({static_cast<double>(a), static_cast<double>(b)}));
    other->data.set("notifications", platform::arr({static_cast<double>(kept)}));
    app->gotoView("views.vDeadEgg", tbl({{"egg", Value(egg)}, {"eggRequest", "feral"}}));
    run(200);
    ASSERT_EQ(app->getCurrentViewName(), "vDeadEgg");
    EXPECT_EQ(pendingIds(), (std::vector<int64_t>{kept})) << "the death cancelled the egg's own";
    // The list is emptied with the cancelling, so the later decline does not go over ids that are
    // already gone.
    EXPECT_EQ(egg->data["notifications"].length(), 0u);

    // The death has already cancelled the first two, so the egg needs a new notification; without
    // it the decline would have nothing to cancel and the check below would pass anyway.
    const int64_t again = schedule(Value());
    egg->data.set("notifications", platform::arr({static_cast<double>(again)}));
    auto v = std::dynamic_pointer_cast<game::views::vDeadEgg>(app->getCurrentView());
    ASSERT_TRUE(v);
    v->declineEgg();
    run(900);
    EXPECT_EQ(pendingIds(), (std::vector<int64_t>{kept})) << "declined: " << again << " went too";
    // The other egg's own list must still name its notification, as well as the service still
    // holding it.
    EXPECT_EQ(other->data["notifications"].length(), 1u);
}

}  // namespace
