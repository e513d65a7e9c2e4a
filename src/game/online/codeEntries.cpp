/*
 * Takes a code the player types and carries it from popup through request to a saved result, for
 * transfer, friend and golden egg codes. Each flow opens its popup by name, covers the screen,
 * sends through waited() and, on success, changes the session user and saves. The answer callbacks
 * look the session user up afresh, since it may have gone while the request ran. Records in the
 * user's data keep a transfer or friend code from paying twice. A friend code takes two requests:
 * the player's own code is synced first, once, and then the friend's is used.
 */
#include "game/online/codeEntries.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppConsts.h"
#include "game/context.h"
#include "game/services/hudCommon.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/online/sharedEggs.h"
#include "game/online/waits.h"
#include "game/services/namedPopups.h"
#include "game/services/frontPopups.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace online::codeEntries {

using platform::tbl;
using platform::Value;

namespace {

using data::models::sessionUser;
using comps::hud::ownUserName;

void saveNow() {
    if (auto a = game::context(); a && a->manager) a->manager->saveAll(true);
    else if (auto u = sessionUser()) u->save(true);
}

void later(double ms, std::function<void()> fn) {
    platform::engine().timers.performWithDelay(ms, [fn = std::move(fn)](const Value&) { fn(); });
}

void showLoad() {
    if (auto a = game::context()) a->showLoad(L("CIC_REDEEM_CONNECTING"), false);
}
void hideLoad() {
    if (auto a = game::context()) a->hideLoad();
}

std::string deviceId() {
    auto a = game::context();
    if (a && a->deviceIdSource) return a->deviceIdSource();
    if (auto c = qvl1000::global("CONST").as<qvl1000::qvAppConsts>()) return c->DEVICEID;
    return "";
}

// Puts an empty table in place of a missing or malformed friendCode, so callers can read fields
// without a test. It doesn't mark the user dirty; whoever sets a field does.
Value friendCodeRecord(const std::shared_ptr<data::models::modelUser>& u) {
    Value r = u->data["friendCode"];
    if (!r.isTable()) {
        r = tbl();
        u->data.set("friendCode", r);
    }
    return r;
}

// The popups hold themselves while open; the last opened of each kind is kept here.
std::shared_ptr<platform::Object>& held() {
    // One handle serves the transfer, friend and golden egg popups alike, so opening the next
    // replaces it.
    static std::shared_ptr<platform::Object> p;
    return p;
}

// The code popups lie above the online client: opened by name.
std::shared_ptr<platform::Object> openCode(const char* kind, const Value& args) {
    return util::namedPopups::open(std::string("codeEntry.") + kind, args).object();
}

// The dialog of an answer: whether nobody answered goes with it.
void resultDialog(const Value& answer, std::function<void()> then = nullptr) {
    // Uncovers the screen first, so callers needn't. then runs only if the dialog calls done: a
    // code without a dialog doesn't.
    hideLoad();
    online::openNestaraAnswerDialog(answer, [then](const Value&) {
        if (then) then();
    });
}
void resultDialog(double code, std::function<void()> then = nullptr) { resultDialog(tbl({{"resultcode", code}}), std::move(then)); }

// A failure that says nothing about the code entered, as the dialog to show for it; none for an answer
// about the code.
std::optional<double> serviceFailure(const Value& result, double code) {
    namespace nr = data::nestara;
    // Must come first: a time-out carries kResultUnavailableMaintenance too, and the next line
    // would turn it into kResultCICUnreachable. The dialog shows its no-answer text only for the
    // maintenance code together with noAnswer.
    if (result["noAnswer"].truthy()) return nr::kResultUnavailableMaintenance;  // its dialog says nobody answered
    if (code == nr::kResultUnavailableMaintenance || code == nr::kResultUnavailableUnreachable) return nr::kResultCICUnreachable;
    // These three pass through unchanged to their own dialogs. Other codes give nullopt, and the
    // caller then judges the code entered.
    if (code == nr::kResultInvalidInitialization || code == nr::kResultIncompatibleVersion || code == nr::kResultFloodProtection)
        return code;
    return std::nullopt;
}

// A code's request waits for the one slot and ends within the wait every road has; the back key
// leaves the "Connecting..." cover.
void waited(std::function<void(online::ResultFn)> send, online::ResultFn done) {
    // This hideLoad() runs only when the player leaves the road. On an answer or the deadline done
    // is called, and it has to remove the cover itself.
    online::sendWhenFree(std::move(send), std::move(done), [] { hideLoad(); });
}

// Step 4 of the friend code: the friend's code against the own one.
void useReferralCode(const std::string& friendCode) {
    auto u = sessionUser();
    if (!u) return;
    const std::string own = u->getReferralFriendCode();
    if (friendCode == own) {
        hideLoad();
        comps::hud::okPopup("REFERRED_SELF_POPUP_TITLE", "REFERRED_SELF_POPUP_BODY");
        return;
    }
    const Value req = tbl({{"RC", friendCode}, {"RCC", own}});
    waited([req](online::ResultFn answer) { online::socialActionUseReferralCode(req, std::move(answer)); }, [friendCode](const Value& r) {
        hideLoad();
        auto u = sessionUser();
        if (!u) return;
        const double code = r["resultcode"].toNumber(-1);
        if (code != data::nestara::kResultSuccess) {
            resultDialog(r);
            return;
        }
        Value rec = friendCodeRecord(u);
        if (rec["codeUsed"].truthy()) return;  // claimed meanwhile: the reward goes out once
        // Marks the code as used before the reward is added; the saveNow() below then writes both
        // together, so a later entry finds the claim as well as its reward.
        rec.set("codeUsed", friendCode);
        if (auto a = game::context()) a->AT("referred", tbl({{"code", friendCode}}));
        // The charms aren't added to a balance here: they go into a mailbox message as an item,
        // quantity 5 when no tuning is set.
        const double reward = data::models::tuning("REFERRAL_REFERRER_REWARD", 5);
        u->insertMessage(tbl({{"message", tbl({{"type", "referral reward"},
                                               {"subject", L("REFERRAL_REWARD_REFERRER_MESSAGE_SUBJECT")},
                                               {"sender", L("REFERRAL_REWARD_REFERRER_MESSAGE_SENDER")},
                                               {"content", L("REFERRAL_REWARD_REFERRER_MESSAGE_BODY")},
                                               {"viewed", 0},
                                               {"timestamp", data::models::modelEgg::now()},
                                               {"items", platform::arr({tbl({{"item", "charms"}, {"quantity", reward}})})},
                                               {"stickied", 0}})}}));
        u->dirty = true;
        saveNow();
        comps::hud::okPopup("REFERRAL_CODE_ACCEPTED_TITLE", "REFERRAL_CODE_ACCEPTED_BODY");
    });
}

}  // namespace

