#pragma once
// The first care of the first egg (`tGame`): the care scene's tutorial machine. It leads the
// player through the bathroom (the sticker, then cleaning with the sponge), the room navigation
// to the kitchen, the meal, the grow button, the navigation to the playroom, the tickle and the
// hand-over to the insta-hatch. It decides what the scene shows and allows, keeps the needed items
// in stock, fills the egg, shows the hints after their waits and raises the events the rule
// engine's shop-keeper lines listen to. "tutGame" resumes it at the meal ("startEating") or the
// tickle ("startTickle"); an id that names no step is warned about and starts at "intro".

#include <memory>
#include <string>
#include <vector>

#include "game/tutorial/tBase.h"
#include "platform/core/runtime.h"

namespace game::views {
class vGame;
}
namespace comps {
class ButtonInstaHatch;
}

namespace tutorial {

class tGame : public tBase {
public:
    // Makes the machine for the care scene (its tutorial seam uses it).
    static std::shared_ptr<tGame> create(const std::shared_ptr<game::views::vGame>& host);
    // Installs the care scene's maker of this machine.
    static void install();

    std::string nextnav;
    bool hinting = false;
    double waitTimer = 0, pulseWaitTimer = 0, gestureTimer = 0;
    bool collectedSticker = false, foodPrefActivated = false, requestFulfilled = false, fadedInGrowthButton = false,
         grew = false, eggTickleCompleted = false, dragging = false;
    int lasttr = 0;
    double lasttickle = -1;
    platform::ImageObjectPtr tutorialBurstImage;
    int burstAlive = 0;

    void onStart(const std::string& id) override;
    // The kitchen's end of the meal (5 s after a successful feeding).
    void endEating(bool entering);
    void destroy() override;

    // The encouragement text over the egg (public for the tests).
    void burst(const std::string& key);

protected:
    std::string unknownIdWarning() const override { return "Unable to continue tGame with id \"{}\"!"; }

private:
    std::weak_ptr<game::views::vGame> game_;
    std::vector<platform::ListenerId> listeners_;
    platform::ListenerId dragListener_ = 0;
    platform::TimerHandle endEatingTimer_, dropTimer_;
    // The growth meter's insta-hatch button, made for the hand-over when the meter has none.
    std::shared_ptr<comps::ButtonInstaHatch> instaHatch_;
    void giveMeterInstaHatch();
    void build();
    void listen();
    void fillEgg(bool clean);
    void keepInStock(const char* key, const char* fallback);
    void inventoryHints(bool scrubbing, bool firstStep);
    void showGrowButton(bool fade);
    void setFoodRequest();
    void listenToShelfDrags();
    // The end of a drag from the shelf, told to the rules as "evtInvItemDropped" when it counts.
    void relayDrop(const platform::Value& item);
};

}  // namespace tutorial
