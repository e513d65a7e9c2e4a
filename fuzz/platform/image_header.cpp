// Reads the size from any bytes as a picture header; the in-memory and the file readers agree, and a
// size that is read is positive.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/display/imagefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int w = 0, h = 0;
    bool ok = platform::display::imageSizeFromBytes(data, size, w, h);
    if (ok && (w <= 0 || h <= 0)) std::abort();
    static const std::string path = "/tmp/fuzz_image_header_" + std::to_string(::getpid());
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
        int fw = 0, fh = 0;
        bool fok = platform::display::imageSizeFromFile(path, fw, fh);
        if (fok != ok || (ok && (fw != w || fh != h))) {
            std::fprintf(stderr, "file and memory readers disagree\n");
            std::abort();
        }
    }
    return 0;
}
