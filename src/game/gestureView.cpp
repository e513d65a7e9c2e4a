/*
 * Casts the application's current view to a borrowed pointer, which callers must not keep across
 * view changes.
 */
#include "game/gestureView.h"

#include "framework/qvl1100/qvApplicationBase.h"

namespace widgets {

GestureView* currentGestureView() {
    auto app = qvl1100::APP();
    if (!app || !app->currentView) return nullptr;
    return dynamic_cast<GestureView*>(app->currentView.get());
}

}  // namespace widgets