std::shared_ptr<platform::Object> current() { return held(); }

// The code last entered for a transfer, used when the answer doesn't name its code in CIC.
// openTransferIDDialog() empties it each time it opens.
std::string& lastCode() {
    static std::string code;
    return code;
}

// failed selects the two-line failure text over the normal one. message is carried through the
// request and each reopening, so that a successful transfer can find and delete it in the mailbox.
void openTransferIDDialog(const Value& message, bool failed) {
    lastCode().clear();
    Value text1 = failed ? tbl({{"text", L("ZARIRI_CODE_MESSAGE_FAIL_TITLE") + "\n" + L("ZARIRI_CODE_MESSAGE_FAIL_BODY")},
                                {"fontSize", 26}})
                         : tbl({{"text", L("ZARIRI_MAILBOX_CODE_MESSAGE")}, {"fontSize", 26}});
    held() = openCode("zaririid", tbl({{"text1", text1},
                                              {"okRelease", platform::fn([message](const platform::Args& a) -> Value {
                                                   const std::string code = a.empty() ? "" : a[0].toString("");
                                                   if (code.empty()) return {};
                                                   lastCode() = code;
                                                   showLoad();
                                                   const Value req = tbl({{"CIC", code}});
                                                   waited([req](online::ResultFn answer) { online::socialActionRedeemCode(req, std::move(answer)); },
                                                          [message](const Value& r) {
                                                              later(10, [r, message] { redeemTransferIDCallback(r, message); });
                                                          });
                                                   return {};
                                               })}}));
}

