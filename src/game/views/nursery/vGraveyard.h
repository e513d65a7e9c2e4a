#pragma once
// The graveyard: every egg that died and was not revived (the session's `died` map) as a row of
// tired eggs in a cover flow, a memorial panel naming the egg in front with its epitaph, and the
// charm button that resurrects it into the first open basket (free in the haunted house). With no
// open basket a notice stands instead; with no dead egg, or no resurrection product in the store,
// no resurrect control is offered at all.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/views/care/deathRules.h"
#include "game/widgets/button.h"
#include "platform/display/display.h"
#include "platform/display/textobject.h"

namespace qvl1100 {
class qvCoverFlow;
}
namespace comps {
class charmButton;
class zaririactor;
}  // namespace comps

namespace game::views {

class vGraveyard : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModule = "views.vGraveyard";
    static std::shared_ptr<vGraveyard> create(const platform::Value& options = {}) { return make<vGraveyard>(options); }
    const char* typeName() const override { return "vGraveyard"; }
    static void registerScene();

    void init(const platform::Value& options) override;
    void update() override;

    struct Grave {
        death::EggPtr egg;
        std::shared_ptr<comps::zaririactor> actor;
    };
    // Loads a temporary model of the record (its epitaph drawn when it has none) and adds its actor.
    std::shared_ptr<comps::zaririactor> addItem(const std::string& eggId, const platform::Value& record);
    void eggsLoaded();
    void snapped(int idx);
    // Resurrects the egg of the actor (the charm button's purchase).
    void onEggTouched(const std::shared_ptr<comps::zaririactor>& actor);

    std::vector<Grave> graves;
    std::shared_ptr<comps::zaririactor> currentEgg;
    std::vector<double> openBaskets;
    std::optional<double> price;  // none without the product
    std::shared_ptr<qvl1100::qvCoverFlow> flow;
    platform::GroupPtr items, panel;
    platform::TextObjectPtr nameText, epitaphText, noBaskets;
    std::shared_ptr<comps::charmButton> resurrectButton;
    widgets::ButtonPtr exitButton;
    double panelY = 0;
    bool panelDown = false;
    bool resurrected = false;

protected:
    bool onStart() override;
    void teardown() override;

private:
    bool built_ = false;
    bool torn_ = false;
    void slidePanel(bool down);
};

}  // namespace game::views
