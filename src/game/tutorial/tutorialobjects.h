#pragma once
// The tutorial's on-screen objects (`tutorialobjects`): one group, built once per run and kept in
// the global `gTutorialObjects`, holding back to front the pointing hand `pointer`, the gesture
// sprite `gesture`, the shop-keeper's bust `zaru` (sprite and cloud entrance), the speech bubbles
// `infoBubble`, `zaruBubble` and `zaruBubbleButton` (tails at the bust), the success burst
// `floatingBurst` and the glowing ring `glowingCircle`; `item` is a top-level group holding a reward
// icon. Everything starts hidden; only verbs and rules move them.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/tutorial/objectpaths.h"
#include "platform/display/display.h"
#include "platform/display/geometry.h"
#include "platform/display/sprite.h"
#include "platform/value/value.h"

namespace widgets {
class InfoBubble;
class glowingcircle;
}

namespace tutorial {

// The shop-keeper's bust: `_sprite` with its poses, `_clouds` in front of it.
class Zaru : public platform::Object, public NamedFields {
public:
    const char* typeName() const override { return "Zaru"; }
    platform::GroupPtr group;
    platform::SpriteObjectPtr _sprite;
    platform::GroupPtr _clouds;
    std::map<std::string, platform::ImageObjectPtr> clouds;  // leftMd ... partRightTn
    int animateCount = 0;
    double animationDoneTime = -1;  // unset until the first entrance

    bool setSequence(const std::string& name);
    void play();
    void pause();
    std::string getSequence() const;
    int getNumFrames() const;
    int getFrame() const;
    void setFrame(int index);
    // Starts the 50 tracks of the cloud entrance under the running rule; answers its length in s
    // from the delay (0 and nothing started without a running rule).
    double playIntroSequence(double delaySeconds = 0);
    // How much higher (content points) each part of the entrance starts, by part name: set by
    // riseClearOf, read by the running tracks as they play; the lift fades out by the part's next
    // height key, so each still ends where the entrance puts it.
    std::map<std::string, double> rise;
    // The bust's height as the running entrance took it (its tracks start it that far lower).
    double introHeight = 0;
    // For his standing place (the group's x, y in its parent, mirrored on the left): each part whose
    // way in, from its first shown frame to its next height key, meets a box of `avoid` starts the
    // least 8-point steps higher (up to half the screen) that clear them all; any other starts as drawn.
    void riseClearOf(const std::vector<platform::Bounds>& avoid, double x, double y, bool mirrored);

    platform::Value tutorialField(const std::string& name) const override;
};

class tutorialobjects : public platform::Object, public NamedFields {
public:
    const char* typeName() const override { return "tutorialobjects"; }
    // The one set of the run (built on the first call).
    static std::shared_ptr<tutorialobjects> load();

    platform::GroupPtr group;
    platform::SpriteObjectPtr pointer, gesture;
    std::shared_ptr<Zaru> zaru;
    std::shared_ptr<widgets::InfoBubble> infoBubble, zaruBubble, zaruBubbleButton;
    platform::ImageObjectPtr floatingBurst;
    std::shared_ptr<widgets::glowingcircle> glowingCircle;
    platform::GroupPtr item;  // userData `_icon`: the reward icon of createItem

    platform::Value tutorialField(const std::string& name) const override;
};

// A key table: frame number to value.
using Keys = std::vector<std::pair<double, double>>;
// The value of a track at frame position p (keys in any order; past the last key its value).
double keyValue(const Keys& keys, double p);
// One keyframe track on a display property, owned by the running rule: the bust's animateCount
// counts it until it completes or is cancelled (both leave the last key's value). Answers the
// larger of runningMax and the track's length in s.
// `extra`, when given, adds its value at each key position (frame) to the property.
double animate(double runningMax, const platform::DisplayObjectPtr& object, const std::string& property, double delaySeconds,
               double fps, double multiplier, double offset, Keys keys, std::function<double(double)> extra = {});

}  // namespace tutorial
