#include "game/addons/addonWatch.h"

#include <cmath>

#include "game/data/models/modelBase.h"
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

}  // namespace addons
