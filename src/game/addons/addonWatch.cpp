/*
 * Keeps one shared table for the companion watch and pushes a copy of it, along with egg pictures,
 * through three replaceable function hooks. Game events and watch requests change parts of the
 * table, and sync stamps it and sends it unless delaySync holds it back. Pictures take a second
 * path: a mark in "fileTransfer", a PNG in the temporary folder, then the image hook, until the
 * watch reports the delivery to onRequest. attach has to fill the hooks before anything leaves,
 * since empty hooks count as no watch.
 */
#include "game/addons/addonWatch.h"

#include <cctype>
#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/services/matLibrary.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/render/capture.h"

#include "game/data/models/modelBase.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelUser.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "framework/qvl1000/addons/qvAddons.h"
#include "framework/qvl1000/utils/qvMath.h"
#include "framework/qvl1100/qvApplicationBase.h"

namespace addons {

using platform::Value;

namespace {

std::shared_ptr<addonWatch>& slot() {
    static std::shared_ptr<addonWatch> w;
    return w;
}

// The records reach the watch through their hook: it follows the service in force.
void linkRecords() {
    data::watchLinkHook() = [] { return std::static_pointer_cast<data::WatchLink>(addonWatch::instance()); };
}

}  // namespace

// Only creates the service; load is not called here, so the listeners and hooks still need that
// separate call. After setInstance with a null pointer, the next call makes a new service.
std::shared_ptr<addonWatch> addonWatch::instance() {
    if (!slot()) {
        slot() = create();
        linkRecords();
    }
    return slot();
}

void addonWatch::setInstance(std::shared_ptr<addonWatch> watch) {
    slot() = std::move(watch);
    linkRecords();
}

void addonWatch::registerAddon() {
    qvl1000::registerAddon(kModulePath, [](const std::shared_ptr<qvl1000::qvClassBase>& app, const Value& options) {
        auto watch = create(options);
        // Replaces the process-wide service even when the application turns out below to be of
        // another type and gets no entry in its addons map.
        setInstance(watch);
        auto base = std::dynamic_pointer_cast<qvl1100::qvApplicationBase>(app);
        if (!base) return;
        if (!base->addons.isTable()) base->addons = platform::tbl();
        Value key = options["key"];
        base->addons.set(key.isString() && !key.str().empty() ? key : Value(kDefaultKey), Value(watch));
    });
}

void addonWatch::init(const Value& options) {
    qvClassBase::init(options);
    synchronizedData = platform::tbl();
}

bool addonWatch::isSupported() const { return native.watchIsSupported && native.watchIsSupported(); }

bool addonWatch::sync(const std::string& key, const Value& value, double delaySeconds) {
    // Refused before anything is stored: a value passed during a visit or without a watch is
    // dropped, not kept for a later sync.
    if (data::models::isVisiting() || !isSupported() || !native.watchSync) return false;
    if (!synchronizedData.isTable()) synchronizedData = platform::tbl();
    if (!key.empty()) synchronizedData.set(key, value);
    double delay = std::isfinite(delaySeconds) ? delaySeconds : 0;
    // The delay only moves the stamp and postpones nothing: at time 1000 with a delay of 1 the
    // table leaves at once, stamped 1001. A delay that is not finite counts as 0.
    synchronizedData.set("timestamp", data::models::modelBase::now() + delay);
    // The value and stamp are already in the table here, so a later sync with no key sends all
    // that was collected.
    if (delaySync) return false;
    // The native side may keep the table past this call: it gets its own copy.
    native.watchSync(Value(synchronizedData.table()->deepCopy()));
    return true;
}

namespace {

// An egg id names its picture's file, and the watch names the egg back by that file up to its
// first dot: only ids of the record-id characters (no dot, no slash).
bool plainId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    const std::string_view alphabet = qvl1000::qvMath::RID_ALPHABET;
    return std::all_of(id.begin(), id.end(), [&](char c) { return alphabet.find(c) != std::string_view::npos; });
}

// The least number of seconds between two unforced pictures of an egg. A negative, infinite or
// non-numeric setting is logged and replaced; 0 is accepted and lets every picture through.
double imageEvery() {
    Value limit = data::models::tuningValue("IMAGE_SAVE_MAX_SECONDS");
    double every = limit.isNumber() ? limit.toNumber() : NAN;
    if (!std::isfinite(every) || every < 0) {
        Log::error("watch: IMAGE_SAVE_MAX_SECONDS is {} and no number of seconds; using 30", limit.toString());
        every = 30;
    }
    return every;
}

}  // namespace

