/*
 * Runs a tile-merging game on top of the care scene: each accepted swipe moves a TileBoard, and
 * the score, best score and era picture follow the board's model. Touches and key presses both
 * pass through onTouch into swipe, while update polls the board's state string and starts the win
 * or loss ending. The quit button and the back key end the game through the same onLose, without
 * the delay. Both endings meet in finishGame, which saves the record, settles the rewards and
 * opens the results, from which the player leaves or replays. gameOver marks an ending in progress
 * and blocks further moves. Delayed steps sit in timer members so teardown can cancel them before
 * the board goes.
 */
#include "game/minigames/svDovovazadev.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppConsts.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/data/models/modelOwner.h"
#include "game/addons/addonTutorial.h"
#include "game/art/sheets.h"
#include "game/comps/actor/zaririactor.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/minigames/rules.h"
#include "game/minigames/minigameover.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/time/clock.h"
#include "game/util/l10n.h"
#include "game/util/later.h"
#include "game/util/numbers.h"
#include "platform/core/engine.h"

namespace minigames {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {
constexpr const char* kSheet = "art/minigames/2048/dovovazadev";
// The keys are best-tile values, compared exactly: reaching 32 changes the picture, while 64, 128
// and 256 have no entry and leave it as it is.
const std::pair<int, const char*> kEras[] = {{1, "primordial"}, {32, "prehistoric"}, {512, "modern"}, {1024, "future"}, {2048, "astral"}};
// The panel is drawn smaller than the art so it keeps clear of the board on a 960 wide screen.
constexpr double kPanelScale = 0.85;
// Waits in milliseconds, one before each visibility toggle. The nine add up to 1080 ms, so the
// flicker is over well within the 2000 ms that a lost game waits before its results.
const double kFlicker[] = {40, 40, 400, 200, 120, 120, 60, 60, 40};

// Drops the fraction before formatting, so 1234.9 is shown as 1234.
std::string grouped(double n) { return N(Value(std::floor(n))); }

// Asks for the current lock state first, so repeated calls in the same direction change nothing.
// The win, loss and teardown paths can therefore each call it without counting locks.
void lockControls(bool on) {
    auto app = game::context();
    if (!app || !app->tutorial) return;
    if (on && !app->tutorial->controlsLocked()) app->tutorial->lockControls();
    if (!on && app->tutorial->controlsLocked()) app->tutorial->unlockControls();
}
}  // namespace

// Builds the whole screen once. A replay keeps these objects and resets their state, so anything
// added here that a game changes also needs resetting in replay.
void svDovovazadev::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    auto host = options["host"].as<game::views::vGame>();
    host_ = host;
    auto g = group();
    g->name = "sv_dovovazadev";
    tune = tuning::tiles();
    auto& as = AS();
    // The callbacks below hold the game weakly: a strong pointer in a listener on the game's own
    // group would keep the two alive through each other.
    std::weak_ptr<svDovovazadev> weak = std::static_pointer_cast<svDovovazadev>(shared_from_this());
    // The scene's actor stays hidden for as long as the game exists; teardown shows it again.
    if (host && host->actor) host->actor->group()->setVisible(false);

    // The record: best score and tier; a missing one starts at 0.
    Value rec = frame.readRecord(kRecord);
    // Two copies are needed: highestScore rises during play, while prevHighScore keeps the old
    // record for the results to compare against.
    highestScore = prevHighScore = util::num(rec["highScore"]);
    highestRank = prevHighestRank = static_cast<int>(util::num(rec["highestRank"]));

