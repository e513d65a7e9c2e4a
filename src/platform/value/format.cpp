/*
 * Expands a printf-style format in one left-to-right pass, taking arguments in order. Each
 * directive is rebuilt from its accepted flags, width and precision, then given the length
 * modifier that matches the C++ type actually passed, so snprintf never sees the caller's raw
 * format. Integer conversions go through integerOf first, and appendf adds the result to the
 * output.
 */
#include "platform/value/format.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

namespace platform {

namespace {

// Appends one printf conversion, whatever its width (a "%900d" is not cut short).
template <class T> void appendf(std::string& out, const std::string& directive, T value) {
    char buf[128];
    int n = std::snprintf(buf, sizeof buf, directive.c_str(), value);
    // Covers both an snprintf error (negative) and an empty result.
    if (n <= 0) return;
    // snprintf returns the full length needed, without the terminator: 127 characters fit in buf,
    // 128 do not and are printed again straight into out.
    if (static_cast<size_t>(n) < sizeof buf) {
        out.append(buf, static_cast<size_t>(n));  // by length: "%c" of 0 is a NUL byte
        return;
    }
    size_t at = out.size();
    // The extra byte holds snprintf's terminator; the last resize drops it.
    out.resize(at + static_cast<size_t>(n) + 1);
    std::snprintf(out.data() + at, static_cast<size_t>(n) + 1, directive.c_str(), value);
    out.resize(at + static_cast<size_t>(n));
}

// Whole part of a number for the integer conversions, saturated (1e300 does not fit a long long).
long long integerOf(const Value& v) {
    double d = v.toNumber(0);
    if (!std::isfinite(d)) return 0;
    // As a double this literal rounds up to 2^63, the first value out of range, hence >=. Casting
    // such a value would be undefined behaviour.
    if (d >= 9223372036854775807.0) return std::numeric_limits<long long>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<long long>::min();
    return static_cast<long long>(d);
}

}  // namespace

std::string format(std::string_view fmt, const Args& args) {
    std::string out;
    size_t argi = 0;
    // Past the last argument this yields a default Value and leaves argi alone.
    auto next = [&]() -> Value { return argi < args.size() ? args[argi++] : Value(); };
    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // %[flags][width][.precision]conversion
        size_t j = i + 1;
        // The size limits below cap the digits: without flags, a width has at most seven.
        std::string directive = "%";
        while (j < fmt.size() && std::string_view("-+ #0").find(fmt[j]) != std::string_view::npos) directive += fmt[j++];
        while (j < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[j])) && directive.size() < 8) directive += fmt[j++];
        if (j < fmt.size() && fmt[j] == '.') {
            directive += fmt[j++];
            while (j < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[j])) && directive.size() < 12) directive += fmt[j++];
        }
        if (j >= fmt.size()) {  // dangling '%': print as it stands
            out.append(fmt.substr(i));
            break;
        }
        char conv = fmt[j];
        switch (conv) {
            case 'd': case 'i':
                appendf(out, directive + "lld", integerOf(next()));
                break;
            case 'u': case 'x': case 'X': case 'o':
                // Negative numbers wrap to 64 bits, so -1 under "%x" prints sixteen f's.
                appendf(out, directive + "ll" + conv, static_cast<unsigned long long>(integerOf(next())));
                break;
            case 'c':
                // Keeps the low byte: 321 & 0xff is 65, printed as "A".
                appendf(out, directive + "c", static_cast<int>(integerOf(next()) & 0xff));
                break;
            case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
                appendf(out, directive + conv, next().toNumber(0));
                break;
            case 's': {
                Value v = next();
                std::string s = v.isString() || v.isNumber() ? v.toString() : v.describe(0);
                // A plain "%s" is appended by length, so NUL bytes inside the string survive; the
                // c_str() route stops at the first one.
                if (directive == "%") out += s;
                else appendf(out, directive + "s", s.c_str());  // width and precision count bytes, as in C
                break;
            }
            case 'q': {
                std::string s = next().toString();
                out += '"';
                for (char ch : s) {
                    // The backslash goes in ahead of the character itself, while a newline is
                    // replaced by a backslash and an n. Flags, width and precision have no effect
                    // on %q.
                    if (ch == '"' || ch == '\\') out += '\\';
                    if (ch == '\n') { out += "\\n"; continue; }
                    out += ch;
                }
                out += '"';
                break;
            }
            // No argument is consumed here, so "%*d" comes out unchanged and the next directive
            // still gets its own argument.
            default:  // unknown conversion: keep the text as written
                out.append(fmt.substr(i, j - i + 1));
                break;
        }
        // Leaves i on the conversion character; the loop's ++i then steps past it.
        i = j;
    }
    return out;
}

}  // namespace platform
