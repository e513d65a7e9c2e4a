#include "game/views/booksGallery.h"

#include "game/Application.h"
#include "game/addons/addonStickerTracker.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/stattables.h"
#include "game/views/vDevGallery.h"

namespace game::views::booksGallery {

using platform::tbl;
using platform::Value;

namespace {

void tutorialDone() {
    if (auto u = data::models::sessionUser())
        for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) u->sess(f, Value("done"));
}

// The type's stickers as never found (the gallery's own fixture: no game path forgets a sticker).
void forgetStickers() {
    auto u = data::models::sessionUser();
    if (u && u->data["stickers"].isTable()) u->data["stickers"].set(kType, Value());
    if (auto t = APP(); t && t->stickers) t->stickers->unstuck = static_cast<double>(u ? u->numUnstuckStickers() : 0);
}

void stickerDrop() {
    auto app = APP();
    auto egg = vDevGallery::sampleEgg();
    if (!app || !egg) return;
    tutorialDone();
    forgetStickers();
    app->session.set("egg", Value(egg));
    app->gotoView("views.vGame", tbl({{"noCollapse", true}}));
}

void stickerBook() {
    auto app = APP();
    auto u = data::models::sessionUser();
    if (!app || !u) return;
    tutorialDone();
    forgetStickers();
    for (const auto& p : data::stats::stattables::lookupPerst()) u->setStickerState(tbl({{"eggtype", kType}, {"personality", p}}), 3);
    u->setStickerState(tbl({{"eggtype", kType}}), 2);
    app->gotoView("views.vStickerbook", tbl({{"eggtype", kType}, {"noCollapse", true}}));
}

}  // namespace

void addGalleryRows() {
    vDevGallery::addRow(kPage, "Sticker drop", stickerDrop);
    vDevGallery::addRow(kPage, "Sticker book", stickerBook);
}

}  // namespace game::views::booksGallery
