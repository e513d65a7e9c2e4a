#include "game/addons/addonCloudsave.h"

#include "framework/Lumarind/lmLog.h"

namespace addons {

void addonCloudsave::signIn(const Callback& callback) {
    Log::debug("cloud save: no cloud service on this build");
    if (callback) callback(platform::tbl({{"errorCode", kNoService}}));
}

void addonCloudsave::uploadSaves(const std::string&, const Callback& callback) {
    if (callback) callback(platform::tbl());
}

void addonCloudsave::toggleSettings(bool on, const std::function<void(bool)>& callback, bool) {
    if (on) Log::debug("cloud save: cannot be switched on without a cloud service");
    if (callback) callback(false);
}

}  // namespace addons
