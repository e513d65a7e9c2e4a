#include "game/galleries/places/booksGallery.h"

#include "game/context.h"
#include "game/addons/addonAchievementTracker.h"
#include "game/comps/actor/addonStickerTracker.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/stattables.h"
#include "game/galleries/galleryStage.h"
#include "game/galleries/vDevGallery.h"
#include "game/comps/hud/dynamicbadge.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"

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
    if (auto t = game::context(); t && t->stickers) t->stickers->unstuck = static_cast<double>(u ? u->numUnstuckStickers() : 0);
}

void stickerDrop() {
    auto app = game::context();
    auto egg = vDevGallery::sampleEgg();
    if (!app || !egg) return;
    tutorialDone();
    forgetStickers();
    app->session.set("egg", Value(egg));
    app->gotoView("views.vGame", tbl({{"noCollapse", true}}));
}

void stickerBook() {
    auto app = game::context();
    auto u = data::models::sessionUser();
    if (!app || !u) return;
    tutorialDone();
    forgetStickers();
    for (const auto& p : data::stats::stattables::lookupPerst()) u->setStickerState(tbl({{"eggtype", kType}, {"personality", p}}), 3);
    u->setStickerState(tbl({{"eggtype", kType}}), 2);
    app->gotoView("views.vStickerbook", tbl({{"eggtype", kType}, {"noCollapse", true}}));
}

// Past eggs in the session's hatched map, copies of the sample egg: two of its type a day apart
// (an hour and a half to hatch, two past names, a favourite food) and one normal egg.
void hatchedEggs() {
    auto app = game::context();
    auto egg = vDevGallery::sampleEgg();
    if (!app || !app->manager || !egg || !egg->data.isTable()) return;
    const Value hatched = app->manager->session()["hatched"];
    if (hatched.isTable() && hatched["gallerypast1"].isTable()) return;
    const double now = data::models::modelBase::now();
    struct Past { const char* id; const char* type; const char* name; double daysAgo; };
    for (const Past p : {Past{"gallerypast1", kType, "Comet", 3}, Past{"gallerypast2", kType, "Nova", 1}, Past{"gallerypast3", "normal", "Pebble", 2}}) {
        Value rec(egg->data.table()->deepCopy());
        rec.set("_id", p.id);
        rec.set("eggtype", p.type);
        rec.set("name", p.name);
        rec.set("status", "hatched");
        rec.set("updated", now - p.daysAgo * 86400);
        rec.set("adopted", now - p.daysAgo * 86400 - 5400);
        rec.set("pastNames", platform::arr({"Bean", "Sprout"}));
        rec.set("foodsEaten", tbl({{"fdtangelo", 3}}));
        if (!app->manager->session()["hatched"].isTable()) app->manager->session().set("hatched", tbl());
        app->manager->session()["hatched"].set(p.id, rec);
    }
}

void scrapbook() {
    auto app = game::context();
    if (!app) return;
    tutorialDone();
    hatchedEggs();
    if (auto u = data::models::sessionUser()) u->setStickerState(tbl({{"eggtype", "coral"}}), 2);
    app->gotoView("views.vScrapbook", tbl({{"noCollapse", true}}));
}

// Two badges done: stickemup's rewards handed out (it glows), bookworm's waiting for the wizard.
void badgeBox() {
    auto app = game::context();
    if (!app || !app->achievements) return;
    tutorialDone();
    auto& t = *app->achievements;
    for (const char* id : {"stickemup", "bookworm"}) {
        const Value def = addons::addonAchievementTracker::badges()[id];
        if (t.getBadgeState(id).empty()) t.updateProgress(id, def["total"].toNumber(1));
        if (t.getBadgeState(id).empty()) t.badgeCompleted(id);
    }
    if (t.getBadgeState("stickemup") == "completed") t.collectBadgeRewards("stickemup");
    app->gotoView("views.vBadgeBox", tbl({{"noCollapse", true}}));
}

// A badge just completed: the ceremony waits in the neighbourhood.
void badgeCeremony() {
    auto app = game::context();
    if (!app || !app->achievements) return;
    tutorialDone();
    auto& t = *app->achievements;
    const Value def = addons::addonAchievementTracker::badges()["stickemup"];
    if (t.getBadgeState("stickemup").empty()) t.updateProgress("stickemup", def["total"].toNumber(7));
    if (t.getBadgeState("stickemup").empty()) t.badgeCompleted("stickemup");
    app->gotoView("views.vNhood", tbl({{"noCollapse", true}}));
}

