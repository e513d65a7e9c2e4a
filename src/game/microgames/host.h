#pragma once
// What the care microgames take of the care scene: its egg and actor, its layers and HUD parts,
// the bottom bar, the shelf and the scene's own steps (clearMG, the shelf, a coin). The care scene
// implements it; a microgame holds it weakly (microBase::host).

#include <memory>
#include <string>

#include "platform/display/display.h"
#include "platform/value/value.h"

namespace data::models {
class modelEgg;
}
namespace comps {
class zaririactor;
class superNav;
}
namespace qvl1000 {
class qv2DLayer;
class qvClassBase;
}

namespace microgames {

class Host {
public:
    virtual ~Host() = default;
    // The scene was destroyed (its microgames then do nothing).
    virtual bool mgHostGone() const = 0;
    virtual std::shared_ptr<data::models::modelEgg> mgEgg() const = 0;
    virtual std::shared_ptr<comps::zaririactor> mgActor() const = 0;
    // The layer the actor stands in (particles go there), null before the scene has it.
    virtual std::shared_ptr<qvl1000::qv2DLayer> mgGameLayer() const = 0;
    // The scene's root group, its HUD, its front layer, the bar's button and the bar's layer.
    virtual platform::GroupPtr mgUi() const = 0;
    virtual platform::GroupPtr mgHud() const = 0;
    virtual platform::GroupPtr mgFront() const = 0;
    virtual platform::DisplayObjectPtr mgNavButton() const = 0;
    virtual platform::GroupPtr mgNavLayer() const = 0;
    // The found-sticker toy in the scene, or null.
    virtual platform::DisplayObjectPtr mgSticker() const = 0;
    // The bottom bar, or null.
    virtual std::shared_ptr<comps::superNav> mgNav() const = 0;
    // A minigame room is open.
    virtual bool mgInMinigame() const = 0;
    // A drag microgame (or one a room installed) is under way.
    virtual bool mgDragUnderWay() const = 0;
    // Forgets and destroys the current drag microgame (vGame::clearMG).
    virtual void mgClear() = 0;
    virtual void mgRewardCoin(double n) = 0;
    virtual void mgPoof(double x, double y) = 0;
    // The shelf: shown again, hidden, its display group (null without a shelf), and the drag in
    // progress ended as a drop (nothing without a shelf).
    virtual void mgShowShelf() = 0;
    virtual void mgHideShelf() = 0;
    virtual platform::GroupPtr mgShelfGroup() const = 0;
    virtual void mgEndShelfDrag(const platform::Value& drop) = 0;
    // The care funnel of the meters, or null.
    virtual std::shared_ptr<qvl1000::qvClassBase> mgCareFunnel() const = 0;
    // The sleep microgame is taking the scene to the sleep minigame (on until it got there).
    virtual void mgSetSleepTransition(bool on) = 0;
    // Switches to the room at once (the sleep minigame).
    virtual void mgGotoRoomNow(const std::string& room) = 0;
    // Restarts the scene's idle wait at now; false when the wait is off (then nothing changes).
    virtual bool mgRestartIdleWait(double now) = 0;
};

}  // namespace microgames
