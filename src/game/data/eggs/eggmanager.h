#pragma once
// The egg manager (`APP.manager`): owner of the saved game for the whole run.
//
// It is the saved models' owner (modelOwner). It holds the session file "session.dat" (a qvSessionManager) whose one record, the session record,
// holds every saved record of the game, and the live models built over those records. The models'
// records are the very maps inside the session record (shared, never copied), so writing the
// session record writes every model.
//
// Session record: version (1000), deviceid, user, houses (house id -> house record), eggs (egg id ->
// egg record; only grows), store, hatched and died (egg id -> record of an egg that left the
// nursery), and the local settings as further top-level keys ("music", "sfx", "runs", ...), read and
// written with getLSItem / setLSItem. A stored record of the wrong shape (a number where a map
// stands, a negative count) is repaired as it opens, with a log line naming the key; the records
// of the models are repaired by the models themselves.
//
// Loading (loadLocalSession) opens the file once, reports a damaged file ("ZaririSpecial") or a
// damaged shadow file ("DataRollback"), and creates or loads the user with its houses and eggs and
// the store. A record that cannot become a model (an unknown egg type, a house whose record is
// damaged) never stops the load and is never dropped from the session record.
//
// Log lines name records by their ids only: a user or session record holds the player's ids.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>
#include <string_view>
#include <utility>

#include "game/data/models/modelOwner.h"
#include "platform/core/runtime.h"
#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"
#include "framework/qvl1100/qvKeySet.h"

namespace qvl1100 {
class qvSessionManager;
}

namespace data::models {
class modelBase;
class modelEgg;
class modelHouse;
class modelStore;
class modelUser;
}  // namespace data::models

namespace data {

class eggmanager : public qvl1000::qvClassBase, public models::modelOwner {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.data.eggmanager";
    static constexpr const char* kFilename = "session.dat";
    static constexpr const char* kSpecialEvent = "ZaririSpecial";
    static constexpr const char* kRollbackEvent = "DataRollback";
    static constexpr int kMaxRuns = 500;
    static constexpr size_t kDeviceIdLength = 32;

    static std::shared_ptr<eggmanager> create(const platform::Value& options = {}) {
        return make<eggmanager>(options);
    }
    const char* typeName() const override { return "eggmanager"; }

    // Installs the egg-request engine on a manager as it starts (the egg-prefs add-on's apply).
    // The application sets it before it makes its manager; unset, a manager starts without one.
    using RequestEngineInstaller = std::function<void(const std::shared_ptr<eggmanager>&)>;
    static RequestEngineInstaller& requestEngineInstaller();

    // (id of the model concerned, the model, error): a failure shows as a missing model.
    using Callback = std::function<void(const platform::Value& id, const std::shared_ptr<models::modelBase>& model,
                                        const platform::Value& error)>;
    struct SessionCallbacks {
        std::function<void()> usercallback;   // the user is loaded (or created)
        std::function<void()> storecallback;  // then the store
    };

    // The default session record (a new map each call).
    static platform::Value defaultSessionRecord();
    // Keys of the record itself; every other top-level key is a local setting.
    static bool isReservedKey(std::string_view key);
    // Whether a documents file is one of the per-model files clearUserData removes: "egg", "user"
    // or "house", an id, then ".pzd" or its shadow ".pzdtmp" (or an unfinished ".pzdtmp.new").
    static bool isModelFileName(std::string_view name);
    // Letters and digits from the system's random source (never the game's generator, which
    // repeats its sequence in every run).
    static std::string systemRandomId(size_t length);

    std::string filename = kFilename;
    platform::Value defaultsession;
    std::shared_ptr<qvl1100::qvSessionManager> d;  // the open session file; null before the first load
    std::optional<qvl1100::qvKeySet> enckey;        // the key set of the session file, for the run
    std::map<std::string, std::shared_ptr<models::modelUser>> users;
    std::map<std::string, std::shared_ptr<models::modelStore>> stores;
    std::shared_ptr<models::modelStore> currentstore;
    // Newest modification time of the session file and its shadow just before opening (whole
    // seconds), or the moment of opening when neither existed: the time the player was away.
    double lastupdatetime = 0;
    // Dead eggs that may be brought back {instanceid, eggmodel}; run-time only.
    platform::Value revivableEggs;

    // The application's session table (`APP.session`: user, store, visiting, ...): the models'
    // appSession() unless another table is handed over.
    platform::Value appsession;
    // A new random id of 32 characters for the installation (the application's generateRandomID).
    // The default draws from the system's random source: the game's own generator starts from the
    // same state in every run, so ids drawn from it would repeat across installations.
    std::function<std::string()> generateRandomID;
    // Analytics (`APP:AT`); nothing is sent without it.
    std::function<void(const std::string& name, const platform::Value& fields)> analytics;

