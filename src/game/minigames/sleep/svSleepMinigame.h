#pragma once
// The sleep minigame (room "sleepmg"): the dream the care scene runs while the egg sleeps. Sheep
// float up with bundles on ropes; a swipe cuts the ropes and a cut bundle that falls out of the
// screen gives energy or personality points; a bomb's rope ends the game. The game also ends when
// the egg's energy is full, on the quit button or the back key, and when nobody touches the screen
// for a while. Every ending leaves `sleepmgBlocker` on the care scene and goes back to the
// playroom, which fades in behind it (views/care/sleepmgReturn). The rules live in
// minigames/sleep/sleepRules.h, the bundle in minigames/sleep/bundle.h.
//
// Each cut's amount stays with the bundle that was cut until that bundle leaves the screen, so a
// bundle that falls first never takes another cut's worth. Every timer holds the view weakly and
// does nothing once it is destroyed.

#include <memory>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/minigames/countdown.h"
#include "game/minigames/frame.h"
#include "game/minigames/sleep/bundle.h"
#include "game/minigames/sleep/sleepRules.h"
#include "game/widgets/popups/toolkit.h"
#include "game/views/care/vGame.h"
#include "platform/core/timer.h"
#include "platform/display/sprite.h"

namespace comps {
class CareMeter;
}

namespace game::views {

class svSleepMinigame : public qvl1100::qvSpriteBase, public careSubView {
public:
    static constexpr const char* kModule = "views.svSleepMinigame";
    static constexpr const char* kRecord = "Sleepmg";
    enum PlayState { PLAY_STATE_NONE, PLAY_STATE_TUTORIAL, PLAY_STATE_READY, PLAY_STATE_PLAYING,
                     PLAY_STATE_QUIT, PLAY_STATE_RESTED, PLAY_STATE_BOMB, PLAY_STATE_INACTIVE };
    static std::shared_ptr<svSleepMinigame> create(const platform::Value& options = {}) {
        return make<svSleepMinigame>(options);
    }
    const char* typeName() const override { return "svSleepMinigame"; }

    // Options: host (the care scene), parent.
    void init(const platform::Value& options) override;
    void update() override;
    bool hasHandleABK() const override { return true; }
    void handleABK() override;

    // The game's steps (tests call them).
    void removeBindles(bool forced);
    void endGame();
    void showGetReady();
    void destroyGetReady();
    void loadData();
    void saveData();
    // A bundle made and put at the list's end (tutorial: the guided one).
    std::shared_ptr<minigames::sleep::dreambindle> spawnBindle(int style, bool tutorial = false);

    // The swipe.
    void touch(const platform::Value& event);
    void updateTouch();
    void trackTouch();
    void endSwipe();
    void comboTracker(const platform::Value& event);
    void showCombo();
    void pointAdder(const platform::Value& event);
    void spawnParticle(double x, double y, double scale);
    void spawnBindleParticle(double x, double y, double scale, const std::string& image);

    std::weak_ptr<vGame> host;
    // What it shares with the other minigames: the wallet, the tickle game (and whether it was on),
    // the record, the quit button (`frame.quitButton`), the music, the back key and the way back.
    minigames::GameFrame frame;
    std::shared_ptr<data::models::modelEgg> egg;
    std::shared_ptr<comps::zaririactor> actor;
    int playState = PLAY_STATE_NONE;
    platform::Value persistent;
    std::vector<std::shared_ptr<minigames::sleep::dreambindle>> bindle;
    int currentTier = 1, nextTier = 2;
    double tierTimer = 0, waveTimer = 0, nextWaveTime = 0;
    bool missedOne = false;
    minigames::sleep::Tiers tiers;
    double inactiveTimer = 0;
    bool tutorialMode = false;
    int tutorialStep = 0, gameStep = 0;
    bool countStarted = false, fingerShown = false, ended = false;
    std::string eggPerson = "normal";
    double gameStartTime = 0, lastFrameTime = 0;
    std::shared_ptr<comps::CareMeter> meterenergy;
    platform::GroupPtr smgbotui, smgbgui, smgui, smhui, popupGroup;
    std::shared_ptr<qvl1000::qv2DLayer> gamelayer;
    platform::DisplayObjectPtr black, bg, spinning, scrimA, scrim, finger;
    // The get-ready countdown: its start timer and its sprite while they exist.
    minigames::Countdown countdown;
    platform::ImageSheetPtr sleepingsheet;
    platform::Value sleepingtable, sleepingsequencedata;

    // The swipe's fields.
    platform::Value touchEvent;
    platform::TimerHandle trackerTimer;
    double prevX = 0, prevY = 0, swipeDistX = 0, swipeDistY = 0, swipeTimeOut = 0;
    platform::DisplayObjectPtr slicer;
    platform::physics::BodyPtr slicerBody;
    platform::physics::JointPtr touchJoint;
    minigames::sleep::Combo combo;
    // The amounts waiting for their bundles, each kept with its own bundle.
    minigames::sleep::PayoutBook pointsToBeAdded;
    double restPoints = 0, personalityPoints = 0;
    // The last combo text shown (tests and scripts read it).
    platform::DisplayObjectPtr comboLabel;
    std::string lastComboText;

protected:
    void teardown() override;

private:
    std::shared_ptr<svSleepMinigame> self();
    void later(double ms, std::function<void(svSleepMinigame&)> fn);
    void fade(const platform::DisplayObjectPtr& o, double to, double ms, double delay = 0);
    void inactivityCheck();
    void tutorialFrame(double now);
    void countdownFrame();
    void countdownEnded();
    void playFrame(double now);
    void fadeInWorld();
    void cutTest(double x1, double y1, double x2, double y2);
    void leaveToPlayroom(const std::string& mood, double energy);
    void applyEnergy(double amount);
    minigames::sleep::Amounts amounts() const;
    std::vector<platform::TimerHandle> timers_;
    std::vector<platform::ListenerId> listeners_;
};

}  // namespace game::views
