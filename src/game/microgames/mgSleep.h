#pragma once
// The sleep microgame: the player rocks the device from side to side, the egg leans after it on
// the actor's tilt spring, and each swing over to the other side counts one rock. Enough rocks
// with the room's lights out (lampCheck) put the egg to sleep: "Z" letters, the lullaby fades,
// the shelf hides and a dream button offers the sleep minigame. A shake, the lamp or the egg's
// status turning "idle" wakes it.
//
// The rooms make it themselves (playroom, bedroom); the care scene updates it every frame and
// ends it through clearMG. A wake asked with a delay (a shake) still runs after the microgame
// ended: it holds the egg and the actor weakly and finds them gone when they are.

#include <memory>
#include <optional>
#include <string>

#include "game/microgames/microBase.h"
#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/display.h"
#include "platform/widgets/button.h"

namespace microgames {

class mgSleep : public microBase {
public:
    static constexpr const char* kModule = "microgames.mgSleep";
    static constexpr const char* kZImage = "art/microgames/sleep_z.png";
    static constexpr const char* kDreamButton = "art/minigames/sleepmg/btn_sleep.png";
    static constexpr const char* kDreamMask = "art/minigames/sleepmg/mask_dream.png";
    static constexpr const char* kCloudTrail = "art/minigames/sleepmg/cloud_trail_big.png";
    static constexpr const char* kLullaby = "rockabye";
    static constexpr int kLullabyChannel = 4;

    static std::shared_ptr<mgSleep> create(const platform::Value& options = {}) { return make<mgSleep>(options); }
    const char* typeName() const override { return "mgSleep"; }

    double maxr = 35, rockr = 15;
    double ax = 0, accax = 0;
    double pxg = 0, pyg = 0, pzg = 0;
    int side = 0, rocks = 0, drocks = 1;
    std::optional<bool> lampCheck;
    platform::DisplayObjectPtr fadeObject, lampGlow;
    bool ignoreacc = false, islistening = false, delaying = false;
    std::optional<double> timeout, ztimer;
    double zrate = 1;
    double ot = 0, ok = 0, od = 0;
    // Dream: the gradient with its mask, the button with its bobbing, the cloud trail's group.
    platform::RectObjectPtr dreamGradient, dreamBlocker;
    platform::widgets::ButtonPtr dreamButton;
    platform::GroupPtr dreamGroup;
    struct Bob {
        double x = 0, y = 0, rd = 1, wd = 0, amp = 12;
    } buttonBob, groupBob;
    // Times the advertising check ran (no advertising service: a log line).
    int adChecks = 0;

    // Options: host (the care scene), lampFade (the room's darkness overlay, whose userData
    // carries fadeOn), lampGlow.
    void init(const platform::Value& options) override;
    void setLampCheck(bool on) { lampCheck = on; }
    void start() override;
    void stop() override;
    void update() override;
    void sleep();
    // The lamp's wake (no delay, not timed out).
    void wakeup() override { wakeup(std::nullopt, false); }
    void wakeup(std::optional<double> delayMs, bool timedOut);
    // immediate exactly false removes both at once; otherwise they fade out.
    void removeDream(std::optional<bool> immediate = std::nullopt);
    void hit(std::optional<double> x = std::nullopt, std::optional<double> y = std::nullopt);
    void hitText(const std::string& text);
    bool onDragging(const platform::Value&) override { return false; }
    // Runtime event handlers.
    void accelerometer(const platform::Value& e);
    void system(const platform::Value& e);
    void eggStatus(const platform::Value& e);

    // Rocks an egg of this energy needs (at least B.sleepMinRocks).
    static int rocksFor(double energy);

protected:
    void teardown() override;

private:
    void listenAccel();
    void unlistenAccel();
    void scheduleActivityCheck();
    void offerDream();
    void dreamPressed();
    void fadeLullaby(double ms);
    void clearIgnoreLater();
    platform::ListenerId accId_ = 0, sysId_ = 0, statusId_ = 0;
    platform::TimerHandle activityTimer_, idleBack_, ignoreTimer_, adTimer_;
    bool started_ = false;
};

}  // namespace microgames
