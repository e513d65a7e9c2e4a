#pragma once
// What the item icons and the inventory shelf ask of the scene they stand in (APP.currentView).
// A scene offers a service by deriving from its interface, or hands it out through `SceneServices`
// (the care scene, `vGame`, answers both through its own operations); a scene that offers none is
// left alone.
//
// ItemBadgeRule: the care scene's "new" marks, from its saved table "pzGame" (`badges`, `seen`).
// CareSceneRooms: the care scene's minigame rooms.

#include <memory>
#include <string>

namespace comps {

class ItemBadgeRule {
public:
    virtual ~ItemBadgeRule() = default;
    virtual bool needsBadge(const std::string& itemId) = 0;
    virtual bool getBeenThere(const std::string& itemId) = 0;
    virtual void setBeenThere(const std::string& itemId) = 0;
};

class CareSceneRooms {
public:
    virtual ~CareSceneRooms() = default;
    // False when the egg cannot play a minigame now (the scene tells the player why).
    virtual bool minigameAvailable() = 0;
    virtual void gotoRoom(const std::string& room, bool flag) = 0;
};

// A scene that answers through its own operations hands the services out instead of deriving
// from them (the care scene, whose operations keep their own names and arguments).
class SceneServices {
public:
    virtual ~SceneServices() = default;
    virtual ItemBadgeRule* badgeRule() { return nullptr; }
    virtual CareSceneRooms* careRooms() { return nullptr; }
};

// The current scene as one of these services, or null.
ItemBadgeRule* currentBadgeRule();
CareSceneRooms* currentCareRooms();
// The current scene's name ("" without one).
std::string currentViewName();

}  // namespace comps
