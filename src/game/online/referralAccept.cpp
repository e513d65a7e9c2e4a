/*
 * Turns a stored referral code into an egg in one of the player's baskets through a chain of
 * online requests. run picks the basket and sends accept, outcomeOf sorts the answer code, and
 * adopt fetches the egg list, has checkedEntry vet it, makes the egg and does the bookkeeping.
 * House, basket and done travel in the callbacks' captures, while the session user is looked up
 * again when an answer arrives. That user's record is the shared state: the code and the two
 * referralKey fields must still be in it when adopt starts. Endings reach the caller through done,
 * and messageOf maps them to popup keys.
 */
#include "game/online/referralAccept.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1100/utils/qvUTable.h"
#include "game/context.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/data/socialData.h"
#include "game/online/sharedEggs.h"
#include "game/online/requests.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace online::referralAccept {

using platform::tbl;
using platform::Value;

namespace {

// Value lists count from 1, so the loop runs up to and including length. An entry that is no
// number reads as 0, so ask only for n of 1 or more.
bool holds(const Value& list, int n) {
    for (size_t i = 1; i <= list.length(); ++i)
        if (list[static_cast<int>(i)].toInt(0) == n) return true;
    return false;
}

// Online names and egg numbers from a peer: 1 to 64 letters, digits, '_', '-', '.' or '@'.
bool validId(const Value& v) {
    // Integers are accepted beside strings and judged by their text, so 12345 passes as "12345",
    // while "a b" fails on its space.
    if (!(v.isString() || v.isInteger())) return false;
    const std::string s = v.toString();
    if (s.empty() || s.size() > 64) return false;
    // The parameter is unsigned char because isalnum is undefined for the negative values a plain
    // char can hold.
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == '@'; });
}

// Gives an empty string when there is no user or its data is no table, so the caller needs no null
// check.
std::string onlineName(const std::shared_ptr<data::models::modelUser>& u) {
    return u && u->data.isTable() ? u->data["nestara"]["userName"].toString() : std::string();
}

void analytics(const std::string& name, const Value& fields) { data::models::analytics(name, fields); }

// Either argument may be null when that side has not changed. The dirty flag is set before save,
// and the manager's saveAll follows whichever of the two was given.
void saveNow(const std::shared_ptr<data::models::modelUser>& user, const std::shared_ptr<data::models::modelHouse>& house) {
    if (house) {
        house->dirty = true;
        house->save(true);
    }
    if (user) {
        user->dirty = true;
        user->save(true);
    }
    if (auto a = game::context(); a && a->manager) a->manager->saveAll();
}

// The referrer's search, page after page while the answer says more can follow.
void findReferrer(const std::shared_ptr<data::models::modelUser>& user, const std::string& referrer, bool more,
                  std::function<void()> then) {
    Value req = tbl({{"UN", referrer}});
    // A follow-up page repeats the same name and adds continueScan; the first request leaves the
    // key out.
    if (more) req.set("continueScan", 1);
    socialActionFindUser(req, [user, referrer, then](const Value& r) {
        const bool ok = r["resultcode"].toNumber(-1) == data::nestara::kResultSuccess;
        const Value results = r["resultdata"];
        if (ok && results.isTable() && results.length() > 0) {
            // addFriendFrom has already changed the user's record when it returns true, so it is
            // saved before then runs.
            if (addFriendFrom(user, referrer, results)) {
                saveNow(user, nullptr);
                then();
                return;
            }
            // Only a page that held entries can lead to another request; an empty page ends the
            // search even if cancontinue is 1. The same then is handed on, so it runs once, after
            // the last page.
            if (r["cancontinue"].toNumber(0) == 1) {
                findReferrer(user, referrer, true, then);
                return;
            }
        }
        // A search that was answered but gave no usable entry leaves the name in addRefFriend, and
        // addFriendFrom clears that field once the friend is added. A failed request stores
        // nothing and goes straight on to then.
        if (ok && user) {
            user->data.set("addRefFriend", referrer);
            saveNow(user, nullptr);
        }
        then();
    });
}

}  // namespace

