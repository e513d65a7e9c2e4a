// The hub island on the running game, with its real building table and the user's record: taps
// against drags, the drag and the pinch through the platform's touches with the house following,
// the projector by the video service (the development library's videos paying into the save), the
// remembered island place, the station for a player without an online name, and the development
// buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "game/addons/addonDialog.h"
#include "game/addons/addonReferenceTracker.h"
#include "game/addons/addonVideoAds.h"
#include "game/comps/meters/wifiTicketMeter.h"
#include "game/dialogs/app_fixture.h"
#include "game/widgets/popups/base.h"
#include "game/popups/nrDoctor.h"
#include "game/popups/nrNewsLocal.h"
#include "game/uiservices/pinchZoom.h"
#include "game/views/online/vNestaraCentral.h"
#include "platform/display/touch.h"
#include "platform/net/http.h"
#include "game/dialogs/world_app_fixture.h"
#include "game/online/waits.h"
#include "support/online_test_library.h"
#include "support/real_time.h"

namespace {

using game::views::vNestaraCentral;
using platform::tbl;
using platform::Value;

struct HubScene : testdialogs::AppFixture {
    std::shared_ptr<vNestaraCentral> open(const Value& options = tbl({{"noRegister", true}})) {
        app->gotoView("views.vNestaraCentral", options);
        run(600);
        return std::dynamic_pointer_cast<vNestaraCentral>(app->getCurrentView());
    }
    static Value touchAt(double x, double y, const char* phase) { return tbl({{"x", x}, {"y", y}, {"phase", phase}}); }
    // A finger through the platform's input, as the window and the scripts send it.
    static void finger(platform::display::TouchPhase phase, double x, double y, int64_t id) {
        platform::display::input().touch(phase, x, y, id);
    }
    // The title of the popup on top, or empty.
    static std::shared_ptr<popups::Popup> popup() { return std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup()); }
    static std::string popupTitle() {
        auto p = popup();
        return p ? p->args["title"]["text"].toString("") : std::string();
    }
    // The middle of a building on the screen.
    static std::pair<double, double> middle(const vNestaraCentral::Building& b) {
        const auto r = b.picture->contentBounds();
        return {(r.xMin + r.xMax) / 2, (r.yMin + r.yMax) / 2};
    }
    // The island moved until the building stands in the middle of the screen; its middle then.
    static std::pair<double, double> centre(vNestaraCentral& hub, const vNestaraCentral::Building& b) {
        hub.moveIsland(hub.islandGroup->x() + (AS().content.centerX - middle(b).first));
        return middle(b);
    }
    // A short finger down and up there.
    static void tap(double x, double y) {
        finger(platform::display::TouchPhase::Began, x, y, 1);
        finger(platform::display::TouchPhase::Ended, x, y, 1);
    }
};

