#pragma once
// The display effects engine (APP.displayeffects): starts, animates and ends the short effects
// that draw the player's eye (pointers, pulses, glows, hovers, sparkles). Every running effect is
// a record in `active`, known by an id that is never handed out twice while the game runs and
// optionally by a group and subgroup name. The engine advances the records once a frame (an
// updater of the application, after the view and the application's own update), ends the ones
// that report themselves dead, and cancels records by id, group or name, putting the object an
// effect changed back as it was when the effect started.
//
// Makers: pulse, glow, pulow, brighten, enlarge, bounce, hover, shake, singletap, pinch, swing,
// follow, pointto, sparkle (with SetEmitType), circle, doubletap, travel, linetrail and simpletrail
// (addonDisplayEffects_catalogue.cpp).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/easing.h"
#include "platform/core/transition.h"
#include "platform/display/display.h"
#include "platform/value/value.h"
#include "framework/qvl1000/engines/qvUpdater.h"
#include "framework/qvl1000/qvClassBase.h"

namespace addons {

// The ribbon of lines behind a "linetrail" target, stepped by its record each frame. The effect
// kit above the add-ons makes it (comps/effects/TrailLineVFX registers its maker at start); with
// no maker the trail runs without a ribbon.
struct TrailRibbon {
    virtual ~TrailRibbon() = default;
    virtual void update(double frameSeconds) = 0;
};
using TrailRibbonMaker = std::function<std::shared_ptr<TrailRibbon>(const platform::Value& options)>;
TrailRibbonMaker& trailRibbonMaker();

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
    // bounce
    double ky = 23.39, vely = -10, timery = 3, dampy = 0.96;
    // follow: the legs still to run, the time of each leg
    platform::Value path;
    int nextindex = 1, maxindex = 0;
    std::vector<double> legTimes;
    // sparkle
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::vector<platform::ImageObjectPtr> sparkles;
    int emittype = 1;
    double numToSpawn = 0, emitrate = 12, rotatevel = 12, minlife = 1000, maxlife = 3000;
    double minscale = 0.101, minscalevariance = 0, maxscale = 1, maxscalevariance = 0.3;
    bool usetargetbounds = false, usetrailmode = false, cancelwhenfinished = false;
    platform::Value target;  // an object or a point {x, y}
    double emitw = 0, emith = 0, emitdistance = 0;
    std::optional<platform::Point> lasttargetpos, lastemitpos;
    // circle
    double angle = 0, radius = 100, direction = 1, vel = 0;
    platform::Point targetpos;
    // doubletap
    std::string currentsequence;
    bool loop = false;
    // travel
    double srcx = 0, srcy = 0, tarx = 0, tary = 0;
    // simpletrail
    double dampening = 0, thickness = 0, startx = 0, starty = 0;
    platform::Point dir;
    platform::RectObjectPtr rect;
    // linetrail
    std::shared_ptr<TrailRibbon> ribbon;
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

    // {object, time 400}: exposure 0.1 -> 0.5 -> 0.1 over time, again and again.
    std::optional<int> glow(const platform::Value& options);
    // {object, xScale 1.4, yScale 1.4, time 300, startIntensity 0, endIntensity 1.2}: a pulse whose
    // exposure follows the scale.
    std::optional<int> pulow(const platform::Value& options);
    // {object, time 400, startExposure -2, endExposure 1}: exposure there and back, again and again.
    std::optional<int> brighten(const platform::Value& options);
    // {object, xScale 1, yScale 1}: the scales multiplied at once until cancelled.
    std::optional<int> enlarge(const platform::Value& options);
    // {object}: a damped spring on the object's height with a kick every 3 seconds.
    std::optional<int> bounce(const platform::Value& options);
    // {object}: a record that animates nothing and restores the object when cancelled.
    std::optional<int> shake(const platform::Value& options);
    std::optional<int> singletap(const platform::Value& options);
    std::optional<int> pinch(const platform::Value& options);
    std::optional<int> swing(const platform::Value& options);
    // {path = {{x, y, time, ease, delay}...}, offsetx, offsety, xScale, yScale, totaltime}: a finger
    // that fades in, runs the path leg by leg and fades out.
    std::optional<int> follow(const platform::Value& options);
    // {target | x, y, offsetx, offsety, angle 0, radius 100, xScale, yScale, time 1999, offset 50}:
    // a finger aimed at the point from the angle, swinging towards it and back.
    std::optional<int> pointto(const platform::Value& options);
    // {target | x1, y1, x2, y2, rate 12, rotatevel 12, minlife 1000, maxlife 3000, minscale 0.101,
    // scalevariance 0, maxscale 1, maxscalevariance 0.3, usetargetbounds, cancelwhenfinished,
    // usetrailmode, emitregionwidth, emitregionheight, emittype "distance", distance 4}.
    std::optional<int> sparkle(const platform::Value& options);
    // {target | x, y, offsetx, offsety, angle 0, radius 100, xScale, yScale, time 1999, direction 1}:
    // a finger circling the point, one turn in time.
    std::optional<int> circle(const platform::Value& options);
    // {target | x, y, xScale, yScale, loop}: a tap mark that holds frame 1 for a second, then taps
    // twice ("lol"); without loop it then fades out and ends.
    std::optional<int> doubletap(const platform::Value& options);
    // {target | x, y, source | sourcex, sourcey, target and source offsets, time 300, xScale, yScale,
    // useTapAnimation, useLineTrail}: a finger (or tap mark) that moves once from the source to the
    // target, with useLineTrail a ribbon behind it.
    std::optional<int> travel(const platform::Value& options);
    // The ribbon's options (comps/TrailLineVFX: parent, target, maxlines ...): a ribbon of lines
    // following a moving object; cancel stops it, its lines stay in their group.
    std::optional<int> linetrail(const platform::Value& options);
    // {target (object or point), dampening, thickness, color {1, 1, 1}}: a band tapering from a
    // lagging end to the target.
    std::optional<int> simpletrail(const platform::Value& options);
    // For the sparkle of that id: the emission type and the cancel-when-finished flag, each when given.
    void SetEmitType(int id, std::optional<int> type, std::optional<bool> cancelWhenFinished = std::nullopt);

    // The leg times (ms) of a path run at one speed in totaltime ms: the leg leaving point i gets
    // its length over the speed. A path of no length gets legs of 0 ms.
    static std::vector<double> uniformLegTimes(const std::vector<platform::Point>& points, double totaltime);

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
    std::optional<int> objectOnly(const platform::Value& options, const char* name);
    std::optional<int> exposureLoop(const platform::Value& options, const char* name, double time, double from,
                                    double to, platform::EasingRaw half);
    platform::GroupPtr ownGroup(const platform::Value& options);
    platform::ImageObjectPtr finger(const platform::GroupPtr& group, double x, double y, const platform::Value& options);
    void runLeg(const EffectPtr& record);
    void spawnSparkle(EffectRecord& record);
    void stepSparkle(EffectRecord& record, double seconds);
    uint64_t passCounter_ = 0;
    int indexOf(const EffectPtr& record, int hint) const;
};

// The tag of the tweens an effect starts on things other than its object; cancelling the effect
// cancels them.
std::string effectTag(int uid);

// Makes the engine with the options and stores it on the application under options.key.
std::shared_ptr<addonDisplayEffects> applyDisplayEffects(const std::shared_ptr<qvl1000::qvClassBase>& app,
                                                         const platform::Value& options = {});

}  // namespace addons
