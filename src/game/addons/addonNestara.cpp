#include "game/addons/addonNestara.h"

#include "framework/Lumarind/lmLog.h"

namespace addons {

void addonNestara::socialActionSetClientVersion(const std::string& version) {
    clientVersion = version;
    Log::debug("online world: client version {} (no online world yet)", version);
}

platform::Value addonNestara::socialActionSetContentVersion(const platform::Value& contentVersion) {
    Log::debug("online world: content version {}", contentVersion.toString("none"));
    return contentVersion.isString() ? contentVersion : platform::Value();
}

void addonNestara::handleNestaraResult(const platform::Value& result, const platform::Value&) {
    Log::warn("online world: result not handled yet: {}", result.describe());
}

}  // namespace addons
