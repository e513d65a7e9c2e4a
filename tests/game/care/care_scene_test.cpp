// The care scene on the started game: the first room, switching rooms and minigames, the back key,
// the saved view data, visits, a scene without a usable egg and delayed work after the scene went.
#include <functional>
#include <map>

#include "game/addons/addonDialog.h"
#include "game/comps/dialogs/dialogBase.h"
#include "game/data/nestara.h"
#include "game/care/care_fixture.h"

#include "game/comps/actor/ButtonTickleGift.h"
#include "game/comps/hud/EggNameBanner.h"
#include "game/comps/meters/meterHatch.h"
#include "game/data/socialData.h"
#include "game/views/care/vGame_hud.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/rooms.h"
#include "game/data/models/modelOwner.h"
#include "game/minigames/eggbalance/svEggBalance.h"
#include "game/minigames/fashion/svDozodaderidav.h"
#include "game/minigames/flyer/svVuvirEzu.h"
#include "game/minigames/pattern/svRirevIde.h"
#include "game/minigames/svDovovazadev.h"
#include "game/minigames/svRorarizariz.h"
#include "game/minigames/sleep/svSleepMinigame.h"
#include "game/views/care/svStandIn.h"
#include "platform/display/content.h"
#include "platform/render/log.h"
#include "game/views/care/svWardrobe.h"
#include "game/views/care/vGame_hud.h"
#include "game/comps/actor/ButtonTickleGift.h"
#include "game/util/require.h"
#include "game/popups/riskyRequest.h"
#include "game/comps/hud/housemailicon.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvSessionManager.h"
#include "platform/value/json.h"

