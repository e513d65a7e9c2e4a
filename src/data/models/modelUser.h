#pragma once
// The saved record of the player: wallet, inventory, owned houses, baskets, backyard and eggs, the
// online-world record, the mailbox, the tutorial's progress and the session flags (`sess`). There
// is one user per installation; its record lives inside the session record.

#include <functional>
#include <memory>
#include <string>

#include "data/models/modelBase.h"

namespace data::models {

class modelUser : public modelBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.data.models.modelUser";
    static constexpr int64_t kVersion = 1016;

    static std::shared_ptr<modelUser> create(const platform::Value& options = {}) {
        return make<modelUser>(options);
    }
    const char* typeName() const override { return "modelUser"; }

    // The tuning table `B` that the default record and loading read (start-up sets it); where it
    // lacks a value the shipped one is used: startUserCoins 0, startHouseCoins 1000,
    // startUserCharms 0, appLovinInitialAdDelay 300 seconds.
    static inline platform::Value B;
    // Whether the device's application store is Google's (start-up sets it from the platform flags).
    static inline std::function<bool()> isGoogleStore;

    // The class's default record, built at first use (B is read then). resetClassDefault forgets
    // it, so the next use builds it again.
    static platform::Value classDefault();
    static void resetClassDefault();
    // The default online-world record (a new copy each call).
    static platform::Value defaultNestara();
    // The default request weights (a new copy each call).
    static platform::Value defaultRequests();

    modelUser();

    void init(const platform::Value& options) override;

    // A session flag: without a record true; a value given that differs from the stored one is
    // stored and marks the model dirty; the result is the stored value (nil when absent).
    platform::Value sess(const std::string& key, const platform::Value& value = {});
    // Removes a session flag and saves at once; nothing without a record.
    void clearSess(const std::string& key);

    // Loading: fills fields added since older records, resets the filter flags, fixes the wallet
    // and stamps the current version.
    void onDataLoaded(const platform::Value& record) override;
    // `updated` becomes now, unless the clock was set back before it.
    void onSave() override;
};

}  // namespace data::models
