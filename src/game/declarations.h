#pragma once
// The game's declared seams: the shape of every runtime event (events.cpp) and the options of every
// declared factory (options.cpp). The game library registers them as it loads; the application
// asks again at start (a no-op then), so a build that links the library statically keeps them.

namespace game {

void declareEvents();
void declareOptions();
void declareSeams();

}  // namespace game