namespace testcare {
namespace {

using game::views::vGame;

struct CareScene : CareFixture {};

TEST_F(CareScene, OpensWithItsLayersTheEggTheBannerAndTheNavigationButton) {
    auto s = open();
    ASSERT_TRUE(s);
    EXPECT_EQ(app->getCurrentViewName(), "vGame");
    std::vector<std::string> names;
    for (int i = 1; i <= s->ui->numChildren(); ++i) names.push_back(s->ui->child(i)->name);
    // The five layers in order, the scrims above them, then the open room.
    ASSERT_GE(names.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5),
              (std::vector<std::string>{"bground", "mground", "fground", "hud", "oui"}));
    EXPECT_EQ(s->curroom, "playroom");
    EXPECT_EQ(s->actor, egg->getActor());
    EXPECT_TRUE(s->banner && s->banner->cameraButton);
    EXPECT_TRUE(s->navButton && s->navButton->isVisible());
    EXPECT_TRUE(s->nav && s->nav->currentRoom == "playroom");
    EXPECT_TRUE(s->bg);
    EXPECT_EQ(s->roomsOpened, 1);
    EXPECT_FALSE(app->isLoading());
}

// The hatch meter beside the egg stands clear of the care funnel's three meters in every room
// (it once stood half behind the mood meter).
TEST_F(CareScene, TheHatchMeterStandsClearOfTheCareMeters) {
    auto s = open();
    ASSERT_TRUE(s && s->hatchMeter && s->hatchMeter->ui && s->mui);
    std::vector<platform::DisplayObjectPtr> meters;
    std::function<void(const platform::GroupPtr&)> find = [&](const platform::GroupPtr& g) {
        for (int i = 1; i <= g->numChildren(); ++i) {
            auto c = g->child(i);
            if (c->name.rfind("CareMeter_", 0) == 0) meters.push_back(c);
            else if (auto sub = std::dynamic_pointer_cast<platform::Group>(c)) find(sub);
        }
    };
    find(s->mui);
    ASSERT_EQ(meters.size(), 3u);
    for (const char* room : {"playroom", "kitchen", "bathroom", "bedroom"}) {
        s->gotoRoom(room, true);
        run(600);
        ASSERT_TRUE(s->hatchMeter && s->hatchMeter->ui) << room;
        const auto h = s->hatchMeter->ui->contentBounds();
        EXPECT_GE(h.xMin, 0) << room;
        EXPECT_LE(h.xMax, AS().width) << room;
        for (const auto& m : meters) {
            const auto b = m->contentBounds();
            const bool apart = h.xMax <= b.xMin || b.xMax <= h.xMin || h.yMax <= b.yMin || b.yMax <= h.yMin;
            EXPECT_TRUE(apart) << room << ": " << m->name << " " << b.xMin << ".." << b.xMax << " and the hatch meter "
                               << h.xMin << ".." << h.xMax;
        }
    }
}

// Every room and minigame key opens its sub-view through the blocker and lifts it; minigames
// return to the room they came from on the back key.
TEST_F(CareScene, EveryRoomAndMinigameLiftsTheSwitchBlocker) {
    auto s = open();
    ASSERT_TRUE(s);
    for (const auto& key : data::rooms::keys()) {
        const std::string from = s->curroom;
        const int opened = s->roomsOpened;
        s->gotoRoom(key);
        run(100);
        EXPECT_FALSE(app->isLoading()) << key;
        EXPECT_EQ(s->curroom, key);
        EXPECT_EQ(s->roomsOpened, opened + 1) << key;
        // The rooms built so far are their own classes with their own tabs; the rest are stand-ins.
        static const std::map<std::string, std::string> ownTabs = {
            {"kitchen", R"(["food","minigames"])"},
            {"playroom", R"(["books","minigames"])"},
            {"nursery", R"(["books","minigames"])"},
            {"bathroom", R"(["hygene","medicine","minigames"])"},
            {"bedroom", R"(["books","medicine"])"},
        };
        auto sv = std::dynamic_pointer_cast<game::views::svStandIn>(s->sv);
        auto wardrobe = std::dynamic_pointer_cast<game::views::svWardrobe>(s->sv);
        const bool builtGame = std::dynamic_pointer_cast<minigames::svRorarizariz>(s->sv) || std::dynamic_pointer_cast<minigames::svDovovazadev>(s->sv) ||
                               std::dynamic_pointer_cast<minigames::svDozodaderidav>(s->sv) || std::dynamic_pointer_cast<minigames::eggbalance::svEggBalance>(s->sv) ||
                               std::dynamic_pointer_cast<minigames::svRirevIde>(s->sv) || std::dynamic_pointer_cast<game::views::svSleepMinigame>(s->sv) ||
                               std::dynamic_pointer_cast<minigames::svVuvirEzu>(s->sv);
        // Every key opens a sub-view: the built rooms and games their own classes, the wardrobe its own.
        ASSERT_TRUE(s->sv) << key;
        ASSERT_TRUE(sv || ownTabs.count(key) || builtGame || (key == "wardrobe" && wardrobe)) << key;
        EXPECT_EQ(builtGame, key == "rorarizariz" || key == "dovovazadev" || key == "dozodaderidav" || key == "eggbalance" || key == "rirevide" ||
                                 key == "sleepmg" || key == "vuvirezu")
            << key;
        if (key == "wardrobe") {
            ASSERT_TRUE(wardrobe);
        }
        if (sv) {
            EXPECT_EQ(sv->key, key);
            // Counted by name with the stand-in pictures, so the run's tally shows every unbuilt room.
            const auto drawn = platform::render::standInsDrawn();
            EXPECT_NE(std::find(drawn.begin(), drawn.end(), (vGame::isMinigame(key) ? "minigame " : "room ") + key), drawn.end())
                << key;
        }
        if (vGame::isMinigame(key)) {
            EXPECT_EQ(s->prevroom, from);
            EXPECT_FALSE(s->nav->enabled) << key;
            backKey();
            run(100);
            // The code-breaking game shows its difficulty dialog and the tile game its results:
            // the back key closes each before it leaves.
            for (int k = 0; builtGame && k < 4 && s->curroom == key; ++k) {
                run(700);
                backKey();
                run(700);
            }
            // The sleep minigame always ends in the playroom (behind its blocker).
            EXPECT_EQ(s->curroom, key == "sleepmg" ? std::string("playroom") : from) << key;
            EXPECT_FALSE(app->isLoading()) << key;
            EXPECT_TRUE(s->nav->enabled) << key;
        } else if (key == "wardrobe") {
            // The wardrobe shows its own shelf with its five tabs; the scene's shelf has none.
            ASSERT_TRUE(wardrobe->inv);
            EXPECT_EQ(wardrobe->inv->tabs.size(), 5u);
            EXPECT_EQ(s->shelfTabs.length(), 0u);
        } else if (ownTabs.count(key)) {
            EXPECT_EQ(platform::jsonEncode(s->shelfTabs), ownTabs.at(key)) << key;
        } else {
            EXPECT_EQ(s->shelfTabs.table(), data::rooms::shelfTabs(key).table()) << key;
        }
    }
    EXPECT_EQ(app->getCurrentViewName(), "vGame");
    EXPECT_EQ(app->minigamePlays["vuvirezu"].toNumber(), 1);
}

TEST_F(CareScene, SwitchesRecordTheDirectionOfTheNewRoom) {
    auto s = open();
    ASSERT_TRUE(s);
    struct Case {
        const char *from, *to, *direction;
    };
    const Case cases[] = {{"kitchen", "bathroom", "left"}, {"bathroom", "kitchen", "right"}, {"nursery", "kitchen", "down"},
                          {"playroom", "wardrobe", "left"}, {"wardrobe", "bedroom", ""}};
    for (const auto& c : cases) {
        s->gotoRoom(c.from, true);
        s->gotoRoom(c.to, true);
        EXPECT_EQ(s->moveDirection, c.direction) << c.from << " -> " << c.to;
        EXPECT_EQ(s->prevroom, c.from);
    }
}

TEST_F(CareScene, TheOpenRoomIsNotRebuiltButVuvirezuIs) {
    auto s = open();
    ASSERT_TRUE(s);
    auto first = s->sv;
    const int opened = s->roomsOpened;
    s->gotoRoom("playroom", true);
    EXPECT_EQ(s->sv, first);
    EXPECT_EQ(s->roomsOpened, opened);
    s->gotoRoom("vuvirezu", true);
    auto game1 = s->sv;
    s->gotoRoom("vuvirezu", true);
    EXPECT_NE(s->sv, game1);
    EXPECT_EQ(s->roomsOpened, opened + 2);
}

TEST_F(CareScene, TheRememberedRoomsAndTheEnergyOfASwitch) {
    auto s = open();
    ASSERT_TRUE(s);
    s->gotoRoom("kitchen", true);
    EXPECT_EQ(egg->session["room"].toString(), "kitchen");
    EXPECT_EQ(app->session["room"].toString(), "kitchen");
    s->gotoRoom("bedroom", true);  // not remembered on the egg
    EXPECT_EQ(egg->session["room"].toString(), "kitchen");
    EXPECT_EQ(app->session["room"].toString(), "bedroom");
    egg->set("energy", 10);
    s->gotoRoom("playroom", true, "surprised", 8);
    EXPECT_NEAR(egg->stat("energy").toNumber(), 18, 1e-6);
    EXPECT_EQ(s->actor->cmood, "surprised");
}

// One switch announces in order: leaving a minigame, entering one or the room's minigame result,
// then the room.
TEST_F(CareScene, TheAnnouncementsOfASwitchComeInOrder) {
    auto s = open();
    ASSERT_TRUE(s);
    std::vector<std::string> heard;
    std::vector<platform::ListenerId> ids;
    // Each event with the one field it declares that names where the switch goes, if any.
    const std::pair<const char*, const char*> events[] = {
        {"evtMinigameLeft", nullptr},
        {"evtMinigameStarted", nullptr},
        {"evtMinigamePlayed", "minigame"},
        {"evtRoomOpened", "room"}};
    for (const auto& [n, field] : events)
        ids.push_back(platform::runtime().addEventListener(n, [&heard, n, field](const Value& e) -> Value {
            heard.push_back(std::string(n) + (field && e[field].isString() ? ":" + e[field].str() : ""));
            return {};
        }));
    s->gotoRoom("dovovazadev", true);
    s->minigameRequestFulfilled = "dovovazadev";
    s->gotoRoom("kitchen", true);
    s->gotoRoom("eggbalance", true);
    s->gotoRoom("bathroom", true);
    EXPECT_EQ(heard, (std::vector<std::string>{"evtMinigameStarted", "evtRoomOpened:dovovazadev", "evtMinigameLeft",
                                               "evtMinigamePlayed:dovovazadev", "evtRoomOpened:kitchen",
                                               "evtMinigameStarted", "evtRoomOpened:eggbalance", "evtMinigameLeft",
                                               "evtRoomOpened:bathroom"}));
    for (auto id : ids) platform::runtime().removeEventListener(id);
}

TEST_F(CareScene, OrientationReachesOnlyTheRoomsThatTurn) {
    auto s = open();
    ASSERT_TRUE(s);
    int turned = 0;
    double delta = 0;
    auto id = platform::runtime().addEventListener("onOrientationChange", [&](const Value& e) -> Value {
        delta = e["delta"].toNumber();
        return ++turned, Value();
    });
    const std::pair<const char*, bool> cases[] = {{"kitchen", true}, {"wardrobe", false}, {"vuvirezu", false}, {"bedroom", true}};
    for (const auto& [room, turns] : cases) {
        s->gotoRoom(room, true);
        turned = 0;
        // The platform's own orientation event, turned a quarter.
        auto turn = platform::display::content().orientationEvent();
        turn.set("delta", 90);
        platform::runtime().dispatchEvent(turn);
        EXPECT_EQ(turned, turns ? 1 : 0) << room;
        EXPECT_EQ(s->ui->rotation(), 0);
    }
    EXPECT_EQ(delta, -90);
    platform::runtime().removeEventListener(id);
}

// The first room: a sleeping egg, a sick one, the option, the egg's room, the session's room.
TEST_F(CareScene, TheFirstRoomFollowsTheEggAndTheSession) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        Value options;
        const char* room;
    };
    const Case cases[] = {
        {"default", [] {}, {}, "playroom"},
        {"session room", [this] { app->session.set("room", "bathroom"); }, {}, "bathroom"},
        {"egg room", [this] { app->session.set("room", "bathroom"); egg->session.set("room", "kitchen"); }, {}, "kitchen"},
        {"option", [this] { egg->session.set("room", "kitchen"); }, tbl({{"firstRoom", "wardrobe"}}), "wardrobe"},
        {"sick", [this] { egg->setSickness("cold"); }, tbl({{"firstRoom", "wardrobe"}}), "bathroom"},
        {"sleeping", [this] { egg->sleep(); }, tbl({{"firstRoom", "wardrobe"}}), "playroom"},
    };
    for (const auto& c : cases) {
        app->session.set("room", Value());
        egg->session.set("room", Value());
        if (egg->getStatus() != "idle") egg->idle();
        c.prepare();
        app->gotoView("views.vNursery");
        run(200);
        auto s = open(c.options);
        ASSERT_TRUE(s) << c.name;
        EXPECT_EQ(s->curroom, c.room) << c.name;
    }
}

