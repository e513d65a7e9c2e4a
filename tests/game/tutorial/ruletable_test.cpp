// The game's tutorial rule table as shipped.
#include "tutorial_fixture.h"

#include <set>

#include "game/tutorial/tutorialrules.h"
#include "game/views/vGame.h"

namespace testtutorial {
namespace {

using Probe = TutorialFixture;

TEST_F(Probe, Paths) {
    auto game = std::dynamic_pointer_cast<game::views::vGame>(app->currentView);
    ASSERT_TRUE(game);
    for (const char* room : {"bathroom", "kitchen", "playroom"}) {
        game->gotoRoom(room, true);
        frame(40);
        for (const char* p : {"view.navButton", "view.careFunnel", "view.careFunnel.careGrowth", "view.careFunnel.careGrowth.meterBack",
                              "view.careFunnel.careGrowth.instahatch", "view.inv", "view.inv.tabs", "view.inv.tabs.1", "view.inv.tabs.2", "view.sv",
                              "view.sv.lamp", "view.banner", "view.banner.personalityEmblem", "view.growButton", "view.mg", "APP.shelf",
                              "APP.shelf.button.hamburger"})
            std::printf("%s %s %s\n", room, p, tutorial::resolveObjectPath(p).isNil() ? "NIL" : "ok");
    }
}

}  // namespace
}  // namespace testtutorial
