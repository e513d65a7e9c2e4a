#pragma once
// The stats engine (`APP.eggtimer`): keeps the needs of the watched eggs moving in wall-clock time.
// It holds each watched egg (its model, its record itself and its body); each frame it runs the
// due decay and sleep ticks, commits the pending values that care and the ticks left (clamped to
// 0 .. max, with their step), pays the growth reward of the sweet tick, and saves one held egg every
// `eggSaveFreq` ms (30000), taking the eggs in turn. When an egg comes under watch, and when the
// application resumes, the egg's stats are caught up to now in one calculation (the egg model's
// calculateStat).
//
// Changes of a held egg wait as pending values until the next frame: "hp" is written at once;
// "clean" goes to the zone with the highest current value (the first of equal ones), or a random
// zone when `randomDirtyZones` of `B` is true.
//
// While an application object (`APP`) runs, frames move nothing until it shows a view, and each
// held egg's activeTime grows by the application's frame length.
//
// A commit that moves a value through bands outside the sweet band passes points to the stat its
// steps name (`att`, `ate` per `ats`) and to health (`hpe` per `hps`); a jealousy commit that
// lifts jealousy into the third step adds the "spoiled" entry to the egg's activity feed.
//
// "forcegrow" {id} grows a watched egg into its next stage at once (growth beyond the stage carries
// over) and opens the grow dialog; "forcehatch" {id, skipGrow, instahatch} makes the hatch time run
// out and, unless skipGrow, fills the remaining stages one second each (`loopGrow`) before the
// hatch dialog opens. On resume the application's timeTravel(true) runs before the catch-up.
//
// addonEggtimer makes the one engine at start-up and publishes it (eggtimer()).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"

namespace data::models {
class modelEgg;
}

namespace data::stats {

struct WatchedEgg {
    std::shared_ptr<models::modelEgg> model;
    platform::Value stats;     // the egg's record itself
    platform::Value bodydata;  // the egg's body
    std::map<std::string, double> pending;  // "food", "clean3" ... -> value waiting for the commit
    bool committed = false;  // a need moved in this frame's commit: the saved game takes it with the frame
};

class statengine : public qvl1000::qvClassBase {
public:
    static constexpr const char* kName = "stat engine";
    static constexpr double kSimCap = 10000000;

    static std::shared_ptr<statengine> create(const platform::Value& options = {}) {
        return make<statengine>(options);
    }
    const char* typeName() const override { return "statengine"; }

    bool running = false;
    std::vector<std::shared_ptr<WatchedEgg>> eggs;  // in the order they were added
    double savefreq = 30000;  // ms between two saves
    double savetime = 0;      // frame time after which the next save falls
    size_t saveidx = 1;       // position of the egg saved next, from 1

    // Registers for the platform's system events (the resume catch-up). Options are not read.
    void init(const platform::Value& options) override;
    // Frame listening on / off.
    void start();
    void stop();

    // Holds an egg that is neither dead nor hatched, catches it up and (unless it is locked)
    // derives the clean steps still 0. True, also for an egg already held or one not held because
    // of its status; false for an egg without a body (it cannot be stepped).
    bool add(const std::shared_ptr<models::modelEgg>& egg);
    // Lets a held egg go: caught up first when its forceUpdate flag is set, saved unless noSave.
    bool remove(const std::shared_ptr<models::modelEgg>& egg, bool noSave = false);
    bool removeByIdx(size_t position, bool noSave = false);
    // Saves every held egg in order and lets them go.
    void removeAll();
    bool has(const models::modelEgg& egg) const;
    std::shared_ptr<WatchedEgg> get(const models::modelEgg& egg) const;

    // The pending value, else the stored one; nil for an egg not held.
    platform::Value getStat(const models::modelEgg& egg, const std::string& stat) const;
    // The value becomes pending ("clean": all four zones; "hp": stored at once).
    void setPoints(const models::modelEgg& egg, const std::string& stat, double value);
    // The current value plus the delta (0 in place of a negative result with floorAtZero) becomes
    // pending ("hp": stored at once). Nothing for a delta of 0, an empty stat or an egg not held.
    void adjustPoints(const models::modelEgg& egg, const std::string& stat, double delta, bool floorAtZero = false);
    // out.food, mood, energy, clean: seconds until the meter turns red (from a full meter with
    // fromMax), at most 10000000; nothing for a dead, buried, hatched or feral egg.
    void simToRed(const models::modelEgg& egg, const platform::Value& out, bool fromMax = false) const;

    // The catch-up of one held egg.
    void calcUpdate(WatchedEgg& we);
    // One frame (the frame listener): every held egg's step, then the save in turn.
    void update(const platform::Value& frameEvent);
    void stepEgg(WatchedEgg& we, double frameMs, double nowSeconds);

    // The band index of a value (the stored one by default) under a stat body ("clean" for zones).
    int getStep(const WatchedEgg& we, const std::string& stat, std::optional<double> value = {},
                const std::string& bodyName = "") const;
    // The zone that the next change of "clean" reaches, and its value.
    std::pair<std::string, double> getNextClean(const WatchedEgg& we) const;
    void applyPoints(WatchedEgg& we, const std::string& stat, double delta, bool floorAtZero);
    // Commits the stat's pending value (and derives a missing step).
    void updateStep(WatchedEgg& we, const std::string& stat, const std::string& bodyName = "");
    void decayStat(WatchedEgg& we, const std::string& stat);
    void sleepEnergy(WatchedEgg& we);
    void growthTick(WatchedEgg& we, double nowSeconds);

    // The resume catch-up, on the platform's "system" event "applicationResume".
    void onSystem(const platform::Value& event);

    // Forced growth and hatch (the runtime events of the grow and hatch buttons).
    void forcegrow(const platform::Value& event);
    void forcehatch(const platform::Value& event);
    // Fills stage s (1000 ms each) and moves on, until the last stage is full; then the hatch dialog.
    void loopGrow(int stage, const std::shared_ptr<WatchedEgg>& we, bool instahatch);
    // The watched egg with that id, or null.
    std::shared_ptr<WatchedEgg> findById(const std::string& id) const;
    // Growth tweens still running.
    size_t tweensRunning() const { return tweens_.size(); }

protected:
    // removeAll, stop, and the system listener goes.
    void teardown() override;

private:
    struct GrowthTween {
        std::weak_ptr<WatchedEgg> egg;
        double from = 0, to = 0, startMs = -1, durationMs = 1000;
        std::function<void()> done;
    };
    double current(const WatchedEgg& we, const std::string& stat) const;
    // The points a committed move from old (band c) to pend (band n) passes on.
    void transfer(WatchedEgg& we, const platform::Value& body, double old, double pend, int c, int n);
    void tweenGrowth(const std::shared_ptr<WatchedEgg>& we, double to, std::function<void()> done);
    void stepTweens(double frameMs);
    std::vector<GrowthTween> tweens_;
    platform::ListenerId growListener_ = 0;
    platform::ListenerId hatchListener_ = 0;
    platform::ListenerId frameListener_ = 0;
    platform::ListenerId systemListener_ = 0;
    double lastFrameMs_ = -1;
};

// The published engine (`APP.eggtimer`), or null.
std::shared_ptr<statengine> eggtimer();
void setEggtimer(std::shared_ptr<statengine> engine);

}  // namespace data::stats
