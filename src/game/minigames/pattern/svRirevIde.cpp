/*
 * Runs a game as a state machine over playState, driven from three sides: update() polls the state
 * each frame, touch() feeds in taps, and the list of timed events carries the delays between
 * steps. A round goes from showSlidePopup through setupRound and showPattern to Input, and its
 * last correct tap leads to roundEnd, which starts the next round the same way. Lost, quit and won
 * games all end in showOutro, which scores, saves and opens the results. pause() drops the pending
 * events and takes back the round's points, and resume() leads through a countdown into the same
 * level and round.
 */
#include "game/minigames/pattern/svRirevIde.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/Lumarind/lmDevTools.h"
#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonTutorial.h"
#include "game/comps/effects/confettivfx.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/fx/partclasses.h"
#include "game/minigames/rules.h"
#include "game/minigames/minigameover.h"
#include "game/util/time/clock.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"

namespace minigames {

using platform::tbl;
using platform::Value;
namespace pt = pattern;

// Wall time cut down to whole seconds, the unit stepClock keeps in its last field; calls within
// one second give the same number.
long long svRirevIde::nowSeconds() const { return static_cast<long long>(std::floor(util::clock::wallSeconds())); }

// ---- Opening ----

void svRirevIde::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    auto host = options["host"].as<game::views::vGame>();
    // Held weakly, so later uses go through host() and have to allow for null.
    host_ = host;
    group()->name = "sv_rirevide";
    timedEvents.clear();
    // A development run may fix the game's draws, so a scripted game repeats.
    std::optional<std::string> seed;
    // Without an app context, or with an env below ENV_DEV, the seed stays empty and the generator
    // is seeded from the clocks below.
    if (auto app = game::context(); app && app->env >= qvl1100::qvApplicationBase::ENV_DEV)
        seed = Lumarind::lmDevTools::setting(kSeedVariable, app->env, [](const std::string& name) -> std::optional<std::string> {
            const char* v = std::getenv(name.c_str());
            return v ? std::optional<std::string>(v) : std::nullopt;
        });
    // Its own generator: the weather and the scene's effects draw from the shared one during play.
    if (seed) rng.randomseed(std::atof(seed->c_str()));
    else rng.randomseed(std::floor(util::clock::wallSeconds()) + std::floor(qvl1000::services().cpuMilliseconds()));
    // Loaded ahead of buildStage, which copies the jump settings and reads the circles' alpha from
    // it.
    tune = pt::tuning();
    if (host) actor = host->actor;

    loadData();
    highestScore = persistent["highScore"].toNumber();
    highestRank = static_cast<int>(persistent["highestRank"].toNumber());

    if (host) host->setBG("bg_rirevide", "rirevide");
    buildStage();
    // The callbacks below are kept by the frame and the runtime. A weak pointer keeps them from
    // prolonging the view's life, and the destroyed() test covers a view that is torn down but
    // still held somewhere.
    std::weak_ptr<svRirevIde> weak = self();
    // The wallet, the tickle game, the meters, the quit button, the analytics event, the overlay.
    frame.interstitial = true;
    frame.enter(host, group(), "rirevide", "", "svpattyroom", [weak] {
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        if (s->frame.quitButton) s->frame.quitButton->setEnabled(false);
        // Pending steps are dropped without running, because a feedback event run here could put
        // the game back into Input while it is ending.
        s->cancelTimedEvents(false);
        s->playState = pt::Busy;
        s->showOutro(Quit);
    });
    if (auto app = game::context(); app && app->audio) {
        for (const char* s : {"tap_up", "tap_center", "tap_left", "tap_right", "tap_wrong", "alarm1", "mg_jam_round_complete",
                              "mg_jam_level_complete", "game_won", "mg_eb_countdown"})
            app->audio->loadSound(s);
        app->audio->loadStream("bgm_minigame_fast");
    }
    confetti = comps::confettivfx::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(group()))}}));
    // Lasts for one update: the next frame moves on to Waiting, which holds the game until no
    // popup is active.
    playState = pt::Opened;
    // Paired with the unload() in teardown.
    if (auto* blobs = fx::sharedSheet("parttapblobs")) blobs->preload();
    // The order counts: the particle layer goes to the front first, then the quit button above it,
    // so particles never cover the button.
    if (gamelayer && gamelayer->group()) gamelayer->group()->toFront();
    if (frame.quitButton) frame.quitButton->toFront();

    systemListener_ = platform::runtime().addEventListener("system", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        if (!s || s->destroyed()) return {};
        const std::string type = e["type"].toString();
        if (type == "applicationSuspend") s->pause();
        else if (type == "applicationResume") s->resume();
        return {};
    });
    // The screen recorder's preview (not sent on the desktop): a game under way waits while it shows.
    previewListener_ = platform::runtime().addEventListener("replayPreviewView", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        if (!s || s->destroyed()) return {};
        const std::string phase = e["phase"].toString();
        if (phase == "began") s->pause();
        else if (phase == "ended") s->resume();
        return {};
    });
    if (actor) actor->setMood("pattyDefault");
    // A first value only; startGame sets it again when play begins, and openResults hands it on.
    gameStartTime = util::clock::wallSeconds();
}