bool addonWatch::sendEggImage(const std::shared_ptr<data::EggPortrait>& actor, bool force) {
    if (!actor || !actor->portraitGroup()) return false;
    auto egg = actor->portraitEgg();
    if (!egg) return false;
    // Asked before the actor is touched, so a picture that is not due costs no reframing.
    // sendImage asks again because it can also be called directly.
    if (!wouldSend(egg->_id, force)) return false;
    // Framed for the watch (192 points, centred on the egg), then everything put back.
    auto putBack = actor->portraitFrame(192);
    auto picture = actor->portraitFrameGroup();
    const bool sent = picture && sendImage(*picture, egg->_id, force);
    // Runs whether or not the picture was made, so a failed capture does not leave the actor in
    // its watch framing.
    if (putBack) putBack();
    return sent;
}

// Marks the egg's picture as under way. onRequest accepts a delivery only for an egg with an entry
// here, so the mark has to come before the image hook is called.
void addonWatch::markTransfer(const std::string& eggId) {
    if (!synchronizedData.isTable()) synchronizedData = platform::tbl();
    Value transfers = synchronizedData["fileTransfer"];
    if (!transfers.isTable()) transfers = platform::tbl();
    transfers.set(eggId, true);
    sync("fileTransfer", transfers);
}

bool addonWatch::sendEggImageById(const std::string& eggId, bool force) {
    if (data::models::isVisiting() || !isSupported() || !native.watchSendImage || !plainId(eggId)) return false;
    auto file = lastImageFile.find(eggId);
    if (file == lastImageFile.end() || !platform::fileExists(file->second)) return false;
    const double now = data::models::modelBase::now();
    // lastImageSent is read but not renewed here, so the interval counts from the last picture
    // rendered, not from the last repeat.
    if (auto it = lastImageSent.find(eggId); !force && it != lastImageSent.end() && now - it->second < imageEvery() && now >= it->second)
        return false;
    markTransfer(eggId);
    native.watchSendImage(eggId, file->second);
    return true;
}

bool addonWatch::wouldSend(const std::string& eggId, bool force) const {
    if (data::models::isVisiting() || !isSupported() || !native.watchSendImage || !plainId(eggId)) return false;
    const double now = data::models::modelBase::now();
    auto it = lastImageSent.find(eggId);
    // With an interval of 30 and a last picture at 1000, 1020 is refused and 1030 passes. A time
    // before 1000 passes too, so a clock set back does not block pictures until it catches up.
    return force || it == lastImageSent.end() || now - it->second >= imageEvery() || now < it->second;
}

bool addonWatch::sendImage(const platform::DisplayObject& picture, const std::string& eggId, bool force) {
    if (data::models::isVisiting() || !isSupported() || !native.watchSendImage) return false;
    if (!plainId(eggId)) {
        if (!eggId.empty()) Log::error("watch: egg id {} names no plain file; no picture", eggId);
        return false;
    }
    if (!wouldSend(eggId, force)) return false;
    const double now = data::models::modelBase::now();
    markTransfer(eggId);
    const std::string file = eggId + ".png";
    platform::render::CaptureOptions o;
    o.includeOffscreen = true;
    o.fullResolution = true;
    std::string error;
    if (!platform::render::save(picture, file, "temporary", o, &error)) {
        Log::error("watch: the picture of egg {} was not made: {}", eggId, error);
        return false;
    }
    // Recorded only once the file is written, so a failed capture does not start the interval and
    // the next attempt may follow at once.
    lastImageSent[eggId] = now;
    lastImageFile[eggId] = platform::pathFor(file, platform::Folder::Temporary);
    native.watchSendImage(eggId, lastImageFile[eggId]);
    return true;
}

