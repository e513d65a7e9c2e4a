#pragma once
// Loaders that prefer downloaded files: the content packages unzip into the documents folder
// under the resource paths, so the image, sized image, image sheet, mask, sound and stream
// loaders look there first for a load from the resources (or no folder) and fall back to the
// built-in file when the downloaded one is absent or does not load. A load naming another folder
// goes through unchanged. A picture missing everywhere is drawn as the platform's stand-in (logged
// once) rather than stopping the game.

namespace util::downloadedFiles {

// Wraps the display's loader hooks once; later calls do nothing.
void install();
bool installed();
// Unwraps (tests): the hooks in force before install return.
void uninstall();

}  // namespace util::downloadedFiles