    void init(const platform::Value& options) override;

    // The session record, or nil before the session is open.
    platform::Value session() const;
    bool isOpen() const { return session().isTable(); }

    // ---- Local settings ----
    // The stored value; the fallback when the key is absent or holds false, or no session is open.
    platform::Value getLSItem(const std::string& key, const platform::Value& fallback = {}) const;
    // Stores the value (nil removes the key); nothing before the session is open. Never writes the
    // file by itself. The record's own keys (user, houses, ...) are refused.
    void setLSItem(const std::string& key, const platform::Value& value) override;

    // ---- Lookups ----
    const std::map<std::string, std::shared_ptr<models::modelHouse>>& getHouses() const { return houses; }
    std::shared_ptr<models::modelHouse> getHouseByType(const std::string& type) const;
    // The record in `hatched` whose _id is the id; nil when none.
    platform::Value getHatchedEggData(const std::string& id) const;

    // ---- Loading and creating ----
    void loadLocalSession(const SessionCallbacks& callbacks = {});
    // Callback (id of the house loaded last or nil, user).
    std::shared_ptr<models::modelUser> createUser(const platform::Value& options, const Callback& callback);
    std::shared_ptr<models::modelUser> loadUser(const platform::Value& record, const Callback& callback);
    void loadUserHouses(const std::shared_ptr<models::modelUser>& user, const Callback& callback);
    // options {userid}; callback (house id, house).
    std::shared_ptr<models::modelHouse> createHouse(const platform::Value& options, const Callback& callback);
    // args {id, data}; callback (id, house or null).
    std::shared_ptr<models::modelHouse> loadHouse(const platform::Value& args, const Callback& callback, bool last);
    // options {userid}; callback (store id, store).
    std::shared_ptr<models::modelStore> createStore(const platform::Value& options, const Callback& callback);
    std::shared_ptr<models::modelStore> loadStore(const platform::Value& record, const Callback& callback);
    // options: eggtype, perst, bodyTextureId, currentOwner, isMultiplayer, MultiplayerCreator,
    // lastMultiplayerTransfer, eggStatus, ownerList, MultiEggFeed, MultiplayerId, basePref,
    // personality, name, userid, houseid, basketid, multiplayerInvite, temporary.
    // Callback (the record's _id, egg).
    void createEgg(const platform::Value& options, const Callback& callback);
    // args {id, data, temporary}; callback (id, egg) or (nil, null).
    void loadEgg(const platform::Value& args, const Callback& callback = {});
    void unloadEgg(const std::string& id);
    void scanForReleasedCreatures(const std::function<void()>& callback = {});
    // The reset after a damaged file: a new user that keeps the coins, charms and owned products.
    void clearUserData(const std::function<void()>& callback = {});
    // Counts a start of the game (at most 500).
    void updateRun();

    // ---- Encyclopaedia ----
    // egg: an egg model, or a view {_id, data, bodydata}. An egg is listed once.
    void addHatchedEggToEncyclopedia(const platform::Value& egg);

    // ---- Saving ----
    // Runs every model's save hook, then writes the session record.
    void saveAll(bool force = false);
    // Writes the session record; options {filename, nocrypt} write once under another name or as
    // plain JSON. Nothing before the session is open.
    void saveLocalSession(const platform::Value& options = {});
    // Asks for one write of the session record at the end of this frame, however many are asked for
    // in it; nothing while a visit runs (the maps hold the visited player's records).
    void requestSessionWrite() override;
    // The close of every frame: every model marked changed is saved, and the session record is
    // written once when anything asked for it. The debug build then reports, as an ERROR line, a
    // record that changed in the frame and is not what was written.
    void saveChanges();
    // Blocks until the session writes handed to the save writer are on disk (suspend, exit).
    void waitForSaves();
    // With it set before the session opens, the session file is written off the frame thread.
    bool backgroundSaves = false;
    // At exit: the last save (in the shadow file) is read back and, being valid, becomes the
    // session file itself, so a clean exit leaves "session.dat" in place.
    void settleSessionFile();

    // ---- modelOwner: what the models reach through the manager ----
    // The application's session user, else the current user.
    std::shared_ptr<models::modelUser> sessionUser() const override;
    bool isVisiting() const override;
    void AT(const std::string& name, const platform::Value& fields) override;
    // The session record's map named by the reason ("hatched", "died") receives the egg's record,
    // and its active request ends.
    void addEggToInactiveList(const std::shared_ptr<models::modelEgg>& egg, const std::string& reason) override;
    void setNewHousePurchased() override {
        if (newHousePurchased) newHousePurchased();
    }
    // The application's flag that a house became the player's.
    std::function<void()> newHousePurchased;

