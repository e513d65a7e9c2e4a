/*
 * Works out how long a WAV or Ogg Vorbis sound plays from its headers alone. probe picks the
 * parser by the first four bytes; the file variant hands it a window from each end of the file,
 * the in-memory variant the same bytes twice. WAV needs the head and the total size, while Ogg
 * takes the sample rate from the head and the sample count from the tail. On failure ms keeps its
 * old value.
 */
#include "platform/audio/sound_probe.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace platform::audio {
namespace {

// Each byte is widened before its shift, since a top byte of 128 or more moved up by 24 would not
// fit an int.
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
int64_t le64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return static_cast<int64_t>(v);
}

// head: the file's first bytes; fileSize: its whole size (the data chunk may claim more than that).
bool probeWav(std::string_view head, uint64_t fileSize, double& ms, std::string& err) {
    auto* b = reinterpret_cast<const unsigned char*>(head.data());
    size_t n = head.size();
    if (n < 12 || std::memcmp(b + 8, "WAVE", 4) != 0) { err = "not a WAVE file"; return false; }
    uint32_t rate = 0, blockAlign = 0;
    size_t pos = 12;
    while (pos + 8 <= n) {
        uint32_t size = le32(b + pos + 4);
        if (std::memcmp(b + pos, "fmt ", 4) == 0) {
            // The last field read below ends at pos + 22, so the 24 bytes asked for here cover
            // them all.
            if (size < 16 || pos + 8 + 16 > n) { err = "short fmt chunk"; return false; }
            uint16_t channels = le16(b + pos + 10);
            rate = le32(b + pos + 12);
            blockAlign = le16(b + pos + 20);
            if (channels == 0 || rate == 0 || blockAlign == 0) { err = "bad fmt chunk"; return false; }
        } else if (std::memcmp(b + pos, "data", 4) == 0) {
            if (rate == 0) { err = "data before fmt"; return false; }
            // Only the chunk's 8-byte header has to lie in head. With rate 44100 and blockAlign 4,
            // 176400 bytes are 44100 frames, so 1000 ms.
            uint64_t avail = fileSize > pos + 8 ? fileSize - (pos + 8) : 0;
            uint64_t bytes = size < avail ? size : avail;
            ms = double(bytes / blockAlign) * 1000.0 / rate;
            return true;
        }
        pos += 8 + size + (size & 1);
    }
    err = "no data chunk";
    return false;
}

bool probeOgg(std::string_view head, std::string_view tail, double& ms, std::string& err) {
    auto* b = reinterpret_cast<const unsigned char*>(head.data());
    size_t n = head.size();
    if (n < 27) { err = "short Ogg page"; return false; }
    size_t segs = b[26];
    size_t packet = 27 + segs;
    if (packet + 16 > n || std::memcmp(b + packet, "\x01vorbis", 7) != 0) {
        err = "not Ogg Vorbis";
        return false;
    }
    uint32_t serial = le32(b + 14);
    uint32_t rate = le32(b + packet + 12);
    if (b[packet + 11] == 0 || rate == 0) { err = "bad Vorbis header"; return false; }
    // The last page of the stream carries the number of samples in its granule position; pages
    // on which no packet ends carry -1, so walk back to one that counts.
    auto* t = reinterpret_cast<const unsigned char*>(tail.data());
    // Starts at the last offset where a whole 27-byte page header fits; a shorter tail gives no
    // rounds. The version and serial checks pass over chance matches and pages of other streams. A
    // granule of 88200 at rate 44100 gives 2000 ms.
    for (size_t i = tail.size() >= 27 ? tail.size() - 27 + 1 : 0; i-- > 0;) {
        if (std::memcmp(t + i, "OggS", 4) != 0 || t[i + 4] != 0) continue;
        if (le32(t + i + 14) != serial) continue;
        int64_t granule = le64(t + i + 6);
        if (granule < 0) continue;
        ms = double(granule) * 1000.0 / rate;
        return true;
    }
    err = "no Ogg page with a sample count";
    return false;
}

bool probe(std::string_view head, std::string_view tail, uint64_t fileSize, double& ms, std::string& err) {
    if (head.size() >= 4 && head.substr(0, 4) == "RIFF") return probeWav(head, fileSize, ms, err);
    if (head.size() >= 4 && head.substr(0, 4) == "OggS") return probeOgg(head, tail, ms, err);
    err = "not a WAV or Ogg Vorbis file";
    return false;
}

}  // namespace

bool probeLengthMs(std::string_view bytes, double& ms, std::string& err) {
    return probe(bytes, bytes, bytes.size(), ms, err);
}

bool probeFileLengthMs(const std::string& path, double& ms, std::string& err) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) { err = "cannot open"; return false; }
    constexpr size_t kWindow = 64 * 1024;
    std::string head(kWindow, '\0'), tail;
    head.resize(std::fread(head.data(), 1, kWindow, f));
    uint64_t size = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long end = std::ftell(f);
        if (end > 0) size = static_cast<uint64_t>(end);
    }
    // A file of 100000 bytes gets its tail from offset 34464. An Ogg page is at most 65307 bytes,
    // so the window reaches the start of a page that ends the file.
    if (size > kWindow) {
        tail.assign(kWindow, '\0');
        if (std::fseek(f, static_cast<long>(size - kWindow), SEEK_SET) == 0)
            tail.resize(std::fread(tail.data(), 1, kWindow, f));
        else
            tail.clear();
    } else {
        tail = head;
    }
    std::fclose(f);
    return probe(head, tail, size, ms, err);
}

}  // namespace platform::audio
