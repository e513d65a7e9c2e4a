#pragma once
// The saved record of one adopted egg: its needs and their tick times, growth, status, sickness,
// request, clothes, report-card tallies and shared-egg ownership. The egg manager keeps the record
// in the session record's `eggs` map and the model in its `eggs` map; the record is the model's
// `data` (shared, never copied).
//
// Statuses: "created", "idle", "sleeping", "sick", "preFeral", "feral", "hatchable", "hatched",
// "dead", "buried". Stat values are points on the scales of the egg type's body (stattables);
// times are whole wall-clock seconds, 0 for a time not yet set, 2147483647 for one that never comes.
//
// A visual entry (`visuals`) is a list by position: 1 item id, 2 x and 3 y offset, 4 rotation,
// 5 scale, 6 stay mark (true: never returned to an inventory; false when the entry was worn),
// 7 online-world name of the player who put it on, 8 house type whose inventory it came from.
//
// A stored record is repaired as it loads: a field of the wrong kind (a number where a map
// stands, a text where a number stands) takes its default and a negative count becomes 0, each with
// a log line naming the field (never the record). An egg type without a body keeps its record and
// is loaded; what needs the body (stat catch-up, predictions, being watched) then does nothing.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "game/data/models/modelBase.h"
#include "platform/display/object.h"
#include "platform/core/timer.h"

namespace comps {
class zaririactor;
}

namespace data::models {

class modelEgg : public modelBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.data.models.modelEgg";
    static constexpr int64_t kVersion = 1010;
    static constexpr double kNever = 2147483647;
    static constexpr const char* kUpdateEvent = "evtAchUpdateEgg";
    static constexpr double kUpdateEventMs = 15000;

    static std::shared_ptr<modelEgg> create(const platform::Value& options = {}) {
        return make<modelEgg>(options);
    }
    const char* typeName() const override { return "modelEgg"; }

    // The class default record (shared: copy it before changing it).
    static const platform::Value& classDefault();
    // A deep copy of the class default (the egg manager starts new eggs from it).
    static platform::Value getCopyOfDefault();

    // Not saved.
    platform::Value bodydata;  // the egg type's body (shared, never changed here); nil without one
    platform::Value session;   // in-memory per-egg flags (extraCute, ...); not the record's `session`
    std::shared_ptr<comps::zaririactor> actor;  // the cached egg actor
    platform::TimerHandle updateEventTimer;
    bool multiplayerSave = false;  // a shared egg has changes the care scene must upload
    bool forceUpdate = false;      // the stats engine catches the egg up before letting it go

    modelEgg();

    // options (besides the base's new, ornew, _id, noSave, sources): default (a record used instead
    // of the class default, deep-copied), user_id, house_id, basket_id.
    void init(const platform::Value& options) override;

    // Attaches the body of the egg type; false (error logged: "modelEgg: no such eggtype exists: ")
    // without one. The tutorial body marks the record's session map `tutorial`.
    bool setBodyData(const platform::Value& body);
    bool hasBody() const { return bodydata.isTable(); }

    void onDataLoaded(const platform::Value& record) override;
    // `updated` becomes now, unless the egg is locked.
    void onSave() override;
    // Unwatches a loaded egg, takes it out of its house (or every house) and the manager's map.
    void onDelete() override;

    // Runs the version-1010 clothes shift once (the egg manager's fixPre1010Visuals).
    void fixModel();

    // Accessors; the fallbacks answer while the egg has no record or is not loaded.
    std::string getName() const;      // "JOHN DOE"
    std::string getEggtype() const;   // "normal"
    std::string getStatus() const;    // "" without a record
    // The personality with the greatest weight (some entry even when all are 0) and that weight.
    std::pair<std::string, double> getPersonality() const;  // {"normal", 0}
    // The personality with the greatest weight above 0; none when no weight is above 0.
    std::optional<std::string> getHighestPersonality() const;
    // The record's value under the key, or the fallback when it is absent or false; nil while not
    // loaded.
    platform::Value get(const std::string& key, const platform::Value& fallback = {}) const;

    // The egg actor (options get model = this egg). Without fresh the first call makes and caches
    // it; with fresh a new, uncached one. Null while not loaded.
    std::shared_ptr<comps::zaririactor> getActor(bool fresh = false, const platform::Value& options = {});
    // A new hidden image of the standard body named after the egg's id; null while not loaded.
    platform::DisplayObjectPtr getMugshot() const;

