#pragma once
// The SDL2_mixer backend (SDL headers stay in its .cpp).

#include <memory>
#include <string>

#include "platform/audio/backend.h"

namespace platform::audio {

// Opens SDL audio (initialising SDL's audio part when nobody has) and the mixer with the given
// number of channels; null with err set when either fails or another SDL backend is open.
std::unique_ptr<AudioBackend> createSdlBackend(int channels, std::string& err);

}  // namespace platform::audio
