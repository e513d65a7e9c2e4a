// The care scene's answers to request news on the started game: the egg's reactions to fulfilled,
// dismissed and removed requests and to the request's room, bubble taps that lead elsewhere, the
// status and lock events, the reading's hold on the request timers, and the egg's picture sent to
// the watch when a touch ends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "care_fixture.h"
#include "care_senders.h"
#include "game/addons/addonEggPrefs.h"
#include "game/addons/addonWatch.h"
#include "game/comps/meters/CareFunnel.h"
#include "game/comps/hud/EggNameBanner.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/views/care/vGameCare.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/display/textobject.h"

namespace testcare {
namespace {

using game::views::careShelf;

// The scene's shelf as a record of what was asked of it.
struct ShelfSpy : careShelf {
    std::vector<int> picks;
    int closes = 0;
    bool open = false, never = false;
    void setMenu(const Value&) override {}
    void show(bool) override {}
    void hide() override { open = false; }
    void close() override {
        ++closes;
        open = false;
    }
    void selectIdx(int tab) override { picks.push_back(tab); }
    std::string state() const override { return open ? "open" : "closed"; }
    int getIdx() const override { return open ? 1 : 0; }
    bool isVisible() const override { return true; }
    bool neverClose() const override { return never; }
    void destroy() override {}
};

// Whether a visible text on the stage shows exactly this.
bool showing(const platform::DisplayObjectPtr& o, const std::string& text) {
    if (!o || !o->isVisible()) return false;
    if (auto t = std::dynamic_pointer_cast<platform::TextObject>(o); t && t->text() == text) return true;
    if (auto g = std::dynamic_pointer_cast<platform::Group>(o))
        for (int i = 1; i <= g->numChildren(); ++i)
            if (showing(g->child(i), text)) return true;
    return false;
}
bool onScreen(const std::string& text) { return showing(platform::display::stage(), text); }
void closePopups() {
    for (int i = 0; i < 8; ++i) {
        auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
        if (!p || !p->close) break;
        p->close(tbl({{"force", true}}));
        CareFixture::run(600);
    }
}

struct CareReactions : CareFixture {
    std::shared_ptr<ShelfSpy> spy;
    game::views::vGame::ShelfMaker keep;
    std::vector<platform::ListenerId> listeners;
    std::vector<std::string> heard;

