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

    static std::shared_ptr<addonserverconfig> create(const platform::Value& options = {});
    const char* typeName() const override { return "addonserverconfig"; }

    std::string scheme = "https";
    std::string host;  // empty: no web service
    int port = 443;
    std::string path = "/";
    int version = 1;     // the web service's version, part of every call's address
    bool DEBUG = false;  // set only by create({debug = true})

    // "https://host[:port]/path" ("" without a host).
    std::string baseUrl() const;
    // The address of a service below the base path ("users/42" -> ".../v1/users/42").
    std::string url(const std::string& service) const;
    // The address of one call: "https://host[:port]/ws<version>/<name>.<extension>/", the
    // extension "json" when none is given; a number names the call as its text ("" without a host).
    std::string address(const platform::Value& name, const std::string& extension = "") const;

private:
    std::string origin() const;
};

}  // namespace addons
