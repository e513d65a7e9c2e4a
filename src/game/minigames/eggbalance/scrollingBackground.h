#pragma once
// The egg-balance game's world (`comps.scrollingBackground`): the sky down to the horizon, a ground
// of terrain strips that flows toward the viewer, a haze band, and roadside props that come out of
// the distance, grow and pass on the left and the right. It advances itself every frame from the
// scroll speed the game sets and counts the distance travelled; it knows nothing of the egg.
//
// Layers of `group`, back to front: the back image, the ground chunks, the top image, `cheerGroup`
// (the game's cheering stands), `underPropGroup` (props not yet past the haze), the haze,
// `overPropGroup`. Ground chunks are made once and recycled; only props are made and removed.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/value/value.h"

namespace minigames::eggbalance {

class ScrollingBackground : public std::enable_shared_from_this<ScrollingBackground> {
public:
    // options: {speed, images (terrain frames, required), propDefaults {frequency, deadzone},
    // propSets [{sheet | imagesheet, props [{name | frames, frequency, deadzone, min, side, ...}]}]}.
    // `listen`: step on the platform's frame event (false: the caller calls onFrame). Null, with an
    // error logged, without images.
    static std::shared_ptr<ScrollingBackground> create(const platform::GroupPtr& parent, const platform::Value& options,
                                                       bool listen = true);
    ~ScrollingBackground();
    // Stops the frame handler and removes every picture; a second call does nothing.
    void destroy();
    bool destroyed() const { return destroyed_; }

    // One frame event at `timeMs` (the platform's event time).
    void onFrame(double timeMs);
    // Frame time from the previous event, 0 on the first.
    double getFrameTime(double timeMs) const;
    // The advance of one frame of `frameMs` at the current speed.
    void updateScroll(double frameMs);

    void setScrollSpeed(double s) { scrollSpeed = s; }
    double getScrollSpeed() const { return scrollSpeed; }
    void setDistance(double d) { distanceTravelled = d; }
    double getDistance() const { return distanceTravelled; }
    void setTilt(double t) { tilt = t; }
    double getTilt() const { return tilt; }

    // A centred prop: the frame of the sheet beside its mirror image.
    void createSpecificProp(const platform::ImageSheetPtr& sheet, int frame);
    void removeShowingProps();
    void removeHiddenProps();

    // The mean frame interval over the kept stamps exceeds `maxMs` (no stamps: false).
    static bool framesTooSlow(const std::deque<double>& stamps, double maxMs);

    struct Prop {
        platform::DisplayObjectPtr sprite;
        int side = -1;  // 0 left, 1 right, -1 centred
        double offsetX = 0, baseW = 0, baseH = 0;
        bool begin = false, hold = false, center = false, under = true;
        int count = 0;
    };
    struct PropDef {
        int frame = 0;
        double frequency = 0.04, deadzone = 150, min = -1;
        int side = -1;
    };
    struct PropSet {
        platform::ImageSheetPtr sheet;
        std::vector<PropDef> defs;
    };

    platform::GroupPtr group, cheerGroup, underPropGroup, overPropGroup;
    platform::ImageObjectPtr backImage, topImage, hazeImage;
    std::vector<platform::ImageObjectPtr> chunks;
    std::deque<Prop> props;                      // newest first
    std::deque<platform::DisplayObject*> priority;  // started pictures, most recent first
    std::vector<PropSet> propSets;
    std::deque<double> frameTimes;
    double scrollSpeed = 0, scrollAmount = 0, distanceTravelled = 0, tilt = 0;
    double lastFrameTime = -1;
    double yDistortScale = 0.85;
    double maxFrameTime = 50;
    int propCount = 0, lastSide = -1;
    bool disableObjects = false;

    // Measures of the content area (W by H).
    double W = 960, H = 640, G = 233, T = 520, I = 260, S = 480, Q = 240;

private:
    void initScroll(const platform::Value& options);
    void initPropSystem(const platform::Value& options);
    void populateInitialProps();
    void checkGroundList();
    void scrollGroundImage(size_t index);
    void createProp();
    void updateProps();
    // One frame of a prop; true once it has left the bottom edge.
    bool stepProp(Prop& p);
    bool makeProp(Prop& p, const PropSet& set, const PropDef& def);
    double chunkHeight(const platform::ImageObjectPtr& c) const;
    double chunkHeightAt(size_t index) const;
    std::vector<double> chunkHeights;  // each chunk's strip height, fixed once made
    void removeWhere(bool showing);
    void removeProp(size_t index);
    platform::ListenerId frameListener_ = 0;
    bool destroyed_ = false;
};

}  // namespace minigames::eggbalance