    void SetUp() override {
        CareFixture::SetUp();
        keep = game::views::vGame::shelfMaker();
        spy = std::make_shared<ShelfSpy>();
        game::views::vGame::shelfMaker() = [this](game::views::vGame&) { return spy; };
    }
    void TearDown() override {
        for (auto id : listeners) platform::runtime().removeEventListener(id);
        game::views::vGame::shelfMaker() = keep;
        spy.reset();
        CareFixture::TearDown();
    }
    void hear(const char* name) {
        listeners.push_back(platform::runtime().addEventListener(name, [this, name](const Value&) -> Value {
            heard.push_back(name);
            return {};
        }));
    }
    void ask(const char* item, const char* kind) {
        app->manager->eggPrefs->activatePreference(egg, tbl({{"item", item}, {"category", kind}, {"trigger", "test"}}));
    }
    std::string mood() const { return scene()->actor->getMood(); }
    static void send(Value e) { platform::runtime().dispatchEvent(e); }
};

TEST_F(CareReactions, TheEggAnswersFulfilledAndDismissedRequestsAfterTheNextTick) {
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s && s->actor);
    auto other = makeEgg(2);
    ASSERT_TRUE(other);
    // The request engine ends each request as the game does: fulfilled when the care scene reports
    // it served, expired (dismissed or not) when its time runs out or the player waves it away.
    auto prefs = app->manager->eggPrefs;
    struct Case {
        const char* event;
        const char* item;
        const char* kind;
        bool dismissed, otherEgg;
        const char* first;  // the mood just after the next tick ("default": no reaction)
        double settle;      // when it is "default" again
    } cases[] = {
        {"evtEggPrefFulfilled", "fdtangelo", "food", false, false, "superexcited", 4000},
        {"evtEggPrefFulfilled", "fdtangelo", "food", false, true, "default", 0},
        {"evtEggPrefExpired", "fdtangelo", "food", true, false, "expSadder", 3100},
        {"evtEggPrefExpired", "antfarm", "riskyrequest", true, false, "pouting", 3100},
        {"evtEggPrefExpired", "fdtangelo", "food", false, false, "default", 0},  // a plain expiry
        {"evtEggPrefExpired", "bkborelog", "books", true, true, "default", 0},
    };
    for (const auto& c : cases) {
        auto who = c.otherEgg ? other : egg;
        prefs->activatePreference(who, tbl({{"item", c.item}, {"category", c.kind}, {"trigger", "test"}}));
        run(3000);  // past any answer to the new bubble
        ASSERT_EQ(mood(), "default") << c.event << " " << c.kind << ": settled before the end";
        int heardEnd = 0;
        const auto id = platform::runtime().addEventListener(c.event, [&heardEnd](const Value&) -> Value {
            return ++heardEnd, Value();
        });
        if (std::string(c.event) == "evtEggPrefFulfilled")  // the scene's report of a served request
            send(tbl({{"name", addons::addonEggPrefs::kFulfilRequestEvent}, {"eggid", who->_id}}));
        else
            prefs->expirePreference(who, 0, c.dismissed);
        platform::runtime().removeEventListener(id);
        ASSERT_EQ(heardEnd, 1) << c.event << " " << c.kind;
        EXPECT_EQ(mood(), "default") << c.event << " " << c.kind << ": nothing before the next tick";
        run(150);
        EXPECT_EQ(mood(), c.first) << c.event << " " << c.kind << " dismissed " << c.dismissed;
        run(c.settle + 100);
        EXPECT_EQ(mood(), "default") << c.event << " " << c.kind;
        run(200);
    }
}

TEST_F(CareReactions, TheRequestsRoomMakesTheEggExtraHappyUnlessItSleeps) {
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s && s->actor);
    struct Case {
        const char* item;
        const char* kind;
        const char* room;
        bool asleep;
        bool happy;
    } cases[] = {{"fdtangelo", "food", "kitchen", false, true},
                 {"fdtangelo", "food", "bathroom", false, false},
                 {"bkborelog", "books", "playroom", false, true},
                 {"bkborelog", "books", "playroom", true, false},
                 {"antfarm", "riskyrequest", "playroom", false, false}};
    for (const auto& c : cases) {
        ask(c.item, c.kind);
        ASSERT_TRUE(egg->getActiveRequest().isTable()) << c.item;
        const Value status = egg->data["status"];
        if (c.asleep) egg->data.set("status", "sleeping");
        send(tbl({{"name", "evtRoomOpened"}, {"room", c.room}}));
        egg->data.set("status", status);
        EXPECT_EQ(mood(), c.happy ? "extrahappy" : "default") << c.item << " in the " << c.room;
        run(2100);
        EXPECT_EQ(mood(), "default") << c.item;
        app->manager->eggPrefs->expirePreference(egg);
        run(100);
    }
}

TEST_F(CareReactions, TakingOffTheFulfilledClothingInItsWindowMakesTheEggSick) {
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s && s->care);
    auto fulfilHat = [&] {
        send(tbl({{"name", "evtEggPrefFulfilled"}, {"egg", Value(egg)}, {"eggid", egg->_id}, {"request", tbl({{"kind", "clothes"}, {"name", "hat1"}})}}));
        run(4200);  // the joy is over
        ASSERT_TRUE(s->care->lastClothingFulfilled.isTable());
    };
    auto removed = [&](const char* item) { send(tbl({{"name", "evtEggClothingRemoved"}, {"item", item}})); };
    fulfilHat();
    removed("hat2");  // another item: the memory stays
    EXPECT_EQ(mood(), "default");
    EXPECT_TRUE(s->care->lastClothingFulfilled.isTable());
    removed("hat1");
    EXPECT_EQ(mood(), "sick");
    EXPECT_TRUE(s->care->lastClothingFulfilled.isNil());
    run(2100);
    EXPECT_EQ(mood(), "default");
    removed("hat1");  // forgotten: no second reaction
    EXPECT_EQ(mood(), "default");
    // Past the window the memory goes without a reaction.
    fulfilHat();
    auto& clock = platform::engine().clock;
    const double offset = clock.wallOffset();
    clock.setWallOffset(offset + 61);
    removed("hat1");
    clock.setWallOffset(offset);
    EXPECT_EQ(mood(), "default");
    EXPECT_TRUE(s->care->lastClothingFulfilled.isNil());
}

