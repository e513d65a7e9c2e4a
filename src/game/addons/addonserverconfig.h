#pragma once
// The web-service address object, published as the global `REMOTE`: where the online services
// send their requests. The address is a setting of the build, assets/config/server.json
// {scheme, host, port, path}, read from the resources only (a download never moves it). A missing
// or damaged file leaves the address empty (logged): every online request then fails as offline.

#include <memory>
#include <string>

#include "platform/value/value.h"

namespace addons {

class addonserverconfig : public platform::Object {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.addons.addonserverconfig";
    static constexpr const char* kSettingsFile = "config/server.json";

    static std::shared_ptr<addonserverconfig> create();
    const char* typeName() const override { return "addonserverconfig"; }

    std::string scheme = "https";
    std::string host;  // empty: no web service
    int port = 443;
    std::string path = "/";

    // "https://host[:port]/path" ("" without a host).
    std::string baseUrl() const;
    // The address of a service below the base path ("users/42" -> ".../v1/users/42").
    std::string url(const std::string& service) const;
};

}  // namespace addons
