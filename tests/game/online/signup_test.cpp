// The sign-up from the online world's hub, with the loopback server as the online world: the form
// filled, the train showing while the request is under way, the house list afterwards and the
// profile in the saved record; a cancel from the adoption pen ends in the nursery.
#include <gtest/gtest.h>

#include "game/comps/dialogs/dialogSocialRegistration.h"
#include "game/comps/loads/trainLoad.h"
#include "game/online/registration.h"
#include "game/online/waits.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "online_fixture.h"
#include "support/real_time.h"

namespace {

using comps::dialogSocialRegistration;
using testonline::OnlineFixture;
using platform::tbl;
using platform::Value;

struct SignupTest : OnlineFixture {
    bool startsInCare() const override { return false; }
    static std::shared_ptr<dialogSocialRegistration> form() {
        return std::dynamic_pointer_cast<dialogSocialRegistration>(addons::addonDialog::topDialog());
    }
    void fill(const std::shared_ptr<dialogSocialRegistration>& d, const std::string& name, const std::string& email) {
        for (auto [f, t] : {std::pair{d->txtUsername, name}, std::pair{d->txtEmail, email}}) {
            f->setText(t);
            f->userData().set("hasDefaultText", false);
        }
        tapOn(*d->isOfAgeCheckBox);
        run(300);
    }
    void press(const std::shared_ptr<dialogSocialRegistration>& d, const char* key) {
        for (auto& b : d->buttons)
            if (b->key == key) tapOn(*b);
    }
    // Game frames, at the server's pace while it is asked.
    static void ride(int frames) {
        for (int i = 0; i < frames; ++i) {
            platform::net::http().poll();
            testsupport::runPaced(platform::engine().frames.frameMs());
        }
    }
    // Frames until done holds (a generous bound of real time).
    static bool rideUntil(const std::function<bool()>& done) { return testsupport::waitFor(done, [] { ride(1); }); }
};

TEST_F(SignupTest, TheHubSignsUpAPlayerWithoutANameAndGoesOnToTheHouseListBehindTheTrain) {
    data::models::modelUser::B.set("REGISTRATION_COPPA_CHECK", 1);
    world.answer("register", "<held>");
    ASSERT_FALSE(user()->hasNestaraAccount());
    app->gotoView("views.vNestaraCentral");
    run(600);
    auto d = form();
    ASSERT_TRUE(d) << "the hub asks for an online name first";
    fill(d, "Pipfan", "mum@home.org");
    press(d, "ok");
    ride(30);
    // Mid-ride: the train covers the screen and swallows touches; the back key does nothing.
    EXPECT_TRUE(comps::trainLoad::running());
    ASSERT_TRUE(comps::trainLoad::group());
    EXPECT_TRUE(comps::trainLoad::group()->isVisible());
    EXPECT_TRUE(app->nestara->isTrainAnimActive);
    world.released = true;
    rideUntil([&] { return app->getCurrentViewName().value_or("") == "vNestaraOnline"; });
    EXPECT_EQ(app->getCurrentViewName().value_or(""), "vNestaraOnline");
    ride(60);
    EXPECT_FALSE(comps::trainLoad::running()) << "the house list ends the ride";
    Value n = user()->data["nestara"];
    EXPECT_EQ(n["userName"].str(), "Pipfan");
    EXPECT_EQ(n["email"].str(), "mum@home.org");
    EXPECT_TRUE(n["birthMonth"].isNumber() && n["birthDay"].isNumber());
    EXPECT_FALSE(user()->isShareRequired());
    ASSERT_GE(world.postedCount(), 1u);
    bool registered = false;
    for (const auto& p : world.posted) registered = registered || p["request"] == Value("register");
    EXPECT_TRUE(registered);

    // The saved game holds the profile after a restart.
    world.stop();
    app->matLibrary = nullptr;
    restart();
    ASSERT_TRUE(user());
    EXPECT_EQ(user()->data["nestara"]["userName"].toString(""), "Pipfan");
    EXPECT_EQ(user()->data["nestara"]["email"].toString(""), "mum@home.org");
}

// A world that takes the sign-up and never answers, while a request of the game's own holds the
// slot: the train ends within the wait every road has with "Nestara isn't answering" (it rode 18 to
// 37 s to "Nestara is resting", the maintenance text), whose OK goes on as every failed sign-up's does; the back key
// mid-ride leaves the train at once.
TEST_F(SignupTest, ASignUpNobodyAnswersSaysSoInTimeAndTheBackKeyLeavesTheTrain) {
    data::models::modelUser::B.set("REGISTRATION_COPPA_CHECK", 1);
    world.answer("register", "<held>");
    world.answer("news", "<held>");
    auto title = [] {
        auto p = popups::frontPopup();
        return p ? p->args["title"]["text"].toString("") : std::string();
    };
    const double bound = online::waitedRoadMs();
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "left by the back key" : "waited out");
        ASSERT_FALSE(user()->hasNestaraAccount());
        app->gotoView("views.vNestaraCentral");
        run(600);
        auto d = form();
        ASSERT_TRUE(d) << "the hub asks for an online name first";
        online::socialActionGetNews(Value(), [](const Value&) {});
        ASSERT_TRUE(online::socialActionIsPending()) << "the game's own request holds the slot";
        fill(d, leave ? "Pipfan" : "Pipkin", "mum@home.org");
        press(d, "ok");
        ride(30);
        ASSERT_TRUE(app->nestara->isTrainAnimActive) << "the train rides";
        double waited = 30 * platform::engine().frames.frameMs();
        if (leave) {
            backKey();
            ride(30);
            EXPECT_FALSE(app->nestara->isTrainAnimActive) << "the back key leaves the train";
            EXPECT_FALSE(comps::trainLoad::running());
            EXPECT_FALSE(form()) << "the sign-up is left, not asked again";
            for (double t = 0; t < bound + 1000; t += 250) run(250);
            EXPECT_FALSE(form());
            EXPECT_FALSE(app->nestara->isTrainAnimActive) << "no train comes back";
        } else {
            while (waited < bound + 3000 && title().empty()) {
                run(100);
                waited += 100;
            }
            EXPECT_EQ(title(), L("nestaraNoAnswerDialogTitle"));
            EXPECT_LE(waited, bound + 1000) << "within the wait every road has";
            EXPECT_FALSE(app->nestara->isTrainAnimActive);
            auto p = popups::frontPopup();
            ASSERT_TRUE(p && p->button("ok"));
            tapOn(*p->button("ok"));
            run(800);
            if (auto f = form()) press(f, "cancel");
            run(600);
        }
        EXPECT_FALSE(user()->hasNestaraAccount());
        app->gotoView("views.vNhood");
        for (double t = 0; t < 2 * bound; t += 250) run(250);
        ASSERT_FALSE(online::socialActionIsPending());
    }
}

