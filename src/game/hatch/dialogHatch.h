#pragma once
// The hatch dialog: the frame of an egg's hatching, opened by module name "dialogHatch" with
// {egg, fromHouse, instahatch}. Opening records the hatch once (grades tallied, "evtEggHatched",
// referral and rented baskets freed, the shared egg's last update and delete sent with their
// retry lists on failure, the player's feed, best marks during the tutorial), then hosts the hatch
// scene and the script player. The scene's last continue calls finishHatch, which closes the
// dialog first, charges a pending insta-hatch once, pays the hatch rewards once
// (hatchRewardsGiven) after the tutorial, and goes to the backyard. Requests stay paused while it
// is up; the back key does nothing. An egg without a creature is refused ("Cannot find critter!").

#include <memory>
#include <set>
#include <string>

#include "game/comps/dialogs/dialogBase.h"
#include "game/hatch/hatchscene.h"
#include "game/comps/effects/scriptplayer.h"

namespace data::models {
class modelEgg;
class modelHouse;
}  // namespace data::models

namespace comps {

class critter;

class dialogHatch : public dialogBase, public hatch::HatchHost {
public:
    static constexpr const char* kModulePath = "dialogHatch";
    static constexpr const char* HATCHED_EVENT = "evtEggHatched";
    // On the egg's record once its hatch was counted (grades tallied, HATCHED_EVENT sent).
    static constexpr const char* kCountedMark = "hatchCounted";
    // The items the counted hatch unlocked, shown again by a hatch played after a kill.
    static constexpr const char* kUnlocksKey = "hatchUnlocks";
    // The application session's key naming the egg whose hatch is up.
    static constexpr const char* kHatchingKey = "hatching";
    static constexpr const char* INSTAHATCH_PRODUCT = "PZ_PID_InstaHatch";

    static std::shared_ptr<dialogHatch> create(const platform::Value& options = {}) {
        return make<dialogHatch>(options);
    }
    const char* typeName() const override { return "dialogHatch"; }

    std::shared_ptr<data::models::modelEgg> egg;
    std::shared_ptr<data::models::modelHouse> house;
    bool instahatch = false;
    std::shared_ptr<comps::critter> critter;
    std::set<std::string> unlockedHatchItems;
    platform::Value scriptargs;
    platform::Value rewardTable;  // the final scores' rewards, read at opening
    std::shared_ptr<hatch::hatchscene> scene;
    std::shared_ptr<tutorial::scriptplayer> process;

    void init(const platform::Value& options) override;
    bool createBody(const platform::Value& options) override;
    dialogHatch& createButtons(const platform::Value& = {}, double = 200, double = 0) override { return *this; }
    std::shared_ptr<tutorial::scriptplayer> getPlayer() override { return process; }
    void finishHatch() override;
    void completeInstaHatch(const std::shared_ptr<data::models::modelEgg>& egg);
    void update() override;

protected:
    void teardown() override;

private:
    platform::ListenerId badgeListener_ = 0;
    void recordSharedEgg();
    void becomeAvatar();
    // The share button into the popup layer above the dialog, or back into the tutorial layer.
    void moveShareButton(bool intoPopups);
    platform::Value unlocksSet() const;
};

void registerHatchDialog();

}  // namespace comps