// Judges in a fixed order: failures of the service, then answers that don't confirm the code, then
// codes already redeemed, and only then does it pay. The first two must not be swapped, or a lost
// connection would read as a wrong code.
void redeemTransferIDCallback(const Value& result, const Value& message) {
    hideLoad();
    auto u = sessionUser();
    const Value data = result["resultdata"];
    // Amounts come as numbers or numeric texts; anything else counts as none.
    auto number = [](const Value& v) -> std::optional<double> {
        // strtod must consume the whole text: "250" gives 250, while "250x" stops at the x and an
        // empty text has no number, so both count as none. Plain numbers skip this, and both kinds
        // share the bounds of 0 to 1e9.
        if (v.isString()) {
            const std::string t = v.str();
            char* end = nullptr;
            const double d = std::strtod(t.c_str(), &end);
            if (t.empty() || !end || *end != '\0') return std::nullopt;
            return comps::hud::boundedNumber(Value(d), 0, 1e9);
        }
        return comps::hud::boundedNumber(v, 0, 1e9);
    };
    // A missing resultcode is taken as unreachable, so it becomes a service failure and not a
    // rejected code.
    const double resultCode = result["resultcode"].toNumber(data::nestara::kResultUnavailableUnreachable);
    // Success alone isn't enough: without a result table holding a truthy zariri the code is
    // treated as not working.
    const bool ok = u && resultCode == data::nestara::kResultSuccess && data.isTable() && data["zariri"].truthy();
    // No answer about the code (no connection, the world down or closed, a request under way): its own
    // words, then the entry as it was, never "That code didn't work".
    if (const auto reason = serviceFailure(result, resultCode)) {
        const Value told = tbl({{"resultcode", *reason}, {"noAnswer", result["noAnswer"].truthy()}});
        resultDialog(told, [message] { later(10, [message] { openTransferIDDialog(message, false); }); });
        return;
    }
    if (!ok) {
        later(10, [message] { openTransferIDDialog(message, true); });
        return;
    }
    const std::string code = data["CIC"].toString(lastCode());
    if (u->isRedeemedCustomerItemCode(code)) {
        // The same transfer never pays twice.
        Log::warn("transfer: the code was redeemed before; nothing is paid");
        later(10, [message] { openTransferIDDialog(message, true); });
        return;
    }
    const double coins = number(data["coins"]).value_or(0), charms = number(data["charms"]).value_or(0);
    auto a = game::context();
    if (a && a->manager) {
        a->manager->setLSItem("zaririTransferCoins", coins);
        a->manager->setLSItem("zaririTransferCharms", charms);
    }
    // Recorded before the event goes out and before the save, so the same code is refused from
    // here on and the save holds both the mark and the deleted message.
    u->redeemCustomerItemCode(code);
    platform::runtime().dispatchEvent(tbl({{"name", "evtZaririTransfer"}, {"coins", coins}, {"charms", charms}}));
    Value index = u->findMessage(tbl({{"message", message}}));
    if (!index.isNil()) u->deleteMessage(tbl({{"index", index}}));
    u->dirty = true;
    saveNow();
    comps::hud::okPopup("ZARIRI_CODE_SUCCESS_TITLE", "ZARIRI_CODE_SUCCESS_BODY", "", [] {
        if (auto a = game::context()) a->gotoView("views.vMailbox");
    });
}

