#pragma once
// The online world's operations on the application object, in their first form: the native
// library's result callback is kept, the client and content versions are handed over (logged,
// as no online world is reachable yet), and the ticket-train and cloud loaders never show.

#include <functional>
#include <memory>
#include <string>

#include "platform/value/value.h"

namespace addons {

class addonNestara : public platform::Object {
public:
    static constexpr const char* kModulePath = "addons.addonNestara";
    const char* typeName() const override { return "addonNestara"; }
    using ResultFn = std::function<void(const platform::Value& result, const platform::Value& listener)>;

    ResultFn callback;
    bool isTrainAnimActive = false;
    std::string clientVersion;

    void socialSetCallback(ResultFn fn) { callback = std::move(fn); }
    void socialActionSetClientVersion(const std::string& version);
    // Hands the installed content version over and returns it (nil when none is installed).
    platform::Value socialActionSetContentVersion(const platform::Value& contentVersion);
    // A result of the native library: nothing handles it yet; logged.
    void handleNestaraResult(const platform::Value& result, const platform::Value& listener);
};

}  // namespace addons