void svRirevIde::loadData() {
    // Merging with zeros below cannot lower a stored value of zero or more. Nothing is written
    // back here; the record is saved in showOutro.
    persistent = frame.readRecord(kRecord);
    if (!persistent.isTable()) persistent = pt::defaultRecord();
    // A record missing a field (or holding a broken one) reads it as 0.
    persistent = pt::mergeRecord(persistent, 0, 0, 0);
}

void svRirevIde::saveData() { frame.writeRecord(kRecord, persistent); }

// ---- Frames ----

void svRirevIde::update() {
    qvl1100::qvSpriteBase::update();
    if (destroyed()) return;
    if (!loggedFirstFrame) {
        loggedFirstFrame = true;
        Log::info("svRirevIde updated");
    }
    // Runs in every state, so the glow, the particles and a jump under way keep moving while the
    // game is paused or over.
    updateStage();
    switch (playState) {
        case pt::Input:
        case pt::TapShown:
            if (stepClock.tick(playState, nowSeconds())) {
                // Leaving Input makes this happen once: the next frame no longer reaches tick().
                // The alarm then has 1000 ms before the ending.
                playState = pt::TimeUp;
                addons::playSound("alarm1");
                createTimedEvent(1000, [](svRirevIde& s) {
                    s.playState = pt::Busy;
                    s.showOutro(Lost);
                });
            }
            break;
        // replay() only sets this state; the new game starts here on the following frame.
        case pt::Restart: startGame(); break;
        case pt::Opened: playState = pt::Waiting; break;
        case pt::Waiting:
            // The first game starts when the how-to page (or any popup) has closed.
            if (!popups::getActivePopup()) {
                // Passed once per view, since only init leads to Opened and Waiting; a replay
                // comes in through Restart.
                if (auto app = game::context(); app && app->audio) app->audio->fadeOut(1);
                startGame();
            }
            break;
        default: break;
    }
}

// ---- A game ----

void svRirevIde::startGame() {
    // The total score and the pattern are not cleared here. A new view starts with them empty, and
    // replay() resets them before it asks for a restart.
    if (auto app = game::context(); app && app->audio)
        app->audio->play("bgm_minigame_fast", tbl({{"channel", kMusicChannel}, {"loops", -1}, {"fadein", 500}}));
    playState = pt::Presenting;
    ++gamesStarted;
    started = true;
    anomaliesThisLevel = 0;
    judge.clear();
    showSlidePopup(1, 1);
    if (auto h = host()) h->trackMinigamePlays("rirevide");
    gameStartTime = util::clock::wallSeconds();
}

// The way into every round: from startGame, from roundEnd and from the end of the resume
// countdown. Round 1 of a level slides the card first and reaches setupRound when the card has
// left; other rounds go there at once.
void svRirevIde::showSlidePopup(int lv, int round) {
    if (levelLabel) levelLabel->setText(std::to_string(lv));
    // A slide still under way would call setupRound a second time when it finished.
    cancelSlide();
    playState = pt::Presenting;
    currentLevel = lv;
    currentRound = round;
    // Copied before the round is set up, because the anomaly draw and roundRate() read it.
    levelData = pt::level(lv);
    if (round == 1) slideLevelCard();
    else setupRound();
}

