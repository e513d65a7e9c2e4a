// The playroom's spell bottles (records from outside checked, five bottles, the opened record gone
// from the saved game, the banner's lines and its wait), the bathroom (candle flames, worn props
// hidden, the end of the tutorial) and the bedroom (foreground, the egg's place, no lamp).
#include "game/microgames/mg_fixture.h"

#include "framework/qvl1100/qvSessionManager.h"
#include "game/addons/addonGameCenter.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/HouseData.h"
#include "game/data/models/modelEgg.h"
#include "game/data/spellRecords.h"
#include "game/microgames/mgSleep.h"
#include "game/util/require.h"
#include "game/util/l10n.h"
#include "game/util/textBox.h"
#include "game/views/care/svPlayroom.h"
#include "game/views/care/svRooms.h"
#include "game/views/care/sleepmgReturn.h"
#include "game/views/care/vGame.h"
#include "platform/value/json.h"

namespace testmg {
namespace {

using game::views::svPlayroom;

Value spell(const std::string& sender, double ts, const Value& ep1, const Value& ep2, const Value& ep3, const Value& ep4) {
    return tbl({{"RU", "me"}, {"SU", sender}, {"TS", ts}, {"EP1", ep1}, {"EP2", ep2}, {"EP3", ep3}, {"EP4", ep4}});
}

struct Rooms : MgFixture {
    Value spells() const { return data::spellRecords::userSpells(user()->data); }
    void add(const Value& rec) { spells().set(spells().length() + 1, rec); }
    std::shared_ptr<svPlayroom> playroom() const { return std::dynamic_pointer_cast<svPlayroom>(s->sv); }
    // The user record as the session file holds it.
    std::string savedText() {
        run(300);
        auto ks = util::overeasy("session.dat", tbl({{"modelname", "session"}}));
        EXPECT_TRUE(ks);
        if (!ks) return "";
        auto reader = qvl1100::qvSessionManager::create(tbl({{"enckey", ks->toValue()}, {"key", ks->key}, {"noload", true}}));
        return platform::jsonEncode(reader->readfile("session.dat", platform::Folder::Documents));
    }
};

// Every field of a record from outside is checked: a damaged record is dropped with a log line and
// the list that remains is saved; sound records stay.
TEST_F(Rooms, DamagedSpellRecordsAreDroppedAndTheRestSaved) {
    const std::string id = egg->_id;
    const std::string longName(data::spellRecords::kMaxSender + 1, 'a');
    const std::pair<Value, const char*> bad[] = {
        {spell("Ann", 1, "spnothing", 1, 1, id), "EP1"},   {spell("Ann", 2, 5, 1, 1, id), "EP1"},
        {spell("Ann", 3, "sppieface", 0, 1, id), "EP2"},   {spell("Ann", 4, "sppieface", 6, 1, id), "EP2"},
        {spell("Ann", 5, "sppieface", 2.5, 1, id), "EP2"}, {spell("Ann", 6, "sppieface", "2", 1, id), "EP2"},
        {spell("Ann", 7, "sppieface", 1, 11, id), "EP3"},  {spell("Ann", 8, "sppieface", 1, 0, id), "EP3"},
        {spell("Ann", 9, "sppieface", 1, 1, "../x"), "EP4"}, {spell("Ann", 10, "sppieface", 1, 1, ""), "EP4"},
        {spell(longName, 11, "sppieface", 1, 1, id), "SU"}, {spell("A\nB", 12, "sppieface", 1, 1, id), "SU"},
        {spell("", 13, "sppieface", 1, 1, id), "SU"},
    };
    for (const auto& [rec, field] : bad) {
        auto why = data::spellRecords::fault(rec);
        ASSERT_TRUE(why) << platform::jsonEncode(rec);
        EXPECT_NE(why->find(field), std::string::npos) << *why;
        add(rec);
    }
    add(spell("Bea", 20, "sppieface", 5, 10, id));
    add(spell("Cy", 21, "spballofspiders", 1, 1, "otherEgg"));
    enter("playroom");
    ASSERT_EQ(spells().length(), 2u);
    EXPECT_EQ(spells()[1]["SU"].toString(), "Bea");
    ASSERT_EQ(playroom()->spellBottles.size(), 1u) << "the other egg's record stays in the list, without a bottle";
    const std::string saved = savedText();
    EXPECT_EQ(saved.find("spnothing"), std::string::npos) << "the dropped records left the file";
    EXPECT_NE(saved.find("\"Bea\""), std::string::npos);
}

// Seven records for this egg: five bottles. Opening one shows greeting EP2 and message EP3 with the
// sender, removes the first matching record (the same sender and time twice) and the removal is in
// the session file; a second bottle opened while the banner waits shows nothing new.
TEST_F(Rooms, FiveBottlesStandAndAnOpenedRecordLeavesTheSavedGame) {
    record({"evtSpellBottleOpened", "evtSpellAnimDone"});
    const std::string id = egg->_id;
    add(spell("Dot", 100, "sppieface", 3, 7, id));
    add(spell("Dot", 100, "spsparklesurprise", 1, 2, id));
    for (int i = 0; i < 5; ++i) add(spell("Eve", 200 + i, "spballofspiders", 2, 3, id));
    enter("playroom");
    auto p = playroom();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->spellBottles.size(), 5u);
    p->onSpellTouch(0, tbl({{"phase", "began"}}));
    EXPECT_EQ(seen("evtSpellBottleOpened"), 0) << "only the release opens it";
    p->onSpellTouch(0, tbl({{"phase", "ended"}}));
    EXPECT_EQ(seen("evtSpellBottleOpened"), 1);
    EXPECT_EQ(p->spellMessageText->text, L("NESTARA_SPELL_GREETING_03") + L("NESTARA_SPELL_MESSAGE_07"));
    EXPECT_EQ(p->spellSenderText->text, L("NESTARA_SPELL_OPENED") + "Dot");
    ASSERT_EQ(spells().length(), 6u);
    EXPECT_EQ(spells()[1]["EP1"].toString(), "spsparklesurprise") << "the first of the two equal records went";
    run(1000);
    EXPECT_FALSE(p->spellBottles[0].icon->isVisible());
    p->onSpellTouch(1, tbl({{"phase", "ended"}}));
    EXPECT_EQ(seen("evtSpellBottleOpened"), 1) << "1 s later the banner still waits";
    run(1400);
    EXPECT_EQ(seen("evtSpellAnimDone"), 1);
    p->onSpellTouch(1, tbl({{"phase", "ended"}}));
    EXPECT_EQ(seen("evtSpellBottleOpened"), 2) << "2.4 s later it opens";
    const std::string saved = savedText();
    EXPECT_EQ(saved.find("\"sppieface\""), std::string::npos) << "the opened record is not in the file";
    EXPECT_NE(saved.find("\"Eve\""), std::string::npos);
    // The next opening shows the next ones.
    s->gotoRoom("kitchen", true);
    s->gotoRoom("playroom", true);
    run(400);
    EXPECT_EQ(playroom()->spellBottles.size(), 5u);
    EXPECT_EQ(spells().length(), 5u);
}

// The bathroom: a house type's candle flames play "idle" and go with the room; worn props hide
// (the eyes and mouth stay) and come back on leaving.
TEST_F(Rooms, TheBathroomLightsCandlesAndHidesWornPropsUntilTheEggLeaves) {
    Value type = data::HouseData::HTYPES()["standard"];
    Value keep = type["roomFX"];
    Value flame = tbl({{"img", "art/global_assets/animation/vfx_candle_flames1.png"},
                       {"frames", platform::arr({1, 2, 3})},
                       {"sequence", platform::arr({tbl({{"name", "idle"}, {"frames", platform::arr({1, 2, 3})},
                                                        {"time", 400}, {"loopCount", 0}})})},
                       {"x", 120},
                       {"y", 300}});
    type.set("roomFX", tbl({{"candles", tbl({{"bathroom", platform::arr({flame, flame})}})}}));
    s = open();
    ASSERT_TRUE(s);
    comps::dbmanager::instance()->load(std::vector<std::string>{"clothes"});
    auto worn = s->actor->addProp(comps::dbmanager::instance()->getById("htpartyhat", "clothes"));
    ASSERT_TRUE(worn && worn->prop->img);
    auto hat = worn->prop->img;
    auto eyes = s->actor->eyes->ui;
    s->gotoRoom("bathroom", true);
    run(100);
    auto bath = std::dynamic_pointer_cast<game::views::svBathroom>(s->sv);
    ASSERT_TRUE(bath);
    ASSERT_EQ(bath->roomFX.size(), 2u);
    EXPECT_EQ(bath->roomFX[0]->sequence(), "idle");
    EXPECT_TRUE(bath->roomFX[0]->isPlaying());
    EXPECT_FALSE(hat->isVisible());
    EXPECT_TRUE(eyes->isVisible());
    auto flameSprite = bath->roomFX[0];
    s->gotoRoom("playroom", true);
    EXPECT_TRUE(hat->isVisible());
    EXPECT_TRUE(flameSprite->isRemoved());
    type.set("roomFX", keep);
}

struct TutorialBathroom : Rooms {
    std::string nursery = "doneStage2";
    std::vector<std::pair<const char*, const char*>> flags() const override {
        return {{"tutIntro", "done"}, {"tutNursery", nursery.c_str()}, {"tutGame", "todo"}, {"tutAll", "todo"}};
    }
};

// A game network that only counts its sign-ins (refused, so nothing more is asked of it).
struct CountingNetwork : platform::native::GameNetwork {
    int inits = 0;
    void init(const std::string&, Listener l) override {
        ++inits;
        l(tbl({{"isError", true}}));
    }
    void request(const std::string&, const Value&, Listener) override {}
};

// After the adoption pen's stage the bathroom ends the tutorial (and signs in to the game network);
// before it the tutorial goes on with the two care tabs only.
TEST_F(TutorialBathroom, TheBathroomEndsTheTutorialOnlyAfterTheAdoption) {
    record({"evtTutorialFinished"});
    auto net = std::make_shared<CountingNetwork>();
    auto kept = app->gamecenter;
    app->gamecenter = addons::addonGameCenter::create(net);
    for (const char* stage : {"doneStage1", "doneStage2"}) {
        SCOPED_TRACE(stage);
        user()->sess("tutNursery", stage);
        user()->sess("tutAll", "todo");
        app->session.set("intutorial", true);
        s = open();
        ASSERT_TRUE(s);
        s->gotoRoom("kitchen", true);
        s->gotoRoom("bathroom", true);
        run(100);
        const bool ends = std::string(stage) == "doneStage2";
        EXPECT_EQ(seen("evtTutorialFinished"), ends ? 1 : 0);
        EXPECT_EQ(app->session["intutorial"].truthy(), !ends);
        EXPECT_EQ(net->inits, ends ? 1 : 0);
        EXPECT_EQ(platform::jsonEncode(s->shelfTabs),
                  ends ? R"(["hygene","medicine","minigames"])" : R"(["hygene","medicine"])");
        if (ends) {
            for (const char* k : {"tutNursery", "tutAll", "tutGame", "tutHood", "tutHouse", "tutIntro", "tutBackyard"})
                EXPECT_EQ(user()->sess(k).toString(), "done") << k;
        }
        app->gotoView("views.vNursery");
        run(400);
    }
    app->gamecenter = kept;
}

// The bedroom: its foreground, the egg 30 points above the bottom, the sleep microgame without a
// lamp: a sleeping egg stays asleep and leaving removes the foreground.
TEST_F(Rooms, TheBedroomKeepsASleepingEggAsleepAndTakesItsForegroundAlong) {
    s = open();
    ASSERT_TRUE(s);
    s->gotoRoom("bedroom", true);
    run(100);
    ASSERT_TRUE(s->fg);
    auto fg = s->fg;
    EXPECT_EQ(s->actor->y, AS().height - 30);
    auto m = std::dynamic_pointer_cast<microgames::mgSleep>(s->mg);
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->lampCheck.has_value());
    s->gotoRoom("kitchen", true);
    EXPECT_TRUE(fg->isRemoved());
    EXPECT_FALSE(s->fg);
    egg->sleep();
    s->gotoRoom("bedroom", true);
    run(3000);
    EXPECT_TRUE(egg->isSleeping());
    EXPECT_TRUE(std::dynamic_pointer_cast<microgames::mgSleep>(s->mg));
}

}  // namespace
}  // namespace testmg

