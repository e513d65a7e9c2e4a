/*
 * Scatters splat images at random over rectangular regions. For each splat, addSplat draws a
 * source, makes its image and hands it to setSplatPosition, which has getRegion choose a region
 * and then places the image in it. The count in the caller's Region list is the shared state: each
 * placement raises it and so lowers that region's weight for the next pick.
 */
#include "game/comps/effects/splattingVFX.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/util/random.h"
#include "platform/display/display.h"

namespace comps::splattingVFX {

using platform::Value;

std::vector<Region> regionsOf(const Value& list) {
    std::vector<Region> out;
    for (size_t i = 1; i <= list.length(); ++i) {
        const Value r = list[static_cast<int>(i)];
        out.push_back({r[1].toNumber(), r[2].toNumber(), r[3].toNumber(), r[4].toNumber()});
    }
    return out;
}

Value getRandomSplat(const Value& sources) {
    const size_t n = sources.length();
    if (n == 0) return {};
    return sources[static_cast<int>(util::random(static_cast<double>(n)))];
}

Region& getRegion(std::vector<Region>& regions) {
    double total = 0;
    for (auto& r : regions) {
        r.area = r.w * r.h;
        r.weight = std::max(0.0, r.area - 10 * r.count);
        total += r.weight;
    }
    // The pick lands in one region's share of the running sum: weights 100 and 50 total 150, so 0
    // to 99 takes the first region and 100 to 149 the second. The strict comparison below passes
    // over regions of weight 0.
    const double pick = std::floor(util::random() * total);
    double sum = 0;
    for (auto& r : regions) {
        sum += r.weight;
        if (sum > pick) return r;
    }
    return regions.front();
}

void setSplatPosition(const platform::ImageObjectPtr& image, std::vector<Region>& regions,
                      const platform::DisplayObjectPtr& reference, bool wholeRegion, double multiplier) {
    if (!image || regions.empty()) return;
    double ox = 0, oy = 0, sx = 1, sy = 1;
    if (reference) {
        const auto b = reference->contentBounds();
        ox = b.xMin, oy = b.yMin;
        sx = reference->xScale(), sy = reference->yScale();
    }
    // Must come before the measuring: w and h are read from the scale set here.
    image->setScale(sx * multiplier, sy * multiplier);
    const double w = image->width() * image->xScale(), h = image->height() * image->yScale();
    Region& r = getRegion(regions);
    ++r.count;
    double x0 = r.x, x1 = r.x + r.w, y0 = r.y, y1 = r.y + r.h;
    if (!wholeRegion) {
        x0 = r.x + w / 2, x1 = r.x + r.w - w / 2;
        y0 = r.y + h / 2, y1 = r.y + r.h - h / 2;
        // A splat wider than its region turns the range round: x 100, width 50 and a splat 80 wide
        // give 140 to 110. Both ends then become 140.
        if (x1 < x0) {
            x1 = x0;
            Log::warn("splat region width is too small for splat image");
        }
        if (y1 < y0) {
            y1 = y0;
            Log::warn("splat region height is too small for splat image");
        }
    }
    image->setPosition(ox + util::random(x0 * sx, x1 * sx), oy + util::random(y0 * sy, y1 * sy));
}

std::vector<platform::ImageObjectPtr> addSplat(const platform::GroupPtr& parent, const Value& sources, std::vector<Region>& regions,
                                                const platform::DisplayObjectPtr& reference, int count, bool wholeRegion) {
    std::vector<platform::ImageObjectPtr> made;
    if (!parent || !sources.isTable() || sources.length() == 0 || regions.empty()) return made;
    for (auto& r : regions) r.count = 0;
    if (count <= 0) count = 3;
    for (int i = 0; i < count; ++i) {
        const Value src = getRandomSplat(sources);
        auto img = platform::display::newImage(parent, src["img"].toString(""));
        // A splat without an image takes no region's count, so the result can hold fewer than
        // count images.
        if (!img) continue;
        img->setHitTestable(false);
        setSplatPosition(img, regions, reference, wholeRegion, src["scaleMultiplier"].toNumber(1));
        made.push_back(img);
    }
    return made;
}

}  // namespace comps::splattingVFX
