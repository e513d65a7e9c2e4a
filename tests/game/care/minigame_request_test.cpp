// A minigame request on the started game: the shelf's minigame tab opens the requested game's room
// and leaving it fulfils the request, as the saved game shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "care_fixture.h"
#include "game/addons/addonEggPrefs.h"
#include "game/data/minigamedata.h"
#include "game/data/rooms.h"
#include "game/views/care/careInventory.h"

namespace testcare {
namespace {

struct MinigameRequest : CareFixture {
    std::vector<platform::ListenerId> listeners;
    std::vector<std::string> heard;

    void TearDown() override {
        for (auto id : listeners) platform::runtime().removeEventListener(id);
        CareFixture::TearDown();
    }
    void hear(const char* name) {
        listeners.push_back(platform::runtime().addEventListener(name, [this, name](const Value&) -> Value {
            heard.push_back(name);
            return {};
        }));
    }
    static platform::DisplayObjectPtr named(const platform::DisplayObjectPtr& o, const std::string& name) {
        if (!o) return nullptr;
        if (o->name == name) return o;
        if (auto g = std::dynamic_pointer_cast<platform::Group>(o))
            for (int i = 1; i <= g->numChildren(); ++i)
                if (auto f = named(g->child(i), name)) return f;
        return nullptr;
    }
};

// Every game of the tab names a room of the care scene's table.
TEST_F(MinigameRequest, EveryGameOfTheTabIsAMinigameRoom) {
    Value games = data::minigamedata::list();
    ASSERT_EQ(games.length(), 6u);
    for (size_t i = 1; i <= games.length(); ++i) {
        const std::string room = games[static_cast<int>(i)]["room"].toString();
        EXPECT_TRUE(data::rooms::isRoom(room) && data::rooms::isMinigame(room)) << room;
    }
}

// The request in the save; a tap on the game's cell of the playroom's minigame tab opens its room;
// its quit button ends the game, the results' quit leads back to the playroom and the request is
// fulfilled and gone from the save.
TEST_F(MinigameRequest, TheTabOpensTheRequestedGameAndLeavingItFulfilsTheRequest) {
    hear("evtEggPrefFulfilled");
    hear("evtEggRequestFulfilled");
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s);
    app->manager->eggPrefs->activatePreference(egg, tbl({{"item", "rirevide"}, {"category", "minigame"}, {"trigger", "test"}}));
    ASSERT_EQ(savedEgg()["request"]["name"].toString(), "rirevide") << "the request is in the save";

    auto shelf = std::dynamic_pointer_cast<game::views::careInventory>(s->inv);
    ASSERT_TRUE(shelf && shelf->panel);
    int tab = 0;
    for (const auto& t : shelf->panel->tabs)
        if (t.name == "minigames") tab = t.idx;
    ASSERT_GT(tab, 0);
    shelf->panel->selectIdx(tab);
    run(600);
    auto cell = named(shelf->panel->group(), "minigame:rirevide");
    ASSERT_TRUE(cell) << "the tab lists the game by its room key";
    auto button = named(cell, "button");
    ASSERT_TRUE(button);
    const auto at = button->localToContent(0, 0);
    tap(at.x, at.y);
    run(400);
    ASSERT_EQ(s->curroom, "rirevide");
    EXPECT_EQ(app->session["room"].toString(), "rirevide");
    EXPECT_TRUE(heard.empty());

    auto quit = named(s->ui, "mgQuit");
    ASSERT_TRUE(quit);
    const auto q = quit->localToContent(0, 0);
    tap(q.x, q.y);
    run(3000);
    EXPECT_EQ(s->curroom, "rirevide") << "the results first";
    EXPECT_TRUE(heard.empty());
    auto results = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(results);
    const auto b = results->button("quit")->contentBounds();
    tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    run(1500);
    EXPECT_EQ(s->curroom, "playroom");
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "evtEggRequestFulfilled"), 1);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "evtEggPrefFulfilled"), 1);
    EXPECT_FALSE(egg->getActiveRequest().isTable());
    Value saved = savedEgg();
    ASSERT_TRUE(saved.isTable());
    EXPECT_FALSE(saved["request"]["name"].truthy()) << "the fulfilled request left the save";
}

// Another game than the requested one fulfils nothing.
TEST_F(MinigameRequest, AnotherGameLeavesTheRequest) {
    hear("evtEggPrefFulfilled");
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s);
    app->manager->eggPrefs->activatePreference(egg, tbl({{"item", "eggbalance"}, {"category", "minigame"}, {"trigger", "test"}}));
    s->gotoRoom("rorarizariz", true);
    run(300);
    s->gotoRoom("playroom", true);
    run(1500);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(egg->getActiveRequest()["name"].toString(), "eggbalance");
}

}  // namespace
}  // namespace testcare