TEST_F(HubScene, ABuildingOpensOnATapButNotAfterADragOfFortyNinePoints) {
    auto hub = open();
    ASSERT_TRUE(hub);
    const auto* news = hub->building("btn_newsstand");
    ASSERT_TRUE(news);
    const auto [x, y] = middle(*news);
    ASSERT_EQ(hub->buildingAt(x, y), news);
    struct Case {
        double dx, dy;
        bool opens;
    } cases[] = {{0, 0, true}, {48, 0, true}, {49, 0, false}, {0, -49, false}, {30, 30, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        const double islandX = hub->islandGroup->x();
        hub->touch(touchAt(x, y, "began"));
        hub->touch(touchAt(x + c.dx, y + c.dy, "moved"));
        hub->touch(touchAt(x + c.dx, y + c.dy, "ended"));
        run(300);
        const bool opened = popups::getActivePopup() != nullptr;
        EXPECT_EQ(opened, c.opens);
        if (opened) {
            popups::resetEngine();
            run(100);
        }
        hub->moveIsland(islandX);
    }
}

TEST_F(HubScene, AFingerOnTheDoctorOpensItOnlyWithAHealthyEgg) {
    auto hub = open();
    ASSERT_TRUE(hub);
    const auto* doctor = hub->building("btn_doctor");
    ASSERT_TRUE(doctor && doctor->picture->isVisible());
    for (const bool healthy : {false, true}) {
        SCOPED_TRACE(healthy);
        const auto [x, y] = centre(*hub, *doctor);
        ASSERT_EQ(hub->buildingAt(x, y), doctor);
        // The save's eggs out of the doctor's sight first: without a healthy egg it refuses.
        for (auto& [id, e] : app->manager->eggs)
            if (e) e->data.set("inLimbo", healthy ? Value() : Value(true));
        tap(x, y);
        run(600);
        auto p = popup();
        ASSERT_TRUE(p);
        if (healthy) {
            EXPECT_EQ(p->id.toString(), "nrDoctor");
        } else {
            EXPECT_EQ(popupTitle(), L("nestaraNeedEggTitle"));
        }
        p->close(tbl({{"force", true}}));
        run(600);
    }
}

// The doctor's tabs stand over the hub, which takes taps too (the avatar's box opens the profile):
// with that box under a tab, a finger on the tab turns the doctor's page and reaches nothing behind.
TEST_F(HubScene, AFingerOnADoctorTabReachesTheTabNotTheHubBehindIt) {
    if (auto house = data::models::sessionHouse())
        for (int basket = 2; basket <= 3; ++basket)
            app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", basket}, {"name", "Tab"}, {"eggtype", "normal"}}),
                                    [](const Value&, const std::shared_ptr<data::models::modelBase>&, const Value&) {});
    user()->data["nestara"].set("userName", "Tansy");
    auto hub = open();
    ASSERT_TRUE(hub);
    ASSERT_TRUE(hub->avatarBox) << "the avatar's box for a player with an online name";
    const auto* doctor = hub->building("btn_doctor");
    ASSERT_TRUE(doctor);
    const auto [dx, dy] = centre(*hub, *doctor);
    tap(dx, dy);
    run(600);
    const auto p = popup();
    ASSERT_TRUE(p && p->id.toString() == "nrDoctor");
    for (const int tab : {3, 2}) {
        SCOPED_TRACE(tab);
        auto row = p->childNamed("buttons");
        auto t = p->childNamed("tab" + std::to_string(tab));
        if (!t && row) t = popups::child(*row, "tab" + std::to_string(tab));
        ASSERT_TRUE(t && t->isVisible());
        const auto b = t->contentBounds();
        const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
        const auto at = hub->avatarBox->parent()->contentToLocal(x, y);
        hub->avatarBox->setPosition(at.x, at.y);
        tap(x, y);
        run(1500);
        EXPECT_EQ(popups::nrDoctor::currentTab(), tab) << "the tab took the finger";
        EXPECT_EQ(popup(), p) << "the doctor still open";
        EXPECT_EQ(app->getCurrentView()->name, "vNestaraCentral") << "the avatar's box behind got nothing";
    }
}

// Decor (the globe, the statue, the projector) takes no touch: one on it reaches the building
// below. No building that acts lies over another, so each answers wherever a finger finds it; the
// bulletin board, clear of the doctor, opens the newspaper.
TEST_F(HubScene, EveryBuildingThatActsAnswersItsWholePictureAndDecorPassesTouchesOn) {
    auto hub = open();
    ASSERT_TRUE(hub);
    int decor = 0;
    std::vector<const vNestaraCentral::Building*> acting;
    for (const auto& b : hub->tappables) {
        if (!b.picture->isVisible()) continue;
        if (game::views::nestaraHub::acts(b.row)) {
            acting.push_back(&b);
            continue;
        }
        ++decor;
        const auto [x, y] = middle(b);
        EXPECT_NE(hub->buildingAt(x, y), &b) << b.row["frame"].toString("");
    }
    EXPECT_EQ(decor, 3);
    for (size_t i = 0; i < acting.size(); ++i)
        for (size_t j = i + 1; j < acting.size(); ++j) {
            const auto a = acting[i]->picture->contentBounds(), c = acting[j]->picture->contentBounds();
            const bool overlap = std::max(a.xMin, c.xMin) < std::min(a.xMax, c.xMax) && std::max(a.yMin, c.yMin) < std::min(a.yMax, c.yMax);
            EXPECT_FALSE(overlap) << acting[i]->row["frame"].toString("") << " " << a.xMin << "," << a.yMin << "," << a.xMax << "," << a.yMax
                                  << " over " << acting[j]->row["frame"].toString("") << " " << c.xMin << "," << c.yMin << "," << c.xMax << "," << c.yMax;
        }
    const auto* board = hub->building("bulletinboard");
    ASSERT_TRUE(board);
    const auto [x, y] = centre(*hub, *board);
    tap(x, y);
    run(600);
    auto p = popup();
    ASSERT_TRUE(p) << "the board answers";
    EXPECT_TRUE(popups::nrNewsLocal::current()) << "with the newspaper";
}

