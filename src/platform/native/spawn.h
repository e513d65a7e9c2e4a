#pragma once
// Starting desktop helpers (xdg-open, notify-send) without a shell: the arguments reach the program
// exactly as given, one argv element each, whatever characters they hold.

#include <functional>
#include <string>
#include <vector>

namespace platform::native {

// The full path of an executable file called name in a folder of $PATH; empty when there is none.
// Names holding '/' and empty folders of $PATH (the current folder) are not searched.
std::string findOnPath(const std::string& name);

// Runs argv[0] (a full path) with argv, detached: its exit is not waited for and it leaves no
// zombie. True when the program was started (exec succeeded).
bool spawnDetached(const std::vector<std::string>& argv);

using Spawner = std::function<bool(const std::vector<std::string>& argv)>;

}  // namespace platform::native