void svRirevIde::setupRound() {
    double extra = 0;
    currentUserStep = 1;
    currentRoundScore = 0;
    // Put back to 1 before roundDurations() is read below; otherwise the rate of an earlier
    // anomaly round would carry over into this one.
    anomalyRate = 1;
    const auto anomaly = pt::anomalyRate(
        currentRound, anomaliesThisLevel, levelData, tune, [this] { return rng.random(); }, [this](int a, int b) { return draw(a, b); });
    if (anomaly) {
        anomalyRate = *anomaly;
        ++anomaliesThisLevel;
        showAnomalyBanner();
        // Longer than the banner's whole run of 1500 ms, so it is gone before the first light.
        // With a start delay of 800 the pattern begins 2800 ms after set-up.
        extra = 2000;
    } else if (currentRound == 1) {
        anomaliesThisLevel = 0;
        setLevelLabel(L("RIREVIDE_LEVEL") + " " + std::to_string(currentLevel), &tune.levelPulse);
    }
    // Only the time left is set here. The clock starts counting when showPattern opens input, so
    // the banner and the playback cost the player nothing.
    stepClock.left = roundDurations().stepSeconds;
    setupPattern();
    if (actor) actor->setMood("pattyExcited");
    createTimedEvent(tune.delayStartHighlight + extra, [](svRirevIde& s) {
        if (s.actor) s.actor->setMood("pattyDefault");
        s.showPattern();
    });
}

void svRirevIde::setupPattern() {
    // Set up again after a pause, round 3 already has its three steps and stays as it is; coming
    // from round 2 it gains one.
    pt::growPattern(currentPattern, currentRound, [this](int a, int b) { return draw(a, b); });
    // Holding a value means playback is under way. showPattern counts it up and empties it when
    // input opens.
    showPatternStep = 0;
}

// Shows one step per call and schedules its own next call; the call that finds no step left opens
// input. With a highlight of 700 ms and a gap of 300, three steps light up at 0, 1000 and 2000,
// and input opens at 2700.
void svRirevIde::showPattern() {
    if (destroyed()) return;
    for (const auto& h : highlights)
        if (h) h->setVisible(false);
    if (showPatternStep && *showPatternStep < static_cast<int>(currentPattern.size())) {
        const int step = *showPatternStep;
        const int z = currentPattern[static_cast<size_t>(step)];
        const auto d = roundDurations();
        showLights(z, true);
        addons::playSound(pt::zoneSound(z));
        eyesFollow(z);
        createTimedEvent(d.highlight, [z](svRirevIde& s) { s.hideLights(z, true); });
        // No gap follows the last step, so input opens as its light goes out.
        const bool last = step + 1 == static_cast<int>(currentPattern.size());
        createTimedEvent(last ? d.highlight : d.highlight + d.gap, [](svRirevIde& s) {
            if (s.showPatternStep) ++*s.showPatternStep;
            s.showPattern();
        });
        return;
    }
    showPatternStep.reset();
    playState = pt::Input;
    eyesStop();
    // Counting starts from this second, not from the moment the round was set up.
    stepClock.last = nowSeconds();
}

