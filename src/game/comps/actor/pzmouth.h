#pragma once
// The egg's mouth (`pzmouth`): one frame of the mouth item's sheet per state (16 frames; "pout"
// and "surprised" share 16) or the looping "chewing" sprite over frames 3 to 6. It follows the
// growth stage and takes its state from a mood, a stat tier or a mood zone. `ui` is the group the
// host inserts.

#include <memory>
#include <string>
#include <vector>

#include "game/comps/actor/pzeyes.h"

namespace comps {

class pzmouth {
public:
    // Options img (an image whose userData carries `sheet`), def (the mouth item's definition),
    // eggtype, growthStage, bodydat. Shows "happy".
    static std::unique_ptr<pzmouth> create(const platform::Value& options);

    platform::GroupPtr ui;
    platform::Value def, bodydat;
    double mood = -100000, dx = 0, dy = 0;
    std::string eggtype, state;
    std::vector<pzeyes::Zone> datzones;
    platform::ImageSheetPtr mouthsheet;
    platform::DisplayObjectPtr mouth;
    bool destroyed = false;

    void setGrowthStage(int stage);
    // False (and an error log) for a name that is no mouth state: a programming error.
    bool gotoState(const platform::Value& state);
    void gotoMouth(double value, bool force, const std::string& stat);
    void gotoMood(double value, bool force);
    int getStateIndex() const;
    void gotoStateIndex(int index);
    void update() {}
    void destroy();
};

}  // namespace comps
