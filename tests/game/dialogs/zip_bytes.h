#pragma once
// Zip archives built byte by byte, so a test can hand out entries no archiver would write
// ("../x", names outside the content folders).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testzip {

inline uint32_t crc32(const std::string& s) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : s) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

inline void put16(std::string& o, uint32_t v) { o += char(v & 0xFF), o += char((v >> 8) & 0xFF); }
inline void put32(std::string& o, uint32_t v) { put16(o, v & 0xFFFF), put16(o, v >> 16); }

// A zip archive with the entries stored as they are (names taken literally, "../x" included).
inline std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out, central;
    for (const auto& [name, data] : entries) {
        const uint32_t offset = static_cast<uint32_t>(out.size()), crc = crc32(data);
        const uint32_t size = static_cast<uint32_t>(data.size()), nameLen = static_cast<uint32_t>(name.size());
        put32(out, 0x04034b50), put16(out, 20), put16(out, 0), put16(out, 0), put16(out, 0), put16(out, 0x21);
        put32(out, crc), put32(out, size), put32(out, size), put16(out, nameLen), put16(out, 0);
        out += name + data;
        put32(central, 0x02014b50), put16(central, 20), put16(central, 20), put16(central, 0), put16(central, 0);
        put16(central, 0), put16(central, 0x21), put32(central, crc), put32(central, size), put32(central, size);
        put16(central, nameLen), put16(central, 0), put16(central, 0), put16(central, 0), put16(central, 0);
        put32(central, name.back() == '/' ? 0x10 : 0), put32(central, offset);
        central += name;
    }
    const uint32_t at = static_cast<uint32_t>(out.size());
    out += central;
    put32(out, 0x06054b50), put16(out, 0), put16(out, 0), put16(out, static_cast<uint32_t>(entries.size()));
    put16(out, static_cast<uint32_t>(entries.size())), put32(out, static_cast<uint32_t>(central.size())), put32(out, at);
    put16(out, 0);
    return out;
}

}  // namespace testzip