    if (host) {
        if (auto bg = host->setBG("bg_classroom", "2048", true)) {
            bg->setAnchorY(0);
            bg->setPosition(as.content.centerX, as.screen.top);
        }
    }
    // Era pictures behind the board, the first shown.
    eras = disp::newGroup(g);
    eras->name = "eras";
    for (auto [key, era] : kEras) {
        auto img = disp::newImage(eras, std::string("art/minigames/2048/gameboard_") + era + ".png");
        // An era whose picture fails to load gets no entry in projections, which is why later
        // lookups check for the key first.
        if (!img) continue;
        img->setPosition(as.content.centerX - 4, as.screen.top + 336);
        img->setVisible(key == 1);
        projections[key] = img;
    }
    // Must name the picture left visible above, because changeProjection fades out whichever one
    // this key points to.
    projection = 1;
    Value table = art::loadTable(kSheet);
    auto sheet = art::newSheet(kSheet);
    platform::ImageObjectPtr prof;
    if (sheet)
        if (auto f = art::getFrameIndex(table, "prof_zaru")) {
            prof = disp::newImage(g, sheet, *f);
            // Placed by its centre: at a width of 200 the centre lands 70 right of the screen
            // edge, so 30 units of the picture hang off the left side.
            prof->setPosition(as.screen.left + prof->contentWidth() / 2 - 30, as.screen.bottom - prof->contentHeight() / 2);
        }
    tiles = disp::newGroup(g);
    tiles->name = "tiles";
    board = TileBoard::create(g, as.content.centerX, as.screen.top + 69, tiles, 4);
    board->slideTime = tune.slideTime;
    board->mergeScale = tune.mergeScale;
    if (board->gameBoard) {
        const double h = board->gameBoard->contentHeight();
        // Moves the board down by half its height, so that the y it was created with becomes its
        // top edge. If that edge would still come within 40 units of the screen top, the next line
        // centres the board instead.
        board->gameBoard->setY(board->gameBoard->y() + h / 2);
        if (board->gameBoard->y() - h / 2 < as.screen.top + 40) board->gameBoard->setY(as.content.centerY + as.screen.top / 2);
        board->gameBoard->name = "gameboard";
    }
    // The board and tiles were added after the professor, so he is raised above them. The score
    // panel is created later and so lies over him.
    if (prof) prof->toFront();
    // The score panel beside the professor.
    auto panel = disp::newGroup(g);
    panel->name = "scorePanel";
    if (sheet)
        if (auto f = art::getFrameIndex(table, "bx_score")) {
            auto box = disp::newImage(panel, sheet, *f);
            // The box stands behind all four lines.
            box->setScale(1, 250 / box->contentHeight());
            box->setY(-35);
            const double edge = data::models::tuning("edgeBuffer", 8);
            // The panel itself is scaled only further down, so the box still reports its full
            // width here and the scale is multiplied in by hand. Scaling the panel earlier would
            // risk counting it twice.
            const double w = box->contentWidth() * kPanelScale;
            double px = prof ? prof->x() + 10 : as.screen.left + 150;
            // Keeps the panel's left side on screen. With the screen's left at 0, edge 8, w 170
            // and px 60, the side would be at -25, so px becomes 93 and the side lands on 8.
            if (px - w / 2 < as.screen.left + edge) px = as.screen.left + w / 2 + edge;
            const double py = prof ? prof->y() - prof->contentHeight() / 2 - 110 * kPanelScale + 15 : as.content.centerY;
            panel->setPosition(px, py);
        }
    panel->setScale(kPanelScale, kPanelScale);
    const std::string font = popups::kit::fontBangoPro();
    auto label = [&](const std::string& text, double y, double size, double r, double gg, double b) {
        auto t = disp::newText(panel, text, 0, y, font, size);
        t->setFillColor(r, gg, b);
        return t;
    };
    // A deep green: the title stands on the box's yellow band, where a lighter one fell under 3:1.
    label(L("High Score"), -95, 25, 0.2, 0.45, 0.18);
    highScoreText = label(grouped(highestScore), -55, 35, 0.2, 0.45, 0.18);
    label(L("Your Score"), 10, 25, 0.549, 0.522, 0.325);
    scoreText = label("0", 50, 35, 0.549, 0.522, 0.325);
    highScoreText->name = "highScore";
    scoreText->name = "score";

    board->init();
    // Two slide times must pass between accepted moves, unless noSwipeDelay is set.
    timeBetweenMoves = 2 * tune.slideTime;
    minSwipeLength = tune.swipeDistance;
    time = util::clock::gameMs() - timeBetweenMoves;  // the first touch is taken at once
    ready = false;

