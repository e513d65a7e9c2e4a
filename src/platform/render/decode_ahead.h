#pragma once
// Picture files read on worker threads between the moment a sheet or image names them and their
// first draw, so the pictures a scene makes at once are decoded side by side. The GL side (the
// upload) stays on the frame thread; only reading and premultiplying move.

#include <string>

#include "platform/render/image_io.h"

namespace platform::render {

// Starts reading file (an absolute path to a PNG) unless it is being read or was read and not yet taken.
// Does nothing for a file that is not there or when the pictures waiting hold too much memory.
void decodeAhead(const std::string& file);

// The premultiplied pixels of a file read ahead, waiting for its read to end. False when none was
// started, when the read failed, or when the file changed since (the caller reads it itself).
bool takeDecoded(const std::string& file, Pixels& premultiplied);

}  // namespace platform::render
