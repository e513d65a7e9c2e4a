#include "game/popups/backKey.h"

#include "framework/qvl1100/qvApplicationBase.h"
#include "game/addons/addonDialog.h"
#include "game/comps/dialogs/dialogBase.h"
#include "game/comps/dialogs/dialogEggActivityFeed.h"
#include "game/widgets/popups/base.h"
#include "platform/core/engine.h"

namespace popups {

namespace {

// A dialog opened over a popup is drawn in front of it: what the player sees on top answers first.
bool dialogInFront(const std::shared_ptr<Popup>& popup, const std::shared_ptr<comps::dialogBase>& dialog) {
    if (!popup || !dialog || !dialog->ui) return false;
    auto parent = popup->parent();
    return parent && parent == dialog->ui->parent() && dialog->ui->index() > popup->index();
}

// A dialog's chosen button is pressed 1 ms after the key, unless it is gone or disabled by then.
void pressSoon(const std::shared_ptr<kit::GameButton>& button) {
    std::weak_ptr<kit::GameButton> weak = button;
    platform::engine().timers.performWithDelay(1, [weak](const platform::Value&) {
        auto b = weak.lock();
        if (b && !b->isRemoved() && b->isEnabled()) b->trigger();
    });
}

// The button the back key presses on a popup: its cancel, quit or ok, else its only button; null
// when it has none (the popup's close answers the key).
std::shared_ptr<kit::GameButton> backButton(const Popup& popup) {
    auto row = popup.childNamed("buttons");
    if (!row) return nullptr;
    for (const char* name : {"cancel", "quit", "ok"})
        if (auto b = std::dynamic_pointer_cast<kit::GameButton>(child(*row, name))) return b;
    std::shared_ptr<kit::GameButton> only;
    int count = 0;
    if (row->isGroup())
        for (const auto& c : static_cast<platform::Group&>(*row).children())
            if (auto b = std::dynamic_pointer_cast<kit::GameButton>(c)) {
                only = b;
                ++count;
            }
    return count == 1 ? only : nullptr;
}

// Whether the popup asks the player to choose (two buttons or more in its row).
bool isChoice(const Popup& popup) {
    auto row = popup.childNamed("buttons");
    int count = 0;
    if (row && row->isGroup())
        for (const auto& c : static_cast<platform::Group&>(*row).children())
            if (std::dynamic_pointer_cast<kit::GameButton>(c)) ++count;
    return count >= 2;
}

void pressPopup(const std::shared_ptr<Popup>& popup) {
    if (auto b = backButton(*popup)) b->trigger();
    else popup->close(platform::Value());
}

// A popup still coming in has its buttons off, so pressing one now would do nothing: the key is
// kept and pressed once the popup stands open (dropped if it closed meanwhile; pressed anyway
// after about a second, for a popup that never turns its controls on).
void pressWhenOpen(const std::shared_ptr<Popup>& popup, int framesLeft = 60) {
    std::weak_ptr<Popup> weak = popup;
    platform::engine().timers.performWithDelay(16, [weak, framesLeft](const platform::Value&) {
        auto p = weak.lock();
        if (!p || p->closing || p->destroyed || !p->close) return;
        if (!p->everEnabled && framesLeft > 0) pressWhenOpen(p, framesLeft - 1);
        else if (frontPopup() == p) pressPopup(p);
    });
}

}  // namespace

bool handleBackKey() {
    if (comps::dialogEggActivityFeed::closeOpenByBackKey()) return true;
    auto popup = frontPopup();
    if (popup && popup->close && !dialogInFront(popup, comps::dialogOf(addons::addonDialog::topDialog()))) {
        // A choice still coming in has not been seen: the key answers nothing on it (a second
        // quick back after the one that opened it must not decline what it offers). A notice
        // still coming in is closed once it stands open, as the key asked.
        if (!popup->everEnabled && isChoice(*popup)) return true;
        if (!popup->everEnabled && backButton(*popup)) pressWhenOpen(popup);
        else pressPopup(popup);
        return true;
    }
    auto top = comps::dialogOf(addons::addonDialog::topDialog());
    if (!top) return false;
    if (top->buttons.empty()) {
        auto app = qvl1100::APP();
        if (auto* l = app ? dynamic_cast<DialogClosingListener*>(app->currentView.get()) : nullptr)
            l->notifyDialogClosing(top);
        addons::addonDialog::closeDialog(platform::Value(top->id));
        return true;
    }
    if (top->buttons.size() == 1) {
        if (top->buttons[0]) pressSoon(top->buttons[0]);
        return true;
    }
    for (const auto& b : top->buttons) {
        if (b && (b->key == "cancel" || b->key == "no" || b->key == "exitminigame")) {
            pressSoon(b);
            return true;
        }
    }
    return true;
}

}  // namespace popups
