/*
 * Makes dirt and rash images from two image sheets that load on first use and are kept between
 * calls. getDirt and getRash settle the variant or frame first and fetch the sheet after, so the
 * number comes back even when the image is null. destroy empties both holders, and the next
 * picture fills them again.
 */
#include "game/data/dirtspots.h"

#include <algorithm>

#include "game/art/sheets.h"
#include "game/util/random.h"
#include "platform/display/display.h"

namespace data::dirtspots {

namespace {

struct Sheet {
    const char* table;
    platform::ImageSheetPtr sheet;
    platform::ImageObjectPtr cache;  // hidden, keeps the sheet loaded
};

Sheet& dirts() {
    static Sheet s{"art/particles/dirts", nullptr, nullptr};
    return s;
}
Sheet& rashes() {
    static Sheet s{"art/particles/rashes", nullptr, nullptr};
    return s;
}

platform::ImageSheetPtr use(Sheet& s) {
    // A failed load leaves the holder empty, so the next call tries again.
    if (s.sheet) return s.sheet;
    s.sheet = art::newSheet(s.table);
    if (!s.sheet) return nullptr;
    s.cache = platform::display::newImage(nullptr, s.sheet, 1);
    if (s.cache) s.cache->setVisible(false);
    return s.sheet;
}

void drop(Sheet& s) {
    if (s.cache) s.cache->removeSelf();
    s.cache.reset();
    s.sheet.reset();
}

int draw(int n) { return static_cast<int>(util::random(1, n)); }

}  // namespace

std::pair<platform::ImageObjectPtr, int> getDirt(const platform::GroupPtr& parent, int tier, int variant) {
    if (variant < 1 || variant > kVariants) variant = draw(kVariants);
    tier = std::clamp(tier, 1, kTiers);
    auto sheet = use(dirts());
    if (!sheet) return {nullptr, variant};
    // Variant 3 at tier 2 is frame (3 - 1) * 5 + 2 = 12. With both numbers held in range the frame
    // lies between 1 and 30.
    return {platform::display::newImage(parent, sheet, (variant - 1) * kTiers + tier), variant};
}

std::pair<platform::ImageObjectPtr, int> getRash(const platform::GroupPtr& parent, int frame) {
    if (frame < 1 || frame > kRashFrames) frame = draw(kRashFrames);
    auto sheet = use(rashes());
    if (!sheet) return {nullptr, frame};
    return {platform::display::newImage(parent, sheet, frame), frame};
}

void destroy() {
    drop(dirts());
    drop(rashes());
}

// True as soon as one of the two sheets is held.
bool loaded() { return dirts().sheet || rashes().sheet; }

}  // namespace data::dirtspots
