#pragma once
// Puts the renderer behind the runners: the headless runner's screenshots (--screenshot, the
// scripts' screenshot step and tests through platform::testing) draw the display tree with it.
// The desktop runner attaches its window's renderer itself. Call once at start; calling again
// does no harm. Also draws the headless runner's watched frames (testing::drawScreenFrame) and
// starts reading picture files ahead of their first draw (see render/decode_ahead.h).

namespace platform {

void installRenderer();

}  // namespace platform
