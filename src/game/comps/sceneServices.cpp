/*
 * Asks the application's current view whether it implements a service, by dynamic_cast, so callers
 * need not know the scene's class.
 */
#include "game/comps/sceneServices.h"

#include "framework/qvl1000/ui/qvViewBase.h"
#include "framework/qvl1100/qvApplicationBase.h"

namespace comps {

namespace {
std::shared_ptr<qvl1000::qvViewBase> view() {
    auto app = qvl1100::APP();
    return app ? app->currentView : nullptr;
}
}  // namespace

// Null without an application or view, or when the view lacks the interface. The pointer owns
// nothing, so don't keep it across scene changes.
ItemBadgeRule* currentBadgeRule() { return dynamic_cast<ItemBadgeRule*>(view().get()); }
CareSceneRooms* currentCareRooms() { return dynamic_cast<CareSceneRooms*>(view().get()); }
std::string currentViewName() {
    auto v = view();
    return v ? v->name : "";
}

}  // namespace comps
