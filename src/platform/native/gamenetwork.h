#pragma once
// The platform's game network (Apple's Game Center on iOS): sign-in, the local player, achievements.
// Every answer comes back through the listener as a record: init {isError, data (true when signed
// in), type ("showSignIn" while a sign-in screen is up)}; "loadLocalPlayer" {data {playerID,
// isAuthenticated}}; "loadAchievements" {data [{identifier, percentComplete}]};
// "unlockAchievement" {data {identifier, percentComplete}}. The desktop has no game network:
// gameNetwork() is null.

#include <functional>
#include <memory>
#include <string>

#include "platform/value/value.h"

namespace platform::native {

class GameNetwork {
public:
    using Listener = std::function<void(const Value& event)>;
    virtual ~GameNetwork() = default;
    virtual void init(const std::string& provider, Listener listener) = 0;
    // name: "loadLocalPlayer", "loadAchievements", "unlockAchievement", "resetAchievements".
    virtual void request(const std::string& name, const Value& params, Listener listener) = 0;
};

// The device's game network, or null.
std::shared_ptr<GameNetwork> gameNetwork();
// Tests stand a network in (null restores the device's).
void setGameNetwork(std::shared_ptr<GameNetwork> network);

}  // namespace platform::native
