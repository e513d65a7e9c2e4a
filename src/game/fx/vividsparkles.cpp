/*
 * Runs a short burst of stars that swell, turn and vanish. getSpark only writes a plan of birth
 * times; update turns each due plan into a live star through spawn, animates the live ones and
 * drops those past their 500 ms. Times passed to update must come from the same application clock
 * that getSpark reads. Sounds go through the hooks of data::sparkles, so installing those serves
 * both effects.
 */
#include "game/fx/vividsparkles.h"

#include <algorithm>

#include "framework/qvl1000/ui/particles/qvParticleBase.h"
#include "game/data/models/modelOwner.h"
#include "game/fx/sparkles.h"
#include "game/fx/partclasses.h"
#include "game/util/random.h"
#include "platform/display/display.h"

namespace data::vividsparkles {

namespace {
constexpr double kLife = 500, kStart = 0.101;
// Out-cubic ease mirrored at one half, so it rises from 0 to 0.5 and falls back to 0. At t = 0.25,
// u is 0.75 and e is 0.578, which folds to 0.422. The top comes early, near t = 0.21, and a star
// planned for scale 1 peaks at about 0.101 + 0.5 * 0.899 = 0.55.
double folded(double t) {
    const double u = 1 - std::clamp(t, 0.0, 1.0);
    double e = 1 - u * u * u;
    return e > 0.5 ? 1 - e : e;
}
}  // namespace

std::shared_ptr<Burst> getSpark(bool extra, bool loading) {
    auto b = std::make_shared<Burst>();
    b->group = platform::display::newGroup(nullptr);
    b->group->name = "vividsparkles";
    const double now = qvl1000::qvParticleBase::clockMs();
    const double t0 = now + (loading ? util::random(models::positiveTuning("MIN_LOADING_SPARKLE_DELAY", 0, "vividsparkles"),
                                                    models::positiveTuning("MAX_LOADING_SPARKLE_DELAY", 1500, "vividsparkles"))
                                     : models::positiveTuning("CLEAN_SPARKLE_DELAY", 300, "vividsparkles"));
    b->spawnlist.push_back({t0, primeScale});
    b->spawnlist.push_back({t0 + 500, secondaryScale});
    if (extra) {
        b->spawnlist.push_back({t0 + 1000, secondaryScale});
        b->spawnlist.push_back({t0 + 1000, secondaryScale});
    }
    return b;
}

void Burst::update() { update(qvl1000::qvParticleBase::clockMs()); }

void Burst::spawn(double now, double toScale) {
    auto sheet = fx::sharedSheet("parthatchsparkle")->preload();
    if (!group || !sheet) return;
    Spark s;
    s.image = platform::display::newImage(group, sheet, 4);
    s.image->setPosition(ox + util::random(minOffX, maxOffX), oy + util::random(minOffY, maxOffY));
    s.image->setRotation(util::random(minRotate, maxRotate));
    s.image->setAlpha(1);
    s.image->setScale(kStart, kStart);
    s.born = now;
    s.to = toScale;
    list.push_back(s);
    playSparkleAudio();
}

void Burst::playSparkleAudio() {
    if (!sparkles::soundsOn() || !sparkles::soundsOn()()) return;
    ++sounds;
    if (sparkles::playSound()) sparkles::playSound()(sparkles::kSparkleSounds[static_cast<int>(util::random(1, 3)) - 1]);
}

// The first call has no earlier time to measure from, so its dt is 0 and nothing turns. Once life
// is 0 further calls do nothing.
void Burst::update(double now) {
    if (!group || life == 0) return;
    const double dt = last_ < 0 ? 0 : (now - last_) / 1000;
    last_ = now;
    bool pending = false;
    for (auto& p : spawnlist) {
        if (!p.time) continue;
        if (now >= *p.time) {
            // The plan is used up even if spawn finds no sheet, so a burst that can draw nothing
            // still comes to its end.
            p.time.reset();
            spawn(now, p.toScale);
        } else {
            pending = true;
        }
    }
    for (auto& s : list) {
        const double t = (now - s.born) / kLife;
        if (t >= 1) {
            s.dead = true;
            continue;
        }
        const double k = kStart + folded(t) * (s.to - kStart);
        s.image->setScale(k, k);
        s.image->setRotation(s.image->rotation() + rotatevel * dt);
    }
    // Dead stars are dropped after the loop above, not inside it, and each image leaves the group
    // before its record goes.
    std::erase_if(list, [](Spark& s) {
        if (s.dead && s.image) s.image->removeSelf();
        return s.dead;
    });
    if (!pending && list.empty()) life = 0;
}

}  // namespace data::vividsparkles
