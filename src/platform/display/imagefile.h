#pragma once
// Natural size of a PNG or JPEG picture, read from its header without decoding it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::display {

// False for anything that is not a readable PNG or JPEG header with a positive size.
bool imageSizeFromBytes(const uint8_t* data, size_t size, int& width, int& height);
bool imageSizeFromFile(const std::string& path, int& width, int& height);

}  // namespace platform::display
