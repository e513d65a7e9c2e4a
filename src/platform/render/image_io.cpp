/*
 * Moves pictures between files and straight-alpha RGBA byte buffers. A read tries libpng first,
 * which decodes directly into the caller's buffer; a file that cannot be opened or lacks the PNG
 * signature goes on to SDL_image and a surface conversion. Writing hands the buffer to libpng for
 * PNG, or flattens it onto black for JPEG. The two alpha conversions at the end work in place on
 * the same byte layout.
 */
#include "platform/render/image_io.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/render/log.h"

namespace platform::render {

Pixels Pixels::make(int w, int h) {
    Pixels p;
    // A negative size becomes 0, so make(-3, 5) has no bytes and counts as empty. The byte count
    // is multiplied as size_t, out of reach of int overflow.
    p.width = std::max(0, w);
    p.height = std::max(0, h);
    p.rgba.assign(static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4, 0);
    return p;
}

namespace {

void pngError(png_structp png, png_const_charp message) {
    auto* why = static_cast<std::string*>(png_get_error_ptr(png));
    // The text must be stored before the jump, which ends the libpng call for good. libpng does
    // not allow an error handler to return.
    if (why) *why = message ? message : "bad PNG data";
    png_longjmp(png, 1);
}
// Replaces libpng's default handler, which prints to stderr; a warning does not stop the read.
void pngWarning(png_structp, png_const_charp) {}

// What a read keeps across libpng's longjmp: in memory the caller owns, so no local of the function
// that calls setjmp changes after it (an optimised build may keep such a local in a register).
struct PngRead {
    std::string why;
    std::vector<png_bytep> rows;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

bool readPngInto(PngRead& r, std::FILE* f, Pixels& out) {
    // Errors inside libpng and the layout check below both land here, as a second return from
    // setjmp with a non-zero value.
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_structp png = r.png;
    png_infop info = r.info;
    png_init_io(png, f);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const int type = png_get_color_type(png, info);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    const bool tRNS = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (tRNS) png_set_tRNS_to_alpha(png);
    png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Adds an opaque alpha byte only where neither the colour type nor a tRNS chunk supplies
    // alpha. Without it such rows would have three bytes a pixel and fail the check below.
    if (!(type & PNG_COLOR_MASK_ALPHA) && !tRNS) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row size is checked after the transforms are settled: a picture 100 wide must give rows
    // of exactly 400 bytes, or libpng would write past the rows laid out below. Sides over 16384
    // are refused.
    if (w == 0 || h == 0 || w > (1u << 14) || h > (1u << 14) || png_get_rowbytes(png, info) != w * 4) {
        r.why = "unsupported PNG layout";
        png_longjmp(png, 1);
    }
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.rgba.resize(static_cast<size_t>(w) * h * 4);
    r.rows.resize(h);
    // The rows point into out.rgba, which must not be resized until the image is read.
    for (png_uint_32 y = 0; y < h; ++y) r.rows[y] = out.rgba.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, r.rows.data());
    png_read_end(png, nullptr);
    return true;
}

// PNG straight into R,G,B,A bytes: no surface in between and no conversion of a whole picture.
bool readPng(std::FILE* f, Pixels& out, std::string* error) {
    PngRead r;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r.why, pngError, pngWarning);
    r.info = r.png ? png_create_info_struct(r.png) : nullptr;
    const bool ok = r.png && r.info && readPngInto(r, f, out);
    // Reached after success and failure alike, since the jump lands inside readPngInto and not
    // here.
    png_destroy_read_struct(&r.png, &r.info, nullptr);
    if (ok) return true;
    out = Pixels{};
    if (error) *error = r.why.empty() ? "bad PNG data" : r.why;
    return false;
}

}  // namespace

int readPngFile(const std::string& path, Pixels& out, std::string* error) {
    out = Pixels{};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    unsigned char sig[8] = {};
    const bool isPng = std::fread(sig, 1, 8, f) == 8 && png_sig_cmp(sig, 0, 8) == 0;
    bool ok = false;
    if (isPng) {
        // libpng checks the signature itself, so it must see the file from its first byte.
        std::rewind(f);
        ok = readPng(f, out, error);
    }
    std::fclose(f);
    return isPng ? (ok ? 1 : 0) : -1;
}

bool readImageFile(const std::string& path, Pixels& out, std::string* error) {
    // A broken PNG ends here with its own error; only -1 goes on to SDL_image.
    if (const int png = readPngFile(path, out, error); png >= 0) return png == 1;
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
    // Copied row by row, because a surface's pitch may be larger than width * 4.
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
            // Colour times alpha, rounded: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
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
        // At alpha 0 the colour is lost and becomes 0. The cap handles colours above their alpha,
        // which additive blending can leave: 200 at alpha 128 would give 398. Rounding makes the
        // round trip inexact: 200 at alpha 128 is stored as 100 and comes back as 199.
        for (int c = 0; c < 3; ++c)
            p.rgba[i + c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (p.rgba[i + c] * 255 + a / 2) / a));
    }
}

}  // namespace platform::render
