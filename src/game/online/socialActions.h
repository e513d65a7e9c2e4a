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

}  // namespace online
