#include "game/util/byteSizes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "game/util/l10n.h"

namespace util::byteSizes {


namespace {

uint64_t wholeBytes(double bytes) {
    return std::isfinite(bytes) && bytes > 0 ? static_cast<uint64_t>(std::min(bytes, 9.0e15)) : 0;
}

std::string tenths(uint64_t n) {
    // The languages that write a decimal comma.
    static const char* const kComma[] = {"de", "es", "fr", "it", "nb", "pt"};
    const std::string& lang = util::l10n::language();
    const bool comma = std::any_of(std::begin(kComma), std::end(kComma), [&](const char* c) { return lang == c; });
    return std::to_string(n / 10).append(comma ? "," : ".").append(std::to_string(n % 10));
}

}  // namespace

namespace {

// An amount out of a total in the bars' unit: the two numbers as shown and the unit's key.
struct Caption {
    std::string done, total;
    const char* unit;
};
Caption caption(double transferred, double total) {
    constexpr uint64_t kKB = 1024, kMB = 1048576;
    const uint64_t all = std::max(wholeBytes(transferred), wholeBytes(total));
    const uint64_t done = std::min(wholeBytes(transferred), all);
    if (all == 0) return {"0", "0", "KB"};
    // Counted in steps of unit / mul bytes, the amount rounded down (all of it shows the total).
    auto steps = [&](uint64_t mul, uint64_t unit, uint64_t round, uint64_t& d, uint64_t& t) {
        t = (all * mul + round) / unit;
        d = done == all ? t : std::min(done * mul / unit, t);
    };
    uint64_t d = 0, t = 0;
    if (all < kMB) {
        // Up: a few bytes are one kilobyte, never none.
        steps(1, kKB, kKB - 1, d, t);
        return {std::to_string(d), std::to_string(t), "KB"};
    }
    if (all < 10 * kMB) {
        steps(10, kMB, kMB / 2, d, t);  // the nearest tenth
        return {tenths(d), tenths(t), "MB"};
    }
    steps(1, kMB, 0, d, t);  // whole megabytes, fractions dropped
    return {std::to_string(d), std::to_string(t), "MB"};
}

}  // namespace

std::string sizeCaption(double transferred, double total) {
    if (std::max(wholeBytes(transferred), wholeBytes(total)) == 0) return std::string("0").append(L("KB"));
    const Caption c = caption(transferred, total);
    return c.done + "/" + c.total + L(c.unit);
}

std::string sizeText(double bytes) {
    const Caption c = caption(0, bytes);
    return c.total + " " + L(c.unit);
}

}  // namespace util::byteSizes
