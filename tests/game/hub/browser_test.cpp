// The house browser: its rules as tables (random batches, friend buttons, the search text cut on
// whole characters, players from outside) and the scene on the running game with the real view
// mode table, the user's record and the online client (a test library answering): the first mode,
// the batch kept for the next opening, a visit that costs one ticket, a failed one that costs none,
// and a tap beyond the list that a live build ignores.
#include <gtest/gtest.h>

#include "game/data/nestara.h"
#include "game/dialogs/app_fixture.h"
#include "game/util/datatable.h"
#include "game/views/online/nestaraBrowser.h"
#include "game/comps/actor/NestaraUserOverlay.h"
#include "game/views/online/vNestaraOnline.h"
#include "game/views/nhood/vNhood.h"
#include "support/online_test_library.h"

namespace {

namespace nb = game::views::nestaraBrowser;
using platform::arr;
using platform::tbl;
using platform::Value;

// Each row gives the player count, the start index, the batch size, the first and last index
// expected and the next start. Indices count from 1 and wrap: from 21 of 25 a batch of ten is 21
// to 25 and then 1 to 5, so the next start is 6. A start outside the list (0 or 26) falls back to
// 1. With 4 players from 3 the batch shrinks to 3, 4, 1, 2, so nobody is shown twice.
TEST(HouseBrowser, RandomPlayersComeInBatchesRoundTheList) {
    struct Case {
        int count, start, batch;
        std::vector<int> first;  // first and last index shown
        int next;
    } cases[] = {{25, 1, 10, {1, 10}, 11},  {25, 11, 10, {11, 20}, 21}, {25, 21, 10, {21, 5}, 6},
                 {25, 0, 10, {1, 10}, 11},  {25, 26, 10, {1, 10}, 11},  {4, 3, 10, {3, 2}, 3},
                 {0, 1, 10, {}, 1}};
    for (const Case& c : cases) {
        const nb::Batch b = nb::randomBatch(c.count, c.start, c.batch);
        SCOPED_TRACE(std::to_string(c.count) + " from " + std::to_string(c.start));
        EXPECT_EQ(static_cast<int>(b.indices.size()), std::min(c.count, c.batch));
        // With no players there is no first or last index, and front() or back() on an empty
        // vector is undefined, so that row checks just the size and the next start.
        if (!c.first.empty()) {
            EXPECT_EQ(b.indices.front(), c.first[0]);
            EXPECT_EQ(b.indices.back(), c.first[1]);
        }
        EXPECT_EQ(b.next, c.next);
    }
    // Three openings of 25: 1-10, 11-20, 21-25 and 1-5.
    std::vector<int> seen;
    int start = 1;
    // Each turn starts from the index the last one handed back, as the scene does between openings
    // through the user's record.
    for (int i = 0; i < 3; ++i) {
        const nb::Batch b = nb::randomBatch(25, start, 10);
        seen.insert(seen.end(), b.indices.begin(), b.indices.end());
        start = b.next;
    }
    // The first two openings fill 20 places, so what follows them is the third batch, the one that
    // wraps.
    const std::vector<int> third(seen.begin() + 20, seen.end());
    EXPECT_EQ(third, (std::vector<int>{21, 22, 23, 24, 25, 1, 2, 3, 4, 5}));
}

// The rows set a friend count of 3 or 100 against a limit of 100. At the limit a stranger loses
// the add button in the random and search modes but keeps it in the friends mode. Remove depends
// on friendship and not on the count, and the player's own entry gets neither button.
TEST(HouseBrowser, TheFriendButtonsFollowTheMode) {
    struct Case {
        int mode;
        bool isFriend, isSelf;
        size_t friends;
        bool add, remove;
    } cases[] = {
        {nb::kViewModeRandom, false, false, 3, true, false},     {nb::kViewModeRandom, true, false, 3, false, true},
        {nb::kViewModeRandom, false, false, 100, false, false},  {nb::kViewModeRandom, true, false, 100, false, true},
        {nb::kViewModeTopPlayers, false, true, 3, false, false}, {nb::kViewModeSearch, false, false, 100, false, false},
        {nb::kViewModeFriends, true, false, 100, false, true},   {nb::kViewModeFriends, false, false, 100, true, false},
        {nb::kViewModeFriends, false, true, 3, false, false},
    };
    for (const Case& c : cases) {
        // The last argument is the friend limit; the count before it reaches that limit in the
        // rows with 100.
        const nb::Buttons b = nb::friendButtons(c.mode, c.isFriend, c.isSelf, c.friends, 100);
        EXPECT_EQ(b.add, c.add) << c.mode << " friend " << c.isFriend << " self " << c.isSelf << " of " << c.friends;
        EXPECT_EQ(b.remove, c.remove) << c.mode << " friend " << c.isFriend << " self " << c.isSelf << " of " << c.friends;
    }
}

// The limit of 30 counts bytes, not characters. After 29 letters a two-byte é would end at byte
// 31, so the whole character goes and 29 bytes are kept; after 28 letters it ends exactly at 30
// and stays, and the b behind it is cut. Half a character would leave invalid UTF-8.
TEST(HouseBrowser, TheSearchTextIsCutOnWholeCharactersAndAnAtSignSearchesByAddress) {
    const std::string a29(29, 'a');
    struct Case {
        std::string typed, kept;
    } cases[] = {{std::string(30, 'a'), std::string(30, 'a')},
                 {std::string(31, 'a'), std::string(30, 'a')},
                 {a29 + "\xC3\xA9", a29},                       // é would end at byte 31
                 {a29 + "\xE2\x82\xAC" + "b", a29},             // € (3 bytes) from byte 30
                 {std::string(28, 'a') + "\xC3\xA9" + "b", std::string(28, 'a') + "\xC3\xA9"},
                 {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(nb::cutSearchText(c.typed, 30), c.kept) << c.typed;
    EXPECT_TRUE(nb::isAddressSearch("mum@home.org"));
    // The at sign alone decides: nothing needs to stand before or after it.
    EXPECT_TRUE(nb::isAddressSearch("@"));
    EXPECT_FALSE(nb::isAddressSearch("Pipkin"));
}

// A bad name refuses the whole player, while a bad value in another field is replaced or dropped.
// The name must be non-empty text, and 33 bytes is already too long.
TEST(HouseBrowser, PlayersFromOutsideAreCheckedBeforeTheyAreListed) {
    EXPECT_TRUE(nb::checkedPlayer(tbl({{"UN", ""}})).isNil());
    EXPECT_TRUE(nb::checkedPlayer(tbl({{"UN", 12}})).isNil());
    EXPECT_TRUE(nb::checkedPlayer(tbl({{"UN", std::string(33, 'x')}})).isNil());
    // One good name with four bad fields: the negative AI becomes 1, the text in H becomes 0, the
    // HT of 0 becomes 1, and the table in N is dropped to nil.
    const Value p = nb::checkedPlayer(tbl({{"UN", "Pip"}, {"AI", -3}, {"H", "lots"}, {"HT", 0}, {"N", tbl({})}}));
    ASSERT_TRUE(p.isTable());
    EXPECT_EQ(p["AI"].toNumber(), 1);
    EXPECT_EQ(p["H"].toNumber(), 0);
    EXPECT_EQ(p["HT"].toNumber(), 1);
    EXPECT_TRUE(p["N"].isNil());
    // Values that pass the checks come through unchanged, so the fallbacks above don't flatten
    // good data.
    const Value q = nb::checkedPlayer(tbl({{"UN", "Quince"}, {"AI", 502}, {"H", 9}, {"HT", 3}, {"N", "N-q"}}));
    EXPECT_EQ(q["AI"].toNumber(), 502);
    EXPECT_EQ(q["HT"].toNumber(), 3);
    EXPECT_EQ(q["N"].toString(), "N-q");
}

// The mode numbers, list names and visit modes are pinned as literals, so a change to a row of the
// real table shows up here. The loading list has no visit mode, since nobody can be visited from
// it.
TEST(HouseBrowser, TheViewModeTableIsTheScenesNumbersAndVisitModes) {
    ASSERT_EQ(nb::modes().size(), 5u);
    struct Case {
        int mode;
        const char* list;
        std::optional<int> visit;
    } cases[] = {{1, "randomList", 4}, {2, "friendsList", 1}, {3, "playersList", 2}, {4, "searchList", 8}, {5, "loadingList", std::nullopt}};
    for (const Case& c : cases) {
        const nb::ModeRow* r = nb::modeRow(c.mode);
        // An unknown mode gives a null row, so the test has to stop here before the row is read.
        ASSERT_TRUE(r) << c.mode;
        EXPECT_EQ(r->list, c.list);
        EXPECT_EQ(r->visitMode, c.visit) << c.mode;
    }
}

// The scene tests share this record and this online answer. A test sets the visit fields before it
// taps a house, because the answer reads them when the request arrives and not when it is
// installed.
struct BrowserScene : testdialogs::AppFixture {
    // The names of the requests in the order they were made, which lets a test prove that a tap
    // sent exactly one visit or nothing.
    std::vector<std::string> sent;
    // Zero answers with a house; another code answers with that code alone and no result data.
    int visitCode = 0;
    Value visitName;  // the name the visit's answer carries; nil: the one asked for
    Value visitAvatar = Value(4);  // the answer's avatar; nil: the answer names none
    void SetUp() override {
        // The base sets up the app and the user first, because the lines below write into that
        // user's record.
        AppFixture::SetUp();
        Value n = user()->data["nestara"];
        n.set("userName", "Tansy");
        Value random = arr({});
        // The 25 players R1 to R25 are enough for two full batches of ten and a third that wraps.
        // HT cycles through 2, 3, 1, staying within 1 to 3.
        for (int i = 1; i <= 25; ++i) random.table()->append(tbl({{"UN", "R" + std::to_string(i)}, {"AI", 1}, {"H", i}, {"HT", 1 + i % 3}}));
        n.set("toplists", tbl({{"topUsers", arr({tbl({{"UN", "Marigold"}, {"AI", 2}, {"H", 9}, {"HT", 2}})})},
                               {"randomUsers", random},
                               {"topEggs", arr({})}}));
        // The answer holds a pointer to this fixture, so it must not outlive the test.
        testonline::answer([this](const char* request, const Value& f) -> Value {
            sent.push_back(request);
            if (std::string(request) == "visit")
                return visitCode ? tbl({{"resultcode", visitCode}})
                                 : tbl({{"resultcode", 0},
                                        {"resultdata", tbl({{"CV", 5}, {"UN", visitName.isNil() ? f["UN"] : visitName}, {"AI", visitAvatar}, {"sharedData", house()}})}});
            return tbl({{"resultcode", 0}});
        });
    }
    void TearDown() override {
        // The answer goes before the rest is taken down, so that no late request can reach a
        // fixture that is being destroyed.
        testonline::answer(nullptr);
        AppFixture::TearDown();
    }
    // The result is null when another scene is current after the wait, so callers assert it before
    // using it.
    std::shared_ptr<game::views::vNestaraOnline> open() {
        app->gotoView("views.vNestaraOnline", tbl({{"fromView", "vNhood"}}));
        run(600);
        return std::dynamic_pointer_cast<game::views::vNestaraOnline>(app->getCurrentView());
    }
    // The stub's sample house, a snapshot the visit accepts.
    static Value house() {
        const Value snap = util::loadDataTable("data.nestara.stubAnswers").data["snapshot"];
        // A copy for each answer: changes the game makes to a visited house can't leak into the
        // loaded table and so into a later visit.
        return snap.isTable() ? Value(snap.table()->deepCopy()) : Value();
    }
    // The default of -1 tells a missing ticket count from a count of zero.
    double tickets() const { return user()->data["nestara"]["tickets"].toNumber(-1); }
};

TEST_F(BrowserScene, OpensOnTopPlayersWithoutFriendsAndShowsTheNextRandomBatchEachTime) {
    auto b = open();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->viewMode, nb::kViewModeTopPlayers);
    EXPECT_EQ(b->nameText->text(), "Marigold");
    EXPECT_EQ(b->flows[nb::kViewModeRandom].list.size(), 10u);
    EXPECT_EQ(b->flows[nb::kViewModeRandom].list.front().username, "R1");
    // The opening itself moves the stored index on, from 1 to 11 after ten players, even though
    // the scene starts on the top players and the random list has not been looked at yet.
    EXPECT_EQ(user()->data["nestara"]["nextRandomUser"].toNumber(), 11);
    b->viewModePressed(nb::kViewModeRandom);
    EXPECT_EQ(b->viewMode, nb::kViewModeRandom);
    // The button acts on the player being shown, here the first of the random list.
    b->addTouched();
    EXPECT_TRUE(user()->isUserInFriendsList("R1")) << "added from the random list";
    EXPECT_FALSE(b->addButton->isVisible());
    EXPECT_TRUE(b->removeButton->isVisible());
    // The browser is left and entered again, so the second opening has to take both the friend and
    // the next index from the user's record.
    app->gotoView("views.vNestaraCentral", tbl({{"noRegister", true}}));
    run(400);
    b = open();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->viewMode, nb::kViewModeFriends) << "with a friend the friends come first";
    EXPECT_EQ(b->flows[nb::kViewModeRandom].list.front().username, "R11");
}

// Fault mended: a 32-byte name without a space wrapped into five lines over the island.
TEST_F(BrowserScene, TheLongestNameShrinksIntoItsBox) {
    const std::string longest(32, 'W');
    // Script tables count from 1, so this is Marigold's entry. The name changes before the scene
    // opens and reads it.
    user()->data["nestara"]["toplists"]["topUsers"][1].set("UN", longest);
    auto b = open();
    ASSERT_TRUE(b);
    ASSERT_EQ(b->nameText->text(), longest);
    EXPECT_LE(b->nameText->height(), b->nameMaxHeight);
    // Fitting the box is not enough by itself: the strictly smaller size shows that the text was
    // shrunk to get there.
    EXPECT_LT(b->nameText->size(), game::views::vNestaraOnline::kNameSize);
    // R1 comes next on the same text object, so the size has to be worked out afresh for each name
    // and not carried over from the long one.
    b->viewModePressed(nb::kViewModeRandom);
    EXPECT_EQ(b->nameText->size(), game::views::vNestaraOnline::kNameSize) << "a short name at the full size again";
}

TEST_F(BrowserScene, AVisitCostsOneTicketAndAFailedOneNone) {
    // The failure comes first because it leaves the player in the browser, while the success ends
    // in another player's house.
    for (const int code : {-202, 0}) {
        SCOPED_TRACE(code);
        visitCode = code;
        auto b = open();
        ASSERT_TRUE(b);
        b->viewModePressed(nb::kViewModeRandom);
        const double before = tickets();
        // The name is taken from the list because the batch differs between openings. The vector
        // counts from 0 and houseTouched from 1, so entry 1 is house 2.
        const std::string visited = b->flows[nb::kViewModeRandom].list[1].username;
        // Without this the second round would still hold the first round's visit and the check for
        // exactly one would fail.
        sent.clear();
        b->houseTouched(2);
        run(6000);
        EXPECT_EQ(sent, std::vector<std::string>{"visit"});
        if (code) {
            EXPECT_EQ(tickets(), before) << "the ticket comes back";
            // Input is blocked while a visit is under way, so a failure must open it again or the
            // player would be stuck in the scene.
            EXPECT_TRUE(b->benabled) << "the scene takes taps again";
            run(300);
        } else {
            EXPECT_EQ(tickets(), before - 1);
            EXPECT_EQ(app->session["visitMode"].toNumber(), data::nestara::kNestaraVisitModeRandomUser);
            run(3000);
            // The visited house, with its owner's card and the add-friend button for a stranger.
            auto nhood = std::dynamic_pointer_cast<game::views::vNhood>(app->getCurrentView());
            ASSERT_TRUE(nhood);
            ASSERT_TRUE(nhood->ownerCard);
            EXPECT_EQ(nhood->ownerCard->shownName, visited);
            EXPECT_TRUE(nhood->ownerCard->addBtn);
        }
    }
}

// Fault mended: an answer whose name was junk (no text, too long, or another player's) showed the
// visited friend as "???" with the add-friend button.
TEST_F(BrowserScene, AVisitAnswerWithAJunkNameStillShowsTheFriendTapped) {
    user()->data["nestara"].set("friends", arr({tbl({{"UN", "Marigold"}, {"AI", 2}, {"H", 9}, {"HT", 2}})}));
    // Three kinds of junk: a number, a text of 300 bytes, and a well-formed name that belongs to
    // somebody else. The last one can be caught just by comparing it with the name that was asked
    // for.
    for (const Value& junk : {Value(42), Value(std::string(300, 'x')), Value("Somebody")}) {
        SCOPED_TRACE(junk.toString(""));
        visitName = junk;
        auto b = open();
        ASSERT_TRUE(b);
        b->viewModePressed(nb::kViewModeFriends);
        ASSERT_EQ(b->flows[nb::kViewModeFriends].list.front().username, "Marigold");
        b->houseTouched(1);
        run(9000);
        auto nhood = std::dynamic_pointer_cast<game::views::vNhood>(app->getCurrentView());
        ASSERT_TRUE(nhood && nhood->ownerCard);
        EXPECT_EQ(nhood->ownerCard->shownName, "Marigold");
        EXPECT_FALSE(nhood->ownerCard->addBtn) << "a friend is no stranger to add";
        EXPECT_EQ(app->session["visitUN"].toString(""), "Marigold");
        // Visit mode ends before the hub opens, so the next round starts from the player's own
        // world.
        app->manager->leaveVisitMode();
        app->gotoView("views.vNestaraCentral", tbl({{"noRegister", true}}));
        run(400);
    }
}

// Faults mended: a visit whose answer named no avatar gave the friend avatar 1 (the friend keeps
// the one it had; one the answer names replaces it), and the visited player's card in the
// neighbourhood showed the name unfiltered (the card filters it, wherever it stands).
TEST_F(BrowserScene, AVisitKeepsTheFriendsAvatarWhenTheAnswerNamesNoneAndTheCardFiltersTheName) {
    struct Case {
        const char* what;
        Value answered;
        double kept;
    } cases[] = {{"no avatar in the answer", Value(), 7}, {"the answer's avatar", Value(4), 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The friend is written anew in each round, because a visit may store another avatar in
        // this very entry.
        user()->data["nestara"].set("friends", arr({tbl({{"UN", "Shitface"}, {"AI", 7}, {"H", 9}, {"HT", 2}})}));
        // A nil value leaves the AI field out of the answer's table, which is how the answer names
        // no avatar.
        visitAvatar = c.answered;
        auto b = open();
        ASSERT_TRUE(b);
        b->viewModePressed(nb::kViewModeFriends);
        b->houseTouched(1);
        run(9000);
        auto nhood = std::dynamic_pointer_cast<game::views::vNhood>(app->getCurrentView());
        ASSERT_TRUE(nhood && nhood->ownerCard);
        EXPECT_EQ(user()->data["nestara"]["friends"][1]["AI"].toNumber(), c.kept);
        // The name is checked both as the card keeps it and as the label draws it; the first
        // letter and the last four stay, and the three between become stars.
        EXPECT_EQ(nhood->ownerCard->shownName, "S***face");
        EXPECT_EQ(nhood->ownerCard->nameText->text(), "S***face");
        app->manager->leaveVisitMode();
        app->gotoView("views.vNestaraCentral", tbl({{"noRegister", true}}));
        run(400);
    }
}

TEST_F(BrowserScene, ATapBeyondTheListIsIgnoredByALiveBuildAndLogged) {
    auto b = open();
    ASSERT_TRUE(b);
    app->env = qvl1100::qvApplicationBase::ENV_LIVE;
    const double before = tickets();
    // The top players' list has one entry, so 7 lies past its end and 0 before its start, as
    // houses count from 1.
    b->houseTouched(7);
    b->houseTouched(0);
    run(500);
    // The record of requests is not cleared after the opening, so this also shows that opening the
    // browser sends nothing.
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(tickets(), before);
    EXPECT_TRUE(b->benabled);
    EXPECT_EQ(app->getCurrentView()->name, "vNestaraOnline");
}

// What a caller may pass: an event to raise and a scene to go back to (the nursery's golden egg
// once came here for its sign-up; it opens the sign-up form itself now).
TEST_F(BrowserScene, TheCallersEventAndBackSceneAreKept) {
    struct Case {
        const char* what;
        Value options;
        const char* event;
        const char* backTo;
    } cases[] = {
        {"the hub's own", tbl({{"fromView", "vNhood"}}), nullptr, "vNestaraCentral"},
        {"the mailbox's code entry", tbl({{"event", "evtReferralEggRegistration"}, {"backView", "views.vMailbox"}}),
         "evtReferralEggRegistration", "vMailbox"},
        {"the nursery's referral egg",
         tbl({{"event", "evtReferralEggRegistration"}, {"backView", "views.vNursery"}, {"backArgs", tbl({{"showreg", true}})}}),
         "evtReferralEggRegistration", "vNursery"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int raised = 0;
        // The listener stands before the scene is opened, or the event raised at its start would
        // be missed. It refers to this round's counter, so it is removed before the round ends.
        const auto id = platform::runtime().addEventListener("evtReferralEggRegistration", [&raised](const Value&) -> Value {
            ++raised;
            return {};
        });
        app->gotoView("views.vNestaraOnline", c.options);
        run(800);
        auto b = std::dynamic_pointer_cast<game::views::vNestaraOnline>(app->getCurrentView());
        ASSERT_TRUE(b && b->backButton);
        // A null event in the row means that nothing may be raised.
        EXPECT_EQ(raised, c.event ? 1 : 0) << "raised once the scene started";
        tapOn(*b->backButton);
        run(1500);
        EXPECT_EQ(app->getCurrentView()->name, c.backTo);
        EXPECT_EQ(raised, c.event ? 1 : 0) << "and only then";
        platform::runtime().removeEventListener(id);
        // Back to the neighbourhood, so that each round enters the browser from the same scene
        // wherever the back button led.
        app->gotoView("views.vNhood");
        run(500);
    }
}

}  // namespace
