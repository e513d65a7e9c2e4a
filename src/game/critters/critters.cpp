#include "game/critters/critters.h"

#include <algorithm>
#include <cctype>

#include "game/art/sheets.h"
#include "game/data/models/modelEgg.h"
#include "platform/display/display.h"

namespace critters {

using platform::Value;

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A stand-in figure: a round body in a colour of the id, labelled with the id.
void drawStandIn(const platform::GroupPtr& g, const std::string& id) {
    unsigned h = 0;
    for (char c : id) h = h * 31 + static_cast<unsigned char>(c);
    auto body = platform::display::newCircle(g, 0, -90, 90);
    body->setFillColor(0.4 + (h % 60) / 100.0, 0.4 + (h / 60 % 60) / 100.0, 0.5 + (h / 3600 % 50) / 100.0);
    body->setStrokeColor(0.2, 0.16, 0.3);
    body->setStrokeWidth(6);
    auto label = platform::display::newText(g, id, 0, -90, "Andes", 22);
    label->setFillColor(0.15, 0.12, 0.25);
}

}  // namespace

platform::GroupPtr Critter::getImage(const platform::GroupPtr& group) {
    auto g = platform::display::newGroup(group);
    drawStandIn(g, def["id"].toString(""));
    return g;
}

namespace {
void hueAll(const platform::DisplayObjectPtr& o, double angle) {
    if (!o) return;
    if (o->isGroup()) {
        auto g = std::static_pointer_cast<platform::Group>(o);
        for (int i = 1; i <= g->numChildren(); ++i) hueAll(g->child(i), angle);
        return;
    }
    if (auto e = o->setFillEffect("filter.hue")) e->params->set("angle", angle);
}
}  // namespace

void Critter::setShinyHue() {
    if (!data["shiny"].truthy() || !ui) return;
    hueAll(ui, def["shinyhue"].toNumber(0));
}

std::shared_ptr<Critter> getCritterFromEgg(const std::shared_ptr<data::models::modelEgg>& egg, bool) {
    if (!egg || !egg->data.isTable()) return nullptr;
    std::string id;
    if (egg->data["tutorial"].truthy()) {
        id = "tutorial";
    } else {
        std::string type = egg->getEggtype();
        // Only the game's egg types have creatures.
        if (!art::getFrameIndex(art::loadTable("art/iap/iapeggs"), type)) return nullptr;
        id = lower(type) + lower(egg->getPersonality().first);
    }
    auto c = std::make_shared<Critter>();
    c->def = platform::tbl({{"id", id}, {"img", id}, {"dx", 0}, {"dy", 0}});
    c->data = platform::tbl({});
    if (egg->data["shiny"].truthy()) {
        c->data.set("shiny", true);
        c->def.set("shinyhue", egg->data["shinyhue"].toNumber(90));
    }
    c->ui = platform::display::newGroup(nullptr);
    c->getImage(c->ui);
    return c;
}

}  // namespace critters
