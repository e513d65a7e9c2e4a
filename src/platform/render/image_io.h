#pragma once
// Pixel buffers and image files: PNG (libpng) and JPEG (SDL2_image) in, PNG (libpng) and JPEG out.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::render {

// RGBA, 8 bits a channel, straight (not premultiplied) alpha, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    static Pixels make(int w, int h);  // transparent black
};

// Reads a PNG or JPEG file. False (and the reason in error) when it is missing or unreadable.
bool readImageFile(const std::string& path, Pixels& out, std::string* error = nullptr);
// The PNG reader alone (no shared state, so any thread may call it): 1 read, 0 a PNG that could
// not be read (the reason in error), -1 not a PNG or no such file.
int readPngFile(const std::string& path, Pixels& out, std::string* error = nullptr);

bool writePng(const std::string& path, const Pixels& image);
// JPEG has no alpha: transparent parts come out black. quality 1..100.
bool writeJpeg(const std::string& path, const Pixels& image, int quality = 90);

// In place, between straight and premultiplied alpha.
void premultiply(Pixels& p);
void unpremultiply(Pixels& p);

}  // namespace platform::render
