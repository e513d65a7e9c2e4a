#include "game/addons/addonDialog.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/addons/qvAddons.h"
#include "framework/qvl1000/addons/qvAppFields.h"
#include "platform/core/runtime.h"

namespace addons::addonDialog {

using platform::Value;

Value apply(const std::shared_ptr<qvl1000::qvClassBase>& app, const Value&) {
    Value dg = platform::tbl({{"enabled", true}, {"dialogs", platform::arr({})}, {"queue", platform::arr({})}});
    qvl1000::setAppField(app, kField, dg);
    return dg;
}

Value dialogRecord() { return qvl1000::appField(kField); }

bool closeDialog(const Value& dialogOrId) {
    Value dg = dialogRecord();
    if (!dg.isTable() || !dg["dialogs"].isTable()) return false;
    Value dialogs = dg["dialogs"];
    int at = 0;
    for (size_t i = 1; i <= dialogs.length() && !at; ++i) {
        Value d = dialogs[static_cast<int>(i)];
        if (d == dialogOrId || (d.isTable() && !dialogOrId.isTable() && !dialogOrId.isNil() && d["id"] == dialogOrId))
            at = static_cast<int>(i);
    }
    if (!at) return false;
    Value dialog = dialogs[at];
    dialogs.table()->remove(at);
    if (dialog.isTable() && !dialog["destroyed"].truthy()) {
        dialog.set("destroyed", true);
        if (dialog["destroy"].isFunction()) dialog["destroy"].call({dialog});
    }
    platform::runtime().dispatchEvent(platform::tbl({{"name", kClosedEvent}, {"dialog", dialog}}));
    Value queue = dg["queue"];
    if (queue.isTable() && queue.length() > 0) {
        Value next = queue[1];
        queue.table()->remove(1);
        dialogs.table()->append(next);
        if (next.isTable() && next["open"].isFunction()) next["open"].call({next});
    }
    return true;
}

void registerAddon() {
    qvl1000::registerAddon(kModulePath, [](const std::shared_ptr<qvl1000::qvClassBase>& app, const Value& options) {
        apply(app, options);
    });
}

}  // namespace addons::addonDialog
