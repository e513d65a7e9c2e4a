/*
 * Owns the running game's models (users, eggs, houses, stores) and the session record that their
 * records are saved in. init sets up the default record, the id generator, the listeners and the
 * models' owner, so it must come first; loadLocalSession then opens and repairs the record, and
 * makes or loads the user with its eggs and houses, followed by the store. Changed models are
 * marked dirty and settings request a write, and saveChanges acts on both at the end of the frame.
 * teardown waits for pending writes before it takes the registrations back.
 */
#include "game/data/eggs/eggmanager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelStore.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/statengine.h"
#include "game/data/stats/stattables.h"
#include "game/util/numbers.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/value/json.h"
#include "framework/qvl1000/utils/qvMath.h"
#include "framework/qvl1100/qvSessionManager.h"
#include "framework/qvl1100/utils/qvUTable.h"
#include "game/util/require.h"

namespace data {

using models::modelBase;
using models::modelEgg;
using models::modelHouse;
using models::modelStore;
using models::modelUser;
using platform::arr;
using platform::Table;
using platform::tbl;
using platform::Value;

namespace {

// setLSItem refuses these keys. A new top-level key that holds game records belongs in this list,
// and in kRecordMaps as well when it is a map that must exist after loading.
constexpr const char* kReserved[] = {"version", "user", "houses", "eggs", "store", "hatched", "died"};
constexpr const char* kRecordMaps[] = {"houses", "eggs", "hatched", "died"};

using util::finite;

// A model id of a list or map key as text: ids are texts; a number (a hand-edited file) counts as
// its text. Empty for anything else.
std::string idText(const Value& v) {
    if (v.isString()) return v.str();
    if (finite(v)) return v.toString();
    return {};
}

// A wallet amount as a whole number, never below 0.
double wholeAmount(const Value& v) {
    double d = v.toNumber(0);
    if (!std::isfinite(d) || d < 0) return 0;
    return std::floor(d);
}

// The newest modification time of the files (whole seconds); negative when none exists.
double newestModification(const std::vector<std::string>& names) {
    // -1 stands for no file at all, which a real time cannot be mistaken for. loadLocalSession
    // then takes the current time, so a first start counts no time away.
    double newest = -1;
    for (const auto& n : names) {
        std::string path = platform::pathFor(n, platform::Folder::Documents);
        platform::DirEntry e;
        if (!path.empty() && platform::statPath(path, e) && e.kind == platform::EntryKind::File)
            newest = std::max(newest, std::floor(e.mtime));
    }
    return newest;
}

bool fileThere(const std::string& name) {
    std::string path = platform::pathFor(name, platform::Folder::Documents);
    return !path.empty() && platform::fileExists(path);
}

// Step `k` (from 1) of a meter: the `val` of that entry of its steps, 0 when there is none.
double stepVal(const Value& meter, double k) {
    Value step = meter["steps"].get(Value(k));
    return step["val"].toNumber(0);
}

// The highest step number whose val is at least the value; 1 when none is.
int stepOf(const Value& meter, double value) {
    // The walk does not stop at the first match, so the last step that still reaches the value
    // wins. With vals 100, 60, 30 and a value of 50, steps 1 and 2 qualify and the result is 2. A
    // step without a `val` counts as minus infinity and cannot qualify for a finite value.
    Value steps = meter["steps"];
    int best = 1;
    size_t n = steps.isTable() ? steps.length() : 0;
    for (size_t k = 1; k <= n; ++k)
        if (steps[static_cast<int>(k)]["val"].toNumber(-INFINITY) >= value) best = static_cast<int>(k);
    return best;
}

// The meter's startval when it has one, else the fallback.
double startOr(const Value& meter, double fallback) {
    Value s = meter["startval"];
    return finite(s) ? s.toNumber() : fallback;
}

}  // namespace

// ---- Class ----

Value eggmanager::defaultSessionRecord() {
    // The record has no `user` and no `store` on purpose of its readers: their absence is what
    // makes loadLocalSession create both.
    return tbl({
        {"version", 1000},
        {"houses", tbl()},
        {"eggs", tbl()},
        {"hatched", tbl()},
        {"died", tbl()},
        {"music", 1},
        {"sfx", 1},
        {"runs", 0},
        {"reviewed", false},
        {"rewarded", false},
        {"liked", false},
        {"likeReward", false},
    });
}

bool eggmanager::isReservedKey(std::string_view key) {
    return std::any_of(std::begin(kReserved), std::end(kReserved), [&](const char* k) { return key == k; });
}

std::string eggmanager::systemRandomId(size_t length) {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Draws from the system's source and not from the game's generator, which starts in the same
    // state in every run and would hand out the same ids again.
    std::random_device rd;
    // sizeof counts the closing zero byte: 62 characters give 63, and the last valid index is 61.
    // Both ends of the distribution are included, hence the 2.
    std::uniform_int_distribution<size_t> pick(0, sizeof(alphabet) - 2);
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) out += alphabet[pick(rd)];
    return out;
}

bool eggmanager::isModelFileName(std::string_view name) {
    // Takes the name apart as prefix, id and suffix, and each part must be present. "egg.pzd"
    // fails because nothing is left for the id, and "eggs.json" because no suffix fits.
    // deleteModelFiles removes whatever passes here, so loosening a test widens what a reset
    // deletes.
    std::string_view rest;
    for (std::string_view prefix : {"egg", "user", "house"})
        if (name.substr(0, prefix.size()) == prefix) {
            rest = name.substr(prefix.size());
            break;
        }
    if (rest.empty()) return false;
    std::string_view id;
    for (std::string_view suffix : {".pzdtmp.new", ".pzdtmp", ".pzd"})
        if (rest.size() > suffix.size() && rest.substr(rest.size() - suffix.size()) == suffix) {
            id = rest.substr(0, rest.size() - suffix.size());
            break;
        }
    if (id.empty()) return false;
    // Model ids are made of the random-id characters (a house id adds its type's letters).
    std::string_view alphabet = qvl1000::qvMath::RID_ALPHABET;
    return std::all_of(id.begin(), id.end(), [&](char c) { return alphabet.find(c) != std::string_view::npos; });
}

eggmanager::RequestEngineInstaller& eggmanager::requestEngineInstaller() {
    // The installer outlives any one manager. It has to be set before init runs, which calls it
    // once with the new manager and skips it when it is empty.
    static RequestEngineInstaller install;
    return install;
}

void eggmanager::init(const Value& options) {
    qvClassBase::init(options);
    Log::debug("EggManager started.");
    users.clear();
    eggs.clear();
    houses.clear();
    stores.clear();
    revivableEggs = arr();
    defaultsession = defaultSessionRecord();
    // An app session that was set beforehand is kept; otherwise the shared one of the models is
    // used.
    if (!appsession.isTable()) appsession = models::appSession();
    generateRandomID = [] { return systemRandomId(kDeviceIdLength); };

    // The listeners hold the manager weakly. A strong pointer in them would keep it alive for as
    // long as the engine holds the listener.
    std::weak_ptr<eggmanager> weak = std::static_pointer_cast<eggmanager>(shared_from_this());
    frameListener_ = platform::engine().frames.addListener([weak](const Value& e) -> Value {
        if (auto m = weak.lock()) m->update(e);
        return {};
    });
    addCloser();
    auto& events = platform::runtime();
    viewListener_ = events.addEventListener("evtViewOpened", [weak](const Value& e) -> Value {
        if (auto m = weak.lock()) m->tallyGrades(e);
        return {};
    });
    tallySystemListener_ = events.addEventListener("system", [weak](const Value& e) -> Value {
        if (auto m = weak.lock()) m->tallyGrades(e);
        return {};
    });
    systemListener_ = events.addEventListener("system", [weak](const Value& e) -> Value {
        if (auto m = weak.lock()) m->system(e);
        return {};
    });
    auto self = weak.lock();
    // The owner is set before the installer runs, so a request engine that looks for the models'
    // owner while being installed finds this manager.
    models::setOwner(self);
    if (auto& install = requestEngineInstaller()) install(self);
}

