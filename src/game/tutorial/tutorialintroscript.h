#pragma once
// The opening cinematic's script object: it builds the 2.5D intro scene in the view's group, loads
// the scene description into it and plays the one script against it (the flight to the sleeping
// egg, the touch that wakes it, the naming, the descent, the shop-keeper's speech, the trip to the
// house and the tap on its door). It is the event host of that script, with the script player's
// event operations, and the scene's listener: the scene raises "camerapathdone", "skiptext",
// "finishediting" and "houseshown" on it and hands it the touches of the egg and the door.
//
// Each object has its own script arguments, so destroying one never stops another's script.

#include <memory>
#include <string>

#include "game/comps/effects/scriptplayer.h"
#include "game/views/sceneTutorial.h"
#include "platform/display/display.h"

namespace intro {
class Scene;
}

namespace tutorial {

class tutorialintroscript : public EventHost, public game::views::IntroScript {
public:
    const char* typeName() const override { return "tutorialintroscript"; }
    static constexpr double kPollMs = 20;

    // parent: the view's group; skipnaming: the camera path starts at its end and the egg is
    // neither touched nor named. The script's first run comes 20 ms later.
    static std::shared_ptr<tutorialintroscript> create(const platform::GroupPtr& parent, bool skipnaming);
    ~tutorialintroscript() override;

    // One frame of the scene.
    void update() override;
    // True once "tutorialintrofinished" is raised.
    bool isdone() const override { return isRegistered("tutorialintrofinished") && isEventRaised("tutorialintrofinished", true); }
    // The camera path jumps to its end and "camerapathdone" is raised, unless it is raised already.
    void skip2naming() override;
    void toFront() override;
    platform::GroupPtr getGroup() const;
    // "eggtouched" for a target whose object type is "egg", "doortouched" for the door.
    void touch(const platform::Value& event);
    void addScript(ScriptFn script);
    // Stops the script at its next poll and destroys the scene; a second call does nothing.
    void destroy() override;

    std::shared_ptr<intro::Scene> introscene;
    platform::Value args;  // this object's script arguments: cancel
    bool skipnaming = false, initd = false, destroyed = false;

protected:
    Texts texts() const override;
};

}  // namespace tutorial