// An empty optional means there is no popup to show. The switch has no default, so a compiler can
// warn when a new Ending lacks a case; the return after it covers values outside the enum.
std::optional<Message> messageOf(Ending e) {
    switch (e) {
        case Ending::Adopted:
        case Ending::ContentUpdate:
            return std::nullopt;
        case Ending::FullNursery:
            return Message{"ADOPTION_FULL_NURSERY_ERROR_TITLE", "ADOPTION_FULL_NURSERY_ERROR_BODY"};
        case Ending::Gone:
            return Message{"REFERRAL_EGG_NOT_EXIST", "REFERRAL_EGG_NOT_EXIST_BODY"};
        case Ending::CreationError:
            return Message{"adoptionErrorTitle", "adoptionErrorBody"};
        case Ending::Failed:
        case Ending::MissingData:
            return Message{"EGG_REFERRAL_CONNECTION_ERROR", "EGG_REFERRAL_CONNECTION_ERROR_BODY"};
    }
    return std::nullopt;
}

// With baskets {1, 2}, rented {3} and taken {1, 2}, the first loop finds nothing and the second
// passes over 1 to 3 and returns 4. With taken {1} the first loop returns 2, so an owned empty
// basket is used before a new one is granted.
int chooseBasket(const Value& baskets, const Value& rented, const std::vector<int>& taken) {
    for (size_t i = 1; i <= baskets.length(); ++i) {
        const int b = baskets[static_cast<int>(i)].toInt(0);
        if (b > 0 && std::find(taken.begin(), taken.end(), b) == taken.end()) return b;
    }
    for (int b = 1; b <= 6; ++b)
        if (!holds(baskets, b) && !holds(rented, b)) return b;
    return 0;
}

// Codes other than these three become Failed. The difference matters to run, which forgets the
// stored code for Gone but keeps it for Failed, so the player can try again.
Outcome outcomeOf(int code) {
    if (code == data::nestara::kResultSuccess) return Outcome::Accepted;
    if (code == kResultContentUpdateRequired) return Outcome::ContentUpdate;
    if (code == kResultReferralEggGone) return Outcome::Gone;
    return Outcome::Failed;
}

void accept(const std::shared_ptr<data::models::modelUser>& user, std::function<void(const Value&)> done) {
    Value request = tbl({{"localUser", user ? user->data["nestara"]["userName"] : Value("")},
                         {"isReferral", "true"},
                         {"accept", "true"},
                         {"code", user ? user->data["referralEggInvitedCode"] : Value("")}});
    // The answer is passed on unjudged: run reads its resultcode, and adopt later reads its
    // resultdata.
    socialActionAcceptMultiplayerInvite(request, [done](const Value& result) {
        if (done) done(result);
    });
}

