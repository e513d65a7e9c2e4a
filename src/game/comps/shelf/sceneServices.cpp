/*
 * Finds the service the current view offers, asking at call time: a view that derives from the
 * interface is taken before one that hands it out through `SceneServices`.
 */
#include "game/comps/shelf/sceneServices.h"

#include "framework/qvl1000/ui/qvViewBase.h"
#include "framework/qvl1100/qvApplicationBase.h"

namespace comps {

namespace {
std::shared_ptr<qvl1000::qvViewBase> view() {
    auto app = qvl1100::APP();
    return app ? app->currentView : nullptr;
}
}  // namespace

ItemBadgeRule* currentBadgeRule() {
    // A `dynamic_cast` of null gives null, so having no current view needs no check of its own.
    if (auto* rule = dynamic_cast<ItemBadgeRule*>(view().get())) return rule;
    auto* services = dynamic_cast<SceneServices*>(view().get());
    return services ? services->badgeRule() : nullptr;
}
CareSceneRooms* currentCareRooms() {
    if (auto* rooms = dynamic_cast<CareSceneRooms*>(view().get())) return rooms;
    auto* services = dynamic_cast<SceneServices*>(view().get());
    return services ? services->careRooms() : nullptr;
}
std::string currentViewName() {
    auto v = view();
    return v ? v->name : "";
}

}  // namespace comps