// Sends the player's own code first if it isn't saved yet, then the entered one. A player who has
// already used a code gets the claimed popup and no entry.
void openReferralEntryDialog(const Value&) {
    auto u = sessionUser();
    if (!u) return;
    if (friendCodeRecord(u)["codeUsed"].truthy()) {
        comps::hud::okPopup("REFERRAL_REWARD_ALREADY_CLAIMED_TITLE", "REFERRAL_REWARD_ALREADY_CLAIMED_BODY");
        return;
    }
    held() = openCode("friendCode", tbl({{"okRelease", platform::fn([](const platform::Args& a) -> Value {
        const std::string code = a.empty() ? "" : a[0].toString("");
        auto u = sessionUser();
        if (code.empty() || !u) return {};
        showLoad();
        Value rec = friendCodeRecord(u);
        if (rec["codeSaved"] == Value(true)) {
            useReferralCode(code);
            return {};
        }
        const std::string name = ownUserName();
        // RC is the player's own code here, while useReferralCode() sends the friend's as RC and
        // the own one as RCC. The sender is named by UN or, without a user name, by the device in
        // UID.
        Value req = tbl({{"RC", u->getReferralFriendCode()}});
        if (name.empty()) req.set("UID", deviceId());
        else req.set("UN", name);
        waited([req](online::ResultFn answer) { online::socialActionSyncReferralCode(req, std::move(answer)); },
               [code, named = !name.empty()](const Value& r) {
            auto u = sessionUser();
            if (!u) return;
            const double rc = r["resultcode"].toNumber(-1);
            if (rc != data::nestara::kResultSuccess) {
                resultDialog(r);
                return;
            }
            Value rec = friendCodeRecord(u);
            rec.set("codeSaved", true);
            // named was fixed when the request was built: a user name set while it ran doesn't
            // count, since this sync went out under the device id.
            if (named) rec.set("codeLinked", true);
            rec.set("lastSyncTimestamp", data::models::modelEgg::now());
            rec.set("lastUseCount", 0);
            u->dirty = true;
            // Saved before the friend's code is tried, so if that fails the next entry skips the
            // sync.
            saveNow();
            // The cover stays up between the two requests; useReferralCode() takes it down.
            later(10, [code] { useReferralCode(code); });
        });
        return {};
    })}}));
}

