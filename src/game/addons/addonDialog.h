#pragma once
// The dialog stack: the operations with which the game opens, queues and closes its class-based
// dialogs (dialogBase and the dialogs on it). Its registry lives on the application object under
// the addon's key ("_dg" unless the options give another `key`): `enabled`, the open `dialogs`
// (oldest first, the last one on top) and the `queue` of dialogs built and hidden.
//
// Dialogs share the popup engine's layer gActivePopups: a dialog opens at once above whatever is
// shown (unless dialogs are disabled: then it waits in the queue); a template popup waits while any
// dialog is open or queued, and gets its turn when the stack closes its last dialog and shows no
// queued one. Closing destroys the dialog at once.
//
// Start-up applies the addon (before addonEggtimer): registerAddon() in the game's classes, and
// kModulePath in the addons list. The registry is also the application's field `_dg` (APP._dg).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1000/qvClassBase.h"
#include "platform/display/group.h"
#include "platform/value/value.h"

namespace addons {

// What the stack needs of a dialog (comps::dialogBase implements it): its group on the shared
// layer, whether its contents built, its id, and its end. Callers who want the dialog class cast
// (comps::dialogOf).
class Dialog {
public:
    virtual ~Dialog() = default;
    virtual platform::DisplayObjectPtr dialogUi() const = 0;
    virtual bool dialogBuilt() const = 0;
    virtual int64_t dialogId() const = 0;
    virtual void destroyDialog() = 0;
    virtual bool dialogDestroyed() const = 0;
};

}  // namespace addons

namespace addons::addonDialog {

constexpr const char* kModulePath = "com.vantorel.zariri.addons.addonDialog";
constexpr const char* kDefaultKey = "_dg";
// The plain message dialog's module path (comps::dialogBase).
constexpr const char* kPlainDialog = "com.vantorel.zariri.comps.dialogBase";

using DialogPtr = std::shared_ptr<Dialog>;

class Registry : public platform::Object {
public:
    const char* typeName() const override { return "addonDialog"; }
    bool enabled = true;
    std::vector<DialogPtr> dialogs;  // open, oldest first
    std::vector<DialogPtr> queue;    // built and hidden, first in first out
    std::string key = kDefaultKey;
};

// Creates the registry on the application object (replacing one applied before). Each dialog kind
// registers itself under its module names where it is defined (comps::DialogKind).
std::shared_ptr<Registry> apply(const std::shared_ptr<qvl1000::qvClassBase>& app, const platform::Value& options = {});
void registerAddon();
// The registry in force (null before apply).
std::shared_ptr<Registry> registry();
// Forgets it (tests).
void reset();

struct Opened {
    DialogPtr dialog;
    int64_t id = -1;  // -1 when nothing was built
};

// `what`: nil (the plain dialog), a module name, or a built dialog object. The options' parent
// becomes gActivePopups. A dialog that cannot be built enters no list and leaves no group.
Opened openDialog(const platform::Value& what, const platform::Value& options);
Opened openDialog(const platform::Value& options = {});
Opened queueDialog(const platform::Value& what, const platform::Value& options);
Opened queueDialog(const platform::Value& options = {});
// which: a dialog id, a dialog object, or nil for the top dialog. True when it closed one.
bool closeDialog(const platform::Value& which = {}, bool noNext = false);
void closeAllDialogs(std::optional<int64_t> kept = std::nullopt);
// The exit: destroys every open and queued dialog at once (each one's own teardown runs, so what it
// holds is let go), newest first, opening nothing after.
void destroyAllDialogs();
void enableDialogs(bool flag);
void openQueuedDialog();

// The registered module name for a dialog name: callers may give the folder too, as
// "comps.dialogRedeemCode" for "dialogRedeemCode".
std::string dialogPath(const std::string& name);

// A dialog as an object (null for none): callers below the dialogs read it through a face of their
// own (dynamic_pointer_cast) or close it by it.
platform::ObjectPtr objectOf(const DialogPtr& dialog);
// True for a dialog destroyed (closed) or none.
bool isGone(const DialogPtr& dialog);

// The popup engine the stack shares its layer and its turns with. The popups set theirs as the
// game's library loads (popups/dialogLayer); without one a dialog opens on the stage and no one
// else is told.
class PopupEngine {
public:
    virtual ~PopupEngine() = default;
    // The shared layer (gActivePopups).
    virtual platform::GroupPtr layer() = 0;
    // Raise the engine's opened and closed events.
    virtual void opened() = 0;
    virtual void closed() = 0;
    // A waiting template popup gets its turn.
    virtual void openQueuedPopup() = 0;
    virtual void playSound(const std::string& name) = 0;
    virtual void hideNativeFields() = 0;
    virtual void showNativeFields() = 0;
};
void setPopupEngine(std::shared_ptr<PopupEngine> engine);
// The maker of the plain dialog opened when no name is given; comps::dialogBase sets it as the
// game's library loads (without one such an open builds nothing).
void setPlainDialogMaker(std::function<DialogPtr(const platform::Value& options)> maker);

// The top open dialog, or null.
DialogPtr topDialog();

}  // namespace addons::addonDialog