TEST_F(SignupTest, ACancelledSignUpFromTheAdoptionPenOpensTheNursery) {
    online::RegistrationOptions o;
    o.nextView = "views.vAdoptionPen";
    o.nextViewArgs = tbl({{"eggType", "normal"}});
    online::startRegistration(o);
    run(400);
    auto d = form();
    ASSERT_TRUE(d);
    press(d, "cancel");
    run(800);
    EXPECT_EQ(app->getCurrentViewName().value_or(""), "vNursery");
    EXPECT_TRUE(world.posted.empty());
}

// The hub's own refresh fails while the sign-up form is open: its result popup closes the form
// first (the form is not left under the popup), and the form's buttons' work does not run.
TEST_F(SignupTest, AResultPopupClosesTheOpenSignUpFormFirst) {
    world.answer("toplists", R"({"resultcode":-1})");
    app->gotoView("views.vNestaraCentral");
    run(600);
    ASSERT_TRUE(form()) << "the hub asks for an online name first";
    EXPECT_FALSE(app->regDialog.expired());
    auto resultPopup = [] { return std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup()); };
    rideUntil([&] { return resultPopup() != nullptr; });
    ASSERT_TRUE(resultPopup()) << "the failed top lists' popup";
    EXPECT_EQ(resultPopup()->args["title"]["text"].toString(""), L("nestaraUnavailableMaintenanceDialogTitle"));
    EXPECT_FALSE(form()) << "the form is closed";
    EXPECT_TRUE(app->regDialog.expired());
    EXPECT_EQ(app->getCurrentViewName().value_or(""), "vNestaraCentral") << "no cancel ran";
}

}  // namespace

namespace {

TEST_F(SignupTest, ATicketIsSpentBehindItsTearAndWithoutOneTheStoreOpensAndNothingPlays) {
    Value n = user()->data["nestara"];
    auto noMoreComing = [&](double tickets) {
        n.set("tickets", tickets);
        n.set("nextTicketTime", data::models::modelBase::now() + 86400);
    };
    noMoreComing(1);
    int torn = 0;
    ASSERT_TRUE(comps::trainLoad::startTicket([&] { ++torn; }));
    EXPECT_EQ(n["tickets"].toNumber(), 0) << "spent at once";
    run(600);
    ASSERT_TRUE(comps::trainLoad::ticket());
    EXPECT_TRUE(comps::trainLoad::ticket()->isVisible());
    EXPECT_EQ(torn, 0) << "the visit waits for the tear";
    run(1400);
    EXPECT_EQ(torn, 1);
    EXPECT_FALSE(comps::trainLoad::ticket()->isVisible());
    ASSERT_TRUE(comps::trainLoad::train());
    EXPECT_TRUE(comps::trainLoad::train()->isVisible());
    EXPECT_TRUE(app->nestara->isTrainAnimActive);
    app->hideLoad();
    run(300);
    EXPECT_FALSE(comps::trainLoad::running());
    EXPECT_FALSE(comps::trainLoad::group()) << "the next trip builds the group anew";

    // Suspended during the tear: the train at once, the visit starts.
    noMoreComing(1);
    ASSERT_TRUE(comps::trainLoad::startTicket([&] { ++torn; }));
    run(300);
    comps::trainLoad::skipTicket(true);
    EXPECT_EQ(torn, 2);
    EXPECT_EQ(comps::trainLoad::train()->alpha(), 1);
    comps::trainLoad::stop();
    run(300);

    // No ticket left: nothing plays, the caller hears false.
    noMoreComing(0);
    EXPECT_FALSE(comps::trainLoad::startTicket([&] { ++torn; }));
    run(300);
    EXPECT_FALSE(comps::trainLoad::running());
    EXPECT_EQ(torn, 2);
}

TEST_F(SignupTest, AStopInTheFirstMillisecondStillCompletesAndLeavesNoTrain) {
    bool shown = false, stopped = false;
    comps::trainLoad::start([&] { shown = true; });
    comps::trainLoad::stop([&] { stopped = true; });
    EXPECT_TRUE(stopped);
    run(800);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(comps::trainLoad::group()) << "no train left to swallow touches";
    EXPECT_FALSE(app->nestara->isTrainAnimActive);
}

}  // namespace
