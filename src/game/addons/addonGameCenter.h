#pragma once
// Platform achievements (APP.gamecenter): the badges mirrored into the device's game network,
// whose achievement identifiers are the badge names. Present only where the device has a game
// network (none on the desktop). Sign-in is tried once a run; progress is reported only when it
// rises above what the network last confirmed, and only once the local player is known.

#include <map>
#include <memory>
#include <string>

#include "platform/core/runtime.h"
#include "platform/native/gamenetwork.h"
#include "platform/value/value.h"

namespace addons {

class addonGameCenter : public platform::Object {
public:
    static constexpr const char* kModulePath = "addons.addonGameCenter";
    const char* typeName() const override { return "addonGameCenter"; }
    // Null without a game network.
    static std::shared_ptr<addonGameCenter> create(std::shared_ptr<platform::native::GameNetwork> network);
    ~addonGameCenter() override;

    bool signedIn = false, requestActive = false;
    std::string playerID;
    std::map<std::string, double> progress;  // identifier -> percentage last known
    // The badge's completed fraction (0 to 1): the badge tracker's unless set.
    std::function<double(const std::string& badge)> percentOf;

    void signIn();
    bool isSignedIn() const { return signedIn; }
    void loadLocalPlayer();
    void loadAchievements();
    void resetAchievements();
    void unlockAchievement(const std::string& id, double percent);

private:
    std::shared_ptr<platform::native::GameNetwork> net_;
    platform::ListenerId progressListener_ = 0, completeListener_ = 0;
    void later(void (addonGameCenter::*step)());
};

}  // namespace addons
