#pragma once
// The egg request engine (`addonEggPrefs`): its apply installs the engine on the egg manager (the
// manager keeps it as `eggPrefs`); the manager's frame check calls updateCheckRequests after the
// first-run tutorial in the care scene and the nursery, and expirePreference when an egg leaves the
// live eggs with a request.
//
// - Choice (addonEggPrefs_choice.cpp): when an egg asks, and from which weight table; at most one
//   new request per check. Triggered and chained requests come from the tuning data
//   (`TriggeredRequests`, `ChainedRequests`).
// - Choosers (addonEggPrefs_choosers.cpp): the item, book, clothing, microgame, minigame or dare of
//   a taken option, weighted by the item data, the egg's likes and personality, what the player
//   owns and can afford, and the day's weather and time (`DynamicWeights`).
// - Lifecycle (addonEggPrefs.cpp): activation, expiry, dismissal and fulfilment with their costs
//   and rewards, one platform timer per egg (request, tantrum or time-out) rebuilt from the stored
//   wall-clock expiries, pausing, food likes and the developer operations.
// - Jealousy (addonEggPrefs_jealousy.cpp): siblings of a served egg grow jealous, jealous requests,
//   tantrums and time-outs.
//
// Requests live in the egg record's `request` {lastTime, expiry, count, name, kind, trigger,
// result, fulfilled, noTriggers}; a request is pending while it has both a name and a kind.
// Tuning comes from `B` (eggprefTuning gives the shipped value of a key B lacks). Tracking,
// `lastRequest`, `lastRequestTime`, the timers and `paused` live in memory only.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"
#include "game/data/models/modelOwner.h"

namespace data::models {
class modelEgg;
class modelOwner;
class modelUser;
}

namespace addons {

using EggPtr = std::shared_ptr<data::models::modelEgg>;

// The shipped value of a tuning key the engine reads (EGGPREF_*, MINIGAME_ENABLED_*, GESTURE_*,
// MP_ACTIVITY_*); nil for a key it does not know. assets/data/balancing.json holds the same.
platform::Value eggprefTuning(const std::string& key);
// B's value of the key when it is a finite number, else the shipped one (0 without one).
double eggprefNumber(const std::string& key);
// B's value of the key as it stands (a text, a table, a flag), else the shipped one.
platform::Value eggprefValue(const std::string& key);

class addonEggPrefs : public qvl1000::qvClassBase, public data::models::RequestEngine {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.addons.addonEggPrefs";
    static constexpr const char* kExpiredEvent = "evtEggPrefExpired";
    static constexpr const char* kActivatedEvent = "evtEggPrefActivated";
    static constexpr const char* kDismissedEvent = "evtEggPrefDismissed";
    static constexpr const char* kFulfilledEvent = "evtEggPrefFulfilled";
    static constexpr const char* kFulfilRequestEvent = "evtEggRequestFulfilled";
    static constexpr double kInstallTimersMs = 100;

    static std::shared_ptr<addonEggPrefs> create(const platform::Value& options = {}) {
        return make<addonEggPrefs>(options);
    }
    const char* typeName() const override { return "addonEggPrefs"; }

    // Installs the engine on the manager (manager.eggPrefs), listens to "evtEggRequestFulfilled"
    // and rebuilds the timers 100 ms later; returns it.
    static std::shared_ptr<addonEggPrefs> apply(const std::shared_ptr<data::models::modelOwner>& manager);

    using Chooser = platform::Value (addonEggPrefs::*)(const EggPtr&, const platform::Value&, const platform::Value&);
    struct WeightOption {
        std::string name;
        platform::Value weight;  // a number, or the name of a tuning key
        Chooser chooser;
    };
    struct TantrumOption {
        std::string name;
        std::string weightKey;
        bool (addonEggPrefs::*valid)(const EggPtr&);
        platform::Value (addonEggPrefs::*setup)(const EggPtr&);
    };
    struct Tracking {
        std::set<std::string> books;
        uint32_t clothing = 0;
    };

    // ---- State ----
    std::map<std::string, std::vector<WeightOption>> eggPrefWeightTables;
    std::vector<TantrumOption> tantrumWeightTables;
    std::map<std::string, Tracking> requests;            // egg id -> what it asked for this run
    platform::Value lastRequest;                          // {kind, name, eggid, timestamp} or nil
    std::optional<double> lastRequestTime;                // the last activation
    std::map<std::string, platform::TimerHandle> timers;  // egg id -> its one timer (`eggPrefTimers`)
    bool paused = false;

    void init(const platform::Value& options) override;