    // A screen-sized rectangle takes the swipes, so they need not start on the board. It is not
    // drawn, and is marked hit testable so that it receives touches all the same.
    auto c = disp::newRect(g, as.content.centerX, as.content.centerY, as.screen.width, as.screen.height);
    c->setVisible(false);
    c->setHitTestable(true);
    c->name = "swipes";
    c->addEventListener("touch", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        if (!s || s->destroyed()) return Value(true);
        return Value(s->onTouch(e));
    });
    catcher = c;
    // The callback given here ends a running game as a loss with no wait and no flicker; once
    // gameOver is set it does nothing.
    frame.enter(host, g, "dovovazadev", "Dovovazadev", "svdovovazadevroom", [weak] {
        if (auto s = weak.lock(); s && !s->destroyed() && !s->gameOver) s->onLose(0, false);
    });
    if (host) host->trackMinigamePlays("dovovazadev");
    // The extra button exists only in environments from ENV_DEV upwards.
    if (auto app = game::context(); app && app->env >= qvl1100::qvApplicationBase::ENV_DEV) {
        const double edge = data::models::tuning("edgeBuffer", 8);
        debugButton = popups::kit::GameButton::create(tbl({{"defaultFile", "art/global_assets/icon/icon_charm.png"},
                                                           {"x", 0},
                                                           {"y", 0},
                                                           {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                                if (auto s = weak.lock(); s && !s->destroyed()) s->debugTap();
                                                                return true;
                                                            })}}));
        if (debugButton) {
            debugButton->name = "mgDebug";
            g->insert(debugButton);
            // Left of the quit button, so both stay in reach.
            const double w = debugButton->contentWidth(), h = debugButton->contentHeight();
            // Reads the quit button's width, so this has to come after frame.enter. With no quit
            // button the offset is 0 and this one takes the corner.
            const double qw = frame.quitButton ? frame.quitButton->contentWidth() + edge : 0;
            debugButton->setPosition(as.screen.right - qw - w / 2 - edge, as.screen.top + h / 2 + edge);
        }
    }
    // Loads the sounds before play, so that the first swipe or merge need not wait for a file.
    if (auto app = game::context(); app && app->audio) {
        for (int i = 1; i <= 3; ++i) {
            app->audio->loadSound(util::formatv("dovovazadev_new_tile_%02d", i));
            app->audio->loadSound(util::formatv("dovovazadev_swish_%02d", i));
        }
        for (int i = 1; i <= 11; ++i) app->audio->loadSound(util::formatv("dovovazadev_combine_%02d", i));
    }
    if (auto flags = qvl1000::global("CONST").as<qvl1000::qvAppConsts>(); flags && flags->SIM)
        keyListener = platform::runtime().addEventListener("key", [weak](const Value& e) -> Value {
            auto s = weak.lock();
            return s && !s->destroyed() ? Value(s->key(e)) : Value();
        });
    gameStartTime = util::clock::wallSeconds();
}

// Turns an arrow or WASD key into a touch that begins at the centre and moves exactly
// minSwipeLength, which is just enough to count. Keys thus obey the same delay and game-over
// checks as a finger. True means the key was recognised, not that a tile moved.
bool svDovovazadev::key(const Value& e) {
    if (e["phase"].toString() != "down") return false;
    if (auto app = game::context(); app && app->tutorial && app->tutorial->controlsLocked()) return false;
    const std::string k = e["keyName"].toString();
    double dx = 0, dy = 0;
    if (k == "up" || k == "w") dy = -minSwipeLength;
    else if (k == "down" || k == "s") dy = minSwipeLength;
    else if (k == "left" || k == "a") dx = -minSwipeLength;
    else if (k == "right" || k == "d") dx = minSwipeLength;
    else return false;
    const double x = AS().content.centerX, y = AS().content.centerY;
    onTouch(tbl({{"phase", "began"}, {"x", x}, {"y", y}}));
    onTouch(tbl({{"phase", "moved"}, {"x", x + dx}, {"y", y + dy}}));
    return true;
}

// Drives the start and the endings. Nothing happens until the frame's gate opens, and the music
// starts on that first open frame; replay clears gameStarted so the same wait runs again.
void svDovovazadev::update() {
    qvl1100::qvSpriteBase::update();
    if (destroyed() || gameOver || !board) return;
    if (!gameStarted) {
        if (!frame.gateOpen()) return;
        gameStarted = true;
        frame.startMusic();
    }
    // A reference on purpose: writing "won" below changes the board's own state, which handleABK
    // reads as well.
    auto& st = board->model.state;
    if (st == "win") {
        // A win takes at least two updates: the first locks the controls and marks the state
        // "won", and a later one calls onWin once the board has its winningTile.
        lockControls(true);
        st = "won";
    } else if (st == "lose") {
        // onLose sets gameOver, so the check at the top stops this from running again on the next
        // frame.
        onLose(2000, true);
    } else if (st == "won" && board->winningTile) {
        onWin();
    }
}

