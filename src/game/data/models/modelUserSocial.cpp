// The user model's mailbox, visit tickets, online-world data, pig-wizard queue, deliveries and
// sticker states. Messages, invitations and social data come from outside (the online world, a
// peer, a downloaded table): every field is checked before it is kept.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "framework/Lumarind/lmLog.h"
#include "game/data/stats/stattables.h"
#include "game/data/items/dbmanager.h"
#include "game/data/critters/critterData.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/listParts.h"
#include "game/data/models/modelUser.h"
#include "game/data/serviceLinks.h"
#include "game/util/numbers.h"
#include "platform/core/runtime.h"
#include "framework/qvl1000/utils/qvMath.h"
#include "game/util/l10n.h"
#include "game/util/profanityfilter.h"
#include "game/util/random.h"
#include "game/util/textHelpers.h"

namespace data::models {

using platform::arr;
using platform::Table;
using platform::tbl;
using platform::Value;

namespace {

// Counted in bytes. Reward items and delivery item ids may be twice as long, since those checks
// use kMaxIdLength * 2.
constexpr size_t kMaxIdLength = 64;
constexpr size_t kMaxCodeLength = 128;
constexpr double kMaxWhole = 9007199254740992.0;  // 2^53: larger numbers are no exact ids or counts
constexpr double kDay = 86400;

// The kinds a message's "type" may name, compared exactly and with case. A generator that writes a
// kind absent from this list gets its message dropped by checkMessage.
const char* const kKinds[] = {"news",     "creature",       "invitation",         "transfer",
                              "referral intro", "golden egg referral", "referral reward"};

bool knownKind(const Value& v) {
    if (!v.isString()) return false;
    return std::any_of(std::begin(kKinds), std::end(kKinds), [&](const char* k) { return v.str() == k; });
}

// Lets a caller test for nil once: a missing value, a text, NaN and infinity all come back as nil.
Value finiteOrNil(const Value& v) { return v.isNumber() && std::isfinite(v.toNumber()) ? v : Value(); }
using util::num;

// Both bounds are inclusive. The finite test is needed because infinity equals its own floor and
// would otherwise pass with a large enough upper bound. With lo above hi, as for position 1 of an
// empty list, nothing passes.
bool whole(const Value& v, double lo, double hi) {
    if (!v.isNumber()) return false;
    double d = v.toNumber();
    return std::isfinite(d) && d == std::floor(d) && d >= lo && d <= hi;
}

// An id of the form record ids have: letters, digits, '!', '_', '-', at most kMaxIdLength.
bool isId(const Value& v) {
    if (!v.isString() || v.str().empty() || v.str().size() > kMaxIdLength) return false;
    // The parameter is unsigned char because std::isalnum is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    return std::all_of(v.str().begin(), v.str().end(), [](unsigned char c) {
        return std::isalnum(c) || c == '!' || c == '_' || c == '-';
    });
}

// The limit is on bytes, so accented or non-Latin text reaches it with fewer characters. An empty
// text passes; a missing one does not.
bool isText(const Value& v, size_t most = modelUser::kMaxMessageText) { return v.isString() && v.str().size() <= most; }

using listParts::elements;
using listParts::rewrite;

// A list: a table of array entries only.
bool isList(const Value& v) { return v.isTable() && v.table()->size() == v.table()->arraySize() && v.length() == v.table()->arraySize(); }

void dispatch(Value event) { platform::runtime().dispatchEvent(event); }

// Answers the table held under key, putting fresh there when the field is missing or of another
// type. A missing field is filled silently, while a wrong type is logged because stored data is
// lost. Callers use the result's table() without a further test.
Value ensure(const Value& record, const char* key, const Value& fresh) {
    if (!record[key].isTable()) {
        if (!record[key].isNil()) Log::warn("USERMODEL: stored {} is a {}; starting it afresh", key, record[key].typeName());
        record.set(key, fresh);
    }
    return record[key];
}

// A reward a message may carry (the form giveItems takes), mended in place.
bool goodReward(const Value& r) {
    if (!r.isTable() || !r["item"].isString() || r["item"].str().empty() || r["item"].str().size() > kMaxIdLength * 2)
        return false;
    // A reward without a quantity is accepted. A given one must be above 0 and at most
    // kMaxRewardQuantity; fractions are not refused here.
    Value q = r["quantity"];
    if (!q.isNil() && !(finiteOrNil(q).isNumber() && q.toNumber() > 0 && q.toNumber() <= modelUser::kMaxRewardQuantity))
        return false;
    // An empty source passes like a missing one. A source with text must name a table the item
    // database knows.
    Value src = r["src"];
    if (!src.isNil() && !(src.isString() && (src.str().empty() || comps::dbmanager::knownTable(src.str())))) return false;
    Value collected = r["collected"];
    return collected.isNil() || collected == Value(1) || collected == Value(0);
}

using util::textHelpers::upper;

std::string fmt(const std::string& text, platform::Args args) { return util::format(text, args); }

// A 1-based position of a list from a caller's {index}: the position, or 0 (logged).
size_t position(const Value& args, size_t length) {
    // Answers 0 for "no position", which cannot clash with a real one because lists count from 1.
    // For an empty list the range is 1 to 0, so every index is refused and logged.
    Value index = args.isTable() ? args["index"] : Value();
    if (!index.isNumber()) {
        Log::error("Caller must provide index of message to delete");
        return 0;
    }
    if (!whole(index, 1, static_cast<double>(length))) {
        Log::error("Index is out of bounds");
        return 0;
    }
    return static_cast<size_t>(index.toNumber());
}

