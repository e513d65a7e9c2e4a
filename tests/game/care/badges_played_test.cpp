// Every badge earned by playing what earns it: the badge stands one step short of its total (a
// player close to it), the player does the last step through the game's own scene, touch or sender,
// and the badge is completed in the saved game. Badges that share a path (a hatch) share a table.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "game/microgames/mg_fixture.h"

#include "game/care/play_steps.h"

#include "game/addons/addonAchievementTracker.h"
#include "game/addons/addonDialog.h"
#include "game/addons/addonEggPrefs.h"
#include "game/online/addonNestara.h"
#include "game/comps/effects/Sticker.h"
#include "game/comps/actor/critter.h"
#include "game/hatch/dialogHatch.h"
#include "game/comps/meters/meterHatch.h"
#include "game/comps/shelf/rewardicon.h"
#include "game/comps/actor/NestaraUserOverlay.h"
#include "game/data/models/modelHouse.h"
#include "game/data/stats/stattables.h"
#include "game/microgames/mgReading.h"
#include "game/popups/riskyRequest.h"
#include "game/views/care/svWardrobe.h"
#include "game/views/nhood/vBackyard.h"
#include "game/views/collections/vStickerbook.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "platform/net/http.h"
#include "platform/net/socket.h"
#include "platform/physics/physics.h"
#include "support/display_find.h"
#include "support/online_test_library.h"
#include "support/online_world.h"
#include "support/real_time.h"

