#pragma once
// The online world's shared-egg requests in their first form. There is no native library on the
// desktop: every request is refused through its callback 2 s later with
// kResultInvalidInitialization, as the client does without one; a refusal is never raised. The
// update timers are only switched on and off (the retry of MultiEggUpdateList and
// MultiEggDeleteList comes with the online client).

#include <functional>
#include <memory>

#include "platform/value/value.h"

namespace data::models {
class modelEgg;
}

namespace online {

namespace NR {
constexpr int kResultSuccess = 0;
constexpr int kResultInvalidParameter = -1;
constexpr int kResultInvalidInitialization = -2;
constexpr int kResultIncompatibleVersion = -5;
constexpr int kResultFloodProtection = -6;
constexpr int kResultContentUpdateRequired = -10;
constexpr int kResultMultiplayerEggNotExists = -602;
constexpr int kResultInvalidMultiplayerReq = -604;
constexpr int kResultUsersStillInList = -605;
constexpr int kResultMultiplayerEggDeleted = -606;
}  // namespace NR

using ResultFn = std::function<void(const platform::Value& result)>;

// A copy of an owner list with the player's online name once (appended when missing).
platform::Value ownersWithPlayer(const platform::Value& list, const platform::Value& me);
// "createmultiplayeregg" for a new shared egg; args {ownerList, INVID, INVITEE, isReferral}. Sent
// as the world takes it: {UN (the player's online name), CEID (the egg's MultiplayerId),
// eggUserList (the owners with the player's name once), eggUserAcceptList {the player},
// currentuser, INVID, INVITEE, lasttransfertime, MultiEggData (the egg's snapshot), MultiEggFeed,
// isReferral}.
void socialActionCreateMultiplayerEgg(const data::models::modelEgg& egg, const platform::Value& args, ResultFn callback);
void socialActionUpdateMultiplayerEgg(const platform::Value& request, ResultFn callback);
void socialActionDeleteMultiplayerEgg(const platform::Value& request, ResultFn callback);
// "transfereggcontrol": {UN, CEID, localUser, eggUserList} sends, {UN, CEID, giveToUser} takes;
// result data {UN, CEID, currentuser, lasttransfertime}.
void socialActionTransferMultiplayerControl(const platform::Value& request, ResultFn callback);
// Takes the partner's shared egg: the lock, the transfer to the player, then the egg's keeper and
// times (sendEggTime = now + MP_SEND_EGG_DELAY, takeEggTime 0), analytics "mp_egg_taken", the
// nursery again; without the lock "MP_FAILED_GRAB_TITLE". The egg changes only on the server's yes.
void takeMultiplayerEgg(const platform::Value& request, const std::shared_ptr<data::models::modelEgg>& egg);
// The popup of a failed online answer; for -10 the asset update popup first. The callback gets
// {isContentUpToDate}.
void openNestaraResultDialog(double code, ResultFn callback);
// The asset update popup as the online steps open it (set by the game popups): forced, with what
// to do once it closed ({isContentUpToDate}).
using ContentUpdateFn = std::function<void(ResultFn onClosed)>;
ContentUpdateFn& contentUpdateHook();
void createMultiplayerUpdateTimers();
void cancelMultiplayerUpdateTimers();
bool multiplayerUpdateTimersActive();

// Sends one request of the online world: the test answer when one is set, else the refusal 2 s
// later. Every online request goes through here.
void sendRequest(const char* kind, const platform::Value& request, ResultFn callback);
// Whether a request waits for its answer (the session's one pending-request slot).
bool requestPending();

// Tests: answers the requests instead of the refusal (kind "update", "delete", "sendvalentine",
// "removeevents", "acceptmultiplayerinvite").
using Answer = std::function<platform::Value(const char* kind, const platform::Value& request)>;
void setAnswer(Answer answer);

}  // namespace online
