#pragma once
// The HUD pieces the care scene places: the heart button and the visitor card while visiting,
// the insta-hatch button for the player's own egg. The insta-hatch button stands at a fixed
// anchor below the name banner's left end until the growth meter places it beside itself
// (`instaHatch->button->setPosition`).

#include <memory>

namespace comps {
class ButtonInstaHatch;
class NestaraUserOverlay;
class housemailicon;
class heartButton;
}  // namespace comps

namespace game::views {

class vGame;

struct CareHud {
    std::shared_ptr<comps::heartButton> heart;
    std::shared_ptr<comps::NestaraUserOverlay> card;
    std::shared_ptr<comps::ButtonInstaHatch> instaHatch;
    std::shared_ptr<comps::housemailicon> mailIcon;
    void destroy();
};

std::shared_ptr<CareHud> buildCareHud(vGame& scene);

}  // namespace game::views
