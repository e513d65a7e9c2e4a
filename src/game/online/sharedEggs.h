#pragma once
// Taking a shared egg, the forced content update's hook and the shared-egg timers' switch. The
// requests themselves are online/requests.h. The update timers are only switched on and off.

#include <functional>
#include <memory>

#include "game/online/client.h"
#include "game/online/requests.h"
#include "game/online/sharedEggSync.h"
#include "platform/value/value.h"

namespace data::models {
class modelEgg;
class modelHouse;
}

namespace online {

// A copy of an owner list with the player's online name once (appended when missing).
platform::Value ownersWithPlayer(const platform::Value& list, const platform::Value& me);
// The egg manager's options for a shared egg made in a basket of the house: its identity, keeper,
// owners, feed and last transfer from a record already checked as a peer's (validatePeerRecord),
// its type, name and status from the peer's egg, with the body texture (a number), the base
// preferences and personality weights (maps) when the egg carries them. Callers add their own
// (multiplayerInvite, gradeData) or replace the owners.
platform::Value sharedEggOptions(const data::models::modelHouse& house, int basket, const platform::Value& checked,
                                 const platform::Value& egg);
// Makes the egg from those options; null (logged) when the egg manager refuses. The checked id
// stays as it came: the new record's default id is a number, the online world's may be text.
std::shared_ptr<data::models::modelEgg> makeSharedEgg(const platform::Value& options, const char* who);
// Takes the partner's shared egg: the lock, the transfer to the player, then the egg's keeper and
// times (sendEggTime = now + MP_SEND_EGG_DELAY, takeEggTime 0), analytics "mp_egg_taken", the old
// keeper told by a push, a forced list update, then the nursery; without the lock
// "MP_FAILED_GRAB_TITLE" naming who has it. The egg changes only on the server's yes. An outdated
// client asks nothing: the loading screen goes and the incompatible-version popup says why.
void takeMultiplayerEgg(const platform::Value& request, const std::shared_ptr<data::models::modelEgg>& egg);
// The asset update popup as the online steps open it (set by the game popups): forced, with what
// to do once it closed ({isContentUpToDate}).
using ContentUpdateFn = std::function<void(ResultFn onClosed)>;
ContentUpdateFn& contentUpdateHook();

}  // namespace online