void eggmanager::teardown() {
    // Pending writes end first, while everything they may depend on is still in place.
    waitForSaves();
    if (frameListener_) platform::engine().frames.removeListener(frameListener_);
    auto& events = platform::runtime();
    for (platform::ListenerId id : {viewListener_, tallySystemListener_, systemListener_})
        if (id) events.removeEventListener(id);
    // Zero marks a listener as gone, so running teardown a second time removes nothing twice.
    frameListener_ = viewListener_ = tallySystemListener_ = systemListener_ = 0;
    platform::engine().removeFrameCloser(closerName());
    if (auto engine = data::stats::eggtimer()) {
        engine->destroy();
        data::stats::setEggtimer(nullptr);
    }
    if (requestEngine) requestEngine->stop();
    // The owner is cleared only while it is still this manager; one created later may already have
    // taken the place.
    if (models::owner().get() == this) models::setOwner(nullptr);
}

// ---- Session record and local settings ----

Value eggmanager::session() const {
    // Nil means that no record is open, before loading or after a failed one. The other methods
    // test for it instead of looking at `d` themselves.
    if (!d || !d->data.isTable()) return {};
    return d->data;
}

Value eggmanager::sessionMap(const char* key) const {
    Value rec = session();
    // Without a record the caller gets a loose map, so it can write without a check, but nothing
    // put there is saved. With a record a missing map is created inside it and stays.
    if (!rec.isTable()) return tbl();
    if (!rec[key].isTable()) rec.set(key, tbl());
    return rec[key];
}

Value eggmanager::getLSItem(const std::string& key, const Value& fallback) const {
    Value rec = session();
    if (!rec.isTable()) return fallback;
    Value v = rec[key.c_str()];
    // A stored false reads like a setting that was never made, so the fallback is returned for it.
    // A stored 0 comes back as 0.
    if (v.isNil() || v == Value(false)) return fallback;
    return v;
}

void eggmanager::setLSItem(const std::string& key, const Value& value) {
    Value rec = session();
    if (!rec.isTable()) return;
    if (isReservedKey(key)) {
        // Those keys hold the saved records themselves; a setting must never replace them.
        Log::error("setLSItem: \"{}\" is a key of the session record, not a local setting", key);
        return;
    }
    // The old value is read before it is replaced, to tell whether a write is needed. Tables ask
    // for one in any case: a table changed in place and set again would compare equal to itself
    // and its change would go unsaved.
    const Value old = rec[key.c_str()];
    rec.set(key, value);
    // A setting is the player's from the frame it changed in (a tutorial's step, a mark seen).
    if (old.isTable() || value.isTable() || old != value) requestSessionWrite();
}

void eggmanager::repairSession(const Value& rec) const {
    // Puts a record that was read from disk into the shape the rest of the class relies on, so it
    // runs before any model is made. Each repair touches just the broken key and leaves the others
    // as they were.
    for (const char* key : kRecordMaps) {
        Value v = rec[key];
        if (v.isTable()) continue;
        if (!v.isNil()) Log::warn("session: \"{}\" is a {}, not a map; an empty map takes its place", key, v.typeName());
        rec.set(key, tbl());
    }
    // A value that is no table is removed and not replaced, since a missing key is the signal to
    // create a new user or store.
    for (const char* key : {"user", "store"}) {
        Value v = rec[key];
        if (v.isNil() || v.isTable()) continue;
        Log::warn("session: \"{}\" is a {}, not a record; a new one will be made", key, v.typeName());
        rec.set(key, Value());
    }
    if (!finite(rec["version"])) {
        Log::warn("session: \"version\" is no number; 1000 takes its place");
        rec.set("version", 1000);
    }
    // An empty text counts as no id. loadLocalSession makes a new one right after the repair.
    Value id = rec["deviceid"];
    if (!id.isNil() && !(id.isString() && !id.str().empty())) {
        Log::warn("session: \"deviceid\" is no id; a new one will be made");
        rec.set("deviceid", Value());
    }
    Value runs = rec["runs"];
    if (!runs.isNil()) {
        double n = runs.toNumber(NAN);
        // 3.7 becomes 3, -2 becomes 0, a count above the limit becomes kMaxRuns, and anything that
        // is no number becomes 0. NaN is caught too: it turns into 0, and 0 differs from NaN in
        // the test below.
        double fixed = (runs.isNumber() && std::isfinite(n)) ? std::clamp(std::floor(n), 0.0, double(kMaxRuns)) : 0;
        if (!runs.isNumber() || fixed != n) {
            Log::warn("session: \"runs\" holds no count from 0 to {}; {} takes its place", kMaxRuns, fixed);
            rec.set("runs", fixed);
        }
    }
    for (const char* key : {"music", "sfx"}) {
        Value v = rec[key];
        if (v.isNil() || (finite(v) && v.toNumber() >= 0 && v.toNumber() <= 1)) continue;
        // A number out of range moves to the nearer end, so 1.5 becomes 1 and -0.2 becomes 0.
        // Anything that is no finite number becomes full volume.
        double fixed = finite(v) ? std::clamp(v.toNumber(), 0.0, 1.0) : 1.0;
        Log::warn("session: \"{}\" holds no volume from 0 to 1; {} takes its place", key, fixed);
        rec.set(key, fixed);
    }
}

std::string eggmanager::freshId(const char* mapKey) const {
    // The test is made against the saved records and not against the loaded models, since a record
    // can exist without a model in memory.
    Value map = session()[mapKey];
    for (;;) {
        std::string id = qvl1000::qvMath::makeRID(5);
        // The game's generator starts from the same state in every run, so a new id can repeat one
        // made in an earlier run: it must never replace that record.
        if (map[id.c_str()].isNil()) return id;
    }
}

Value eggmanager::userList(const std::shared_ptr<modelUser>& user, const char* key) const {
    // With a user, a missing or broken list is replaced inside the user's record, so what the
    // caller appends is kept there. Without one the list is loose and is lost. The user is not
    // marked dirty here; callers that change the list do that.
    if (!user || !user->data.isTable()) return arr();
    Value list = user->data[key];
    if (!list.isTable()) {
        if (!list.isNil()) Log::warn("user: \"{}\" is a {}, not a list; an empty list takes its place", key, list.typeName());
        list = arr();
        user->data.set(key, list);
    }
    return list;
}

// ---- Lookups ----