TEST_F(CareScene, ASleepingEggLeavesOnlyTheNurseryOnTheBar) {
    egg->sleep();
    auto s = open();
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->nav);
    EXPECT_TRUE(s->nav->buttonsOccupied["nursery"]->isEnabled());
    EXPECT_FALSE(s->nav->buttons["kitchen"]->isEnabled());
    EXPECT_EQ(s->nav->currentRoom, "playroom");
}

// Without a usable egg the scene builds nothing and leads to the nursery.
TEST_F(CareScene, WithoutAUsableEggItLeavesForTheNursery) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool withEgg;
    };
    const Case cases[] = {
        {"no egg", [] {}, false},
        {"dead", [this] { egg->die(); }, true},
        {"left the house", [this] { data::models::sessionHouse()->removeEggById(tbl({{"id", egg->_id}, {"nodelete", true}})); }, true},
    };
    for (const auto& c : cases) {
        app->gotoView("views.vNhood");
        run(200);
        egg = makeEgg();
        c.prepare();
        app->session.set("egg", c.withEgg ? Value(egg) : Value());
        app->gotoView("views.vGame");
        run(400);
        EXPECT_EQ(app->getCurrentViewName(), "vNursery") << c.name;
        EXPECT_TRUE(log.has("leaving for the nursery")) << c.name;
    }
}