void openGoldenEggCodeEntry(int messageIndex) {
    held() = openCode("multiplayerCode", tbl({{"okRelease", platform::fn([messageIndex](const platform::Args& a) -> Value {
                                                         std::string code = a.empty() ? "" : a[0].toString("");
                                                         // The code is lower-cased before it is checked, so
                                                         // "AbC1" and "abc1" are the same entry. The unsigned
                                                         // char parameter matters: std::tolower is undefined
                                                         // for negative char values other than EOF.
                                                         std::transform(code.begin(), code.end(), code.begin(),
                                                                        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                                                         if (!code.empty()) checkValidCode(code, messageIndex);
                                                         return {};
                                                     })},
                                                     {"cancelRelease", platform::fn([](const platform::Args&) -> Value {
                                                         cancelGoldenEggCode();
                                                         return {};
                                                     })}}));
}

void cancelGoldenEggCode() {
    auto u = sessionUser();
    if (!u) return;
    // A code kept from an earlier entry (even an empty one) is forgotten.
    if (!u->data["referralEggInvitedCode"].isNil()) {
        u->data.set("referralEggInvitedCode", "");
        hideLoad();
    }
    // Set whether or not a code was kept, so the entry counts as dealt with after a cancel.
    u->data.set("referralCodeHandled", true);
    u->dirty = true;
    saveNow();
}

namespace {

// Two buttons that only close it.
void rejectedPopup() {
    util::frontPopups::Message m;
    m.kind = "OkCancel";
    m.title = "EGG_REFERRAL_REJECTED";
    m.body = "EGG_REFERRAL_REJECTED_BODY";
    util::frontPopups::open(m);
}

// The player's own referral eggs name their partners among their first two owners.
bool ownReferralEgg(const std::string& code) {
    auto a = game::context();
    if (!a || !a->manager) return false;
    for (const auto& [id, e] : a->manager->eggs) {
        if (!e || !e->data["isReferral"].truthy()) continue;
        const Value owners = e->data["owners"];
        for (int i = 1; i <= 2; ++i)
            if (owners.isTable() && owners[i].isString() && owners[i].str() == code) return true;
    }
    return false;
}

}  // namespace

// Tests what is known locally first: server version, own eggs, closed world. Only a code that
// passes these costs a request. A missing serverVersion counts as 0.
void checkValidCode(const std::string& code, int messageIndex) {
    auto a = game::context();
    auto u = sessionUser();
    if (!a || !u || code.empty()) return;
    if (u->data["nestara"]["serverVersion"].toNumber(0) > data::nestara::kNestaraClientVersion) {
        comps::hud::incompatiblePopup();
        return;
    }
    if (ownReferralEgg(code)) {
        comps::hud::okPopup("EGG_REFERRAL_REJECTED", "EGG_REFERRAL_REJECTED_BODY");
        return;
    }
    // With no online world there is nothing to connect to: said at once, as every road says it.
    if (online::closed()) {
        resultDialog(data::nestara::kResultInvalidInitialization);
        return;
    }
    showLoad();
    const Value req = tbl({{"UN", code}, {"isReferral", true}});
    waited([req](online::ResultFn answer) { online::socialActionGetMultiplayerInvites(req, std::move(answer)); }, [code, messageIndex](const Value& r) {
        hideLoad();
        auto u = sessionUser();
        auto a = game::context();
        if (!u || !a) return;
        const double rc = r["resultcode"].toNumber(-1);
        if (rc == data::nestara::kResultIncompatibleVersion) {
            comps::hud::incompatiblePopup();
            return;
        }
        // Only the first invite is looked at, at index 1. resultdata that isn't a table gives nil,
        // and then there is no egg.
        const Value first = r["resultdata"].isTable() ? r["resultdata"][1] : Value();
        const bool hasEgg = first.isTable() && first["MultiEggData"].isTable();
        if (hasEgg && !first["isReferral"].truthy()) {
            comps::hud::okPopup("REFERRAL_EGG_NOT_EXIST", "REFERRAL_EGG_NOT_EXIST_BODY");
            return;
        }
        // The record's names come from outside: a name and an egg number of plain form only.
        const auto un = hasEgg ? comps::hud::plainName(first["UN"]) : std::nullopt;
        // CEID may be a number or a text: the number is tried first, then a plain name. If neither
        // fits it stays nil and the egg isn't accepted.
        Value ceid;
        if (hasEgg) {
            if (auto n = comps::hud::boundedNumber(first["CEID"], 0, 1e15)) ceid = *n;
            else if (auto t = comps::hud::plainName(first["CEID"])) ceid = *t;
        }
        if (hasEgg && un && !ceid.isNil()) {
            // The egg isn't taken over here: the key, the code and the message index are saved
            // first, and acceptReferralEgg is passed on to views.vNursery.
            u->data.set("referralCodeHandled", true);
            u->data.set("referralKey_UN", *un);
            u->data.set("referralKey_CEID", ceid);
            u->data.set("referralEggInvitedCode", code);
            u->data.set("referralMessageID", messageIndex);
            u->dirty = true;
            saveNow();
            const Value next = tbl({{"acceptReferralEgg", true}});
            // Without a user name the player is sent to register first, with the same arguments
            // handed over as postRegistrationArgs for views.vNursery. With one, the nursery opens
            // directly.
            if (ownUserName().empty()) {
                comps::hud::okPopup("EGG_REFERRAL_ACCEPTED", "EGG_REFERRAL_ACCEPTED_BODY", [next] {
                    if (auto b = game::context())
                        b->showLoad([next] {
                            if (auto c = game::context())
                                c->gotoView("views.vNestaraCentral", tbl({{"register", true},
                                                                          {"event", "evtReferralEggRegistration"},
                                                                          {"postRegistrationView", "views.vNursery"},
                                                                          {"postRegistrationArgs", next}}));
                        });
                });
                return;
            }
            comps::hud::okPopup("EGG_REFERRAL_ACCEPTED", "EGG_REFERRAL_ACCEPTED_REG_DONE", [next] {
                if (auto b = game::context())
                    b->showLoad([next] {
                        if (auto c = game::context()) c->gotoView("views.vNursery", next);
                    });
            });
            return;
        }
        // Reached without a usable egg. A success code then counts as a rejected entry; of the
        // failures, an unanswered one gets its own dialog and the rest the connection error.
        if (rc == data::nestara::kResultSuccess) rejectedPopup();
        else if (r["noAnswer"].truthy()) resultDialog(r);  // nobody answered: said so, not a connection fault
        else comps::hud::okPopup("EGG_REFERRAL_CONNECTION_ERROR", "EGG_REFERRAL_CONNECTION_ERROR_BODY");
    });
}

}  // namespace online::codeEntries
