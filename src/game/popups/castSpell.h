#pragma once
// The game popups the care scene opens, in their least form until the game-popup helper builds
// them: the cast-spell popup (a spell sent to the visited player), the risky-request popup and the
// store purchase confirmation. Each shows an OkCancel popup naming what it stands for and keeps
// its pending request, which `answer` completes with any outcome (the tests command each one).
// Sending the spell, the risky reveal and the purchase itself belong to those popups.

#include <functional>
#include <memory>
#include <string>

#include "platform/value/value.h"

namespace popups {

using Completion = std::function<void(const platform::Value& result)>;

namespace castSpell {
// {host, spell (item id), egg (egg id)}; onComplete gets {state "confirmed" | "refused" | "error" |
// "cancelled", code}. False (nothing opens, onComplete never runs) when it cannot be loaded: no
// spell id, or one already pending.
bool open(const platform::Value& args, Completion onComplete);
bool pending();
// Completes the pending request (once); false when none is pending.
bool answer(const std::string& state, double code = 0);
}  // namespace castSpell

namespace riskyRequest {
// {request (a risky request name), host}; onComplete gets {state "success" | "failure", eggDied} or
// {state "cancelled"}. The host calls update every frame (nothing to do in this form).
bool open(const platform::Value& args, Completion onComplete);
bool pending();
bool answer(const std::string& state, bool eggDied = false);
void update();
}  // namespace riskyRequest

namespace storepurchase {
// {iap {id = a store product id, required}}; onComplete gets the release event {state "purchased" |
// "cancelled", id}. False without a product id.
bool open(const platform::Value& args, Completion onComplete);
bool pending();
bool answer(const std::string& state);
}  // namespace storepurchase

// The online world's result dialog for a result code (an Ok popup naming the code).
void openNestaraResultDialog(const platform::Value& code);

}  // namespace popups