// A tap is judged when the touch ends; its beginning only notes the zone in judge. Other phases,
// such as a move, change nothing.
void svRirevIde::touch(const std::string& phase, int zone) {
    if (destroyed()) return;
    if (phase == "began") {
        judge.began(playState, zone);
        return;
    }
    if (phase != "ended" && phase != "cancelled") return;
    const auto counted = judge.ended(playState, zone);
    if (!counted) return;
    // Must stand before the cancelTimedEvents call: once the last step is tapped, a further tap
    // would otherwise run the round's closing events early.
    if (currentUserStep > static_cast<int>(currentPattern.size())) return;
    // A tap during the last tap's feedback completes that feedback first.
    cancelTimedEvents(true);
    const auto verdict = pt::judge(currentPattern, currentUserStep, zone);
    // Advanced before the feedback event is made, since that event knows a finished round by this
    // number having passed the pattern's length. With three steps, the third tap makes it 4.
    ++currentUserStep;
    // Set after the earlier feedback has been run, because that feedback puts the state back to
    // Input.
    playState = pt::TapShown;
    resetHighlights(true);
    if (verdict == pt::Verdict::Correct) {
        tapHighlight(zone);
        emitBlobs(zone);
        const double points = tune.pointsPerMatch * levelData.bonus;
        // Counted twice on purpose of the pause: cumulativeScore pays out at the end, and
        // currentRoundScore is the share that pause() takes back when the round is to be played
        // again.
        currentRoundScore += points;
        cumulativeScore += points;
        reactToTap(zone);
        addons::playSound(pt::zoneSound(zone));
        createTimedEvent(roundDurations().feedback, [](svRirevIde& s) {
            s.resetHighlights(true);
            if (s.currentUserStep > static_cast<int>(s.currentPattern.size())) {
                s.playState = pt::Busy;
                static const char* const moods[3] = {"superexcited", "extrahappy", "extracute"};
                // draw gives 1 to 3, so the index is 0 to 2. It uses up a value of rng, so taking
                // it away would shift the later patterns of a seeded game.
                const char* mood = moods[s.draw(1, 3) - 1];
                if (s.actor) s.actor->setMood(mood);
                s.eyesStop();
                // The mood shows for a second feedback time. The state is Busy by then, so a pause
                // does not act and the event survives a suspend.
                s.createTimedEvent(s.roundDurations().feedback, [](svRirevIde& t) { t.roundEnd(); });
            } else {
                s.playState = pt::Input;
                if (s.actor) s.actor->setMood("pattyDefault");
                // Each step gets the full step time again; seconds left over from the last one are
                // not saved up.
                s.stepClock.arm(s.roundDurations().stepSeconds, s.nowSeconds());
            }
        });
        return;
    }
    showWrongTap(zone);
    playCanned("data.animations.eggjam_wrong_tap");
    addons::playSound("tap_wrong");
    // Replaces TapShown, so update() stops ticking the clock and a pause leaves the wait for the
    // ending alone.
    playState = pt::Busy;
    createTimedEvent(tune.showEndResults, [](svRirevIde& s) {
        if (s.actor) s.actor->setMood("pattyDefault");
        s.showOutro(Lost);
    });
}

void svRirevIde::roundEnd() {
    int nextLevel = currentLevel, nextRound = currentRound + 1;
    // After an ordinary round the next one still goes through a timed event, with a delay of 0;
    // only a finished level waits for its show.
    double wait = 0;
    if (currentRound >= levelData.rounds) {
        wait = tune.levelWinSequenceTime;
        playLevelWinSequence();
        // Tested after the show has started, so a won game has it too. Here nothing stops it
        // before the results; replay() or teardown does.
        if (currentLevel >= pt::kLevels) {
            // The game is won: the celebration holds the controls, then the results.
            addons::playSound("game_won");
            cancelTimedEvents(false);
            playState = pt::Busy;
            if (confetti) confetti->play(false);
            if (actor) actor->setMood("excited");
            auto app = game::context();
            if (app && app->tutorial) app->tutorial->lockControls();
            std::weak_ptr<svRirevIde> weak = self();
            // Outside the timed events: neither a pause nor a cancellation stops it.
            platform::engine().timers.performWithDelay(3000, [weak](const Value&) {
                // Comes before the check of the view: the lock belongs to the app's tutorial and
                // has to be released even if the view was closed during the three seconds.
                if (auto a = game::context(); a && a->tutorial) a->tutorial->unlockControls();
                auto s = weak.lock();
                if (s && !s->destroyed()) s->showOutro(Won);
            });
            judge.clear();
            return;
        }
        addons::playSound("mg_jam_level_complete");
        nextLevel = currentLevel + 1;
        nextRound = 1;
        setLevelLabel(L("RIREVIDE_NEW_LEVEL"), &tune.newLevelPulse);
        setRoundLabel(1, nullptr);
    } else {
        addons::playSound("mg_jam_round_complete");
        setRoundLabel(nextRound, &tune.roundPulse);
    }
    // After an ordinary round stopLevelWinSequence returns at once, as no show is playing.
    createTimedEvent(wait, [nextLevel, nextRound](svRirevIde& s) {
        s.stopLevelWinSequence();
        s.showSlidePopup(nextLevel, nextRound);
    });
}

