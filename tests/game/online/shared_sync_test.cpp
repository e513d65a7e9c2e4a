// Shared eggs in step with the online world, over the real client core and dispatch with a test
// library playing the server and the partner: lock decisions, the refresh pass, the list update
// (hand-over marks, the push queue), the retry lists and a take.
#include <gtest/gtest.h>

#include "game/online/addonNestara.h"
#include "game/data/HouseData.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/stats/stattables.h"
#include "platform/value/json.h"
#include "game/data/nestara.h"
#include "game/data/socialData.h"
#include "game/dialogs/app_fixture.h"
#include "game/online/requests.h"
#include "game/online/invitations.h"
#include "game/online/sharedEggs.h"
#include "game/online/sharedEggSync.h"
#include "game/widgets/popups/base.h"
#include "support/online_test_library.h"

namespace {

namespace nr = data::nestara;
using platform::arr;
using platform::tbl;
using platform::Value;

// Fixture for all the tests here: the client's requests end in the lambda installed by SetUp,
// which notes them in seen and answers from server. A test arranges local eggs with shared(), sets
// server, starts an online call and gives it frames with run() before it checks anything.
struct SharedSyncTest : testdialogs::AppFixture {
    std::shared_ptr<testonline::TestLibrary> lib;
    // May stay empty, and may return nil for requests a test doesn't care about: both turn into a
    // plain success without resultdata.
    std::function<Value(const std::string&, const Value&)> server;  // request, sent -> record
    // Filled before the answer is made, so it keeps the order of asking. It also collects what
    // opening a view sends, which is why tests clear it before the part they measure.
    std::vector<std::pair<std::string, Value>> seen;

    void SetUp() override {
        AppFixture::SetUp();
        lib = testonline::answer([this](const char* request, const Value& sent) {
            seen.emplace_back(request, sent);
            Value r = server ? server(request, sent) : Value();
            return r.isTable() ? r : tbl({{"resultcode", 0}});
        });
        // The name has to match the "me" that the tests use as creator, holder, lock owner and
        // localUser; the partner is "pal".
        user()->data["nestara"].set("userName", "me");
        user()->sess("tutAll", "done");
    }
    void TearDown() override {
        // The installed lambda captures this fixture, so it has to go before the fixture and the
        // app are taken down.
        testonline::answer(nullptr);
        AppFixture::TearDown();
    }
    // Makes a real egg through the manager and then marks it as shared. ceid is a Value because
    // the number may be stored as a number or as text, and several tests mix the two on purpose.
    std::shared_ptr<data::models::modelEgg> shared(int basket, const Value& ceid, const char* creator, const char* holder) {
        auto house = data::models::sessionHouse();
        std::shared_ptr<data::models::modelEgg> made;
        // The callback fills a local by reference and made is used right below, so the egg has to
        // be delivered before createEgg returns.
        app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", basket}, {"name", "Egg" + std::to_string(basket)}, {"eggtype", "normal"}}),
                                [&](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) {
                                    made = std::dynamic_pointer_cast<data::models::modelEgg>(e);
                                });
        EXPECT_TRUE(made);
        made->data.set("isMultiplayer", true);
        made->data.set("MultiplayerId", ceid);
        made->data.set("MultiplayerCreator", creator);
        made->data.set("currentOwner", holder);
        // The creator stands first, then the other player: creator "me" gives me, pal; creator
        // "pal" gives pal, me. The place matters, since server records can name an owner by it.
        made->data.set("owners", arr({creator, std::string(creator) == "me" ? "pal" : "me"}));
        return made;
    }
    // Names only, in the order of asking, so that a whole exchange can be compared in one line.
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        for (const auto& [r, _] : seen) out.push_back(r);
        return out;
    }
};

