/*
 * Keeps a registry of open dialogs and of dialogs built but hidden, and moves them from waiting to
 * open to destroyed. Opening and queueing both go through build, which puts the dialog on the
 * popup engine's layer. Closing takes a dialog off the list, destroys it and passes the turn to
 * openQueuedDialog, which shows the next waiting dialog or lets the popup engine go on.
 */
#include "game/addons/addonDialog.h"

#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/addons/qvAddons.h"
#include "framework/qvl1000/addons/qvAppFields.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/data/shell.h"

namespace addons::addonDialog {

using platform::Value;

namespace {

std::shared_ptr<Registry>& slot() {
    static std::shared_ptr<Registry> r;
    return r;
}

// The registry, made on first use when start-up has not applied the addon.
Registry& reg() {
    // This one is not put on the application object, and a later apply replaces it with a fresh,
    // empty registry.
    if (!slot()) slot() = std::make_shared<Registry>();
    return *slot();
}

// Without the popups' engine: no layer, nothing told.
struct NoEngine : PopupEngine {
    platform::GroupPtr layer() override { return nullptr; }
    void opened() override {}
    void closed() override {}
    void openQueuedPopup() override {}
    void playSound(const std::string&) override {}
    void hideNativeFields() override {}
    void showNativeFields() override {}
};

// A function-level static exists from its first use, so the engine can be set while the library
// loads, whatever order the files initialise in.
std::shared_ptr<PopupEngine>& engineSlot() {
    static std::shared_ptr<PopupEngine> e;
    return e;
}

PopupEngine& engine() {
    static NoEngine none;
    auto& e = engineSlot();
    return e ? *e : none;
}

std::function<DialogPtr(const Value&)>& plainMaker() {
    static std::function<DialogPtr(const Value&)> m;
    return m;
}

std::string titleOf(const Value& options) { return options["title"].toString(""); }

// Builds the dialog into the shared layer; null when it cannot be built (nothing left behind).
DialogPtr build(const Value& what, Value options) {
    auto layer = engine().layer();
    if (layer) options.set("parent", Value(std::static_pointer_cast<platform::Object>(layer)));
    DialogPtr d;
    if (what.isNil()) {
        if (plainMaker()) d = plainMaker()(options);
        else Log::error("openDialog: no plain dialog is known");
    } else if (what.isString()) {
        const std::string path = dialogPath(what.str());
        // One line for a name no dialog has; the registry tells why a known one made nothing.
        if (!qvl1000::classes().has(path)) Log::error("openDialog: no dialog is named \"{}\"", what.str());
        else if (!(d = qvl1000::classes().createAs<Dialog>(path, options)))
            Log::error("openDialog: the dialog \"{}\" could not be built", what.str());
    } else if ((d = what.as<Dialog>())) {
        // A ready-made dialog was not constructed with these options, so its group is moved onto
        // the shared layer here.
        if (auto ui = d->dialogUi(); ui && layer) layer->insert(ui);
    } else {
        Log::error("openDialog: {} is not a dialog", what.typeName());
    }
    // The object can exist although its contents failed. It is destroyed here so that callers get
    // either a complete dialog or null.
    if (d && !d->dialogBuilt()) {
        Log::error("openDialog: the dialog \"{}\" failed to build its contents", titleOf(options));
        d->destroyDialog();
        d = nullptr;
    }
    return d;
}

Value asOptions(const Value& options) { return options.isTable() ? options : Value(platform::Table::make()); }

}  // namespace

// A name registered as given wins. Otherwise the folder is cut off: "comps.dialogRedeemCode"
// becomes "dialogRedeemCode" if that is registered. A name that matches neither way comes back
// unchanged, and build then finds no class for it.
std::string dialogPath(const std::string& name) {
    static const std::string kFolder = "comps.";
    if (qvl1000::classes().has(name) || name.rfind(kFolder, 0) != 0) return name;
    const std::string bare = name.substr(kFolder.size());
    return qvl1000::classes().has(bare) ? bare : name;
}

std::shared_ptr<Registry> apply(const std::shared_ptr<qvl1000::qvClassBase>& app, const Value& options) {
    auto r = std::make_shared<Registry>();
    if (options.isTable() && options["key"].isString()) r->key = options["key"].str();
    // Only this application type has the addons table; any other still gets the registry as a
    // field below.
    if (auto base = std::dynamic_pointer_cast<qvl1100::qvApplicationBase>(app)) {
        if (!base->addons.isTable()) base->addons = Value(platform::Table::make());
        base->addons.set(r->key, Value(std::static_pointer_cast<platform::Object>(r)));
    }
    qvl1000::setAppField(app, r->key, Value(std::static_pointer_cast<platform::Object>(r)));
    slot() = r;
    // The needs simulation opens the grow and hatch dialogs by their module names.
    util::shell::openDialogHook() = [](const std::string& name, const Value& options) { openDialog(Value(name), options); };
    return r;
}

void registerAddon() {
    qvl1000::registerAddon(kModulePath, [](const std::shared_ptr<qvl1000::qvClassBase>& app, const Value& options) {
        apply(app, options);
    });
}

void setPopupEngine(std::shared_ptr<PopupEngine> e) { engineSlot() = std::move(e); }
void setPlainDialogMaker(std::function<DialogPtr(const Value&)> maker) { plainMaker() = std::move(maker); }

std::shared_ptr<Registry> registry() { return slot(); }
void reset() { slot() = nullptr; }

void destroyAllDialogs() {
    auto r = slot();
    if (!r) return;
    // Disabling and emptying both lists come before any teardown, so a dialog that calls
    // closeDialog while being destroyed finds nothing open and brings up no queued dialog.
    r->enabled = false;
    std::vector<DialogPtr> all;
    all.swap(r->queue);
    // Open dialogs go in front of queued ones and the walk runs backwards: with A, B open and C, D
    // queued, the order is D, C, B, A.
    all.insert(all.begin(), r->dialogs.begin(), r->dialogs.end());
    r->dialogs.clear();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (*it && !(*it)->dialogDestroyed()) (*it)->destroyDialog();
}

platform::ObjectPtr objectOf(const DialogPtr& dialog) { return std::dynamic_pointer_cast<platform::Object>(dialog); }
bool isGone(const DialogPtr& dialog) { return !dialog || dialog->dialogDestroyed(); }

DialogPtr topDialog() {
    auto& r = reg();
    return r.dialogs.empty() ? nullptr : r.dialogs.back();
}

Opened openDialog(const Value& options) { return openDialog(Value(), options); }
Opened queueDialog(const Value& options) { return queueDialog(Value(), options); }

Opened openDialog(const Value& what, const Value& optionsIn) {
    auto& r = reg();
    Value options = asOptions(optionsIn);
    // queueDialog hands back to openDialog only while dialogs are enabled, so the two cannot call
    // each other in a loop.
    if (!r.enabled) return queueDialog(what, options);
    Log::debug(">>> openDialog(\"{}\")", titleOf(options));
    engine().playSound("swoosh2");
    engine().hideNativeFields();
    DialogPtr d = build(what, options);
    if (!d) {
        // The fields were hidden before the build; a failed build brings them back unless another
        // dialog is still open.
        if (r.dialogs.empty()) engine().showNativeFields();
        return {};
    }
    engine().opened();
    r.dialogs.push_back(d);
    return {d, d->dialogId()};
}

Opened queueDialog(const Value& what, const Value& optionsIn) {
    auto& r = reg();
    Value options = asOptions(optionsIn);
    if (r.enabled && r.dialogs.empty()) return openDialog(what, options);
    Log::debug(">>> queueDialog(\"{}\")", titleOf(options));
    DialogPtr d = build(what, options);
    if (!d) return {};
    r.queue.push_back(d);
    // The dialog already sits on the shared layer, so it stays hidden until openQueuedDialog shows
    // it and raises the opened event.
    if (auto ui = d->dialogUi()) ui->setVisible(false);
    return {d, d->dialogId()};
}

// A value that is neither a dialog nor a number means the top dialog. Only open dialogs are
// searched, not the queue. An id that matches none returns false, but the sound, the closed event
// and the queue's turn still happen.
bool closeDialog(const Value& which, bool noNext) {
    auto& r = reg();
    if (r.dialogs.empty()) return false;
    int64_t id;
    if (auto d = which.as<Dialog>()) id = d->dialogId();
    else if (which.isNumber()) id = which.toInt();
    else id = r.dialogs.back()->dialogId();
    Log::debug(">>> closeDialog()");
    engine().playSound("swoosh3");
    std::vector<DialogPtr> closing;
    for (auto it = r.dialogs.begin(); it != r.dialogs.end();) {
        if ((*it)->dialogId() == id) {
            // Taken off the list before it is destroyed, so code run by its teardown no longer
            // finds it open.
            closing.push_back(*it);
            it = r.dialogs.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& d : closing) d->destroyDialog();
    engine().closed();
    if (!noNext) openQueuedDialog();
    // Checked after the queue had its turn, so the fields stay hidden when a queued dialog has
    // just taken the place of the closed one.
    if (r.dialogs.empty()) engine().showNativeFields();
    return !closing.empty();
}

void closeAllDialogs(std::optional<int64_t> kept) {
    auto& r = reg();
    if (r.dialogs.empty()) return;
    // closeDialog erases from the list, so the walk uses a copy, top dialog first. Passing true
    // for noNext holds the queue back until the walk is done.
    std::vector<DialogPtr> open(r.dialogs.rbegin(), r.dialogs.rend());
    for (auto& d : open)
        if (!kept || d->dialogId() != *kept) closeDialog(Value(d->dialogId()), true);
    openQueuedDialog();
}

void enableDialogs(bool flag) {
    Log::debug(">>> enableDialogs({})", flag ? "true" : "false");
    reg().enabled = flag;
    openQueuedDialog();
}

void openQueuedDialog() {
    auto& r = reg();
    if (!r.enabled) return;
    // One dialog per call, and only onto an empty stack. In the other cases the popup engine is
    // asked, also while a dialog is still open.
    if (r.dialogs.empty() && !r.queue.empty()) {
        DialogPtr d = r.queue.front();
        r.dialogs.push_back(d);
        if (auto ui = d->dialogUi()) ui->setVisible(true);
        engine().opened();
        r.queue.erase(r.queue.begin());
        return;
    }
    engine().openQueuedPopup();
}

}  // namespace addons::addonDialog
