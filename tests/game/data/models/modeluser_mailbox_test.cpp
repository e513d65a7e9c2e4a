/*
 * Runs a user's mailbox against a small text table, a one-word profanity list and a settable wall
 * clock. A message reaches the list either by direct append, which fixes the starting order, or
 * through the model's own insert, receive and generate calls, which check, repair or refuse it.
 * Tables are held by reference, so a handle kept by a test sees what the model later writes into
 * the same record. List positions count from 1, and position 1 is the top of the mailbox. The two
 * critter table tests stand outside the fixture and reset the global tables themselves, before and
 * after use.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

#include "game/data/critters/critterData.h"
#include "platform/core/files.h"
#include "game/data/models/user_fixture.h"
#include "platform/value/json.h"
#include "game/util/l10n.h"
#include "game/util/profanityfilter.h"

using namespace platform;
using data::models::modelUser;

namespace {

// Timestamps, expiries and the wall clock all count seconds, so day offsets are built by
// multiplying with this.
constexpr double kDaySeconds = 86400;

// Adds the texts, the word filter and the creature table to the user fixture. These are global
// state, so whatever SetUp fills, TearDown has to empty again, or later tests would read it.
struct MailboxTest : testdata::UserFixture {
    void SetUp() override {
        UserFixture::SetUp();
        data::critters::reset();
        // Only these keys have a text. Several tests depend on a key that is absent here, such as
        // ZARIRI_CODE_MESSAGE_SENDER, so adding one changes their expected strings.
        util::l10n::setTable("en", tbl({{"MESSAGE_NEWS_SENDER", "The Makers"},
                                        {"MESSAGE_INVITATION_SUBJECT", "Invitation"},
                                        {"MESSAGE_INVITATION_BODY", "%s shares %s, a %s egg (%s)"},
                                        {"normalEggType", "Normal"},
                                        {"MESSAGE_CREATURE_SUBJECT", "A letter"},
                                        {"HOMELAND_MAIL_START", "Dear %s,"},
                                        {"HOMELAND_MAIL_END", "Love, %s"},
                                        {"ZARIRI_CODE_MESSAGE_SUBJECT", "Your code"}}));
        util::l10n::setLanguage("en");
        // The invitation test uses the name Darnell, which contains this word.
        util::profanityfilter::setWords({"darn"});
    }
    // Undoes the set-up in reverse and leaves the base fixture to the last, because the user it
    // holds was set up before these tables.
    void TearDown() override {
        util::l10n::reset();
        util::profanityfilter::setWords({});
        data::critters::reset();
        UserFixture::TearDown();
    }

    // Builds a record that passes the mailbox checks for kinds without extra fields; a creature
    // letter still needs a cid, and an invitation its egg and multiplayer fields. Each call makes
    // a new table, so two results with equal fields are still different records.
    static Value msg(const char* type, int stickied, double timestamp = testdata::kNow) {
        return tbl({{"type", type},
                    {"subject", "s"},
                    {"sender", "x"},
                    {"viewed", 0},
                    {"content", "c"},
                    {"items", arr()},
                    {"timestamp", timestamp},
                    {"stickied", stickied}});
    }
    // Hands out the live list, not a copy, so appending through it changes the user. It is read
    // afresh on each call because tests replace the whole list with data.set.
    Value messages() const { return user->data["messages"]; }
    // Kinds from the top down, for comparing a whole order at once. The index starts at 1 as the
    // list does.
    std::vector<std::string> types() const {
        std::vector<std::string> out;
        for (size_t i = 1; i <= messages().length(); ++i) out.push_back(messages()[static_cast<int>(i)]["type"].str());
        return out;
    }
    // Arguments for generateInvitation, not a finished message. timeDiff is the egg's age in
    // seconds and shortens the invitation's life by that much.
    static Value invitation(const char* eggId, const char* name, const char* sender, double timeDiff = 0) {
        return tbl({{"egg", tbl({{"_id", eggId}, {"name", name}, {"eggtype", "normal"}})},
                    {"username", sender},
                    {"multiplayerId", 42},
                    {"activityFeed", arr()},
                    {"currentUser", sender},
                    {"timeDiff", timeDiff}});
    }
    // An encyclopaedia entry of a creature away in its homeland.
    Value release(const char* id, const char* personality, Value msgtime = {}) {
        // The entry appended below and the one returned are the same table, so a caller can watch
        // msgtime appear on it once the creature has written.
        Value e = tbl({{"instanceid", id}, {"name", std::string("Egg ") + id}, {"personality", personality},
                       {"inzoo", true}, {"timestamp", testdata::kNow}});
        // Without msgtime the creature counts as never having written, which lets it write at
        // once.
        if (!msgtime.isNil()) e.set("msgtime", msgtime);
        user->data["encyc"]["releasedeggs"].table()->append(e);
        return e;
    }
};

}  // namespace

// An unstickied message goes directly before the first unstickied one, or to the top if there is
// none; a stickied one goes to the top. With flags 1, 0, 0 the first unstickied message is at 2,
// so the new one lands there.
TEST_F(MailboxTest, InsertionOrder) {
    struct Case {
        const char* name;
        std::vector<int> before;  // stickied flags of the list, top first
        int inserted;
        size_t expectedAt;
    };
    const std::vector<Case> cases = {
        {"unstickied below the stickied news", {1, 0, 0}, 0, 2},
        {"unstickied above stickied-only list", {1, 1}, 0, 1},
        {"unstickied into empty list", {}, 0, 1},
        {"stickied always on top", {0, 0}, 1, 1},
        {"stickied above other stickied", {1, 0}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own list, since messages left from the case before would shift the
        // expected position.
        user->data.set("messages", arr());
        // Appending bypasses the insertion rule, so the list has exactly the order written in the
        // case, even one the rule would not produce.
        for (int s : c.before) messages().table()->append(msg("news", s));
        testdata::EventRecorder rec({"evtMessageInserted"});
        // Cleared after the preparation, so that the check below can only be met by the insertion
        // itself.
        user->dirty = false;
        Value m = msg("referral reward", c.inserted);
        user->insertMessage(tbl({{"message", m}}));
        ASSERT_EQ(messages().length(), c.before.size() + 1);
        EXPECT_EQ(messages()[static_cast<int>(c.expectedAt)], m);
        // findMessage gives the position back as a number, which has to agree with where the
        // record was just seen.
        EXPECT_EQ(user->findMessage(tbl({{"message", m}})), Value(static_cast<double>(c.expectedAt)));
        EXPECT_EQ(rec.named("evtMessageInserted").size(), 1u);
        EXPECT_TRUE(user->dirty);
    }
}

// Each refused case spoils one thing in a record, so a wrong result points to a single check.
// Refusal has to show in two ways: the list stays empty and a line is logged.
TEST_F(MailboxTest, OutsideMessagesAreCheckedBeforeUse) {
    struct Case {
        const char* name;
        Value message;
        bool taken;
    };
    // Copies before changing, so one base record can serve many cases. Setting a nil value makes
    // the field read as missing.
    auto with = [](const Value& m, const char* key, Value v) {
        Value copy(m.table()->deepCopy());
        copy.set(key, v);
        return copy;
    };
    // A complete invitation that is accepted as it stands; the invitation cases further down each
    // change one field of it.
    Value invite = with(with(with(with(msg("invitation", 0), "egg", tbl({{"_id", "abc12"}, {"name", "Bo"}})),
                                  "multiplayerId", 7),
                             "activityFeed", arr()),
                        "currentUser", "pal");
    // One character over the limit, the shortest body that must be refused.
    std::string huge(modelUser::kMaxMessageText + 1, 'a');
    Value manyItems = arr();
    // The <= makes one entry more than the limit allows.
    for (size_t i = 0; i <= modelUser::kMaxMessageItems; ++i) manyItems.table()->append(tbl({{"item", "coins"}}));
    const std::vector<Case> cases = {
        {"plain referral reward", msg("referral reward", 0), true},
        {"unknown kind", msg("phishing", 0), false},
        {"no kind", with(msg("news", 0), "type", Value()), false},
        {"missing subject", with(msg("news", 0), "subject", Value()), false},
        {"body too long", with(msg("news", 0), "content", huge), false},
        {"view count not whole", with(msg("news", 0), "viewed", 1.5), false},
        {"view count negative", with(msg("news", 0), "viewed", -1), false},
        {"expiry a text", with(msg("news", 0), "expiry", "soon"), false},
        {"stickied 2", with(msg("news", 0), "stickied", 2), false},
        {"rewards not a list", with(msg("news", 0), "items", tbl({{"item", "coins"}})), false},
        {"too many rewards", with(msg("news", 0), "items", manyItems), false},
        {"creature letter without id", msg("creature", 0), false},
        {"creature letter with path as id", with(msg("creature", 0), "cid", "../x"), false},
        {"creature letter", with(msg("creature", 0), "cid", "egg01"), true},
        {"invitation", invite, true},
        {"invitation with huge id", with(invite, "multiplayerId", 1e300), false},
        {"invitation with fractional id", with(invite, "multiplayerId", 1.5), false},
        {"invitation without feed", with(invite, "activityFeed", Value()), false},
        {"invitation egg id not an id", with(invite, "egg", tbl({{"_id", "a b"}, {"name", "Bo"}})), false},
        {"no record", Value("news"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        user->data.set("messages", arr());
        // Log lines from an earlier case would otherwise satisfy the check for this one.
        lines.clear();
        // insertMessage may rewrite the record it is given, so it gets a copy and the case table
        // stays as written. A value that is no table has nothing to copy and goes in directly.
        Value m = c.message.isTable() ? Value(c.message.table()->deepCopy()) : c.message;
        user->insertMessage(tbl({{"message", m}}));
        EXPECT_EQ(messages().length(), c.taken ? 1u : 0u);
        if (!c.taken) {
            EXPECT_TRUE(logged("dropped"));
        }
    }
}

// Bad rewards cost only themselves, not the message. Of the four entries the charms stay; the
// quantity of 1e12, the src with a path in it and the bare text go.
TEST_F(MailboxTest, DamagedRewardsLeaveTheMessage) {
    Value m = msg("referral reward", 0);
    m.set("items", arr({tbl({{"item", "charms"}, {"quantity", 3}}), tbl({{"item", "coins"}, {"quantity", 1e12}}),
                        tbl({{"item", "fdapple"}, {"src", "../../etc"}}), Value("coins")}));
    // A missing view count or stickied flag is filled in as 0, whereas a present but wrong value,
    // such as stickied 2, has the whole message refused.
    m.set("viewed", Value());
    m.set("stickied", Value());
    user->insertMessage(tbl({{"message", m}}));
    ASSERT_EQ(messages().length(), 1u);
    // The test's own handle shows the repair because insertMessage corrects the record in place
    // and keeps that same table.
    EXPECT_EQ(m["items"].length(), 1u);
    EXPECT_EQ(m["items"][1]["item"].str(), "charms");
    EXPECT_EQ(m["viewed"], Value(0));
    EXPECT_EQ(m["stickied"], Value(0));
    EXPECT_TRUE(logged("damaged rewards"));
}

TEST_F(MailboxTest, ReceiveMessagesTakesTheGoodOnes) {
    // Two of the four are usable: spam is not a known kind and 3 is not a record. Neither stops
    // the entries after it from being taken.
    Value incoming = arr({msg("referral reward", 0), msg("spam", 0), Value(3), msg("news", 1)});
    EXPECT_EQ(user->receiveMessages(incoming), 2u);
    // The reward is inserted first, then the stickied news goes above it, so the order is the
    // reverse of arrival.
    EXPECT_EQ(types(), (std::vector<std::string>{"news", "referral reward"}));
    // Something that is no list at all yields a count of 0 instead of an error.
    EXPECT_EQ(user->receiveMessages(Value("not a list")), 0u);
}

// At the limit the newcomer is turned away; no older message is pushed out to make room.
TEST_F(MailboxTest, FullMailboxRefuses) {
    for (size_t i = 0; i < modelUser::kMaxMessages; ++i) messages().table()->append(msg("news", 0));
    user->insertMessage(tbl({{"message", msg("referral reward", 0)}}));
    EXPECT_EQ(messages().length(), modelUser::kMaxMessages);
    EXPECT_TRUE(logged("mailbox is full"));
}

// Reading, marking and deleting share one rule for positions: a whole number from 1 to the length,
// here 2.
TEST_F(MailboxTest, PositionsAreChecked) {
    messages().table()->append(msg("news", 1));
    messages().table()->append(msg("news", 0));
    struct Case {
        Value index;
        const char* error;
    };
    // Nil and a text are no numbers and get the first error, even the text "1". The other four are
    // numbers but not positions in a list of two.
    const std::vector<Case> cases = {{Value(), "Caller must provide index of message to delete"},
                                     {Value("1"), "Caller must provide index of message to delete"},
                                     {Value(0), "Index is out of bounds"},
                                     {Value(3), "Index is out of bounds"},
                                     {Value(1.5), "Index is out of bounds"},
                                     {Value(-1), "Index is out of bounds"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        lines.clear();
        // Reset so that a refused call which still marked the user as changed would be noticed.
        user->dirty = false;
        Value args = tbl({{"index", c.index}});
        EXPECT_TRUE(user->getMessage(args).isNil());
        user->markMessageViewed(args);
        user->deleteMessage(args);
        // Three calls were made with the bad index, and each has to log the error once.
        EXPECT_EQ(loggedCount(c.error), 3u);
        EXPECT_EQ(messages().length(), 2u);
        EXPECT_FALSE(user->dirty);
    }
    lines.clear();
    EXPECT_TRUE(user->findMessage(tbl()).isNil());
    EXPECT_TRUE(logged("Caller must specify a message to find"));
    EXPECT_TRUE(user->findMessage(tbl({{"message", msg("news", 0)}})).isNil());  // equal, not the same record
}

TEST_F(MailboxTest, ViewAndDelete) {
    // The handles stay valid after appending, so b shows the view count that the model writes into
    // the stored record.
    Value a = msg("news", 1), b = msg("news", 0);
    messages().table()->append(a);
    messages().table()->append(b);
    EXPECT_EQ(user->getMessage(tbl({{"index", 2}})), b);
    user->markMessageViewed(tbl({{"index", 2}}));
    // viewed is a counter and not a flag: a second look takes it from 1 to 2.
    user->markMessageViewed(tbl({{"index", 2}}));
    EXPECT_EQ(b["viewed"], Value(2));
    EXPECT_TRUE(user->dirty);

    testdata::EventRecorder rec({"evtMultiplayerInviteExpired"});
    user->deleteMessage(tbl({{"index", 1}}));
    // An ordinary deletion sends no expiry event.
    EXPECT_TRUE(rec.events.empty());
    // Deleting closes the gap, so the message that was at 2 is now at 1. A position kept from
    // before a deletion may point to another message.
    EXPECT_EQ(messages()[1], b);
    // The expired argument alone brings about the event; the message removed here is plain news,
    // not an invitation.
    user->deleteMessage(tbl({{"index", 1}, {"expired", true}}));
    EXPECT_EQ(rec.named("evtMultiplayerInviteExpired").size(), 1u);
    EXPECT_EQ(messages().length(), 0u);
}

// A message counts as unread while its view count is 0 and the clock has not reached its expiry.
// Both conditions are tested apart, first with a note that has no expiry, then with a letter that
// has one.
TEST_F(MailboxTest, UnreadIgnoresExpired) {
    EXPECT_FALSE(user->hasUnreadMessage());
    user->generateTransferMail();
    Value transfer = messages()[1];
    EXPECT_TRUE(transfer["timestamp"].isNil());
    EXPECT_TRUE(transfer["expiry"].isNil());
    EXPECT_EQ(transfer["subject"].str(), "Your code");
    EXPECT_EQ(transfer["sender"].str(), "ZARIRI_CODE_MESSAGE_SENDER");  // a missing text shows its key
    // Without expiry it stays unread for ever.
    setWall(testdata::kNow + 400 * kDaySeconds);
    EXPECT_TRUE(user->hasUnreadMessage());
    // Once this note is viewed, the results further down depend on the letter alone.
    user->markMessageViewed(tbl({{"index", 1}}));
    EXPECT_FALSE(user->hasUnreadMessage());

    // A creature letter, 31 days old and unread, has expired; at 29 days it counts.
    setWall(testdata::kNow);
    release("egg01", "cute");
    user->generateCreatureMessage(tbl({{"creature", user->data["encyc"]["releasedeggs"][1]}}));
    // The unstickied letter went in above the transfer note, so it is at position 1.
    Value letter = messages()[1];
    EXPECT_EQ(letter["expiry"].toNumber(), testdata::kNow + 30 * kDaySeconds);
    setWall(testdata::kNow + 29 * kDaySeconds);
    EXPECT_TRUE(user->hasUnreadMessage());
    setWall(testdata::kNow + 30 * kDaySeconds);  // at its expiry: gone
    EXPECT_FALSE(user->hasUnreadMessage());
    setWall(testdata::kNow + 31 * kDaySeconds);
    EXPECT_FALSE(user->hasUnreadMessage());
}

// Generated news is stickied and needs all four arguments. The notes that follow are unstickied
// and take their texts from the table.
TEST_F(MailboxTest, NewsAndNotes) {
    user->generateNewsMessage(tbl({{"subject", "Hi"}, {"content", "Body"}, {"items", arr({tbl({{"item", "charms"}, {"quantity", 3}})})},
                                   {"expiration", testdata::kNow + 100}}));
    ASSERT_EQ(messages().length(), 1u);
    Value news = messages()[1];
    EXPECT_EQ(news["type"].str(), "news");
    EXPECT_EQ(news["sender"].str(), "The Makers");
    EXPECT_EQ(news["stickied"], Value(1));
    EXPECT_EQ(news["timestamp"].toNumber(), testdata::kNow);
    EXPECT_EQ(news["expiry"].toNumber(), testdata::kNow + 100);
    // Leaves out one argument at a time from an otherwise complete set. Nothing may be written, so
    // the length stays at the one message from above.
    for (const char* missing : {"subject", "content", "items", "expiration"}) {
        Value args = tbl({{"subject", "Hi"}, {"content", "B"}, {"items", arr()}, {"expiration", 1}});
        args.set(missing, Value());
        user->generateNewsMessage(args);
    }
    EXPECT_EQ(messages().length(), 1u);

    user->generateReferralIntroMail();
    user->generateGoldenEggReferralMail();
    // Unstickied notes into a list of stickied news only go on top, then above each other.
    EXPECT_EQ(types(), (std::vector<std::string>{"golden egg referral", "referral intro", "news"}));
    // Neither key has a text in this table, so the notes show the keys themselves.
    EXPECT_EQ(messages()[1]["content"].str(), "TUTORIAL_REFERRAL_CHECK");
    EXPECT_EQ(messages()[2]["subject"].str(), "REFERRAL_CODE_INTRO_SUBJECT");
}

// An invitation lives for one day counted from the egg's creation, and is known by its egg id, egg
// name and sender together.
TEST_F(MailboxTest, Invitations) {
    Value args = invitation("egg77", "Darnell", "pal", 600);
    user->generateInvitation(args);
    ASSERT_EQ(messages().length(), 1u);
    Value m = messages()[1];
    EXPECT_EQ(m["type"].str(), "invitation");
    EXPECT_EQ(m["sender"].str(), "pal");
    EXPECT_EQ(m["subject"].str(), "Invitation");
    // The four gaps take the sender, the filtered egg name, the egg type's text and the name as
    // sent. The filter ignores case, keeps the first letter and stars the rest: Darn becomes D***,
    // and ell follows unchanged. The type normal is looked up as normalEggType.
    EXPECT_EQ(m["content"].str(), "pal shares D***ell, a Normal egg (Darnell)");
    EXPECT_EQ(m["timestamp"].toNumber(), testdata::kNow);
    EXPECT_EQ(m["egg"]["created"].toNumber(), testdata::kNow);
    // The egg is 600 seconds old, so 85800 of the day's 86400 seconds are left.
    EXPECT_EQ(m["expiry"].toNumber(), testdata::kNow + 86400 - 600);
    EXPECT_EQ(m["multiplayerId"], Value(42));
    EXPECT_EQ(m["stickied"], Value(0));

    // Same egg, name and sender: one message; another sender: a second one.
    user->generateInvitation(invitation("egg77", "Darnell", "pal"));
    // The repeat carries a timeDiff of 0 instead of 600 and is still the same invitation, so the
    // age plays no part in the comparison.
    EXPECT_EQ(messages().length(), 1u);
    user->generateInvitation(invitation("egg77", "Darnell", "other"));
    EXPECT_EQ(messages().length(), 2u);
    user->generateInvitation(invitation("egg77", "Renamed", "pal"));
    EXPECT_EQ(messages().length(), 3u);

    // A day or more since the egg's creation: expired as it is written.
    user->data.set("messages", arr());
    user->generateInvitation(invitation("egg78", "Bo", "pal", 86400));
    // 86400 minus 86400 leaves nothing: the expiry equals the present moment. The message is still
    // stored, but no longer counts as unread.
    EXPECT_LE(messages()[1]["expiry"].toNumber(), testdata::kNow);
    EXPECT_FALSE(user->hasUnreadMessage());
}

// Every case replaces one field of arguments that would otherwise be accepted, and the mailbox
// must stay empty through the whole loop, which is why it is not cleared in between.
TEST_F(MailboxTest, InvitationsRefused) {
    // Gives the player a name, without which the first case could not tell the player's own
    // invitation from another's.
    user->data["nestara"].set("userName", "me");
    struct Case {
        const char* name;
        const char* field;
        Value value;
    };
    const std::vector<Case> cases = {
        {"from the player's own name", "username", Value("me")},
        {"no egg", "egg", Value()},
        {"no sender", "username", Value()},
        {"no multiplayer id", "multiplayerId", Value()},
        {"no feed", "activityFeed", Value()},
        {"no current user", "currentUser", Value()},
        {"egg id not an id", "egg", tbl({{"_id", "egg/../x"}, {"name", "Bo"}})},
        {"egg without name", "egg", tbl({{"_id", "egg01"}})},
        {"egg type not an id", "egg", tbl({{"_id", "egg01"}, {"name", "Bo"}, {"eggtype", "a b"}})},
        {"sender a number", "username", Value(5)},
        {"multiplayer id a text", "multiplayerId", Value("7")},
        {"feed a map", "activityFeed", tbl({{"k", 1}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value args = invitation("egg01", "Bo", "pal");
        args.set(c.field, c.value);
        user->generateInvitation(args);
        EXPECT_EQ(messages().length(), 0u);
    }
    // A negative time since creation cannot stretch the invitation beyond a day.
    user->generateInvitation(invitation("egg01", "Bo", "pal", -1e9));
    // The same arguments with only the age changed are accepted, which also shows that the base
    // used by the refused cases was good. An age of -1e9 counts as 0, leaving exactly one day.
    ASSERT_EQ(messages().length(), 1u);
    EXPECT_EQ(messages()[1]["expiry"].toNumber(), testdata::kNow + 86400);
}

TEST_F(MailboxTest, CreatureLetterText) {
    release("egg01", "cute");
    // Seeded directly before the letter is written, so that its choice of list is the first draw.
    // Any random call put in between would change the expected text.
    util::randomseed(1);
    user->generateCreatureMessage(tbl({{"creature", user->data["encyc"]["releasedeggs"][1]}}));
    ASSERT_EQ(messages().length(), 1u);
    Value m = messages()[1];
    EXPECT_EQ(m["type"].str(), "creature");
    EXPECT_EQ(m["cid"].str(), "egg01");
    EXPECT_EQ(m["sender"].str(), "Egg egg01");
    EXPECT_EQ(m["subject"].str(), "A letter");
    EXPECT_EQ(m["stickied"], Value(0));
    ASSERT_EQ(m["items"].length(), 1u);
    EXPECT_EQ(m["items"][1]["item"].str(), "fdwatermelon");
    EXPECT_EQ(m["items"][1]["quantity"], Value(1));
    // The first draw from state 1 (u = 16838 / 32767) picks list 2 of 3.
    EXPECT_EQ(m["content"].str(), "Dear Human,\n\nHOMELAND_MAIL_CUTE_02\n\nLove, Egg egg01");
    // A copy: collecting the letter's reward leaves the table alone.
    m["items"][1].set("collected", 1);
    EXPECT_TRUE(data::critters::mailItems("cute")[1][1]["collected"].isNil());

    // A personality the table lacks writes nothing.
    release("egg02", "grumpy");
    user->generateCreatureMessage(tbl({{"creature", user->data["encyc"]["releasedeggs"][2]}}));
    EXPECT_EQ(messages().length(), 1u);
}

// A letter needs a creature that is away and holds no letter yet, room below the maximum, enough
// whole days since the newest letter, and a successful draw. The steps change one of these at a
// time and depend on the state left by the step before.
TEST_F(MailboxTest, CreatureLetterRules) {
    // Two letters at most, three days apart. A chance of 1 takes the luck out, so only the other
    // rules decide.
    modelUser::B = tbl({{"MAX_CREATURE_MESSAGES", 2}, {"MIN_DAYS_BETWEEN_CREATURE_MESSAGES", 3},
                        {"CREATURE_MESSAGE_GENERATION_CHANCE", 1}});
    // Nothing away in the homeland: nothing written.
    user->updateCreatureMessages();
    EXPECT_EQ(messages().length(), 0u);

    // No letter held: the age counts as 30 days, so the first letter comes at once.
    Value a = release("eggA", "normal");
    user->updateCreatureMessages();
    ASSERT_EQ(messages().length(), 1u);
    EXPECT_EQ(messages()[1]["cid"].str(), "eggA");
    // Writing stamps the creature's own entry; the handle from release sees it because it is the
    // stored table.
    EXPECT_EQ(a["msgtime"].toNumber(), testdata::kNow);
    // eggA holds a letter now; the newest letter is 0 days old.
    Value b = release("eggB", "dark");
    user->updateCreatureMessages();
    EXPECT_EQ(messages().length(), 1u);
    // 259199 seconds are just under three days, and the part of a day is cut off, so the age is 2
    // and the minimum of 3 is not met. One second more makes it 3.
    setWall(testdata::kNow + 3 * kDaySeconds - 1);  // 2 whole days
    user->updateCreatureMessages();
    EXPECT_EQ(messages().length(), 1u);
    setWall(testdata::kNow + 3 * kDaySeconds);
    user->updateCreatureMessages();
    ASSERT_EQ(messages().length(), 2u);
    // eggA still has its letter in the mailbox, which leaves eggB as the one to write.
    EXPECT_EQ(messages()[1]["cid"].str(), "eggB");
    // The maximum is reached: no further letter, even months later.
    release("eggC", "nerdy");
    // By now both letters are past their 30 days, yet they still take up the two places: the
    // maximum counts what is in the list, read, unread or expired.
    setWall(testdata::kNow + 90 * kDaySeconds);
    user->updateCreatureMessages();
    EXPECT_EQ(messages().length(), 2u);
}

// The pause also holds for the creature itself: msgtime delays it even when the mailbox has no
// letter from which an age could be taken.
TEST_F(MailboxTest, CreatureLetterWaitsForItsCreature) {
    modelUser::B = tbl({{"MAX_CREATURE_MESSAGES", 5}, {"MIN_DAYS_BETWEEN_CREATURE_MESSAGES", 2},
                        {"CREATURE_MESSAGE_GENERATION_CHANCE", 1}});
    release("eggA", "athletic", Value(testdata::kNow - kDaySeconds));  // wrote a day ago
    user->updateCreatureMessages();
    EXPECT_EQ(messages().length(), 0u);
    // The last letter is now two days back, which meets the minimum of 2 exactly.
    setWall(testdata::kNow + kDaySeconds);
    user->updateCreatureMessages();
    EXPECT_EQ(messages().length(), 1u);

    // A chance of 0 never writes.
    modelUser::B.set("CREATURE_MESSAGE_GENERATION_CHANCE", 0);
    release("eggB", "pretty");
    // eggB has never written, one letter of five is held and the pause is long over, so the chance
    // is the only thing left that can prevent a letter.
    setWall(testdata::kNow + 60 * kDaySeconds);
    user->updateCreatureMessages();
    EXPECT_EQ(messages().length(), 1u);
}

// Loading applies the mailbox checks to stored messages too, and it succeeds in spite of damage:
// bad entries are dropped and counted in one log line.
TEST_F(MailboxTest, DamagedStoredMailboxIsRepaired) {
    Value good = msg("news", 1);
    // A deep copy, so that spoiling the record leaves the fixture's own user as it was.
    Value rec(user->data.table()->deepCopy());
    // The three to drop are an unknown kind, a number in place of a record, and a creature letter
    // without its cid.
    rec.set("messages", arr({good, msg("bogus", 0), Value(7), msg("creature", 0)}));
    auto u = modelUser::create(tbl({{"_id", "U2"}}));
    ASSERT_TRUE(u->loadFromTable(tbl({{"data", rec}})));
    ASSERT_EQ(u->data["messages"].length(), 1u);
    EXPECT_EQ(u->data["messages"][1]["type"].str(), "news");
    EXPECT_TRUE(logged("3 damaged messages dropped"));

    // A mailbox that is no list starts afresh.
    Value rec2(user->data.table()->deepCopy());
    rec2.set("messages", "junk");
    auto u2 = modelUser::create(tbl({{"_id", "U3"}}));
    ASSERT_TRUE(u2->loadFromTable(tbl({{"data", rec2}})));
    EXPECT_TRUE(u2->data["messages"].isTable());
    EXPECT_EQ(u2->data["messages"].length(), 0u);
}

// Earlier builds saved the game's own notes with their raw keys: loading puts the text in place of a
// key the table has, and leaves a key without text, a typed text and other kinds of message alone.
TEST_F(MailboxTest, SavedNotesHoldingTheirKeysTakeTheirTextsOnLoad) {
    Value note = msg("transfer", 0);
    note.set("subject", "ZARIRI_CODE_MESSAGE_SUBJECT");
    note.set("sender", "ZARIRI_CODE_MESSAGE_SENDER");  // no text in this table
    note.set("content", "Typed by the player");
    Value news = msg("news", 1);
    // The same key as in the note above, but in news, where it must stay: only the game's own
    // notes are translated on load.
    news.set("subject", "ZARIRI_CODE_MESSAGE_SUBJECT");
    Value rec(user->data.table()->deepCopy());
    rec.set("messages", arr({note, news}));
    auto u = modelUser::create(tbl({{"_id", "U2"}}));
    ASSERT_TRUE(u->loadFromTable(tbl({{"data", rec}})));
    ASSERT_EQ(u->data["messages"].length(), 2u);
    // The two messages are told apart by kind, so the test does not depend on the order they have
    // after loading.
    const Value first = u->data["messages"][1], second = u->data["messages"][2];
    const Value transfer = first["type"] == Value("transfer") ? first : second;
    const Value other = first["type"] == Value("transfer") ? second : first;
    EXPECT_EQ(transfer["subject"].str(), "Your code");
    EXPECT_EQ(transfer["sender"].str(), "ZARIRI_CODE_MESSAGE_SENDER");
    EXPECT_EQ(transfer["content"].str(), "Typed by the player");
    EXPECT_EQ(other["subject"].str(), "ZARIRI_CODE_MESSAGE_SUBJECT");
    // Putting a text in place of a key is no repair of damage and must not be reported as one.
    EXPECT_FALSE(logged("damaged messages"));

    // A fresh note stores the text, never the key.
    user->generateTransferMail();
    bool found = false;
    for (size_t i = 1; i <= messages().length(); ++i)
        if (messages()[static_cast<int>(i)]["type"] == Value("transfer")) {
            EXPECT_EQ(messages()[static_cast<int>(i)]["subject"].str(), "Your code");
            found = true;
        }
    // Without this the test would also pass if the loop had met no transfer note at all.
    EXPECT_TRUE(found);
}

// Sends three kinds through text and back. The transfer note matters most, since it has neither
// timestamp nor expiry and the check on load must accept their absence.
TEST_F(MailboxTest, MessagesSurviveJson) {
    user->generateNewsMessage(tbl({{"subject", "Hi"}, {"content", "B"}, {"items", arr({tbl({{"item", "charms"}, {"quantity", 3}})})},
                                   {"expiration", testdata::kNow + 10}}));
    user->generateTransferMail();
    user->generateInvitation(invitation("egg01", "Bo", "pal"));
    Value back;
    ASSERT_TRUE(jsonDecode(user->serialize(), back));
    auto u = modelUser::create(tbl({{"_id", "U2"}}));
    ASSERT_TRUE(u->loadFromTable(tbl({{"data", back}})));
    EXPECT_EQ(u->data["messages"].length(), 3u);
    EXPECT_FALSE(logged("damaged messages"));
}

// Pins the built-in reward table: each personality has three lists, and each list holds one piece
// of its own food.
TEST(CritterDataTable, HomelandMailAsShipped) {
    // No fixture prepares this test, so anything an earlier test loaded must be cleared for the
    // shipped table to be the one read.
    platform::modules().reset();
    data::critters::reset();
    const std::vector<std::pair<const char*, const char*>> shipped = {
        {"normal", "fdtangelo"}, {"cute", "fdwatermelon"}, {"athletic", "fdpickledbeet"},
        {"nerdy", "fdedamame"},  {"dark", "fdfingerling"}, {"pretty", "fdgrapes"}};
    // Comparing the sizes also catches a personality that was added to the table but not to this
    // list.
    EXPECT_EQ(data::critters::HOMELAND_MAIL_ITEMS().table()->size(), shipped.size());
    for (const auto& [personality, food] : shipped) {
        SCOPED_TRACE(personality);
        Value lists = data::critters::mailItems(personality);
        ASSERT_EQ(lists.length(), 3u);
        for (int i = 1; i <= 3; ++i) {
            ASSERT_EQ(lists[i].length(), 1u);
            EXPECT_EQ(lists[i][1]["item"].str(), food);
            EXPECT_EQ(lists[i][1]["quantity"], Value(1));
        }
    }
    // An unknown personality gives an empty list, not nil, so a caller can take its length without
    // a check.
    EXPECT_EQ(data::critters::mailItems("nobody").length(), 0u);

    Value rec = tbl({{"egg_id", "e1"}});
    Value critter = data::critters::makeCritter(rec);
    EXPECT_TRUE(data::critters::isCritter(critter));
    // Wrapping keeps the record itself, which comes back out. The bare record is no critter, and a
    // table that merely carries the critter flag has no record to give.
    EXPECT_EQ(data::critters::critterRecord(critter), rec);
    EXPECT_FALSE(data::critters::isCritter(rec));
    EXPECT_TRUE(data::critters::critterRecord(tbl({{"critter", true}})).isNil());
    data::critters::reset();
}

TEST(CritterDataTable, DamagedOverrideLeavesOutBadLists) {
    // A downloaded creature table: damaged reward lists are left out; a value of another kind
    // than the shipped one is skipped, so the shipped lists stand.
    char templ[] = "/tmp/hw-critter-mail-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    const std::string docs = templ;
    platform::setDataDir(docs);
    std::filesystem::create_directories(docs + "/data");
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // on disk before the resets below cause it to be read.
    std::ofstream(docs + "/data/critters.json")
        << R"({"version": 2, "data": {"HOMELAND_MAIL_ITEMS": {"cute": [[{"item": "fdwatermelon", "quantity": 1}],)"
        << R"( [{"item": "coins", "quantity": -5}], [{"item": "", "quantity": 1}]], "dark": 3}}})";
    // Both the loaded modules and the creature table have to be forgotten, or the lists from
    // before the override would still be served.
    platform::modules().reset();
    data::critters::reset();
    // Of three lists the first stays; a quantity of -5 and an empty item name each rule out their
    // own list.
    EXPECT_EQ(data::critters::mailItems("cute").length(), 1u);
    // A number stands where lists belong, so the three shipped lists remain in use.
    EXPECT_EQ(data::critters::mailItems("dark").length(), 3u);
    // The override does not mention this personality, and that leaves its shipped lists in place:
    // the file is merged by key and does not replace the whole table.
    EXPECT_EQ(data::critters::mailItems("normal").length(), 3u);
    // Drops the tables built from the override before its folder is deleted, so that later tests
    // start from a fresh load.
    data::critters::reset();
    platform::modules().reset();
    std::filesystem::remove_all(docs);
}