TEST_F(HubScene, TheProjectorShowsWhetherVideosCanBeWatched) {
    for (const bool videos : {false, true}) {
        SCOPED_TRACE(videos);
        if (app->videoAds) app->videoAds->videoAdsAvailable = videos;
        auto hub = open();
        ASSERT_TRUE(hub);
        EXPECT_EQ(hub->building("btn_projectorscreen_enabled")->picture->isVisible(), videos);
        EXPECT_EQ(hub->building("btn_projectorscreen_disabled")->picture->isVisible(), !videos);
        EXPECT_FALSE(hub->building("btn_rainbowlake_closed")->picture->isVisible()) << "made hidden";
        app->gotoView("views.vNhood");
        run(400);
    }
}

TEST_F(HubScene, TheStoresPlaceComesBackClampedAndIsForgotten) {
    auto hub = open();
    ASSERT_TRUE(hub);
    const auto [lo, hi] = hub->getBounds(data::models::tuning("OVERSCROLL_LIMIT", 120));
    EXPECT_DOUBLE_EQ(hub->islandGroup->x(), hi) << "a first visit starts at the island's left end";
    struct Case {
        double remembered, expected;
    } cases[] = {{(lo + hi) / 2, (lo + hi) / 2}, {hi + 5000, hi}, {lo - 5000, lo}};
    for (const Case& c : cases) {
        app->session.set("NestaraCentralStartX", c.remembered);
        hub = open();
        ASSERT_TRUE(hub);
        EXPECT_DOUBLE_EQ(hub->islandGroup->x(), c.expected) << c.remembered;
        EXPECT_TRUE(app->session["NestaraCentralStartX"].isNil()) << "forgotten once used";
    }
    // The store remembers where the island stood when it was tapped.
    hub->moveIsland((lo + hi) / 2 + 10);
    const auto* store = hub->building("btn_spellstore");
    ASSERT_TRUE(store);
    user()->data["nestara"].set("userName", "Tansy");
    hub->tapBuilding(*store);
    EXPECT_DOUBLE_EQ(app->session["NestaraCentralStartX"].toNumber(), (lo + hi) / 2 + 10);
}

TEST_F(HubScene, TheStationAsksAPlayerWithoutAnOnlineNameToSignUp) {
    user()->data["nestara"].set("userName", "");
    auto hub = open();
    ASSERT_TRUE(hub);
    EXPECT_FALSE(addons::addonDialog::topDialog());
    hub->tapBuilding(*hub->building("btn_nestaraonline"));
    run(600);
    EXPECT_TRUE(addons::addonDialog::topDialog()) << "the sign-up form";
    EXPECT_EQ(app->getCurrentView()->name, "vNestaraCentral") << "no train, no browser";
}

