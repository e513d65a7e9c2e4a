#pragma once
// The creature details card (scene "vCreatureInfo"): one backyard creature's picture, its name,
// the title and description of its kind, the egg it hatched from with that egg's last save time,
// and the two gifts it can bring. The backyard opens it from a creature's task menu; its back
// button (and the back key) lead back to the backyard.
//
// Options: critterdata (the creature's stored record; required).

#include <memory>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/comps/actor/critter.h"
#include "platform/display/group.h"
#include "platform/display/textobject.h"

namespace comps {
class zaririactor;
class rewardicon;
}
namespace data::models {
class modelEgg;
}

namespace game::views {

class vCreatureHatchedDetails : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModule = "views.vCreatureHatchedDetails";
    static std::shared_ptr<vCreatureHatchedDetails> create(const platform::Value& options = {}) {
        return make<vCreatureHatchedDetails>(options);
    }
    const char* typeName() const override { return "vCreatureHatchedDetails"; }
    static void registerScene();
    // The egg's last save as the card writes it ("%b %d, %Y %H:%M", local time).
    static std::string saveDate(double seconds);

    void init(const platform::Value& options) override;

    comps::critterPtr critter;
    platform::Value def, record;
    std::shared_ptr<data::models::modelEgg> egg;
    std::shared_ptr<comps::zaririactor> actor;
    platform::GroupPtr panel, frame;
    platform::TextObjectPtr eggText;
    platform::DisplayObjectPtr backButton;
    std::vector<std::shared_ptr<comps::rewardicon>> gifts;  // the item, then the coins
    std::string eggId;
    bool eggLoaded = false;

protected:
    bool onStart() override;
    void teardown() override;

private:
    void onEgg(const std::shared_ptr<data::models::modelEgg>& e);
    bool built_ = false, destroyed_ = false;
    double frameX_ = 0, frameY_ = 0, frameH_ = 0, frameW_ = 0;
};

}  // namespace game::views
