#pragma once
// The one place that registers every class-based dialog under its module name. Each dialog's file
// keeps its own register function; this file calls them all, so a dialog the game opens by name is
// registered whenever the dialog stack is (no static initialisers, which a shared library may run
// late or not at all).

#include <string>

namespace comps {

// Registers every dialog (idempotent).
void registerDialogClasses();

// The registered module name for a dialog name: callers may give the folder too, as
// "comps.dialogRedeemCode" for "dialogRedeemCode".
std::string dialogPath(const std::string& name);

}  // namespace comps