TEST_F(CareScene, BackKeyRules) {
    auto s = open();
    ASSERT_TRUE(s && s->nav);
    backKey();  // closed bar: it opens
    run(400);
    EXPECT_TRUE(s->nav->showing);
    backKey();  // open bar: it closes
    run(400);
    EXPECT_FALSE(s->nav->showing);
    s->nav->disable();  // as the tutorial does
    backKey();
    run(400);
    EXPECT_FALSE(s->nav->showing);
    s->nav->enable();
    s->transitioningToSleepMinigame = true;
    backKey();
    run(400);
    EXPECT_FALSE(s->nav->showing);
    s->transitioningToSleepMinigame = false;
    for (int i = 0; i < 5; ++i) backKey();
    run(400);
    EXPECT_EQ(app->getCurrentViewName(), "vGame");  // never left by the back key
}

TEST_F(CareScene, AStoredViewDataTableOfAnotherVersionIsReplacedAndSaved) {
    user()->setDataTable(vGame::kViewDataName, tbl({{"version", 2}, {"seen", tbl({{"htrabbitears", true}})}}));
    auto s = open();
    ASSERT_TRUE(s);
    Value stored = user()->getDataTable(vGame::kViewDataName);
    EXPECT_EQ(stored["version"].toNumber(), 3);
    EXPECT_FALSE(s->getBeenThere("htrabbitears"));
    EXPECT_TRUE(s->needsBadge("htrabbitears"));
    s->setBeenThere("fdtangelo");
    EXPECT_TRUE(user()->getDataTable(vGame::kViewDataName)["seen"]["fdtangelo"].truthy());
    // The change reaches the session file, as the game reads it.
    app->manager->saveAll(true);
    run(300);
    auto ks = util::overeasy("session.dat", tbl({{"modelname", "session"}}));
    ASSERT_TRUE(ks);
    auto reader = qvl1100::qvSessionManager::create(tbl({{"enckey", ks->toValue()}, {"key", ks->key}, {"noload", true}}));
    Value saved = reader->readfile("session.dat", platform::Folder::Documents);
    ASSERT_TRUE(saved.isTable());
    const std::string text = platform::jsonEncode(saved);
    EXPECT_NE(text.find("\"pzGame\""), std::string::npos);
    EXPECT_NE(text.find("fdtangelo\":true"), std::string::npos) << "the seen entry is not in the save";
}

