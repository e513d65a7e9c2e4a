#pragma once
// The back key's rules for the modal layer: the popup first in the shared layer, else the top
// dialog of the dialog stack. The application's back handling asks these first and goes on with
// its own rules (views, history) only when they answer false.

#include <memory>

namespace comps {
class dialogBase;
}

namespace popups {

// A view that wants to hear of a dialog without buttons that the back key closes.
class DialogClosingListener {
public:
    virtual ~DialogClosingListener() = default;
    virtual void notifyDialogClosing(const std::shared_ptr<comps::dialogBase>& dialog) = 0;
};

// A template popup first in the layer (unless the top dialog is drawn in front of it, opened over
// it: what lies on top answers first): its buttons' `cancel`, else `quit`, else `ok`, else the only
// button of the row, else the popup closes. A popup of two buttons or more whose buttons have not
// turned on yet (still coming in) takes the key and presses nothing. Else the top dialog: its one button, or the first of
// several whose key is "cancel", "no" or "exitminigame" (none when no key matches); a dialog without
// buttons closes (after the current view's notifyDialogClosing). Presses happen 1 ms later through
// the button's trigger. True when the layer took the key.
bool handleBackKey();

}  // namespace popups