// Returns true in every case, so the touch is always reported as handled. A touch that begins too
// soon after the last move stays unready for its whole length; the player has to lift and touch
// again.
bool svDovovazadev::onTouch(const Value& e) {
    const std::string phase = e["phase"].toString();
    if (phase == "began") {
        // With a slideTime of 100 the gap is 200 ms: after a move at 5000, a touch beginning at
        // 5150 is ignored and one at 5200 is accepted.
        ready = tune.noSwipeDelay || util::clock::gameMs() - time >= timeBetweenMoves;
        xStart = e["x"].toNumber();
        yStart = e["y"].toNumber();
        return true;
    }
    if (phase != "moved" || !ready || gameOver) return true;
    const double dx = e["x"].toNumber() - xStart, dy = e["y"].toNumber() - yStart;
    std::string dir;
    // The horizontal distance is tested first and wins when both are long enough: with a minimum
    // of 40, dx 45 and dy -90 give "right", not "up".
    if (std::abs(dx) >= minSwipeLength) dir = dx < 0 ? "left" : "right";
    else if (std::abs(dy) >= minSwipeLength) dir = dy < 0 ? "up" : "down";
    if (dir.empty()) return true;
    swipe(dir);
    ready = false;  // one move a touch
    return true;
}

// Compares the board's best tile and score before and after the move to decide what else has to
// change. A move the board refuses plays no sound and does not restart the delay between moves.
void svDovovazadev::swipe(const std::string& dir) {
    if (!board || gameOver) return;
    // Without the delay a swipe can arrive while tiles are still sliding, so the previous move is
    // completed before the next one starts.
    if (tune.noSwipeDelay) board->forceFinish();
    const int best = board->model.bestTile;
    const double score = board->model.score;
    if (!board->move(dir)) return;
    addons::playSound(util::formatv("dovovazadev_swish_%02d", static_cast<int>(qvl1000::rng().random(3.0))));
    if (board->model.bestTile != best && projections.count(board->model.bestTile)) changeProjection(board->model.bestTile);
    if (board->model.score != score) {
        // A newer score replaces a waiting one. Nothing is lost, since each timer carries the full
        // total and not the gain: going from 100 to 104 and quickly on to 112 shows 112 once.
        if (scoreTimer) platform::engine().timers.cancel(scoreTimer);
        const double now = board->model.score;
        scoreTimer = util::later(std::static_pointer_cast<svDovovazadev>(shared_from_this()), 200, [now](svDovovazadev& s) {
            s.scoreTimer = nullptr;
            s.currentScore = now;
            s.scoreText->setText(grouped(now));
            if (now > s.highestScore) {
                s.highestScore = now;
                s.highScoreText->setText(s.scoreText->text());
            }
        });
    }
    time = util::clock::gameMs();
}

// Fades the old era picture out and then the new one in, 500 ms each. A key with no picture
// changes the stored key and stops there.
void svDovovazadev::changeProjection(int key) {
    auto old = projections.count(projection) ? projections[projection] : nullptr;
    auto next = projections.count(key) ? projections[key] : nullptr;
    projection = key;
    if (!next) return;
    std::weak_ptr<svDovovazadev> weak = std::static_pointer_cast<svDovovazadev>(shared_from_this());
    auto show = [next] {
        next->setAlpha(0);
        next->setVisible(true);
        platform::TransitionOptions o;
        o.time = 500;
        platform::engine().transitions.to(next, {{"alpha", 1}}, o);
    };
    // With no old picture, or the same one again, the fade-out is skipped. A replay that never
    // left the first era comes this way, and show brings back a picture that the flicker left
    // hidden.
    if (!old || old == next) return show();
    platform::TransitionOptions o;
    o.time = 500;
    o.onComplete = [weak, old, next, show](const platform::TweenablePtr&) {
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        // The old picture is hidden and its alpha put back to 1, so that visibility alone decides
        // whether it shows, as flickerOut expects when it toggles it.
        old->setVisible(false);
        old->setAlpha(1);
        next->setPosition(old->x(), old->y());
        show();
    };
    platform::engine().transitions.to(old, {{"alpha", 0}}, o);
}

