#pragma once
// The dialog addon in its first form: the dialog record `_dg` of the application object
// ({enabled, dialogs (open dialogs, oldest first), queue}) and closeDialog. The dialog engine
// builds on this record: it opens dialogs into `dialogs` and queues the ones waiting behind them.

#include <memory>

#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"

namespace addons::addonDialog {

constexpr const char* kModulePath = "com.vantorel.zariri.addons.addonDialog";
constexpr const char* kField = "_dg";
constexpr const char* kClosedEvent = "evtPopupClosed";

// Stores a fresh record {enabled = true, dialogs = {}, queue = {}} as APP._dg and returns it.
platform::Value apply(const std::shared_ptr<qvl1000::qvClassBase>& app, const platform::Value& options = {});
// The record of the published application object (nil without one).
platform::Value dialogRecord();
// Closes an open dialog, given as its record or its `id`: runs its `destroy` (once), takes it out
// of `dialogs`, dispatches "evtPopupClosed" {dialog} and opens the first queued dialog (moved to
// `dialogs`, its `open` run). False when no open dialog matches.
bool closeDialog(const platform::Value& dialogOrId);
void registerAddon();

}  // namespace addons::addonDialog
