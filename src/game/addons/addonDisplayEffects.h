#pragma once
// The display effects engine (APP.displayeffects): starts, animates and ends the short effects
// that draw the player's eye (pointers, pulses, glows, hovers, sparkles). Every running effect is
// a record in `active`, known by an id that is never handed out twice while the game runs and
// optionally by a group and subgroup name. The engine advances the records once a frame (an
// updater of the application, after the view and the application's own update), ends the ones
// that report themselves dead, and cancels records by id, group or name, putting the object an
// effect changed back as it was when the effect started.
//
// Makers built so far: pulse and hover; the rest of the catalogue joins them on the same record.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/transition.h"
#include "platform/display/display.h"
#include "platform/value/value.h"
#include "framework/qvl1000/engines/qvUpdater.h"
#include "framework/qvl1000/qvClassBase.h"

namespace addons {

struct EffectRecord {
    std::string effect;
    int uid = 0;
    std::weak_ptr<platform::DisplayObject> object;
    bool hasObject = false;
    // The restore snapshot, taken at registration.
    double x = 0, y = 0, xScale = 1, yScale = 1, alpha = 1;
    std::string group, subgroup;
    platform::GroupPtr parentGroup;
    bool norestore = false;
    platform::GroupPtr effectGroup;
    platform::DisplayObjectPtr image;
    std::vector<int> subEffects;
    bool dead = false;
    platform::ListenerId finalizeListener = 0;
    uint64_t pass = 0;  // the last frame pass that stepped it (or that was running at its registration)

    // pulse
    std::optional<int> numpulses;
    int pulsecount = 0;
    double pulseX = 2, pulseY = 2, pulseTime = 300;
    // hover
    double amplitude = 10, frequency = 4, time = 0;
    // The frame step of an effect with one (seconds since the last frame).
    std::function<void(EffectRecord&, double)> step;
};
using EffectPtr = std::shared_ptr<EffectRecord>;

class addonDisplayEffects : public qvl1000::qvClassBase, public qvl1000::qvUpdater {
public:
    static constexpr const char* kModulePath = "addons.addonDisplayEffects";
    static constexpr const char* kDefaultKey = "displayeffects";
    static constexpr int RateType = 1, DistanceType = 2, NullType = -3;

    static std::shared_ptr<addonDisplayEffects> create(const platform::Value& options = {}) {
        return make<addonDisplayEffects>(options);
    }
    const char* typeName() const override { return "addonDisplayEffects"; }

    // The next id, shared by every engine and never reset.
    static int IDCOUNTER;

    platform::GroupPtr ui;
    std::vector<EffectPtr> active;
    bool initd = false;

    // options: parent (a group; the stage when absent). Registers the engine as an updater of
    // the published application when there is one.
    void init(const platform::Value& options) override;

    // ---- Makers: the new effect's id, none when the options lack what the effect needs ----
    // {object, xScale 2, yScale 2, time 300, numpulses}: grows to factor times the start scale and
    // back (in-out quadratic), again and again, numpulses times when given.
    std::optional<int> pulse(const platform::Value& options);
    // {object, amplitude 10, frequency 4}: y = start y + amplitude * sin(seconds * frequency).
    std::optional<int> hover(const platform::Value& options);

    // Registers a maker's record; null when the options' object is no display object.
    EffectPtr AddToActive(const platform::Value& options, EffectPtr record);
    // position: the record's place (from 1) in `active` when the caller just looked it up.
    void Cancel(const EffectPtr& record, int position = 0);
    std::pair<EffectPtr, int> GetEffect(int id) const;
    std::pair<EffectPtr, int> GetGroup(const std::string& group, const std::string& subgroup = "") const;
    // Finds the newest record of that effect; cancels nothing.
    std::pair<EffectPtr, int> CancelEffectWithName(const std::string& name) const;
    void CancelID(int id);
    // One record: the one GetGroup finds.
    void CancelGroup(const std::string& group, const std::string& subgroup = "");
    void CancelEffects(const std::string& name);
    void CancelAll();
    void FinalizeListener(const platform::Value& event, const EffectPtr& record);
    void updateEffect(EffectRecord& record, double seconds);
    // Seconds of the last frame: the application's fdiff unless set (tests, benchmarks).
    std::function<double()> frameSeconds;
    void update() override;

protected:
    void teardown() override;

private:
    void startPulse(const EffectPtr& record);
    uint64_t passCounter_ = 0;
    int indexOf(const EffectPtr& record, int hint) const;
};

// Makes the engine with the options and stores it on the application under options.key.
std::shared_ptr<addonDisplayEffects> applyDisplayEffects(const std::shared_ptr<qvl1000::qvClassBase>& app,
                                                         const platform::Value& options = {});

}  // namespace addons