    // The frame, system and view-opened checks; the listeners of init call them.
    virtual void update(const platform::Value& event);
    virtual void system(const platform::Value& event);
    virtual void tallyGrades(const platform::Value& event);

protected:
    void teardown() override;

private:
    // The user's house list and egg list (fresh lists in place of damaged ones).
    platform::Value userList(const std::shared_ptr<models::modelUser>& user, const char* key) const;
    // A map of the session record, repaired when it is missing or no map.
    platform::Value sessionMap(const char* key) const;
    // Repairs the top level of a freshly opened session record; logs what it mends.
    void repairSession(const platform::Value& record) const;
    // A new model id that names no record of that session map.
    std::string freshId(const char* mapKey) const;
    void deleteModelFiles() const;

    platform::ListenerId frameListener_ = 0;
    bool writeRequested_ = false;  // a session write asked for at the end of this frame
    std::string closerName() const;
    void addCloser();
#ifndef NDEBUG
    void checkSaved();
    void noteClocks();
    // Each egg's running clocks as last written: (the egg's record, the field, its value).
    std::vector<std::tuple<platform::Value, const char*, platform::Value>> writtenClocks_;
    std::string written_;   // the record's text as last written
    std::string reported_;  // the record's text last reported unsaved (reported once)
#endif
    platform::ListenerId viewListener_ = 0;
    platform::ListenerId tallySystemListener_ = 0;
    platform::ListenerId systemListener_ = 0;

    // ==== Saving around a visit, frame and resume checks, statistics ====
    // (eggmanager_saving.cpp, eggmanager_checks.cpp, eggmanager_stats.cpp)
public:
    // Visit of another player's house: the checked visit result's snapshot becomes unsaved
    // models that take the place of the player's own (kept in APP.session.home) until
    // leaveVisitMode; every save puts the player's own back for its length.
    void enterVisitMode(const platform::Value& result);
    void leaveVisitMode();

    // Frame and resume checks of the player's own eggs (none while a visit runs), notices, watch.
    void checkEggSickness();
    void scheduleNotifications();
    void syncEggsWithWatch() override;
    platform::Value watchEggs() const override;
    void fixEggModels();
    bool checkForHauntingWindow();
    // The watch record of one egg (now in wall-clock seconds).
    platform::Value watchRecord(const models::modelEgg& egg, double now) const;

    // What the checks ask of an egg's own status, sickness and report-card rules. Tests and the
    // egg model's rules replace them; the defaults are in eggmanager_eggrules.cpp.
    struct EggRules {
        std::function<void(models::modelEgg&)> goFeral, goPreFeral, die, tallyGrades;
        std::function<double(const models::modelEgg&)> feralChance;
        std::function<void(models::modelEgg&, const std::string&)> setSickness;
        std::function<void(models::modelEgg&)> removeSickness;
        std::function<bool(const models::modelEgg&)> isCurrentOwner;
    };
    EggRules eggRules = defaultEggRules();
    static EggRules defaultEggRules();
    // The current view's name and the egg it shows; by default the application's (APP).
    std::function<std::string()> currentViewName;
    std::function<std::shared_ptr<models::modelEgg>()> currentViewEgg;

    // Encyclopaedia, revive list and statistics.
    void critterReleased(const std::string& eggId);
    // The same for a creature record that no yard can hold: an encyclopaedia entry is made when
    // the egg has none, and the record is kept in it (`critter`) so it can come back later.
    void critterReleased(const std::string& eggId, const platform::Value& record);
    void addDeadEggToReviveList(const std::shared_ptr<models::modelEgg>& egg);
    bool removeBuriedEggFromReviveList(const std::string& eggId);
    platform::Value compileProfileStatistics() const;
    void updateCostumedEggList();
    std::shared_ptr<models::modelEgg> getLongestServingEgg() const;
    int numHealthyEggs() const;
    bool hasFeralMultiplayerEggs() const;
    // The name of the highest weight of a `person` map ("normal" when none is above 0).
    static std::string dominantPersonality(const platform::Value& person);

private:
    // Puts the home player's lists and maps (home) or the visited player's (visiting) in place.
    void putVisitListsInPlace(bool home);
    // For a save or a check during a visit: the player's own lists and maps go in place, and the
    // answer holds what was shown (nil outside a visit) for putShownBack to restore exactly.
    platform::Value putHomeInPlaceForVisit();
    void putShownBack(const platform::Value& shown);
    std::string viewName() const;
};

}  // namespace data
