#pragma once
// The pattern-memory minigame (room "rirevide", module views.svRirevIde): the egg on a dance floor
// with four tap zones around it (up, left, center, right). Each round plays a pattern of lit zones
// with their sounds and the player taps it back; a round adds a step, a level is a number of rounds,
// ten levels speed up, anomaly rounds stretch or squeeze every duration. A wrong tap, a step not
// tapped in time, the quit button or the back key end the game: the record, the energy cost and the
// shared results popup (coins, charms of new tiers), then quit or replay in the same view.
//
// The rules are patternRules.h. Delays of play go through the view's own list (createTimedEvent),
// so the end of a game, a pause and destroy cancel them at once, and each does nothing once the view
// is destroyed. A suspend or the recorder's preview ("replayPreviewView") pauses a game under way;
// resume plays the round again from its start after a countdown.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/minigames/countdown.h"
#include "game/minigames/frame.h"
#include "game/minigames/pattern/patternRules.h"
#include "game/widgets/popups/base.h"
#include "game/util/random.h"
#include "game/views/care/vGame.h"
#include "platform/core/runtime.h"
#include "platform/core/timer.h"

namespace comps {
class zaririactor;
class confettivfx;
}  // namespace comps

namespace minigames {

class svRirevIde : public qvl1100::qvSpriteBase, public game::views::careSubView {
public:
    static constexpr const char* kModule = "views.svRirevIde";
    static constexpr const char* kRecord = "mgRirevIde";
    static constexpr const char* kAtlas = "art/minigames/rirevide/rirevide";
    static constexpr const char* kSeedVariable = "HW_MG_PATTERN_SEED";
    static constexpr int kMusicChannel = 4;
    enum Reason { Won = 1, Lost = 2, Quit = 3 };

    static std::shared_ptr<svRirevIde> create(const platform::Value& options = {}) { return make<svRirevIde>(options); }
    const char* typeName() const override { return "svRirevIde"; }

    void init(const platform::Value& options) override;
    void update() override;
    bool hasHandleABK() const override { return true; }
    void handleABK() override;

    // ---- Play (tests drive some of these) ----
    void loadData();
    void saveData();
    void startGame();
    void showSlidePopup(int level, int round);
    void setupRound();
    void setupPattern();
    void showPattern();
    // A touch on a zone {phase, target (the zone)}; zone is its tag.
    void touch(const std::string& phase, int zone);
    void roundEnd();
    void showOutro(Reason reason);
    void applyEnergyCost(double coins);
    void quitToRoom();
    void replay();
    void pause();
    void resume();
    // Delays of play: run fn after ms unless cancelled or the view is destroyed.
    void createTimedEvent(double ms, std::function<void(svRirevIde&)> fn);
    void cancelTimedEvents(bool runNow);
    size_t pendingTimedEvents() const { return timedEvents.size(); }

    // ---- The stage (svRirevIde_stage.cpp) ----
    void buildStage();
    void updateStage();
    void showLights(int zone, bool circle);
    void hideLights(int zone, bool circle);
    void hideAllLights();
    void showPersistentTapCircles();
    void hidePersistentTapCircles();
    void resetHighlight(int zone, bool hide);
    void resetHighlights(bool hide);
    void tapHighlight(int zone);
    void emitBlobs(int zone);
    void showWrongTap(int zone);
    void reactToTap(int zone);
    void slideLevelCard();
    void cancelSlide();
    void showAnomalyBanner();
    void setLevelLabel(const std::string& text, const pattern::Tuning::Pulse* pulse);
    void setRoundLabel(int round, const pattern::Tuning::Pulse* pulse);
    void playLevelWinSequence();
    void stopLevelWinSequence();
    void showGetReady();
    void destroyGetReady();
    void playCanned(const std::string& module);
    void eyesFollow(int zone);
    void eyesStop();

    GameFrame frame;
    pattern::Tuning tune;
    pattern::State playState = pattern::Presenting;
    int currentLevel = 1, currentRound = 1;
    pattern::Level levelData = pattern::level(1);
    std::vector<int> currentPattern;
    std::optional<int> showPatternStep;
    int currentUserStep = 1;
    double anomalyRate = 1;
    int anomaliesThisLevel = 0;
    double currentRoundScore = 0, cumulativeScore = 0, highestScore = 0;
    int highestRank = 0;
    pattern::StepClock stepClock;
    pattern::TapJudge judge;
    double gameStartTime = 0;
    bool winSequencePlaying = false, loggedFirstFrame = false, started = false;
    platform::Value persistent;
    std::shared_ptr<game::views::vGame> host() const { return host_.lock(); }
    std::shared_ptr<comps::zaririactor> actor;
    // The game's own draws (patterns, anomalies, the round's mood), so a seeded run repeats.
    util::Random rng;
    int draw(int a, int b) { return static_cast<int>(rng.random(a, b)); }
    // The round's multiplier r and its durations.
    double roundRate() const { return levelData.rate * anomalyRate; }
    pattern::Durations roundDurations() const { return pattern::durations(tune, roundRate()); }
    // Counted for tests and the tree dump: games started, games ended.
    int gamesStarted = 0, outros = 0;
    popups::PopupPtr results;

    // ---- Stage objects ----
    std::shared_ptr<qvl1000::qv2DLayer> gamelayer;
    platform::ImageSheetPtr imgsheet;
    platform::Value sheetTable;
    platform::DisplayObjectPtr dancePlatform, dancePlatformGlow, dancePlatformGlitter;
    std::array<platform::DisplayObjectPtr, pattern::kZones> buttons{}, highlights{}, spotlights{}, statuelights{},
        persistentcircles{}, wrongtaps{};
    platform::GroupPtr roundCounter, roundGroup, eggstreme;
    platform::TextObjectPtr persistentLevelLabel, persistentRoundLabel, levelLabel;
    platform::DisplayObjectPtr roundBackground;
    double roundCardStartX = 0;
    std::shared_ptr<comps::confettivfx> confetti;
    Countdown countdown;
    platform::TimerHandle lightTimer;
    int chaseZone = 0;
    platform::TransitionHandle transEvent;
    bool jumping = false;
    double jumpVelocity = 0, jumpGravity = 0, jumpBaseImpulse = 0, jumpBaseGravity = 0, jumpBasePosition = 0;
    double displayPixelWidth = 960, displayPixelHeight = 640;

protected:
    void teardown() override;

private:
    std::shared_ptr<svRirevIde> self() { return std::static_pointer_cast<svRirevIde>(shared_from_this()); }
    struct TimedEvent {
        uint64_t id;
        platform::TimerHandle timer;
        std::function<void(svRirevIde&)> fn;
    };
    std::vector<TimedEvent> timedEvents;
    uint64_t nextTimedEvent_ = 0;
    std::weak_ptr<game::views::vGame> host_;
    platform::ListenerId systemListener_ = 0, previewListener_ = 0;
    bool closed_ = false;
    long long nowSeconds() const;
    void openResults(double score, double prevBest, int rank, int prevRank, double coins);
};

}  // namespace minigames
