#pragma once
// The tile-merging minigame (room "dovovazadev", module views.svDovovazadev): the 4 by 4 board on
// the classroom background, swipes that move it (one move a touch, spaced by twice the slide
// time), the era picture behind the board that follows the best tile, the score panel, the quit
// button, the win (a starburst from the 4096 tile) and the loss (a flicker), then the record, the
// coins, the energy cost and the results popup; replay starts a fresh board in the same room.
// Every delayed step holds the sub-view weakly and does nothing once it is destroyed.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/minigames/frame.h"
#include "game/widgets/popups/base.h"
#include "game/minigames/tileBoard.h"
#include "game/minigames/tuning.h"
#include "game/views/care/vGame.h"

namespace minigames {

class svDovovazadev : public qvl1100::qvSpriteBase, public game::views::careSubView {
public:
    static constexpr const char* kModule = "views.svDovovazadev";
    static constexpr const char* kRecord = "mgDovovazadev";
    static std::shared_ptr<svDovovazadev> create(const platform::Value& options = {}) { return make<svDovovazadev>(options); }
    const char* typeName() const override { return "svDovovazadev"; }

    void init(const platform::Value& options) override;
    void update() override;
    bool hasHandleABK() const override { return true; }
    void handleABK() override;

    // Steps of the game (tests drive them).
    bool onTouch(const platform::Value& event);
    void swipe(const std::string& dir);
    void changeProjection(int key);
    void flickerOut();
    void onWin();
    void onLose(double delayMs, bool flicker);
    void finishGame();
    void replay();
    void quitToRoom();

    GameFrame frame;
    tuning::Tiles tune;
    std::shared_ptr<TileBoard> board;
    platform::GroupPtr eras, tiles;
    std::map<int, platform::ImageObjectPtr> projections;
    int projection = 1;
    platform::TextObjectPtr highScoreText, scoreText;
    platform::DisplayObjectPtr starburst, catcher;
    double currentScore = 0, highestScore = 0, prevHighScore = 0;
    int currentRank = 0, highestRank = 0, prevHighestRank = 0;
    double gameStartTime = 0, time = 0, timeBetweenMoves = 200, minSwipeLength = 40;
    bool ready = false, gameStarted = false, gameOver = false;
    double xStart = 0, yStart = 0;
    platform::TimerHandle scoreTimer, flickerTimer, endTimer, burstTimer;
    popups::PopupPtr results;
    // Development builds: taps 1 to 4 put two 2048 tiles on the board, later ones lose the game.
    std::shared_ptr<popups::kit::GameButton> debugButton;
    int debugTaps = 0;
    void debugTap();
    // The simulator's keyboard: arrows or w a s d make a swipe of the least length.
    bool key(const platform::Value& event);
    platform::ListenerId keyListener = 0;

protected:
    void teardown() override;

private:
    std::weak_ptr<game::views::vGame> host_;
    void cancelTimers();
    std::shared_ptr<std::function<void(svDovovazadev&, int)>> flickerStep_;
};

}  // namespace minigames
