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
// The overlay group (null when none is built) and its train.
platform::GroupPtr group();
platform::DisplayObjectPtr train();

}  // namespace comps::trainLoad
