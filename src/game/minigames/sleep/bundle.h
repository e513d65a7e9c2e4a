#pragma once
// One bundle of the sleep minigame (`dreambindle`): a sheep floating up from below the screen, a
// rope of jointed segments hanging from it and, at the rope's end, a small or big rest bundle, a
// personality bundle or a burning bomb, all bodies of the physics world. The minigame tests each
// swipe against the rope and calls onRopeCross; when the rope parts the sheep flies off and the
// item falls. "evtRopeSevered" {style, index, person} is sent once per parting and
// "evtParticlesReleased" {style, person} when the item half is removed without suppression; both
// carry `bindle`, the bundle's serial number.
// Collision filters (category, mask): sheep (2, 19: the slicer, other sheep, the side walls), rope
// (4, 1: sensors the slicer touches), item (8, 0: nothing). Every removal does nothing once the
// record is gone, and the delayed resets of the sheep do nothing once it is.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/timer.h"
#include "platform/display/display.h"
#include "platform/physics/physics.h"
#include "platform/value/value.h"

namespace minigames::sleep {

class dreambindle : public std::enable_shared_from_this<dreambindle> {
public:
    static constexpr int SMALL = 1, BIG = 2, PERSONALITY = 3, BOMB = 4;
    static constexpr double kCrossLockMs = 100;

    struct Options {
        platform::GroupPtr parent;
        platform::ImageSheetPtr imagesheet;
        platform::Value imagedata, sequencedata;
        int style = 0;  // 0: drawn from 1 to 4
        bool tutorial = false;
    };
    static std::shared_ptr<dreambindle> create(const Options& options);
    ~dreambindle();
    // The rope's segments, read once.
    static int numSegments();

    struct Segment {
        platform::SpriteObjectPtr sprite;
        platform::physics::BodyPtr body;
        int numCuts = 1, index = 0;
        double ropeScale = 1;
    };
    struct Record {
        int style = SMALL;
        platform::SpriteObjectPtr sheep;
        platform::physics::BodyPtr sheepBody;
        bool enabled = true, bounceable = true;
        double force = 0;
        int sign = 1;
        std::vector<Segment> rope;  // top (by the sheep) to bottom
        int cutAt = 0;
        std::vector<platform::physics::JointPtr> pivotJoint;  // N + 1: the last holds the item
        platform::DisplayObjectPtr item;
        platform::physics::BodyPtr itemBody;
        platform::Value personality;
        int numParticles = 0;
        std::string icon;
        double iconScale = 1;
        double cutTime = -1e18;
        bool topDone = false, bottomDone = false;
    };

    void onRopeCross(int i);
    bool isReleased() const { return bindle && bindle->cutAt != 0; }
    int getStyle() const { return style_; }
    // A number of its own, sent as `bindle` with both events, so a listener can tell bundles apart.
    int serial() const { return serial_; }
    platform::SpriteObjectPtr getSheep() const { return bindle ? bindle->sheep : nullptr; }
    double getSheepX() const;
    double getSheepY() const;
    int getSheepSign() const { return bindle ? bindle->sign : 1; }
    double getItemX() const;
    double getItemY() const;
    // The segment's x or y, or the text "error" when there is no segment i.
    platform::Value getRopeSegmentX(int i) const;
    platform::Value getRopeSegmentY(int i) const;
    platform::Value getParticleArgs() const;
    bool getTopDone() const { return bindle && bindle->topDone; }
    bool getBottomDone() const { return bindle && bindle->bottomDone; }
    void removeBindle();
    void removeTopOfBindle();
    void removeBottomOfBindle(bool suppress);
    void removeBindleHolders();
    void playBaa();

    bool onSheepTouch(const platform::Value& event);
    void onSheepCollision(const platform::physics::CollisionEvent& event);

    std::unique_ptr<Record> bindle;
    bool tutorial = false;

private:
    void build(const Options& o);
    void removeSegment(size_t k);
    void removeJoint(size_t k);
    void later(double ms, std::function<void(dreambindle&)> fn);
    int style_ = SMALL;
    int serial_ = 0;
    platform::GroupPtr parent_;
    std::vector<platform::TimerHandle> timers_;
};

}  // namespace minigames::sleep