    bool hasVisual(const std::string& itemId) const;
    // Each visual entry without the stay mark that the current user (or nobody recorded) put on
    // goes back to the current house's inventory, one each; the entries stay on the egg.
    void putClothingBackToInv();
    // From the front, while the first entry lacks the stay mark: its item goes back to the current
    // house's inventory and the entry is removed. Without a current house nothing is removed (the
    // clothes would be lost).
    void removeAllClothing();
    // Logs when the clock stands before `updated`.
    void checkTimeline() const;

    // ---- Watching (the stats engine holds watched eggs) ----
    // False for an egg that is not loaded (error logged), hatched or dead. A "created" egg becomes
    // "idle". The user's eggs and the tutorial egg go to the stats engine.
    bool watch();
    void unwatch();
    // "evtAchUpdateEgg" {egg} now and every 15 s while the egg lives.
    void dispatchUpdateEvent();
    // The stats engine's current value for a watched egg, else the record's.
    platform::Value stat(const std::string& name) const;

    // ---- Growth ----
    // Points into the current stage; a stage filled for the first time stamps readyToGrowTime and
    // raises "evtEggGrowthStageCompleted" {eggid, stage}.
    void addToGrowth(double points);

    // ---- Catch-up and predictions (seconds; kNever for never) ----
    struct StatOptions {
        std::string stat;                 // food, mood, energy, jealousy, clean1 .. clean4
        std::optional<double> starttime;  // default: the family's update time
        double endtime = 0;
        bool updatedata = false;
    };
    // The stat's value after covering [start - decayrate (not before adoption), endtime] band by
    // band, and the growth earned; with updatedata both are stored. {current value, 0} for an
    // unknown stat or an egg without a body.
    std::pair<double, double> calculateStat(const StatOptions& options);
    // The step of a value in a family (the walk from the last step up); 1 when none is below.
    int getStepFromVal(const std::string& family, double value) const;
    double timeToValue(const std::string& stat, double target, std::optional<double> start = {}) const;
    double timeToStep(const std::string& stat, int step, std::optional<double> start = {}) const;
    double timeToRed(const std::string& stat, bool fromMax = false) const;
    double timeToEmpty(const std::string& stat) const;
    double timeToSleepEnergyVal(double target) const;
    double timeToEnergyGreen() const;
    double timeToEnergyMax() const;

    // ---- Status, requests and sickness (the parts the saved-game rules need) ----
    bool isSleeping() const { return getStatus() == "sleeping"; }
    bool isLocked() const;  // true also for an egg that is not loaded
    void unlock();
    // The request record while it has both a name and a kind; nil otherwise.
    platform::Value getActiveRequest() const;
    // lastTime now; name, kind, result, trigger and fulfilled cleared; expiry 0.
    void resetEggRequest();
    // Renames the sickness names of older versions ("Common Egg Cold" -> "cold", "Polkapox" ->
    // "polkapox", "Faking It" -> "fakingit") in the record (the egg's own without one); returns it.
    platform::Value validateSickness(const platform::Value& record = {});

