#pragma once
// The rewarded-video operations in their first form: there is no ad service, so initialising
// answers the code kNoAdService and no video is ever available.

#include <functional>

#include "platform/value/value.h"

namespace addons {

class addonVideoAds : public platform::Object {
public:
    static constexpr const char* kModulePath = "addons.addonVideoAds";
    static constexpr int kNoAdService = -1;
    const char* typeName() const override { return "addonVideoAds"; }
    using ResultFn = std::function<void(const platform::Value& result, const platform::Value& listener)>;

    ResultFn callback;
    void adServiceSetCallback(ResultFn fn) { callback = std::move(fn); }
    // options {UID (required), SID}; calls back with the result code.
    void adServiceInitialize(const platform::Value& options, const std::function<void(int code)>& done);
    void handleAdServiceResult(const platform::Value& result, const platform::Value& listener);
};

}  // namespace addons
