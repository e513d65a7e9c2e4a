#pragma once
// Sound files written by the tests themselves.

#include "support/temp_dir.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace audio_files {

inline void put16(std::string& s, uint16_t v) { s += char(v & 0xff); s += char(v >> 8); }
inline void put32(std::string& s, uint32_t v) { for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xff); }
inline void put64(std::string& s, uint64_t v) { for (int i = 0; i < 8; ++i) s += char((v >> (8 * i)) & 0xff); }

// 16-bit mono PCM sine.
inline std::string sineWav(double ms, int rate = 22050, double hz = 440) {
    uint32_t frames = uint32_t(std::lround(ms * rate / 1000.0));
    std::string pcm;
    for (uint32_t i = 0; i < frames; ++i)
        put16(pcm, uint16_t(int16_t(std::lround(12000 * std::sin(2 * M_PI * hz * i / rate)))));
    std::string w = "RIFF";
    put32(w, uint32_t(36 + pcm.size()));
    w += "WAVEfmt ";
    put32(w, 16);
    put16(w, 1);
    put16(w, 1);
    put32(w, uint32_t(rate));
    put32(w, uint32_t(rate * 2));
    put16(w, 2);
    put16(w, 16);
    w += "data";
    put32(w, uint32_t(pcm.size()));
    return w + pcm;
}

inline std::string oggPage(uint64_t granule, uint32_t serial, uint32_t seq, const std::string& packet) {
    std::string p = "OggS";
    p += char(0);
    p += char(seq == 0 ? 2 : 0);
    put64(p, granule);
    put32(p, serial);
    put32(p, seq);
    put32(p, 0);  // checksum: the length reader does not check it
    p += char(1);
    p += char(packet.size());
    return p + packet;
}

// Just the pages that carry the rate and the sample count, as a Vorbis file's first and last.
inline std::string vorbisSkeleton(uint32_t rate, uint64_t samples, uint32_t serial = 7) {
    std::string id = "\x01vorbis";
    put32(id, 0);
    id += char(2);
    put32(id, rate);
    put32(id, 0);
    put32(id, 128000);
    put32(id, 0);
    id += char(0xb8);
    id += char(1);
    std::string f = oggPage(0, serial, 0, id);
    f += oggPage(uint64_t(-1), serial, 1, std::string(40, 'x'));  // no packet ends here
    f += oggPage(samples, serial, 2, std::string(30, 'y'));
    f += oggPage(uint64_t(-1), serial, 3, std::string(20, 'z'));
    return f;
}

inline bool writeFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// A fresh folder under the system's temporary folder, removed with the object.
using TempDir = hwtest::TempDir;

}  // namespace audio_files
