/*
 * Prepares the signed-in player's online data and then opens one of the online views: the lake,
 * the avatar chooser, the profile or the hub. The rows go through lake() or open(), which both use
 * namedPlayer() when the view needs a player with an online name. State is written to the player
 * or the session before gotoView, so the view finds it when it opens.
 */
#include "game/galleries/places/lakeGallery.h"

#include <string>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonVideoAds.h"
#include "game/data/models/modelBase.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/views/online/nestaraHub.h"
#include "game/galleries/vDevGallery.h"
#include "platform/value/value.h"

namespace game::views::lakeGallery {

using platform::tbl;
using platform::Value;

namespace {

// Returns the session's player with the tutorials done and an online name, or null when there is
// no player data. A name already there is kept; only an empty one becomes "Pipfan".
std::shared_ptr<data::models::modelUser> namedPlayer() {
    auto u = data::models::sessionUser();
    if (!u || !u->data.isTable()) return nullptr;
    for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) u->sess(f, Value("done"));
    Value nestara = u->data["nestara"];
    if (!nestara.isTable()) {
        u->data.set("nestara", data::models::modelUser::defaultNestara());
        // Read again after the defaults are stored, so that the name below is written to the
        // player's own table.
        nestara = u->data["nestara"];
    }
    if (nestara["userName"].toString("").empty()) nestara.set("userName", "Pipfan");
    // A few creatures hatched, so the chooser shows some avatars unlocked.
    Value hatched = u->data.path("encyc.hatchedeggs");
    if (hatched.isTable())
        for (const char* k : {"normalnormal", "normalcute", "galaxydark", "sproutnerdy"}) hatched.set(k, 1);
    u->dirty = true;
    return u;
}

// lastCollected is the time of the last gift, 0 standing for long ago; charms is the total the
// player should end up with, not an amount to add.
void lake(double lastCollected, double charms) {
    auto u = namedPlayer();
    auto app = game::context();
    if (!u || !app) return;
    Value gift = u->data["nestara"]["rainbowGift"];
    if (!gift.isTable()) {
        u->data["nestara"].set("rainbowGift", tbl({}));
        gift = u->data["nestara"]["rainbowGift"];
    }
    // An empty value drops any gift left unclaimed, so an earlier visit does not change what the
    // row shows.
    gift.set("unclaimedGift", Value());
    gift.set("lastCollected", lastCollected);
    // adjustCharms takes a difference: a player with 12 charms and a target of 5 gets -7, one with
    // 2 gets +3.
    u->adjustCharms(tbl({{"charms", charms - u->getCharms()}}));
    u->save(true);
    app->gotoView("views.vRainbowLake", tbl({{"noCollapse", true}}));
}

// With named false the online name is emptied, which undoes what an earlier named row left; a
// player without online data is left alone.
void open(const char* view, bool named) {
    auto app = game::context();
    if (!app) return;
    if (named) namedPlayer();
    else if (auto u = data::models::sessionUser(); u && u->data["nestara"].isTable()) u->data["nestara"].set("userName", "");
    app->gotoView(view, tbl({{"noCollapse", true}}));
}

}  // namespace

void addGalleryRows() {
    vDevGallery::addRow(kPage, "Lake gift waiting", [] { lake(0, 5); });
    vDevGallery::addRow(kPage, "Lake taken today", [] { lake(data::models::modelBase::now(), 5); });
    vDevGallery::addRow(kPage, "Lake short of charms", [] { lake(data::models::modelBase::now(), 0); });
    vDevGallery::addRow(kPage, "Avatar chooser", [] { open("views.vAvatarList", true); });
    vDevGallery::addRow(kPage, "Profile plaque", [] { open("views.vNestaraProfile", true); });
    vDevGallery::addRow(kPage, "Profile, no name", [] { open("views.vNestaraProfile", false); });
    // Where the world script starts.
    vDevGallery::addRow(kPage, "Hub, named player", [] { open("views.vNestaraCentral", true); });
    // The island's stretch with a building in the middle of the screen (the place the spell store
    // remembers), with or without rewarded videos.
    auto hubAt = [](const char* frame, bool videos) {
        auto app = game::context();
        if (!app) return;
        if (app->videoAds) app->videoAds->videoAdsAvailable = videos;
        const Value row = nestaraHub::buildingRow(frame);
        // The start is the offset that brings the building to the middle: with a centre of 480 and
        // a building at x 1500 it is -1020. It must be in the session before the hub opens.
        app->session.set("NestaraCentralStartX", AS().content.centerX - row["x"].toNumber(0));
        open("views.vNestaraCentral", true);
    };
    vDevGallery::addRow(kPage, "Hub: the doctor's corner", [hubAt] { hubAt("btn_doctor", true); });
    vDevGallery::addRow(kPage, "Hub: projector, no videos", [hubAt] { hubAt("btn_projectorscreen_disabled", false); });
}

}  // namespace game::views::lakeGallery
