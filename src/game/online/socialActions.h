#pragma once
// The online world's social requests the dialogs send, in their first form: checked here, then
// sent through online::sendRequest (refused 2 s later without a native library; tests answer).
// A refusal always comes through the callback, never raised.

#include <string>

#include "game/online/sharedEggs.h"
#include "platform/value/value.h"

namespace online {

// Sends a Valentine gift event {EID "VG", RU "VG#<house>#<receiver>", SU, EP1 house, EP2 item, TS};
// kResultInvalidParameter (1 ms later) without a house type or an item.
void socialActionSendValentine(const std::string& receiver, const std::string& houseType, const std::string& itemId,
                               ResultFn callback = nullptr);
// Removes events; every record needs RU, SU, TS, EID (Valentine gifts also EP1 and EP2). An empty
// list or a record lacking a field: kResultInvalidParameter (1 ms later), nothing sent.
void socialActionRemoveEvents(const platform::Value& events, ResultFn callback);
// Accepts or declines a shared-egg invitation {CEID, UN, localUser, accept}.
void socialActionAcceptMultiplayerInvite(const platform::Value& request, ResultFn callback);
// Asks for the validation mail to the parent's address {EM, UN}, as typed; nothing answers it.
void socialActionRequestParentEmail(const std::string& email, const std::string& userName);

// The visit requests of the HUD buttons. Each is sent through sendRequest (refused 2 s later with
// kResultInvalidInitialization without a native library; kResultInvalidParameter 2 s later when
// a field is missing).
// "trickortreat" {UN}.
void socialActionTrickOrTreat(const platform::Value& request, ResultFn callback);
// "heartegg" {UN, B}; dispatches "evtEggHearted" {username = UN, numHearts = 1} as it sends.
void socialActionHeartEgg(const platform::Value& request, ResultFn callback);
// "randomegg" {RID}; result data RID, UN and the visit.
void socialActionGetRandomEgg(const platform::Value& request, ResultFn callback);
// "valentinescount" {UN, house}; result data count.
void socialActionGetValentinesCount(const std::string& userName, const std::string& houseName, ResultFn callback);
// "valentinesgiftlist" {UN, house}; result data: a list of events {SU, TS, EP1, EP2}.
void socialActionGetValentinesGiftList(const std::string& userName, const std::string& houseName, ResultFn callback);
// "lockmultiplayeregg" {CEID, UN, localUser}: the shared egg's server lock; the answer carries
// resultcode, haveLock and lockData.
void takeMultiplayerEggLock(const platform::Value& request, ResultFn callback);

}  // namespace online