std::shared_ptr<modelHouse> eggmanager::getHouseByType(const std::string& type) const {
    // Returns the first loaded house of the type in the order of the map. Houses that exist only
    // as records are not seen.
    for (const auto& [id, h] : houses)
        if (h && h->data["housetype"] == Value(type)) return h;
    return nullptr;
}

Value eggmanager::getHatchedEggData(const std::string& id) const {
    Value found;
    Value hatched = session()["hatched"];
    if (!hatched.isTable()) return {};
    // Searches by the record's own `_id` and not by the key it is filed under. Returning false
    // ends the walk at the first match.
    hatched.table()->forEach([&](const Value&, const Value& rec) {
        if (rec.isTable() && rec["_id"] == Value(id)) {
            found = rec;
            return false;
        }
        return true;
    });
    return found;
}

std::shared_ptr<modelUser> eggmanager::sessionUser() const {
    // The user of the app session goes before currentuser, which serves as the fallback when the
    // app session names none.
    if (auto u = appsession["user"].as<modelUser>()) return u;
    return currentuser;
}

bool eggmanager::isVisiting() const { return appsession["visiting"].truthy(); }

void eggmanager::AT(const std::string& name, const Value& fields) {
    // The hook is optional, and without one the event is dropped.
    if (analytics) analytics(name, fields);
}

void eggmanager::addEggToInactiveList(const std::shared_ptr<modelEgg>& egg, const std::string& reason) {
    // The reason doubles as the name of the session map, so anything but "hatched" and "died" is
    // refused; another text would create a stray map in the saved record.
    if (!egg || !egg->data.isTable() || (reason != "hatched" && reason != "died")) return;
    if (!isOpen()) return;
    sessionMap(reason.c_str()).set(egg->_id, egg->data);
    // An open request is ended as well, since the egg can no longer be given what it asks for.
    if (egg->getActiveRequest().isTable() && requestEngine) requestEngine->expireRequest(egg);
}

// ---- Loading ----

void eggmanager::loadLocalSession(const SessionCallbacks& callbacks) {
    Log::info("Loading local session");
    // A second call opens nothing. It reports through the user callback when the session is open,
    // and the store callback is not called again.
    if (d) {
        if (callbacks.usercallback && isOpen()) callbacks.usercallback();
        return;
    }
    const std::string shadow = filename + "tmp";
    // Every save goes to the shadow file, so the time away is that of the newer of the two.
    const bool hadFile = fileThere(filename);
    // Both files are looked for before the session manager opens anything. The damage test further
    // down needs to know what was there at the start.
    const bool hadShadow = fileThere(shadow);
    double newest = newestModification({filename, shadow});
    lastupdatetime = newest >= 0 ? newest : modelBase::now();

    enckey = util::overeasy(filename, tbl({{"modelname", "session"}}));
    if (!enckey) {
        Log::fatal("Loading local session: the keys of {} cannot be made (the key settings are missing)", filename);
        platform::engine().fail("the saved game cannot be opened: the key settings are missing");
        return;
    }
    // `ornew` and `default` let a first start begin from defaultsession, so a missing file still
    // ends in a usable record.
    d = qvl1100::qvSessionManager::create(tbl({{"ornew", true},
                                               {"default", defaultsession},
                                               {"enckey", enckey->toValue()},
                                               {"key", enckey->key},
                                               {"background", backgroundSaves}}));
    Value rec = session();
    if (!rec.isTable() && d->unreadable()) {
        // The bytes are there but could not be read: no new game may start over them. The file is
        // left as it is and the game stops, saying where and why.
        platform::engine().fail("cannot read the saved game " + d->unreadablePath + ": " + d->unreadableReason +
                                " (the file is left as it is; fix it and start again)");
        return;
    }
    if (!rec.isTable()) {
        // The cipher cannot run here (the session manager has stopped the game) or the keys were
        // refused: nothing was read or written, and no model may be made over nothing.
        Log::fatal("Loading local session: {} could not be opened: ({}) {}", filename, d->errc, d->err);
        return;
    }

    // A file (or a lone shadow file) that was there but gave no record is a damaged save, even when
    // it could not be opened at all; only a first start has neither.
    using qvl1100::qvFileWriter;
    // A failed open with neither file present is a first start and raises no event. The same
    // failure with either file present counts as damage, as does content that was read but found
    // corrupt.
    bool damaged = d->errc == qvFileWriter::ERR_CORRUPT || (d->errc == qvFileWriter::ERR_OPEN && (hadFile || hadShadow));
    if (damaged) {
        Log::error("Loading local session: {} was damaged ({}); a new game starts", filename, d->errc);
        platform::runtime().dispatchEvent(tbl({{"name", kSpecialEvent}, {"corruptFile", filename}}));
    } else if (d->terrc == qvFileWriter::ERR_CORRUPT) {
        Log::error("Loading local session: the shadow file of {} was damaged; the last full save is used", filename);
        platform::runtime().dispatchEvent(tbl({{"name", kRollbackEvent}, {"corruptFile", filename}}));
    }

    // From here on the code reads the maps, the user and the store without testing their shape
    // again, so the repair has to come first.
    repairSession(rec);
    // Going through setLSItem also requests a write, so the new id reaches the file and the next
    // start finds it.
    if (!rec["deviceid"].isString()) setLSItem("deviceid", generateRandomID ? generateRandomID() : systemRandomId(kDeviceIdLength));
    // `firstSession` is worked out before createUser below puts a user into the record; afterwards
    // it would be false in each run.
    AT("gamestart", tbl({{"firstSession", !rec["user"].isTable()}}));

    auto usercb = callbacks.usercallback;
    if (!rec["user"].isTable()) {
        Log::debug("Creating first user!");
        createUser(tbl(), [usercb](const Value&, const std::shared_ptr<modelBase>&, const Value&) {
            if (usercb) usercb();
        });
    } else {
        Log::debug("   Loading existing user {}", rec["user"]["_id"]);
        loadUser(rec["user"], [usercb](const Value&, const std::shared_ptr<modelBase>&, const Value&) {
            if (usercb) usercb();
        });
    }

    // The store comes after the user, so currentuser is already set when the store's callback
    // runs.
    auto storecb = callbacks.storecallback;
    if (!rec["store"].isTable()) {
        Log::debug("Creating first store!");
        createStore(tbl(), [storecb](const Value&, const std::shared_ptr<modelBase>&, const Value&) {
            if (storecb) storecb();
        });
    } else {
        Log::debug("   Loading existing store {}", rec["store"]["_id"]);
        loadStore(rec["store"], [storecb](const Value&, const std::shared_ptr<modelBase>&, const Value&) {
            if (storecb) storecb();
        });
    }
}

std::shared_ptr<modelUser> eggmanager::createUser(const Value&, const Callback& callback) {
    // The order matters: the user has to be in `users` before createHouse is called, because that
    // is where createHouse looks for the list to add the new house to.
    auto user = modelUser::create(tbl({{"ornew", true}}));
    user->loadFromTable();
    currentuser = user;
    users[user->_id] = user;
    if (Value rec = session(); rec.isTable()) rec.set("user", user->data);
    // createHouse calls back before it returns, so the temporary house model is gone again by the
    // time loadUserHouses starts.
    createHouse(tbl({{"userid", user->_id}}), [this](const Value&, const std::shared_ptr<modelBase>&, const Value&) {
        // The record stays in the session record and its id in the user's list: the house is loaded
        // again with the premade houses.
        auto made = std::move(houses);
        // A moved-from map is valid but its content is unspecified, so it is cleared explicitly.
        // Destroying the models from the local map also keeps `houses` out of reach of whatever a
        // destroy does.
        houses.clear();
        for (auto& [id, h] : made)
            if (h) h->destroy();
    });
    loadUserHouses(user, callback);
    return user;
}

