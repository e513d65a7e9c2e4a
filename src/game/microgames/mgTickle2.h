#pragma once
// Tickling the egg: rubbing a finger over it fills a start count; twenty counted moves start a
// game. During a game a tickle spot sits somewhere on the body; rubbing near it raises the tickle
// level, which makes the egg happy and then laugh; a laughing egg gains mood and pays a coin at a
// fixed frame rhythm (capped per tickle session of the egg's saved tickle record); tickling too
// hard fills an annoyance level (annoyed, then hurt) that drains the tickle level faster. A game
// stops by itself after B.tickleGameIdle ms without a tickle.
//
// The care scene makes one when it opens and calls update every frame; all timing is done there
// against the game clock (no timers of its own). Deadlines are std::nullopt when none is pending.
//
// The carried annoyance: a game start takes the saved `annoys` less one per annoyCoolDown since
// `annoytime` (never less than nothing taken: a start within the second of annoytime would
// otherwise add one), and a stopping game writes `annoys` and `annoytime` back, so the annoyance
// survives leaving and restarting.

#include <optional>
#include <string>

#include "game/comps/hud/tickleSession.h"
#include "game/microgames/microBase.h"
#include "platform/display/group.h"

namespace microgames {

class mgTickle2 : public microBase, public comps::TickleSession {
public:
    static constexpr const char* kFocusName = "mgTickle2";
    static constexpr double kStartDecayStep = 150;  // ms between start-count decay steps
    static std::shared_ptr<mgTickle2> create(const platform::Value& options = {}) { return make<mgTickle2>(options); }
    const char* typeName() const override { return "mgTickle2"; }

    bool playmode = true;
    int state = 0;  // 0 waiting, 1 playing
    double idleCount = 0, idleMax = 20;
    std::optional<double> startIdletick, tickleCooltick, annoyCooltick, moodTick, gameIdletick;
    double tickles = 0, tickleratio = 0, annoys = 0;
    double decayrate = 2, defaultdecayrate = 2;
    int mood = 0;   // shown: 0 none, 1 happy, 2 laughing, 3 annoyed, 4 hurt
    int moodq = 0;  // to show at the next mood step; 0 is the reset
    double spotCount = 0, sstime = 0;
    int tickleCount = 0;
    bool tickling = false;
    std::string gift;  // written by the tickle gift button
    platform::Value ts;  // the egg's tickle record (session.tickle), shared

    // Tuning (the egg type's body table, else B).
    double tickleAnnoyAt = 0.5, tickleMax = 100, annoyMax = 60, annoyCoolDown = 2000, moodCooldown = 500,
           tickleCooldown = 150, tickleLaughRewardTick = 6, tickleLaughMoodReward = 2100, tickleMaxCoinsPerSess = 25;

    // The spot and the body's measures.
    struct Spot {
        double x = 0, y = 0, r = 50, r2 = 2500;
    } spot;
    double ring1 = 2500, ring2 = 10000;
    double W = 0, H = 0;

    // Options: host (required), debug, playmode.
    void init(const platform::Value& options) override;
    // The touch listener on the egg's display group; true when it took the event.
    bool touch(const platform::Value& event);
    bool playing() const { return state == 1; }
    bool isStarted() const override { return playing(); }
    // The tickle gift button's questions (comps/hud/tickleSession.h).
    bool tickleBeingPlayed() const override { return !destroyed() && playing(); }
    void setTickleGift(const std::string& given) override { gift = given; }
    void startGame();
    void stop() override;
    void clearGame() { stop(); }
    void enable(bool on) override;
    void update() override;
    // Places a new tickle spot on the body.
    void makeCircle();

protected:
    void teardown() override;

private:
    // Points and strength of one touch at (x, y) against the spot.
    void tickle(double x, double y);
    void computeMoods();
    void showMood(int level);
    void resetMood();
    void payLaughCoin();
    void releaseFocus();
    void writeBack();
    void drawDebug();
    platform::GroupPtr eggGroup_, debugGroup_;
    platform::ListenerId listener_ = 0;
    bool moodsDirty_ = false;
};

}  // namespace microgames
