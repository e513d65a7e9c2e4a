/*
 * Carries a load finding between two application flags and one local setting, so that it outlives
 * a restart until told clears both.
 */
#include "game/views/front/loadNotice.h"

#include "game/context.h"
#include "game/data/eggs/eggmanager.h"

namespace game::views::loadNotice {

using platform::Value;

void keep(Context& app) {
    if (!app.manager) return;
    auto& m = *app.manager;
    // A fresh finding overwrites a kept one, and "failed" wins when both flags are set.
    if (app.CorruptedFileDetected) {
        m.setLSItem(kSetting, "failed");
    } else if (app.RollbackFileDetected) {
        m.setLSItem(kSetting, "rollback");
    } else {
        const Value kept = m.getLSItem(kSetting);
        app.CorruptedFileDetected = kept == Value("failed");
        app.RollbackFileDetected = kept == Value("rollback");
    }
}

void told(Context& app) {
    app.CorruptedFileDetected = false;
    app.RollbackFileDetected = false;
    // Written only when something is kept, so an answer without a kept finding leaves the save
    // alone.
    if (app.manager && !app.manager->getLSItem(kSetting).isNil()) app.manager->setLSItem(kSetting, Value());
}

bool pending(const Context& app) { return app.CorruptedFileDetected || app.RollbackFileDetected; }

}  // namespace game::views::loadNotice