// The timers hold the service weakly, so they are left to fire into nothing (the service may go
// after the engine at exit).
addonWatch::~addonWatch() {
    for (auto id : listeners_) platform::runtime().removeEventListener(id);
}

// Library and watch hold each other weakly, so neither keeps the other alive. Once the library is
// gone, isSupported answers false and sending stops. The watch must already be owned by a
// shared_ptr, as shared_from_this needs it.
void addonWatch::attach(const std::shared_ptr<util::matLibrary>& lib) {
    if (!lib) return;
    std::weak_ptr<util::matLibrary> l = lib;
    native.watchIsSupported = [l] {
        auto x = l.lock();
        return x && x->watchIsSupported();
    };
    native.watchSync = [l](const Value& data) {
        if (auto x = l.lock()) x->watchSync(data);
    };
    // The egg id is dropped because the file name carries it: "<id>.png" comes back in the
    // delivery report.
    native.watchSendImage = [l](const std::string&, const std::string& path) {
        if (auto x = l.lock()) x->watchSendEggImage(path);
    };
    std::weak_ptr<addonWatch> weak = std::static_pointer_cast<addonWatch>(shared_from_this());
    lib->watchSetCallback([weak](const Value& request) {
        if (auto w = weak.lock()) w->onRequest(request);
    });
}

void addonWatch::load() {
    // The listener list doubles as the loaded mark, so a second call adds no duplicate handlers
    // and no second cost timer.
    if (!listeners_.empty()) return;
    // The watch talks through the application's native library, when it has one.
    if (auto app = game::context(); app && !native.watchIsSupported) attach(app->matLibrary);
    std::weak_ptr<addonWatch> weak = std::static_pointer_cast<addonWatch>(shared_from_this());
    for (const char* name : kEggEvents)
        listeners_.push_back(platform::runtime().addEventListener(name, [weak](const Value&) -> Value {
            if (auto w = weak.lock()) {
                w->rebuildEggs();
                w->sync();
            }
            return {};
        }));
    costsTimer_ = platform::engine().timers.performWithDelay(100, [weak](const Value&) {
        if (auto w = weak.lock()) w->sync("careCosts", careCosts(), 1);
    });
}

// The four keys are also the list of meters onRequest accepts: an attribute with no price here is
// refused before it can become a field name in the egg's data.
Value addonWatch::careCosts() {
    Value costs = platform::tbl();
    for (const auto& [meter, key] : {std::pair{"food", "APPLE_WATCH_QUICK_FIX_FOOD_COST"}, std::pair{"mood", "APPLE_WATCH_QUICK_FIX_MOOD_COST"},
                                     std::pair{"energy", "APPLE_WATCH_QUICK_FIX_ENERGY_COST"}, std::pair{"clean", "APPLE_WATCH_QUICK_FIX_CLEAN_COST"}})
        costs.set(meter, data::models::tuning(key, 10));
    return costs;
}

// Changes the table without sending it; callers follow with sync. Without an owner "eggs" becomes
// an empty table, so old eggs do not linger.
void addonWatch::rebuildEggs() {
    if (!synchronizedData.isTable()) synchronizedData = platform::tbl();
    auto o = data::models::owner();
    Value eggs = o ? o->watchEggs() : Value();
    synchronizedData.set("eggs", eggs.isTable() ? eggs : platform::tbl());
}

void addonWatch::rebuildCoins() {
    if (!synchronizedData.isTable()) synchronizedData = platform::tbl();
    auto user = data::models::sessionUser();
    synchronizedData.set("coins", platform::tbl({{"coins", user ? user->getCoins() : 0}, {"charms", user ? user->getCharms() : 0}}));
}

