#include "game/addons/addonWatch.h"

#include <cctype>
#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/comps/zaririactor.h"
#include "platform/core/files.h"
#include "platform/render/capture.h"

#include "game/data/models/modelBase.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelUser.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "framework/qvl1000/addons/qvAddons.h"
#include "framework/qvl1100/qvApplicationBase.h"

namespace addons {

using platform::Value;

namespace {

std::shared_ptr<addonWatch>& slot() {
    static std::shared_ptr<addonWatch> w;
    return w;
}

}  // namespace

std::shared_ptr<addonWatch> addonWatch::instance() {
    if (!slot()) slot() = create();
    return slot();
}

void addonWatch::setInstance(std::shared_ptr<addonWatch> watch) { slot() = std::move(watch); }

void addonWatch::registerAddon() {
    qvl1000::registerAddon(kModulePath, [](const std::shared_ptr<qvl1000::qvClassBase>& app, const Value& options) {
        auto watch = create(options);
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
    if (data::models::isVisiting() || !isSupported() || !native.watchSync) return false;
    if (!synchronizedData.isTable()) synchronizedData = platform::tbl();
    if (!key.empty()) synchronizedData.set(key, value);
    double delay = std::isfinite(delaySeconds) ? delaySeconds : 0;
    synchronizedData.set("timestamp", data::models::modelBase::now() + delay);
    if (delaySync) return false;
    // The native side may keep the table past this call: it gets its own copy.
    native.watchSync(Value(synchronizedData.table()->deepCopy()));
    return true;
}

bool addonWatch::sendEggImage(const std::shared_ptr<comps::zaririactor>& actor, bool force) {
    if (!actor || !actor->eui) return false;
    auto egg = actor->model();
    if (!egg) return false;
    return sendImage(*actor->eui, egg->_id, force);
}

bool addonWatch::sendImage(const platform::DisplayObject& picture, const std::string& eggId, bool force) {
    if (data::models::isVisiting() || !isSupported() || !native.watchSendImage || eggId.empty()) return false;
    const double now = data::models::modelBase::now();
    Value limit = data::models::tuningValue("IMAGE_SAVE_MAX_SECONDS");
    double every = limit.isNumber() ? limit.toNumber() : NAN;
    if (!std::isfinite(every) || every < 0) {
        Log::error("watch: IMAGE_SAVE_MAX_SECONDS is {} and no number of seconds; using 30", limit.toString());
        every = 30;
    }
    if (auto it = lastImageSent.find(eggId); !force && it != lastImageSent.end() && now - it->second < every && now >= it->second)
        return false;
    // The id names a file: only its plain characters.
    std::string file = "watch_";
    for (char c : eggId) file += std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ? c : '_';
    file += ".png";
    platform::render::CaptureOptions o;
    o.includeOffscreen = true;
    o.fullResolution = false;
    std::string error;
    if (!platform::render::save(picture, file, "caches", o, &error)) {
        Log::error("watch: the picture of egg {} was not made: {}", eggId, error);
        return false;
    }
    lastImageSent[eggId] = now;
    native.watchSendImage(eggId, platform::pathFor(file, platform::Folder::Caches));
    return true;
}

Value addonWatch::careCosts() {
    Value costs = platform::tbl();
    for (const auto& [meter, key] : {std::pair{"food", "APPLE_WATCH_QUICK_FIX_FOOD_COST"}, std::pair{"mood", "APPLE_WATCH_QUICK_FIX_MOOD_COST"},
                                     std::pair{"energy", "APPLE_WATCH_QUICK_FIX_ENERGY_COST"}, std::pair{"clean", "APPLE_WATCH_QUICK_FIX_CLEAN_COST"}})
        costs.set(meter, data::models::tuning(key, 10));
    return costs;
}

void addonWatch::rebuildEggs() {
    Value eggs = platform::arr({});
    if (auto user = data::models::sessionUser())
        for (const auto& e : user->getEggs()) {
            if (!e || !e->data.isTable()) continue;
            auto stat = [&](const char* k) { return e->data[k].toNumber(0); };
            eggs.table()->append(platform::tbl({{"id", e->_id},
                                                {"name", e->getName()},
                                                {"status", e->getStatus()},
                                                {"food", stat("food")},
                                                {"mood", stat("mood")},
                                                {"energy", stat("energy")},
                                                {"clean", std::min({stat("clean1"), stat("clean2"), stat("clean3"), stat("clean4")})}}));
        }
    if (!synchronizedData.isTable()) synchronizedData = platform::tbl();
    synchronizedData.set("eggs", eggs);
}

void addonWatch::rebuildCoins() {
    if (!synchronizedData.isTable()) synchronizedData = platform::tbl();
    auto user = data::models::sessionUser();
    synchronizedData.set("coins", platform::tbl({{"coins", user ? user->getCoins() : 0}, {"charms", user ? user->getCharms() : 0}}));
}

bool addonWatch::onRequest(const Value& r) {
    const std::string kind = r["request"].isString() ? r["request"].str() : r["name"].toString("");
    bool changed = false;
    if (kind == "basicCare") {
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
                const Value step = fam["steps"][std::max(1, base - 1)]["val"];
                for (const char* zone : {"clean1", "clean2", "clean3", "clean4"}) egg->data.set(zone, step.toNumber(0));
                egg->data.set("cleanupdate", data::models::modelBase::now());
            } else {
                egg->data.set(attribute.c_str(), body[attribute.c_str()]["max"].toNumber(0));
                egg->data.set((attribute + "update").c_str(), data::models::modelBase::now());
            }
            egg->dirty = true;
            egg->save(true);
            house->adjustCoins(platform::tbl({{"coins", -price.toNumber()}}));
            changed = true;
        }
    } else if (kind == "fileTransferComplete") {
        const std::string file = r["filename"].toString("");
        const std::string id = file.substr(0, file.find('.'));
        if (!id.empty()) {
            if (!synchronizedData["fileTransfer"].isTable()) synchronizedData.set("fileTransfer", platform::tbl());
            synchronizedData["fileTransfer"].set(id.c_str(), false);
            changed = true;
        }
    } else if (kind != "needsSync") {
        Log::error("watch: an unknown request; ignored");
        return false;
    }
    rebuildEggs();
    rebuildCoins();
    delaySync = false;
    sync();
    return changed;
}

}  // namespace addons