namespace testcare {
namespace {

using platform::arr;
using testmg::MgFixture;
using testmg::TouchPhase;
using testsupport::findText;

struct PlayedBadges : MgFixture {
    void SetUp() override {
        MgFixture::SetUp();
        if (HasFatalFailure()) return;
        platform::display::attachToEngine();  // sprites play with the frames, as in the runners
        platform::engine().addPoller("physics", [](double now) { platform::physics::world().update(now); });
        // The network poller the game's own start installs: a shared egg's hatch asks the online
        // world (loopback) first.
        platform::engine().addPoller("net", [](double) {
            platform::net::http().poll();
            platform::net::sockets().step();
        });
        platform::net::setNetworkStatusOverride(platform::net::NetworkStatus{true, false, "test"});
        ASSERT_TRUE(world.start());
        app->nestara->probeUrl = world.address();
    }
    void TearDown() override {
        platform::engine().removePoller("net");
        platform::engine().removePoller("physics");
        MgFixture::TearDown();
    }
    testonline::World world;
    addons::addonAchievementTracker& tracker() const { return *app->achievements; }
    // Frames until the condition holds, at the server's pace while it is asked: a loopback
    // exchange answers in its own time (a generous bound of real time).
    static bool waitFor(const std::function<bool()>& done) {
        return testsupport::waitFor(done, [] { testsupport::runPaced(100); });
    }
    // Shared with a friend, handed over once and back with the player.
    void share(const std::shared_ptr<data::models::modelEgg>& e) {
        e->data.set("isMultiplayer", true);
        e->data.set("MultiplayerCreator", "Hollyhock");
        e->data.set("MultiplayerId", 7);
        e->data.set("currentOwner", user()->data.path("nestara.userName").toString(""));
        e->data.set("lastMultiplayerTransfer", platform::engine().clock.wallSeconds() - 60);
    }
    // The egg grown to the end of its last stage and its care scene open with the hatch button up.
    std::shared_ptr<game::views::vGame> readyToHatch(const std::shared_ptr<data::models::modelEgg>& e) {
        const Value stages = e->bodydata["stages"];
        const int last = static_cast<int>(stages.length());
        e->data.set("growthStage", last);
        e->data.set("growthLevel", stages[last]["growth"].toNumber());
        egg = e;
        EXPECT_TRUE(e->watch());
        auto care = open();
        if (!care || !care->hatchMeter) return nullptr;
        run(100);
        auto b = care->hatchMeter->hatchEggAnimation;
        return b && b->isVisible() ? care : nullptr;
    }
    // The badge's progress as a player close to it has it.
    void nearly(const char* badge, const Value& progress) {
        tracker().updateProgress(badge, progress);
        ASSERT_EQ(tracker().getBadgeState(badge), "") << badge << " not yet complete";
    }
    // The badge's state in the saved game after the game's own save (as on a suspend).
    std::string savedState(const char* badge) {
        app->manager->saveAll(true);
        run(300);
        auto ks = util::overeasy("session.dat", tbl({{"modelname", "session"}}));
        if (!ks) return "no save";
        auto reader = qvl1100::qvSessionManager::create(tbl({{"enckey", ks->toValue()}, {"key", ks->key}, {"noload", true}}));
        const Value saved = reader->readfile("session.dat", platform::Folder::Documents);
        return saved["user"]["achievements"][badge]["state"].toString("");
    }
    static platform::Point centre(const platform::DisplayObjectPtr& o) {
        const auto b = o->contentBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    void tapAt(const platform::DisplayObjectPtr& o) {
        ASSERT_TRUE(o);
        const auto c = centre(o);
        tap(c.x, c.y);
        run(300);
    }
    // The egg grown to the end of its last stage, its care scene open and the hatch button tapped.
    void hatchFromCare(const std::shared_ptr<data::models::modelEgg>& e) {
        auto care = readyToHatch(e);
        ASSERT_TRUE(care) << "the hatch button shows";
        tapAt(care->hatchMeter->hatchEggAnimation);
        // A shared egg's connection check, then the growth tween.
        waitFor([] { return addons::addonDialog::topDialog() != nullptr; });
        auto hatch = std::dynamic_pointer_cast<comps::dialogHatch>(addons::addonDialog::topDialog());
        ASSERT_TRUE(hatch) << "the hatch dialog opens";
        hatch->finishHatch();  // the sequence's last continue: on to the backyard
        run(1500);
    }
};

// Hatches counted by five badges: each row's egg is spoilt (or made perfect) by the game's own
// sender before it hatches from its care scene; a spoilt egg does not complete its badge, a clean
// one then does.
TEST_F(PlayedBadges, HatchBadgesCountTheEggsTheyAskFor) {
    using Prepare = std::function<void(const std::shared_ptr<data::models::modelEgg>&)>;
    auto prefs = [this] { return app->manager->eggPrefs; };
    struct Case {
        const char* badge;
        double total;
        Prepare spoil;  // makes an egg that must not count (none: any egg hatched counts)
        Prepare good;   // makes an egg that counts
    };
    const Case cases[] = {
        {"egghead", 1,
         [](auto& e) {  // empty meters at every check of its care
             Value g = e->data["grades"][1];
             ASSERT_TRUE(g.isTable());
             g.set("checkpoints", 4);
             for (const char* m : {"food", "mood", "energy", "clean"}) g.set(m, arr({0, 0, 4}));
         },
         [](auto& e) { e->setMaxScores(); }},
        {"healthybody", 15, [](auto& e) { e->setSickness("cold"); e->removeSickness(); }, [](auto&) {}},
        {"happyhome", 60, [](auto& e) { e->goFeral(); e->setStatus("idle"); }, [](auto&) {}},
        {"wellbehaved", 30,
         [prefs](auto& e) {
             ASSERT_TRUE(prefs());
             prefs()->activateTantrum(e);
             e->data.set("tantrum", Value());
         },
         [](auto&) {}},
        // A shared egg handed over once and back with the player, hatched with the online world
        // answering the hatch button's connection check; one never shared does not count.
        {"ooohshiny", 6, [](auto&) {}, [this](auto& e) { share(e); }},
    };
    int basket = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.badge);
        nearly(c.badge, c.total - 1);
        // Room in the yard for the two creatures of the row.
        for (size_t y = 1; y <= user()->getBackyard().length(); ++y) user()->getBackyard(Value(static_cast<int>(y))).set("critters", arr({}));
        auto bad = makeEgg(basket++);
        ASSERT_TRUE(bad);
        c.spoil(bad);
        hatchFromCare(bad);
        EXPECT_EQ(tracker().getBadgeState(c.badge), "") << "the spoilt egg does not count";
        auto good = makeEgg(basket++);
        ASSERT_TRUE(good);
        c.good(good);
        hatchFromCare(good);
        EXPECT_EQ(savedState(c.badge), "completed");
        if (basket > 6) basket = 2;
    }
}

// A shared egg's hatch button asks the online world first. Whatever the world does, the loading
// overlay goes and the player has a way on: the hatch with the world answering; the "no internet"
// popup with the world refusing the connection or never answering (the check's time-out), whose
// ok leaves the egg unhatched under its hatch button to try again.
TEST_F(PlayedBadges, ASharedEggsHatchButtonAlwaysLeadsOn) {
    // A world that takes the connection and never says a word.
    std::vector<std::shared_ptr<platform::net::TcpSocket>> held;
    auto silent = platform::net::TcpServer::create({}, [&](platform::net::TcpServer&, std::shared_ptr<platform::net::TcpSocket> s) {
        held.push_back(s);
    });
    ASSERT_TRUE(silent->listen());
    auto gone = platform::net::TcpServer::create({}, [](platform::net::TcpServer&, std::shared_ptr<platform::net::TcpSocket>) {});
    ASSERT_TRUE(gone->listen());
    const std::string refused = "http://127.0.0.1:" + std::to_string(gone->port()) + "/";
    gone->close();
    const struct {
        const char* what;
        std::string probe;
        bool hatches, silent;
    } cases[] = {
        {"answering", world.address(), true, false},
        {"refused", refused, false, false},
        {"never answering", "http://127.0.0.1:" + std::to_string(silent->port()) + "/", false, true},
    };
    int basket = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t y = 1; y <= user()->getBackyard().length(); ++y) user()->getBackyard(Value(static_cast<int>(y))).set("critters", arr({}));
        app->nestara->probeUrl = c.probe;
        auto e = makeEgg(basket++);
        ASSERT_TRUE(e);
        share(e);
        auto care = readyToHatch(e);
        ASSERT_TRUE(care) << "the hatch button shows";
        tapAt(care->hatchMeter->hatchEggAnimation);
        if (c.silent) {
            EXPECT_TRUE(app->isLoading()) << "the overlay stands while the check waits";
        }
        const std::string noInternet = L("MULTIPLAYER_NO_INTERNET");
        ASSERT_TRUE(waitFor([&] {
            return addons::addonDialog::topDialog() != nullptr || findText(platform::display::stage(), noInternet, true) != nullptr;
        })) << "the check answers";
        EXPECT_FALSE(app->isLoading()) << "the overlay is gone";
        auto hatch = std::dynamic_pointer_cast<comps::dialogHatch>(addons::addonDialog::topDialog());
        EXPECT_EQ(hatch != nullptr, c.hatches);
        if (hatch) {
            hatch->finishHatch();
            run(1500);
            EXPECT_EQ(e->data["status"].toString(""), "hatched");
            EXPECT_NE(world.state()["requests"].dump().find("probe"), std::string::npos) << "the world was asked";
            continue;
        }
        auto popup = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
        ASSERT_TRUE(popup);
        run(1000);  // its pop-in
        tapAt(popup->button("ok"));
        run(500);
        EXPECT_FALSE(findText(platform::display::stage(), noInternet, true)) << "the ok closes it";
        EXPECT_NE(e->data["status"].toString(""), "hatched");
        auto b = care->hatchMeter ? care->hatchMeter->hatchEggAnimation : nullptr;
        EXPECT_TRUE(b && b->isVisible()) << "the hatch button is there to try again";
    }
}

