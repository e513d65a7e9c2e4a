/*
 * Finds the pixel size of a PNG or JPEG by reading a few header bytes. Both entry points wrap
 * their source in a small reader and hand it to one parser, which asks for bytes by absolute
 * offset and gives up on the first failed read. The outputs are written only on success.
 */
#include "platform/display/imagefile.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace platform::display {

namespace {

// The two readers share one parser over "read n bytes at offset".
struct MemReader {
    const uint8_t* data;
    size_t size;
    bool read(uint64_t off, size_t n, uint8_t* out) const {
        // Comparing n with what is left, after off is known to be in range, avoids an off + n that
        // could wrap.
        if (off > size || n > size - off) return false;
        std::memcpy(out, data + off, n);
        return true;
    }
};

struct FileReader {
    std::FILE* f;
    bool read(uint64_t off, size_t n, uint8_t* out) const {
        // fseek takes a long, which has only 32 bits on some platforms, so larger offsets are
        // refused before the cast.
        if (off > 0x7fffffff) return false;
        if (std::fseek(f, static_cast<long>(off), SEEK_SET) != 0) return false;
        return std::fread(out, 1, n, f) == n;
    }
};

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint32_t be16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | uint32_t(p[1]); }

bool positive(uint32_t w, uint32_t h, int& width, int& height) {
    // The upper limit of 16777216 also guarantees that both values fit an int.
    if (w == 0 || h == 0 || w > 1u << 24 || h > 1u << 24) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

template <class R>
bool parse(const R& r, int& width, int& height) {
    uint8_t head[24];
    if (!r.read(0, 2, head)) return false;
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (head[0] == 0x89) {
        // The signature takes 8 bytes and the chunk length 4, so the chunk type is at 12, the
        // width at 16 and the height at 20.
        if (!r.read(0, 24, head)) return false;
        if (std::memcmp(head, png, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
        return positive(be32(head + 16), be32(head + 20), width, height);
    }
    if (head[0] != 0xFF || head[1] != 0xD8) return false;
    // JPEG: walk the marker segments to the first start-of-frame.
    uint64_t off = 2;
    // The count bounds the work on long runs of fill bytes or tiny segments.
    for (int guard = 0; guard < 100000; ++guard) {
        uint8_t m[2];
        if (!r.read(off, 2, m)) return false;
        if (m[0] != 0xFF) return false;
        if (m[1] == 0xFF) {  // fill byte
            off += 1;
            continue;
        }
        uint8_t marker = m[1];
        off += 2;
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return false;  // end of image or scan before a frame
        uint8_t len[2];
        if (!r.read(off, 2, len)) return false;
        // The length includes its own two bytes. That is why less than 2 is invalid and why adding
        // it to off, which still points at the length, lands on the next marker.
        uint32_t segLen = be16(len);
        if (segLen < 2) return false;
        // C4, C8 and CC lie inside the frame range but do not start a frame.
        bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            uint8_t f[7];
            if (segLen < 7 || !r.read(off, 7, f)) return false;
            // After the length come one byte of precision, then the height, then the width, so the
            // height is read from the lower offset.
            return positive(be16(f + 5), be16(f + 3), width, height);
        }
        off += segLen;
    }
    return false;
}

}  // namespace

bool imageSizeFromBytes(const uint8_t* data, size_t size, int& width, int& height) {
    if (!data) return false;
    return parse(MemReader{data, size}, width, height);
}

bool imageSizeFromFile(const std::string& path, int& width, int& height) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = parse(FileReader{f}, width, height);
    std::fclose(f);
    return ok;
}

}  // namespace platform::display
