#include "platform/render/image_io.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <cstring>

#include "platform/render/log.h"

namespace platform::render {

Pixels Pixels::make(int w, int h) {
    Pixels p;
    p.width = std::max(0, w);
    p.height = std::max(0, h);
    p.rgba.assign(static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4, 0);
    return p;
}

bool readImageFile(const std::string& path, Pixels& out, std::string* error) {
    out = Pixels{};
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        if (error) *error = IMG_GetError();
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);  // R,G,B,A bytes
    SDL_FreeSurface(loaded);
    if (!rgba) {
        if (error) *error = SDL_GetError();
        return false;
    }
    out = Pixels::make(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.at(0, y), static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool writePng(const std::string& path, const Pixels& image) {
    if (image.empty() || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) return false;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    const int ok = png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), image.width * 4, nullptr);
    if (!ok) logLine("cannot write " + path + ": " + png.message);
    png_image_free(&png);
    return ok != 0;
}

bool writeJpeg(const std::string& path, const Pixels& image, int quality) {
    if (image.empty() || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 24, SDL_PIXELFORMAT_RGB24);
    if (!s) return false;
    SDL_LockSurface(s);
    for (int y = 0; y < image.height; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            for (int c = 0; c < 3; ++c) row[x * 3 + c] = static_cast<uint8_t>((p[c] * p[3] + 127) / 255);
        }
    }
    SDL_UnlockSurface(s);
    const int rc = IMG_SaveJPG(s, path.c_str(), std::clamp(quality, 1, 100));
    SDL_FreeSurface(s);
    if (rc != 0) logLine("cannot write " + path + ": " + IMG_GetError());
    return rc == 0;
}

void premultiply(Pixels& p) {
    for (size_t i = 0; i + 3 < p.rgba.size(); i += 4) {
        const unsigned a = p.rgba[i + 3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c) p.rgba[i + c] = static_cast<uint8_t>((p.rgba[i + c] * a + 127) / 255);
    }
}

void unpremultiply(Pixels& p) {
    for (size_t i = 0; i + 3 < p.rgba.size(); i += 4) {
        const unsigned a = p.rgba[i + 3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c)
            p.rgba[i + c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (p.rgba[i + c] * 255 + a / 2) / a));
    }
}

}  // namespace platform::render
