#pragma once
// A celebration burst: 50 paper pieces and 5 curling streamers from each bottom corner of the
// visible screen, shot by the physics world as sensor bodies (impulse at a point, then a clockwise
// torque while they fall), with 8 smoke puffs swelling and fading at each corner, to the sound
// "confetti_blast". Built hidden and inactive at the corners; play fires it, reset puts everything
// back for another play. Removing the group detaches the frame handler first.

#include <memory>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/physics/physics.h"

namespace comps {

class confettivfx : public std::enable_shared_from_this<confettivfx> {
public:
    static constexpr const char* kSound = "confetti_blast";
    static constexpr int kPaper = 50, kStreamers = 5, kPuffs = 8;
    static constexpr double kLockMs = 3000;

    struct Piece {
        platform::DisplayObjectPtr object;
        platform::physics::BodyPtr body;
        int side = 1;  // +1 left corner, -1 right corner
        bool streamer = false;
        bool slowed = false;  // its damping was cut once, the first time it fell
        double impulseX = 0, impulseY = 0, pointOffsetX = 0;
    };
    struct Puff {
        platform::ImageObjectPtr image;
        int side = 1;
        double travelX = 0, travelY = 0;
    };

    // Options: parent (required: without one it logs "Parent required for confetti vfx!" and
    // answers null).
    static std::shared_ptr<confettivfx> create(const platform::Value& options);
    platform::GroupPtr group;
    std::vector<Piece> confetti;
    std::vector<Puff> smoke;

    // lockControls: lock the game's controls through the tutorial for 3000 ms.
    void play(bool lockControls);
    void enterFrame();
    void reset();
    void removeSelf();
    bool attached() const { return frameListener_ != 0; }

private:
    platform::ListenerId frameListener_ = 0;
    double cornerX(int side) const;
    double cornerY() const;
};

}  // namespace comps
