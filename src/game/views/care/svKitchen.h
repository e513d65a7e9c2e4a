#pragma once
// The kitchen room of the care scene. Feeding is its own drag function (vGame::setDragFn), not a
// microgame: the player circles the dragged food clockwise around the egg's mouth; after enough
// circles (by how the egg's tastes class the food) the mouth opens for eatOpenMouthTime, and the
// food dropped on it feeds the egg. Circling on makes the egg dizzy, then sick; a drop on the body
// outside the window splats the food and dirties the egg.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/comps/hud/finger.h"
#include "game/comps/shelf/invitem.h"
#include "game/views/care/vGame.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"

namespace game::views {

class svKitchen : public qvl1100::qvSpriteBase, public careSubView {
public:
    static constexpr const char* kSwirl = "art/microgames/feedswirl.png";
    static std::shared_ptr<svKitchen> create(const platform::Value& options = {}) { return make<svKitchen>(options); }
    const char* typeName() const override { return "svKitchen"; }
    static void registerClass();
    // Circles needed by food class (1 liked, 2 indifferent, 3 disliked or sick of it): the
    // CIRCLE_COUNT_* tuning values, checked (a value that is no whole number from 0 to 20 is the
    // shipped one, logged).
    static int circlesFor(int foodClass);

    std::string name = "svKitchen";
    double dizzylength = 3000, eatreadytime = 2500;
    std::weak_ptr<vGame> host;
    double cx = 0, cy = 0;
    int dir = 1, circmax = 2, circcur = 0, rounds = 0;
    comps::InventoryItemPtr selected;
    std::optional<double> startr, lastr, lasttr, curdeg, oldcurd;
    double readytimer = 0;  // game time the open mouth closes; 0 when shut
    bool wasDizzy = false, waspuking = false;
    std::shared_ptr<qvl1000::qvParticleEmitterBase> eatemit;
    platform::TimerHandle unsetBusy;
    std::vector<platform::TimerHandle> feedMGMoodRestore;
    platform::ImageObjectPtr swirl;
    platform::TransitionHandle stx;
    // The hint finger that circles the swirl the way the kitchen counts a turn; kept hidden between
    // swirls and destroyed with the kitchen.
    std::shared_ptr<comps::finger> finger;
    int lastClass = 2;

    void init(const platform::Value& options) override;
    void update() override;
    // One drag event of a food item; always true.
    bool onSelectedMove(const platform::Value& event);
    // 1 liked, 2 indifferent, 3 disliked (or sick of it).
    int foodClass(const platform::Value& def) const;
    void showSwirl();
    void hideSwirl();
    void resetMotion(bool quiet = false, bool noSwirl = false);
    int clearFoodTracker();

protected:
    void teardown() override;

private:
    std::shared_ptr<vGame> scene() const;
    void moved(const platform::Value& ev);
    void dropped(const platform::Value& ev, bool cancelled);
    void circleDone();
    void restoreMood(double ms, const std::string& mood);
    void startUnsetBusy(double ms);
    std::shared_ptr<qvl1000::qvParticleEmitterBase> emit(const platform::Value& desc);
    platform::ListenerId openedListener_ = 0;
};

}  // namespace game::views