std::shared_ptr<modelHouse> eggmanager::createHouse(const Value& options, const Callback& callback) {
    // Registers the new house in three places: the model in `houses`, its record in the session
    // record, and its id in the user's list. The last step needs a known user; without one the
    // house exists but belongs to no list.
    Value uid = options["userid"];
    std::string userid = idText(uid);
    auto house = modelHouse::create(tbl({{"ornew", true}, {"user_id", userid}, {"_id", freshId("houses")}}));
    house->loadFromTable();
    if (!userid.empty()) house->data.set("user_id", userid);
    const std::string id = house->_id;
    Log::debug("   New house: {}", id);
    houses[id] = house;
    sessionMap("houses").set(id, house->data);
    if (!userid.empty()) {
        auto it = users.find(userid);
        if (it != users.end() && it->second) {
            userList(it->second, "houses").table()->append(Value(id));
            it->second->dirty = true;
        }
    }
    if (callback) callback(Value(id), house, Value());
    return house;
}

std::shared_ptr<modelUser> eggmanager::loadUser(const Value& record, const Callback& callback) {
    std::string rid = idText(record["_id"]);
    auto user = modelUser::create(rid.empty() ? tbl() : tbl({{"_id", rid}}));
    // A record that cannot be loaded leaves `users` and currentuser untouched. The callback then
    // gets a null model and an error text, while the return value is still the model that was
    // created, so the callback is the place to detect the failure.
    if (!record.isTable() || !user->loadFromTable(tbl({{"data", record}}))) {
        Log::error("   loadUser: Unable to load user! {}", rid.empty() ? std::string("(no id)") : rid);
        if (callback) callback(Value(), nullptr, Value("Unable to load user"));
        return user;
    }
    // The model has made up an id by itself. It is written back into the record, or the next start
    // would produce yet another one.
    if (rid.empty()) {
        Log::warn("   loadUser: the user record had no id; it is now {}", user->_id);
        user->data.set("_id", user->_id);
    }
    Log::debug("   loadUser: User successfully loaded: {}", user->_id);
    users[user->_id] = user;
    currentuser = user;

    Value list = userList(user, "eggs");
    Value eggMap = sessionMap("eggs");
    // The ids are copied first, so the loop does not depend on the list staying as it is while
    // eggs load.
    std::vector<Value> ids;
    for (size_t i = 1, n = list.length(); i <= n; ++i) ids.push_back(list[static_cast<int>(i)]);
    for (const Value& id : ids) {
        std::string sid = idText(id);
        // A missing id or record still goes to loadEgg, which logs it and goes on. The entry stays
        // in the user's list, unlike that of a house that cannot be loaded.
        loadEgg(tbl({{"id", sid}, {"data", sid.empty() ? Value() : eggMap[sid.c_str()]}}));
    }
    // The callback is passed on to the houses, so the eggs are already in place when it runs.
    loadUserHouses(user, callback);
    return user;
}

void eggmanager::loadUserHouses(const std::shared_ptr<modelUser>& user, const Callback& callback) {
    Value map = sessionMap("houses");
    // The scan gets the session's house map and runs before the list is read, so houses it adds to
    // the user's list are loaded in this same pass.
    if (user) user->preMadeAndPurchasedHouseScan(map);
    Value list = userList(user, "houses");
    // A copy is needed here: a house that fails to load is taken out of the user's list during the
    // loop, which would shift the entries behind it.
    std::vector<Value> ids;
    for (size_t i = 1, n = list.length(); i <= n; ++i) ids.push_back(list[static_cast<int>(i)]);
    const size_t n = ids.size();
    if (n == 0) {
        // With no houses no load would ever report back, so the callback runs at once, with a nil
        // id.
        if (callback) callback(Value(), user, Value());
        return;
    }
    // Successes and failures both count, so the end is reached even when some houses are broken.
    // With three entries of which the second fails, the count still gets to 3 and the caller's
    // callback runs once.
    auto count = std::make_shared<size_t>(0);
    std::weak_ptr<modelUser> weakUser = user;
    for (size_t i = 0; i < n; ++i) {
        const Value entry = ids[i];
        const std::string sid = idText(entry);
        Value args = tbl({{"id", sid}, {"data", sid.empty() ? Value() : map[sid.c_str()]}});
        loadHouse(
            args,
            [this, count, n, entry, sid, weakUser, callback](const Value& id, const std::shared_ptr<modelBase>& house,
                                                              const Value&) {
                ++*count;
                auto u = weakUser.lock();
                if (!house && u) {
                    // An id that cannot give a house never will; its record (if any) stays in the
                    // session record.
                    if (!sid.empty()) u->removeHouse(sid);
                    else if (Value l = userList(u, "houses"); l.isTable()) {
                        // An entry without a usable id cannot be named to removeHouse, so it is
                        // found by comparing values. One match is removed per failed entry, which
                        // is enough because each such entry reports its own failure.
                        for (size_t k = 1, m = l.length(); k <= m; ++k)
                            if (l[static_cast<int>(k)] == entry) {
                                l.table()->remove(k);
                                u->dirty = true;
                                break;
                            }
                    }
                }
                if (*count == n) {
                    Log::debug("< House loading completed");
                    if (callback) callback(id, u, Value());
                }
            },
            i + 1 == n);
    }
}

std::shared_ptr<modelHouse> eggmanager::loadHouse(const Value& args, const Callback& callback, bool last) {
    const std::string sid = idText(args["id"]);
    Value data = args["data"];
    std::shared_ptr<modelHouse> house;
    // Both an id and a record are needed. A failure is reported through the callback with a null
    // house, which loadUserHouses uses to tidy the list.
    if (!sid.empty() && data.isTable()) {
        house = modelHouse::create(tbl({{"_id", sid}}));
        if (!house->loadFromTable(tbl({{"data", data}}))) house = nullptr;
    }
    if (!house) {
        Log::error("   loadHouse: Unable to load house! {}", sid.empty() ? std::string("(no id)") : sid);
        if (callback) callback(Value(sid), nullptr, Value());
        return nullptr;
    }
    Log::debug("   loadHouse: House successfully loaded: {}", sid);
    houses[sid] = house;
    if (!last) {
        if (callback) callback(Value(sid), house, Value());
        return house;
    }
    // The two encyclopaedia lists are derived data. They are emptied once the house marked as last
    // has loaded and are filled again from the `hatched` records, so an entry whose record is gone
    // disappears.
    if (currentuser && currentuser->data.isTable()) {
        Value encyc = currentuser->data["encyc"];
        if (!encyc.isTable()) {
            encyc = tbl();
            currentuser->data.set("encyc", encyc);
        }
        encyc.set("releasedeggs", arr());
        encyc.set("hatchedeggs", tbl());
    }
    revivableEggs = arr();
    // The scan calls back before it returns, so capturing by reference is fine, and the house is
    // reported after the encyclopaedia has been rebuilt.
    scanForReleasedCreatures([&] {
        if (callback) callback(Value(sid), house, Value());
    });
    return house;
}

