#include "game/addons/addonVideoAds.h"

#include "framework/Lumarind/lmLog.h"

namespace addons {

void addonVideoAds::adServiceInitialize(const platform::Value& options, const std::function<void(int)>& done) {
    if (!options["UID"].isString() || options["UID"].str().empty()) Log::warn("ad service: no UID");
    if (done) done(kNoAdService);
}

void addonVideoAds::handleAdServiceResult(const platform::Value& result, const platform::Value&) {
    Log::warn("ad service: result not handled yet: {}", result.describe());
}

}  // namespace addons
