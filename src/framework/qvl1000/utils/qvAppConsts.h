#pragma once
// Platform flags (`CONST`, module "com.qorvath.qvl1000.utils.qvAppConsts"): which platform the
// game runs on, the device's name and id, and the extension of its sound files.

#include <memory>
#include <string>

#include "platform/value/value.h"

namespace qvl1000 {

class qvAppConsts : public platform::Object {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.utils.qvAppConsts";
    // The platform names of the phones and of Windows, as the platform reports them.
    static constexpr const char* kIOSName = "iPhone OS";
    static constexpr const char* kAndroidName = "Android";
    static constexpr const char* kWindowsName = "Win";

    const char* typeName() const override { return "qvAppConsts"; }

    bool SIM = false;
    bool IOS = false;
    bool ANDROID = false;  // also when the options' forceAndroid is true
    bool WINDOWS = false;
    std::string DEVICENAME;
    std::string DEVICEID;
    std::string AUDIOEXT;  // ".wav" in the simulator, else ".aac" on iOS, else ".ogg"

    // What the platform reports.
    struct Facts {
        std::string platformName;
        bool simulator = false;
        std::string deviceName;
        std::string deviceId;
        static Facts fromPlatform();
    };

    // A new flags record from what the platform reports; options (may be absent): forceAndroid.
    static std::shared_ptr<qvAppConsts> create(const platform::Value& options = {});
    static std::shared_ptr<qvAppConsts> create(const platform::Value& options, const Facts& facts);
};

}  // namespace qvl1000
