#pragma once
// The companion-watch service (APP.watch): one table of synchronised data that is handed whole to
// the native library's watch functions whenever a part of it changes. The watch shows the
// player's eggs, coins and charms from it. Without the native library's watch functions (the
// desktop has none) the service does nothing, and nothing is sent while the player visits
// another player's house.

#include <functional>
#include <memory>
#include <string>

#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"

namespace addons {

class addonWatch : public qvl1000::qvClassBase {
public:
    static constexpr const char* kModulePath = "addons.addonWatch";
    static constexpr const char* kDefaultKey = "watch";

    static std::shared_ptr<addonWatch> create(const platform::Value& options = {}) {
        return make<addonWatch>(options);
    }
    const char* typeName() const override { return "addonWatch"; }

    // The process-wide service (APP.watch); made on first use. setInstance replaces it.
    static std::shared_ptr<addonWatch> instance();
    static void setInstance(std::shared_ptr<addonWatch> watch);
    // Registers the addon under its module path: apply makes a service from the options, makes it
    // the process-wide one and keeps it in the application's addons map under `key` (or "watch").
    static void registerAddon();

    // The native library's watch functions; either may be missing.
    struct Native {
        std::function<bool()> watchIsSupported;
        std::function<void(const platform::Value& data)> watchSync;
    };
    Native native;

    // The table the watch gets: "eggs", "coins", "careCosts", "fileTransfer" and `timestamp`.
    platform::Value synchronizedData;
    // While true, changes are collected but not sent.
    bool delaySync = false;

    void init(const platform::Value& options) override;

    // Whether the native library reports a watch.
    bool isSupported() const;
    // Stores the value under the key (when a key is given), stamps `timestamp` with now plus the
    // delay and, unless delaySync is set, hands a copy of the whole table to the native library.
    // Nothing happens during a visit, without a watch or without the native sync function.
    // Returns whether the table was sent.
    bool sync(const std::string& key = "", const platform::Value& value = {}, double delaySeconds = 0);
};

}  // namespace addons