// ---- The ending ----

void svRirevIde::showOutro(Reason reason) {
    // Everything that could still change the game is stopped before the score is taken, so no late
    // event adds points or moves to another round.
    ++outros;
    cancelSlide();
    cancelTimedEvents(false);
    eyesStop();
    destroyGetReady();
    if (frame.quitButton) {
        frame.quitButton->setVisible(false);
        frame.quitButton->setEnabled(false);
    }
    const double score = pt::finalScore(cumulativeScore, currentRound, tune.roundBonusPerZone);
    // The old best and the old rank are kept before they are raised, because the results popup is
    // given both old and new.
    const double prevBest = highestScore;
    highestScore = std::max(prevBest, score);
    // With tiers of 100, 400 and 1000, a score of 450 gives rank 2.
    const int rank = pt::rankOf(score, tune.tiers);
    const int prevRank = highestRank;
    highestRank = std::max(prevRank, rank);
    persistent = pt::mergeRecord(persistent, highestScore, currentRound - 1, highestRank);
    // Written before the popup opens, so the record stands however the popup is left.
    saveData();
    const double coins = rules::coinsFor(score, tune.coinsPerScore);
    applyEnergyCost(coins);
    if (roundGroup) roundGroup->setX(0);
    for (const auto& h : highlights)
        if (h) h->setVisible(false);
    frame.stopMusic();
    Log::debug("rirevide: the game ends ({}), score {}, coins {}", static_cast<int>(reason), score, coins);
    openResults(score, prevBest, rank, prevRank, coins);
}

void svRirevIde::openResults(double score, double prevBest, int rank, int prevRank, double coins) {
    auto a = GameFrame::resultsArgs("rirevide", score, highestScore, prevBest, coins, tune.tiers, tune.charms);
    a.rank = rank;
    a.prevHighestRank = prevRank;
    a.analyticEvent = "svpattyresults";
    a.analyticData = tbl({{"roundsCompleted", currentRound - 1}});
    // The popup is handed quitToRoom and replay as the ways on. It is kept in results so that
    // teardown can close it.
    results = GameFrame::openResults(a, self(), gameStartTime, &svRirevIde::quitToRoom, &svRirevIde::replay);
}

void svRirevIde::applyEnergyCost(double coins) {
    frame.settle(coins, tune.energyMultiplier, tune.energyMin, tune.energyMax);
}

void svRirevIde::quitToRoom() { frame.quitToRoom(host_); }

void svRirevIde::replay() {
    auto h = host();
    if (!h || h->destroyed()) return;
    if (!h->minigameAvailable()) return quitToRoom();
    hideAllLights();
    stopLevelWinSequence();
    if (confetti) confetti->reset();
    cumulativeScore = currentRoundScore = 0;
    currentPattern.clear();
    currentRound = 1;
    setRoundLabel(1, nullptr);
    setLevelLabel(L("RIREVIDE_LEVEL") + " 1", nullptr);
    playState = pt::Restart;
    // Undoes showOutro, which hid and disabled the button.
    if (frame.quitButton) {
        frame.quitButton->setVisible(true);
        frame.quitButton->setEnabled(true);
    }
    results = nullptr;
}

void svRirevIde::handleABK() {
    if (destroyed()) return;
    cancelTimedEvents(false);
    cancelSlide();
    playState = pt::Busy;
    showOutro(Quit);
}

// ---- Pause ----

void svRirevIde::pause() {
    Log::debug("PATTY EGG PAUSE: { playState = {} }", static_cast<int>(playState));
    if (!pt::pauseActs(playState)) return;
    playState = pt::Paused;
    cancelSlide();
    if (roundGroup) roundGroup->setX(0);
    for (const auto& h : highlights)
        if (h) h->setVisible(false);
    hideAllLights();
    // The interrupted round is played again from its start: its points go back once.
    cumulativeScore -= currentRoundScore;
    currentRoundScore = 0;
    // Dropped, not run: a pending feedback would overwrite Paused with Input or Busy.
    cancelTimedEvents(false);
    // A countdown under way goes too; the next resume shows a fresh one.
    destroyGetReady();
}

