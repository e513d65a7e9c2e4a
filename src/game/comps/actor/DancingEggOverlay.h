#pragma once
// The dancing-egg overlay of the neighbourhood: a row of up to six of the player's dressed-up eggs
// (the session's `costumedEggs`, best first), at 0.3 scale, hopping with a trick-or-treat face. Each
// is a separate actor of its egg (the egg's own actor is left alone), destroyed with the overlay.
// A list longer than the six places is cut to six (logged).
//
// And `foodeat` ("FoodEat"): a food picture bitten away by ten successive masks
// ("art/eggmain/eatmask1..10.png") on the game clock, a share of the food's stats given to the
// receiver at each bite.

#include <functional>
#include <memory>
#include <vector>

#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/object.h"
#include "platform/value/value.h"

namespace comps {

class zaririactor;

class DancingEggOverlay : public qvl1100::qvSpriteBase {
public:
    static constexpr int kPlaces = 6;
    static constexpr int kColumn[kPlaces] = {3, 2, 4, 1, 5, 0};
    static constexpr double kHopDelay[kPlaces] = {0, 300, 300, 0, 0, 300};

    static std::shared_ptr<DancingEggOverlay> create(const platform::Value& options = {}) {
        return make<DancingEggOverlay>(options);
    }
    const char* typeName() const override { return "DancingEggOverlay"; }

    bool initd = false;
    std::vector<std::shared_ptr<zaririactor>> actors;  // by entry, best first

    void init(const platform::Value& options) override;
    // Builds the row from a list of {eggid, score}.
    void loadEggList(const platform::Value& list);
    // The x of a column from the overlay's origin.
    static double columnX(int column);
    // The trick-or-treat jump: the row rises by 1.5 times its height in 200 ms and comes back down in
    // 200 ms, 800 ms after it began (a lift of the overlay's z, so its frame update keeps it).
    void jump();

protected:
    void teardown() override;

private:
    std::vector<platform::TimerHandle> hopTimers_;
    std::vector<platform::TransitionHandle> jumps_;
    std::shared_ptr<platform::Tweenable> lift_;  // transitions hold their targets weakly
};

class foodeat : public qvl1100::qvSpriteBase {
public:
    static std::shared_ptr<foodeat> create(const platform::Value& options = {}) { return make<foodeat>(options); }
    const char* typeName() const override { return "FoodEat"; }

    platform::DisplayObjectPtr img;
    double time = 2000;
    platform::Value stats;
    // The receiver: adjustAll(stats, fraction).
    std::function<void(const platform::Value&, double)> adjustAll;
    int step = 1, cstep = 0;
    double statstep = 0.1, tstep = 200, nextt = 0, mscale = 1;
    bool dead = false;

    // Options img, time (a number or numeric text), stats, egg (an object with adjustAll) or the
    // adjustAll callback set after creation.
    void init(const platform::Value& options) override;
    void update() override;
    void die();

protected:
    void teardown() override;
};

}  // namespace comps
