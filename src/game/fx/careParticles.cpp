#include "game/fx/careParticles.h"

#include <algorithm>
#include <map>
#include <string>

#include "framework/qvl1000/ClassRegistry.h"
#include "game/fx/particles.h"
#include "game/fx/partclasses.h"
#include "game/art/sheets.h"
#include "game/util/random.h"
#include "platform/display/display.h"

namespace fx {

using platform::Value;

namespace {
// One random frame of a particle sheet, the sheet made once per run and shared.
platform::DisplayObjectPtr randomFrame(const platform::GroupPtr& g, const char* table) {
    static std::map<std::string, platform::ImageSheetPtr> sheets;
    auto& sheet = sheets[table];
    if (!sheet) sheet = art::newSheet(table);
    const size_t n = art::getSheet(art::loadTable(table)).length();
    if (!sheet || n == 0) return platform::display::newImage(g, art::imagePath(table));
    return platform::display::newImage(g, sheet, static_cast<int>(util::random(1, static_cast<double>(n))));
}
}  // namespace

void partcare::init(const Value& options) {
    qvl1000::qv2DParticle::init(options);
    kind = options["kind"].toString("bubble");
    const char* sheet = kBubbles;
    std::string image;
    if (kind == "food") {
        // A food's own crumb pictures, else the crumbs of the spit sheet.
        Value imgs = options["pargs"]["partimgs"];
        const size_t n = imgs.isTable() ? imgs.length() : 0;
        if (n > 0) image = imgs[static_cast<int>(util::random(1, static_cast<double>(n)))].toString();
        sheet = kSpit;
        life = 1500;
    } else if (kind == "spit") {
        sheet = kSpit;
        life = 600;
    }
    if (auto g = group()) {
        if (!image.empty()) platform::display::newImage(g, image);
        else randomFrame(g, sheet);
    }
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
    // The cleaning items name their bubbles by an older path; the food crumbs carry their pictures
    // in pargs.partimgs.
    if (!reg.has("particles.bubbles"))
        reg.add("particles.bubbles", [](const Value& o) -> std::shared_ptr<qvl1000::qvClassBase> { return partbubbles::create(o); });
    if (!reg.has("parts.partfood"))
        reg.add("parts.partfood", [](const Value& o) -> std::shared_ptr<qvl1000::qvClassBase> { return partspit::create(o); });
}

}  // namespace fx
