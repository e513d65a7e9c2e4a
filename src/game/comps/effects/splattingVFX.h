#pragma once
// Ground splats: a few small ground pictures scattered at random places inside a set of
// rectangular regions, spread over the regions by their free area (each splat already placed
// lowers its region's weight by 10). No scene places them yet; the table is data/splatdata.

#include <string>
#include <vector>

#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/value/value.h"

namespace comps::splattingVFX {

// A region {x, y, width, height} with the scatter's working fields.
struct Region {
    double x = 0, y = 0, w = 0, h = 0;
    int count = 0;
    double area = 0, weight = 0;
};
std::vector<Region> regionsOf(const platform::Value& list);

// Places count splats (3 when 0 or less) from the sources {{img, scaleMultiplier}} into the
// parent, within the regions in the reference object's coordinates (the parent's at scale 1
// without one). Nothing without a parent, sources or regions. Answers the images made.
std::vector<platform::ImageObjectPtr> addSplat(const platform::GroupPtr& parent, const platform::Value& sources,
                                                std::vector<Region>& regions, const platform::DisplayObjectPtr& reference,
                                                int count = 3, bool wholeRegion = true);
void setSplatPosition(const platform::ImageObjectPtr& image, std::vector<Region>& regions,
                      const platform::DisplayObjectPtr& reference, bool wholeRegion, double multiplier = 1);
// One region by weight (area - 10 x count, at least 0); the first when all weigh 0.
Region& getRegion(std::vector<Region>& regions);
// One source, each equally likely.
platform::Value getRandomSplat(const platform::Value& sources);

}  // namespace comps::splattingVFX
