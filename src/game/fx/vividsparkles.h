#pragma once
// The sparkle burst (no scene places one): a few short-lived stars (frame 4 of the hatch parts)
// around a point. getSpark(extra, loading) plans one spark at t0 growing toward scale 1, one at t0 +
// 500 toward 0.5 and, with extra, two more at t0 + 1000 toward 0.5; t0 is the application clock
// plus B.CLEAN_SPARKLE_DELAY, or a random B.MIN_LOADING_SPARKLE_DELAY..MAX while loading. Each
// starts at scale 0.101 and lives 500 ms: the folded out-cubic ease swells it halfway and back,
// at a random whole offset -50..50 and rotation -25..25, turning 20 degrees a second; its birth
// plays a sparkle sound in the care scene's bathroom. When nothing is planned or live, `life`
// becomes 0: the burst is over.

#include <memory>
#include <optional>
#include <vector>

#include "platform/display/group.h"
#include "platform/display/image.h"

namespace data::vividsparkles {

constexpr double rotatevel = 20, minOffX = -50, maxOffX = 50, minOffY = -50, maxOffY = 50;
constexpr double minRotate = -25, maxRotate = 25, primeScale = 1, secondaryScale = 0.5;

struct Planned {
    std::optional<double> time;  // ms of the application clock; none once spawned
    double toScale = 1;
};

class Burst {
public:
    platform::GroupPtr group;
    std::vector<Planned> spawnlist;
    struct Spark {
        platform::ImageObjectPtr image;
        double born = 0, to = 1;
        bool dead = false;
    };
    std::vector<Spark> list;
    double ox = 0, oy = 0, life = 1;
    int sounds = 0;
    void setOrigin(double x, double y) { ox = x, oy = y; }
    // One frame at the application clock's ms.
    void update(double nowMs);
    void update();
    void spawn(double nowMs, double toScale);
    void playSparkleAudio();

private:
    double last_ = -1;
};

std::shared_ptr<Burst> getSpark(bool extra, bool loading);
inline void destroy() {}

}  // namespace data::vividsparkles