// The idle wait runs out only without activity, and not in the wardrobe or a minigame.
TEST_F(CareScene, IdleBehavioursWaitForQuietAndSkipTheWardrobeAndMinigames) {
    auto s = open();
    ASSERT_TRUE(s);
    const double wait = data::models::tuning("IDLE_BEHAVIOR_TIME", 8000);
    const std::pair<const char*, int> cases[] = {{"playroom", 1}, {"wardrobe", 0}, {"eggbalance", 0}};
    for (const auto& [room, shown] : cases) {
        s->gotoRoom(room, true);
        s->idleBehaviours = 0;
        s->inactiveTimer = app->gtime;
        run(wait * 0.6);
        tap(200, 300);  // activity restarts the wait
        run(wait * 0.6);
        EXPECT_EQ(s->idleBehaviours, 0) << room;
        run(wait * 0.6);
        EXPECT_EQ(s->idleBehaviours, shown) << room;
    }
}

// With a request, the wait is PREF_BEHAVIOR_TIME (6 s) plus up to 4; with the risky popup open
// RISKY_REQUEST_BEHAVIOR_TIME (3 s) plus up to 2.
TEST_F(CareScene, TheRiskyPopupShortensTheIdleWaitOfARequest) {
    auto s = open();
    ASSERT_TRUE(s);
    egg->data.set("request", tbl({{"name", "skateboard"}, {"kind", "riskyrequest"}, {"lastTime", 0}, {"expiry", 1e12}}));
    for (const bool popup : {false, true}) {
        if (popup) {
            ASSERT_TRUE(popups::riskyRequest::open(tbl({{"request", "skateboard"}, {"host", Value(std::static_pointer_cast<platform::Object>(s))}}),
                                                   [](const Value&) {}));
            run(400);
            ASSERT_TRUE(popups::riskyRequest::current());
        }
        s->idleBehaviours = 0;
        s->inactiveTimer = app->gtime;
        run(5500);
        EXPECT_EQ(s->idleBehaviours, popup ? 1 : 0) << (popup ? "popup open" : "no popup");
    }
    backKey();  // cancel
    run(600);
}

// An egg with a request plays its request behaviour on the actor when the wait runs out (after
// 6 to 10 s); a touch ends it at once and the face goes back to the meter's.
TEST_F(CareScene, TheIdleBehaviourPlaysOnTheEggUntilATouch) {
    vGame::idleHook() = nullptr;  // the scene's own player
    auto s = open();
    ASSERT_TRUE(s && s->actor);
    egg->data.set("request", tbl({{"name", "fdapple"}, {"kind", "food"}, {"lastTime", 0}, {"expiry", 1e12}}));
    s->inactiveTimer = app->gtime;
    run(10500);
    EXPECT_EQ(s->idleBehaviours, 1);
    ASSERT_TRUE(s->actor->idleBehavior) << "the request behaviour plays";
    tap(200, 300);
    EXPECT_FALSE(s->actor->idleBehavior);
    EXPECT_EQ(s->actor->getMood(), "default");
    const double tv = s->actor->rsp->tv;
    run(3000);
    EXPECT_EQ(s->actor->getMood(), "default") << "nothing of the behaviour runs on";
    EXPECT_EQ(s->actor->rsp->tv, tv);
}

// The mail icon comes with the finished tutorial and follows the unread messages when the game resumes.
TEST_F(CareScene, TheMailIconFollowsTheUnreadMessagesOnResume) {
    auto s = open();
    ASSERT_TRUE(s && s->careHud);
    auto icon = s->careHud->mailIcon;
    ASSERT_TRUE(icon);
    auto resume = [] { platform::runtime().dispatchEvent(tbl({{"name", "system"}, {"type", "applicationResume"}})); };
    // Up in its corner, or slid away.
    auto shown = [&] {
        run(400);
        return std::abs(icon->button->y() - icon->toY) < 1;
    };
    EXPECT_FALSE(shown());
    user()->data["messages"].table()->append(tbl({{"type", "news"}, {"subject", "s"}, {"viewed", 0}, {"expiry", 1e12}}));
    resume();
    EXPECT_TRUE(shown());
    s->gotoRoom("eggbalance", true);
    resume();
    EXPECT_FALSE(shown()) << "hidden in a minigame";
    s->gotoRoom("playroom", true);
    EXPECT_TRUE(shown());
    user()->data.set("messages", platform::arr({}));
    resume();
    EXPECT_FALSE(shown());
}

