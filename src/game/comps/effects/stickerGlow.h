#pragma once
// What the sticker book and the badge box share: a picture of the sticker-book sheet, the pulsing
// glow with its glowing ring over a sticker or badge that waits to be placed, and the burst of
// stars when it is placed.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/transition.h"
#include "platform/display/display.h"

namespace widgets {
class glowingcircle;
}

namespace comps::stickerGlow {

// The named frame of the sticker-book sheet, in parent; null when the sheet or frame is missing.
platform::ImageObjectPtr sheetImage(const platform::GroupPtr& parent, const std::string& name);

struct Glow {
    platform::ImageObjectPtr glow;  // touchable; its alpha pulses over STICKER_GLOW_FADE_TIME
    platform::TransitionHandle tween;
    std::shared_ptr<widgets::glowingcircle> ring;
};
// The ring (pulse scale 1.5) in ringParent and the glow in glowParent, both centred on (x, y):
// the glow scaled to glowSize across, the ring to ringSize.
Glow make(const platform::GroupPtr& glowParent, const platform::GroupPtr& ringParent, double x, double y, double glowSize,
          double ringSize);
// The glow's pulse cancelled and the glow removed; the ring fades out over 100 ms. The tweens it
// starts go into tweens.
void remove(Glow& g, std::vector<platform::TransitionHandle>& tweens);

// count stars (BOOK_STAR_DEFAULT_COUNT when 0) fly out of (x, y) in parent, the first straight
// up, grow, turn and fade (the BOOK_STAR_* settings); their tweens go into tweens.
void spawnStars(const platform::GroupPtr& parent, double x, double y, int count, std::vector<platform::TransitionHandle>& tweens);

}  // namespace comps::stickerGlow
