#pragma once
// The fashion minigame (room "dozodaderidav", module views.svDozodaderidav): the egg on a stage in
// a faded preview of an outfit, three lanes of bubbles with clothes on small mannequins (now and
// then a clock), taps that find the outfit's items, a clock that gains and loses seconds, twenty
// levels in six tiers behind a curtain, camera flashes, the win's singularity, and a first game
// that runs an in-game tutorial. The rules are fashionRules.h; every delayed step holds the
// sub-view weakly and does nothing once it is destroyed or (for play) once the game is over.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/minigames/countdown.h"
#include "game/minigames/fashion/fashionRules.h"
#include "game/minigames/frame.h"
#include "game/util/random.h"
#include "game/widgets/popups/base.h"
#include "game/views/care/vGame.h"

namespace comps {
class zaririactor;
}
namespace widgets {
class InfoBubble;
}

namespace minigames {

class svDozodaderidav : public qvl1100::qvSpriteBase, public game::views::careSubView {
public:
    static constexpr const char* kModule = "views.svDozodaderidav";
    static constexpr const char* kRecord = "mgDozodaderidav";
    static constexpr const char* kAtlas = "art/minigames/dozodaderidav/dozodaderidav";
    enum State { Waiting = 0, Paused, Countdown, Playing, Singularity, Over };
    enum Reason { Win = 1, TimeOut, Quit };

    static std::shared_ptr<svDozodaderidav> create(const platform::Value& options = {}) { return make<svDozodaderidav>(options); }
    const char* typeName() const override { return "svDozodaderidav"; }

    void init(const platform::Value& options) override;
    void update() override;
    bool hasHandleABK() const override { return true; }
    void handleABK() override;

    struct Bubble {
        platform::GroupPtr group;
        int lane = 0, color = 1;
        std::string itemId;
        bool isTime = false, burst = false;
    };
    using BubblePtr = std::shared_ptr<Bubble>;

    // Steps of play (tests drive some of them).
    void initializeVariables();
    void startGame();
    void startLevel();
    void dressEgg();
    void createInitialBubbles();
    BubblePtr createBubble(int lane, int color, double y, const std::optional<std::string>& itemId = std::nullopt);
    void updateLanes(double ticks);
    void clearLanes();
    void removeBubble(const BubblePtr& b);
    bool tapBubble(const BubblePtr& b);
    void burstBubble(const BubblePtr& b, bool correct, bool time, bool noTimeChange);
    void doTimeChange(double x, double y, double ms);
    void updateTimer();
    void doTransition();
    void startWinSequence();
    void startSingularitySequence();
    void endGame(Reason reason);
    void showOutro(Reason reason);
    void updateTutorial();
    void replay();
    void quitToRoom();

    // The game's own generator: a whole number from a to b, and the same as a rules draw.
    util::Random rng;
    int draw(int a, int b) { return static_cast<int>(rng.random(a, b)); }
    fashion::Draw draw();

    // The canned animation, or the callback at once when it cannot be played.
    void playCanned(const std::string& module, std::function<void(svDozodaderidav&)> then);

    GameFrame frame;
    fashion::Catalogue catalogue;
    std::vector<std::vector<bool>> chosen;  // per group, per outfit
    fashion::Level level;
    fashion::ClockFlags clockFlags;
    State playState = Waiting;
    platform::Value persistent;
    bool tutorialMode = false;
    int tutorialStep = 0;
    double tutorialTime = 0, tutorialWaitFromTime = 0;
    double score = 0, highestScore = 0, prevHighScore = 0, gameStartTime = 0, gameTime = fashion::kStartClockMs;
    int currentLevel = 1;
    std::array<double, 3> laneX{}, laneSpeeds{}, laneTierSpeeds{};
    std::array<int, 3> laneDirections{};
    std::array<std::vector<BubblePtr>, 3> lanes;
    bool createdInitialBubbles = false, countStarted = false, started = false, doTransitionNow = false;
    bool over = false;
    int frames = 0;
    double topBound = -75, bottomBound = 715;

    // The display.
    platform::GroupPtr modelGroup, objectGroup, coverGroup, hudGroup, textGroup, flashGroup, singularityGroup, topGroup;
    platform::GroupPtr curtainGroup, outfitNames;
    double curtainShownY = 0, curtainHiddenY = 0;
    platform::TextObjectPtr timerLabel, levelsHeader, levelsLabel, textBurstLabel;
    platform::DisplayObjectPtr textBurst, flash, burstImage, singularity, invisibleRect, scrim;
    minigames::Countdown countdown;
    std::shared_ptr<qvl1000::qv2DLayer> gamelayer;
    std::shared_ptr<comps::zaririactor> actor;
    std::vector<std::shared_ptr<widgets::InfoBubble>> tutorialBubbles;
    platform::ImageSheetPtr sheet, storeSheet;
    platform::Value table, storeTable;
    std::vector<platform::ImageSheetPtr> sheetRefs;
    platform::TimerHandle ghostTimer, moodTimer;
    std::optional<int> finger;
    popups::PopupPtr results;

private:
    std::shared_ptr<svDozodaderidav> self() { return std::static_pointer_cast<svDozodaderidav>(shared_from_this()); }
    std::weak_ptr<game::views::vGame> host_;
    void buildDisplay();
    void createCurtain();
    void moveCurtain(bool up, std::function<void(svDozodaderidav&)> then);
    platform::GroupPtr createItemOnManeggquin(const platform::GroupPtr& parent, const std::string& id);
    platform::DisplayObjectPtr frameImage(const platform::GroupPtr& parent, const char* frame);
    std::vector<platform::DisplayObjectPtr> outfitImages(const std::string& id) const;
    void startOutfitGhostEffect();
    void endOutfitGhostEffect();
    void applyCorrectItemEffect(const std::string& id, bool complete);
    void pulseOutfit(std::function<void(svDozodaderidav&)> then);
    void spawnCorrectParticles(double x, double y, double scale);
    void showEggExpression(bool positive, bool resting);
    void showLevelText();
    void showCameraFlash(double x, double y, double delay, std::function<void(svDozodaderidav&)> then);
    void showTransitionCameraFlashes();
    void showWinCameraFlashes(int i = 0);
    void showGetReady();
    void destroyGetReady();
    void showTutorialBubble(int i, bool on);
    void levelCounterTo(int shown, std::function<void(svDozodaderidav&)> then);
    void startMusic();
    double playCentreY() const;
    std::vector<platform::TimerHandle> timers_;
    platform::TimerHandle keep(platform::TimerHandle h);
    std::shared_ptr<qvl1000::qvParticleEmitterBase> eyeLeft_, eyeRight_;
    bool loadedClothes_ = false;

protected:
    void teardown() override;
};

}  // namespace minigames
