/*
 * Adds rows to the developer gallery that open the badge box, the scrapbook, the care scene and
 * the sticker book with data prepared for them. Each action writes its sample data into the live
 * session, user or achievement tracker first and calls gotoView last, so the view finds the data
 * in place. An action gives up without opening a view when the application is missing. The views
 * are opened with noCollapse set.
 */
#include "game/views/booksGallery.h"

#include "game/Application.h"
#include "game/addons/addonAchievementTracker.h"
#include "game/addons/addonStickerTracker.h"
#include "game/data/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/stattables.h"
#include "game/views/vDevGallery.h"

namespace game::views::booksGallery {

using platform::tbl;
using platform::Value;

namespace {

// Each row's action calls this before its view opens; without a session user it does nothing.
void tutorialDone() {
    if (auto u = data::models::sessionUser())
        for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) u->sess(f, Value("done"));
}

// The type's stickers as never found (the gallery's own fixture: no game path forgets a sticker).
void forgetStickers() {
    auto u = data::models::sessionUser();
    // An empty Value clears this type's entry alone; the stickers of other types stay.
    if (u && u->data["stickers"].isTable()) u->data["stickers"].set(kType, Value());
    // The tracker keeps its own count of unstuck stickers, so it has to be counted again after the
    // entry is cleared.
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
    // Each personality of the type is put in state 3, and the entry keyed by the type alone in
    // state 2. The old entry was cleared above, so a second press builds the same book.
    for (const auto& p : data::stats::stattables::lookupPerst()) u->setStickerState(tbl({{"eggtype", kType}, {"personality", p}}), 3);
    u->setStickerState(tbl({{"eggtype", kType}}), 2);
    app->gotoView("views.vStickerbook", tbl({{"eggtype", kType}, {"noCollapse", true}}));
}

// Past eggs in the session's hatched map, copies of the sample egg: two of its type a day apart
// (an hour and a half to hatch, two past names, a favourite food) and one normal egg.
void hatchedEggs() {
    auto app = APP();
    auto egg = vDevGallery::sampleEgg();
    if (!app || !app->manager || !egg || !egg->data.isTable()) return;
    const Value hatched = app->manager->session()["hatched"];
    // The first sample egg stands for the whole set: once it is there the function returns, and
    // the eggs keep the dates of the first call.
    if (hatched.isTable() && hatched["gallerypast1"].isTable()) return;
    const double now = data::models::modelBase::now();
    struct Past { const char* id; const char* type; const char* name; double daysAgo; };
    for (const Past p : {Past{"gallerypast1", kType, "Comet", 3}, Past{"gallerypast2", kType, "Nova", 1}, Past{"gallerypast3", "normal", "Pebble", 2}}) {
        // Each record is a deep copy, so the changes below reach neither the sample egg nor the
        // other records.
        Value rec(egg->data.table()->deepCopy());
        rec.set("_id", p.id);
        rec.set("eggtype", p.type);
        rec.set("name", p.name);
        rec.set("status", "hatched");
        rec.set("updated", now - p.daysAgo * 86400);
        // Times are in seconds. For Comet, updated is now - 3 * 86400 = now - 259200, and adopted
        // lies another 5400 before that.
        rec.set("adopted", now - p.daysAgo * 86400 - 5400);
        rec.set("pastNames", platform::arr({"Bean", "Sprout"}));
        rec.set("foodsEaten", tbl({{"fdtangelo", 3}}));
        // The map may not exist yet, so it is made on the first egg and read from the session
        // again for each write.
        if (!app->manager->session()["hatched"].isTable()) app->manager->session().set("hatched", tbl());
        app->manager->session()["hatched"].set(p.id, rec);
    }
}

void scrapbook() {
    auto app = APP();
    if (!app) return;
    tutorialDone();
    hatchedEggs();
    if (auto u = data::models::sessionUser()) u->setStickerState(tbl({{"eggtype", "coral"}}), 2);
    app->gotoView("views.vScrapbook", tbl({{"noCollapse", true}}));
}

// Two badges done: stickemup's rewards handed out (it glows), bookworm's waiting for the wizard.
void badgeBox() {
    auto app = APP();
    if (!app || !app->achievements) return;
    tutorialDone();
    auto& t = *app->achievements;
    for (const char* id : {"stickemup", "bookworm"}) {
        const Value def = addons::addonAchievementTracker::badges()[id];
        if (t.getBadgeState(id).empty()) t.updateProgress(id, def["total"].toNumber(1));
        // A badge whose state is still empty after the progress update is completed directly; one
        // that already has a state is left alone, so the row can be pressed again.
        if (t.getBadgeState(id).empty()) t.badgeCompleted(id);
    }
    // Rewards are collected just from the "completed" state.
    if (t.getBadgeState("stickemup") == "completed") t.collectBadgeRewards("stickemup");
    app->gotoView("views.vBadgeBox", tbl({{"noCollapse", true}}));
}

}  // namespace

void addGalleryRows() {
    vDevGallery::addRow(kPage, "Badge box", badgeBox);
    vDevGallery::addRow(kPage, "Scrapbook", scrapbook);
    vDevGallery::addRow(kPage, "Sticker drop", stickerDrop);
    vDevGallery::addRow(kPage, "Sticker book", stickerBook);
}

}  // namespace game::views::booksGallery