TEST_F(CareReactions, BubbleTapsLeadToTheRequestsPlace) {
    hear("evtRequestSleepTouched");
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s);
    auto tapBubble = [&] {
        send(tbl({{"name", "evtEggPrefTouched"}, {"eggid", egg->_id}, {"request", egg->data["request"]}}));
        run(50);
    };
    // A tickle request in the playroom closes the open shelf, unless it never closes.
    ask("tickle", "microgame");
    for (bool never : {false, true}) {
        spy->open = true;
        spy->never = never;
        spy->closes = 0;
        tapBubble();
        EXPECT_EQ(spy->closes, never ? 0 : 1) << "never closes: " << never;
        EXPECT_EQ(s->curroom, "playroom");
    }
    spy->never = false;
    // A sleep request in the kitchen: the playroom, and the playroom told 1 ms later.
    app->manager->eggPrefs->expirePreference(egg);
    s->gotoRoom("kitchen", true);
    run(300);
    ask("sleep", "minigame");
    send(tbl({{"name", "evtEggPrefTouched"}, {"eggid", egg->_id}}));
    EXPECT_EQ(s->curroom, "playroom");
    EXPECT_TRUE(heard.empty()) << "the playroom hears of it after the switch";
    run(20);
    EXPECT_EQ(heard, std::vector<std::string>{"evtRequestSleepTouched"});
    // Another minigame: the shelf's minigames tab where the room has one, else the playroom.
    struct Game {
        const char* from;
        const char* to;
        int pick;  // 0: no tab chosen
    } games[] = {{"kitchen", "kitchen", 2}, {"wardrobe", "playroom", 0}};
    for (const auto& g : games) {
        app->manager->eggPrefs->expirePreference(egg);
        s->gotoRoom(g.from, true);
        run(300);
        spy->picks.clear();
        ask("eggbalance", "minigame");
        tapBubble();
        EXPECT_EQ(s->curroom, g.to) << "from the " << g.from;
        EXPECT_EQ(spy->picks.empty() ? 0 : spy->picks.back(), g.pick) << "from the " << g.from;
    }
    // While the egg is being renamed a tap leads nowhere; a banner that cannot rename (before the
    // tutorial's end) holds nothing back.
    ASSERT_TRUE(s->banner && s->banner->editGroup && s->nui && s->nui->isVisible());
    const auto pencil = s->banner->editGroup;
    struct Banner {
        bool canRename;
        const char* to;
    } banners[] = {{true, "playroom"}, {false, "kitchen"}};
    for (const auto& b : banners) {
        app->manager->eggPrefs->expirePreference(egg);
        s->gotoRoom("playroom", true);
        run(300);
        ask("fdtangelo", "food");
        s->banner->editGroup = b.canRename ? pencil : nullptr;
        s->banner->allowInput = false;
        tapBubble();
        EXPECT_EQ(s->curroom, b.to) << "can rename: " << b.canRename;
    }
    s->banner->editGroup = pencil;
    s->banner->allowInput = true;
}