// Entering for the sign-up with an online world that answers: what comes after it is kept for the
// sign-up and forgotten when the hub goes.
TEST_F(HubScene, EnteringForTheSignUpKeepsWhatComesAfterUntilTheHubGoes) {
    testonline::answer([](const char*, const Value&) -> Value { return tbl({{"resultcode", 0}, {"resultdata", tbl({})}}); });
    struct Case {
        const char* what;
        Value options;
        const char* event;
        const char* next;
        bool args;
    } cases[] = {
        {"the gate", tbl({{"register", true}}), "", "views.vNestaraOnline", false},
        {"the referral egg",
         tbl({{"register", true},
              {"event", "evtReferralEggRegistration"},
              {"postRegistrationView", "views.vNursery"},
              {"postRegistrationArgs", tbl({{"acceptReferralEgg", true}})}}),
         "evtReferralEggRegistration", "views.vNursery", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user()->data["nestara"].set("userName", "");
        app->session.set("nextViewAfterRegArgs", Value());
        auto hub = open(c.options);
        ASSERT_TRUE(hub);
        EXPECT_EQ(app->session["postRegistrationEvent"].toString(""), c.event);
        EXPECT_EQ(app->session["nextViewAfterRegistration"].toString(""), c.next);
        EXPECT_EQ(app->session["nextViewAfterRegArgs"]["acceptReferralEgg"].truthy(), c.args);
        EXPECT_TRUE(addons::addonDialog::topDialog()) << "the sign-up form";
        addons::addonDialog::reset();
        app->gotoView("views.vNhood");
        run(400);
        EXPECT_TRUE(app->session["postRegistrationEvent"].isNil());
        EXPECT_TRUE(app->session["nextViewAfterRegistration"].isNil());
    }
    testonline::answer(nullptr);
}

// With no online world the gate's sign-up never shows: "Nestara is closed" is the first thing in
// front of the hub, and its OK leads back.
TEST_F(HubScene, EnteringForTheSignUpWithNestaraClosedShowsOnlyTheClosedAnswer) {
    ASSERT_FALSE(testonline::current());
    user()->data["nestara"].set("userName", "");
    app->gotoView("views.vNhood");
    run(400);
    app->gotoView("views.vNestaraCentral");
    const std::string closed = L("nestaraInvalidInitializationDialogTitle");
    bool formShown = false;
    for (int frame = 0; frame < 600 && popupTitle() != closed; ++frame) {
        formShown = formShown || addons::addonDialog::topDialog() != nullptr;
        run(1);
    }
    EXPECT_FALSE(formShown) << "the sign-up form flashed before the answer";
    ASSERT_EQ(popupTitle(), closed);
    EXPECT_EQ(app->getCurrentView()->name, "vNestaraCentral");
    run(1000);
    backKey();
    run(3000);
    EXPECT_EQ(app->getCurrentView()->name, "vNhood");
    EXPECT_FALSE(popups::frontPopup());
    EXPECT_FALSE(addons::addonDialog::topDialog());
}

// What the hub says of a world that does not answer stands clear of every control: the avatar
// box, the ticket meter with its plus, the back button; it takes no touch.
void expectNoticeClear(const vNestaraCentral& hub) {
    ASSERT_TRUE(hub.worldNotice && hub.worldNotice->isVisible());
    const auto n = hub.worldNotice->contentBounds();
    auto apart = [&](const platform::DisplayObjectPtr& o, const char* what) {
        if (!o) return;
        const auto b = o->contentBounds();
        EXPECT_TRUE(n.xMax <= b.xMin || b.xMax <= n.xMin || n.yMax <= b.yMin || b.yMax <= n.yMin) << what;
    };
    apart(hub.avatarBox, "the avatar box");
    if (hub.ticketMeter) apart(hub.ticketMeter->group, "the ticket meter");
    apart(hub.backButton, "the back button");
    const auto& as = AS();
    EXPECT_GE(n.xMin, as.screen.left);
    EXPECT_LE(n.xMax, as.screen.right);
    EXPECT_GE(n.yMin, as.screen.top);
    EXPECT_FALSE(hub.worldNotice->isHitTestable());
}

// A signed-up player arriving with no online world reads "Nestara is closed" on the hub at once,
// with nothing in front of it (a dialog there covered the doctor); the doctor still opens and the
// back key leaves.
TEST_F(HubScene, ASignedUpPlayerWithNoWorldReadsThatNestaraIsClosedOnArrival) {
    ASSERT_FALSE(testonline::current());
    user()->data["nestara"].set("userName", "Rowan");
    app->gotoView("views.vNhood");
    run(400);
    app->gotoView("views.vNestaraCentral");
    run(600);
    auto hub = std::dynamic_pointer_cast<vNestaraCentral>(app->getCurrentView());
    ASSERT_TRUE(hub);
    const std::string closed = L("nestaraInvalidInitializationDialogTitle");
    ASSERT_TRUE(hub->worldNoticeText);
    EXPECT_EQ(hub->worldNoticeText->text(), closed);
    EXPECT_FALSE(popups::frontPopup()) << "nothing covers the hub";
    EXPECT_FALSE(addons::addonDialog::topDialog());
    expectNoticeClear(*hub);
    shot("hub-no-world");
    run(3000);
    EXPECT_EQ(hub->worldNoticeText->text(), closed) << "the failed probe keeps the words";
    const auto* doctor = hub->building("btn_doctor");
    ASSERT_TRUE(doctor);
    const auto [x, y] = centre(*hub, *doctor);
    tap(x, y);
    run(600);
    auto p = popup();
    ASSERT_TRUE(p) << "the doctor answers its tap";
    p->close(tbl({{"force", true}}));
    run(600);
    EXPECT_FALSE(popups::frontPopup()) << "no second popup behind it";
    backKey();
    run(3000);
    EXPECT_EQ(app->getCurrentView()->name, "vNhood");
}

TEST_F(HubScene, OneFingerDragsTheIslandAndTwoPinchItWithTheHouseFollowing) {
    using Phase = platform::display::TouchPhase;
    auto hub = open();
    ASSERT_TRUE(hub && hub->pinch);
    const auto& as = AS();
    const double y = as.content.centerY;
    // One finger: the island follows past the dead zone, the house at 0.8 of its distance.
    const double x0 = hub->islandGroup->x();
    finger(Phase::Began, 600, y, 1);
    for (double dx = -20; dx >= -200; dx -= 20) {
        finger(Phase::Moved, 600 + dx, y, 1);
        run(20);
    }
    EXPECT_LT(hub->islandGroup->x(), x0 - 100);
    EXPECT_DOUBLE_EQ(hub->houseGroup->x(), vNestaraCentral::houseX(hub->islandGroup->x()));
    finger(Phase::Ended, 400, y, 1);
    run(1500);
    const auto [lo, hi] = hub->getBounds(data::models::tuning("OVERSCROLL_LIMIT", 120));
    EXPECT_GE(hub->islandGroup->x(), lo);
    EXPECT_LE(hub->islandGroup->x(), hi);
    EXPECT_DOUBLE_EQ(hub->houseGroup->x(), vNestaraCentral::houseX(hub->islandGroup->x())) << "after the glide too";

    // Two fingers closing zoom out, never below the smallest scale; opening again stops at 1.
    struct Case {
        const char* name;
        double from, to;  // half the distance between the fingers
        bool smaller;
    } cases[] = {{"closing", 300, 60, true}, {"opening past the full size", 60, 460, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double cx = as.content.centerX;
        finger(Phase::Began, cx - c.from, y, 1);
        finger(Phase::Began, cx + c.from, y, 2);
        const double step = (c.to - c.from) / 20;
        for (int i = 1; i <= 20; ++i) {
            finger(Phase::Moved, cx - c.from - step * i, y, 1);
            finger(Phase::Moved, cx + c.from + step * i, y, 2);
            run(20);
        }
        const double s = hub->islandGroup->xScale();
        if (c.smaller) {
            EXPECT_LT(s, 1);
            EXPECT_GE(s, hub->pinch->minScale);
        } else {
            EXPECT_DOUBLE_EQ(s, 1);
        }
        EXPECT_DOUBLE_EQ(hub->houseGroup->xScale(), vNestaraCentral::houseScale(s));
        EXPECT_DOUBLE_EQ(hub->houseGroup->x(), vNestaraCentral::houseX(hub->islandGroup->x()));
        finger(Phase::Ended, cx - c.to, y, 1);
        finger(Phase::Ended, cx + c.to, y, 2);
        run(100);
        EXPECT_EQ(popups::getActivePopup(), nullptr) << "a pinch taps no building";
    }
    EXPECT_DOUBLE_EQ(vNestaraCentral::houseScale(0.5), 0.75);
}

TEST_F(HubScene, APinchThatBeganOnABuildingOpensNothingAndAPopupHoldsTheIslandStill) {
    using Phase = platform::display::TouchPhase;
    auto hub = open();
    ASSERT_TRUE(hub);
    const auto [x, y] = middle(*hub->building("btn_newsstand"));
    finger(Phase::Began, x, y, 1);
    finger(Phase::Began, x + 200, y, 2);
    finger(Phase::Moved, x + 100, y, 2);
    finger(Phase::Ended, x, y, 1);
    finger(Phase::Ended, x + 100, y, 2);
    run(300);
    EXPECT_EQ(popups::getActivePopup(), nullptr);
    // The same finger alone opens the newsstand.
    finger(Phase::Began, x, y, 1);
    finger(Phase::Ended, x, y, 1);
    run(300);
    ASSERT_NE(popups::getActivePopup(), nullptr);
    // While the popup stands the island stays; once it has gone a finger drags it again.
    EXPECT_FALSE(hub->pinch->enabled);
    if (auto p = popup()) p->close(tbl({{"force", true}}));
    run(500);
    EXPECT_TRUE(hub->pinch->enabled);
    const double x0 = hub->islandGroup->x();
    finger(Phase::Began, 600, 320, 1);
    for (double dx = -20; dx >= -160; dx -= 20) {
        finger(Phase::Moved, 600 + dx, 320, 1);
        run(20);
    }
    EXPECT_LT(hub->islandGroup->x(), x0 - 80);
    finger(Phase::Ended, 440, 320, 1);
}

// A development run: the stub library's advertising service and the development buttons.
struct DevHub : HubScene {
    void SetUp() override {
        setenv("HW_ENV", "dev", 1);
        HubScene::SetUp();
    }
    void TearDown() override {
        platform::net::setNetworkStatusOverride(std::nullopt);
        HubScene::TearDown();
        unsetenv("HW_ENV");
    }
    static void online(bool on) {
        platform::net::NetworkStatus s;
        s.reachable = on;
        platform::net::setNetworkStatusOverride(s);
    }
};

TEST_F(DevHub, TheProjectorAsksThenTheVideoPaysOneCharmIntoTheSave) {
    run(2000);  // the service's start-up answer
    ASSERT_TRUE(app->videoAds && app->videoAds->videoAdsAvailable);
    user()->data["nestara"].set("userName", "Tansy");
    struct Case {
        const char* name;
        bool online, videos;
        const char* title;
    } cases[] = {{"no connection", false, true, "ADS_NO_CONNECTION_TITLE"},
                 {"no videos: the dark screen says how charms are earned", true, false, "CHARMS_EARN_DESKTOP_TITLE"},
                 {"videos", true, true, "ADS_WATCH_BUTTON"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        online(c.online);
        app->videoAds->videoAdsAvailable = c.videos;
        auto hub = open();
        ASSERT_TRUE(hub);
        const auto* screen = hub->building(c.videos ? "btn_projectorscreen_enabled" : "btn_projectorscreen_disabled");
        ASSERT_TRUE(screen && screen->picture->isVisible());
        // Into view, then tapped as a finger does.
        const auto [x, y] = centre(*hub, *screen);
        EXPECT_EQ(hub->buildingAt(x, y), screen);
        tap(x, y);
        run(300);
        EXPECT_EQ(popupTitle(), L(c.title));
        if (std::string(c.title) != "ADS_WATCH_BUTTON") {
            if (auto p = popup()) p->close(tbl({{"force", true}}));
            run(400);
        }
    }
    const double charms = user()->getCharms();
    run(500);  // the popup's entrance
    auto offer = popup();
    ASSERT_TRUE(offer && offer->button("ok"));
    tapOn(*offer->button("ok"));
    run(200);
    EXPECT_EQ(user()->getCharms(), charms) << "nothing before the video has run";
    run(4000);
    EXPECT_EQ(user()->getCharms(), charms + 1);
    EXPECT_EQ(saved()["user"]["charms"].toNumber(-1), charms + 1);
    run(4000);
    EXPECT_EQ(user()->getCharms(), charms + 1) << "paid once";
}

TEST_F(DevHub, PosAndUseTxOnlyInDevelopmentAndATicketSpentReachesTheSave) {
    user()->data["nestara"].set("userName", "Tansy");
    auto hub = open();
    ASSERT_TRUE(hub && hub->posButton && hub->useTicketButton);
    tapOn(*hub->posButton);
    EXPECT_TRUE(log.has("island at")) << "Pos prints the island's place";
    user()->refreshTickets();
    const double tickets = user()->data["nestara"]["tickets"].toNumber(0);
    ASSERT_GT(tickets, 0);
    tapOn(*hub->useTicketButton);
    EXPECT_EQ(user()->data["nestara"]["tickets"].toNumber(0), tickets - 1);
    EXPECT_EQ(saved()["user"]["nestara"]["tickets"].toNumber(0), tickets - 1);
    // Both sit in the bottom-left corner, clear of each other.
    const auto p = hub->posButton->contentBounds(), t = hub->useTicketButton->contentBounds();
    EXPECT_LT(p.xMax, t.xMin);
    EXPECT_LE(p.yMax, AS().screen.bottom);
    EXPECT_LT(t.xMax, AS().content.centerX);
}

TEST_F(HubScene, ALiveBuildHasNoDevelopmentButtonsAndTheCommonSheetIsKeptOnce) {
    auto hub = open();
    ASSERT_TRUE(hub);
    EXPECT_FALSE(hub->posButton);
    EXPECT_FALSE(hub->useTicketButton);
    ASSERT_TRUE(app->reftracker);
    const size_t kept = app->reftracker->countCategories(addons::categories::NESTARA);
    EXPECT_TRUE(app->reftracker->alreadyTracked(addons::addonReferenceTracker::TTYPE_IMAGESHEET, addons::categories::NESTARA,
                                                "Nestara common imagesheet"));
    app->gotoView("views.vNhood");
    run(400);
    open();
    EXPECT_EQ(app->reftracker->countCategories(addons::categories::NESTARA), kept) << "coming back adds no second one";
}

// The hub against the test online world, through the game's own probe.
struct WorldHub : testdialogs::WorldAppFixture {
    void SetUp() override {
        WorldAppFixture::SetUp();
        if (HasFatalFailure()) return;
        user()->data["nestara"].set("userName", "Rowan");
    }
};

// A world that takes the connection and never answers: the hub says "Nestara isn't answering"
// within the wait every road has, clear of the controls, and the back key leaves; a world that
// answers leaves the hub without a word.
TEST_F(WorldHub, AWorldThatNeverAnswersIsToldOnTheHubWithinTheWait) {
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "answering");
        world.setSilent(silent);
        app->gotoView("views.vNhood");
        testsupport::runUntil([&] { return app->getCurrentViewName().value_or("") == "vNhood"; });
        const size_t before = world.state()["requests"].size();
        const double start = platform::engine().clock.platformMs();
        app->gotoView("views.vNestaraCentral");
        auto hub = [&] { return std::dynamic_pointer_cast<vNestaraCentral>(app->getCurrentView()); };
        if (silent) {
            ASSERT_TRUE(testsupport::runUntil([&] { return hub() && !hub()->worldNoticeKey.empty(); }));
            EXPECT_LE(platform::engine().clock.platformMs() - start, online::waitedRoadMs()) << "within the wait every road has";
            EXPECT_EQ(hub()->worldNoticeText->text(), L("nestaraNoAnswerDialogTitle"));
            EXPECT_FALSE(popups::frontPopup()) << "nothing covers the hub";
            expectNoticeClear(*hub());
            shot("hub-world-silent");
            backKey();
            testsupport::runUntil([&] { return app->getCurrentViewName().value_or("") == "vNhood"; });
            EXPECT_EQ(app->getCurrentViewName().value_or(""), "vNhood") << "the back key leaves";
            world.setSilent(false);
        } else {
            // The refresh follows an answered probe.
            ASSERT_TRUE(testsupport::runUntil([&] {
                const auto r = world.state()["requests"];
                for (size_t i = before; i < r.size(); ++i)
                    if (r[i] != "probe") return hub() != nullptr;
                return false;
            }));
            testsupport::runPaced(200);
            ASSERT_TRUE(hub()) << app->getCurrentViewName().value_or("") << world.state()["requests"].dump();
            EXPECT_TRUE(hub()->worldNoticeKey.empty()) << "an answering world gets no word";
            EXPECT_FALSE(hub()->worldNotice && hub()->worldNotice->isVisible());
        }
    }
}

}  // namespace
