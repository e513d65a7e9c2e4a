#pragma once
// The egg's two eyes (`pzeyes`): each shows one of 16 states (index = frame of the eyes item's
// sheet); an open state adds sclera, pupil and highlight cut by the state's mask. The eyes blink at
// random on the game clock, let the pupils follow a target, follow the growth stage and take their
// states from a mood, a stat tier or an energy zone. `ui` is the group the host inserts.

#include <memory>
#include <string>
#include <vector>

#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/value/value.h"

namespace comps {

class pzeyes {
public:
    static constexpr double kCloseTime = 60;
    struct Eye {
        platform::GroupPtr g;
        double ox = 0, oy = 0;
        platform::DisplayObjectPtr shape;
        platform::GroupPtr interior;
        platform::DisplayObjectPtr sclera, pupil, highlight;
        double pox = 0, poy = 0, hox = 0, hoy = 0;  // rest positions of pupil and highlight
    };
    struct Zone {
        double bound;
        std::string state;
    };

    // Options img (an image whose userData carries `sheet`, or the sheet itself under `sheet`),
    // eggtype, growthStage, bodydat, blinkmin, blinkmax. Null (and an error log) without an egg
    // type, or when no highlight or mask rows exist for it.
    static std::unique_ptr<pzeyes> create(const platform::Value& options);

    platform::GroupPtr ui;
    std::string eggtype;
    int growthStage = 0;
    platform::Value def, bodydat;
    double trackDist = 0, energy = -1000000;
    std::vector<Zone> datzones;
    double bmin = 2000, bmax = 15000, bclosetime = kCloseTime;
    double blink = 0;  // game time of the next blink event; 0 = none
    bool isb = false;
    std::string bleft, bright, lstate, rstate;
    Eye le, re;
    double ex = 0, dy = 0;
    platform::ImageSheetPtr eyesheet, highlightsheet;
    platform::Value trackingTarget;  // a display object or {x, y}; nil = none
    bool destroyed = false;

    void setGrowthStage(int stage);
    std::pair<double, double> getEyeXY(int which = 1) const;
    pzeyes& gotoState(const platform::Value& left, const platform::Value& right = {});
    void gotoEyes(double value, bool force, const std::string& stat);
    void gotoEnergy(double value, bool force);
    void trackTarget(const platform::Value& target);
    void update();
    int getLeftStateIndex() const;
    int getRightStateIndex() const;
    void leftStateIndex(int index);
    void rightStateIndex(int index);
    void left(const std::string& state) { showEye(true, state); }
    void right(const std::string& state) { showEye(false, state); }
    void destroy();

    // The pupil offset toward a content point (x, y) from the pupil's rest point, at most maxDist.
    void updateTracking(Eye& eye, double x, double y, double maxDist, bool mirrored);

private:
    platform::Value layout(int stage) const;
    void showEye(bool isLeft, const std::string& state);
    void scheduleBlink(const std::string& l, const std::string& r);
    platform::Value maskRow(const std::string& state) const;
    platform::Value highlightRow(const std::string& state) const;
};

// Energy or mood zones of a stat of a body: under / sweet / over ranges split into as many zones
// as each range has states.
std::vector<pzeyes::Zone> buildZones(const platform::Value& stat, const std::vector<std::string>& under,
                                     const std::vector<std::string>& sweet, const std::vector<std::string>& over);

// The eye tables by egg type and state (assets/data, overridable as "data.eye_masks" and
// "data.eye_highlight_states"); forgotten by reset.
const platform::Value& eyeMasks();
const platform::Value& eyeHighlights();
void resetEyeTables();

}  // namespace comps
