#pragma once
// Cloud save (APP.cloudsave) in its first form: no cloud service is reachable. signIn answers
// {errorCode}, uploads answer an empty record, and switching cloud saving on fails (false).

#include <functional>
#include <string>

#include "platform/value/value.h"

namespace addons {

class addonCloudsave : public platform::Object {
public:
    static constexpr const char* kModulePath = "addons.addonCloudsave";
    static constexpr const char* kNoService = "cloudsave_unavailable";
    const char* typeName() const override { return "addonCloudsave"; }
    using Callback = std::function<void(const platform::Value& result)>;

    bool loadingTitle = false;
    void signIn(const Callback& callback);
    void uploadSaves(const std::string& savename, const Callback& callback);
    // Whether the cloud service is signed in: never without a service.
    bool isConnected() const { return false; }
    void toggleSettings(bool on, const std::function<void(bool)>& callback, bool silent);
};

}  // namespace addons