TEST_F(SharedSyncTest, ALockCountsAsHeldWhenOwnOrStaleButNeverForADeletedEggOrAnAcceptedWithdrawal) {
    // The limits come from the tuning table, so the cases below are built from P*M instead of
    // fixed ages. The limit itself is included: stamped at 5000, another's lock is still theirs at
    // 5000+P*M-1 and can be overridden at 5000+P*M.
    const double p = data::models::tuning("MULTIPLAYER_LOCK_UPDATE_TIMER", 0);
    const double m = data::models::tuning("LOCK_OVERRIDE_MULTIPLIER", 0);
    // With a product of 1 or less, the age P*M-1 would no longer be positive, and that case would
    // slide into the one where the server clock isn't ahead of the stamp.
    ASSERT_GT(p * m, 1);
    const Value take = tbl({{"UN", "pal"}, {"CEID", 7}, {"localUser", "me"}});
    // The same egg, but asked for by its creator with a purpose. Only this purpose meets the
    // inviteAccepted mark in the cases: with the mark a stale lock is refused, without it the lock
    // is granted.
    const Value withdraw = tbl({{"UN", "me"}, {"CEID", 7}, {"localUser", "me"}, {"takePurpose", "cancelInvite"}});
    // Each record is what the server tells about the lock, and held is the expected decision for
    // the player "me". Being deleted outweighs even an own lock, and times that are text or
    // missing give no lock.
    struct Case {
        const char* what;
        Value record;
        Value request;
        bool held;
    } cases[] = {
        {"own lock, fresh", tbl({{"eggLock", "me"}, {"locktimestamp", 1000}, {"currServerTime", 1000}}), take, true},
        {"own lock, ancient", tbl({{"eggLock", "me"}, {"locktimestamp", 0}, {"currServerTime", 1e9}}), take, true},
        {"another's aged P*M-1", tbl({{"eggLock", "pal"}, {"locktimestamp", 5000}, {"currServerTime", 5000 + p * m - 1}}), take, false},
        {"another's aged P*M", tbl({{"eggLock", "pal"}, {"locktimestamp", 5000}, {"currServerTime", 5000 + p * m}}), take, true},
        {"server clock behind the stamp", tbl({{"eggLock", "pal"}, {"locktimestamp", 5000 + p * m}, {"currServerTime", 5000}}), take, true},
        {"stale, withdrawing an accepted invitation",
         tbl({{"eggLock", "pal"}, {"locktimestamp", 0}, {"currServerTime", p * m}, {"inviteAccepted", "inviteAccepted"}}), withdraw, false},
        {"stale, withdrawing an open invitation", tbl({{"eggLock", "pal"}, {"locktimestamp", 0}, {"currServerTime", p * m}}), withdraw, true},
        {"own lock of a deleted egg", tbl({{"eggLock", "me"}, {"locktimestamp", 1}, {"currServerTime", 1}, {"wasDeleted", 1}}), take, false},
        {"times as text", tbl({{"eggLock", "pal"}, {"locktimestamp", "0"}, {"currServerTime", "99999"}}), take, false},
        {"no times", tbl({{"eggLock", "pal"}}), take, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(online::lockIsHeld(c.record, c.request, "me"), c.held);
        // The same through the requests: asked for, then checked; the check decides.
        seen.clear();
        // The request for the lock is refused with -1 while the check succeeds, so a held result
        // can only come from the checked record.
        server = [&](const std::string& request, const Value&) {
            return request == "checkmultiplayerlock" ? tbl({{"resultcode", 0}, {"resultdata", c.record}}) : tbl({{"resultcode", -1}});
        };
        std::vector<Value> got;
        online::takeMultiplayerEggLock(c.request, [&](const Value& a) { got.push_back(a); });
        run(100);
        // Exactly these two, whatever the outcome: a refused request doesn't skip the check, and a
        // lock not held isn't asked for again.
        EXPECT_EQ(requests(), (std::vector<std::string>{"requestmultiplayerlock", "checkmultiplayerlock"}));
        // One answer for each take, held or not. It is an ASSERT because got[0] is read next.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0]["haveLock"].truthy(), c.held);
    }
}

TEST_F(SharedSyncTest, TheRefreshPassGoesEggByEggAndAVersionFailureEndsIt) {
    // Number 1 is stored as a number and number 2 as text; both must be refreshed. Who created the
    // egg doesn't matter, only who holds it.
    shared(1, 1, "me", "me");
    shared(2, "2", "pal", "me");
    shared(3, 3, "pal", "pal");  // held by the partner: not refreshed
    shared(4, 4, "me", "me");
    int done = 0;
    online::updateAllMultiplayerLocks([&] { ++done; });
    run(200);
    // Three requests for four eggs, as egg 3 is with the partner. No server is set, so each gets
    // the default success and the pass moves on.
    EXPECT_EQ(requests(), (std::vector<std::string>{"updatelocktimestamp", "updatelocktimestamp", "updatelocktimestamp"}));
    // The callback belongs to the pass, not to the single egg: three refreshes, one call.
    EXPECT_EQ(done, 1);
    // The second egg's number goes out as the text it was stored as.
    EXPECT_EQ(seen[1].second["CEID"], Value("2"));
    EXPECT_EQ(seen[1].second["localUser"].str(), "me");

    seen.clear();
    // The same three eggs are due, but the first answer already ends the pass: one request instead
    // of three. The callback must still run, taking done from 1 to 2, or a caller waiting for it
    // would hang.
    server = [](const std::string&, const Value&) { return tbl({{"resultcode", nr::kResultIncompatibleVersion}}); };
    online::updateAllMultiplayerLocks([&] { ++done; });
    run(200);
    EXPECT_EQ(requests().size(), 1u);
    EXPECT_EQ(done, 2);
}

TEST_F(SharedSyncTest, TheListUpdateOverwritesEggsComingBackAndPushesHeldOnesOneAtATimeLastQueuedFirst) {
    auto back = shared(1, 11, "pal", "pal");  // the partner sent it to the player
    auto a = shared(2, 12, "me", "me");
    auto b = shared(3, 13, "me", "me");
    auto c = shared(4, 14, "me", "me");
    app->session.set("firstShare", true);
    app->gotoView("views.vNhood");
    run(200);
    // Drops whatever opening the view asked, so that only the update's own requests are counted.
    seen.clear();
    lib->mode = testonline::TestLibrary::Mode::Held;
    // The list gives each egg's holder in currentuser. Egg 11 is the only one whose holder differs
    // from the local copy (pal here, me there), and that difference is what makes it a hand-over.
    server = [&](const std::string& request, const Value&) {
        if (request != "getmultiplayeregglist") return tbl({{"resultcode", 0}});
        Value list = arr({});
        list.table()->append(tbl({{"UN", "pal"}, {"CEID", "11"}, {"currentuser", "me"}, {"lasttransfertime", 1700000000},
                                  {"MultiEggData", tbl({{"name", "Homer"}, {"food", 12}, {"status", "normal"}, {"owners", arr({"pal", "me"})}})}}));
        // No MultiEggData for these three: the player holds them, so the local copies are the ones
        // to push and there is nothing to overwrite.
        for (const char* ceid : {"12", "13", "14"}) list.table()->append(tbl({{"UN", "me"}, {"CEID", ceid}, {"currentuser", "me"}}));
        // The last element is no egg; it carries only the server's time, and code walking the list
        // has to cope with an entry without UN and CEID.
        list.table()->append(tbl({{"currServerTime", 1700000100}}));
        return tbl({{"resultcode", 0}, {"resultdata", list}});
    };
    int done = 0;
    online::updateAllMultiplayerEggs([&] { ++done; }, true);
    // Long enough for the list and for three pushes that wait for each other.
    run(8000);
    EXPECT_EQ(done, 1);
    // The egg that came back: its copy from the server, the nursery's marks, its times.
    EXPECT_EQ(back->data["name"].str(), "Homer");
    EXPECT_EQ(back->data["food"].toNumber(), 12);
    EXPECT_EQ(back->data["currentOwner"].str(), "me");
    EXPECT_TRUE(back->data["firstTimeBack"].truthy());
    EXPECT_TRUE(back->data["wasSent"].truthy());
    EXPECT_TRUE(back->data["playerNotSeenFeed"].truthy());
    // The default of -1 tells a missing time from a real 0, so the field must have been written.
    EXPECT_EQ(back->data["takeEggTime"].toNumber(-1), 0);
    // A moment ahead, not a duration: the time of the hand-over plus the delay. The tolerance of
    // 10 leaves room for the 8 seconds just run.
    EXPECT_NEAR(back->data["sendEggTime"].toNumber() - data::models::modelBase::now(), data::models::tuning("MP_SEND_EGG_DELAY", 0), 10);
    // Taken from the record's lasttransfertime, not from the device's clock.
    EXPECT_EQ(back->data["lastMultiplayerTransfer"].toNumber(), 1700000000);
    // The three held eggs: the first at once, the other two queued, the last queued first.
    std::vector<std::string> pushed;
    // Other requests may lie between the pushes and are passed over. idText makes a number 12 and
    // a text "12" compare alike.
    for (const auto& [r, sent] : seen)
        if (r == "updatemultiplayeregg") pushed.push_back(online::idText(sent["CEID"]));
    EXPECT_EQ(pushed, (std::vector<std::string>{"12", "14", "13"}));
    // Neither flag nor queue may keep waiting after the last push has been answered.
    EXPECT_FALSE(app->waitForMPEggUpdate);
    EXPECT_TRUE(online::multiplayerUpdateTimersActive());

    // Within the hold a second update asks nothing, but still ends.
    seen.clear();
    // This time the flag is false and the update before has only just ended. The callback still
    // has to come, so done goes from 1 to 2 without a request.
    online::updateAllMultiplayerEggs([&] { ++done; }, false);
    run(100);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(done, 2);
}

// The partner's record as the partner's game sends it: the risky request's answer is a word and
// reaches the copy; a record without report cards starts them anew instead of keeping the copy's
// old checkpoints and legacy counters. Both in the saved file.
TEST_F(SharedSyncTest, ThePartnersRecordBringsItsAnswerWordAndNewGradesWhenItHasNone) {
    // The egg is with the partner before and after, so the record refreshes the copy without a
    // change of hands.
    auto held = shared(1, 21, "pal", "pal");
    app->session.set("firstShare", true);
    app->gotoView("views.vNhood");
    run(200);
    // The copy's old report cards.
    held->data.set("grades", arr({tbl({{"checkpoints", 9}})}));
    held->data.set("sickCount", 4);
    // Puts the old values into the file first; otherwise their absence at the end would prove
    // nothing.
    held->save();
    // What the partner's game sends for its egg.
    auto partners = shared(2, 99, "pal", "pal");
    partners->data.set("lifeDeathRequest_asked", "juggleChainSaws");
    Value snap = data::socialData::createMultiplayerSnapshot(*partners);
    snap.set("grades", Value());  // an older partner game sends none
    snap.set("owners", arr({"pal", "me"}));
    // The helper has done its work and must not take part in the update; the server's list knows
    // only number 21.
    app->manager->unloadEgg(partners->_id);
    seen.clear();
    server = [&](const std::string& request, const Value&) {
        if (request != "getmultiplayeregglist") return tbl({{"resultcode", 0}});
        return tbl({{"resultcode", 0},
                    {"resultdata", arr({tbl({{"UN", "pal"}, {"CEID", "21"}, {"currentuser", "pal"}, {"MultiEggData", snap}}),
                                        tbl({{"currServerTime", 1700000100}})})}});
    };
    int done = 0;
    online::updateAllMultiplayerEggs([&] { ++done; }, true);
    run(4000);
    ASSERT_EQ(done, 1);
    // Read from the file and not from the egg in memory, so a change that was applied but never
    // saved fails here.
    const Value file = saved();
    const Value egg = file["eggs"][held->_id.c_str()];
    EXPECT_EQ(egg["lifeDeathRequest_asked"].toString(""), "juggleChainSaws");
    ASSERT_TRUE(egg["grades"][1].isTable());
    // The old card had 9 checkpoints. The default of -1 makes a card without the field fail as
    // well, so only a fresh 0 passes.
    EXPECT_EQ(egg["grades"][1]["checkpoints"].toNumber(-1), 0) << "new report cards, not the old ones";
    EXPECT_TRUE(egg["sickCount"].isNil()) << "the legacy counters go";
}

TEST_F(SharedSyncTest, RetryListsDropOnlyTheEntryOfTheAnsweredCreatorsEgg) {
    // Two creators with an egg numbered 5 each; the one numbered as text after a reload matches too.
    user()->data.set("MultiEggDeleteList", arr({tbl({{"UN", "ann"}, {"CEID", 5}, {"localUser", "me"}}),
                                                tbl({{"UN", "bob"}, {"CEID", "5"}, {"localUser", "me"}})}));
    // Both cases work on the same list, so their order counts: the first must leave both entries
    // for the second to remove one.
    struct Case {
        const char* what;
        int code;
        size_t left;
        const char* leftCreator;
    } cases[] = {
        {"a network failure keeps it", nr::kResultUnavailableUnreachable, 2, "ann"},
        {"users still in the list: nothing left to delete for the player", nr::kResultUsersStillInList, 1, "ann"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Lists count from 1, so 2 is the second entry. It is set anew for each case because a
        // turn may move it on.
        app->session.set("multiEggDeleteIndex", 2);  // bob's turn
        server = [&](const std::string&, const Value& sent) {
            // The answer names the creator that was asked for and the number 5 as a number. Bob's
            // entry holds "5" as text, and Ann's holds the same number: matching by number alone
            // would remove hers, matching by type would miss his.
            return tbl({{"resultcode", c.code}, {"resultdata", tbl({{"UN", sent["UN"]}, {"CEID", 5}})}});
        };
        online::deleteRetryTurn();
        run(100);
        Value list = user()->data["MultiEggDeleteList"];
        // Checked before the first entry is read. Ann's stands first in both cases, so the count
        // is what shows whether Bob's went.
        ASSERT_EQ(list.length(), c.left);
        EXPECT_EQ(list[1]["UN"].str(), c.leftCreator);
    }
    EXPECT_EQ(seen.back().second["UN"].str(), "bob");
}

TEST_F(SharedSyncTest, TakingAnEgg) {
    auto egg = shared(1, 21, "pal", "pal");
    const Value request = tbl({{"UN", "pal"}, {"CEID", 21}, {"localUser", "me"}});
    // One egg goes through all cases in turn. The successful take comes last, since after it the
    // player holds the egg and the refusals could no longer be told by the holder.
    struct Case {
        const char* what;
        Value lock;
        double serverVersion;
        const char* holder;  // afterwards
        bool transferred;
    } cases[] = {
        {"the partner plays with it", tbl({{"eggLock", "pal"}, {"locktimestamp", 100}, {"currServerTime", 101}}), 0, "pal", false},
        {"an outdated client asks nothing", Value(), nr::kNestaraClientVersion + 1, "pal", false},
        {"a stale lock", tbl({{"eggLock", "pal"}, {"locktimestamp", 0}, {"currServerTime", 1e6}}), 0, "me", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        user()->data["nestara"].set("serverVersion", c.serverVersion);
        // The lock record decides between the first and last case: an age of 101-100=1 is below
        // the limit, an age of 1000000 counts as stale. Only then is transfereggcontrol asked, and
        // its currentuser names the new holder.
        server = [&](const std::string& r, const Value&) {
            if (r == "checkmultiplayerlock") return tbl({{"resultcode", 0}, {"resultdata", c.lock}});
            if (r == "transfereggcontrol")
                return tbl({{"resultcode", 0}, {"resultdata", tbl({{"UN", "pal"}, {"CEID", "21"}, {"currentuser", "me"}})}});
            return tbl({{"resultcode", 0}});
        };
        // Raised here as the caller would do it, so every way out of the take, refusals included,
        // has to lower it.
        app->showLoad("", false);
        online::takeMultiplayerEgg(request, egg);
        run(300);
        EXPECT_FALSE(app->isLoading()) << "the loading screen never stays up";
        EXPECT_EQ(egg->data["currentOwner"].str(), c.holder);
        bool transferred = false;
        for (const auto& [r, _] : seen) transferred = transferred || r == "transfereggcontrol";
        EXPECT_EQ(transferred, c.transferred);
        // The version is compared before anything is sent, so not even the lock is asked for.
        if (c.serverVersion > nr::kNestaraClientVersion) {
            EXPECT_TRUE(seen.empty());
        }
        if (!c.transferred) {
            EXPECT_TRUE(popups::getActivePopup()) << "the player is told why";
        }
    }
    // Only the last case took the egg, so this is its hand-over: the wait before sending it on
    // starts now, and the player lands in the nursery.
    EXPECT_NEAR(egg->data["sendEggTime"].toNumber() - data::models::modelBase::now(), data::models::tuning("MP_SEND_EGG_DELAY", 0), 5);
    EXPECT_EQ(app->getCurrentViewName().value_or(""), "vNursery");
}

}  // namespace

namespace {

TEST_F(SharedSyncTest, InvitationsAreFiledOnceAndOnlyForEggsTheDeviceLacks) {
    user()->data["nestara"].set("friends", arr({tbl({{"UN", "pal"}})}));
    // With this filter only friends' invitations are let in. Pal is the only friend, so the
    // stranger's egg 34 falls out.
    user()->data["nestara"].set("eventFilters", tbl({{"mpInvites", nr::kMPInviteEventFilterAllowFriends}}));
    // The server sends "31" as text, so comparing without regard to the type is what keeps this
    // egg from being offered again.
    shared(1, 31, "pal", "pal");  // already here (its number stored as a number)
    // Two declined invitations: 33 is still in the server's list below, 99 is not.
    user()->data.set("declinedInvites", arr({tbl({{"UN", "pal"}, {"CEID", "33"}}), tbl({{"UN", "pal"}, {"CEID", "99"}})}));
    // An old message of the egg that is here now.
    user()->data.set("messages", arr({tbl({{"type", "invitation"}, {"sender", "pal"}, {"multiplayerId", "31"}, {"subject", "old"}})}));
    // An invitation as the server lists it: the creator still holds the egg, as currentuser equals
    // UN.
    auto entry = [](const char* un, const char* ceid, const char* id) {
        return tbl({{"UN", un}, {"CEID", ceid}, {"currentuser", un}, {"eggCreatedTime", 1700000000},
                    {"MultiEggData", tbl({{"_id", id}, {"name", "Pip"}, {"eggtype", "sugar"}, {"status", "idle"}})}, {"MultiEggFeed", arr({})}});
    };
    // Of five entries one survives: 31 is on the device, 33 was declined, 34 is from a stranger,
    // and 35 comes twice but may be filed once.
    Value list = arr({entry("pal", "31", "AAAA1111"), entry("pal", "33", "AAAA3333"), entry("stranger", "34", "AAAA4444"),
                      entry("pal", "35", "AAAA5555"), entry("pal", "35", "AAAA5555"), tbl({{"currServerTime", 1700003600}})});
    // The list is captured by reference, so giving it a new value later changes what the server
    // answers.
    server = [&](const std::string& r, const Value&) {
        return r == "getmultiplayerinvites" ? tbl({{"resultcode", 0}, {"resultdata", list}}) : tbl({{"resultcode", 0}});
    };
    int done = 0;
    online::updateGetMultiplayerInvites([&] { ++done; });
    run(100);
    EXPECT_EQ(done, 1);
    Value messages = user()->data["messages"];
    ASSERT_EQ(messages.length(), 1u) << "the friend's new egg only, once; the old message of the egg here is gone";
    EXPECT_EQ(online::idText(messages[1]["multiplayerId"]), "35");
    // An invitation lasts a day from the egg's creation by the server's clock. Created at
    // 1700000000 and listed at 1700003600, it is 3600 seconds old, which leaves 82800.
    EXPECT_NEAR(messages[1]["expiry"].toNumber() - messages[1]["timestamp"].toNumber(), 86400 - 3600, 1);
    // The declined one the server still lists stays declined; the other may come again.
    ASSERT_EQ(user()->data["declinedInvites"].length(), 1u);
    EXPECT_EQ(user()->data["declinedInvites"][1]["CEID"], Value("33"));

    // Within the minute nothing is asked.
    seen.clear();
    online::updateGetMultiplayerInvites([&] { ++done; });
    run(100);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(done, 2);

    // The invitation withdrawn: the list holds only the time.
    app->session.set("lastMPInviteUpdate", 0);
    list = arr({tbl({{"currServerTime", 1700007200}})});
    online::updateGetMultiplayerInvites([&] { ++done; });
    run(100);
    // The message stays and is only marked. The declined entry 33 goes, because a server that no
    // longer lists it can't offer it again.
    EXPECT_TRUE(user()->data["messages"][1]["inviteCanceled"].truthy());
    EXPECT_EQ(user()->data["declinedInvites"].length(), 0u);
}

}  // namespace

namespace {

// An egg the partner took: its copy is the server's, dressed as the server has it (the putters by
// their place among the owners), its personality by name, its time-out restarted because it changed
// hands; the player's hat the partner took off is back in the wardrobe once, the partner's own
// clothes are not the player's to get back.
TEST_F(SharedSyncTest, AnEggThePartnerTookComesDressedAsTheServerHasItAndThePlayersClothesComeBack) {
    // Local holder "me", while the record below says "pal": this is what makes the update treat
    // the egg as taken.
    auto egg = shared(1, 21, "me", "me");
    egg->data.set("owners", arr({"me", "pal"}));
    // The seventh field names who put the item on. The party hat is the player's and missing from
    // the server's record, the pumpkin hat is the player's and still worn, the trucker hat is the
    // partner's and missing: only the first may come back.
    egg->data.set("visuals", arr({arr({"htpartyhat", 0, 0, 0, 1, false, "me", "standard"}),
                                  arr({"htpumpkinhat", 3, 4, 0, 1, false, "me", "standard"}),
                                  arr({"httruckerbrown", 0, 0, 0, 1, false, "pal", "standard"})}));
    auto wardrobe = user();  // worn clothes come back to the player's own inventory
    // The later count of 1 means one return only if the wardrobe starts without the hat.
    ASSERT_FALSE(wardrobe->hasItem("htpartyhat"));
    app->gotoView("views.vNhood");
    run(200);
    std::vector<Value> timeouts;
    auto heard = platform::runtime().addEventListener("evtEggTimeoutActivated", [&](const Value& e) -> Value {
        timeouts.push_back(e);
        return {};
    });
    // Clothes travel as numbers, with putter and house type as numbers too. 1005 becomes
    // htpumpkinhat, moved from 3,4 to 7,8; its putter 1 is owners' first, "me". 2013 becomes
    // htpixelbeanie by putter 2, "pal". 999999 has no clothing behind it.
    const Value snapVisuals = arr({arr({1005, 7, 8, 0, 1, false, 1, 1}), arr({2013, 0, 0, 0, 1, false, 2, 1}), arr({999999, 0, 0, 0, 1, false, 2, 1})});
    server = [&](const std::string& request, const Value&) {
        if (request != "getmultiplayeregglist") return tbl({{"resultcode", 0}});
        return tbl({{"resultcode", 0},
                    {"resultdata", arr({tbl({{"UN", "me"}, {"CEID", "21"}, {"currentuser", "pal"},
                                             {"MultiEggData", tbl({{"name", "Egg1"}, {"status", "idle"}, {"owners", arr({"me", "pal"})},
                                                                   {"visuals", snapVisuals}, {"person", arr({5, 0, 0, 0, 0, 1})},
                                                                   {"timeout", 300}})}})})}});
    };
    // The callback may be null; the test relies on the run time instead.
    online::updateAllMultiplayerEggs(nullptr, true);
    run(4000);
    EXPECT_TRUE(egg->data["wasTaken"].truthy());
    EXPECT_EQ(platform::jsonEncode(egg->data["visuals"]),
              platform::jsonEncode(arr({arr({"htpumpkinhat", 7, 8, 0, 1, false, "me", data::HouseData::houseTypeFromNumber(1)}),
                                        arr({"htpixelbeanie", 0, 0, 0, 1, false, "pal", data::HouseData::houseTypeFromNumber(1)})})))
        << "a clothing number the table lacks is left out";
    // The record's person is a plain list of six, read by place from 1: the 5 in place 1 and the 1
    // in place 6 must land under the names of those places.
    EXPECT_EQ(egg->data["person"][data::stats::stattables::personalityFromIndex(1).c_str()].toNumber(), 5);
    EXPECT_EQ(egg->data["person"][data::stats::stattables::personalityFromIndex(6).c_str()].toNumber(), 1);
    ASSERT_EQ(timeouts.size(), 1u) << "the egg changed hands: its time-out starts anew";
    // The record gives 300, while the copy keeps a moment ahead of now.
    EXPECT_GT(egg->data["timeout"]["expiry"].toNumber(), data::models::modelBase::now());
    ASSERT_TRUE(wardrobe->hasItem("htpartyhat"));
    EXPECT_EQ(wardrobe->getItem("htpartyhat", true)[3].toNumber(), 1);
    EXPECT_FALSE(wardrobe->hasItem("httruckerbrown"));
    EXPECT_FALSE(wardrobe->hasItem("htpumpkinhat"));

    // The same record again: nothing more comes back, and the time-out runs on.
    online::updateAllMultiplayerEggs(nullptr, true);
    run(4000);
    // The copy no longer wears the party hat after the first update, so comparing it with the same
    // record finds nothing to return. The holder is already "pal", so there is no new change of
    // hands either.
    EXPECT_EQ(wardrobe->getItem("htpartyhat", true)[3].toNumber(), 1);
    EXPECT_EQ(timeouts.size(), 1u);
    // A record without worn items: the copy keeps its clothes and nothing comes back.
    egg->data.set("visuals", arr({arr({"htpartyhat", 0, 0, 0, 1, false, "me", "standard"})}));
    // Here visuals is absent, which isn't the same as an empty list: taking it as "nothing worn"
    // would strip the copy and raise the party hat's count to 2.
    server = [&](const std::string& request, const Value&) {
        if (request != "getmultiplayeregglist") return tbl({{"resultcode", 0}});
        return tbl({{"resultcode", 0},
                    {"resultdata", arr({tbl({{"UN", "me"}, {"CEID", "21"}, {"currentuser", "pal"},
                                             {"MultiEggData", tbl({{"name", "Egg1"}, {"status", "idle"}, {"owners", arr({"me", "pal"})}})}})})}});
    };
    online::updateAllMultiplayerEggs(nullptr, true);
    run(4000);
    EXPECT_EQ(wardrobe->getItem("htpartyhat", true)[3].toNumber(), 1);
    EXPECT_EQ(egg->data["visuals"].length(), 1u);
    // The listener writes into a local vector, so it must be gone before the test returns.
    platform::runtime().removeEventListener(heard);
}

// A referral egg's partner becomes a friend after the update: the search's second page finds them.
TEST_F(SharedSyncTest, TheReferralPartnerIsBefriendedByTheSearchAfterTheUpdate) {
    auto egg = shared(1, 31, "pal", "pal");
    app->gotoView("views.vNhood");
    run(200);
    std::vector<Value> searches;
    // The first page offers "palindrome", which merely begins with the name, and says that more
    // can be asked for. The second, recognised by continueScan 1, holds the exact "pal" and ends
    // the search.
    server = [&](const std::string& request, const Value& sent) {
        if (request == "finduser") {
            searches.push_back(sent);
            const bool second = sent["continueScan"] == Value(1);
            return tbl({{"resultcode", 0},
                        {"cancontinue", second ? 0 : 1},
                        {"resultdata", arr({tbl({{"UN", second ? "pal" : "palindrome"}, {"AI", 3}, {"H", "7"}, {"HT", "1"}, {"N", "n"}})})}});
        }
        if (request != "getmultiplayeregglist") return tbl({{"resultcode", 0}});
        return tbl({{"resultcode", 0},
                    {"resultdata", arr({tbl({{"UN", "pal"}, {"CEID", "31"}, {"currentuser", "pal"}, {"isReferral", true},
                                             {"MultiEggData", tbl({{"name", "Egg1"}, {"status", "idle"}, {"owners", arr({"pal", "me"})}})}})})}});
    };
    online::updateAllMultiplayerEggs(nullptr, true);
    run(12000);
    // Two searches: stopping after one would mean the similar name was accepted, a third would
    // mean cancontinue 0 was ignored.
    ASSERT_EQ(searches.size(), 2u);
    const Value friends = user()->data["nestara"]["friends"];
    ASSERT_TRUE(friends.isTable());
    // Exactly one friend, so the near match from the first page wasn't added along the way.
    ASSERT_EQ(friends.length(), 1u);
    EXPECT_EQ(friends[1]["UN"], Value("pal"));
    // The pending name is cleared once the friend is found, or each later update would search
    // again.
    EXPECT_TRUE(user()->data["addRefFriend"].isNil());
    // A friend already: the next update clears the name without a search.
    user()->data.set("addRefFriend", "pal");
    searches.clear();
    online::updateAllMultiplayerEggs(nullptr, true);
    run(6000);
    EXPECT_TRUE(searches.empty());
    EXPECT_TRUE(user()->data["addRefFriend"].isNil());
}

}  // namespace