TEST_F(CareReactions, StatusEventsOfTheSceneEgg) {
    std::vector<std::string> dialogs;
    auto keepHook = util::shell::openDialogHook();
    util::shell::openDialogHook() = [&](const std::string& name, const Value&) { dialogs.push_back(name); };
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s && s->actor);
    auto other = makeEgg(2);
    auto status = [&](const std::shared_ptr<data::models::modelEgg>& who, Value fields) {
        fields.set("name", "eggStatus");
        fields.set("egg", Value(who));
        send(fields);
        return fields;
    };
    // Growth rewards: claimed for the scene egg (a feral one gains nothing), left alone for others.
    struct Reward {
        bool sceneEgg, feral;
        bool claimed;
        double gain;
    } rewards[] = {{true, false, true, 500}, {true, true, true, 0}, {false, false, false, 0}};
    // During a minigame (no shelf) nobody in the scene listens.
    s->destroyInvPanel();
    EXPECT_FALSE(status(egg, tbl({{"reward", 500}}))["claimed"].truthy());
    s->createInvPanel();
    for (const auto& r : rewards) {
        const Value st = egg->data["status"];
        if (r.feral) egg->data.set("status", "feral");
        const double before = egg->data["growthLevel"].toNumber(0);
        Value e = status(r.sceneEgg ? egg : other, tbl({{"reward", 500}}));
        egg->data.set("status", st);
        EXPECT_EQ(e["claimed"].truthy(), r.claimed) << "scene egg " << r.sceneEgg << " feral " << r.feral;
        EXPECT_NEAR(egg->data["growthLevel"].toNumber(0) - before, r.gain, 1e-9);
    }
    // Locks: the flag, the shelf and the notice; another egg's lock is not this scene's.
    status(other, tbl({{"locked", true}}));
    EXPECT_FALSE(app->session["disabledEgg"].truthy());
    EXPECT_FALSE(onScreen(L("eggLockedTitle")));
    status(egg, tbl({{"locked", true}}));
    run(600);
    EXPECT_TRUE(app->session["disabledEgg"].truthy());
    EXPECT_TRUE(onScreen(L("eggLockedTitle")));
    closePopups();
    status(egg, tbl({{"locked", false}}));
    run(600);
    EXPECT_FALSE(app->session["disabledEgg"].truthy());
    EXPECT_TRUE(onScreen(L("eggUnlockedTitle")));
    // A lock change in the event that hatches the egg is quiet; the hatch dialog opens.
    closePopups();
    status(egg, tbl({{"status", "hatchable"}, {"locked", true}}));
    run(600);
    EXPECT_TRUE(app->session["disabledEgg"].truthy());
    EXPECT_FALSE(onScreen(L("eggLockedTitle")));
    EXPECT_FALSE(s->actor->ui->isVisible());
    EXPECT_EQ(dialogs, std::vector<std::string>{"dialogHatch"});
    // During the tutorial the lock is left alone.
    app->session.set("intutorial", true);
    status(egg, tbl({{"locked", false}}));
    run(600);
    EXPECT_TRUE(app->session["disabledEgg"].truthy());
    app->session.set("intutorial", false);
    util::shell::openDialogHook() = keepHook;
}

TEST_F(CareReactions, ReadingHoldsTheRequestTimersAndEachGoodPageSpinsTheFunnel) {
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s && s->care);
    auto prefs = app->manager->eggPrefs;
    auto f = s->care->funnel();
    ASSERT_TRUE(f);
    send(tbl({{"name", "evtStartedReading"}}));
    EXPECT_TRUE(prefs->paused);
    const int spins = f->spins;
    send(tbl({{"name", "evtEggReadingPageSuccess"}, {"book", "bkborelog"}, {"page", 1}}));
    run(800);
    EXPECT_EQ(f->spins, spins) << "the spinner waits 900 ms";
    run(300);
    EXPECT_EQ(f->spins, spins + 1);
    readThrough(egg, "bkborelog");
    EXPECT_FALSE(prefs->paused);
}

TEST_F(CareReactions, AFinishedTouchSendsTheEggsPictureToTheWatchAtMostOnceAWhile) {
    auto keepWatch = addons::addonWatch::instance();
    auto watch = addons::addonWatch::create();
    std::vector<std::string> sent;
    watch->native.watchIsSupported = [] { return true; };
    watch->native.watchSendImage = [&](const std::string& id, const std::string& path) {
        EXPECT_EQ(id, egg->_id);
        EXPECT_TRUE(platform::fileExists(path)) << path;
        sent.push_back(path);
    };
    addons::addonWatch::setInstance(watch);
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s);
    sent.clear();  // the first room is no switch
    tap(480, 80);
    run(100);
    EXPECT_EQ(sent.size(), 1u);
    tap(480, 80);
    s->gotoRoom("kitchen", true);  // a switch between rooms asks too, within the same limit
    run(300);
    EXPECT_EQ(sent.size(), 1u);
    auto& clock = platform::engine().clock;
    const double offset = clock.wallOffset();
    clock.setWallOffset(offset + 31);
    s->gotoRoom("playroom", true);
    run(300);
    EXPECT_EQ(sent.size(), 2u);
    // A forced picture goes out at once.
    EXPECT_TRUE(watch->sendEggImage(s->actor, true));
    EXPECT_EQ(sent.size(), 3u);
    clock.setWallOffset(offset);
    addons::addonWatch::setInstance(keepWatch);
}

}  // namespace
}  // namespace testcare