namespace testmg {
namespace {

// Back from the sleep minigame: behind its blocker the playroom opens with books and lamp
// transparent, fades them and the scene's layers in, and lets go of the blocker 500 ms after its
// first frame; until then no touch reaches the room.
TEST_F(Rooms, ThePlayroomFadesInBehindTheSleepMinigamesBlockerAndThenLetsItGo) {
    user()->sess("tutAll", "done");
    enter("kitchen");
    ASSERT_TRUE(s);
    game::views::sleepmgReturn::leaveBlocker(*s);
    ASSERT_TRUE(s->sleepmgBlocker);
    auto blocker = s->sleepmgBlocker;
    EXPECT_EQ(blocker->parent(), s->ui);
    s->fground->setAlpha(0);
    s->hud->setAlpha(0);
    s->gotoRoom("playroom", true);
    auto p = playroom();
    ASSERT_TRUE(p && p->books && p->lamp);
    EXPECT_DOUBLE_EQ(p->books->alpha(), 0);
    EXPECT_DOUBLE_EQ(p->lamp->alpha(), 0);
    blocker->toFront();
    int reached = 0;
    p->books->addEventListener("touch", [&](const Value&) {
        ++reached;
        return Value(true);
    });
    {
        auto b = p->books->contentBounds();
        tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    EXPECT_EQ(reached, 0) << "swallowed by the blocker";
    run(300);
    EXPECT_TRUE(s->sleepmgBlocker);
    EXPECT_GT(p->books->alpha(), 0);
    run(400);
    EXPECT_FALSE(s->sleepmgBlocker) << "gone 500 ms after the first frame";
    EXPECT_TRUE(blocker->isRemoved());
    run(700);
    EXPECT_DOUBLE_EQ(p->books->alpha(), 1);
    EXPECT_DOUBLE_EQ(p->lamp->alpha(), 1);
    EXPECT_DOUBLE_EQ(s->fground->alpha(), 1);
    EXPECT_DOUBLE_EQ(s->hud->alpha(), 1);
}

}  // namespace
}  // namespace testmg