bool addonWatch::onRequest(const Value& r) {
    const std::string kind = r["request"].isString() ? r["request"].str() : r["name"].toString("");
    if (kind == "fileTransferComplete") {
        const std::string file = r["filename"].toString("");
        // "egg7.png" gives "egg7"; a name without a dot is taken whole.
        const std::string id = file.substr(0, file.find('.'));
        Value transfers = synchronizedData.isTable() ? synchronizedData["fileTransfer"] : Value();
        // Only a picture under way: the watch names no new entries into the table.
        if (!transfers.isTable() || !transfers[id.c_str()].isBool()) {
            Log::error("watch: a delivered picture of no egg being sent; ignored");
            return false;
        }
        transfers.set(id.c_str(), false);
        sync("fileTransfer", transfers, 1);
        return true;
    }
    if (kind == "needsSync") {
        // Each picture sent below marks its transfer through sync. Holding delaySync keeps those
        // marks in the table, and the single sync at the end sends them together.
        delaySync = true;
        rebuildEggs();
        rebuildCoins();
        std::vector<std::string> ids;
        if (synchronizedData["eggs"].isTable())
            synchronizedData["eggs"].table()->forEach([&](const Value& id, const Value&) {
                if (id.isString()) ids.push_back(id.str());
            });
        // The ids were copied out first, so no table is being walked while the transfers are
        // written.
        for (const auto& id : ids) sendEggImageById(id, true);
        delaySync = false;
        sync();
        return true;
    }
    if (kind != "basicCare") {
        Log::error("watch: an unknown request; ignored");
        return false;
    }
    // Any sync reached while the egg is saved and the coins are taken only collects its value; the
    // flag is cleared before the timer below sends.
    delaySync = true;
    bool changed = false;
    auto user = data::models::sessionUser();
    auto house = data::models::sessionHouse();
    const std::string attribute = r["attribute"].toString("");
    const Value price = careCosts()[attribute.c_str()];
    std::shared_ptr<data::models::modelEgg> egg;
    if (user && r["id"].isString())
        for (const auto& e : user->getEggs())
            if (e && e->_id == r["id"].str()) egg = e;
    if (!egg || !price.isNumber() || !house) {
        Log::error("watch: a quick care of no known meter or egg; nothing done");
    } else if (user->getCoins() < price.toNumber()) {
        Log::info("watch: a quick care the coins do not cover; nothing done");
    } else {
        const Value body = egg->bodydata;
        if (attribute == "clean") {
            const Value fam = body["clean"];
            const int base = static_cast<int>(fam["baseidx"].toNumber(1));
            // A base index of 4 picks step 3; with a base index of 1 the lower bound keeps step 1,
            // so the index never falls to 0.
            const Value step = fam["steps"][std::max(1, base - 1)]["val"];
            for (const char* zone : {"clean1", "clean2", "clean3", "clean4"}) egg->data.set(zone, step.toNumber(0));
            egg->data.set("cleanupdate", data::models::modelBase::now());
        } else {
            egg->data.set(attribute.c_str(), body[attribute.c_str()]["max"].toNumber(0));
            // The meter's time is set with its value, under the meter's name plus "update": "food"
            // goes with "foodupdate".
            egg->data.set((attribute + "update").c_str(), data::models::modelBase::now());
        }
        egg->dirty = true;
        egg->save(true);
        house->adjustCoins(platform::tbl({{"coins", -price.toNumber()}}));
        changed = true;
    }
    rebuildEggs();
    rebuildCoins();
    delaySync = false;
    // The burst of changes goes out once, a moment later.
    platform::engine().timers.cancel(careTimer_);
    std::weak_ptr<addonWatch> weak = std::static_pointer_cast<addonWatch>(shared_from_this());
    careTimer_ = platform::engine().timers.performWithDelay(100, [weak](const Value&) {
        if (auto w = weak.lock()) w->sync();
    });
    return changed;
}

}  // namespace addons
