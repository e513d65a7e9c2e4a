#pragma once
// The opening cinematic's script object in its first form: a short flight through the clouds down
// to the island of the player's first house, played as one coroutine by the tutorial's script
// player inside the view's group. The object has the interface the intro view drives (update,
// isdone, skip2naming, toFront, destroy) and is the event host of its script ("camerapathdone",
// "houseshown", "tutorialintrofinished"), so the cinematic's 2.5D scene and its full script (the
// egg touch, the naming, the shop-keeper) replace what happens inside, not the callers.

#include <memory>
#include <string>

#include "game/tutorial/scriptplayer.h"
#include "platform/display/display.h"

namespace tutorial {

class tutorialintroscript : public platform::Object {
public:
    const char* typeName() const override { return "tutorialintroscript"; }
    // Timings of the flight, in ms of the engine clock.
    static constexpr double kFlightMs = 2400, kHouseHoldMs = 1200;

    // parent: the view's group; skipnaming: the flight starts at its end (the egg was named in an
    // earlier run). The script starts at the player's first tick, 20 ms later.
    static std::shared_ptr<tutorialintroscript> create(const platform::GroupPtr& parent, bool skipnaming);
    ~tutorialintroscript() override;

    // One frame of the scene (the clouds drift).
    void update();
    // True once the script's last step has run.
    bool isdone() const;
    // The flight jumps to its end; the script goes on from there.
    void skip2naming();
    // Brings the scene's group to the front of its parent.
    void toFront();
    // Stops the script at its next poll and removes the scene; a second call does nothing.
    void destroy();

    void registerEvent(const std::string& name);
    void raiseEvent(const std::string& name);

    bool skipnaming = false;
    bool destroyed = false;
    platform::GroupPtr scene;
    platform::ImageObjectPtr island;
    platform::GroupPtr clouds;
    std::shared_ptr<scriptplayer> player;

private:
    bool finished_ = false;
    friend Script introScript(platform::Value args);
};

}  // namespace tutorial
