/*
 * Turns facts about the platform, read live or passed in by the caller, into one record of flags.
 */
#include "framework/qvl1000/utils/qvAppConsts.h"

#include "platform/core/system.h"
#include "framework/qvl1000/qvOptions.h"

namespace qvl1000 {

qvAppConsts::Facts qvAppConsts::Facts::fromPlatform() {
    Facts f;
    f.platformName = platform::platformName();
    f.simulator = platform::isSimulator();
    f.deviceName = platform::deviceName();
    f.deviceId = platform::deviceId();
    return f;
}

std::shared_ptr<qvAppConsts> qvAppConsts::create(const platform::Value& options) {
    return create(options, Facts::fromPlatform());
}

std::shared_ptr<qvAppConsts> qvAppConsts::create(const platform::Value& options, const Facts& facts) {
    auto c = std::make_shared<qvAppConsts>();
    c->SIM = facts.simulator;
    c->IOS = facts.platformName == kIOSName;
    // forceAndroid only adds this flag: on a real iPhone IOS stays true as well, and the sound
    // extension stays .aac.
    c->ANDROID = facts.platformName == kAndroidName || opt::isTrue(options, "forceAndroid");
    c->WINDOWS = facts.platformName == kWindowsName;
    c->DEVICENAME = facts.deviceName;
    c->DEVICEID = facts.deviceId;
    // The simulator wins over the platform name, so IOS may be true with .wav.
    c->AUDIOEXT = c->SIM ? ".wav" : c->IOS ? ".aac" : ".ogg";
    return c;
}

}  // namespace qvl1000