Value checkedEntry(const Value& acceptData, const Value& listData) {
    // Both ids are checked before they are compared or written to the log, since they come from an
    // online answer.
    if (!acceptData.isTable() || !listData.isTable() || !validId(acceptData["UN"]) || !validId(acceptData["CEID"])) return {};
    const std::string un = acceptData["UN"].toString(), ceid = acceptData["CEID"].toString();
    Value found;
    for (size_t i = 1; i <= listData.length(); ++i) {
        const Value e = listData[static_cast<int>(i)];
        // There is no break on a match, so a later entry with the same UN and CEID replaces an
        // earlier one.
        if (e.isTable() && e["UN"].toString() == un && e["CEID"].toString() == ceid) found = e;
    }
    if (!found.isTable()) {
        Log::warn("referralAccept: the egg list holds no entry {} / {}", un, ceid);
        return {};
    }
    // The egg's own data must pass before its owners are read for the record below.
    const Value egg = found["MultiEggData"];
    if (!data::models::modelEgg::isMakeablePeerEgg(egg, "referralAccept")) return {};
    if (!validId(found["currentuser"])) {
        Log::warn("referralAccept: the egg's keeper is no online name");
        return {};
    }
    // The record is built field by field, so extra keys in the list entry never reach the made
    // egg.
    Value record = tbl({{"MultiplayerId", ceid},
                        {"MultiplayerCreator", un},
                        {"currentOwner", found["currentuser"].toString()},
                        {"owners", egg["owners"]},
                        {"MultiEggFeed", found["MultiEggFeed"]},
                        {"lastMultiplayerTransfer", found["lasttransfertime"]},
                        {"isMultiplayer", true}});
    // Anything but a table means the record was refused. The owners are read from the checked copy
    // from here on.
    Value checked = data::models::modelEgg::validatePeerRecord(record);
    if (!checked.isTable()) return {};
    // The code must stand among the owners, where the player's name takes its place.
    const std::string code = acceptData["code"].toString();
    bool hasCode = false;
    for (size_t i = 1; i <= checked["owners"].length(); ++i) hasCode = hasCode || checked["owners"][static_cast<int>(i)].toString() == code;
    // The lengths are compared so that an owner list altered by the check is refused as a whole: 3
    // owners sent and 2 left fails. An empty code skips the membership test but not this one.
    if (checked["owners"].length() != egg["owners"].length() || (!code.empty() && !hasCode)) {
        Log::warn("referralAccept: the egg's owners are malformed or lack the code");
        return {};
    }
    // The record given to validatePeerRecord held none of these fields, so they come from the egg
    // itself, which had to pass isMakeablePeerEgg first.
    checked.set("eggtype", egg["eggtype"]);
    checked.set("name", egg["name"]);
    checked.set("status", egg["status"]);
    // An optional field of the wrong type is replaced by nil rather than failing the entry.
    checked.set("bodyTextureId", egg["bodyTextureId"].isNumber() ? egg["bodyTextureId"] : Value());
    checked.set("basePref", egg["basePref"].isTable() ? egg["basePref"] : Value());
    return checked;
}

bool addFriendFrom(const std::shared_ptr<data::models::modelUser>& user, const std::string& referrer, const Value& results) {
    if (!user || !results.isTable()) return false;
    for (size_t i = 1; i <= results.length(); ++i) {
        const Value r = results[static_cast<int>(i)];
        // The search may return other players too; only an exact match of the name, in valid form,
        // is taken.
        if (!r.isTable() || r["UN"].toString() != referrer || !validId(r["UN"])) continue;
        Value nestara = user->data["nestara"];
        if (!nestara.isTable()) {
            nestara = tbl();
            // The new table is attached to the user before it is filled; the changes below reach
            // the user's record because both refer to the same table.
            user->data.set("nestara", nestara);
        }
        if (!nestara["friends"].isTable()) nestara.set("friends", platform::arr({}));
        // Text over 64 characters becomes an empty string, and a number that is missing, infinite
        // or NaN becomes 0, so one bad field does not cost the player the friend.
        auto text = [](const Value& v) { return v.isString() && v.str().size() <= 64 ? v : Value(""); };
        auto number = [](const Value& v) { return v.isNumber() && std::isfinite(v.toNumber()) ? v : Value(0); };
        // Hearts and house type come as numbers from finduser (as text from older hosts): either is kept.
        auto count = [&](const Value& v) { return v.isNumber() ? number(v) : text(v); };
        // There is no test for an entry already in the list: adopt looks through the friends first
        // and starts the search only when the referrer is not among them.
        nestara["friends"].table()->append(
            tbl({{"UN", referrer}, {"AI", number(r["AI"])}, {"H", count(r["H"])}, {"HT", count(r["HT"])}, {"N", text(r["N"])}}));
        // A nil value drops the name that an earlier unsuccessful search may have left.
        user->data.set("addRefFriend", Value());
        return true;
    }
    return false;
}