void svRirevIde::resume() {
    Log::debug("PATTY EGG RESUME: { playState = {} }", static_cast<int>(playState));
    if (playState != pt::Paused) return;
    // playState stays Paused through this second and the countdown after it; the end of
    // showGetReady changes it. A pause in between cancels this event.
    createTimedEvent(1000, [](svRirevIde& s) { s.showGetReady(); });
}

// ---- Timed events ----

void svRirevIde::createTimedEvent(double ms, std::function<void(svRirevIde&)> fn) {
    const uint64_t id = ++nextTimedEvent_;
    std::weak_ptr<svRirevIde> weak = self();
    // The timer carries only the id and looks its entry up when it fires. An entry no longer in
    // the list was cancelled or already run, so nothing happens. A negative delay counts as 0.
    auto timer = platform::engine().timers.performWithDelay(std::max(0.0, ms), [weak, id](const Value&) {
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        auto it = std::find_if(s->timedEvents.begin(), s->timedEvents.end(), [id](const TimedEvent& e) { return e.id == id; });
        if (it == s->timedEvents.end()) return;
        // Moved out and erased before it runs, since the action may add events or cancel them all,
        // which would invalidate the iterator.
        auto action = std::move(it->fn);
        s->timedEvents.erase(it);
        if (action) action(*s);
    });
    // Added after the timer is made, which relies on performWithDelay not firing within the call,
    // even with a delay of 0.
    timedEvents.push_back({id, timer, std::move(fn)});
}

void svRirevIde::cancelTimedEvents(bool runNow) {
    // Taken out first: an action run now may make events of its own, which stay pending.
    auto pending = std::move(timedEvents);
    // A moved-from vector is valid but its contents are unspecified; this makes it surely empty.
    timedEvents.clear();
    for (auto& e : pending) {
        if (e.timer) platform::engine().timers.cancel(e.timer);
        // Actions run in the order they were made. destroyed() is tested for each, as an earlier
        // action may have closed the view.
        if (runNow && e.fn && !destroyed()) e.fn(*this);
    }
}

// ---- Closing ----

void svRirevIde::teardown() {
    // The flag lets this block run once, however often teardown is called.
    if (!closed_) {
        closed_ = true;
        if (systemListener_) platform::runtime().removeEventListener(systemListener_);
        if (previewListener_) platform::runtime().removeEventListener(previewListener_);
        systemListener_ = previewListener_ = 0;
        stopLevelWinSequence();
        cancelTimedEvents(false);
        destroyGetReady();
        cancelSlide();
        // Results still open (or still opening) when the game goes go with it.
        if (results && !results->destroyed && results->close) results->close(tbl({{"force", true}}));
        results = nullptr;
        auto h = host();
        if (h && !h->destroyed()) {
            // These three were put into the host's group, not the view's own, so they do not go
            // with the view and are removed by hand while the host still exists.
            for (const auto& o : {dancePlatform, dancePlatformGlow, dancePlatformGlitter})
                if (o) o->removeSelf();
        }
        dancePlatform = dancePlatformGlow = dancePlatformGlitter = nullptr;
        if (actor) {
            // The actor belongs to the host and stays after the game; closing in mid-jump would
            // leave it hanging in the air.
            if (jumping) actor->y = jumpBasePosition;
            jumping = false;
            if (actor->animRunning()) actor->cancelAnim();
        }
        frame.leave();
        if (gamelayer) gamelayer->completeAllEmitters();
        if (auto* blobs = fx::sharedSheet("parttapblobs")) blobs->unload();
        if (confetti) confetti->removeSelf();
        confetti = nullptr;
        actor = nullptr;
        imgsheet = nullptr;
    }
    qvl1100::qvSpriteBase::teardown();
}

}  // namespace minigames
