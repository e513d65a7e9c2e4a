#pragma once
// Invitations to share an egg, fetched from the online world and filed as mailbox messages: those
// of eggs already here (alive, dead or hatched), declined ones while the server still lists them,
// duplicates and those the player's invitation filter keeps out are not filed. Entries are outside
// input: each passes the shared-egg record check before it is filed. Numbers compare as text.

#include <functional>

#include "platform/value/value.h"

namespace online {

// At most one fetch a minute (the first of a run is never held); `done` once on every path.
void updateGetMultiplayerInvites(std::function<void()> done);
// Marks every mailbox message whose invitation the list no longer holds (`inviteCanceled`).
void checkForCanceledInvites(const platform::Value& list);

}  // namespace online