TEST_F(CareScene, ATouchAnywhereRestartsTheIdleWait) {
    auto s = open();
    ASSERT_TRUE(s);
    int resets = 0;
    auto id = platform::runtime().addEventListener("evtActivityReset", [&](const Value&) -> Value { return ++resets, Value(); });
    run(1000);
    const double before = s->inactiveTimer;
    tap(200, 300);
    EXPECT_GT(s->inactiveTimer, before);
    EXPECT_EQ(resets, 2);  // began and ended
    platform::runtime().removeEventListener(id);
}

TEST_F(CareScene, APreferalEggLeavingForTheNurseryIsSparedOnce) {
    auto s = open();
    ASSERT_TRUE(s && s->nav);
    egg->goPreFeral();
    s->nav->show();
    run(400);
    auto b = s->nav->buttons["nursery"];
    const platform::Point at = b->localToContent(0, 0);
    b->touch(tbl({{"name", "touch"}, {"phase", "began"}, {"x", at.x}, {"y", at.y}, {"id", 3}}));
    b->touch(tbl({{"name", "touch"}, {"phase", "ended"}, {"x", at.x}, {"y", at.y}, {"id", 3}}));
    EXPECT_TRUE(egg->session["blockFeral"].truthy());
    run(1500);
    EXPECT_EQ(app->getCurrentViewName(), "vNursery");
}

// Delayed work acts only while the scene lives: the scene is left inside each window.
TEST_F(CareScene, DelayedWorkAfterTheSceneWentDoesNothing) {
    struct Case {
        const char* name;
        bool started;  // let the 10 ms start run first
        std::function<void(vGame&)> trigger;
        const char* step;
    };
    auto release = [](const platform::widgets::ButtonPtr& b) {
        const platform::Point at = b->localToContent(0, 0);
        b->touch(tbl({{"name", "touch"}, {"phase", "began"}, {"x", at.x}, {"y", at.y}, {"id", 4}}));
        b->touch(tbl({{"name", "touch"}, {"phase", "ended"}, {"x", at.x}, {"y", at.y}, {"id", 4}}));
    };
    const Case cases[] = {
        {"start", false, [](vGame&) {}, "start"},
        {"request check", true, [](vGame&) {}, "requestCheck"},
        {"photo", true, [](vGame& s) { s.takePicture("camera"); }, "photo"},
        {"bar", true, [&](vGame& s) { release(s.navButton); }, ""},
    };
    for (const auto& c : cases) {
        app->gotoView("views.vNhood");
        run(300);
        egg->data["request"].set("name", "food");
        egg->data["request"].set("kind", "food");
        app->session.set("egg", Value(egg));
        app->gotoView("views.vGame");
        auto s = scene();
        ASSERT_TRUE(s) << c.name;
        for (int i = 0; c.started && i < 20 && s->timeline.empty(); ++i) platform::engine().stepFrames(1);
        EXPECT_EQ(s->timeline.empty(), !c.started) << c.name;
        c.trigger(*s);
        app->gotoView("views.vNhood");
        EXPECT_TRUE(s->destroyed()) << c.name;
        const size_t steps = s->timeline.size();
        run(800);
        EXPECT_EQ(s->timeline.size(), steps) << c.name;
        if (*c.step) {
            EXPECT_EQ(std::count(s->timeline.begin(), s->timeline.end(), c.step), 0) << c.name;
        }
        EXPECT_EQ(app->getCurrentViewName(), "vNhood");
    }
}

TEST_F(CareScene, PhotoHidesTheHudAndRestoresWhatWasShown) {
    auto s = open();
    ASSERT_TRUE(s);
    s->nui->setVisible(true);
    s->mui->setVisible(false);
    s->takePicture("camera");
    EXPECT_FALSE(s->hud->isVisible());
    EXPECT_FALSE(s->nav->enabled);
    run(400);
    platform::runtime().dispatchEvent(tbl({{"name", "evtScreenCapNotice"}}));
    EXPECT_TRUE(s->hud->isVisible());
    EXPECT_TRUE(s->nui->isVisible());
    EXPECT_FALSE(s->mui->isVisible());
    EXPECT_TRUE(s->nav->enabled);
}

TEST_F(CareScene, AnEggInItsLowestEnergyBandIsRefusedAMinigame) {
    auto s = open();
    ASSERT_TRUE(s);
    egg->set("energy", egg->bodydata["energy"]["max"].toNumber(100));
    EXPECT_TRUE(s->minigameAvailable());
    EXPECT_FALSE(popups::getActivePopup());
    egg->set("energy", 0);
    EXPECT_FALSE(s->minigameAvailable());
    EXPECT_TRUE(popups::getActivePopup());
}

struct CareSceneInTutorial : CareFixture {
    std::vector<std::pair<const char*, const char*>> flags() const override {
        return {{"tutIntro", "done"}, {"tutNursery", "done"}};
    }
};

