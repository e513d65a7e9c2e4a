/*
 * Fetches the player's shared-egg invitations from the online world and brings the mailbox in line
 * with them. An update asks the server at most once per hold time, sifts the answer into a list,
 * clears messages of eggs already known here, files messages for new offers, prunes the declined
 * list and finally marks the invitations the server no longer lists. All of this works on the
 * session user's own data, and the time of the last answer is kept in the application's session.
 * The order matters: known eggs lose their messages before the marking, which compares the mailbox
 * with the whole sifted list.
 */
#include "game/online/invitations.h"

#include <cmath>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/online/requests.h"
#include "game/online/sharedEggSync.h"

namespace online {

namespace nr = data::nestara;
using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

// In the unit of modelBase::now(): the least distance from the last answer's stamp before the
// server is asked again.
constexpr double kInviteHold = 60;
constexpr size_t kMaxInvitations = 64;

// An egg is named by its creator and its number together. The fields stand in the order un, ceid,
// while sameEgg takes the number first.
struct Key {
    Value un, ceid;
};

bool listed(const std::vector<Key>& keys, const Value& un, const Value& ceid) {
    for (const auto& k : keys)
        if (sameEgg(k.ceid, k.un, ceid, un)) return true;
    return false;
}

}  // namespace

// Expects the complete list of a successful answer: with an empty list, or a value that is no
// table, every invitation in the mailbox is marked. The message stays in place and only gains the
// flag.
void checkForCanceledInvites(const Value& list) {
    auto u = data::models::sessionUser();
    if (!u || !u->data["messages"].isTable()) return;
    const Value messages = u->data["messages"];
    for (size_t i = 1; i <= messages.length(); ++i) {
        Value m = messages[static_cast<int>(i)];
        // Only invitations are withdrawn; news, gifts and codes are never marked.
        if (!m.isTable() || m["type"].toString("") != "invitation") continue;
        bool found = false;
        for (size_t k = 1; list.isTable() && k <= list.length() && !found; ++k)
            found = sameEgg(list[static_cast<int>(k)]["CEID"], list[static_cast<int>(k)]["UN"], m["multiplayerId"], m["sender"]);
        if (!found) m.set("inviteCanceled", true);
    }
}

