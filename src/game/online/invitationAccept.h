#pragma once
// Accepting a shared-egg invitation from the mailbox: the road from the OK button (version, basket,
// connection, the egg's lock and its time stamp) and the acceptance itself, which the nursery's
// basket purchase also ends in.
//
// The acceptance makes the local egg (its record checked as a peer's first), tells the online
// world, and only on its yes registers the egg, charges the price once (unless the inviter paid),
// records a rental and saves everything at once; every refusal drops the unregistered egg and
// leaves the message, the wallet and the nursery as they were. Names from the online world reach
// texts as plain text.

#include <functional>
#include <string>

#include "platform/value/value.h"

namespace online::invitationAccept {

struct Options {
    platform::Value egg;  // the invitation's MultiEggData
    std::string username;  // the inviter (the egg's creator)
    platform::Value multiplayerId, activityFeed, currentUser;
    bool costCharms = false;
    int basketid = 0;
    bool rental = false;
    // Prices held back by the nursery's basket purchase: taken with the egg's on success, alone
    // on a refusal (the basket is owned by then).
    double heldCoins = 0, heldCharms = 0;
};
// False (the adoption-error popup, nothing sent) when the egg cannot be made.
bool acceptInvitation(const Options& options);

// The accept road of an invitation message (the OK button of its body).
void startAcceptRoad(const platform::Value& message);

// The egg of an invitation, checked as a peer's record; nil (logged) when it cannot be made.
platform::Value checkedEgg(const platform::Value& egg);

// Tests and the gallery: the connection probe (the application's by default).
using ConnectionProbe = std::function<void(std::function<void(bool)>)>;
ConnectionProbe& connectionProbe();
// The connection test through the probe (the application's connection check when none is set).
void probeConnection(std::function<void(bool)> done);

}  // namespace online::invitationAccept
