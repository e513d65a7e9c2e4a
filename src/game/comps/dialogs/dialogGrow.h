#pragma once
// The grow dialog: the full-screen celebration of an egg completing a growth stage. The stat
// engine opens it by the module name "dialogGrow" right after a forced growth raised the egg's
// stage, with {egg, fromHouse = false}. A separate actor of the egg shows the previous stage and
// plays the growth animation; 2800 ms later the new stage appears in an explosion of smoke with
// the ray spinner, sparkles, the title and a shower of 50 coins (a show only). After 3 s the
// continue button fades in; pressing it closes the dialog, pays the completed stage's reward
// through the house (once the first-run tutorial is done) and dispatches "evtEggFinishedGrowing".
// Requests stay paused from opening to continue. The back key before the new stage's explosion
// brings it on with the continue button usable at once; after it, the back key is the continue.
//
// Options: egg (default the session's egg), house (default the session's house), fromHouse.

#include <memory>
#include <optional>

#include "framework/qvl1000/ui/qv2DLayer.h"
#include "game/comps/dialogs/dialogBase.h"
#include "game/fx/particles.h"

namespace data::models {
class modelEgg;
class modelHouse;
}  // namespace data::models

namespace comps {

class zaririactor;

class dialogGrow : public dialogBase {
public:
    static constexpr const char* kModulePath = "dialogGrow";
    static constexpr const char* FINISHED_EVENT = "evtEggFinishedGrowing";
    static constexpr const char* GROWTH_ANIM = "data.animations.egg_growth_fbf";
    static constexpr double explodetime = 2800, sparktimer = 500, sparkrange = 400, spinontime = 300;

    static std::shared_ptr<dialogGrow> create(const platform::Value& options = {}) {
        return make<dialogGrow>(options);
    }
    const char* typeName() const override { return "dialogGrow"; }

    std::shared_ptr<data::models::modelEgg> egg;
    std::shared_ptr<data::models::modelHouse> house;
    bool fin = false;
    std::unique_ptr<fx::raySpinner> spin;
    bool emitCoins = true;
    std::shared_ptr<qvl1000::qv2DLayer> gamelayer;
    platform::GroupPtr tui;
    std::shared_ptr<zaririactor> actor;
    platform::Value originalRestore;
    int originalGrowthStage = 0;  // the stage the egg grew to (its record holds it throughout)
    double sparktime = 0;
    popups::kit::GameButtonPtr bback;
    bool exploded = false;

    void init(const platform::Value& options) override;
    bool createBody(const platform::Value& options) override;
    dialogGrow& createButtons(const platform::Value& = {}, double = 200, double = 0) override { return *this; }
    void begin(double delay);
    void confetti(std::optional<double> x, std::optional<double> y, bool burst);
    void spark(double x, double y);
    void explode();
    // The new stage's look and the explosion (once).
    void burst();
    // The back key: before the explosion, the explosion now and the continue button usable at
    // once; after it, the continue.
    void hurry();
    void rewardCoin(int count);
    void explodeSmoke(double x, double y, int count = 30, double spread = 10);
    void update() override;
    // The continue button's press.
    void onContinue();

protected:
    void teardown() override;

private:
    platform::TextObjectPtr makeText(const std::string& text, double size);
    void onCoinDone(const std::shared_ptr<fx::partrewardcoin>& coin);
    void addParticle(const std::shared_ptr<qvl1000::qvParticleBase>& p, double timek = 2.5);
    std::shared_ptr<zaririactor> sceneActor() const;
};

void registerGrowDialog();

}  // namespace comps