void eggmanager::scanForReleasedCreatures(const std::function<void()>& callback) {
    Value hatched = session()["hatched"];
    if (hatched.isTable()) {
        // The walk goes on after a record it cannot use, so one broken egg does not hide the
        // others.
        hatched.table()->forEach([&](const Value& key, const Value& rec) {
            std::string id = idText(key);
            if (!rec.isTable()) {
                Log::warn("hatched egg {}: the record is a {}, not a map; left out of the encyclopaedia", id,
                          rec.typeName());
                return true;
            }
            std::string type = rec["eggtype"].toString();
            Value body = data::stats::stattables::getBody(type);
            if (!body.isTable()) {
                // The record stays in the session record; only its encyclopaedia entry cannot be made.
                Log::warn("hatched egg {}: no body for the egg type \"{}\"; left out of the encyclopaedia", id, type);
                return true;
            }
            addHatchedEggToEncyclopedia(tbl({{"_id", id}, {"data", rec}, {"bodydata", body}}));
            return true;
        });
    }
    if (callback) callback();
}

void eggmanager::addHatchedEggToEncyclopedia(const Value& egg) {
    std::string id;
    Value rec, body;
    // Accepts a live egg model or a plain map with `_id`, `data` and `bodydata`. The scan uses the
    // second form, as no model is made for a hatched egg.
    if (auto m = egg.as<modelEgg>()) {
        id = m->_id;
        rec = m->data;
        body = m->bodydata;
    } else if (egg.isTable()) {
        id = idText(egg["_id"]);
        rec = egg["data"];
        body = egg["bodydata"];
    }
    auto user = currentuser;
    if (id.empty() || !rec.isTable() || !user || !user->data.isTable()) return;
    Value encyc = user->data["encyc"];
    if (!encyc.isTable()) {
        encyc = tbl();
        user->data.set("encyc", encyc);
    }
    if (!encyc["releasedeggs"].isTable()) encyc.set("releasedeggs", arr());
    if (!encyc["hatchedeggs"].isTable()) encyc.set("hatchedeggs", tbl());
    Value list = encyc["releasedeggs"];
    // The instance id keeps an egg from being listed twice when it is added again. The walk stops
    // at the first match.
    bool listed = false;
    list.table()->forEach([&](const Value&, const Value& e) {
        if (e.isTable() && e["instanceid"] == Value(id)) listed = true;
        return !listed;
    });
    if (listed) return;

    // The heaviest entry of `person` wins. The comparison is strict, so of two equal weights the
    // first one met stays, and without a weight above 0 the result is "normal".
    std::string personality = "normal";
    double weight = 0;
    if (Value person = rec["person"]; person.isTable())
        person.table()->forEach([&](const Value& k, const Value& w) {
            if (k.isString() && finite(w) && w.toNumber() > weight) {
                personality = k.str();
                weight = w.toNumber();
            }
            return true;
        });
    // An egg counts as being in the zoo until a critter with its id turns up in one of the user's
    // backyards. Both walks return the flag, so they stop as soon as it turns false.
    bool inzoo = true;
    if (Value yards = user->data["backyard"]; yards.isTable())
        yards.table()->forEach([&](const Value&, const Value& yard) {
            Value critters = yard["critters"];
            if (critters.isTable())
                critters.table()->forEach([&](const Value&, const Value& c) {
                    if (c["egg_id"] == Value(id)) inzoo = false;
                    return inzoo;
                });
            return inzoo;
        });
    std::string type = rec["eggtype"].toString("normal");
    // The time stamp is the creation time plus the body's hatching time: created at 1000 with a
    // hatchtime of 600 gives 1600. It is therefore the planned moment, not the one at which the
    // egg was added here.
    list.table()->append(tbl({
        {"instanceid", id},
        {"timestamp", rec["created"].toNumber(0) + body["hatchtime"].toNumber(0)},
        {"eggtype", type},
        {"personality", personality},
        {"name", rec["name"]},
        {"inzoo", inzoo},
        {"house", rec["house_id"]},
        {"msgtime", modelBase::now()},
    }));
    // The key joins type and personality, so type "golden" with personality "normal" is filed as
    // "goldennormal". The tutorial egg has one entry whatever its personality.
    encyc["hatchedeggs"].set(type == "tutorial" ? type : type + personality, 1);
    user->dirty = true;
}

std::shared_ptr<modelStore> eggmanager::createStore(const Value& options, const Callback& callback) {
    // The store becomes the current one and its record goes into the session record before the
    // callback runs, so the callback can already rely on both.
    auto store = modelStore::create(tbl({{"ornew", true}}));
    store->loadFromTable();
    if (std::string uid = idText(options["userid"]); !uid.empty()) store->data.set("user_id", uid);
    const std::string id = store->_id;
    Log::debug("   New Store: {}", id);
    currentstore = store;
    stores[id] = store;
    if (Value rec = session(); rec.isTable()) rec.set("store", store->data);
    if (callback) callback(Value(id), store, Value());
    return store;
}

std::shared_ptr<modelStore> eggmanager::loadStore(const Value& record, const Callback& callback) {
    // The store's id is its record's _id (its `id` field stays empty).
    std::string rid = idText(record["_id"]);
    // The `id` field is read as a fallback for a record without `_id`. When that is empty too, the
    // model makes its own id, which is written back further down.
    if (rid.empty()) rid = idText(record["id"]);
    auto store = modelStore::create(rid.empty() ? tbl() : tbl({{"_id", rid}}));
    if (!record.isTable() || !store->loadFromTable(tbl({{"data", record}}))) {
        Log::error("   loadStore: Unable to load store! {}", rid.empty() ? std::string("(no id)") : rid);
        if (callback) callback(Value(rid), nullptr, Value());
        return store;
    }
    // Without this the record would stay nameless and the store would get a different id at each
    // start.
    if (idText(record["_id"]).empty()) record.set("_id", store->_id);
    const std::string id = store->_id;
    Log::debug("   loadStore: Store successfully loaded: {}", id);
    // A store loaded again (a cloud-save restore) replaces the old one, whose restock timers stop.
    auto it = stores.find(id);
    if (it != stores.end() && it->second && it->second != store) it->second->destroy();
    if (currentstore && currentstore != store) currentstore->cancelRestockTimers();
    stores[id] = store;
    currentstore = store;
    // Restock timers start only after the old store's have stopped and this store is the current
    // one, so two stores do not restock side by side.
    store->processRestockTimers();
    if (callback) callback(Value(id), store, Value());
    return store;
}

// ---- Eggs ----