    // ---- Choice ----
    void updateCheckRequests();
    // The manager's calls.
    void checkRequests() override { updateCheckRequests(); }
    void expireRequest(const EggPtr& egg) override { expirePreference(egg); }
    void stop() override { destroy(); }
    // {index, time, kind, name} or nil.
    platform::Value checkForTriggeredRequest(const EggPtr& egg);
    // A RequestChoice {item, category, trigger} or nil.
    platform::Value getEggRequest(const EggPtr& egg, const platform::Value& meters, const std::string& table);
    struct MeterList {
        platform::Value list;  // MeterEntry {stat, value, percent, sweet}, ascending percent
        bool anyRed = false;
        bool anyNotSweet = false;
    };
    MeterList prefSortStats(const EggPtr& egg) const;
    static void prefInsertStatSorted(const platform::Value& list, const std::string& stat, double value,
                                     double percent, bool sweet);
    platform::Value getJealousRequest(const EggPtr& egg, const platform::Value& = {}, const platform::Value& = {});
    int getNumActiveEggs() const;
    void setupTrackingTable(const EggPtr& egg);
    void trackRequest(const EggPtr& egg);

    // ---- Choosers ----
    platform::Value buildDynamicWeights(const EggPtr& egg) const;
    static std::string getTimeOfDay(std::optional<double> seconds = {});
    static std::pair<std::string, std::string> getWeather();
    platform::Value getItemForMeters(const EggPtr& egg, const platform::Value& adjust, const platform::Value& meters,
                                     bool ownedFirst, const std::string& kindOverride = "");
    platform::Value getOwnedItemForMeters(const EggPtr& egg, const platform::Value& adjust, const platform::Value& meters);
    platform::Value getAnyItemForMeters(const EggPtr& egg, const platform::Value& adjust, const platform::Value& meters);
    platform::Value getBook(const EggPtr& egg, const platform::Value& adjust, const platform::Value& meters);
    platform::Value getClothing(const EggPtr& egg, const platform::Value& adjust, const platform::Value& meters);
    platform::Value getMinigameOption(const EggPtr& egg, const platform::Value& adjust, const platform::Value& meters);
    double getStaticWeightAdjustment(const EggPtr& egg, const platform::Value& def) const;
    bool doesUserOwnItem(const std::string& id) const;
    platform::Value getMicrogame(const EggPtr& egg);
    platform::Value getMinigame(const EggPtr& egg, const platform::Value& adjust);
    platform::Value getRiskyRequest(const EggPtr& egg, const platform::Value& adjust);
    // The personality with the highest value above 0 in the item's `person` map; none without.
    static std::optional<std::pair<std::string, double>> getItemPersonality(const platform::Value& def);

    // ---- Lifecycle ----
    void activatePreference(const EggPtr& egg, const platform::Value& choice, std::optional<double> time = {});
    void expirePreference(const EggPtr& egg, double time = 0, bool dismissed = false);
    void fulfillPreference(const platform::Value& event);
    void createPreferencesTimers();
    void cancelPreferencesTimers();
    void pauseRequests();
    void resumeRequests();
    // {like, indifferent, dislike}: sets (maps of category -> true) of the thirteen food categories.
    static platform::Value generateRandomPreferences();
    void forceRequestNow();
    void forceRiskyRequestNow();
    void forceJealousRequestNow();
    void debugTimerDiagnostics(const EggPtr& egg, const std::string& what) const;

    // ---- Jealousy, tantrums and time-outs ----
    void updateEggJealousy(const EggPtr& served, const std::string& itemId = "", const std::string& itemKind = "");
    bool selectTantrum(const EggPtr& egg);
    void activateTantrum(const EggPtr& egg);
    void expireTantrum(const EggPtr& egg, bool inTimeout = false);
    void activateTimeout(const EggPtr& egg);
    void expireTimeout(const EggPtr& egg);
    bool validateStealClothes(const EggPtr& egg);
    bool validateStealClutter(const EggPtr& egg);
    bool validateBrawl(const EggPtr& egg);
    bool validateFeral(const EggPtr& egg);
    platform::Value setupStealClothesTantrum(const EggPtr& egg);
    platform::Value setupStealClutterTantrum(const EggPtr& egg);
    platform::Value setupBrawlTantrum(const EggPtr& egg);
    platform::Value setupFeralTantrum(const EggPtr& egg);

    // The manager the engine is installed on (null once it is gone).
    std::shared_ptr<data::models::modelOwner> manager() const { return manager_.lock(); }

protected:
    void teardown() override;

private:
    std::shared_ptr<data::models::modelUser> user() const;
    platform::Value userRequests() const;  // the user record's `requests`, made when missing
    bool tutorialDone() const;
    void cancelTimer(const std::string& eggId);
    // Starts the egg's one timer; fn runs with the egg when it fires (its entry already removed).
    void startTimer(const EggPtr& egg, double seconds, void (*fn)(addonEggPrefs&, const EggPtr&));
    void sendAnalytics(const EggPtr& egg, const platform::Value& request, const char* result) const;
    std::vector<EggPtr> eligibleSiblings(const EggPtr& egg) const;
    void buildTables();
    std::weak_ptr<data::models::modelOwner> manager_;
    platform::ListenerId fulfilListener_ = 0;
    platform::TimerHandle installTimer_;
};

}  // namespace addons
