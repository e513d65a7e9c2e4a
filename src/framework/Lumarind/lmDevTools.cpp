/*
 * Decides whether a developer tool may run and which address it uses. setting reads a variable and
 * applies the environment gate, parseEndpoint turns its text into a host and port, and isLoopback
 * tells whether a host is the local machine. The functions share no state, and text that doesn't
 * fit gives none or false rather than a partial result.
 */
#include "framework/Lumarind/lmDevTools.h"

#include <cctype>
#include <cstdlib>

#include "framework/Lumarind/lmLog.h"

namespace Lumarind::lmDevTools {

namespace {

std::optional<std::string> systemLookup(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
}

// The result points into the caller's text, so it must not outlive it. The casts are needed
// because isspace is undefined for negative char values.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::optional<int> parsePort(std::string_view s) {
    // Five digits at most keep the sum at 99999 or below, so it cannot overflow; "65536" gets
    // through here and is refused by the range check.
    if (s.empty() || s.size() > 5) return std::nullopt;
    int port = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool validHost(std::string_view s, bool bracketed) {
    if (s.empty() || s.size() > 253) return false;
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '.' || c == '-' || c == '_') continue;
        if (bracketed && c == ':') continue;
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> setting(const std::string& variable, double env, const EnvLookup& lookup) {
    std::optional<std::string> value = lookup ? lookup(variable) : systemLookup(variable);
    if (!value || trim(*value).empty()) return std::nullopt;
    // Written as a negation so that NaN also counts as outside development. The variable is tested
    // first, so the warning appears only when it holds something.
    if (!(env >= ENV_DEV)) {
        lmLog::warn("{} is set but developer tools start only in the development environment", variable);
        return std::nullopt;
    }
    return std::string(trim(*value));
}

std::optional<Endpoint> parseEndpoint(std::string_view text, const std::string& defaultHost, int defaultPort) {
    text = trim(text);
    if (text.empty()) return std::nullopt;
    Endpoint out;
    std::string_view host, port;
    bool bracketed = false;
    // "[::1]:9000" has its bracket at 4, which gives host "::1", rest ":9000" and port "9000".
    // "[::1]" alone leaves the port empty, so defaultPort applies.
    if (text.front() == '[') {
        size_t close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = text.substr(1, close - 1);
        if (host.empty()) return std::nullopt;
        bracketed = true;
        std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            port = rest.substr(1);
            if (port.empty()) return std::nullopt;
        }
    } else if (size_t colon = text.find(':'); colon != std::string_view::npos) {
        if (text.find(':', colon + 1) != std::string_view::npos) return std::nullopt;  // bare v6: use brackets
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (host.empty() || port.empty()) return std::nullopt;
    } else if (allDigits(text)) {
        port = text;
    } else {
        host = text;
    }
    if (host.empty()) {
        host = defaultHost;
        // A default host carries no brackets, so a colon in it marks it as a v6 address; without
        // this validHost would refuse it.
        bracketed = defaultHost.find(':') != std::string::npos;
    }
    if (!validHost(host, bracketed)) return std::nullopt;
    out.host = std::string(host);
    if (port.empty()) {
        // The default of 0 fails here, which makes the port compulsory for callers that pass none.
        if (defaultPort < 1 || defaultPort > 65535) return std::nullopt;
        out.port = defaultPort;
    } else {
        std::optional<int> p = parsePort(port);
        if (!p) return std::nullopt;
        out.port = *p;
    }
    return out;
}

// Judges the text only and resolves nothing, so another name that leads to this machine gives
// false.
bool isLoopback(std::string_view host) {
    if (host.size() == 9) {
        std::string lower;
        for (char c : host) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        if (lower == "localhost") return true;
    }
    if (host == "::1") return true;
    // Dotted decimal with four parts 0..255, the first 127.
    int parts = 0;
    int first = -1;
    size_t i = 0;
    // The bound includes size() so that a trailing dot yields an empty part: "127.0.0.1." is
    // refused on its fifth pass, and an empty host on its first.
    while (i <= host.size()) {
        size_t dot = host.find('.', i);
        if (dot == std::string_view::npos) dot = host.size();
        std::string_view part = host.substr(i, dot - i);
        if (part.empty() || part.size() > 3 || !allDigits(part)) return false;
        int n = std::atoi(std::string(part).c_str());
        if (n > 255) return false;
        if (parts == 0) first = n;
        ++parts;
        i = dot + 1;
        if (dot == host.size()) break;
    }
    // "127.1" is refused because it has only two parts.
    return parts == 4 && first == 127;
}

}  // namespace Lumarind::lmDevTools