void eggmanager::createEgg(const Value& options, const Callback& callback) {
    // Starts from a copy of the default record, lays the options over it, adds the starting stats
    // of the egg type and only then makes the model. The order counts: the type has to be settled
    // before its body is looked up.
    Value rec = modelEgg::getCopyOfDefault();
    // An option that is not truthy is treated as not given, so passing false cannot switch off a
    // default.
    auto given = [&](const char* key) {
        Value v = options[key];
        return v.truthy() ? v : Value();
    };
    auto copyMap = [&](const char* key, const std::function<void(const Value&, const Value&)>& each) {
        Value v = given(key);
        if (v.isNil()) return;
        if (!v.isTable()) {
            Log::warn("createEgg: the option \"{}\" is a {}, not a map; ignored", key, v.typeName());
            return;
        }
        v.table()->forEach([&](const Value& k, const Value& w) {
            each(k, w);
            return true;
        });
    };
    if (!rec["person"].isTable()) rec.set("person", tbl());
    Value person = rec["person"];

    if (Value t = given("eggtype"); t.isString() && !t.str().empty()) rec.set("eggtype", t);
    // `perst` is keyed by personality name, while `personality` further down is keyed by index.
    // The second is applied later and wins where both set the same name.
    copyMap("perst", [&](const Value& k, const Value& w) {
        if (k.isString()) person.set(k, w);
    });
    for (const char* key : {"bodyTextureId", "currentOwner", "isMultiplayer", "MultiplayerCreator"})
        if (Value v = given(key); !v.isNil()) rec.set(key, v);
    if (Value v = given("lastMultiplayerTransfer"); !v.isNil()) {
        // The transfer time also serves as the first update time, so the two begin equal.
        rec.set("lastMultiplayerTransfer", v);
        rec.set("lastMultiplayerUpdate", v);
    }
    if (Value v = given("eggStatus"); !v.isNil()) rec.set("status", v);
    if (Value v = given("ownerList"); !v.isNil()) rec.set("owners", v);
    for (const char* key : {"MultiEggFeed", "MultiplayerId", "basePref"})
        if (Value v = given(key); !v.isNil()) rec.set(key, v);
    copyMap("personality", [&](const Value& k, const Value& w) {
        // A key that is no number counts as index 0. An index without a name is logged and
        // skipped.
        std::string name = data::stats::stattables::personalityFromIndex(static_cast<int>(k.toNumber(0)));
        if (name.empty()) Log::warn("createEgg: no personality of index {}; ignored", k);
        else person.set(name, w);
    });
    if (Value v = given("name"); !v.isNil()) rec.set("name", v);
    rec.set("adopted", modelBase::now());

    // Initial stats from the body of the egg type.
    const std::string eggtype = rec["eggtype"].toString("normal");
    Value body = data::stats::stattables::getBody(eggtype);
    if (body.isTable()) {
        Value food = body["food"], mood = body["mood"], energy = body["energy"], clean = body["clean"],
              jealousy = body["jealousy"];
        auto base = [](const Value& meter) { return meter["baseidx"].toNumber(0); };
        // A meter's own startval goes first. Otherwise food begins at the step two above its base
        // and mood at the step one above, so a baseidx of 2 means the val of step 4 for food and
        // of step 3 for mood. Energy takes 65% of its base step, so a val of 100 gives 65.
        double f = startOr(food, stepVal(food, base(food) + 2));
        double m = startOr(mood, stepVal(mood, base(mood) + 1));
        double e = startOr(energy, 0.65 * stepVal(energy, base(energy)));
        // A meter whose max is 0 starts at 0 even if it has a startval. Otherwise the fallback is
        // the val of the step above the base plus 50.
        double c = clean["max"].toNumber(0) == 0 ? 0 : startOr(clean, stepVal(clean, base(clean) + 1) + 50);
        double j = startOr(jealousy, 0);
        rec.set("hp", body["maxhp"].toNumber(0));
        rec.set("food", f);
        rec.set("mood", m);
        rec.set("energy", e);
        rec.set("jealousy", j);
        // The steps are computed from the starting values with stepOf, so a value and its step
        // agree from the start. Whoever changes a starting value has to leave these lines after
        // it.
        rec.set("foodstep", stepOf(food, f));
        rec.set("moodstep", stepOf(mood, m));
        rec.set("energystep", stepOf(energy, e));
        rec.set("jealousystep", stepOf(jealousy, j));
        // The four cleanliness zones start alike, so one step serves them all.
        int cs = stepOf(clean, c);
        for (const char* k : {"clean1", "clean2", "clean3", "clean4"}) rec.set(k, c);
        for (const char* k : {"clean1step", "clean2step", "clean3step", "clean4step"}) rec.set(k, cs);
    } else {
        Log::error("createEgg: no body for the egg type \"{}\"; the egg keeps the default stats", eggtype);
    }

    // An egg without a given owner goes to the current user; with neither, the id stays nil.
    Value userid = given("userid");
    if (userid.isNil() && currentuser) userid = Value(currentuser->_id);
    // The prepared record is passed as the default, so loadFromTable fills the new egg from it and
    // not from the general one.
    auto egg = modelEgg::create(tbl({{"ornew", true},
                                     {"_id", freshId("eggs")},
                                     {"user_id", userid},
                                     {"house_id", given("houseid")},
                                     {"basket_id", given("basketid")},
                                     {"default", rec}}));
    egg->loadFromTable();
    const std::string id = egg->_id;

    // An egg for a multiplayer invitation is handed to the callback and nothing more. It is not
    // counted as adopted, not registered and not put into the session record.
    if (!options["multiplayerInvite"].truthy()) {
        auto user = currentuser;
        if (user && user->data.isTable()) {
            // The egg remembers which adoption it was: with four eggs adopted before, the count
            // becomes 5 and adoptIndex is 5. A broken count starts again from 0.
            double n = wholeAmount(user->data["eggsAdopted"]) + 1;
            user->data.set("eggsAdopted", n);
            egg->data.set("adoptIndex", n);
        }
        if (!egg->data["request"].isTable()) egg->data.set("request", tbl());
        // The egg's request clock starts now, so the time before its adoption does not count as
        // time without a request.
        egg->data["request"].set("lastTime", modelBase::now());
        // A temporary egg is kept out of `eggs`, so saveAll and saveChanges do not visit it, but
        // its record still goes into the session record below.
        if (!options["temporary"].truthy()) eggs[id] = egg;
        Value houseid = egg->data["house_id"];
        // Only an egg with a house is put on the user's list, which is what loadUser goes by at
        // the next start.
        if (user && houseid.isString() && !houseid.str().empty()) {
            userList(user, "eggs").table()->append(Value(id));
            if (eggtype == "golden" && finite(options["basketid"])) user->gildBasket(options["basketid"].toNumber());
            user->dirty = true;
        }
        sessionMap("eggs").set(id, egg->data);
    }
    if (callback) callback(egg->data["_id"], egg, Value());
}

void eggmanager::loadEgg(const Value& args, const Callback& callback) {
    const std::string sid = idText(args["id"]);
    Value data = args["data"];
    std::shared_ptr<modelEgg> egg;
    // Fails without an id or a record, and the callback then gets a nil id and a null egg. The
    // session record is not touched, so nothing is lost by a failed load.
    if (!sid.empty() && data.isTable()) {
        egg = modelEgg::create(tbl({{"_id", sid}}));
        // An egg of a type without a body still loads: its record is kept and what needs the body
        // does nothing (the egg logs it).
        if (!egg->loadFromTable(tbl({{"data", data}}))) egg = nullptr;
    }
    if (!egg) {
        Log::error("Unable to load egg! {}", sid.empty() ? std::string("(no id)") : sid);
        if (callback) callback(Value(), nullptr, Value());
        return;
    }
    Log::debug("   egg successfully loaded: {}", sid);
    // A temporary egg is handed out without being registered and leaves an egg already loaded
    // under that id alone.
    if (!args["temporary"].truthy()) {
        // An egg loaded again (a cloud-save restore) replaces the old model, which the stats engine
        // must no longer work on.
        auto it = eggs.find(sid);
        if (it != eggs.end() && it->second && it->second != egg) it->second->unwatch();
        eggs[sid] = egg;
    }
    if (callback) callback(Value(sid), egg, Value());
}

