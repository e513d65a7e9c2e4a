/*
 * Shows the egg shine in two places: on an egg in the care scene and on two adoption eggs on a
 * gallery stage. Both rows first write a shine into the shared body table of an egg type, then
 * build actors that pick it up, so that order matters. The adoption row steps its own actors every
 * frame and ties their end to the removal of the stage.
 */
#include "game/galleries/pieces/actorGallery.h"

#include <memory>
#include <vector>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/actor/adoptionactor.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/stats/stattables.h"
#include "game/galleries/galleryStage.h"
#include "game/galleries/vDevGallery.h"
#include "platform/core/runtime.h"

namespace game::views::actorGallery {

using platform::tbl;
using platform::Value;

namespace {

constexpr const char* kPage = "Egg actor";

// Shipped bodies have no shine: the row gives the type one for the rest of the run.
void makeShiny(const std::string& type) {
    Value body = ::data::stats::stattables::getBody(type);
    if (body.isTable()) body.set("shiny", tbl({{"opacity", 0.9}, {"sparkly", true}}));
}

void shinyInCare() {
    auto egg = vDevGallery::sampleEgg();
    if (!egg) return;
    makeShiny(egg->data["eggtype"].toString("normal"));
    // An actor that already exists was built from the body without the shine, so it is destroyed
    // and the pointer cleared before the care scene opens.
    if (egg->actor) egg->actor->destroy();  // the next actor is built with the shine
    egg->actor = nullptr;
    galleryStage::careWith(egg);
}

void shinyAdoption() {
    auto g = galleryStage::stage();
    if (!g) return;
    const auto& sc = AS().screen;
    makeShiny("galaxy");
    // The frame listener and the finalize listener share this list, which keeps the actors alive
    // after the function returns.
    auto actors = std::make_shared<std::vector<std::shared_ptr<comps::adoptionactor>>>();
    const char* types[] = {"galaxy", "normal"};
    // The eggs stand at 30% and 70% of the screen's width: 288 and 672 on a screen 960 wide
    // starting at 0. One that can't be created is skipped and the other still shows.
    for (int i = 0; i < 2; ++i) {
        // The sprite base places its group at x, y on every update.
        auto a = comps::adoptionactor::create(tbl({{"eggtype", types[i]},
                                                   {"x", sc.left + sc.width * (0.3 + 0.4 * i)},
                                                   {"y", sc.top + sc.height * 0.7}}));
        if (!a || !a->group()) continue;
        g->insert(a->group());
        a->group()->setScale(0.6, 0.6);
        actors->push_back(a);
    }
    auto frame = platform::runtime().addEventListener("enterFrame", [actors](const Value&) -> Value {
        for (auto& a : *actors) a->update();
        return {};
    });
    // The frame listener goes first, so no later frame updates an actor that has been destroyed.
    g->addEventListener("finalize", [actors, frame](const Value&) -> Value {
        platform::runtime().removeEventListener(frame);
        for (auto& a : *actors) a->destroy();
        actors->clear();
        return {};
    });
}

}  // namespace

void addGalleryRows() {
    vDevGallery::addRow(kPage, "Shiny egg in care", shinyInCare);
    vDevGallery::addRow(kPage, "Shiny adoption eggs", shinyAdoption);
}

}  // namespace game::views::actorGallery
