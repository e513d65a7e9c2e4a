/*
 * Builds and takes down the glow over a waiting sticker and plays the star burst. A Glow from make
 * is later handed to remove, which needs its tween handle to stop the pulse. The fades and flights
 * started by remove and spawnStars are appended to the caller's tweens list, so the caller can
 * still reach them while they run.
 */
#include "game/comps/effects/stickerGlow.h"

#include <cmath>
#include <numbers>

#include "game/art/sheets.h"
#include "game/comps/effects/Sticker.h"
#include "game/data/tuning/balancing.h"
#include "game/services/transitions.h"
#include "game/widgets/glowingcircle.h"
#include "platform/core/engine.h"

namespace comps::stickerGlow {

using platform::tbl;
namespace display = platform::display;

namespace {

constexpr const char* kStar = "art/minigames/space_egg/vfx_particle_transition.png";

double B(const char* key, double fallback) { return data::balancing::number(key, fallback); }

using util::transitions::timed;

}  // namespace

platform::ImageObjectPtr sheetImage(const platform::GroupPtr& parent, const std::string& name) {
    const auto frame = art::getFrameIndex(art::loadTable(Sticker::kSheet), name);
    auto sheet = art::newSheet(Sticker::kSheet);
    if (!frame || !sheet) return nullptr;
    return display::newImage(parent, sheet, *frame);
}

Glow make(const platform::GroupPtr& glowParent, const platform::GroupPtr& ringParent, double x, double y, double glowSize,
          double ringSize) {
    Glow g;
    g.ring = widgets::glowingcircle::create({ringParent, std::nullopt, 1.5});
    if (g.ring && g.ring->group) {
        g.ring->group->setPosition(x, y);
        const double w = g.ring->group->contentWidth();
        // The size is divided by the measured width, so a width of 0 leaves the scale alone.
        if (w > 0) g.ring->group->setScale(ringSize / w, ringSize / w);
    }
    g.glow = sheetImage(glowParent, "stickerglow");
    if (g.glow) {
        g.glow->setPosition(x, y);
        const double w = g.glow->width();
        // An image 200 wide with glowSize 100 gets scale 0.5 on both axes, which keeps its
        // proportions.
        if (w > 0) g.glow->setScale(glowSize / w, glowSize / w);
        g.glow->setHitTestable(true);
        g.tween = util::transitions::alphaPulse(g.glow, tbl({{"time", B("STICKER_GLOW_FADE_TIME", 1000)}}));
    }
    return g;
}

void remove(Glow& g, std::vector<platform::TransitionHandle>& tweens) {
    auto& tr = platform::engine().transitions;
    // The pulse is cancelled before its image goes, so no tween is left driving a removed object.
    if (g.tween) tr.cancel(g.tween);
    g.tween = nullptr;
    if (g.glow) g.glow->removeSelf();
    g.glow = nullptr;
    // Only the alpha changes here: g.ring stays set, and g goes on holding the ring while it
    // fades.
    if (g.ring && g.ring->group) tweens.push_back(tr.to(g.ring->group, {{"alpha", 0}}, timed(100)));
}

void spawnStars(const platform::GroupPtr& parent, double x, double y, int count, std::vector<platform::TransitionHandle>& tweens) {
    if (!parent) return;
    const int n = count > 0 ? count : static_cast<int>(B("BOOK_STAR_DEFAULT_COUNT", 8));
    auto& tr = platform::engine().transitions;
    const double flyTime = B("BOOK_STAR_FLY_TIME", 450), distance = B("BOOK_STAR_FLY_DISTANCE", 110);
    const double scale = B("BOOK_STAR_SCALE_TARGET", 1.2), turn = B("BOOK_STAR_ROTATION_AMOUNT", 180);
    const double fade = B("BOOK_STAR_FADE_TIME", 250);
    for (int i = 1; i <= n; ++i) {
        auto star = display::newImage(parent, kStar);
        // A missing image ends the whole burst; stars already started keep their tweens.
        if (!star) return;
        star->setPosition(x, y);
        star->setScale(0, 0);
        // Spreads the stars evenly round the circle. With n = 8 they stand 45 degrees apart: i = 1
        // gives -90, straight up because y grows downwards, and i = 3 gives 0, to the right.
        const double a = ((i - 1) * 360.0 / n - 90) * std::numbers::pi / 180;
        tweens.push_back(tr.to(star, {{"x", x + distance * std::cos(a)}, {"y", y + distance * std::sin(a)}, {"xScale", scale},
                                      {"yScale", scale}, {"rotation", turn}}, timed(flyTime, 0, "outCubic")));
        // The fade waits for the flight to end: with the fallback values it starts at 450 ms and
        // the star is removed at about 700 ms.
        auto o = timed(fade, flyTime);
        std::weak_ptr<platform::ImageObject> ws = star;
        o.onComplete = [ws](const platform::TweenablePtr&) {
            if (auto s = ws.lock()) s->removeSelf();
        };
        tweens.push_back(tr.to(star, {{"alpha", 0}}, o));
    }
}

}  // namespace comps::stickerGlow