void eggmanager::unloadEgg(const std::string& id) {
    auto it = eggs.find(id);
    if (it != eggs.end()) {
        // The local pointer keeps the egg alive after it has left the map, so unwatch runs on a
        // valid object and nothing it calls finds the egg in `eggs` any more.
        auto egg = it->second;
        eggs.erase(it);
        if (egg) egg->unwatch();
    }
    // On a visit the mark is left out. At home the user is marked dirty, so the flag is saved at
    // the end of the frame.
    if (!isVisiting())
        if (auto u = sessionUser(); u && u->data.isTable()) {
            Value nestara = u->data["nestara"];
            if (nestara.isTable()) {
                nestara.set("shareRequired", true);
                u->dirty = true;
            }
        }
}

// ---- Reset and runs ----

void eggmanager::deleteModelFiles() const {
    std::string dir = platform::folderPath(platform::Folder::Documents);
    std::vector<platform::DirEntry> entries;
    if (dir.empty() || !platform::listDir(dir, entries)) {
        Log::warn("clearUserData: the documents folder cannot be listed: {}", platform::lastFileError());
        return;
    }
    for (const auto& e : entries) {
        // Folders and names that are not model files are passed over. A file that cannot be
        // removed is logged and the loop goes on to the next.
        if (e.kind != platform::EntryKind::File || !isModelFileName(e.name)) continue;
        std::string why;
        if (platform::removeFile(platform::pathFor(e.name, platform::Folder::Documents), &why))
            Log::debug("clearUserData: removed {}", e.name);
        else
            Log::warn("clearUserData: {} could not be removed: {}", e.name, why);
    }
}

void eggmanager::clearUserData(const std::function<void()>& callback) {
    // Starts the player over but carries coins, charms and purchases across. The tuned starting
    // amounts serve as a stand-by for when there is no user to read them from.
    double coins = models::tuning("startUserCoins", 0);
    double charms = models::tuning("startUserCharms", 0);
    Value purchases = arr();
    setLSItem("cloudsave", Value());
    setLSItem("disablesignin", Value());
    if (auto su = sessionUser()) {
        if (su->data.isTable()) {
            coins = wholeAmount(su->data["coins"]);
            charms = wholeAmount(su->data["charms"]);
            Value p = su->data["purchases"];
            // A deep copy is taken because the user it comes from is destroyed a few lines later
            // and the list goes to the new one.
            purchases = p.isTable() ? qvl1100::qvUTable::deepcopy(p) : arr();
        }
        // The loop runs over a copy, so destroying a user may change `users` without breaking the
        // iteration.
        auto all = users;
        for (auto& [id, u] : all)
            if (u) u->destroy();
    }
    users.clear();
    for (auto& [id, h] : houses)
        if (h) h->save();
    houses.clear();
    for (auto& [id, e] : eggs)
        if (e) {
            e->save();
            e->unwatch();
        }
    eggs.clear();
    for (auto& [id, s] : stores)
        if (s) s->save();
    stores.clear();

    // Deleting comes after the models have been saved and let go, so a file that such a save
    // writes under a model name is removed as well.
    deleteModelFiles();

    // createUser loads the houses and calls back before it returns, so the kept amounts are in
    // place and saved when the lines below it run.
    auto user = createUser(tbl(), [coins, charms, purchases, callback](const Value&,
                                                                       const std::shared_ptr<modelBase>& model,
                                                                       const Value&) {
        auto u = std::dynamic_pointer_cast<modelUser>(model);
        if (u && u->data.isTable()) {
            u->data.set("coins", coins);
            u->data.set("charms", charms);
            u->data.set("purchases", purchases);
            u->save(true);
        }
        // The caller is told from a timer and not directly, so that currentuser and the app
        // session already hold the new user by then.
        platform::engine().timers.performWithDelay(1, [callback](const Value&) {
            if (callback) callback();
        });
    });
    currentuser = user;
    appsession.set("user", Value(user));
}

void eggmanager::updateRun() {
    Value rec = session();
    if (!rec.isTable()) return;
    Value runs = rec["runs"];
    // A count that is no finite number starts at 0 and a negative one is raised to 0 before 1 is
    // added. The cap matches the range that repairSession accepts, so a count written here is not
    // repaired at the next start.
    double n = finite(runs) ? std::max(0.0, std::floor(runs.toNumber())) : 0;
    rec.set("runs", std::min(n + 1, double(kMaxRuns)));
    requestSessionWrite();  // the start is counted once, even when killed before the next save
}

// ---- Saving ----

void eggmanager::saveAll(bool force) {
    // The session record never receives a visited player's lists.
    const Value shown = putHomeInPlaceForVisit();
    for (auto& [id, u] : users)
        if (u) u->save(force);
    for (auto& [id, h] : houses)
        if (h) h->save(force);
    for (auto& [id, e] : eggs)
        if (e) e->save(force);
    for (auto& [id, s] : stores)
        if (s) s->save(force);
    // The file is written after the models, so it contains what their saves changed, and it is
    // written even if no model was dirty. The visited player's lists go back only after that.
    saveLocalSession();
    putShownBack(shown);
}

void eggmanager::requestSessionWrite() {
    if (!d || !isOpen()) return;
    // This sets a flag and writes nothing yet. Several requests in one frame end in a single write
    // by saveChanges.
    writeRequested_ = true;
    addCloser();  // a test's fresh engine drops the closer the manager added at its start
}

std::string eggmanager::closerName() const {
    // The address makes the name unique among living managers, so one manager's teardown does not
    // remove the closer of another.
    return "eggmanager.saveChanges@" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
}

void eggmanager::addCloser() {
    std::weak_ptr<eggmanager> weak = std::static_pointer_cast<eggmanager>(shared_from_this());
    platform::engine().addFrameCloser(closerName(), [weak] {
        if (auto m = weak.lock()) m->saveChanges();
    });
}

void eggmanager::saveChanges() {
    // Without an open session there is nothing to write to, so marks and requests made before
    // loading stay as they are.
    if (!d || !isOpen()) return;
    // During a visit the record shows the visited player: the player's own lists and maps go in
    // place for the length of the save, so what the player did on the visit (a ticket bought, the
    // charms paid) is on disk at its frame's end and nothing of the visited player ever is.
    const Value shown = putHomeInPlaceForVisit();
    // The rule in one place: a model marked changed in this frame is saved with it, whoever
    // changed it, so no scene or dialog has to remember to ask.
    auto saveMarked = [](const auto& models) {
        // Deleted models and models without a record are left out, so a late mark does not bring a
        // deleted one back. The cheap test comes first, since in most frames nothing is marked and
        // the map need not be copied.
        auto marked = [](const auto& e) { return e.second && e.second->dirty && !e.second->deleted && e.second->data.isTable(); };
        if (std::none_of(models.begin(), models.end(), marked)) return;
        auto copy = models;  // a save's hooks may reach the maps
        for (const auto& e : copy)
            if (marked(e)) e.second->save();
    };
    saveMarked(users);
    saveMarked(houses);
    saveMarked(eggs);
    saveMarked(stores);
    // The session file is written last, so that it takes in what the models saved above have put
    // into the record.
    if (writeRequested_) saveLocalSession();
#ifndef NDEBUG
    checkSaved();
#endif
    putShownBack(shown);
}

