#pragma once
// The egg's dominant personality as an emblem that turns edge-on to change its face. When an item
// changes the egg's levels it turns to the personality that has just come closest to the dominant
// one and back; when the dominant personality changes it turns to the new one, back to the old one
// and settles on the new one with a pop. An enabled emblem opens the personality chart when tapped;
// a disabled one cannot be tapped and shows only while it turns.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/transition.h"
#include "platform/display/display.h"
#include "platform/display/sprite.h"
#include "platform/value/value.h"

namespace data::models { class modelEgg; }

namespace widgets {

class personalityemblem : public platform::Object {
public:
    static constexpr const char* kSheet = "art/microgames/persons/emblems";
    static constexpr double kSequenceMs = 500;
    // In the order of the sheet and of the sequences.
    static const std::vector<std::string>& personalities();

    // {options = the sheet's frame list, frameLookup = personality -> frame of its _01 face}.
    static platform::Value getFrameInfo();
    // The 18 sequences: six static, six turning in, six turning out.
    static platform::Value sequenceData();
    // The dominant personality of an egg: the one its id ends with, else the highest level above 0
    // (strictly higher wins, from "normal" at 0).
    static std::string dominantOf(const data::models::modelEgg& egg);

    // Options: source (the egg model, required), parent (required), image (the sheet, required),
    // x, y, enabled, host. Null, with the reason logged, when a required option is missing.
    static std::shared_ptr<personalityemblem> create(const platform::Value& options);
    const char* typeName() const override { return "personalityemblem"; }

    void removeEventListeners();

    std::shared_ptr<data::models::modelEgg> source;
    platform::Value host;
    platform::GroupPtr parent, group;
    platform::ImageSheetPtr image;
    platform::SpriteObjectPtr sprite;
    bool enabled = false;
    std::string personality, frontSidePersonality, flipSidePersonality = "blank";
    int flipPos = 0;
    bool changedPersonality = false;
    struct TransitionInfo {
        platform::TransitionHandle handle;
        double xScale = 1, yScale = 1;
    } transitionInfo;
    std::map<std::string, platform::Value> statics;  // "<p>_static" -> its sequence record

    // Plays a sequence by name ("cute_animated_in") from its start.
    void playSequence(const std::string& name);
    // The item-used and item-removed handler (also called by tests).
    void onItemChanged(const platform::Value& event);
    // A once-played sequence ended: the next step of the turn.
    void onSequenceEnded();
    // Opens the chart (the release of an enabled emblem).
    void openChart();

    // The chart's radar: vertices (x1, y1, ...) for the levels and the centring offsets.
    struct Radar {
        std::vector<double> vertices;
        double offsetX = 0, offsetY = 0;
    };
    static Radar radarFor(const platform::Value& person);

    // The developer gallery's row: an enabled emblem of the sample egg at the top left of the view,
    // with some personality, whose chart opens at once.
    static void showSample(const std::shared_ptr<data::models::modelEgg>& egg, const platform::GroupPtr& parent);

private:
    std::vector<platform::ListenerId> global_;
    platform::ListenerId spriteListener_ = 0;
    void fade(double to, double delay = 0);
};

}  // namespace widgets