// Expects a basket from chooseBasket and an answer that outcomeOf called Accepted. It returns at
// once, and done is called later from a callback unless the user or house is missing.
void adopt(const std::shared_ptr<data::models::modelHouse>& house, int basket, const Value& acceptResult, DoneFn done) {
    // Binds done and the basket, so each ending reports the same basket and only the ending, code
    // and egg vary. A null done is allowed.
    auto finish = [done, basket](Ending e, int code = 0, std::shared_ptr<data::models::modelEgg> egg = nullptr) {
        if (done) done(Done{e, code, basket, std::move(egg)});
    };
    createMultiplayerUpdateTimers();
    auto user = data::models::sessionUser();
    if (!user || !house) {
        finish(Ending::MissingData);
        return;
    }
    // A referral's lookup: it goes out before the player has an online name.
    const Value request =
        tbl({{"UN_1", user->data["referralKey_UN"]}, {"CEID_1", user->data["referralKey_CEID"]}, {"isReferral", true}});
    // The request was built before the delay, so it carries the referral keys as they stood when
    // adopt was called.
    platform::engine().timers.performWithDelay(100, [house, basket, acceptResult, request, finish](const Value&) {
        socialActionGetMultiplayerEggList(request, [house, basket, acceptResult, finish](const Value& list) {
            // Looked up afresh because the delay and the round trip lie in between, and the
            // session's user or manager may have changed or gone.
            auto user = data::models::sessionUser();
            auto app = game::context();
            auto manager = app ? app->manager : nullptr;
            // A deep copy, because the code is added to it next and the caller's answer must stay
            // as it came.
            Value acceptData = acceptResult["resultdata"].isTable() ? qvl1100::qvUTable::deepcopy(acceptResult["resultdata"]) : Value();
            if (acceptData.isTable() && user) acceptData.set("code", user->data["referralEggInvitedCode"]);
            const Value entry = checkedEntry(acceptData, list["resultdata"]);
            // The checks come before the first change to the user, so leaving here needs nothing
            // undone.
            if (!user || !manager || !entry.isTable()) {
                Log::warn("referralAccept: the answers lack the egg's keys or data; nothing granted");
                finish(Ending::MissingData);
                return;
            }
            const std::string me = onlineName(user);
            const std::string code = user->data["referralEggInvitedCode"].toString();
            Value owners = platform::arr({});
            for (size_t i = 1; i <= entry["owners"].length(); ++i) {
                const Value o = entry["owners"][static_cast<int>(i)];
                // The name takes the code's position and the order stays: owners {ann, K7, bob}
                // with code K7 and player cleo become {ann, cleo, bob}.
                owners.table()->append(o.toString() == code ? Value(me) : o);
            }
            Value options = sharedEggOptions(*house, basket, entry, entry);
            options.set("ownerList", owners);
            auto made = makeSharedEgg(options, "referralAccept");
            if (!made) {
                Log::warn("referralAccept: the egg could not be made; the code stays");
                finish(Ending::CreationError);
                return;
            }
            // Granted only now that the egg exists.
            const bool bought = holds(user->getBaskets(), basket);
            if (!bought) user->unlockBasket(basket);
            user->data.set("referralEggInvitedCode", "");
            user->data.set("totaleggs", user->data["totaleggs"].toNumber(0) + 1);
            analytics("adoptegg", tbl({{"eggtype", made->getEggtype()},
                                       {"multiplayer", true},
                                       {"numEggsInHouse", static_cast<double>(user->numEggs())},
                                       {"numFriendsRequested", 0}}));
            platform::runtime().dispatchEvent(
                tbl({{"name", "evtMultiplayerEggAdopted"}, {"house", Value(house)}, {"egg", Value(made)}}));
            data::models::appSession().set("basketid", basket);
            data::models::appSession().set("egg", Value(made));
            made->initializeMultiplayerGrades();
            // The counters start from zero for this player.
            made->data.set("achievements", tbl({{"feral", 0}, {"sick", 0}, {"tantrum", 0}}));
            made->data.set("inLimbo", false);
            made->dirty = true;
            user->setShareRequired(true);
            if (!bought) {
                if (!user->data["referralBaskets"].isTable()) user->data.set("referralBaskets", platform::arr({}));
                user->data["referralBaskets"].table()->append(basket);
            }
            analytics("inviteaccepted", tbl());
            // The index was stored earlier and the mailbox may have changed since, so it is used
            // only within 1 to the message count: with 3 messages, 0 and 4 are passed over.
            const Value index = user->data["referralMessageID"];
            if (index.isInteger() && index.toNumber() >= 1 && index.toNumber() <= static_cast<double>(user->data["messages"].length()))
                user->deleteMessage(tbl({{"index", index}}));
            // The egg is written before the user and house, and all three before the snapshot goes
            // out, so the adoption does not depend on that request.
            made->save(true);
            saveNow(user, house);
            const std::string referrer = entry["MultiplayerCreator"].toString();
            // The pending request must not keep the egg alive. If the egg has gone by the time of
            // the answer, done still gets Adopted, but with a null egg.
            std::weak_ptr<data::models::modelEgg> we = made;
            // The answer's code is not read: the egg is already saved locally, so a failed upload
            // does not change the ending.
            socialActionUpdateMultiplayerEgg(tbl({{"CEID", made->data["MultiplayerId"]},
                                                  {"UN", made->data["MultiplayerCreator"]},
                                                  {"MultiEggData", data::socialData::createMultiplayerSnapshot(*made)},
                                                  {"MultiEggFeed", made->data["MultiEggFeed"]}}),
                                             [referrer, we, finish](const Value&) {
                                                 auto user = data::models::sessionUser();
                                                 auto egg = we.lock();
                                                 // Without a user this is nil, its length counts as
                                                 // 0, and the loop is passed over.
                                                 const Value friends = user ? user->data["nestara"]["friends"] : Value();
                                                 for (size_t i = 1; i <= friends.length(); ++i)
                                                     if (friends[static_cast<int>(i)]["UN"].toString() == referrer) {
                                                         finish(Ending::Adopted, 0, egg);
                                                         return;
                                                     }
                                                 // Adopted is reported only after the search ends,
                                                 // and whether it found the referrer does not alter
                                                 // the ending. The captured egg stays alive until
                                                 // then.
                                                 findReferrer(user, referrer, false, [finish, egg] { finish(Ending::Adopted, 0, egg); });
                                             });
        });
    });
}

