#pragma once
// The egg-balance minigame (room "eggbalance", module views.svEggBalance): the egg stands on an
// implement carried down a scrolling road; tilting the device sideways turns it against gravity and
// a changing wind, tilting it forward sets the pace. Difficulty dialog, countdown, stopwatch, pace
// needle, progress meter, cheering stands near the finish, then the finish or the fall, the saved
// best values, the coins and energy cost and the results popup.
//
// The view runs as a state machine on its own frame listener; every timer tests the state that
// started it before it acts and holds the view weakly. Destroying it in any state gives the egg,
// the tickle game, the wallet and the accelerometer back and leaves nothing firing.

#include <memory>
#include <string>
#include <functional>
#include <vector>

#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/minigames/countdown.h"
#include "game/minigames/eggbalance/ebIndicators.h"
#include "game/minigames/eggbalance/ebRules.h"
#include "game/minigames/eggbalance/scrollingBackground.h"
#include "game/minigames/frame.h"
#include "game/widgets/popups/base.h"
#include "game/views/care/vGame.h"
#include "platform/core/timer.h"
#include "platform/display/sprite.h"

namespace comps {
class dialogBase;
}
namespace qvl1000 {
class qvParticleEmitterBase;
}

namespace minigames::eggbalance {

class svEggBalance : public qvl1100::qvSpriteBase, public game::views::careSubView {
public:
    static constexpr const char* kModule = "views.svEggBalance";
    static constexpr const char* kRecord = "mgEggBalance";
    static std::shared_ptr<svEggBalance> create(const platform::Value& options = {}) { return make<svEggBalance>(options); }
    const char* typeName() const override { return "svEggBalance"; }

    void init(const platform::Value& options) override;
    void update() override;
    bool hasHandleABK() const override { return true; }
    void handleABK() override;
    void notifyDialogClosing(const std::shared_ptr<comps::dialogBase>& dialog) override;
    void preScreenCapFunc() override;
    void postScreenCapFunc() override;

    // The handlers (tests call them directly).
    void onFrame(double timeMs);
    void onAccelerometer(double gx, double gy, double gz);
    void onSystem(const std::string& type);
    // A difficulty image was chosen (the dialog's click).
    void chooseDifficulty(const std::string& key);
    void exitPressed();
    void pauseGame();
    void resumeGame();
    void onQuitRelease();
    void onReplayRelease();

    // The frame's work of a state.
    void step(double dt);
    void startGame();
    void stopGame();
    void playStep(double dt);
    void changeWind();
    void updateWind(double dt);
    void blowPetals(const std::string& direction, double force);
    void stopPetals(bool fade, bool slowly);
    void setEggRotation(double lean);
    double getEggRotation() const;
    void updateEggWalkPosition();
    void updateEgg();
    void showEndGameDialog();
    void showDifficultySelectDialog();
    void showGameUI();
    void hideGameUI();
    void showGameIndicators();
    void updateGameIndicators();
    void hideGameIndicators();
    void updateCheer();
    void resetCheer();
    void checkFinishLine();
    void resetFinishLine();
    void loadData();
    void saveData();

    std::string state = "init";
    Tables tables;
    Difficulty settings;         // the chosen table
    bool hasSettings = false;    // no run has started yet
    std::string difficulty = "easy";
    Tilt tilt;
    Wind wind;
    bool windEnabled = false, finished = false, debug = false, eggUpdatesEnabled = false;
    double elapsed = 0, distance = 0, scrollSpeed = 0, lastEggForce = 0, lastFrameTime = -1;
    double savedControlAngle = 0, savedForceX = 0, savedForceY = 0, savedAngleX = 0, savedAngleY = 0, savedSpeedRatio = 0;
    double prevBestScore = 0, coinsEarned = 0;
    int prevHighestRank = 0;
    std::string lastWindLR;
    platform::Value record;

    GameFrame frame;
    std::shared_ptr<ScrollingBackground> world;
    platform::GroupPtr scrollLayer, playGroup, petalGroup, debugGroup;
    bool barHiddenForPhoto_ = false;
    double playX = 0, playY = 0, restY = 0;  // restY: the body group's y at no lean
    platform::ImageSheetPtr sheet;
    platform::Value sheetTable;
    platform::ImageObjectPtr implement, stopwatch, speedNeedle, cheerLeft, cheerRight;
    platform::SpriteObjectPtr confettiLeft, confettiRight;
    Countdown countdown;
    platform::TextObjectPtr timeText, pauseText, distanceText, paceText, windText;
    std::unique_ptr<SpeedIndicator> meter;
    std::vector<std::unique_ptr<DirIndicator>> dials;
    std::shared_ptr<popups::kit::GameButton> pauseButton;
    // Developer buttons: each made by makebtn is recorded with its rectangle; cleanUpTouchRects
    // destroys them all.
    struct TouchRect {
        double left = 0, top = 0, width = 0, height = 0;
        std::shared_ptr<popups::kit::GameButton> button;
    };
    std::vector<TouchRect> touchRects;
    // An image button ("art/menus/quickbtnbg.png" at 0.6) with a label in the system font at 100,
    // drawn smaller when wider than the button; in the debug group unless a parent is given.
    std::shared_ptr<popups::kit::GameButton> makebtn(const std::string& label, double x, double y, std::function<void()> onClick,
                                                     const platform::GroupPtr& parent = nullptr);
    void addTouchRect(const std::shared_ptr<popups::kit::GameButton>& button);
    void cleanUpTouchRects();
    std::shared_ptr<qvl1000::qv2DLayer> layerL, layerR;
    std::shared_ptr<qvl1000::qvParticleEmitterBase> petals;
    bool finishLineShowing = false;
    popups::PopupPtr results;
    std::shared_ptr<comps::dialogBase> dialog;

    // The egg as the care scene had it on entry and at the start of a run.
    struct Snapshot {
        bool spring = true, shadowVisible = true, valid = false;
        double scaleX = 1, scaleY = 1, uiX = 0, uiY = 0, x = 0, y = 0, z = 0, euiy = 0, euiDotY = 0, rotation = 0;
    };
    Snapshot entrySnapshot, startSnapshot;
    Snapshot getEggSnapshot() const;
    void restoreToEggSnapshot(const Snapshot& s);

    platform::TimerHandle appearTimer, endTimer, windTimer, idleTimer;

protected:
    void teardown() override;

private:
    std::weak_ptr<game::views::vGame> host_;
    std::shared_ptr<comps::zaririactor> actor() const;
    void setState(const std::string& next);
    void cancel(platform::TimerHandle& t);
    void destroyGetReady();
    void giveEggBack();
    platform::ListenerId frameId_ = 0, accId_ = 0, sysId_ = 0;
    bool eggTaken_ = false, listening_ = false, idleHeld_ = false;
    std::shared_ptr<std::vector<platform::ImageObjectPtr>> choices_;
};

}  // namespace minigames::eggbalance
