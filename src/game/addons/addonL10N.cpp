#include "game/addons/addonL10N.h"

#include "framework/qvl1000/addons/qvAddons.h"
#include "framework/qvl1000/addons/qvAppFields.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppConsts.h"

namespace addons::addonL10N {

using platform::Value;

std::shared_ptr<util::qvLocalizer> apply(const std::shared_ptr<qvl1000::qvClassBase>& app, const Value& options) {
    Value opts = options.isTable() ? options : Value(platform::Table::make());
    const std::string key = opts.get("key").isString() ? opts.get("key").str() : kDefaultKey;
    util::setOrderedPlaceholders(true);
    auto l = util::qvLocalizer::create(opts);
    if (!l) return nullptr;
    if (!l->loaded) {
        auto consts = qvl1000::global("CONST").as<qvl1000::qvAppConsts>();
        bool androidOrSim = consts ? (consts->ANDROID || consts->SIM) : true;
        l->load(util::deviceLanguage(androidOrSim));
    }
    qvl1000::setAppField(app, key, Value(std::static_pointer_cast<platform::Object>(l)));
    return l;
}

void registerAddon() {
    qvl1000::registerAddon(kModulePath, [](const std::shared_ptr<qvl1000::qvClassBase>& app, const Value& options) {
        apply(app, options);
    });
}

}  // namespace addons::addonL10N
