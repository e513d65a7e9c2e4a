// The tutorial machines behind the scenes' tutorial makers.

#include "game/tutorial/tBackyard.h"
#include "game/tutorial/tNhood.h"
#include "game/tutorial/tNursery.h"
#include "game/tutorial/tutorialintroscript.h"
#include "game/views/nhood/vBackyard.h"
#include "game/views/nhood/vNhood.h"
#include "game/views/nursery/vNursery.h"
#include "game/views/front/vTutorialIntro.h"

namespace tutorial {

// Fills each scene's maker slot with a function that builds its tutorial machine. The explicit
// return types convert each machine to the interface the slot hands back, so a scene can use its
// tutorial without naming the concrete class. Running this again only assigns equivalent makers.
// The intro differs from the others: it is given a parent group and the skipnaming flag instead of
// its scene.
void installSceneTutorials() {
    using namespace game::views;
    vBackyard::tutorialMaker() = [](const std::shared_ptr<vBackyard>& host) -> std::shared_ptr<BackyardTutorial> { return tBackyard::create(host); };
    vNhood::tutorialMaker() = [](const std::shared_ptr<vNhood>& host) -> std::shared_ptr<SceneTutorial> { return tNhood::create(host); };
    vNursery::tutorialMaker() = [](const std::shared_ptr<vNursery>& host) -> std::shared_ptr<SceneTutorial> { return tNursery::create(host); };
    vTutorialIntro::scriptMaker() = [](const platform::GroupPtr& parent, bool skipnaming) -> std::shared_ptr<IntroScript> {
        return tutorialintroscript::create(parent, skipnaming);
    };
}

}  // namespace tutorial
