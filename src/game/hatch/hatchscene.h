#pragma once
// The hatch scene: the stage the hatch script plays on, hosted by the hatch dialog. It loads the
// described objects of the hatch data, seven unsorted 2D layers, the egg shell cut into 24 masked
// copies, the creature, three titles, the grade badge, the reward banner, the bonus panel, the
// continue button and two ray bursts, and keeps them in a registry by name. The script drives it by
// named actions (hatchscene_actions.cpp); any action whose options carry `delay` (0 included) is
// queued and performed at the first update at or after now + delay. Timed actions raise their
// `events.done` on the host's script player when they end.
//
// Lifetimes: the continue button's "continuebutton2" calls the host's finishHatch, which closes the
// dialog and destroys the scene inside the button's own handler; the handler keeps the scene alive
// and touches nothing after. Every timer, transition completion and coin callback checks
// `destroyed`.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/widgets/popups/toolkit.h"
#include "game/comps/effects/scriptplayer.h"
#include "platform/core/timer.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/paint.h"
#include "platform/value/value.h"

namespace comps {
class critter;
}
namespace data::models {
class modelEgg;
}
namespace qvl1000 {
class qv2DLayer;
}
namespace fx {
class partspincoin;
}
namespace comps {
class BadgeReveal;
class BonusPanel;
class RewardBanner;
class SparkleText;
class ExplodeRays;
class zaririactor;
}  // namespace comps

namespace hatch {

class HatchHost {
public:
    virtual ~HatchHost() = default;
    virtual std::shared_ptr<tutorial::scriptplayer> getPlayer() = 0;
    virtual void finishHatch() = 0;
};

constexpr const char* kContinueEvent = "continuebutton2";
constexpr int kLayerCount = 7;

class hatchscene : public platform::Object {
public:
    const char* typeName() const override { return "hatchscene"; }
    // Options: parent, egg, badge, rewards, critter, unlocks (a set: its keys in their order);
    // the host is the table listener.
    static std::shared_ptr<hatchscene> create(const platform::Value& options, HatchHost* host);

    // ---- What the scene holds ----
    platform::GroupPtr ui, cacheGroup;
    std::shared_ptr<::data::models::modelEgg> egg;
    std::shared_ptr<comps::critter> critter;
    std::shared_ptr<comps::zaririactor> actor;
    platform::Value hatchbadge, hatchrewards;
    platform::Value unlocks;  // list of product ids, nil without the option
    std::map<std::string, platform::DisplayObjectPtr> displayList;
    std::vector<std::shared_ptr<qvl1000::qv2DLayer>> layers;  // [0] is layer 1
    struct DelayedAction {
        std::string action;
        double startActionTime = 0;
        platform::Value name;  // nil for a scene action
        platform::Value args;
    };
    std::vector<DelayedAction> delayedActions;
    std::map<std::string, platform::TimerHandle> timerHandles;
    struct Sfx {
        double time = 0;
        std::string sound;
        platform::Value options;
        int channel = 0;
        bool played = false, muted = false;
    };
    std::vector<Sfx> sfxList;
    double sceneTimer = 0, sceneTimerMS = 0;
    std::optional<double> lastEffectsMs_;  // effects stepped by the scene when no application steps them
    struct {
        std::vector<platform::MaskPtr> masks;
        std::vector<platform::ImageObjectPtr> pieces;
    } cachedItems;
    platform::ImageObjectPtr eggshell;
    std::shared_ptr<comps::SparkleText> CongratText, YouHatchedText, HatchRewardText;
    std::shared_ptr<comps::BadgeReveal> RevealBadge;
    std::shared_ptr<comps::RewardBanner> RewardBanner;
    std::shared_ptr<comps::BonusPanel> BonusPanel;
    popups::kit::GameButtonPtr ContinueButton;
    std::shared_ptr<comps::ExplodeRays> rayHatchExplosion, rayUnlockExplosion;

