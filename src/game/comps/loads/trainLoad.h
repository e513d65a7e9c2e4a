#pragma once
// The train of trips inside the online world (`startTrainAnim` / `stopTrainAnim` of the online
// world's addon): a nearly clear black backdrop and the overlay group (the day sky, the train
// sprite "art/menus/social/loading_train", "trainloading" in 667 ms, endless) swallow touches while
// it runs; the train fades in over 500 ms with the sound "train" on channel 9 and the caller goes on
// 500 ms later. Stopping fades the train out (50 ms) and the sky (150 ms) and destroys the group;
// the next trip builds it anew. A stop that comes before the group was built (within the first
// millisecond) cancels the build and still completes. While it runs the online addon's
// isTrainAnimActive is set: the loading overlay defers to it and the back key does nothing.
// Times run on the engine clock.

#include <functional>

#include "platform/display/display.h"

namespace comps::trainLoad {

constexpr int kChannel = 9;
// "evtLoadingStarted" in every case; a second start while an overlay runs only calls `shown`
// after 10 ms.
void start(std::function<void()> shown);
void stop(std::function<void()> done = nullptr);
bool running();

// Visit tickets. Spends one (the user's useTicket); without one the store's ticket pack opens and
// false comes back.
bool tryToUseTicket();
// The ticket torn over the sky ("ticketrip", 1417 ms, once; its sparkle and the sound "ticket" 875 ms
// in, unless skipped before), then the train; `torn` runs once the ticket is gone (the visit starts
// there). False, with nothing shown, when no ticket could be spent.
bool startTicket(std::function<void()> torn);
// Ends the tear now: the train shows (at once with skipFade, else over 300 ms) and `torn` runs.
// Nothing when no ticket shows. The application calls it with skipFade on suspend.
void skipTicket(bool skipFade = false);
// The overlay group (null when none is built) and its train.
platform::GroupPtr group();
platform::DisplayObjectPtr train();
platform::DisplayObjectPtr ticket();

}  // namespace comps::trainLoad
