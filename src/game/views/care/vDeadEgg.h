#pragma once
// The death screen: entered when an egg dies (from the care scene or the nursery's dead basket).
// It records the death once (not again when it comes back from the charm store), shows a memorial
// card with a floating ghost and the cause of death, and its continue button offers to bring the
// egg back: free in the haunted house, free for a life potion, else for charms. Accepting revives
// the egg into its basket; declining leaves it to the graveyard. Either way the nursery follows.
//
// Options: egg (else the session's egg), eggRequest (the risky request that killed it, or
// "feral"), returning (back from the charm store: the offer opens again at once).

#include <memory>
#include <optional>
#include <string>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/widgets/popups/base.h"
#include "game/views/backKey.h"
#include "game/views/care/deathRules.h"
#include "game/widgets/button.h"
#include "platform/display/display.h"

namespace game::views {

class vDeadEgg : public qvl1000::qvViewBase, public BackKeyAware {
public:
    static constexpr const char* kModule = "views.vDeadEgg";
    static std::shared_ptr<vDeadEgg> create(const platform::Value& options = {}) { return make<vDeadEgg>(options); }
    const char* typeName() const override { return "vDeadEgg"; }
    static void registerScene();

    void init(const platform::Value& options) override;
    void update() override;
    // The continue button: the revive offer.
    void openOffer();
    // The player's answers (the offer's buttons call them).
    void accept(const death::Offer& offer);
    void declineEgg();
    // The back key opens the offer when no popup is open (the popup layer answers first otherwise).
    std::optional<std::string> handleABK() override;

    death::EggPtr egg;
    std::string eggRequest = "feral";
    bool returning = false;
    bool decided = false;  // revived or declined: nothing more is offered
    popups::PopupPtr offer;
    platform::SpriteObjectPtr ghost;
    widgets::ButtonPtr continueButton;
    double ghostY = 0;
    int ghostCounter = 0;

protected:
    bool onStart() override;
    void teardown() override;

private:
    bool built_ = false;
    void build();
    void toNursery();
};

}  // namespace game::views