// A save still in the first care: the care tutorial leads the scene from the step its flag names,
// with the room bar shut; a step the flag names that does not exist starts the lessons again.
TEST_F(CareSceneInTutorial, TheFirstCareResumesAtTheStepItsFlagNames) {
    const struct {
        Value flag;
        const char* room;
        const char* state;  // the step the machine stands in once the room is open
        bool warned;
    } cases[] = {
        {Value(), "bathroom", "continueCleaning", false},
        {Value("startEating"), "kitchen", "continueEating", false},
        {Value("startTickle"), "playroom", "continueTickle", false},
        {Value("noSuchStep"), "bathroom", "continueCleaning", true},
    };
    Log::debugLevel = Log::LEVEL_DEBUG;
    for (const auto& c : cases) {
        log.lines.clear();
        user()->data["sess"].set("tutGame", c.flag);
        user()->data["sess"].set("tutIntro", "named");
        egg->set("clean", 10, true);  // dirty, so the cleaning lesson holds
        auto s = open({}, false);
        ASSERT_TRUE(s) << c.room;
        run(3000);
        EXPECT_TRUE(s->tutorialActive);
        EXPECT_EQ(s->egg, egg);  // the house's first egg
        EXPECT_EQ(s->curroom, c.room) << c.flag.toString();
        ASSERT_TRUE(s->nav);
        EXPECT_FALSE(s->nav->enabled) << c.room << ": the room bar is shut";
        EXPECT_EQ(log.has("Unable to continue tGame with id \"noSuchStep\"!"), c.warned) << c.room;
        if (std::string(c.room) == "bathroom") {
            EXPECT_TRUE(s->inv && s->inv->isVisible()) << "the sponge's shelf";
            // The bathroom's sticker first (when one lies there), then the cleaning with a sponge
            // kept in stock.
            platform::runtime().dispatchEvent(tbl({{"name", "evtStickerCollected"}}));
            run(500);
            EXPECT_TRUE(user()->hasItem("cltutorialsponge")) << "the lesson keeps a sponge in stock";
            EXPECT_EQ(user()->sess("tutIntro"), Value("done"));
        }
        if (!c.flag.isNil() && !c.warned) {
            EXPECT_EQ(user()->sess("tutGame"), c.flag) << "written again as it is reached";
        }
        EXPECT_FALSE(s->careHud && s->careHud->mailIcon) << "no mailbox before the tutorial is done";
        app->gotoView("views.vNhood");
        run(1500);
    }
}

// The first egg adopted while the tutorial runs: the pen marks its step and sends the scene to the
// bathroom, whose opening ends the tutorial; no tutorial leads this scene, so its shelf is there.
struct CareSceneAfterTheFirstAdoption : CareFixture {
    std::vector<std::pair<const char*, const char*>> flags() const override {
        return {{"tutIntro", "done"}, {"tutNursery", "doneStage2"}};
    }
};

TEST_F(CareSceneAfterTheFirstAdoption, OpensInTheBathroomWithItsShelfAndTheTutorialEnds) {
    app->session.set("intutorial", true);
    app->session.set("room", "bathroom");
    auto s = open();
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->tutorialActive);
    EXPECT_EQ(s->curroom, "bathroom");
    EXPECT_EQ(user()->sess("tutAll"), Value("done"));
    EXPECT_FALSE(app->session["intutorial"].truthy());
    ASSERT_TRUE(s->inv);
    EXPECT_TRUE(s->inv->isVisible()) << "the shelf and its tabs, to wash the egg";
    EXPECT_TRUE(s->navButton->isVisible());
}

struct CareSceneVisit : CareFixture {};

