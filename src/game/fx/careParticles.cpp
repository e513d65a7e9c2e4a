#include "game/fx/careParticles.h"

#include <algorithm>

#include "framework/qvl1000/ClassRegistry.h"
#include "game/fx/particles.h"
#include "game/util/random.h"
#include "platform/display/display.h"

namespace fx {

using platform::Value;

void partcare::init(const Value& options) {
    qvl1000::qv2DParticle::init(options);
    kind = options["kind"].toString("bubble");
    std::string image = kBubble;
    if (kind == "food") {
        Value imgs = options["pargs"]["partimgs"];
        const size_t n = imgs.isTable() ? imgs.length() : 0;
        image = n > 0 ? imgs[static_cast<int>(util::random(1, static_cast<double>(n)))].toString() : "art/particles/crumb.png";
        life = 1500;
    } else if (kind == "spit") {
        image = kSpit;
        life = 600;
    }
    if (auto g = group()) platform::display::newImage(g, image);
    born = clockMs();
}

void partcare::update() {
    qvl1000::qv2DParticle::update();
    if (destroyed()) return;
    const double age = clockMs() - born;
    if (auto g = group()) g->setAlpha(std::clamp(1 - age / life, 0.0, 1.0));
    if (age >= life) die();
}

void registerCareParticles() {
    registerEffectParticles();
    auto& reg = qvl1000::classes();
    auto add = [&](const char* path, const char* kind) {
        if (reg.has(path)) return;
        const std::string k = kind;
        reg.add(path, [k](const Value& o) -> std::shared_ptr<qvl1000::qvClassBase> {
            Value opts = o.isTable() ? Value(o.table()->shallowCopy()) : Value(platform::Table::make());
            opts.set("kind", k);
            return partcare::create(opts);
        });
    };
    add("particles.bubbles", "bubble");
    add("parts.partfood", "food");
    add("parts.partspit", "spit");
}

}  // namespace fx