void eggmanager::waitForSaves() { qvl1100::qvSessionManager::waitForWrites(); }

void eggmanager::saveLocalSession(const Value& options) {
    // Works in two ways. Without options it writes the game's own file; with an options map it
    // writes one copy under other settings and then goes back to the usual ones.
    if (!d || !isOpen()) return;
    if (!options.isTable()) {
        // The request is cleared before the write, so the closer does not write the same state
        // again at the end of the frame.
        writeRequested_ = false;
        // During a release flow the yards are half exchanged: the file keeps them as they were
        // before it, as a suspend and the quit do, with any yard bought meanwhile. The record's text
        // is taken at once, so the live yards go straight back.
        auto user = sessionUser();
        const Value original = models::appSession()["originalBackYardData"];
        Value live;
        if (original.isTable() && user && user->data.isTable()) {
            live = user->data["backyard"];
            Value kept(original.table()->deepCopy());
            // Yards beyond the original count were bought during the flow and are carried over:
            // with two original yards and three live ones, the third is appended and the file gets
            // three.
            for (size_t k = kept.length() + 1; live.isTable() && k <= live.length(); ++k)
                kept.table()->append(live[static_cast<int>(k)]);
            user->data.set("backyard", kept);
        }
        if (!d->save()) Log::error("The session could not be saved: ({}) {}", d->errc, d->err);
#ifndef NDEBUG
        written_ = platform::jsonEncode(d->data);
        noteClocks();
#endif
        // The live yards go back under the same condition as the exchange above, so the flow
        // carries on as if nothing had been saved.
        if (original.isTable() && user && user->data.isTable()) user->data.set("backyard", live);
        return;
    }
    // Name, encryption switch and keys are remembered because the same session manager does the
    // regular saves.
    const std::string name = d->filename;
    const bool nocrypt = d->nocrypt;
    const auto keys = d->enckey;
    if (Value f = options["filename"]; f.isString() && !f.str().empty()) {
        // The name may carry a save folder; it never leaves the documents folder.
        const std::string& n = f.str();
        // "copies/a" passes, while "/a", "../a", "copies/../a", "copies/.." and any name with a
        // backslash are refused. The return comes before any setting has changed, so there is
        // nothing to put back.
        const bool escapes = n.front() == '/' || n.find('\\') != std::string::npos || n == ".." ||
                             n.rfind("../", 0) == 0 || n.find("/../") != std::string::npos ||
                             (n.size() >= 3 && n.compare(n.size() - 3, 3, "/..") == 0);
        if (escapes) {
            Log::error("saveLocalSession: refused a file name outside the documents folder");
            return;
        }
        d->filename = n;
    }
    // Only the value true switches encryption off; a text or a number does not. The keys are then
    // taken away for this one write.
    if (options["nocrypt"] == Value(true)) d->nocrypt = true;
    if (d->nocrypt) d->enckey.reset();
    if (!d->save()) Log::error("The session could not be saved as {}: ({}) {}", d->filename, d->errc, d->err);
    // Without these three lines the next regular save would go to the copy's name and, after an
    // unencrypted copy, without its keys.
    d->filename = name;
    d->nocrypt = nocrypt;
    d->enckey = keys;
}

#ifndef NDEBUG
namespace {

// The first place where two records differ, as a dotted path ("" when they do not).
std::string firstDifference(const Value& a, const Value& b, const std::string& at) {
    if (!a.isTable() || !b.isTable()) return platform::jsonEncode(a) == platform::jsonEncode(b) ? "" : (at.empty() ? "record" : at);
    // The keys of both records are walked, so a key that exists on one side only is found too.
    // Changed coins of the user come out as "user.coins".
    std::vector<Value> keys = a.table()->keys();
    for (const Value& k : b.table()->keys()) keys.push_back(k);
    for (const Value& k : keys) {
        Value x = a.get(k), y = b.get(k);
        if (platform::jsonEncode(x) == platform::jsonEncode(y)) continue;
        return firstDifference(x, y, at.empty() ? k.toString() : at + "." + k.toString());
    }
    return "";
}

}  // namespace

// An egg's running clocks move every frame the egg is watched (its time in the game, its next
// growth tick) and ask for no write of their own: every write carries them, and the check looks
// past them.
constexpr const char* kRunningClocks[] = {"activeTime", "sweettick"};

void eggmanager::noteClocks() {
    // Remembers, at the moment of writing, what each egg's running clocks were, together with the
    // record they belong to. checkSaved needs these values to rebuild the written state.
    writtenClocks_.clear();
    Value all = session()["eggs"];
    if (!all.isTable()) return;
    all.table()->forEach([&](const Value& id, const Value& rec) {
        if (rec.isTable())
            for (const char* k : kRunningClocks) writtenClocks_.emplace_back(rec, k, rec[k]);
        return true;
    });
}

void eggmanager::checkSaved() {
    if (written_.empty()) return;  // nothing written yet: the record is as it was read
    std::vector<Value> live;
    live.reserve(writtenClocks_.size());
    // The clocks are set back to their written values for the length of one encoding, so their
    // normal progress does not show up as a difference. The live values are kept in the same order
    // as the notes, which is how the loop after the encoding finds them again.
    for (auto& [rec, key, value] : writtenClocks_) {
        live.push_back(rec[key]);
        if (rec[key] != value) rec.set(key, value);
    }
    std::string text = platform::jsonEncode(d->data);
    for (size_t i = 0; i < writtenClocks_.size(); ++i) {
        auto& [rec, key, value] = writtenClocks_[i];
        if (rec[key] != live[i]) rec.set(key, live[i]);
    }
    const Value original = models::appSession()["originalBackYardData"];
    // The text already reported is remembered, so an unsaved change is logged once and not in each
    // following frame.
    if (text == written_ || text == reported_ || original.isTable()) return;  // a release flow writes the yards as they were
    std::string where = firstDifference(platform::jsonDecode(written_), d->data, "");
    if (where.empty()) {  // the same record, its keys in another order
        written_ = std::move(text);
        return;
    }
    reported_ = std::move(text);
    Log::error("Unsaved change: the saved game's {} changed in this frame and is not on disk at its end", where);
}
#endif

void eggmanager::settleSessionFile() {
    // Without a shadow file the last save is already in the main file and there is nothing to
    // settle.
    if (!d || !isOpen() || !fileThere(filename + "tmp")) return;
    // The writer's own read checks the shadow and promotes it only when it holds a record.
    if (!d->readfile(filename, platform::Folder::Documents).isTable())
        Log::warn("The last save of {} could not be read back: ({}) {}", filename, d->errc, d->err);
}

}  // namespace data