double regenTime() {
    // Anything below one second, a missing value or NaN falls back to 3600 seconds, so useTicket
    // always sets the next ticket time later than its own time.
    double d = num(modelUser::B["ticketRegenTime"], 0);
    return d >= 1 ? d : 3600;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Message checks

bool modelUser::checkMessage(const Value& m) {
    // The checks below also put the message into the form the rest of the class relies on: missing
    // fields get defaults, booleans become numbers and bad rewards are removed. They write into
    // the caller's table as they go, so a message refused by a later check may already be changed.
    // This helper logs and answers false, so that each check can end in one statement.
    auto refuse = [](const char* why, const Value& kind) {
        Log::warn("USERMODEL: a mailbox message ({}) was dropped: {}", kind.isString() ? kind.str() : std::string("?"), why);
        return false;
    };
    if (!m.isTable()) return refuse("it is no record", Value());
    Value kind = m["type"];
    if (!knownKind(kind)) {
        Log::warn("USERMODEL: a mailbox message of an unknown kind was dropped");
        return false;
    }
    // These three must be present as texts, though they may be empty.
    for (const char* key : {"subject", "sender", "content"})
        if (!isText(m[key])) return refuse("a text field is missing or too long", kind);
    // A message that arrives without a view count starts as unread. The default is set before the
    // test so that it passes as an ordinary 0.
    if (m["viewed"].isNil()) m.set("viewed", 0);
    if (!whole(m["viewed"], 0, kMaxWhole)) return refuse("its view count is no whole number", kind);
    // Both times are optional. hasUnreadMessage treats a message without an expiry as one that
    // never runs out.
    for (const char* key : {"timestamp", "expiry"})
        if (!m[key].isNil() && finiteOrNil(m[key]).isNil()) return refuse("a time is no number", kind);
    // Older or foreign records may hold a boolean here. It is stored as 0 or 1 because
    // placeMessage compares the field with the number 1.
    Value stickied = m["stickied"];
    if (stickied.isNil() || stickied == Value(false)) m.set("stickied", 0);
    else if (stickied == Value(true)) m.set("stickied", 1);
    else if (stickied != Value(0) && stickied != Value(1)) return refuse("stickied is neither 0 nor 1", kind);

    // Missing rewards become an empty list, so later readers always find a list here.
    Value items = m["items"];
    if (items.isNil()) m.set("items", arr());
    else if (!isList(items)) return refuse("its rewards are no list", kind);
    else if (items.length() > kMaxMessageItems) return refuse("it carries too many rewards", kind);
    else {
        // A bad reward costs only itself, not the message: of three rewards with one quantity of
        // -1, two stay and one is logged as dropped. An undamaged list is not rewritten. The lost
        // count is logged before rewrite, which changes the length it is computed from.
        std::vector<Value> kept;
        for (const Value& r : elements(items))
            if (goodReward(r)) kept.push_back(r);
        if (kept.size() != items.length()) {
            Log::warn("USERMODEL: {} damaged rewards of a mailbox message dropped", items.length() - kept.size());
            rewrite(items, kept);
        }
    }

    // Only two kinds need fields of their own: updateCreatureMessages matches a letter to its
    // creature by "cid", and generateInvitation recognises duplicates by the egg's id and name.
    const std::string& k = kind.str();
    if (k == "creature" && !isId(m["cid"])) return refuse("its creature id is not an id", kind);
    if (k == "invitation") {
        Value egg = m["egg"];
        if (!egg.isTable() || !isId(egg["_id"]) || !isText(egg["name"], 256)) return refuse("its egg is damaged", kind);
        if (!whole(m["multiplayerId"], 0, kMaxWhole)) return refuse("its multiplayer id is no id", kind);
        if (!isList(m["activityFeed"]) || m["activityFeed"].length() > kMaxActivityFeed)
            return refuse("its activity feed is no list or too long", kind);
        if (!isText(m["currentUser"], 256)) return refuse("its current user is no name", kind);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Mailbox

void modelUser::placeMessage(const Value& message) {
    // Expects a message that passed checkMessage, with room in the mailbox; it tests neither.
    Value messages = list("messages");
    const auto& t = messages.table();
    size_t at = 1;
    // A stickied message goes to position 1, above the older stickied ones. For an unstickied one
    // in a mailbox of stickied, stickied, plain, plain, the first plain entry is found at 3, so
    // the new message becomes the third and the two plain ones move to 4 and 5.
    if (message["stickied"] != Value(1)) {
        // Below the stickied ones, above the older unstickied ones; at the top when none is unstickied.
        size_t n = t->length();
        for (size_t i = 1; i <= n; ++i)
            if (t->get(static_cast<int64_t>(i))["stickied"] != Value(1)) {
                at = i;
                break;
            }
    }
    t->insert(at, message);
    // Sent after the insert, so a listener that reads the mailbox finds the new message there.
    // Positions found earlier may be out of date by now.
    dispatch(tbl({{"name", "evtMessageInserted"}}));
    dirty = true;
}

// The way into the mailbox for both generated and received messages: check, then room, then
// placing. A full mailbox refuses the newcomer and keeps what it has. Nothing is returned, so a
// caller that must know the outcome compares the mailbox length before and after.
void modelUser::insertMessage(const Value& args) {
    if (!data.isTable()) return;
    Value message = args.isTable() ? args["message"] : Value();
    if (!checkMessage(message)) return;
    if (list("messages").length() >= kMaxMessages) {
        Log::warn("USERMODEL: the mailbox is full; a \"{}\" message was not taken", message["type"]);
        return;
    }
    placeMessage(message);
}

size_t modelUser::receiveMessages(const Value& incoming) {
    if (!data.isTable()) return 0;
    if (!incoming.isTable()) {
        Log::warn("USERMODEL: received messages are a {}, not a list; none taken", incoming.typeName());
        return 0;
    }
    size_t taken = 0, seen = 0;
    Value messages = list("messages");
    incoming.table()->forEach([&](const Value&, const Value& m) {
        // The limit counts the entries looked at, not those taken, so a long list of damaged
        // entries cannot keep this loop busy. Returning false ends the walk.
        if (++seen > kMaxMessages) {
            Log::warn("USERMODEL: more messages came than a mailbox holds; the rest were dropped");
            return false;
        }
        // insertMessage reports nothing, so a message counts as taken when the mailbox has grown.
        // This works because messages is the same table that insertMessage adds to.
        size_t before = messages.length();
        insertMessage(tbl({{"message", m}}));
        if (messages.length() > before) ++taken;
        return true;
    });
    return taken;
}

// Gives the stored record itself, not a copy; markMessageViewed depends on that to change the
// count in the mailbox. A bad index is logged by position and gives nil.
Value modelUser::getMessage(const Value& args) const {
    if (!data.isTable()) return {};
    Value messages = data["messages"];
    size_t at = position(args, messages.isTable() ? messages.length() : 0);
    return at ? messages[static_cast<int>(at)] : Value();
}

// The answer is the 1-based position that getMessage and deleteMessage take as their index, or
// nil. It holds only until the next insert or delete, as either may shift the entries.
Value modelUser::findMessage(const Value& args) const {
    Value message = args.isTable() ? args["message"] : Value();
    if (message.isNil()) {
        Log::error("Caller must specify a message to find");
        return {};
    }
    if (!data.isTable() || !data["messages"].isTable()) return {};
    const auto& t = data["messages"].table();
    size_t n = t->length();
    for (size_t i = 1; i <= n; ++i) {
        Value m = t->get(static_cast<int64_t>(i));
        // That very record: tables by identity, nothing else matches.
        if (m.isTable() && message.isTable() && m.table() == message.table()) return Value(static_cast<double>(i));
    }
    return {};
}

void modelUser::markMessageViewed(const Value& args) {
    Value m = getMessage(args);
    if (!m.isTable()) return;
    // Each call adds one, so the field is a count of views and not a flag. hasUnreadMessage only
    // asks whether it is 0.
    m.set("viewed", num(m["viewed"]) + 1);
    dirty = true;
}

void modelUser::deleteMessage(const Value& args) {
    if (!data.isTable()) return;
    Value messages = list("messages");
    size_t at = position(args, messages.length());
    if (!at) return;
    // Reading args is possible here because position gives a non-zero result only for a table. The
    // event goes out before the removal, so at that moment the expired invitation is still in the
    // mailbox.
    if (args["expired"] == Value(true)) dispatch(tbl({{"name", "evtMultiplayerInviteExpired"}}));
    messages.table()->remove(at);
    dirty = true;
}

bool modelUser::hasUnreadMessage() const {
    if (!data.isTable()) return false;
    double t = now();
    for (const Value& m : elements(data["messages"])) {
        // The fallback is 1, so a record without a usable view count is taken as read and raises
        // no mark.
        if (!m.isTable() || num(m["viewed"], 1) != 0) continue;
        // An unread message whose expiry has been reached does not count; one without an expiry
        // does. At time 1000, an expiry of 1000 is already over and 1001 is not.
        Value expiry = finiteOrNil(m["expiry"]);
        if (expiry.isNil() || expiry.toNumber() > t) return true;
    }
    return false;
}

void modelUser::generateNewsMessage(const Value& args) {
    if (!args.isTable() || args["subject"].isNil() || args["content"].isNil() || args["items"].isNil() ||
        args["expiration"].isNil()) {
        Log::error("USERMODEL: a news message needs subject, content, items and expiration");
        return;
    }
    // News is stickied, so placeMessage puts it at the very top. The expiration is a moment on the
    // clock of now(), not a duration, because it is stored unchanged as the expiry. An unloaded
    // record is handled by insertMessage.
    insertMessage(tbl({{"message", tbl({{"type", "news"},
                                        {"subject", args["subject"]},
                                        {"sender", L("MESSAGE_NEWS_SENDER")},
                                        {"viewed", 0},
                                        {"content", args["content"]},
                                        {"items", args["items"]},
                                        {"timestamp", now()},
                                        {"expiry", args["expiration"]},
                                        {"stickied", 1}})}}));
}

void modelUser::generateInvitation(const Value& args) {
    if (!data.isTable()) return;
    if (!args.isTable() || args["egg"].isNil() || args["username"].isNil() || args["multiplayerId"].isNil() ||
        args["activityFeed"].isNil() || args["currentUser"].isNil()) {
        Log::error("USERMODEL: an invitation needs egg, username, multiplayerId, activityFeed and currentUser");
        return;
    }
    Value egg = args["egg"];
    Value sender = args["username"];
    // checkMessage looks at the finished message, but the egg's name, id and type are already used
    // to build it, so they are tested first. The egg type may be missing; the sender must not be
    // empty.
    if (!egg.isTable() || !isId(egg["_id"]) || !isText(egg["name"], 256) ||
        !(egg["eggtype"].isNil() || isId(egg["eggtype"])) || !sender.isString() || sender.str().empty() ||
        sender.str().size() > 256) {
        Log::warn("USERMODEL: an invitation with a damaged egg or sender was dropped");
        return;
    }
    // A player without a name of their own yet skips this test, so an empty name matches nobody.
    Value own = data.path("nestara.userName");
    if (own.isString() && !own.str().empty() && own.str() == sender.str()) {
        Log::debug("USERMODEL: an invitation from the player's own name is ignored");
        return;
    }
    // A time since the egg's creation that is no number counts as unknown; one in the future as 0,
    // so an invitation never outlives its day.
    double timeDiff = std::max(0.0, num(args["timeDiff"]));
    // The same sender, egg id and egg name together make a duplicate, so another player's
    // invitation with the same egg id is still taken. Invitations that have run out but were not
    // deleted count too.
    for (const Value& m : elements(data["messages"]))
        if (m.isTable() && m["type"] == Value("invitation") && m["sender"] == sender && m["egg"].isTable() &&
            m["egg"]["_id"] == egg["_id"] && m["egg"]["name"] == egg["name"]) {
            Log::debug("USERMODEL: the invitation for egg {} is in the mailbox already", egg["_id"]);
            return;
        }
    double created = now();
    std::string name = egg["name"].str();
    // The type becomes part of a text key: an egg without one is looked up as "normalEggType".
    std::string type = egg["eggtype"].isString() ? egg["eggtype"].str() : std::string("normal");
    // The lifetime runs from the egg's creation, not from arrival: an egg made 3600 seconds ago
    // gives an expiry of created + kInvitationLifetime - 3600. If the egg is older than the
    // lifetime, the expiry is already past and hasUnreadMessage passes over the message.
    Value message = tbl({{"type", "invitation"},
                         {"egg", egg},
                         {"subject", L("MESSAGE_INVITATION_SUBJECT")},
                         {"sender", sender},
                         {"viewed", 0},
                         {"content", fmt(L("MESSAGE_INVITATION_BODY"),
                                         {sender, Value(util::profanityfilter::censorName(name)),
                                          Value(L(type + "EggType")), Value(name)})},
                         {"items", arr()},
                         {"timestamp", created},
                         {"expiry", created + kInvitationLifetime - timeDiff},
                         {"stickied", 0},
                         {"multiplayerId", args["multiplayerId"]},
                         {"activityFeed", args["activityFeed"]},
                         {"currentUser", args["currentUser"]}});
    // insertMessage checks again, but the check is needed here first so that the caller's egg gets
    // its "created" stamp only for an invitation that is well formed.
    if (!checkMessage(message)) return;
    egg.set("created", created);
    insertMessage(tbl({{"message", message}}));
}

namespace {

// The notes the game writes itself (first run, player-id transfer). The message keeps the text in
// the player's language; the keys stay here so a note saved with its raw keys is mended on load.
struct Note {
    const char* type;
    const char* subject;
    const char* sender;
    const char* content;
};
constexpr Note kTransferNote{"transfer", "ZARIRI_CODE_MESSAGE_SUBJECT", "ZARIRI_CODE_MESSAGE_SENDER", "ZARIRI_MAILBOX_MESSAGE"};
constexpr Note kReferralIntroNote{"referral intro", "REFERRAL_CODE_INTRO_SUBJECT", "REFERRAL_CODE_INTRO_SENDER",
                                  "REFERRAL_CODE_INTRO_MESSAGE"};
constexpr Note kGoldenEggNote{"golden egg referral", "REFERRAL_EGG_POPUP_TITLE", "REFERRAL_CODE_INTRO_SENDER",
                              "TUTORIAL_REFERRAL_CHECK"};
constexpr const Note* kNotes[] = {&kTransferNote, &kReferralIntroNote, &kGoldenEggNote};

// Wraps the message in the argument table insertMessage expects. The notes carry no expiry, so an
// unread one goes on counting as unread until it is viewed or deleted.
Value note(const Note& n) {
    return tbl({{"message", tbl({{"type", n.type},
                                 {"subject", L(n.subject)},
                                 {"sender", L(n.sender)},
                                 {"viewed", 0},
                                 {"content", L(n.content)},
                                 {"items", arr()},
                                 {"stickied", 0}})}});
}

// Earlier builds saved these notes with keys the text table lacked, so the raw keys stood in the
// mailbox: a field that still holds its key takes the text now. Answers whether one changed.
bool mendNote(const Value& m) {
    if (!m.isTable() || !m["type"].isString()) return false;
    bool changed = false;
    for (const Note* n : kNotes) {
        if (m["type"].str() != n->type) continue;
        for (auto [field, key] : {std::pair{"subject", n->subject}, {"sender", n->sender}, {"content", n->content}}) {
            // Only a field that is exactly the raw key is touched. A note already holding a text
            // keeps it, even if the player has changed language since.
            if (m[field] != Value(key)) continue;
            std::string text = L(key);
            // When the lookup gives the key itself back, there is still no text for it. The field
            // stays as it is and is not reported as changed, so a later load can mend it.
            if (text == key) continue;
            m.set(field, text);
            changed = true;
        }
    }
    return changed;
}

}  // namespace

// Three keys for each of three notes make nine entries. REFERRAL_CODE_INTRO_SENDER appears twice,
// because two notes share that sender.
std::vector<std::string> modelUser::noteKeys() {
    std::vector<std::string> out;
    for (const Note* n : kNotes)
        for (const char* k : {n->subject, n->sender, n->content}) out.emplace_back(k);
    return out;
}

void modelUser::generateTransferMail() { insertMessage(note(kTransferNote)); }

void modelUser::generateReferralIntroMail() { insertMessage(note(kReferralIntroNote)); }

void modelUser::generateGoldenEggReferralMail() { insertMessage(note(kGoldenEggNote)); }

void modelUser::updateCreatureMessages() {
    if (!data.isTable()) return;
    // The tuning values may override these defaults: at most 3 letters in the mailbox, 3 days
    // between letters, and an even chance on each call that gets that far.
    double most = tuning("MAX_CREATURE_MESSAGES", 3);
    double minDays = tuning("MIN_DAYS_BETWEEN_CREATURE_MESSAGES", 3);
    double chance = tuning("CREATURE_MESSAGE_GENERATION_CHANCE", 0.5);
    double t = now();
    // Whole days only, and a time in the future counts as 0 days: 2.9 days give 2, which is still
    // under a minimum of 3.
    auto daysSince = [t](double when) { return std::max(0.0, std::floor((t - when) / kDay)); };

    std::vector<Value> letters;
    for (const Value& m : elements(data["messages"]))
        if (m.isTable() && m["type"] == Value("creature")) letters.push_back(m);
    if (static_cast<double>(letters.size()) >= most) return;

    std::vector<Value> candidates = elements(getReleasedCritters());
    // Walked from the back so that erasing an entry does not shift those still to be visited.
    for (size_t i = candidates.size(); i-- > 0;) {
        const Value& c = candidates[i];
        // A creature is left out while a letter of its own is in the mailbox, and also for minDays
        // after its last one, even if that letter was deleted. One that has never written has no
        // "msgtime" and stays a candidate.
        bool hasLetter = std::any_of(letters.begin(), letters.end(),
                                     [&](const Value& m) { return m["cid"] == c["instanceid"]; });
        Value msgtime = finiteOrNil(c["msgtime"]);
        if (hasLetter || (!msgtime.isNil() && daysSince(msgtime.toNumber()) < minDays))
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // New letters are placed above older unstickied messages, so the first one found is the
    // latest. Its age is the time since any creature wrote. With no letter present the age is
    // taken as 30 days, which passes unless minDays is tuned higher. A letter without a timestamp
    // counts as written now and holds back the next.
    double age = letters.empty() ? 30 : daysSince(num(letters.front()["timestamp"], t));
    // The empty test must come before the pick, since std::clamp is undefined when its upper bound
    // of 0 lies below 1. Writing the chance as a negated comparison makes a NaN chance mean no
    // letter.
    if (candidates.empty() || age < minDays || !(util::random() < chance)) return;
    auto pick = static_cast<size_t>(util::random(static_cast<double>(candidates.size())));
    // The pick is a 1-based position, held between 1 and the number of candidates so that pick - 1
    // is a valid index.
    pick = std::clamp<size_t>(pick, 1, candidates.size());
    Value creature = candidates[pick - 1];
    // Stamped before the letter is built, so this creature waits minDays again even if
    // generateCreatureMessage or insertMessage turns the letter down.
    creature.set("msgtime", t);
    dirty = true;
    generateCreatureMessage(tbl({{"creature", creature}}));
}

void modelUser::generateCreatureMessage(const Value& args) {
    if (!data.isTable()) return;
    Value creature = args.isTable() ? args["creature"] : Value();
    if (!creature.isTable() || !isId(creature["instanceid"]) || !creature["personality"].isString() ||
        creature["personality"].str().empty() || !isText(creature["name"], 256)) {
        Log::warn("USERMODEL: a creature letter needs a creature with an id, a name and a personality");
        return;
    }
    std::string personality = creature["personality"].str();
    // The number of reward lists for the personality also sets how many letters it has: list i and
    // the text numbered i belong together. Adding a list therefore calls for a text with the
    // matching number.
    Value lists = critters::mailItems(personality);
    size_t n = lists.length();
    if (n == 0) {
        Log::warn("USERMODEL: the creature table has no letters for personality \"{}\"", personality);
        return;
    }
    auto i = static_cast<size_t>(util::random(static_cast<double>(n)));
    i = std::clamp<size_t>(i, 1, n);
    // A deep copy, because the message becomes part of the player's record and checkMessage may
    // remove entries from its rewards. Without the copy, such changes would reach the shared
    // creature table.
    Value items(lists[static_cast<int>(i)].table()->deepCopy());
    char number[24];  // room for any size_t
    // At least two digits with a leading zero: for personality "shy" and i = 3 the key is
    // HOMELAND_MAIL_SHY_03, and i = 12 gives 12.
    std::snprintf(number, sizeof number, "%02zu", i);
    std::string key = "HOMELAND_MAIL_" + upper(personality) + "_" + number;
    Value sender = creature["name"];
    // The three parts are joined before formatting, so the same two arguments, "Human" and the
    // creature's name, serve placeholders in any of them.
    std::string body = L("HOMELAND_MAIL_START") + "\n\n" + L(key) + "\n\n" + L("HOMELAND_MAIL_END");
    double t = now();
    insertMessage(tbl({{"message", tbl({{"type", "creature"},
                                        {"subject", L("MESSAGE_CREATURE_SUBJECT")},
                                        {"sender", sender},
                                        {"viewed", 0},
                                        {"content", fmt(body, {Value("Human"), sender})},
                                        {"items", items},
                                        {"timestamp", t},
                                        {"expiry", t + kCreatureLetterLifetime},
                                        {"stickied", 0},
                                        {"cid", creature["instanceid"]}})}}));
}

// ---------------------------------------------------------------------------------------------
// Tickets

bool modelUser::useTicket(std::optional<double> when) {
    if (!data.isTable()) return false;
    Value nestara = map("nestara");
    // A missing, NaN or infinite time is replaced by the present.
    double t = when && std::isfinite(*when) ? *when : now();
    double r = regenTime();
    double tickets = num(nestara["tickets"]);
    double most = num(nestara["maximumTickets"]);
    bool spent = false;
    // At or above the maximum no ticket is growing back, so one is spent without a refresh first.
    if (tickets >= most) {
        // Remembers that the ticket came from above the maximum, so that refundTicket can give it
        // back although the count is not below the maximum. With a maximum of 5 and 7 tickets, 6
        // are left, and a refund makes it 7 again.
        if (tickets > most) appSession().set("refundPurchasedTicket", true);
        nestara.set("tickets", tickets - 1);
        // The wait starts with this ticket: at t = 1000 and r = 3600 the next one is due at 4600.
        // A time already set further ahead is kept; a missing or past one is replaced.
        if (!(num(nestara["nextTicketTime"]) > t + r)) nestara.set("nextTicketTime", t + r);
        spent = true;
    } else {
        // The refresh works on the same record and may change the count, so the tickets are read
        // again after it.
        refreshTickets(t);
        tickets = num(nestara["tickets"]);
        // When the refresh has filled the tickets up, the wait starts over from this use, as in
        // the branch above. Otherwise the time already running is left alone.
        if (tickets == most) nestara.set("nextTicketTime", t + r);
        // With no ticket left nothing is spent, and the caller gets false.
        if (tickets > 0) {
            nestara.set("tickets", tickets - 1);
            spent = true;
            if (tickets - 1 <= 0) analytics("outoftickets", tbl());
        }
    }
    if (spent) {
        dirty = true;
        analytics("nestaraticket", tbl());
    }
    return spent;
}

void modelUser::refundTicket() {
    if (!data.isTable()) return;
    Value nestara = map("nestara");
    double tickets = num(nestara["tickets"]);
    double most = num(nestara["maximumTickets"]);
    // Below the maximum any ticket may come back. At or above it, only one that useTicket marked
    // as spent from the surplus.
    if (tickets < most || appSession()["refundPurchasedTicket"].truthy()) {
        // When one more would reach the maximum, the count is not raised here; the next ticket
        // time is set to 0 instead. With a maximum of 5, 4 tickets stay 4 with the time at 0,
        // while 2 become 3.
        if (tickets + 1 == most) nestara.set("nextTicketTime", 0);
        else nestara.set("tickets", tickets + 1);
    }
    // Cleared whether or not it was used, so one marked ticket cannot be refunded twice.
    appSession().set("refundPurchasedTicket", Value());
    dirty = true;
}

// ---------------------------------------------------------------------------------------------
// Online world

void modelUser::setShareRequired(bool flag) {
    if (!data.isTable()) return;
    Value nestara = map("nestara");
    // An unchanged flag leaves the record clean, so repeated calls cause no needless saving.
    if (nestara["shareRequired"] == Value(flag)) return;
    nestara.set("shareRequired", flag);
    dirty = true;
}

bool modelUser::isShareRequired() const { return data.isTable() && data.path("nestara.shareRequired") == Value(true); }

bool modelUser::hasNestaraAccount() const {
    Value name = data.isTable() ? data.path("nestara.userName") : Value();
    return name.isString() && !name.str().empty();
}

bool modelUser::isUserInFriendsList(const std::string& userName) const {
    if (!data.isTable() || userName.empty()) return false;
    // Names are compared exactly, with case. Entries that are no table or lack a text name are
    // passed over, so an undamaged list is not required.
    for (const Value& f : elements(data.path("nestara.friends")))
        if (f.isTable() && f["UN"].isString() && f["UN"].str() == userName) return true;
    return false;
}

size_t modelUser::countAcceptedInvites() const {
    size_t n = 0;
    if (!data.isTable()) return n;
    // Only entries with an invite number above 0 count; a missing number is not counted.
    for (const Value& e : elements(data["acceptedInvites"]))
        if (e.isTable() && num(e["inviteNum"]) > 0) ++n;
    return n;
}

std::string modelUser::getReferralFriendCode() {
    if (!data.isTable()) return "";
    Value code = map("friendCode");
    // The code is made once, on the first request, and kept in the record. Later calls give the
    // same one, so a code already handed to a friend stays valid for this user.
    if (code["code"].isString() && !code["code"].str().empty()) return code["code"].str();
    // generateRandomID is a replaceable function that may be unset. An id made directly stands in
    // when there is none or when it answers with an empty text.
    std::string made = generateRandomID ? generateRandomID("referralCode") : qvl1000::qvMath::makeRID(8);
    if (made.empty()) made = qvl1000::qvMath::makeRID(8);
    code.set("code", made);
    dirty = true;
    return made;
}

namespace {

// A customer item code as a key of `redeemedCodes`: printable, of reasonable length.
bool usableCode(const std::string& code) {
    // Refuses control characters and DEL only. Bytes from 0x80 up pass, so codes in UTF-8 are
    // accepted; the length counts bytes.
    return !code.empty() && code.size() <= kMaxCodeLength &&
           std::all_of(code.begin(), code.end(), [](unsigned char c) { return c >= 0x20 && c != 0x7f; });
}

}  // namespace

bool modelUser::isRedeemedCustomerItemCode(const std::string& code) const {
    if (!data.isTable() || code.empty() || !data["redeemedCodes"].isTable()) return false;
    // Any entry under the code marks it as redeemed, whatever the entry holds.
    return !data["redeemedCodes"][Value(code)].isNil();
}

void modelUser::redeemCustomerItemCode(const std::string& code) {
    if (!data.isTable() || code.empty()) return;
    if (!usableCode(code)) {
        Log::warn("USERMODEL: a customer item code of unusable form was not recorded");
        return;
    }
    // Recording a code a second time replaces its time stamp, so a caller that must honour a code
    // once asks isRedeemedCustomerItemCode first.
    map("redeemedCodes").set(code, tbl({{"timeStamp", now()}}));
    dirty = true;
}

// ---------------------------------------------------------------------------------------------
// Pig-wizard visits

namespace {

Value pigWizard(const Value& record) {
    // The first step creates the whole record when it is missing. The next two matter when it
    // exists but one half is damaged: that half starts afresh and the other is kept.
    Value events = ensure(record, "pigWizardEvents", tbl({{"activeEvent", tbl()}, {"queue", arr()}}));
    ensure(events, "activeEvent", tbl());
    ensure(events, "queue", arr());
    return events;
}

}  // namespace

// Only reads, so it does not create a missing record. Nil means there is no record; an empty table
// means a record exists but no event has been set.
Value modelUser::getActivePigWizardEvent() const {
    if (!data.isTable()) return {};
    Value active = data.path("pigWizardEvents.activeEvent");
    return active.isTable() ? active : Value();
}

void modelUser::setActivePigWizardEvent(const Value& name, const Value& state) {
    if (!data.isTable()) return;
    // The fields change inside the stored table, so a table obtained earlier from
    // getActivePigWizardEvent shows the new name and state too.
    Value active = pigWizard(data)["activeEvent"];
    active.set("name", name);
    active.set("state", state);
    dirty = true;
}

// Changes the state alone; the name set by setActivePigWizardEvent stays.
void modelUser::setPigWizardEventState(const Value& state) {
    if (!data.isTable()) return;
    pigWizard(data)["activeEvent"].set("state", state);
    dirty = true;
}

// Names join at the end and popPigWizardEvent takes them from the front, so visits come in the
// order they were queued. The same name may be queued more than once.
void modelUser::pushPigWizardEvent(const std::string& name) {
    if (!data.isTable() || name.empty()) return;
    pigWizard(data)["queue"].table()->append(Value(name));
    dirty = true;
}

Value modelUser::popPigWizardEvent() {
    if (!data.isTable()) return {};
    Value queue = pigWizard(data)["queue"];
    // An empty queue gives nil and does not mark the record as changed.
    if (queue.length() == 0) return {};
    dirty = true;
    return queue.table()->remove(1);
}

// ---------------------------------------------------------------------------------------------
// Deliveries

namespace {

// Mends the store's record from the outside in, then gives the stored list itself, so that
// appending to it or clearing it changes the user's data.
Value deliveries(const Value& record) {
    Value store = ensure(record, "zaruStore", tbl({{"visits", tbl({{"withPurchase", 0}, {"withoutPurchase", 0}})}}));
    ensure(store, "visits", tbl({{"withPurchase", 0}, {"withoutPurchase", 0}}));
    return ensure(store, "delivery", arr());
}

}  // namespace

void modelUser::packageItemForDelivery(const Value& package) {
    if (!data.isTable() || !package.isTable() || package["itemID"].isNil() || package["count"].isNil()) return;
    Value id = package["itemID"], db = package["db"], count = package["count"];
    // The count must be at least 1, so rounding it down below can never give 0. A package without
    // a table name is accepted, but a given name must be one the item database knows.
    if (!id.isString() || id.str().empty() || id.str().size() > kMaxIdLength * 2 ||
        !(finiteOrNil(count).isNumber() && count.toNumber() >= 1 && count.toNumber() <= kMaxRewardQuantity) ||
        !(db.isNil() || (db.isString() && comps::dbmanager::knownTable(db.str())))) {
        Log::warn("USERMODEL: a damaged delivery package was ignored");
        return;
    }
    // Built from the known fields only, so anything else in the caller's package stays out of the
    // saved record and later changes to that package do not reach it. A count of 2.7 is stored as
    // 2.
    Value clean = tbl({{"itemID", id}, {"count", std::floor(count.toNumber())}, {"isStoreItem", package["isStoreItem"].truthy()}});
    if (db.isString()) clean.set("db", db);
    deliveries(data).table()->append(clean);
    dirty = true;
}

// Reads without creating the store's record; a missing list counts as 0.
size_t modelUser::numPackagesForDelivery() const {
    Value list = data.isTable() ? data.path("zaruStore.delivery") : Value();
    return list.isTable() ? list.length() : 0;
}

Value modelUser::getPackageForDelivery(const Value& position) const {
    // With no packages or no loaded record the range is 1 to 0, so every position is refused. The
    // list is read only once it is known to hold that entry.
    if (!whole(position, 1, static_cast<double>(numPackagesForDelivery()))) return {};
    return data.path("zaruStore.delivery")[static_cast<int>(position.toNumber())];
}

// With a loaded record this is the stored list, created if missing, and changes to it go into the
// user's data. Without one it is a new empty list that belongs to nobody.
Value modelUser::getPackagesForDelivery() { return data.isTable() ? deliveries(data) : arr(); }

void modelUser::clearPackagesForDelivery() {
    if (!data.isTable()) return;
    deliveries(data).table()->clear();
    dirty = true;
}

void modelUser::countPurchasesAtRaVudez(double purchases) {
    if (!data.isTable()) return;
    deliveries(data);  // makes the store's record whole
    Value visits = data["zaruStore"]["visits"];
    // One call counts one visit, whatever the number bought: 3 purchases add 1 to withPurchase,
    // while 0, a negative number or NaN add 1 to withoutPurchase.
    const char* key = std::isfinite(purchases) && purchases > 0 ? "withPurchase" : "withoutPurchase";
    visits.set(key, num(visits[key]) + 1);
    dirty = true;
}

// ---------------------------------------------------------------------------------------------
// Stickers

namespace {

// The egg type and personality a caller names; false for ones no sticker can have.
bool stickerKey(const Value& which, std::string& eggtype, std::string& personality) {
    if (!which.isTable() || !isId(which["eggtype"])) return false;
    eggtype = which["eggtype"].str();
    Value p = which["personality"];
    // A caller that names no personality means the entry "egg". One that is present but no id is
    // refused, and by then eggtype is already filled in, so the outputs count only when the answer
    // is true.
    if (p.isNil()) personality = "egg";
    else if (isId(p)) personality = p.str();
    else return false;
    return true;
}

}  // namespace

// Nil covers an unloaded record, an unusable name and a sticker without a stored state alike.
Value modelUser::getStickerState(const Value& which) const {
    std::string eggtype, personality;
    if (!data.isTable() || !stickerKey(which, eggtype, personality)) return {};
    Value byType = data["stickers"][Value(eggtype)];
    return byType.isTable() ? byType[Value(personality)] : Value();
}

void modelUser::setStickerState(const Value& which, const Value& state) {
    if (!data.isTable()) return;
    std::string eggtype, personality;
    // The states are 1 to 3; below, 2 is handled as collected and 3 as placed.
    if (!stickerKey(which, eggtype, personality) || !whole(state, 1, 3)) {
        Log::warn("USERMODEL: a sticker state {} for an unusable sticker was not stored", state);
        return;
    }
    Value stickers = map("stickers");
    if (!stickers[Value(eggtype)].isTable()) stickers.set(eggtype, tbl());
    Value byType = stickers[Value(eggtype)];
    // Read before the new state overwrites it: the count below depends on the step from one state
    // to the next, not on the new state alone.
    Value previous = byType[Value(personality)];
    byType.set(personality, state);
    dirty = true;  // a sticker placed or collected is the player's from this frame
    dispatch(tbl({{"name", "evtStickerState"}, {"eggtype", eggtype}, {"personality", personality}, {"state", state}}));
    // Either may be absent, so each is tested before use. The state is stored and announced in any
    // case.
    auto o = owner();
    auto tracker = data::stickerCount();
    double s = state.toNumber();
    // Only the book's egg types have a page: the tutorial's sticker is stored but never waits to
    // be placed, so it raises no mark and no count.
    const bool paged = data::stats::stattables::getEggIndex(eggtype) > 0;
    // The count follows stickers collected but not yet placed. Starting from 0, a first 2 makes it
    // 1, a second 2 leaves it, and a 3 brings it back to 0.
    if (s == 2) {
        dispatch(tbl({{"name", "evtStickerCollected"}}));
        if (o && paged) {
            o->setLSItem("scrapbookAttIcon", Value(3));
            o->setLSItem("attIconEggtype", Value(eggtype));
        }
        // Counted once: collecting a sticker already collected adds nothing.
        if (tracker && paged && previous != Value(2)) tracker->unstuck += 1;
    } else if (s == 3) {
        analytics("placesticker", tbl({{"sticker", eggtype + personality}}));
        // Only a sticker that was waiting lowers the count. One set to 3 straight away, or set to
        // 3 twice, was not counted as waiting and takes nothing off.
        if (tracker && paged && previous == Value(2)) {
            // Held at 0 from below. The mark changes only when the last waiting sticker has been
            // placed.
            tracker->unstuck = std::max(0.0, tracker->unstuck - 1);
            if (tracker->unstuck == 0 && o) o->setLSItem("scrapbookAttIcon", Value(1));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Repairs of a loaded record

void modelUser::repairSocial(const Value& record) {
    // Works on the record it is given, not on data. Each part is brought to the form the methods
    // above expect, and damaged entries are dropped one by one so that the rest of the record
    // survives.
    Value messages = ensure(record, "messages", arr());
    {
        // Saved messages pass the same checks as new ones and get the same defaults. The size test
        // comes first, so once kMaxMessages good ones are kept, the rest are dropped unchecked.
        std::vector<Value> kept;
        for (const Value& m : elements(messages))
            if (kept.size() < kMaxMessages && checkMessage(m)) kept.push_back(m);
        // The second comparison also catches entries outside the list part, such as one under a
        // text key, which the length alone would miss. The log counts both sorts, along with
        // messages beyond the limit.
        if (kept.size() != messages.length() || messages.table()->size() != kept.size()) {
            Log::warn("USERMODEL: mailbox repaired: {} damaged messages dropped", messages.table()->size() - kept.size());
            rewrite(messages, kept);
        }
        // Comes after the checks, so only messages that stay are mended. The kept values are the
        // mailbox's own records, so the new texts land there without another rewrite.
        size_t mended = 0;
        for (const Value& m : kept)
            if (mendNote(m)) ++mended;
        if (mended > 0) Log::info("USERMODEL: {} saved notes took their texts in place of their keys", mended);
    }
    // A missing online-world record is not created here; only the friends of an existing one are
    // repaired.
    Value nestara = record["nestara"];
    if (nestara.isTable()) {
        Value friends = ensure(nestara, "friends", arr());
        std::vector<Value> kept;
        // A friend without a text name could never be matched by isUserInFriendsList.
        for (const Value& f : elements(friends))
            if (f.isTable() && f["UN"].isString()) kept.push_back(f);
        if (kept.size() != friends.table()->size()) {
            Log::warn("USERMODEL: {} damaged friends dropped", friends.table()->size() - kept.size());
            rewrite(friends, kept);
        }
    }
    Value accepted = ensure(record, "acceptedInvites", arr());
    {
        // Only the entry's type is tested. countAcceptedInvites copes with a missing or odd invite
        // number itself.
        std::vector<Value> kept;
        for (const Value& e : elements(accepted))
            if (e.isTable()) kept.push_back(e);
        if (kept.size() != accepted.table()->size()) {
            Log::warn("USERMODEL: {} damaged accepted invitations dropped", accepted.table()->size() - kept.size());
            rewrite(accepted, kept);
        }
    }
    ensure(record, "redeemedCodes", tbl());
    ensure(record, "friendCode", tbl());
    Value queue = pigWizard(record)["queue"];
    {
        // The same rule as pushPigWizardEvent: a visit is a text that is not empty. The order of
        // the rest is kept.
        std::vector<Value> kept;
        for (const Value& e : elements(queue))
            if (e.isString() && !e.str().empty()) kept.push_back(e);
        if (kept.size() != queue.table()->size()) {
            Log::warn("USERMODEL: {} damaged pig-wizard visits dropped", queue.table()->size() - kept.size());
            rewrite(queue, kept);
        }
    }
    Value stickers = ensure(record, "stickers", tbl());
    // Only the table of each egg type is tested, not the single states in it. A damaged type loses
    // all its states and the other types keep theirs; setStickerState creates the table again when
    // it is next needed.
    for (const auto& [type, byType] : stickers.table()->entries())
        if (!byType.isTable()) {
            Log::warn("USERMODEL: damaged sticker states of \"{}\" dropped", type);
            stickers.set(type, Value());
        }
}

}  // namespace data::models
