#pragma once
// The cloud-wipe loading overlay of the trip between the neighbourhood and the online world's hub
// (`showCloudLoad` / `hideCloudLoad` of the online world's addon). A white, nearly clear, full-
// screen rectangle swallows touches; fourteen clouds of "art/tut/clouds" in two columns lead a
// white area as wide as the clouds plus the screen. Showing moves the group in 1000 ms from just
// off the left edge until the white area covers the screen, plays "cloud_wipe" and then calls back;
// hiding (only once covered, and not while a wipe runs) puts the clouds at the white area's trailing
// edge and moves everything off to the right in 1000 ms. The overlay lives on the stage, in front
// of every scene, across the scene switch. While it shows, the online addon's isTrainAnimActive is
// set; the application's hideLoad hides it.

#include <functional>

#include "platform/display/display.h"

namespace comps::cloudLoad {

// Nothing (but "evtLoadingStarted") when an overlay already runs.
void show(std::function<void()> covered);
// A back key while the clouds show is kept (however many come) for the trip's end: the scene that
// waits for the cover calls the trip off when one came (`takeBackKey`); one that came once the trip
// went on is answered as the back key when the clouds have gone.
void holdBackKey();
bool takeBackKey();
void hide(std::function<void()> done = nullptr);
bool visible();
bool wiping();
// The overlay's group (null before the first showing).
platform::GroupPtr group();
// The moving group (clouds and white area) and the clouds.
platform::GroupPtr cloudGroup();
platform::GroupPtr clouds();

}  // namespace comps::cloudLoad
