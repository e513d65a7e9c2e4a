#pragma once
// The companion-watch service (APP.watch): one table of synchronised data that is handed whole to
// the native library's watch functions whenever a part of it changes. The watch shows the
// player's eggs, coins and charms from it. Without a watch behind the native library (a desktop
// has none paired; the simulator's stub plays one) the service does nothing, and nothing is sent while the player visits
// another player's house.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"
#include "game/data/actorMakers.h"
#include "game/data/serviceLinks.h"

namespace platform {
class DisplayObject;
}
namespace util {
class matLibrary;
}

namespace addons {

class addonWatch : public qvl1000::qvClassBase, public data::WatchLink {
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
        // Hands the watch the picture of an egg: its id and the PNG file's path.
        std::function<void(const std::string& eggId, const std::string& path)> watchSendImage;
    };
    Native native;
    // The hooks through a native library's watch operations, and its watch's requests to onRequest.
    void attach(const std::shared_ptr<util::matLibrary>& lib);

    // The table the watch gets: "eggs", "coins", "careCosts", "fileTransfer" and `timestamp`.
    platform::Value synchronizedData;
    // While true, changes are collected but not sent.
    bool delaySync = false;

    void init(const platform::Value& options) override;

    // Whether the native library reports a watch.
    bool isSupported() const override;
    // Stores the value under the key (when a key is given), stamps `timestamp` with now plus the
    // delay and, unless delaySync is set, hands a copy of the whole table to the native library.
    // Nothing happens during a visit, without a watch or without the native sync function.
    // Returns whether the table was sent.
    bool sync(const std::string& key = "", const platform::Value& value = {}, double delaySeconds = 0) override;

    // The egg's picture (the actor's body with what it wears) to the watch: written as
    // "<egg id>.png" in the temporary folder (the watch names the egg by the file when it has it)
    // and handed to the native library; the table's "fileTransfer" marks the egg true meanwhile.
    // Not during a visit, not without a watch or the native function, not for an id that is no
    // plain file name (the record-id characters: letters, digits, "!", "_" and "-"), and at most once per
    // `B.IMAGE_SAVE_MAX_SECONDS` per egg unless forced. Returns whether a picture went out.
    bool sendEggImage(const std::shared_ptr<data::EggPortrait>& actor, bool force = false);
    // By id only: no new picture, the egg's last one goes again (none made yet: nothing).
    bool sendEggImageById(const std::string& eggId, bool force = false);
    // The same for any picture of an egg.
    bool sendImage(const platform::DisplayObject& picture, const std::string& eggId, bool force = false);
    // Whether a picture of the egg would go out now (supported, not visiting, a plain id, and
    // forced or the last one old enough).
    bool wouldSend(const std::string& eggId, bool force) const;
    // What loading the service starts: the hooks through the application's native library (unless
    // set already), the egg events that rebuild "eggs" and, 100 ms later, "careCosts" sent with a
    // delay of 1 second.
    void load();
    ~addonWatch() override;
    static constexpr const char* kEggEvents[] = {"evtEggAdopted",        "evtMultiplayerEggAdopted", "evtItemUsed",
                                                 "evtEggGrowthAnimCompleted", "evtEggFeral",      "evtEggUnferal",
                                                 "evtEggSick",           "evtEggCured",              "evtEggAsleep",
                                                 "eggWakeupEvent",       "evtEggTickled"};
    // The prices of the quick care the watch offers: {food, mood, energy, clean} from the tuning
    // values APPLE_WATCH_QUICK_FIX_*_COST.
    static platform::Value careCosts();
    // Rebuilds "eggs" (the egg manager's records by egg id) and "coins" (the player's coins and
    // charms) in the table.
    void rebuildEggs();
    void rebuildCoins();
    // A request from the watch (outside input): "needsSync" sends every egg's last picture (forced)
    // and the whole table once; "basicCare" {id, attribute, cost} tops up one meter of one of the
    // player's eggs ("clean": all four zones to the step before the base step) for the careCosts
    // price, whatever cost it names, and only when the coins suffice, then sends the table 100 ms
    // later; "fileTransferComplete" {filename} marks the picture of an egg being sent as delivered
    // and sends "fileTransfer" with a delay of 1 second. False for a request that changed nothing.
    bool onRequest(const platform::Value& request);

    // Wall-clock seconds of the last picture sent per egg id, and its file.
    std::map<std::string, double> lastImageSent;
    std::map<std::string, std::string> lastImageFile;

private:
    std::vector<platform::ListenerId> listeners_;
    platform::TimerHandle costsTimer_, careTimer_;
    void markTransfer(const std::string& eggId);
};

}  // namespace addons
