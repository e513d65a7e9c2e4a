// The shared-egg invitation list: what is listed, the basket chosen, one egg per tap, the accept
// request and the way to the nursery whatever its answer, and the offers that are refused.
#include "game/data/nestara.h"
#include "game/dialogs/app_fixture.h"

#include "game/comps/dialogs/dialogAcceptMultiplayer.h"
#include "game/online/sharedEggs.h"
#include "support/online_test_library.h"

using namespace testdialogs;
using comps::dialogAcceptMultiplayer;

namespace {

// Drives the invitation dialog inside the started game while a recorder stands in for the online
// service. SetUp installs a callback that logs each request's kind and body in requests and
// returns the code held in answer, so a test sets answer before it taps. offer and baskets build
// the tables that open hands to the dialog, and open returns the live dialog so that its rows can
// be tapped and inspected. The tests compare egg counts before and after a tap, so they hold
// whatever number of eggs the game starts with.
struct InviteTest : AppFixture {
    std::vector<std::pair<std::string, Value>> requests;
    int answer = 0;
    void SetUp() override {
        AppFixture::SetUp();
        // Stops timers that are already running, so that finding them active at the end of the
        // first test shows that the test started them.
        online::cancelMultiplayerUpdateTimers();
        testonline::answer([this](const char* kind, const Value& request) {
            requests.emplace_back(kind, request);
            // answer is read when a request arrives, so a test can change the result between
            // passes without installing the callback again.
            return tbl({{"resultcode", answer}});
        });
    }
    void TearDown() override {
        // The callback captures this fixture, so it is taken out before the fixture goes away.
        testonline::answer(nullptr);
        AppFixture::TearDown();
    }
    static Value offer(const char* ceid, const char* type = "galaxy", const char* status = "idle") {
        return tbl({{"UN", "rosa"},
                    {"CEID", ceid},
                    {"currentuser", "rosa"},
                    {"MultiEggFeed", platform::arr({})},
                    {"MultiEggData", tbl({{"name", std::string("Egg ") + ceid},
                                          {"eggtype", type},
                                          {"owners", platform::arr({"rosa"})},
                                          {"status", status},
                                          {"lastMultiplayerTransfer", 1700000000}})}});
    }
    // Baskets 1 and 3 are owned and free, 5 is free but not owned, and 2 is owned but already
    // holds data. The expected choice is 3, which is neither the highest index nor the last entry.
    static Value baskets() {
        return platform::arr({tbl({{"owns", true}, {"index", 1}}), tbl({{"owns", true}, {"index", 3}}),
                              tbl({{"owns", false}, {"index", 5}}),
                              tbl({{"owns", true}, {"index", 2}, {"data", tbl({{"name", "Pip"}})}})});
    }
    std::shared_ptr<dialogAcceptMultiplayer> open(Value eggs) {
        auto o = addons::addonDialog::openDialog(Value("dialogAcceptMultiplayer"), tbl({{"eggList", eggs}, {"baskets", baskets()}}));
        // The cast gives null if no dialog opened or it is of another type, which is why the tests
        // assert the result first.
        return std::dynamic_pointer_cast<dialogAcceptMultiplayer>(o.dialog);
    }
    size_t sharedEggs() const {
        size_t n = 0;
        // Skips empty entries and counts an egg only if its flag is exactly true.
        for (const auto& [id, e] : app->manager->eggs) n += e && e->data["isMultiplayer"] == Value(true) ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST_F(InviteTest, ATapTakesTheEggIntoTheLastFreeOwnedBasketAndEndsInTheNursery) {
    user()->sess("tutAll", "done");  // the shared-egg timers wait for the tutorial
    for (int code : {0, data::nestara::kResultFloodProtection}) {
        SCOPED_TRACE(code);
        answer = code;
        requests.clear();
        // Taken anew in each pass, because the egg made in the first pass stays with the manager.
        const size_t before = sharedEggs();
        // Each pass offers its own id: e1 is held after the first pass and would no longer be
        // listed in the second.
        auto d = open(platform::arr({Value("not a record"), offer(code == 0 ? "e1" : "e2")}));
        ASSERT_TRUE(d);
        ASSERT_EQ(d->rows.size(), 1u);  // the malformed offer is not listed
        auto rowUi = d->rows[0].ui;
        tapOn(*rowUi);
        tapOn(*rowUi);  // a second tap makes no second egg
        EXPECT_EQ(sharedEggs(), before + 1);
        EXPECT_EQ(app->session["basketid"], Value(3));
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].first, "acceptmultiplayerinvite");
        EXPECT_EQ(requests[0].second["CEID"], Value(code == 0 ? "e1" : "e2"));
        EXPECT_EQ(requests[0].second["accept"], Value("true"));
        run(2000);
        EXPECT_TRUE(d->destroyed());
        EXPECT_EQ(app->getCurrentViewName(), "vNursery");
        EXPECT_TRUE(online::multiplayerUpdateTimersActive());
        EXPECT_FALSE(app->isLoading());
        // Leaves the nursery, so that the second pass can't pass its view check on the view left
        // by the first.
        app->gotoView("views.vGame");
        run(500);
    }
    // The egg now held is not offered again.
    auto d = open(platform::arr({offer("e1"), offer("e3")}));
    ASSERT_EQ(d->rows.size(), 1u);
    EXPECT_EQ(d->rows[0].egg["CEID"], Value("e3"));
}

TEST_F(InviteTest, OffersThatCannotBePlayedAreRefusedWithNothingMadeOrSent) {
    struct Case {
        const char* name;
        Value offered;
    } cases[] = {
        {"the tutorial type", offer("t1", "tutorial")},
        {"a type without a body", offer("t2", "fire")},
        {"an unknown status", offer("t3", "galaxy", "dancing")},
        {"a malformed id", offer("bad id!", "galaxy")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = app->manager->eggs.size();
        auto d = open(platform::arr({c.offered}));
        ASSERT_TRUE(d);
        // An offer that is a proper record still gets a row, whatever is wrong inside it. The
        // refusal comes with the tap.
        ASSERT_EQ(d->rows.size(), 1u);
        tapOn(*d->rows[0].ui);
        run(500);
        EXPECT_EQ(app->manager->eggs.size(), before);
        // requests is not cleared between cases, so this also covers the cases before.
        EXPECT_TRUE(requests.empty());
        EXPECT_FALSE(d->destroyed());
        // The popup waits for the dialog, as every popup does.
        addons::addonDialog::closeDialog(Value(d->id));
        run(800);
        auto popup = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->args["title"]["text"], Value(L("adoptionErrorTitle")));
        // Dismisses the popup, so that the next case finds its own and not this one.
        tapOn(*popup->button("ok"));
        run(800);
    }
}

TEST_F(InviteTest, WithoutAFreeOwnedBasketNothingIsMade) {
    // Opened without the open helper, whose basket list has free owned ones. Here basket 1 is free
    // but not owned and basket 2 is owned but taken.
    auto o = addons::addonDialog::openDialog(
        Value("dialogAcceptMultiplayer"),
        tbl({{"eggList", platform::arr({offer("n1")})},
             {"baskets", platform::arr({tbl({{"owns", false}, {"index", 1}}),
                                        tbl({{"owns", true}, {"index", 2}, {"data", tbl({{"name", "Pip"}})}})})}}));
    auto d = std::dynamic_pointer_cast<dialogAcceptMultiplayer>(o.dialog);
    ASSERT_TRUE(d);
    const size_t before = app->manager->eggs.size();
    tapOn(*d->rows[0].ui);
    run(500);
    EXPECT_EQ(app->manager->eggs.size(), before);
    EXPECT_FALSE(d->destroyed());
    addons::addonDialog::closeDialog(Value(d->id));
    run(800);
    auto popup = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->args["title"]["text"], Value("NO OPEN BASKETS"));
    EXPECT_TRUE(requests.empty());
}
