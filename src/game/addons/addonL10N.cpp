/*
 * Sets up the game's localiser and lets a development build change the language while it runs.
 * Start-up goes through the registered callback into apply, which records the pinned code and puts
 * the localiser on the application object. Later changes go through switchLanguage, from the
 * stored choice or from a new one. The pinned code is the state kept here, and it stops a stored
 * choice from being applied.
 */
#include "game/addons/addonL10N.h"

#include "framework/qvl1000/addons/qvAddons.h"
#include "framework/qvl1000/addons/qvAppFields.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppConsts.h"
#include "framework/qvl1100/qvSessionManager.h"
#include "game/context.h"
#include "game/data/eggs/eggmanager.h"
#include "game/util/textBox.h"

namespace addons::addonL10N {

using platform::Value;

namespace {
std::string& pinned() {
    static std::string code;
    return code;
}
}  // namespace

const std::string& pinnedLanguage() { return pinned(); }
void setPinnedLanguage(const std::string& code) { pinned() = code; }

std::shared_ptr<util::qvLocalizer> apply(const std::shared_ptr<qvl1000::qvClassBase>& app, const Value& options) {
    Value opts = options.isTable() ? options : Value(platform::Table::make());
    const std::string key = opts.get("key").isString() ? opts.get("key").str() : kDefaultKey;
    util::setOrderedPlaceholders(true);
    // Written on each call, before the localiser is made: options without a string `lang` clear an
    // earlier pin, and the pin stays set even when create returns null.
    setPinnedLanguage(opts.get("lang").isString() ? opts.get("lang").str() : "");
    auto l = util::qvLocalizer::create(opts);
    if (!l) return nullptr;
    if (!l->loaded) {
        auto consts = qvl1000::global("CONST").as<qvl1000::qvAppConsts>();
        // Without a CONST object the device language is asked for as on Android or the simulator.
        bool androidOrSim = consts ? (consts->ANDROID || consts->SIM) : true;
        l->load(util::deviceLanguage(androidOrSim));
    }
    qvl1000::setAppField(app, key, Value(std::static_pointer_cast<platform::Object>(l)));
    return l;
}

const std::vector<std::string>& languageCodes() {
    static const std::vector<std::string> codes = {"de", "en", "es", "fr", "it", "ja", "ko", "nb", "pt", "zh_Hans", "zh_Hant"};
    return codes;
}

void switchLanguage(const std::string& code) {
    util::l10n::setLanguage(util::gameLanguage(code));
    // The wrapping mode follows the language chosen now, not the one of the first layout.
    util::textBox::setPerCharacterMode(std::nullopt);
}

namespace {
std::shared_ptr<data::eggmanager> developerManager() {
    auto app = game::context();
    // One null covers three cases: no context, no manager yet, or an environment below ENV_DEV.
    // The two callers therefore need no build check of their own.
    if (!app || !app->manager || app->env < qvl1100::qvApplicationBase::ENV_DEV) return nullptr;
    return app->manager;
}
}  // namespace

bool applyChosenLanguage() {
    auto manager = developerManager();
    if (!manager || !pinnedLanguage().empty()) return false;
    const Value chosen = manager->getLSItem("chosenLanguage");
    // The stored code goes through gameLanguage before it is compared, so a choice that is already
    // current returns false without switching again.
    if (!chosen.isString() || util::gameLanguage(chosen.str()) == util::l10n::language()) return false;
    switchLanguage(chosen.str());
    return true;
}

bool chooseLanguage(const std::string& code) {
    auto manager = developerManager();
    if (!manager) return false;
    // The pinned code is not consulted here: the choice takes effect at once even in a pinned run,
    // where applyChosenLanguage would ignore the stored value.
    manager->setLSItem("chosenLanguage", util::gameLanguage(code));
    switchLanguage(code);
    return true;
}

void registerAddon() {
    qvl1000::registerAddon(kModulePath, [](const std::shared_ptr<qvl1000::qvClassBase>& app, const Value& options) {
        apply(app, options);
    });
}

}  // namespace addons::addonL10N