// Fades the quit button and toggles the current era picture nine times. Being an odd number, that
// leaves a visible picture hidden at the end; replay fades the first era back in.
void svDovovazadev::flickerOut() {
    if (frame.quitButton) {
        platform::TransitionOptions o;
        o.time = 200;
        platform::engine().transitions.to(frame.quitButton, {{"alpha", 0}}, o);
    }
    auto step = std::make_shared<std::function<void(svDovovazadev&, int)>>();
    // The function refers to itself weakly, because capturing its own shared pointer would form a
    // cycle that is never freed. flickerStep_ and the pending timer keep it alive between steps.
    std::weak_ptr<std::function<void(svDovovazadev&, int)>> weakStep = step;
    *step = [weakStep](svDovovazadev& s, int i) {
        auto pic = s.projections.count(s.projection) ? s.projections[s.projection] : nullptr;
        if (pic) pic->setVisible(!pic->isVisible());
        auto next = weakStep.lock();
        // Step i toggles first and then waits kFlicker[i + 1], so the step with i = 8 is the last
        // and schedules nothing.
        if (!next || i + 1 >= static_cast<int>(std::size(kFlicker))) {
            s.flickerTimer = nullptr;
            return;
        }
        s.flickerTimer = util::later(std::static_pointer_cast<svDovovazadev>(s.shared_from_this()), kFlicker[i + 1],
                                     [next, i](svDovovazadev& t) { (*next)(t, i + 1); });
    };
    flickerStep_ = step;
    flickerTimer = util::later(std::static_pointer_cast<svDovovazadev>(shared_from_this()), kFlicker[0],
                               [step](svDovovazadev& s) { (*step)(s, 0); });
}

// Ends a won game: 1000 ms after this call a white circle appears at the winning tile and grows
// for 2000 ms, then finishGame runs. Setting gameOver at once keeps update from starting the
// sequence twice.
void svDovovazadev::onWin() {
    gameOver = true;
    if (frame.quitButton) frame.quitButton->setEnabled(false);
    burstTimer = util::later(std::static_pointer_cast<svDovovazadev>(shared_from_this()), 1000, [](svDovovazadev& s) {
        s.burstTimer = nullptr;
        auto& as = AS();
        double x = as.content.centerX, y = as.content.centerY;
        if (s.board && s.board->winningTile) {
            auto p = s.board->winningTile->localToContent(0, 0);
            x = p.x, y = p.y;
        }
        // The tile's position was taken in content coordinates, while the circle is a child of the
        // game's group, so the point is converted back to that group's space.
        auto local = s.group()->contentToLocal(x, y);
        auto burst = disp::newCircle(s.group(), local.x, local.y, 8);
        burst->name = "starburst";
        burst->setFillColor(1, 1, 1);
        s.starburst = burst;
        std::weak_ptr<svDovovazadev> weak = std::static_pointer_cast<svDovovazadev>(s.shared_from_this());
        platform::TransitionOptions o;
        o.time = 2000;
        o.onComplete = [weak](const platform::TweenablePtr&) {
            auto t = weak.lock();
            if (!t || t->destroyed()) return;
            if (t->scoreTimer) platform::engine().timers.cancel(t->scoreTimer);
            t->scoreTimer = nullptr;
            t->finishGame();
        };
        // The circle's radius is 8, so this scale makes the radius equal the screen's diagonal,
        // enough to cover the screen from any point on it. For 960 by 640 the diagonal is about
        // 1154 and k about 144.
        const double k = std::hypot(as.screen.width, as.screen.height) / 8;
        platform::engine().transitions.to(burst, {{"xScale", k}, {"yScale", k}}, o);
    });
}

// The shared ending for a full board, the quit button, the back key and the debug button. The
// controls stay locked until finishGame or teardown releases them.
void svDovovazadev::onLose(double delayMs, bool flicker) {
    if (gameOver) return;  // a game ends once
    gameOver = true;
    if (scoreTimer) platform::engine().timers.cancel(scoreTimer);
    scoreTimer = nullptr;
    lockControls(true);
    if (flicker) flickerOut();
    if (frame.quitButton) frame.quitButton->setEnabled(false);
    // A delay of 0 becomes 1 ms, so finishGame still runs from a timer and not inside the button
    // or key callback that asked for the end.
    endTimer = util::later(std::static_pointer_cast<svDovovazadev>(shared_from_this()), std::max(1.0, delayMs), [](svDovovazadev& s) {
        s.endTimer = nullptr;
        s.finishGame();
    });
}

