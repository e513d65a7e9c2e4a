/*
 * Makes the creature that belongs to an egg and draws it as one still picture. getCritterFromEgg
 * works out the id, fills def and data, and has getImage draw into ui; setShinyHue can tint it
 * afterwards, using the shiny mark and hue copied at creation.
 */
#include "game/critters/critters.h"

#include <algorithm>
#include <cctype>

#include "game/art/sheets.h"
#include "game/data/critters/critterData.h"
#include "game/data/models/modelEgg.h"
#include "platform/display/display.h"

namespace critters {

using platform::Value;

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The creature's still picture (its row's art name), standing on the group's origin; an id
// without a row draws nothing.
void drawStill(const platform::GroupPtr& g, const std::string& id) {
    const std::string img = data::critters::getData(id)["img"].toString("");
    if (img.empty()) return;
    if (auto still = platform::display::newImage(g, "art/critters/" + img + ".png")) still->setAnchor(0.5, 1);
}

}  // namespace

// Draws into a new child group, so the picture can be moved or removed apart from the group's
// other children.
platform::GroupPtr Critter::getImage(const platform::GroupPtr& group) {
    auto g = platform::display::newGroup(group);
    drawStill(g, def["id"].toString(""));
    return g;
}

namespace {
// Recursion is needed because getImage puts the picture in a group below ui; child numbers start
// at 1.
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
    // A tutorial egg skips the type check below, so it gets a creature whatever its type.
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
        // An egg without its own hue gets 90 here; the 0 in setShinyHue applies only to a def
        // without one.
        c->def.set("shinyhue", egg->data["shinyhue"].toNumber(90));
    }
    c->ui = platform::display::newGroup(nullptr);
    c->getImage(c->ui);
    return c;
}

}  // namespace critters
