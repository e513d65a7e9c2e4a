/*
 * Builds a stats engine from the options and makes it the current one; apply does all the work,
 * and registerAddon hands the framework a callback that runs it.
 */
#include "game/addons/addonEggtimer.h"

#include "game/data/stats/statengine.h"
#include "framework/qvl1000/addons/qvAddons.h"
#include "framework/qvl1100/qvApplicationBase.h"

namespace addons::addonEggtimer {

using platform::Value;

std::shared_ptr<data::stats::statengine> apply(const std::shared_ptr<qvl1000::qvClassBase>& app, const Value& options) {
    Value opts = options.isTable() ? options : Value(platform::Table::make());
    auto engine = data::stats::statengine::create(opts);
    // The old engine is destroyed before the new one is published and started, so the two do not
    // run side by side.
    if (auto old = data::stats::eggtimer(); old && old != engine) old->destroy();
    std::string key = opts["key"].isString() ? opts["key"].str() : kDefaultKey;
    if (auto base = std::dynamic_pointer_cast<qvl1100::qvApplicationBase>(app)) {
        if (!base->addons.isTable()) base->addons = Value(platform::Table::make());
        base->addons.set(key, Value(engine));
    }
    data::stats::setEggtimer(engine);
    engine->start();
    return engine;
}

void registerAddon() {
    qvl1000::registerAddon(kModulePath, [](const std::shared_ptr<qvl1000::qvClassBase>& app, const Value& options) {
        apply(app, options);
    });
}

}  // namespace addons::addonEggtimer
