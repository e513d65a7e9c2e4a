/*
 * Sets up and moves particles that drift up the screen and re-enter from below. Random options are
 * drawn first, a particle is created from them, and its owner then calls update with the elapsed
 * seconds.
 */
#include "game/vfx/partrisingblob.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/art/sheets.h"
#include "game/util/random.h"
#include "platform/display/display.h"

namespace vfx::partrisingblob {

Options getParticleOptions(const Config& config) {
    Options o;
    const auto& as = AS();
    // The one-argument draw starts at 1, hence the minus one for the index. An empty list leaves
    // frame 1, which takes the large scale below.
    if (!config.validFrames.empty())
        o.frame = config.validFrames[static_cast<size_t>(util::random(static_cast<double>(config.validFrames.size()))) - 1];
    o.x = util::random(as.screen.left, as.screen.right);
    o.y = util::random(as.screen.top, as.screen.bottom);
    o.vel = config.vel;
    const bool large = o.frame == 1 || o.frame == 3;
    const double base = large ? config.scaleLarge : config.scale;
    const double spread = large ? config.varianceLarge : config.variance;
    // Base 0.5 with spread 0.25 gives scales from 0.25 to 0.75.
    o.scale = base + (util::random() * 2 - 1) * spread;
    return o;
}

std::shared_ptr<Particle> Particle::create(const platform::GroupPtr& parent, const Options& options) {
    auto p = std::make_shared<Particle>();
    auto sheet = art::newSheet(kSheet);
    // Without the sheet a single picture is used, and the frame number then affects the scale
    // alone.
    p->image = sheet ? platform::display::newImage(parent, sheet, options.frame)
                     : platform::display::newImage(parent, "art/particles/risingblob.png");
    p->image->setPosition(options.x, options.y);
    p->image->setScale(options.scale, options.scale);
    p->image->name = "risingblob";
    p->vel = options.vel;
    return p;
}

void Particle::update(double seconds) {
    if (!image || image->isRemoved()) return;
    image->setY(image->y() + vel * seconds);
    const auto& as = AS();
    const double half = image->height() * image->yScale() / 2;
    // Half the scaled height makes the jump happen out of sight: with top 0, bottom 640 and half
    // 20, a particle above -20 goes to 660.
    if (image->y() + half < as.screen.top) image->setY(as.screen.bottom + half);
}

}  // namespace vfx::partrisingblob