TEST_F(CareSceneVisit, AVisitHasNoBarButAnExitHeartAndCardAndKeepsTheGift) {
    // A visit holds its own tickle-gift states, made anew when it starts.
    app->session.set("visiting", tbl({{"tickleGiftState", tbl({})}}));
    app->session.set("visitedUser", tbl({{"name", "Hazel"}}));
    auto s = open();
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->nav);
    EXPECT_FALSE(s->navButton);
    ASSERT_TRUE(s->btnBack);
    EXPECT_TRUE(s->heartButton);
    EXPECT_TRUE(s->visitorCard);
    EXPECT_GT(s->btnBack->x(), 480);
    EXPECT_GT(s->btnBack->y(), 320);
    EXPECT_FALSE(s->careHud && s->careHud->mailIcon);
    // A player who never had a tickle gift sees the tickle hint blink out, in and out.
    ASSERT_TRUE(s->careHud && s->careHud->ticklePrompt);
    auto prompt = s->careHud->ticklePrompt;
    EXPECT_DOUBLE_EQ(prompt->x(), AS().w50);
    EXPECT_DOUBLE_EQ(prompt->y(), AS().h20);
    std::string phases;
    for (int i = 0; i < 50; ++i) {
        const char p = prompt->alpha() > 0.85 ? 'i' : prompt->alpha() < 0.15 ? 'o' : '~';
        if (p != '~' && (phases.empty() || phases.back() != p)) phases += p;
        run(100);
    }
    EXPECT_EQ(phases, "ioio");
    // The egg's gift has dropped and waits: leaving and coming back during the visit keeps it.
    ASSERT_TRUE(s->careHud && s->careHud->tickleGift);
    s->careHud->tickleGift->giftState = data::nestara::kTickleGiftStateGifted;
    run(100);
    const std::string type = s->houseType;
    const int slot = s->eggSlot;
    backKey();  // the back key is the exit button
    run(600);
    EXPECT_EQ(app->getCurrentViewName(), "vNursery");
    EXPECT_EQ(game::views::visitTickleGiftStates()[type][slot].toNumber(), data::nestara::kTickleGiftStateGifted);
    auto again = open();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->giftState.toNumber(), data::nestara::kTickleGiftStateGifted);
    ASSERT_TRUE(again->careHud && again->careHud->tickleGift);
    EXPECT_EQ(again->careHud->tickleGift->giftState, data::nestara::kTickleGiftStateGifted);
    app->session.set("visiting", Value());
}

// The shelf marks a drag's start and end with flags (its touch carries the phase): the first
// care's lesson hears both, so the pick-up and the drop reach the tutorial's rules.
TEST_F(CareSceneInTutorial, TheLessonHearsTheShelfsDragStartAndEnd) {
    user()->data["sess"].set("tutIntro", "named");
    egg->set("clean", 10, true);
    auto s = open({}, false);
    ASSERT_TRUE(s);
    run(3000);
    ASSERT_TRUE(s->tutorialActive);
    ASSERT_TRUE(s->inv && s->inv->group());
    std::vector<std::string> heard;
    std::vector<platform::ListenerId> ids;
    for (const char* name : {"evtInvPickSuccess", "evtInvItemDropped"})
        ids.push_back(platform::runtime().addEventListener(name, [&heard, name](const Value&) -> Value {
            heard.push_back(name);
            return {};
        }));
    const Value item = tbl({{"owns", true}});
    s->inv->group()->dispatchEvent(tbl({{"name", "drag"}, {"item", item}, {"started", true}}));
    s->inv->group()->dispatchEvent(tbl({{"name", "drag"}, {"item", item}, {"ended", true}}));
    run(100);  // the drop is judged once the room has taken it
    for (auto id : ids) platform::runtime().removeEventListener(id);
    EXPECT_EQ(heard, (std::vector<std::string>{"evtInvPickSuccess", "evtInvItemDropped"}));
}


// The egg's runaway moment falls due while the care scene is open: the egg manager marks it
// pre-feral here. Found so on a resume (the player was away) the scene hands it to the nursery,
// after a minigame on show is left; found so while the player is here it stays, as the nursery
// decides later.
TEST_F(CareScene, AnEggThatLeftWhileTheGameWasAwayGoesToTheNurseryAfterTheMinigame) {
    auto resume = [] { platform::runtime().dispatchEvent(tbl({{"name", "system"}, {"type", "applicationResume"}})); };
    auto runawayDue = [&] { egg->data.set("feralNotif", platform::engine().clock.wallSeconds() - 1); };
    // Neglected: the nursery lets a pre-feral egg with a red need run away.
    for (const char* need : {"food", "mood"}) egg->set(need, 0, true);
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s);
    runawayDue();
    run(1500);
    ASSERT_EQ(egg->getStatus(), "preFeral");
    EXPECT_EQ(scene(), s) << "under the player's eyes the egg stays";

    app->manager->setLSItem("firstPlay_rorarizariz", true);
    s->gotoRoom("rorarizariz", true);
    for (int t = 0; t < 200 && !addons::addonDialog::topDialog(); ++t) run(50);
    auto game = std::dynamic_pointer_cast<minigames::svRorarizariz>(s->sv);
    ASSERT_TRUE(game && game->difficultyDialog && comps::dialogOf(addons::addonDialog::topDialog()) == game->difficultyDialog)
        << "the game's difficulty dialog";
    resume();
    run(1500);
    EXPECT_EQ(scene(), s) << "the minigame is not cut short";
    EXPECT_EQ(s->curroom, "rorarizariz");
    backKey();
    run(3000);
    EXPECT_NE(scene(), s) << "left the care scene once the game was left";
    EXPECT_EQ(app->currentView ? app->currentView->name : "", "vNursery");
    EXPECT_EQ(egg->getStatus(), "feral") << "the nursery decided, unspared";
}

}  // namespace
}  // namespace testcare
