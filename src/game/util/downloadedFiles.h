#pragma once
// Loaders that prefer downloaded files: the content packages unzip into the documents folder
// under the resource paths, so the image, sized image, image sheet, mask, sound and stream
// loaders look there first for a load from the resources (or no folder) and fall back to the
// built-in file when the downloaded one is absent or does not load. A load naming another folder
// goes through unchanged. A picture missing everywhere is drawn as the platform's stand-in (logged
// once) rather than stopping the game.
//
// Developer diagnostics, in development environments only and only when switched on in the build
// (HW_ASSET_REFERENCES, HW_ASSET_COUNTS, HW_ASSET_COUNT_FILES; all off): the first load of each file
// logs "** ASSET REFERENCE ** <file>", and each load is counted per kind ("image", "imagerect",
// "imagesheet", "mask", "sound", "stream") and file. The application resets both on every scene
// switch and the care scene on every room switch, and prints the counts a second later.

#include <map>
#include <string>
#include <vector>

namespace util::downloadedFiles {

struct Diagnostics {
    bool outputReferencedAssets = false;
    bool outputCountedAssets = false;
    bool printEachFile = false;
};
// The build's switches (read-only for callers).
const Diagnostics& buildDiagnostics();
// Replaces the switches the loaders follow (tests); the build's by default.
void setDiagnostics(const Diagnostics& d);
// Forgets the logged names and the counts; logs the new scene or room it was called for.
void resetReferences(const std::string& entered);
// A scene or room switch: resetReferences, and printTypeCount 1000 ms later.
void entered(const std::string& name);
// One line per kind: "-- >> N unique assets loaded of type: KIND <<", and with printEachFile each
// file's count (or that the kind had no loads). Returns the lines (logged at debug).
std::vector<std::string> printTypeCount();
// The counts by kind and file (tests).
const std::map<std::string, std::map<std::string, int>>& countedAssets();

// Wraps the display's loader hooks once; later calls do nothing.
void install();
bool installed();
// Unwraps (tests): the hooks in force before install return.
void uninstall();

}  // namespace util::downloadedFiles
