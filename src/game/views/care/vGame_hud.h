#pragma once
// The HUD pieces the care scene places: the heart button and the visitor card while visiting,
// the insta-hatch button for the player's own egg, the tickle gift. The insta-hatch button stands at a fixed
// anchor below the name banner's left end until the growth meter places it beside itself
// (`instaHatch->button->setPosition`).

#include <memory>

#include "platform/display/image.h"
#include "platform/value/value.h"

namespace comps {
class ButtonInstaHatch;
class ButtonTickleGift;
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
    std::shared_ptr<comps::ButtonTickleGift> tickleGift;
    // While visiting a player who has never had a tickle gift: the tickle hint over the egg.
    platform::ImageObjectPtr ticklePrompt;
    void destroy();
    // After the start outside the care tutorial: the tickle hint blinks out, in and out again.
    void fadeTicklePrompt();
    // On resume: the mail icon follows the user's unread messages, hidden in a minigame.
    void refreshMail(bool inMinigame);
    // Every frame: the tickle gift (made once the tickle microgame exists); while visiting its
    // state goes into the scene's giftState, which the scene keeps for the visit.
    void update(vGame& scene);
};

// The visit's tickle-gift states by house type and basket slot (made when a visit starts).
platform::Value visitTickleGiftStates();

std::shared_ptr<CareHud> buildCareHud(vGame& scene);

}  // namespace game::views