// The seventh sticker of one egg type placed in the sticker book with a touch on its glow.
TEST_F(PlayedBadges, StickEmUpByPlacingTheLastStickerOfAPage) {
    for (const auto& p : data::stats::stattables::lookupPerst())
        user()->setStickerState(tbl({{"eggtype", "coral"}, {"personality", p}}), 3);
    user()->setStickerState(tbl({{"eggtype", "coral"}, {"personality", "egg"}}), 2);
    EXPECT_EQ(tracker().getBadgeState("stickemup"), "") << "six placed";
    app->gotoView("views.vStickerbook", tbl({{"eggtype", "coral"}}));
    run(400);
    auto b = std::dynamic_pointer_cast<game::views::vStickerbook>(app->currentView);
    ASSERT_TRUE(b);
    auto* slot = testplay::firstSlot(*b, "coral");
    ASSERT_TRUE(slot && slot->glow);
    const auto at = centre(slot->sticker->group);
    tap(at.x, at.y);
    EXPECT_EQ(savedState("stickemup"), "completed");
}

// The thirtieth book read to the end in the reading microgame.
TEST_F(PlayedBadges, BookwormByReadingABookToTheEnd) {
    nearly("bookworm", 29);
    give("bkborelog", "books", 2);
    enter("playroom");
    openTab("books");
    dragItem("bkborelog", {{640, 330}, {480, 330}});
    run(300);
    auto mg = std::dynamic_pointer_cast<microgames::mgReading>(s->mg);
    ASSERT_TRUE(mg && mg->started);
    for (int page = 1; page <= mg->pages; ++page) {
        const auto c = mg->hitbox->localToContent(0, 0);
        step(TouchPhase::Began, c.x, c.y);
        step(TouchPhase::Moved, c.x - 30, c.y);
        const int n = static_cast<int>(mg->words.size());
        for (int i = 0; i < 2000 && mg->currentWord != n; ++i) run(17);
        step(TouchPhase::Moved, c.x - 150, c.y);
        step(TouchPhase::Ended, c.x - 150, c.y);
        run(1300);
    }
    EXPECT_EQ(savedState("bookworm"), "completed");
}

