#pragma once
// What the player's waits on the online world answer: a road the player waits on (a code typed, the
// sign-up) and the shared eggs' refresh.

#include <functional>

#include "game/online/client.h"

namespace online {

// A road the player waits on: `send` puts its request out once the one slot is free (a request of
// the game's own may hold it), and `done` hears once, within one request's time-out
// (waitedRoadMs: B.NESTARA_TIMEOUT + 3 s) of the start: the answer, or, when no world answered,
// kResultUnavailableMaintenance marked `noAnswer`. With the online world closed `done` hears
// kResultInvalidInitialization 2000 ms later. cancelWaitedRoad (the back key) ends the road waiting
// now: its onCancel runs and a late answer is dropped; false when none waits, or when a road of
// Leave::BeforeSent has its request out (the world may be doing what it asks: its answer counts).
enum class Leave { Always, BeforeSent };
void sendWhenFree(std::function<void(ResultFn)> send, ResultFn done, std::function<void()> onCancel = nullptr,
                  Leave leave = Leave::Always);
bool cancelWaitedRoad();
bool waitingOnRoad();
double waitedRoadMs();
// Whether the request last sent ended by the time-out of its checks (nobody answered it); the result
// dialog of kResultUnavailableMaintenance then says so, not that the world is resting.
bool lastRequestUnanswered();

// Every road that waits on the shared eggs' refresh answers through this: a failed refresh shows its
// result dialog (an update it reports done forces a new refresh, then the wait notice), else the
// wait notice; and a refresh is started when none runs, so the wait ends once the world answers.
void explainRefreshWait();

}  // namespace online
