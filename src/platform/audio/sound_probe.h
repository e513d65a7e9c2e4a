#pragma once
// Reads the length of a WAV or Ogg Vorbis file from its headers, without decoding it.

#include <string>
#include <string_view>

namespace platform::audio {

// False (err says why) when the bytes are neither a well-formed WAV nor Ogg Vorbis.
bool probeLengthMs(std::string_view bytes, double& ms, std::string& err);
// False when the file cannot be read, or as above.
bool probeFileLengthMs(const std::string& path, double& ms, std::string& err);

}  // namespace platform::audio
