#include "game/addons/addonWatch.h"

#include <cctype>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/comps/zaririactor.h"
#include "platform/core/files.h"
#include "platform/render/capture.h"

#include "game/data/models/modelBase.h"
#include "game/data/models/modelEgg.h"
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

}  // namespace addons
