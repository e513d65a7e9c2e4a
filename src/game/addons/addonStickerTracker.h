#pragma once
// The sticker tracker (APP.stickers). It keeps `unstuck`, the number of collected stickers not
// yet placed in the sticker book: counted from the user's sticker states when the tracker
// starts, then raised and lowered by the user model as stickers are collected and placed.

#include <memory>

#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"

namespace addons {

class addonStickerTracker : public qvl1000::qvClassBase {
public:
    static constexpr const char* kModulePath = "addons.addonStickerTracker";
    static constexpr const char* kDefaultKey = "stickers";

    static std::shared_ptr<addonStickerTracker> create(const platform::Value& options = {}) {
        return make<addonStickerTracker>(options);
    }
    const char* typeName() const override { return "addonStickerTracker"; }

    // The running tracker (APP.stickers); nullptr until the addon is applied.
    static std::shared_ptr<addonStickerTracker> instance();
    static void setInstance(std::shared_ptr<addonStickerTracker> tracker);
    // Registers the addon under its module path: apply makes a tracker from the options, makes it
    // the running one and keeps it in the application's addons map under `key` (or "stickers").
    static void registerAddon();

    // Collected stickers (state 2) not yet placed.
    double unstuck = 0;

    // Counts `unstuck` from the session's user (0 without one).
    void init(const platform::Value& options) override;
};

}  // namespace addons