// The birthday wizard (the player's birthday is today) or the giveaway wizard (the giveaway
// offered) waits in the neighbourhood with his falling presents.
void presentVisit(bool birthday) {
    auto app = game::context();
    auto user = data::models::sessionUser();
    if (!app || !user) return;
    tutorialDone();
    if (birthday) {
        const auto today = platform::localDate(platform::engine().clock.wallSeconds());
        if (!user->data["nestara"].isTable()) user->data.set("nestara", tbl());
        user->data["nestara"].set("birthMonth", today.month);
        user->data["nestara"].set("birthDay", today.day);
        user->data.set("collectedGiftYears", tbl());
    } else if (app->manager) {
        // This year's birthday present counts as collected, so the giveaway comes first.
        user->data.set("collectedGiftYears", platform::arr({platform::localDate(platform::engine().clock.wallSeconds()).year}));
        const Value v = data::models::tuningValue("GIVEAWAY_ID");
        const std::string id = v.isNumber() ? std::to_string(static_cast<long long>(v.toNumber())) : v.toString();
        app->manager->setLSItem("flag" + id, 1);
        app->manager->setLSItem("giveaway" + id, 0);
    }
    user->save(true);
    app->gotoView("views.vNhood", tbl({{"noCollapse", true}}));
}

// The rating wizard (asked for by the title's rating event) waits at the house in the
// neighbourhood; a tap on him opens his page with his bust beside its words.
void ratingVisit() {
    tutorialDone();
    if (auto user = data::models::sessionUser()) user->save(true);
    platform::runtime().dispatchEvent(tbl({{"name", "evtRateUs"}}));
    if (auto app = game::context()) app->gotoView("views.vNhood", tbl({{"noCollapse", true}}));
}

// Four emblems side by side: no progress (greyed), a tenth, half, complete.
void badgeEmblems() {
    auto app = game::context();
    auto g = galleryStage::stage();
    if (!app || !app->achievements || !g) return;
    tutorialDone();
    auto user = data::models::sessionUser();
    if (!user) return;
    if (!user->data["achievements"].isTable()) user->data.set("achievements", tbl());
    struct Shown { const char* id; double fraction; };
    const Shown shown[] = {{"egghead", 0}, {"bookworm", 0.1}, {"collectathon", 0.5}, {"stickemup", 1}};
    for (size_t i = 0; i < 4; ++i) {
        const double total = app->achievements->status(shown[i].id).second;
        // The gallery's own records: each badge at its fraction of its total.
        if (shown[i].fraction > 0 && !user->data["achievements"][shown[i].id].isTable())
            user->data["achievements"].set(shown[i].id, shown[i].fraction >= 1 ? tbl({{"progress", total}, {"state", "completed"}, {"completionDate", 1}})
                                                                                  : tbl({{"progress", total * shown[i].fraction}}));
        auto e = comps::dynamicbadge::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(g))}, {"badge", shown[i].id},
                                                  {"width", 180}, {"allowDesaturation", true}}));
        if (e && e->ui) e->ui->setPosition(AS().content.width * (0.125 + 0.25 * static_cast<double>(i)), AS().content.centerY);
    }
}

}  // namespace

void addGalleryRows() {
    vDevGallery::addRow(kPage, "Badge emblems", badgeEmblems);
    vDevGallery::addRow(kPage, "Badge ceremony", badgeCeremony);
    vDevGallery::addRow(kPage, "Birthday wizard", [] { presentVisit(true); });
    vDevGallery::addRow(kPage, "Giveaway wizard", [] { presentVisit(false); });
    vDevGallery::addRow(kPage, "Rating wizard", ratingVisit);
    vDevGallery::addRow(kPage, "Badge box", badgeBox);
    vDevGallery::addRow(kPage, "Scrapbook", scrapbook);
    vDevGallery::addRow(kPage, "Sticker drop", stickerDrop);
    vDevGallery::addRow(kPage, "Sticker book", stickerBook);
}

}  // namespace game::views::booksGallery
