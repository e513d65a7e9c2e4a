// Decodes any bytes; whatever decodes must encode to text that decodes again to the same encoding,
// and the reader's own pass must take and build exactly what the reference reader does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/value/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::Value v;
    platform::JsonError err;
    {
        platform::Value ref;
        platform::JsonError refErr;
        bool okRef = platform::jsonDecodeReference(text, ref, &refErr);
        bool ok = platform::jsonDecode(text, v, &err);
        // The two verdicts are compared first, and the encodings only when both readers accept.
        // For rejected input just the flags must match, since the error details may differ.
        if (ok != okRef || (ok && platform::jsonEncode(v) != platform::jsonEncode(ref))) {
            std::fprintf(stderr, "the readers disagree: own %d, reference %d\n", ok, okRef);
            std::abort();
        }
    }
    // Decodes the same text a second time into the v and err that already hold the first result,
    // so leftovers in them are put to the test too.
    if (!platform::jsonDecode(text, v, &err)) {
        // A position equal to size is allowed, as the fault may lie at the very end of the text.
        if (err.position > size || err.message.empty()) {
            std::fprintf(stderr, "bad error report: position %zu of %zu, '%s'\n", err.position, size, err.message.c_str());
            std::abort();
        }
        return 0;
    }
    // The compact and the indented form each make the full round trip. Comparison starts from the
    // first encoding, since the input's own spacing need not survive.
    for (bool indent : {false, true}) {
        std::string first = platform::jsonEncode(v, indent);
        platform::Value again;
        platform::JsonError err2;
        if (!platform::jsonDecode(first, again, &err2)) {
            std::fprintf(stderr, "own output does not decode at %zu: %s\n%s\n", err2.position, err2.message.c_str(), first.c_str());
            std::abort();
        }
        std::string second = platform::jsonEncode(again, indent);
        if (first != second) {
            std::fprintf(stderr, "encodings differ:\n%s\n%s\n", first.c_str(), second.c_str());
            std::abort();
        }
    }
    return 0;
}