// Every early return and every end of the answer's handler goes through call, so done also runs
// when nothing was asked or the answer was a failure. An empty done is allowed.
void updateGetMultiplayerInvites(std::function<void()> done) {
    auto call = [done] {
        if (done) done();
    };
    auto u = data::models::sessionUser();
    auto app = game::context();
    const Value name = u ? u->data["nestara"]["userName"] : Value();
    // A missing serverVersion reads as 0 and passes; only a server newer than this client stops
    // the request.
    if (!u || !app || !name.isString() || name.str().empty() ||
        u->data["nestara"]["serverVersion"].toNumber(0) > nr::kNestaraClientVersion) {
        call();
        return;
    }
    Value s = app->session;
    const double now = data::models::modelBase::now();
    // A first call must not be held back: the stamp is set 120 ahead, and since 120 is not below
    // 60 the request goes out.
    if (s["lastMPInviteUpdate"].isNil()) s.set("lastMPInviteUpdate", now + 2 * kInviteHold);
    // The distance counts in both directions, so a stamp far in the future does not block
    // requests. A call 40 after an answer is skipped, one 60 after it is sent.
    if (std::fabs(s["lastMPInviteUpdate"].toNumber(0) - now) < kInviteHold) {
        call();
        return;
    }
    socialActionGetMultiplayerInvites(tbl({{"UN", name}}), [call](const Value& r) {
        auto app = game::context();
        auto u = data::models::sessionUser();
        if (!app || !u) return call();
        // Stamped before the result is looked at, so a failed answer starts the hold too.
        app->session.set("lastMPInviteUpdate", data::models::modelBase::now());
        if (r["resultcode"].toNumber(-1) != nr::kResultSuccess || !r["resultdata"].isTable()) return call();
        Value got = r["resultdata"];
        std::optional<double> serverNow;
        Value list = arr({});
        for (size_t i = 1; i <= got.length(); ++i) {
            const Value e = got[static_cast<int>(i)];
            // The last entry may carry the server's clock instead of an egg; it is known by having
            // currServerTime and no UN.
            if (i == got.length() && e.isTable() && !e["currServerTime"].isNil() && e["UN"].isNil()) {
                serverNow = serverTime(e["currServerTime"]);
                continue;
            }
            if (!e.isTable() || !e["UN"].isString() || idText(e["CEID"]).empty()) {
                Log::error("getmultiplayerinvites: an entry without its egg's names; dropped");
                continue;
            }
            if (list.length() >= kMaxInvitations) {
                Log::error("getmultiplayerinvites: more than {} invitations; the rest dropped", kMaxInvitations);
                break;
            }
            list.table()->append(e);
        }

        // The eggs this device knows: alive, dead and hatched.
        std::vector<Key> here;
        // An egg brought back from death while a partner held it is one of them: it keeps out its
        // own invitations only, not everyone's.
        for (const auto& egg : u->getEggs())
            if (egg && egg->data.isTable()) here.push_back({egg->data["MultiplayerCreator"], egg->data["MultiplayerId"]});
        if (app->manager) {
            const Value record = app->manager->session();
            for (const char* map : {"died", "hatched"}) {
                const Value m = record.isTable() ? record[map] : Value();
                if (!m.isTable()) continue;
                m.table()->forEach([&](const Value&, const Value& egg) {
                    if (egg.isTable()) here.push_back({egg["MultiplayerCreator"], egg["MultiplayerId"]});
                });
            }
        }
        // An existing table is shared, not copied, so the removals further down act on the user's
        // own record.
        Value declined = u->data["declinedInvites"].isTable() ? u->data["declinedInvites"] : arr({});
        std::vector<Key> declinedKeys;
        for (size_t i = 1; i <= declined.length(); ++i)
            declinedKeys.push_back({declined[static_cast<int>(i)]["UN"], declined[static_cast<int>(i)]["CEID"]});
        // Without a stored choice everyone's invitations are let in. The filter only stops new
        // messages; those already in the mailbox stay.
        const double filter = u->data["nestara"]["eventFilters"]["mpInvites"].toNumber(nr::kMPInviteEventFilterAllowAll);

        // A message counts whatever its type, and also when it is already marked as canceled, so
        // an egg gets no second one.
        auto messagesFor = [&](const Value& un, const Value& ceid) {
            const Value messages = u->data["messages"];
            for (size_t i = 1; messages.isTable() && i <= messages.length(); ++i)
                if (sameEgg(messages[static_cast<int>(i)]["multiplayerId"], messages[static_cast<int>(i)]["sender"], ceid, un)) return true;
            return false;
        };
        // Old messages of eggs this device already has go, listed or not: an invitation taken by
        // another road is never a called-off one.
        {
            Value messages = u->data["messages"];
            // Runs from the end because a removal shifts the later entries down; an empty mailbox
            // starts at 0 and ends at once.
            for (size_t k = messages.isTable() ? messages.length() : 0; k >= 1; --k) {
                const Value m = messages[static_cast<int>(k)];
                if (m.isTable() && listed(here, m["sender"], m["multiplayerId"])) messages.table()->remove(k);
            }
        }
        for (size_t i = 1; i <= list.length(); ++i) {
            const Value e = list[static_cast<int>(i)];
            const Value un = e["UN"], ceid = e["CEID"];
            const bool skip = listed(here, un, ceid) || listed(declinedKeys, un, ceid);
            if (skip) continue;
            if (filter == nr::kMPInviteEventFilterAllowNone) continue;
            if (filter == nr::kMPInviteEventFilterAllowFriends && !u->isUserInFriendsList(un.str())) continue;
            if (messagesFor(un, ceid)) continue;
            // The snapshot is a peer's record.
            Value snap = e["MultiEggData"];
            if (!snap.isTable()) {
                Log::error("getmultiplayerinvites: an invitation without its egg; dropped");
                continue;
            }
            // The check needs the egg's ids, but the message is to carry the snapshot as it came,
            // so they are set on a copy.
            Value ids = Value(snap.table()->shallowCopy());
            ids.set("MultiplayerId", idText(ceid));
            ids.set("MultiplayerCreator", un);
            // Nor is an egg offered that the acceptance could not make.
            if (data::models::modelEgg::validatePeerRecord(ids).isNil() ||
                !data::models::modelEgg::isMakeablePeerEgg(snap, "getmultiplayerinvites")) {
                Log::error("getmultiplayerinvites: an invitation whose egg fails its check; dropped");
                continue;
            }
            // The mailbox keeps the number as a number, as the game's own records do.
            const std::string text = idText(ceid);
            // Up to 15 digits fit a double exactly: "1234" becomes 1234, while a longer or
            // non-numeric id is kept as received.
            const bool digits = !text.empty() && text.size() <= 15 && text.find_first_not_of("0123456789") == std::string::npos;
            const Value number = digits ? Value(std::stod(text)) : ceid;
            const auto created = serverTime(e["eggCreatedTime"]);
            // The egg's age by the server's clock: created at 400 with the server at 1000 gives
            // 600. If either time is missing it is 0.
            const double diff = created && serverNow ? *serverNow - *created : 0;
            u->generateInvitation(tbl({{"egg", snap},
                                       {"username", un},
                                       {"multiplayerId", number},
                                       {"activityFeed", e["MultiEggFeed"].isTable() ? e["MultiEggFeed"] : arr({})},
                                       {"currentUser", e["currentuser"].isString() ? e["currentuser"] : un},
                                       {"eggCreateTimestamp", created ? Value(*created) : Value()},
                                       {"timeDiff", diff}}));
        }
        // Declined invitations the server no longer lists may come again.
        std::vector<Key> now;
        // Built from the whole list, including entries skipped above, so a declined invitation
        // stays declined as long as the server lists it.
        for (size_t i = 1; i <= list.length(); ++i) now.push_back({list[static_cast<int>(i)]["UN"], list[static_cast<int>(i)]["CEID"]});
        for (size_t k = declined.length(); k >= 1; --k)
            if (!listed(now, declined[static_cast<int>(k)]["UN"], declined[static_cast<int>(k)]["CEID"])) declined.table()->remove(k);
        if (u->data["declinedInvites"].isTable()) u->data.set("declinedInvites", declined);
        // Reached only after a successful answer; a lost connection therefore never marks
        // invitations as canceled.
        checkForCanceledInvites(list);
        u->dirty = true;
        call();
    });
}

}  // namespace online
