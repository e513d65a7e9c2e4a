// The mailbox button: the recount at home (the count against the pending gifts, the gift list
// kept once per event, flood protection and failures, nothing after the button is gone), the
// visited mailbox's count (full, room, failure, a gift already sent today) and its speech bubble.
#include "game/data/nestara.h"
#include "hud_fixture.h"

#include "game/comps/hud/ButtonMailbox.h"
#include "game/comps/dialogs/dialogSelectGift.h"
#include "game/services/hudCommon.h"
#include "game/online/requests.h"
#include "game/comps/loads/eggload.h"
#include "game/util/l10n.h"
#include "platform/value/format.h"
#include "support/online_test_library.h"

using namespace testhud;
using comps::ButtonMailbox;

namespace {

// Fixture for the cases below: it stands in for the online service, logs the kind of each request
// and plays back scripted answers. Tests either let the button send its requests or hand an answer
// straight to one of its callbacks.
struct MailboxButton : HudFixture {
    // Request kinds in the order they were sent. Cases clear it between steps, so counts taken
    // from it start at that point.
    std::vector<std::string> sent;
    // Answers by request kind, taken in turn (the last one repeats).
    std::map<std::string, std::vector<Value>> answers;
    void SetUp() override {
        HudFixture::SetUp();
        comps::hud::nestara().set("userName", "Me");
        // Looking up a kind with no script creates an empty list, so an unscripted request gets
        // the invalid-initialization failure instead of stopping the test.
        testonline::answer([this](const char* kind, const Value&) -> Value {
            sent.push_back(kind);
            auto& list = answers[kind];
            if (list.empty()) return tbl({{"resultcode", data::nestara::kResultInvalidInitialization}});
            Value r = list.front();
            // The last answer stays in place. With {flood, ok} the first request gets flood and
            // leaves {ok}, and each later one gets ok.
            if (list.size() > 1) list.erase(list.begin());
            return r;
        });
    }
    void TearDown() override {
        // The installed answer function captures this fixture, so it has to be taken off before
        // the fixture is gone.
        testonline::answer(nullptr);
        // Cases that called enterVisit() end while still visiting, so visit mode is left here,
        // before the base class tears down.
        if (app && app->manager && app->manager->isVisiting()) app->manager->leaveVisitMode();
        HudFixture::TearDown();
    }
    static Value ok(const Value& data) { return tbl({{"resultcode", 0}, {"resultdata", data}}); }
    static Value code(int c) { return tbl({{"resultcode", c}}); }
    static Value count(double n) { return ok(tbl({{"count", n}})); }
    // With the default ts, two events of the same sender and item are equal in every field, which
    // is what the duplicate case needs. Pass another ts to make them separate gifts.
    static Value event(const std::string& sender, const std::string& item, double ts = 1700000000) {
        return tbl({{"EID", "VG"}, {"RU", "VG#standard#Me"}, {"SU", sender}, {"TS", ts}, {"EP1", "standard"}, {"EP2", item}});
    }
    // Entries of extra are set after the defaults, so they win where the names are the same.
    std::shared_ptr<ButtonMailbox> box(const Value& extra = {}) {
        Value o = tbl({{"parent", obj(host)}, {"housename", "standard"}, {"img", "art/missing.png"}});
        if (extra.isTable()) extra.table()->forEach([&](const Value& k, const Value& v) {
            o.set(k.str(), v);
            return true;
        });
        return ButtonMailbox::create(o);
    }
    size_t sentOf(const std::string& kind) const { return static_cast<size_t>(std::count(sent.begin(), sent.end(), kind)); }
    // In seconds. Callers multiply by 1000 because run() takes milliseconds.
    static double recountTime() { return data::models::tuning("VALENTINE_GIFT_COUNT_TIME", 300); }
};

TEST_F(MailboxButton, AtHomeACountThatDiffersFetchesTheListAndKeepsEachGiftOnce) {
    // The third event equals the first, so these three entries make two gifts, which agrees with
    // the scripted count of 2.
    Value list = platform::arr({event("Ann", "fdcupcake"), event("Bo", "fdgrapes"), event("Ann", "fdcupcake")});
    // The first count of 2 is compared with no pending gifts and so leads to a list request. The
    // second meets two pending gifts and leads to none.
    answers["countevents"] = {count(2), count(2)};
    answers["queryevents"] = {ok(list)};
    auto b = box();
    run(100);  // never counted before: the first count goes at once
    EXPECT_EQ(sent, (std::vector<std::string>{"countevents", "queryevents"}));
    Value pending = ButtonMailbox::pendingGifts("standard");
    ASSERT_EQ(pending.length(), 2u);  // the repeated event is kept once
    // Lists held in a Value count from 1, so pending[1] is the first gift.
    EXPECT_EQ(pending[1]["sender"].str(), "Ann");
    EXPECT_EQ(pending[2]["item"].str(), "fdgrapes");
    EXPECT_EQ(pending[1]["event"]["RU"].str(), "VG#standard#Me");
    EXPECT_NEAR(data::models::appSession()["lastGiftRecount"]["standard"].toNumber(), platform::engine().clock.wallSeconds(), 2);
    // The next count, VALENTINE_GIFT_COUNT_TIME later, equals the pending list: no list is asked
    // for, the recount goes on.
    run(recountTime() * 1000 - 1000);
    EXPECT_EQ(sentOf("countevents"), 1u);
    // With the default of 300 seconds, 299.1 seconds have passed so far. This step reaches 300.2,
    // past the due time even if the interval began at the end of the first 100 ms.
    run(1100);
    EXPECT_EQ(sentOf("countevents"), 2u);
    EXPECT_EQ(sentOf("queryevents"), 1u);
    // A second list holding the same events adds nothing.
    b->getGiftListCallback(ok(list));
    // The earlier check covered a repeat inside one list; this one covers repeats of gifts already
    // kept.
    EXPECT_EQ(ButtonMailbox::pendingGifts("standard").length(), 2u);
}

TEST_F(MailboxButton, FloodProtectionRetriesSoonOtherFailuresStopTheRecount) {
    struct Case {
        Value answer;
        bool retried;
    };
    // A missing answer (a nil Value) is retried like flood protection. A count that is not a
    // number ends the recount like an error code.
    for (const Case& c : {Case{code(data::nestara::kResultFloodProtection), true}, Case{Value(), true},
                          Case{code(data::nestara::kResultInvalidInitialization), false}, Case{ok(tbl({{"count", "many"}})), false}}) {
        sent.clear();
        auto b = box();
        // The answer goes to the callback before any time runs, so no request precedes it and each
        // one logged below is a retry.
        b->getLocalCountCallback(c.answer);
        // A retry comes after 6 to 15 seconds, never before 6.
        run(5900);
        EXPECT_EQ(sentOf("countevents"), 0u);
        // 5900 + 9300 = 15200 ms, just past the longest delay. A retry finds no scripted count and
        // gets the invalid-initialization code, which stops the recount, so there is exactly one.
        run(9300);
        EXPECT_EQ(sentOf("countevents"), c.retried ? 1u : 0u) << c.answer.describe();
        // Destroyed so that this button can add no request to the next case's log.
        b->destroy();
    }
    // A flooded gift list is asked for again after a second.
    sent.clear();
    answers["queryevents"] = {code(data::nestara::kResultFloodProtection), ok(platform::arr({event("Cy", "fdstarfruit")}))};
    auto b = box();
    // One gift counted against none pending makes the button ask for the list at once.
    b->getLocalCountCallback(count(1));
    EXPECT_EQ(sentOf("queryevents"), 1u);
    run(1100);
    EXPECT_EQ(sentOf("queryevents"), 2u);
    EXPECT_EQ(ButtonMailbox::pendingGifts("standard").length(), 1u);
}

TEST_F(MailboxButton, NothingIsAskedWithoutAnOnlineNameAndNothingAfterTheButtonIsGone) {
    // Both answers would succeed, so a request that slipped out would leave a gift pending and
    // fail the last check too.
    answers["countevents"] = {count(1)};
    answers["queryevents"] = {ok(platform::arr({event("Ann", "fdcupcake")}))};
    comps::hud::nestara().set("userName", "");
    auto nameless = box();
    // Lasts longer than one recount interval, so both the immediate first count and the regular
    // one would have shown up.
    run(recountTime() * 1000 + 100);
    EXPECT_TRUE(sent.empty());
    nameless->destroy();
    comps::hud::nestara().set("userName", "Me");
    auto b = box();
    // No time runs between creation and destruction, so even the first count, due at once, must be
    // dropped.
    b->destroy();
    run(recountTime() * 1000 + 100);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(ButtonMailbox::pendingGifts("standard").length(), 0u);
}

TEST_F(MailboxButton, GiftEventsFromTheOnlineWorldAreCheckedBeforeTheyAreKept) {
    auto b = box();
    // Each bad event starts as a valid one with a single field spoiled, so its refusal can only
    // come from that field.
    Value noItem = event("Ann", "fdcupcake");
    noItem.set("EP2", Value());
    Value unknown = event("Ann", "ht_no_such_hat");
    Value longHouse = event("Ann", "fdcupcake");
    longHouse.set("EP1", std::string(200, 'h'));
    Value badTime = event("Ann", "fdcupcake");
    badTime.set("TS", "soon");
    Value control = event(std::string("A\nnn"), "fdcupcake");
    // The valid gift comes last, so a bad entry has to be skipped without ending the walk through
    // the list. Value(7) is an entry that is not even a table.
    b->getGiftListCallback(ok(platform::arr({noItem, unknown, longHouse, badTime, control, Value(7), event("Eve", "fdgrapes")})));
    Value pending = ButtonMailbox::pendingGifts("standard");
    ASSERT_EQ(pending.length(), 1u);
    EXPECT_EQ(pending[1]["sender"].str(), "Eve");
    // A list that is no list adds nothing; one longer than a full mailbox keeps a full mailbox.
    b->getGiftListCallback(ok(Value("lots")));
    EXPECT_EQ(ButtonMailbox::pendingGifts("standard").length(), 1u);
    Value many = platform::arr({});
    // Each event has its own timestamp, so none is dropped as a repeat and only the limit can cut
    // the list. Eve's gift is still pending and counts towards that limit.
    for (int i = 1; i <= 500; ++i) many.set(i, event("Ann", "fdcupcake", 1700000000 + i));
    b->getGiftListCallback(ok(many));
    EXPECT_EQ(ButtonMailbox::pendingGifts("standard").length(), ButtonMailbox::maxGifts());
}

TEST_F(MailboxButton, AVisitedMailboxOpensTheGiftChoiceUnlessFullOrGiftedToday) {
    ASSERT_TRUE(enterVisit());
    const double max = static_cast<double>(ButtonMailbox::maxGifts());
    struct Case {
        Value answer;
        const char* popupTitle;  // nullptr: no popup
        bool choice;
    };
    // The limit itself already counts as full, and a larger count does too. One below it opens the
    // choice, while a failed count opens neither popup nor choice.
    for (const Case& c : {Case{count(max), "MAILBOX_FULL_TITLE", false}, Case{count(max + 3), "MAILBOX_FULL_TITLE", false},
                          Case{count(max - 1), nullptr, true}, Case{code(data::nestara::kResultInvalidInitialization), nullptr, false}}) {
        sent.clear();
        answers["countevents"] = {c.answer};
        auto b = box();
        b->clickCallback();
        run(1500);
        EXPECT_EQ(sent, std::vector<std::string>{"countevents"});
        auto p = activePopup();
        if (c.popupTitle) {
            ASSERT_TRUE(p) << c.answer.describe();
            EXPECT_EQ(p->args["title"]["text"].toString(), L(c.popupTitle)) << c.answer.describe();
            EXPECT_EQ(p->args["body"]["text"].toString(), platform::format(L("MAILBOX_FULL_BODY"), {Value("Rosa")}));
            p->close(tbl({{"force", true}}));
        } else {
            EXPECT_FALSE(p) << c.answer.describe();
        }
        // The cast gives null both for no dialog and for a dialog of another type, so one check
        // covers all cases.
        auto top = std::dynamic_pointer_cast<comps::dialogSelectGift>(addons::addonDialog::topDialog());
        EXPECT_EQ(static_cast<bool>(top), c.choice) << c.answer.describe();
        if (top) addons::addonDialog::closeDialog();
        run(800);
        // The loading state must be over after each answer, the failed one included.
        EXPECT_FALSE(app->eggload && app->eggload->getLoading());
        b->destroy();
    }
    // A gift already sent to this house today: the "done" popup, nothing asked.
    comps::hud::nestara()["giftDates"].set("Rosastandard", ButtonMailbox::dayNumber());
    // The date was stored under the host's name joined to the house name, Rosa and standard, with
    // today's day number as its value.
    sent.clear();
    auto b = box();
    b->clickCallback();
    run(600);
    EXPECT_TRUE(sent.empty());
    ASSERT_TRUE(activePopup());
    EXPECT_EQ(activePopup()->args["title"]["text"].toString(), L("VALENTINE_DONE_TITLE"));
}

// A translation may name its arguments in its own order and more than once: the full-mailbox
// text goes through the game's one formatting path, which fills ordered placeholders.
TEST_F(MailboxButton, TheFullMailboxTextFillsOrderedPlaceholdersOfATranslation) {
    ASSERT_TRUE(enterVisit());
    auto l10n = util::localizer();
    ASSERT_TRUE(l10n && l10n->db.isTable());
    const Value before = l10n->db["MAILBOX_FULL_BODY"];
    l10n->db.set("MAILBOX_FULL_BODY", "|1| hat schon genug Post. Morgen wieder zu |1|!");
    answers["countevents"] = {count(static_cast<double>(ButtonMailbox::maxGifts()))};
    auto b = box();
    b->clickCallback();
    run(1500);
    auto p = activePopup();
    // Put back before the assertion, because a failing ASSERT_TRUE leaves the function at once and
    // later tests would read the altered text.
    l10n->db.set("MAILBOX_FULL_BODY", before);
    ASSERT_TRUE(p);
    // One argument fills both places, since |1| names it by position and is not used up by the
    // first.
    EXPECT_EQ(p->args["body"]["text"].toString(), "Rosa hat schon genug Post. Morgen wieder zu Rosa!");
    p->close(tbl({{"force", true}}));
    b->destroy();
}

TEST_F(MailboxButton, TheSpeechBubbleShowsAnUnseenHolidayOrPendingGiftsAtHomeOnly) {
    // An empty stored value differs from yearText(), so the holiday counts as unseen.
    app->manager->setLSItem("valentines", "");
    auto b = box(tbl({{"speechbubble", "art/missing.png"}, {"holiday", "valentines"}}));
    ASSERT_TRUE(b->speechbubble);
    EXPECT_TRUE(b->speechbubble->isVisible());  // this year's mailbox not yet seen
    b->clickCallback();
    // The holiday name is also the storage key, and the click stores the year text under it.
    EXPECT_EQ(app->manager->getLSItem("valentines", "").toString(""), ButtonMailbox::yearText());
    EXPECT_FALSE(b->speechbubble->isVisible());
    addons::addonDialog::closeDialog();
    run(600);
    b->getGiftListCallback(ok(platform::arr({event("Ann", "fdcupcake")})));
    EXPECT_TRUE(b->speechbubble->isVisible());  // a gift waits
    b->destroy();
    ASSERT_TRUE(enterVisit());
    // This holiday has another key, which the click above did not mark, and Ann's gift is still
    // pending. Either could raise the bubble at home, so only the visit keeps it down.
    auto visited = box(tbl({{"speechbubble", "art/missing.png"}, {"holiday", "valentines2"}}));
    EXPECT_FALSE(visited->speechbubble->isVisible());
}

}  // namespace
