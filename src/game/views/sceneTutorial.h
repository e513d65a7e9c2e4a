#pragma once
// A scene's tutorial machine as the scene drives it. The machines live in tutorial/, above the
// scenes: each scene has a maker that the tutorial folder sets at start (tutorial::installSceneTutorials);
// without one the scene runs with no tutorial.

#include <memory>
#include <string>

#include "platform/display/display.h"

namespace game::views {

// The neighbourhood lesson's progress key and its first step.
inline constexpr const char* kNhoodTutorialKey = "tutHood";
inline constexpr const char* kNhoodTutorialWelcome = "welcome";

class SceneTutorial {
public:
    virtual ~SceneTutorial() = default;
    // Only when not started; answers whether it started.
    virtual bool start(const std::string& id = "") = 0;
    // Only while started: the step id is done.
    virtual bool finished(const std::string& id) = 0;
    virtual void destroy() = 0;
};

// The backyard's machine also marks the hatched creature's farewell.
class BackyardTutorial : public SceneTutorial {
public:
    virtual void farewellegg(bool entering) = 0;
};

// The opening cinematic's script as the intro scene drives it.
class IntroScript {
public:
    virtual ~IntroScript() = default;
    virtual void update() = 0;
    virtual bool isdone() const = 0;
    virtual void skip2naming() = 0;
    virtual void toFront() = 0;
    virtual void destroy() = 0;
};

}  // namespace game::views
