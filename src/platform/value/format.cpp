#include "platform/value/format.h"

#include <cmath>
#include <cstdio>

namespace platform {

std::string format(std::string_view fmt, const Args& args) {
    std::string out;
    size_t argi = 0;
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
        std::string spec = "%";
        while (j < fmt.size() && std::string_view("-+ #0").find(fmt[j]) != std::string_view::npos) spec += fmt[j++];
        while (j < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[j])) && spec.size() < 8) spec += fmt[j++];
        if (j < fmt.size() && fmt[j] == '.') {
            spec += fmt[j++];
            while (j < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[j])) && spec.size() < 12) spec += fmt[j++];
        }
        if (j >= fmt.size()) {  // dangling '%': print as it stands
            out.append(fmt.substr(i));
            break;
        }
        char conv = fmt[j];
        char buf[512];
        switch (conv) {
            case 'd': case 'i': {
                double d = next().toNumber(0);
                long long n = std::isfinite(d) ? static_cast<long long>(d) : 0;
                std::snprintf(buf, sizeof buf, (spec + "lld").c_str(), n);
                out += buf;
                break;
            }
            case 'u': case 'x': case 'X': case 'o': case 'c': {
                double d = next().toNumber(0);
                long long n = std::isfinite(d) ? static_cast<long long>(d) : 0;
                if (conv == 'c') {
                    std::snprintf(buf, sizeof buf, (spec + "c").c_str(), static_cast<int>(n & 0xff));
                } else {
                    std::snprintf(buf, sizeof buf, (spec + "ll" + conv).c_str(), static_cast<unsigned long long>(n));
                }
                out += buf;
                break;
            }
            case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A': {
                double d = next().toNumber(0);
                std::snprintf(buf, sizeof buf, (spec + conv).c_str(), d);
                out += buf;
                break;
            }
            case 's': {
                Value v = next();
                std::string s = v.isString() || v.isNumber() ? v.toString() : v.describe(0);
                if (spec == "%") {
                    out += s;
                } else {
                    // Width and precision apply to bytes, as in C.
                    int needed = std::snprintf(nullptr, 0, (spec + "s").c_str(), s.c_str());
                    std::string tmp(static_cast<size_t>(needed > 0 ? needed : 0) + 1, '\0');
                    std::snprintf(tmp.data(), tmp.size(), (spec + "s").c_str(), s.c_str());
                    tmp.resize(static_cast<size_t>(needed > 0 ? needed : 0));
                    out += tmp;
                }
                break;
            }
            case 'q': {
                std::string s = next().toString();
                out += '"';
                for (char ch : s) {
                    if (ch == '"' || ch == '\\') out += '\\';
                    if (ch == '\n') { out += "\\n"; continue; }
                    out += ch;
                }
                out += '"';
                break;
            }
            default:  // unknown conversion: keep the text as written
                out.append(fmt.substr(i, j - i + 1));
                break;
        }
        i = j;
    }
    return out;
}

}  // namespace platform
