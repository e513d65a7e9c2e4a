/*
 * Makes the sticker tracker and publishes it in two places: a static slot read through instance(),
 * and the application's addons table. registerAddon only stores the callback that does this; the
 * count itself is taken in init.
 */
#include "game/addons/addonStickerTracker.h"

#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "framework/qvl1000/addons/qvAddons.h"
#include "framework/qvl1100/qvApplicationBase.h"

namespace addons {

using platform::Value;

namespace {

std::shared_ptr<addonStickerTracker>& slot() {
    static std::shared_ptr<addonStickerTracker> t;
    return t;
}

}  // namespace

std::shared_ptr<addonStickerTracker> addonStickerTracker::instance() { return slot(); }

void addonStickerTracker::setInstance(std::shared_ptr<addonStickerTracker> tracker) { slot() = std::move(tracker); }

void addonStickerTracker::registerAddon() {
    qvl1000::registerAddon(kModulePath, [](const std::shared_ptr<qvl1000::qvClassBase>& app, const Value& options) {
        auto tracker = create(options);
        // Set before the application is checked, so instance() works even when the application is
        // of another class and has no addons table.
        setInstance(tracker);
        auto base = std::dynamic_pointer_cast<qvl1100::qvApplicationBase>(app);
        if (!base) return;
        if (!base->addons.isTable()) base->addons = platform::tbl();
        Value key = options["key"];
        // A key that is missing, empty or not a string falls back to the default.
        base->addons.set(key.isString() && !key.str().empty() ? key : Value(kDefaultKey), Value(tracker));
    });
}

void addonStickerTracker::init(const Value& options) {
    qvClassBase::init(options);
    auto user = data::models::sessionUser();
    unstuck = user ? static_cast<double>(user->numUnstuckStickers()) : 0;
}

}  // namespace addons
