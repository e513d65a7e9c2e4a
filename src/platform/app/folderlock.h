#pragma once
// One running copy of the game per saved game: an advisory lock on the documents folder itself (no
// file is made there), held until the process ends. A copy killed without a word lets go with it.

#include <string>

namespace platform::app {

// Takes the lock on dir; false with the reason when another process holds it or it cannot be taken.
bool lockSaveFolder(const std::string& dir, std::string* why);
// Lets go of the lock (tests; the process's end does it otherwise).
void unlockSaveFolder();

}  // namespace platform::app
