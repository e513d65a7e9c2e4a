/*
 * Replaces the current wallet with a new one, records it on the application under a key and makes
 * it the current one through setCoind().
 */
#include "game/comps/hud/addonCoinDisplay.h"

#include "framework/qvl1000/addons/qvAddons.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/comps/hud/coinDisplay.h"

namespace addons::addonCoinDisplay {

using platform::Value;

std::shared_ptr<comps::coinDisplay> apply(const std::shared_ptr<qvl1000::qvClassBase>& app, const Value& options) {
    Value opts = options.isTable() ? options : Value(platform::Table::make());
    // The old wallet is destroyed before the new one is made, so the two don't share the stage.
    if (auto old = comps::coind()) old->destroy();
    auto wallet = comps::coinDisplay::create();  // into the stage: above the application's views
    wallet->group()->name = "coinDisplay";
    std::string key = opts["key"].isString() ? opts["key"].str() : kDefaultKey;
    // An application of another type gets no record, but the wallet still becomes the current one.
    if (auto base = std::dynamic_pointer_cast<qvl1100::qvApplicationBase>(app)) {
        if (!base->addons.isTable()) base->addons = Value(platform::Table::make());
        base->addons.set(key, Value(wallet));
    }
    comps::setCoind(wallet);
    return wallet;
}

void registerAddon() {
    qvl1000::registerAddon(kModulePath, [](const std::shared_ptr<qvl1000::qvClassBase>& app, const Value& options) {
        apply(app, options);
    });
}

}  // namespace addons::addonCoinDisplay