// Closes the game's accounts before showing anything: the record is written and the rewards
// settled first, so they do not depend on how the player leaves the results.
void svDovovazadev::finishGame() {
    lockControls(false);
    currentRank = rules::tierOf(currentScore, tune.tiers);
    // Kept for the results, since the next line may raise the record: with a stored tier of 2, a
    // game at tier 3 stores 3 and reports 2 as the previous one, while a game at tier 1 leaves 2
    // in place.
    const int before = highestRank;
    highestRank = std::max(highestRank, currentRank);
    frame.writeRecord(kRecord, tbl({{"highScore", highestScore}, {"highestRank", highestRank}}));
    const double coins = rules::coinsFor(currentScore, tune.coinMultiplier);
    frame.settle(coins, tune.energyMultiplier, tune.energyMin, tune.energyMax);
    frame.stopMusic();
    addons::playSound("game_won");
    auto a = GameFrame::resultsArgs("dovovazadev", currentScore, highestScore, prevHighScore, coins, tune.tiers, tune.charms);
    a.rank = currentRank;
    a.prevHighestRank = before;
    a.analyticEvent = "svdovovazadevresults";
    results = GameFrame::openResults(a, std::static_pointer_cast<svDovovazadev>(shared_from_this()), gameStartTime,
                                     &svDovovazadev::quitToRoom, &svDovovazadev::replay);
}

void svDovovazadev::quitToRoom() { frame.quitToRoom(host_); }

// Starts another game on the same screen without running init again. If the host scene is gone
// nothing happens, and if it no longer allows a minigame the player is sent back to the room.
void svDovovazadev::replay() {
    auto h = host_.lock();
    if (!h || h->destroyed()) return;
    if (!h->minigameAvailable()) return quitToRoom();
    h->trackMinigamePlays("dovovazadev");
    gameStartTime = util::clock::wallSeconds();
    gameOver = gameStarted = false;
    // Read again because finishGame has just written it: the score to beat is now the one that
    // includes the last game.
    Value rec = frame.readRecord(kRecord);
    highestScore = prevHighScore = util::num(rec["highScore"]);
    highestRank = prevHighestRank = static_cast<int>(util::num(rec["highestRank"]));
    currentScore = 0;
    scoreText->setText("0");
    // The old tiles have to go before init sets up a fresh board.
    board->destroy();
    board->init();
    ready = false;
    changeProjection(1);
    if (frame.quitButton) {
        frame.quitButton->setEnabled(true);
        // flickerOut faded the button to 0, so enabling it alone would leave it invisible.
        frame.quitButton->setAlpha(1);
    }
    // After a win the grown circle still covers the screen and has to be removed before play.
    if (starburst) starburst->removeSelf();
    starburst = nullptr;
    results = nullptr;
    debugTaps = 0;
}

// The first four taps in a game call the board's tileDebug; the fifth ends the game as a loss,
// with the flicker.
void svDovovazadev::debugTap() {
    if (gameOver || !board) return;
    if (++debugTaps <= 4) board->tileDebug();
    else onLose(2000, true);
}

void svDovovazadev::handleABK() {
    if (!board) return;
    const auto& st = board->model.state;
    // The state is checked along with gameOver because a finished board can wait a frame or more
    // before update sets that flag. Without this, the back key could turn a win into a loss.
    if (st != "win" && st != "won" && st != "lose" && !gameOver) onLose(0, false);
}

// Clears each handle after cancelling it, so calling this twice is harmless. Dropping flickerStep_
// releases the function that the flicker timers share.
void svDovovazadev::cancelTimers() {
    for (auto* t : {&scoreTimer, &flickerTimer, &endTimer, &burstTimer}) {
        if (*t) platform::engine().timers.cancel(*t);
        *t = nullptr;
    }
    flickerStep_ = nullptr;
}

void svDovovazadev::teardown() {
    // Timers go first, so none of them can fire while the board and pictures are being taken down.
    cancelTimers();
    // Results still open when the game goes (the scene or the application ends) go with it.
    if (results && !results->destroyed && results->enabled && results->close) results->close(tbl({{"force", true}}));
    results = nullptr;
    // The game can be removed between an ending and finishGame, when the controls are still
    // locked; without this they would stay locked in the scene behind.
    lockControls(false);
    if (keyListener) platform::runtime().removeEventListener(keyListener);
    keyListener = 0;
    if (board) board->destroy();
    frame.leave();
    if (auto h = host_.lock(); h && h->actor) h->actor->group()->setVisible(true);
    if (eras) eras->removeSelf();
    eras = nullptr;
    // The base class comes last, so the steps above still have the group and its children to work
    // with.
    qvl1100::qvSpriteBase::teardown();
}

}  // namespace minigames
