#include "game/popups/backKey.h"

#include "framework/qvl1100/qvApplicationBase.h"
#include "game/addons/addonDialog.h"
#include "game/comps/dialogs/dialogBase.h"
#include "game/widgets/popups/base.h"

namespace popups {

namespace {

// A dialog opened over a popup is drawn in front of it: what the player sees on top answers first.
bool dialogInFront(const std::shared_ptr<Popup>& popup, const std::shared_ptr<comps::dialogBase>& dialog) {
    if (!popup || !dialog || !dialog->ui) return false;
    auto parent = popup->parent();
    return parent && parent == dialog->ui->parent() && dialog->ui->index() > popup->index();
}

}  // namespace

bool handleBackKey() {
    auto popup = std::dynamic_pointer_cast<Popup>(getActivePopup());
    if (popup && popup->close && !dialogInFront(popup, comps::dialogOf(addons::addonDialog::topDialog()))) {
        auto row = popup->childNamed("buttons");
        if (row) {
            for (const char* name : {"cancel", "quit", "ok"}) {
                if (auto b = std::dynamic_pointer_cast<kit::GameButton>(child(*row, name))) {
                    b->trigger();
                    return true;
                }
            }
            std::shared_ptr<kit::GameButton> only;
            int count = 0;
            if (row->isGroup())
                for (const auto& c : static_cast<platform::Group&>(*row).children())
                    if (auto b = std::dynamic_pointer_cast<kit::GameButton>(c)) {
                        only = b;
                        ++count;
                    }
            if (count == 1) {
                only->trigger();
                return true;
            }
        }
        popup->close(platform::Value());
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
        top->buttons[0]->trigger();
        return true;
    }
    for (const auto& b : top->buttons) {
        if (b && (b->key == "cancel" || b->key == "no" || b->key == "exitminigame")) {
            b->trigger();
            return true;
        }
    }
    return true;
}

}  // namespace popups