// The basket is chosen before anything is sent, so a full nursery does not use up the code.
void run(const std::shared_ptr<data::models::modelHouse>& house, DoneFn done) {
    auto user = data::models::sessionUser();
    auto app = game::context();
    auto manager = app ? app->manager : nullptr;
    // The slots of the manager's eggs. An egg without a slot adds 0, which is harmless because
    // chooseBasket considers only numbers above 0.
    std::vector<int> taken;
    if (manager)
        for (const auto& [id, egg] : manager->eggs)
            if (egg && egg->data.isTable()) taken.push_back(egg->data["slot"].toInt(0));
    // Without a user the basket is 0 as well, so that case also ends as FullNursery.
    const int basket = user ? chooseBasket(user->getBaskets(), user->data["rentedBaskets"], taken) : 0;
    if (basket == 0) {
        if (done) done(Done{Ending::FullNursery, 0, 0, nullptr});
        return;
    }
    accept(user, [house, basket, done](const Value& result) {
        // A missing or non-numeric code becomes -1 and goes through outcomeOf like any other.
        const int code = result["resultcode"].isNumber() ? result["resultcode"].toInt(-1) : -1;
        switch (outcomeOf(code)) {
            case Outcome::Accepted:
                // adopt takes over done here; the other cases call it themselves.
                adopt(house, basket, result, done);
                return;
            case Outcome::ContentUpdate:
                if (done) done(Done{Ending::ContentUpdate, code, basket, nullptr});
                return;
            case Outcome::Gone:
                // The user is fetched again because the answer comes later. The cleared code is
                // saved at once, so a restart does not bring it back.
                if (auto u = data::models::sessionUser()) {
                    u->data.set("referralEggInvitedCode", "");
                    saveNow(u, nullptr);
                }
                if (done) done(Done{Ending::Gone, code, basket, nullptr});
                return;
            case Outcome::Failed:
                if (done) done(Done{Ending::Failed, code, basket, nullptr});
                return;
        }
    });
}

}  // namespace online::referralAccept
