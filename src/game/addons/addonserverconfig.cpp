/*
 * Reads the web service's address from a bundled JSON file, checks it, and builds request
 * addresses from it. create always returns an object; an empty host marks it as unusable, and the
 * address builders then return an empty string.
 */
#include "game/addons/addonserverconfig.h"

#include <cctype>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/files.h"
#include "platform/value/json.h"

namespace addons {

using platform::Value;

namespace {

// Letters, digits, dots and hyphens only, so a scheme, port, path or user part cannot slip in
// through the host.
bool validHost(const std::string& h) {
    if (h.empty() || h.size() > 253) return false;
    for (unsigned char c : h)
        if (!std::isalnum(c) && c != '.' && c != '-') return false;
    return true;
}

}  // namespace

std::shared_ptr<addonserverconfig> addonserverconfig::create(const Value& options) {
    auto r = std::make_shared<addonserverconfig>();
    r->DEBUG = options["debug"] == Value(true);
    std::string path = platform::pathFor(kSettingsFile, platform::Folder::Resources), text;
    Value doc;
    if (path.empty() || !platform::readFile(path, text) || !platform::jsonDecode(text, doc) || !doc.isTable()) {
        Log::error("REMOTE: {} cannot be read; the game runs without its web service", kSettingsFile);
        return r;
    }
    std::string scheme = doc["scheme"].isString() ? doc["scheme"].str() : "https";
    std::string host = doc["host"].isString() ? doc["host"].str() : "";
    double port = doc["port"].toNumber(scheme == "http" ? 80 : 443);
    std::string base = doc["path"].isString() ? doc["path"].str() : "/";
    if ((scheme != "https" && scheme != "http") || !validHost(host) || port < 1 || port > 65535 ||
        base.empty() || base[0] != '/') {
        Log::error("REMOTE: {} holds no usable address; the game runs without its web service", kSettingsFile);
        return r;
    }
    // The closing slash lets url append a service directly: "/api" becomes "/api/", and "users/42"
    // gives "/api/users/42".
    if (base.back() != '/') base += '/';
    const double version = doc["version"].toNumber(1);
    // 2 is taken, while 2.5, 0 or 1000 leave the default of 1 without rejecting the address.
    if (version >= 1 && version <= 999 && version == static_cast<int>(version)) r->version = static_cast<int>(version);
    // Copied only after the checks, so a rejected file leaves the defaults and no half-filled
    // address.
    r->scheme = scheme;
    r->host = host;
    r->port = static_cast<int>(port);
    r->path = base;
    return r;
}

// "scheme://host[:port]", the port only when it is not the scheme's own.
std::string addonserverconfig::origin() const {
    if (host.empty()) return "";
    bool standard = (scheme == "https" && port == 443) || (scheme == "http" && port == 80);
    std::string url = scheme + "://" + host;
    if (!standard) {
        url += ':';
        url += std::to_string(port);
    }
    return url;
}

std::string addonserverconfig::baseUrl() const { return host.empty() ? "" : origin() + path; }

std::string addonserverconfig::url(const std::string& service) const {
    std::string b = baseUrl();
    if (b.empty()) return "";
    // Leading slashes are skipped because the base already ends in one.
    size_t i = 0;
    while (i < service.size() && service[i] == '/') ++i;
    return b + service.substr(i);
}

// Built on origin, so the configured path plays no part: version 2 and the name "login" give
// "/ws2/login.json/" after the host.
std::string addonserverconfig::address(const Value& name, const std::string& extension) const {
    if (host.empty()) return "";
    return origin() + "/ws" + std::to_string(version) + "/" + name.toString() + "." + (extension.empty() ? "json" : extension) + "/";
}

}  // namespace addons