    // ---- Report-card tables (the conversion of older records) ----
    static void initializeGradeTable(const platform::Value& table);
    void initializeNewGrades(const platform::Value& record);
    void convertLegacyGrades(const platform::Value& record);
    static void removeOldGradeData(const platform::Value& record);
    // grades[2] of a handed-over egg whose creator is someone else, else grades[1].
    platform::Value getLocalGradeTable() const;

protected:
    void onDestroy() override;

private:
    std::shared_ptr<modelEgg> self();
    platform::Value family(const std::string& name) const;
    double statValue(const std::string& name) const;
    double redMark(const platform::Value& fam) const;
    double lowestClean() const;
    // Stored values repaired to the kinds of the default; true when anything was wrong.
    bool repairRecord(const platform::Value& record);
    // ==== Egg rules: care effects, status, report card, shared eggs (modelEgg_*.cpp) ====
public:
    // -- Care effects and stat access --
    // Turns an item's effects into stat changes (an item object's `def` is used). False, with
    // nothing applied, for a hatch-time item given after the hatch moment.
    bool applyItem(const platform::Value& item, double multiplier = 1, bool floorAtZero = false, int zone = 0,
                   bool remove = false, bool silent = false);
    // "evtEggAttribute" {eggstat, delta}, then the stats engine's adjustPoints (dropped for an egg
    // it does not hold), then the user's share-required mark.
    void adjust(const std::string& stat, double delta, bool floorAtZero = false);
    // Value and step stored directly, for food, mood, energy and jealousy of an unwatched egg.
    void adjustUnwatched(const std::string& stat, double delta);
    void set(const std::string& stat, double value, bool direct = false);
    void resetStats();
    void tutorialResetGrowth();
    bool isSweet() const;
    bool isSweetByName(const std::string& name) const;
    double distToSweet(const std::string& name) const;
    bool isAnyStatRed() const;
    double getMinClean() const;
    // The tint by food, mood and energy; returns the colour set (r, g, b).
    std::array<double, 3> applyAttributeColors(const platform::DisplayObjectPtr& object) const;
    void incrementFood(const std::string& id);
    void incrementBook(const std::string& id);
    void incrementGame(const std::string& id);
    // {book, food, game}: the id with the highest count of each (nil for an empty map).
    platform::Value getFavorites() const;
    std::string getLike() const;
    std::string getDislike() const;
    void addPastName(const std::string& name);
    platform::Value getPastNames() const;
    bool isSickOfFood(const std::string& foodId) const;
    // Seconds until the current stage's growth is reached; 0 when it already is.
    double timeToNextGrowthStage() const;

    // -- Status, requests and sickness --
    // Nothing without a record. A new status is saved at once (forced); "eggStatus" {egg, status}
    // follows 1 ms later unless silent, also when the status did not change.
    void setStatus(const std::string& status, bool silent = false, std::optional<double> time = {});
    void idle(std::optional<double> time = {});
    void hatchable();
    void sleep();
    void setSickness(const std::string& id);
    void removeSickness(const std::string& medicineId = "");
    platform::Value getSicknessCure() const;
    void goPreFeral();
    void goFeral();
    void goUnferal();
    void setSeenFeral();
    double getFeralChance() const;
    void die();
    bool isDead() const;
    void lock();
    bool canMakeRequests() const;
    void makeJealousRequest(double amount, const platform::Value& sibling, const platform::Value& name,
                            const platform::Value& kind);
    bool isThrowingTantrum() const;
    platform::Value getActiveTantrum() const;
    bool isInTimeout() const;
    platform::TimerHandle dieTimer;  // the unwatch 1 ms after death

    // -- Report card and hatch reward --
    void tallyGrades(bool force = false);
    // One checkpoint on grades[card] (1 or 2) as a tally takes it, whatever the tutorial and the
    // cooldown (the developer's debug creature).
    void takeCheckpointOn(int card);
    void incrementCount(const std::string& name);
    double getCount(const std::string& name) const;
    platform::Value getNewScores();
    std::string getNewOverallGrade();
    // {entry = this player's score entry, reward = the hatch reward}
    platform::Value getFinalScores();
    platform::Value getHatchReward(const std::string& grade) const;
    void setMaxScores();
    void initializeMultiplayerGrades();

    // -- Shared eggs --
    bool isCurrentOwner() const;
    // False (error logged) without an activity id or with an extra that is neither nil nor a list.
    bool addToActivityFeed(const platform::Value& activityId, const platform::Value& extra = {});
    bool isShiny() const;
    void removeUnownedClothes();
    // A shared-egg record from a peer, checked before use: a copy holding only the fields of a
    // shared egg that have the right kind; feed entries of unknown activity ids, missing fields or
    // beyond kMaxFeed are dropped, each with a log line. Nil for a record that is not a map or
    // whose ids are malformed.
    static platform::Value validatePeerRecord(const platform::Value& record);
    // Whether a status is one an egg can have (a peer's record may carry anything).
    static bool isKnownStatus(std::string_view status);
    // A peer's egg the game can make: a playable type with a body, a known status and a name of
    // text within maxEggNameLength bytes; each refusal logged with `who`.
    static bool isMakeablePeerEgg(const platform::Value& egg, const char* who);
    static constexpr size_t kMaxFeed = 33;
    static constexpr size_t kMaxOwners = 2;
    // The last id of the online world's activity feed ids.
    static constexpr int kMaxActivityId = 20;
    // ==== end of egg rules ====
};


}  // namespace data::models