// The fifteenth dare survived: the request bubble's popup, "ok" tapped until the egg wins one.
TEST_F(PlayedBadges, RiskTakerBySurvivingADare) {
    nearly("risktaker", 14);
    data::models::appSession().set("intutorial", false);
    auto care = open();
    ASSERT_TRUE(care && care->egg);
    run(1100);
    for (int attempt = 0; attempt < 12 && tracker().getBadgeState("risktaker").empty(); ++attempt) {
        app->manager->eggPrefs->activatePreference(care->egg, tbl({{"item", "skateboard"}, {"category", "riskyrequest"}, {"trigger", "test"}}));
        ASSERT_EQ(care->egg->getActiveRequest()["kind"].toString(), "riskyrequest");
        run(3000);
        ASSERT_TRUE(care->actor && care->actor->eggPrefLayer && care->actor->eggPrefLayer->isVisible());
        tapAt(care->actor->eggPrefLayer);  // the request bubble
        run(100);
        auto p = popups::riskyRequest::current();
        ASSERT_TRUE(p);
        tapAt(p->button("ok"));
        run(9000);
    }
    EXPECT_EQ(savedState("risktaker"), "completed");
}

// The rainbow lake opened on the tenth day in a row.
TEST_F(PlayedBadges, TripleRainbowByVisitingTheLakeOnTheTenthDayInARow) {
    const double today = std::floor(platform::engine().clock.wallSeconds() / 86400);
    nearly("triplerainbow", tbl({{"visited", today - 1}, {"count", 9}}));
    app->gotoView("views.vRainbowLake");
    run(400);
    EXPECT_EQ(savedState("triplerainbow"), "completed");
}

// The fifth friend added from a visited player's card.
TEST_F(PlayedBadges, EggBuddiesByAddingAFriendFromTheirCard) {
    nearly("eggbuddies", 4);
    Value session = data::models::appSession();
    session.set("visitUN", "Rosa");
    session.set("visitAI", 3);
    session.set("visitH", 12);
    auto host = platform::display::newGroup(nullptr);
    auto card = comps::NestaraUserOverlay::create(
        tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(host))}, {"userName", "Rosa"}, {"userAvatar", 3}, {"addFriend", true}}));
    run(600);
    ASSERT_TRUE(card->addBtn);
    tapAt(card->addBtn);
    EXPECT_EQ(savedState("eggbuddies"), "completed");
    for (const char* k : {"visitUN", "visitAI", "visitH"}) session.set(k, Value());
    host->removeSelf();
}

// The twenty-fifth heart: the online world counts one more heart for the player's eggs than the
// saved game holds, answered to the start-up chain's share of the player's data.
TEST_F(PlayedBadges, Heart3xByAHeartTheOnlineWorldCountsForThePlayersEggs) {
    nearly("heart3x", 24);
    auto lib = testonline::answer([](const char* request, const Value&) {
        if (std::string(request) == "share") return tbl({{"resultcode", 0}, {"resultdata", tbl({{"H", 12}})}});
        return tbl({{"resultcode", 0}});
    });
    Value n = user()->data["nestara"];
    n.set("userName", "me");
    n.set("hearts", 11);
    user()->data.set("friendCode", tbl({{"code", "RCODE"}}));
    app->nestara->chain = nullptr;  // a chain of its own: the title's may still be under way
    app->nestara->sendSharedData();
    run(500);
    EXPECT_EQ(n["hearts"].toNumber(), 12);
    EXPECT_EQ(savedState("heart3x"), "completed");
    testonline::answer(nullptr);
}

