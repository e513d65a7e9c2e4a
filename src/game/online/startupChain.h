#pragma once
// The player's online presence brought up to date after start, on resume and after some scenes:
// referral code, share of the house, giveaway, received spells, their removal from the server,
// changed privacy filters; one request at a time. A step that finds another request pending waits
// (the wait timer, session "tmrCheckNREvents", 3000 ms) and tries again; steps move on by 10 ms
// timers. The chain ends by calling (and clearing) the application's finishedInitializingUpdate.
// Answers are outside input: counts and times are taken only as bounded whole numbers, received
// spells only when they pass the spell records' checks and name an egg of the player's.

#include <memory>
#include <string>
#include <vector>

#include "platform/value/value.h"

namespace online {

class StartupChain : public std::enable_shared_from_this<StartupChain> {
public:
    static constexpr double kWaitMs = 3000;
    static constexpr double kStepMs = 10;
    // The largest count, heart total or time an answer may carry.
    static constexpr double kMaxCount = 1e9;
    // The most charms one thank-you for friend-code uses pays (a hundred uses at 5 charms); a count
    // past it is paid by the following syncs.
    static constexpr double kMaxReferralMessageCharms = 500;
    static constexpr double kMaxTime = 4102444800;  // 2100-01-01
    static constexpr size_t kMaxStoredSpells = 100;
    static constexpr size_t kMaxReceivedSpells = 50;

    // A chain from its share step (the resume, the neighbourhood, the nursery, ...). One chain runs
    // at a time: a start while one runs is kept (once, however many come) and runs after it ends.
    // With `skipReferralSync` the referral step is left out.
    void start(bool skipReferralSync = false);
    // The title's chain: the referral code (no share), then the giveaway and on; nothing new while
    // a chain runs (its end calls the hook the title set).
    void startFromTitle();
    bool running() const { return running_; }
    // The share step (the chain's first step after the referral one).
    void sendSharedData(bool skipReferralSync = false);
    // True when it took over (a request sent or a wait begun).
    bool syncReferralCode(bool skipShare);
    void setupCheckGiveaway();
    void setupGetReceivedSpells();
    void setupDeleteSpells(const platform::Value& list);
    void setupUpdatePublicSettings();

    bool waiting() const;
    bool sharing() const { return share_; }
    // Calls and clears the application's hook.
    static void finish();

private:
    void wait(void (StartupChain::*again)());
    void waitThen(std::function<void()> again);
    void later(void (StartupChain::*next)());
    void onReferral(const platform::Value& r, bool skipShare);
    void onShare(const platform::Value& r);
    void onGiveaway(const platform::Value& r);
    void onSpells(const platform::Value& r);
    // The chain ended (with or without its hook): a kept start runs now.
    void end();
    bool referral_ = false, share_ = false, giveaway_ = false, spells_ = false, removal_ = false, filters_ = false;
    bool running_ = false, again_ = false, againSkipsReferral_ = true;
    double startedAt_ = 0;
    // A chain that never reported its end (a lost answer) stops counting as running after this.
    static constexpr double kStaleSeconds = 180;
};

// The application's chain (made with the online addon); nullptr before.
std::shared_ptr<StartupChain> startupChain();

// The store page for rating the game, from the tuning table: the Amazon store's, the Apple
// store's (by the device's app stores), Windows Phone's, else the simulator's.
std::string getRateUsURL();
// The same rule on given facts.
std::string rateUsURLFor(const std::vector<std::string>& appStores, bool windows);

}  // namespace online