    // Rewards and unlocks.
    platform::Value bonuses;  // list of rows {reward, amount, badge}
    double totalBonuseEarned = 0;
    int BonusContentIndex = 1, UnlockIndex = 1;
    platform::ImageObjectPtr unlockedegg;
    std::string continueEvent;
    int coinplanecount = 0;
    struct Flight {
        double total = 0;
        int spawned = 1;
        std::vector<double> planes;
    };
    std::map<std::string, Flight> coinplaneinfo;
    int finishCalls = 0;  // finishHatch calls made by the continue button

    bool destroyed() const { return destroyed_; }
    HatchHost* host() const { return host_; }
    std::shared_ptr<tutorial::scriptplayer> player() const { return host_ ? host_->getPlayer() : nullptr; }

    // ---- Loading (hatchscene.cpp) ----
    void loadScene(const platform::Value& list);
    platform::DisplayObjectPtr loadSceneObject(const platform::Value& description);
    platform::DisplayObjectPtr AddImage(const platform::Value& d);
    platform::DisplayObjectPtr AddOverlay(const platform::Value& d);
    platform::DisplayObjectPtr AddSprite(const platform::Value& d);
    platform::DisplayObjectPtr AddText(const platform::Value& d);
    platform::DisplayObjectPtr AddGroup(const platform::Value& d);
    platform::DisplayObjectPtr ApplyShapeObjectAttribute(const platform::DisplayObjectPtr& o, const platform::Value& d);
    platform::DisplayObjectPtr ApplyDisplayObjectAttribute(const platform::DisplayObjectPtr& o, const platform::Value& d);
    void AddToDisplayList(const std::string& name, const platform::DisplayObjectPtr& o);
    // A name or a display object that carries eggObjectType.
    platform::DisplayObjectPtr getObjectByName(const platform::Value& nameOrObject) const;
    void removeObject(const platform::DisplayObjectPtr& o);
    void cancelObjectTransitions(const platform::DisplayObjectPtr& o);
    void toFront();
    platform::GroupPtr getGroup() const { return ui; }
    void AddSfx(const platform::Value& options);
    void UpdateSfx(double now);
    void stopSfx(const std::string& sound, const platform::Value& options = {});
    void muteSfx(const std::string& sound);
    void UpdateLayers();
    void updateObject(const platform::DisplayObjectPtr& o, double seconds);
    void updateUpdateList(const platform::DisplayObjectPtr& o, double seconds);
    void update();
    void destroy();

    // ---- Actions and the queue (hatchscene_actions.cpp) ----
    // Per-frame function of an object's running animation: true when finished.
    using UpdateFn = std::function<bool(const platform::DisplayObjectPtr& o, double seconds)>;
    std::map<const platform::DisplayObject*, std::vector<UpdateFn>> updateLists;
    void processAction(const DelayedAction& record);
    // Whether a step fits the verb table and its verb's declared options (a fault and false when
    // not); addDelayedAction refuses one that does not.
    bool stepFits(const std::string& action, const platform::Value& name, const platform::Value& options) const;
    void addDelayedAction(const std::string& action, const platform::Value& name, const platform::Value& options,
                          double delayOverride = -1);
    void updateDelayedActions();
    void clearDelayedActions(const platform::Value& = {}) { delayedActions.clear(); }

    using V = const platform::Value&;
    void showObject(V name, V opts = {});
    void AddToLayer(V name, V layerOrOpts);
    void setPosition(V name, V opts = {});
    void animateAlpha(V name, V opts = {});
    void fadeInObject(V name, V opts = {});
    void fadeOutObject(V name, V opts = {});
    void scaleObjectX(V name, V opts = {});
    void scaleObjectY(V name, V opts = {});
    void moveObjectX(V name, V opts = {});
    void moveObjectY(V name, V opts = {});
    void moveObjectOffsetX(V name, V opts = {});
    void moveObjectOffsetY(V name, V opts = {});
    void animateFillColor(V name, V opts = {});
    void animateStrokeColor(V name, V opts = {});
    void animationRotation(V name, V opts = {});
    void animationRotationBySpeed(V name, V opts = {});
    void animateGlow(V name, V opts = {});
    void removeEffect(V name, V opts = {});
    void setShakeTranslation(V name, V opts = {});
    void setShakeRotation(V name, V opts = {});
    void playSpriteAnimation(V name, V opts = {});
    void endTrackObject(V name, V opts = {});
    void fadeLayer(V opts = {});
    void setupRaisingParticles(V opts = {});
    void explodeShell(V opts = {});