// The five hundred and fiftieth creature's gift touched in the backyard (a sticker is none).
TEST_F(PlayedBadges, CollectathonByTouchingACreaturesGift) {
    nearly("collectathon", 549);
    Value r = data::models::modelHouse::makeCritterData(tbl({{"id", "coraldark"}, {"yard", 1}, {"slot", 1}, {"egg_id", "s1"}, {"name", "C"}}));
    r.set("rewarded", true);
    user()->addCritter(r);
    app->gotoView("views.vBackyard");
    run(1500);
    auto by = std::dynamic_pointer_cast<game::views::vBackyard>(app->getCurrentView());
    ASSERT_TRUE(by);
    auto a = by->critterOfEgg("s1");
    ASSERT_TRUE(a);
    testplay::layGift(*by, a);
    ASSERT_EQ(by->rewards.size(), 1u);
    tapAt(by->rewards.front()->icon);
    EXPECT_EQ(savedState("collectathon"), "completed");
}

// The sixth creature placed in the yards by a hatch (the backyard takes the hatched egg).
TEST_F(PlayedBadges, CreatureCollectorByTheSixthCreatureInTheYards) {
    for (int slot = 1; slot <= 5; ++slot) {
        Value r = data::models::modelHouse::makeCritterData(
            tbl({{"id", "coraldark"}, {"yard", 1}, {"slot", slot}, {"egg_id", "c" + std::to_string(slot)}, {"name", "C"}}));
        r.set("rewarded", true);
        user()->addCritter(r);
    }
    EXPECT_EQ(tracker().getBadgeState("creaturecollector"), "") << "five";
    auto e = makeEgg(3);
    ASSERT_TRUE(e);
    app->gotoView("views.vBackyard", tbl({{"egg", Value(e)}}));
    run(1500);
    EXPECT_EQ(savedState("creaturecollector"), "completed");
}

// Clothes put on from the wardrobe shelf until fifteen are worn beyond the egg's own two.
TEST_F(PlayedBadges, BundleUpByDressingFromTheWardrobeShelf) {
    user()->adjustItem(tbl({{"id", "htpartyhat"}, {"src", "clothes"}, {"count", 1}}));
    open(tbl({{"firstRoom", "wardrobe"}}));
    run(200);
    // Fourteen pieces already worn beyond the egg's own two.
    Value visuals = egg->data["visuals"];
    ASSERT_TRUE(visuals.isTable());
    const size_t own = visuals.length();
    ASSERT_EQ(own, 2u);
    for (int i = 0; i < 14; ++i) visuals.table()->append(arr({"stsparklesticker", 10 * i, 0, 0, 1, false}));
    auto w = std::dynamic_pointer_cast<game::views::svWardrobe>(scene()->sv);
    ASSERT_TRUE(w && w->inv);
    auto icon = testplay::shelfIcon(*w, "htpartyhat");
    ASSERT_TRUE(icon);
    testplay::dragOff(*w, icon, w->inv->touchbg->contentBounds().xMax + 300);
    EXPECT_EQ(egg->data["visuals"].length(), own + 15);
    EXPECT_EQ(savedState("bundleup"), "completed");
}

// The sixth dreamscape: the sleep minigame started from the playroom on an egg of the last
// personality not yet dreamt.
TEST_F(PlayedBadges, DreamweaverBySleepingInTheSixthDreamscape) {
    nearly("dreamweaver", tbl({{"normal", true}, {"dark", true}, {"nerdy", true}, {"pretty", true}, {"athletic", true}}));
    egg->data.set("person", tbl({{"normal", 1}, {"cute", 30}}));
    egg->data.set("energy", 20000);
    enter("playroom");
    user()->setDataTable("Sleepmg", tbl({{"tutorialCompleted", 1}}));
    s->gotoRoom("sleepmg", true);
    run(200);
    EXPECT_EQ(savedState("dreamweaver"), "completed");
}

}  // namespace
}  // namespace testcare
