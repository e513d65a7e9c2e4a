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
}

namespace online {

// A copy of an owner list with the player's online name once (appended when missing).
platform::Value ownersWithPlayer(const platform::Value& list, const platform::Value& me);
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