    // ---- Rewards, badge, bonus, unlocks (hatchscene_rewards.cpp) ----
    void showCongratText(V opts = {});
    void showYouHatchedText(V opts = {});
    void showHatchRewardText(V opts = {});
    void fadeOutCongratText(V opts = {});
    void fadeOutYouHatchedText(V opts = {});
    void fadeOutHatchRewardText(V opts = {});
    void showBadge(V opts = {});
    void hideBadge(V opts = {});
    void enableExtendedGradeButton(V opts = {});
    void showRewardBanner(V opts = {});
    void fadeOutRewardBanner(V opts = {});
    void setRewardTotal(double total);
    void animateRewardTotal(V opts);
    double getHatchReward() const;
    void showBonusPanel(V opts = {});
    void fadeOutBonusPanel(V opts = {});
    void setBonusPanelContent(V row);
    void resetBonusContentIndex() { BonusContentIndex = 1; }
    platform::Value getNextBonusContent(bool lastInstead = false);
    void animateCoinsToTotal(V row);
    void FlyCoinsToCounter(double total);
    void rewardCoin(V opts = {});
    // A coin that came to rest shrinks to 0.1 over 300 ms and dies.
    void shrinkAway(fx::partspincoin& coin);
    void resetUnlockIndex() { UnlockIndex = 1; }
    platform::Value getNextUnlock();
    void createUnlockItem(V record);
    void setUnlockContent(V record);
    void doHatchExplosion(V opts = {});
    void doUnlockExplosion(V opts = {});
    void clearLayerParticles(double layer = 0);
    void fadeInContinueButton(V opts = {});
    void fadeOutContinueButton(V opts = {});
    void skip() {}
    platform::Value getHideObjList() const;
    void onContinue();

    // The banner's shown total (presentation only).
    double bannerTotal() const;
    std::shared_ptr<qvl1000::qv2DLayer> layer(int n) const {
        return n >= 1 && n <= static_cast<int>(layers.size()) ? layers[static_cast<size_t>(n - 1)] : nullptr;
    }

private:
    HatchHost* host_ = nullptr;
    bool destroyed_ = false;
    bool exploded_ = false;
    std::weak_ptr<hatchscene> weakSelf() { return std::static_pointer_cast<hatchscene>(shared_from_this()); }
    void construct(const platform::Value& options);
    void loadComponents();
    void buildBonusRows();
    // Common start of an action: true when it was queued (or the scene is gone).
    bool queued(const char* action, V name, V opts);
    platform::DisplayObjectPtr findOrWarn(const char* action, V name);
    std::string takeDoneEvent(V opts, bool registerIt = true);
    void raiseDone(const std::string& event);
    void addUpdate(const platform::DisplayObjectPtr& o, UpdateFn fn);
    void animateScalar(const char* action, V name, V opts, double from, double to, bool raise,
                       std::function<void(const platform::DisplayObjectPtr&, double)> apply);
    void shake(const char* action, V name, V opts, bool rotation);
    // The X and Y forms of the scale, move and offset actions, by axis.
    void scaleAxis(const char* action, V name, V opts, bool y);
    void moveAxis(const char* action, V name, V opts, bool y);
    void moveOffset(const char* action, V name, V opts, bool y);
    void layerMember(int layer, const std::shared_ptr<comps::ExplodeRays>& rays);
};

// The hatch script (hatchscript.cpp): the whole sequence, played by the tutorial's script player.
tutorial::Script hatchScript(platform::Value args);

}  // namespace hatch
