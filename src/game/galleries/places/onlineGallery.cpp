/*
 * Registers two gallery pages of rows that send one online request each, open a result dialog
 * directly, or run a cloud save flow. Most requests answer into showResult(), which logs the code,
 * ends a visit if one began and opens the dialog for that code. Requests are built when a row is
 * tapped, so myName() reads the player's name at that moment. The cloud rows go through
 * withGalleryCloud(), which swaps in a GalleryCloud and puts the game's own service back once the
 * flow reports its end.
 */
#include "game/galleries/places/onlineGallery.h"

#include <cmath>
#include <functional>
#include <string>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/addons/addonCloudsave.h"
#include "platform/core/engine.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/online/client.h"
#include "game/online/redeemCode.h"
#include "game/online/requests.h"
#include "game/addons/stubMatLibrary.h"
#include "game/galleries/vDevGallery.h"

namespace game::views::onlineGallery {

using platform::arr;
using platform::tbl;
using platform::Value;
namespace nr = data::nestara;

namespace {

// The answer's dialog; a code without one (the shared-egg codes) is only logged.
void showResult(const Value& r) {
    // An answer without a result code counts as an invalid initialization, so the dialog still
    // gets a defined code.
    const int code = static_cast<int>(r["resultcode"].toNumber(nr::kResultInvalidInitialization));
    Log::info("gallery: {} answered {}", r["request"].toString("unknown"), code);
    // A visit row shows that the visit started; the gallery stays at home.
    if (auto app = game::context(); app && app->manager && app->manager->isVisiting()) app->manager->leaveVisitMode();
    // Opened last, after any visit has been left, so the dialog is asked for from home.
    online::openNestaraResultDialog(code);
}

// A cloud service for the gallery's cloud rows: signed in at once, an account holding two saves
// (or refusing the sign-in); uploads start and end at once, downloads bring nothing.
struct GalleryCloud final : util::matLibrary {
    // signInAnswer is the status that a sign-in attempt ends with. Setting it to an error code
    // makes every attempt fail in that way, while the status still starts as signed out.
    int status = kStatusSignedOut, signInAnswer = kStatusSignedIn;
    int cloudsaveGetStatus() const override { return status; }
    // Takes effect within the call, so a caller reading the status straight afterwards already
    // sees the outcome.
    void cloudsaveSignIn() override { status = signInAnswer; }
    void cloudsaveSignOut() override { status = kStatusSignedOut; }
    // The list asks for a sign-in first, as the phones' services do.
    Value cloudsaveGetSaveList(const Value&) override {
        // The first request from a signed-out state returns nil and only changes the status, and
        // the next one returns the two saves if the sign-in was accepted. When signInAnswer is an
        // error, the status never becomes signed in and each request returns nil.
        if (status == kStatusSignedIn) return samples();
        status = signInAnswer;
        return {};
    }
    // Reports success purely from the sign-in status. The data passed in is not looked at or kept.
    bool cloudsaveUploadData(const Value&) override { return status == kStatusSignedIn; }
    bool cloudsaveDownloadData(const Value&) override { return status == kStatusSignedIn; }
    // Two saves of different age, dated relative to the wall clock so they look recent on each
    // run. At 1000000.5 the first is stamped 740800, three days back, and the second 996400, one
    // hour back.
    static Value samples() {
        const double now = platform::engine().clock.wallSeconds();
        return arr({tbl({{"name", "savegame_001"}, {"description", "Pip's tablet"}, {"modified", std::floor(now - 3 * 86400)}}),
                    tbl({{"name", "savegame_002"}, {"description", "Marigold"}, {"modified", std::floor(now - 3600)}})});
    }
};

// Runs a cloud row on the gallery's service; the game's own comes back when the row ends.
void withGalleryCloud(int signInAnswer, const std::function<void(addons::addonCloudsave&, std::function<void(bool)>)>& row) {
    auto app = game::context();
    if (!app || !app->cloudsave) return;
    auto lib = std::make_shared<GalleryCloud>();
    lib->signInAnswer = signInAnswer;
    // Must be read before the next line overwrites it, as the callback restores exactly this
    // service.
    auto kept = app->cloudsave->library;
    app->cloudsave->library = lib;
    // Empties the stored item before the flow starts, so that a value left by an earlier run
    // cannot change what the row shows.
    app->manager->setLSItem("cloudsave", Value());
    // Held weakly because the flow may finish much later: the callback does not keep the addon
    // alive, and if the addon has gone there is nothing to restore.
    std::weak_ptr<addons::addonCloudsave> cloud = app->cloudsave;
    row(*app->cloudsave, [cloud, kept](bool on) {
        Log::info("gallery: cloud save answered {}", on);
        if (auto c = cloud.lock()) c->library = kept;
    });
}

// Supplies a name for a request without storing it. With no user, or an empty name, the request
// goes out as Gallerist, while the player's data stays as it was. Use named() where the stored
// name itself must exist.
std::string myName() {
    auto u = data::models::sessionUser();
    const std::string name = u ? u->data["nestara"]["userName"].toString("") : "";
    return name.empty() ? std::string("Gallerist") : name;
}

// The player needs an online name for the shared-egg rows.
void named() {
    auto u = data::models::sessionUser();
    if (!u) return;
    // The name can only be set inside a table, so one is created first when the player has none.
    if (!u->data["nestara"].isTable()) u->data.set("nestara", tbl());
    if (u->data["nestara"]["userName"].toString("").empty()) u->data["nestara"].set("userName", "Gallerist");
}

// Returns the first egg that is not null in the manager's own order, so which egg it is should not
// be relied on. The result is nullptr when there is no manager or no egg.
std::shared_ptr<data::models::modelEgg> anyEgg() {
    auto app = game::context();
    if (!app || !app->manager) return nullptr;
    for (const auto& [id, e] : app->manager->eggs)
        if (e) return e;
    return nullptr;
}

// Pairs a row's label with the request it sends, so that a new request needs one more array entry
// and no further addRow() call.
struct RequestRow {
    const char* name;
    std::function<void()> send;
};

// Defined at namespace scope so the row lambdas can use it without capturing anything.
const online::ResultFn kShow = showResult;

}  // namespace

void addGalleryRows() {
    // This array ends with the function while the rows live on, so addRow() has to keep its own
    // copy of each send function. The labels are string literals and outlast both.
    const RequestRow profile[] = {
        {"register", [] {
             // The online name also goes into the E field, so a player without a name registers as
             // Gallerist in both. The password is read from the online settings when the row is
             // tapped.
             online::socialActionRegister(tbl({{"E", myName()}, {"UN", myName()}, {"AI", 1}, {"HT", 1}, {"P", util::onlineSettings().password},
                                               {"BDM", 5}, {"BDD", 12}, {"ME", 0}}),
                                          kShow);
         }},
        {"configure", [] { online::socialActionConfigure(tbl({{"UN", myName()}, {"AI", 2}}), kShow); }},
        {"share", [] { online::socialActionShare(tbl({{"UN", myName()}, {"AI", 1}, {"HT", 1}, {"FL", arr({})}}), kShow); }},
        {"redeemcode", [] { online::socialActionRedeemCode(tbl({{"CIC", "coinpurse"}}), kShow); }},
        {"syncreferralcode", [] { online::socialActionSyncReferralCode(tbl({{"RC", "GAL123"}, {"UN", myName()}}), kShow); }},
        {"usereferralcode", [] { online::socialActionUseReferralCode(tbl({{"RC", "FRIEND1"}, {"RCC", "GAL123"}}), kShow); }},
        {"changepublicsettings", [] { online::socialActionChangePublicSettings(tbl({{"UN", myName()}, {"SEF", 0}, {"MIF", 0}}), kShow); }},
        {"checkgiveaway", [] { online::socialActionCheckGiveaway(kShow); }},
        {"getcontentversion", [] { online::socialActionGetContentVersion(kShow); }},
        {"permissions", [] { online::socialActionCheckNestaraPermission(tbl({{"UN", myName()}}), kShow); }},
        {"visit", [] { online::socialActionVisit(tbl({{"UN", "Juniper"}}), kShow); }},
        {"finduser", [] { online::socialActionFindUser(tbl({{"UN", "kai"}}), kShow); }},
        {"toplists", [] { online::socialActionGetTopLists(kShow); }},
        {"topuser", [] { online::socialActionGetTopUser(tbl({{"UN", "Marigold"}}), kShow); }},
        {"topegg", [] { online::socialActionGetTopEgg(tbl({{"UN", "Marigold"}, {"EID", "DEM01"}}), kShow); }},
        {"randomegg", [] { online::socialActionGetRandomEgg(tbl({{"RID", 7}}), kShow); }},
        {"heartegg", [] { online::socialActionHeartEgg(tbl({{"UN", "Marigold"}, {"B", 2}}), kShow); }},
        {"trickortreat", [] { online::socialActionTrickOrTreat(tbl({{"UN", "Marigold"}}), kShow); }},
        {"invite", [] {
             // INVITED is a list even for a single guest. The guest list row further down passes
             // the same one.
             online::socialActionInvite(tbl({{"UN", myName()}, {"INVITED", arr({"Marigold"})}, {"EXPIRY", 86400}, {"D", 1}}), kShow);
         }},
        {"updateguests", [] { online::socialActionUpdateGuestList(tbl({{"UN", myName()}, {"INVITED", arr({"Marigold"})}}), kShow); }},
        {"getfeed", [] { online::socialActionGetFeed(tbl({{"UN", myName()}, {"UL", arr({"Marigold", "Juniper"})}}), kShow); }},
        {"pushfeed", [] { online::socialActionPushFeed(tbl({{"UN", myName()}, {"AL", arr({tbl({{"ACT", "adopted"}, {"TS", 1}})})}}), kShow); }},
        {"getphils", [] { online::socialActionGetPhils(tbl(), kShow); }},
        {"getnews", [] { online::socialActionGetNews(tbl(), kShow); }},
        {"getpandemicinfo", [] { online::socialActionGetPandemicInfo(tbl(), kShow); }},
        {"sendevent", [] { online::socialActionSendValentine("Marigold", "standard", "fdwater", kShow); }},
        {"queryevents", [] { online::socialActionGetSpellList(myName(), kShow); }},
        {"countevents", [] { online::socialActionGetValentinesCount(myName(), "standard", kShow); }},
        {"removeevents", [] {
             // Takes a list of records, so the single event to remove is still wrapped in an
             // array.
             online::socialActionRemoveEvents(arr({tbl({{"RU", myName()}, {"SU", "Marigold"}, {"TS", 1}, {"EID", "SP"}})}), kShow);
         }},
    };
    for (const RequestRow& r : profile) vDevGallery::addRow(kPage, r.name, r.send);
    vDevGallery::addRow(kPage, "-5 newer server", [] {
        // This row sends a shared-egg request, so a stored name is put in place first.
        named();
        // One above the client's own version is the smallest step that makes the server count as
        // newer. If the client were at 4, the stored server version would be 5.
        if (auto u = data::models::sessionUser()) u->data["nestara"].set("serverVersion", nr::kNestaraClientVersion + 1);
        online::socialActionUpdateMultiplayerEgg(tbl({{"UN", myName()}, {"CEID", 1}}), [](const Value& r) {
            // The answer comes frames after the row's tap, whose write it missed: the user marks itself.
            if (auto u = data::models::sessionUser()) {
                // Goes back to the client's version, not to whatever was stored before the tap. It
                // happens before the dialog opens, so nothing after this point still sees the
                // raised number.
                u->data["nestara"].set("serverVersion", nr::kNestaraClientVersion);
                u->dirty = true;
            }
            showResult(r);
        });
    });
    // Sends no request: the dialog is opened directly with the code, so this row works without any
    // answer from a server.
    vDevGallery::addRow(kPage, "-10 content update", [] { online::openNestaraResultDialog(nr::kResultContentUpdateRequired); });
    // Both fields hold the same code, which is what makes it the player's own. The ordinary
    // referral row sends FRIEND1 against GAL123 instead.
    vDevGallery::addRow(kPage, "-806 own code", [] { online::socialActionUseReferralCode(tbl({{"RC", "GAL123"}, {"RCC", "GAL123"}}), kShow); });

    // Wherever these rows name an egg by CEID it is number 88, and all but the list row give
    // Marigold as UN beside it, so they address the same shared egg. Change the pair in one row
    // and it no longer matches the others.
    const RequestRow shared[] = {
        {"create mp egg", [] {
             named();
             // A player without eggs gets no request and so no dialog either.
             if (auto e = anyEgg()) online::socialActionCreateMultiplayerEgg(*e, tbl({{"ownerList", arr({"Marigold"})}, {"INVID", 1}, {"INVITEE", "Marigold"}}), kShow);
         }},
        {"accept mp invite", [] { online::socialActionAcceptMultiplayerInvite(tbl({{"UN", "Marigold"}, {"CEID", 88}, {"localUser", myName()}, {"accept", true}}), kShow); }},
        {"update mp egg", [] { online::socialActionUpdateMultiplayerEgg(tbl({{"UN", "Marigold"}, {"CEID", 88}}), kShow); }},
        {"transfer egg control", [] { online::socialActionTransferMultiplayerControl(tbl({{"UN", "Marigold"}, {"CEID", 88}, {"giveToUser", myName()}}), kShow); }},
        {"delete mp egg", [] { online::socialActionDeleteMultiplayerEgg(tbl({{"UN", "Marigold"}, {"CEID", 88}}), kShow); }},
        {"mp egg list", [] {
             named();
             // Here the name and egg number carry the suffix _1, unlike the plain UN and CEID of
             // the other rows.
             online::socialActionGetMultiplayerEggList(tbl({{"UN_1", "Marigold"}, {"CEID_1", 88}}), kShow);
         }},
        {"mp invites", [] { online::socialActionGetMultiplayerInvites(tbl({{"UN", myName()}}), kShow); }},
        {"count mp invites", [] { online::socialActionCheckNumMultiplayerInvites(tbl({{"username", "Marigold"}}), kShow); }},
        {"mp permissions", [] { online::socialActionCheckMultiplayerInvitePermissions(tbl({{"localUser", myName()}, {"targetUser", "Marigold"}}), kShow); }},
        {"request mp lock", [] { online::socialActionRequestMultiplayerLock(tbl({{"UN", "Marigold"}, {"CEID", 88}, {"localUser", myName()}}), kShow); }},
        {"check mp lock", [] { online::socialActionCheckMultiplayerLock(tbl({{"UN", "Marigold"}, {"CEID", 88}}), kShow); }},
        {"release mp lock", [] { online::socialActionReleaseMultiplayerLock(tbl({{"UN", "Marigold"}, {"CEID", 88}}), kShow); }},
        {"lock time stamp", [] {
             online::socialActionUpdateLockTimeStamp(tbl({{"UN", "Marigold"}, {"CEID", 88}, {"localUser", myName()}, {"timestamp", 1}}), kShow);
         }},
    };
    for (const RequestRow& r : shared) vDevGallery::addRow(kPage2, r.name, r.send);

    // The stub's product word through the code entry's own answer: an egg type and the tickets
    // (owned already on a second run: -505 for the egg, the tickets again).
    vDevGallery::addRow(kPage2, "redeem: eggcrate", [] {
        // Hands the answer to the code entry's own callback in place of showResult(), so the
        // gallery neither logs the code nor opens its own dialog.
        online::socialActionRedeemCode(tbl({{"CIC", "eggcrate"}}), [](const Value& r) { online::redeem::redeemCodeCallback(r); });
    });

    // The settings switch and the existing-save prompt on an account that holds saves: the save
    // chooser; a sign-in the service refuses: the platform's error popup.
    vDevGallery::addRow(kPage2, "cloud: choose a save", [] {
        // The sign-in is accepted, so the flow can reach the two sample saves. Passing done along
        // is what brings the game's own service back afterwards.
        withGalleryCloud(util::matLibrary::kStatusSignedIn, [](addons::addonCloudsave& c, std::function<void(bool)> done) {
            c.toggleSettings(true, done, false);
        });
    });
    vDevGallery::addRow(kPage2, "cloud: saves found", [] {
        // Same account as the row above, but entered through the prompt for existing saves and not
        // through the settings switch.
        withGalleryCloud(util::matLibrary::kStatusSignedIn, [](addons::addonCloudsave& c, std::function<void(bool)> done) {
            c.promptIfExistingSaves(done);
        });
    });
    vDevGallery::addRow(kPage2, "cloud: sign-in fails", [] {
        // The failure code becomes the service's status on the first sign-in attempt. Uploads and
        // downloads are then refused and the save list stays nil, so the flow can only end in the
        // error.
        withGalleryCloud(addons::addonCloudsave::kErrorNetworkFailure, [](addons::addonCloudsave& c, std::function<void(bool)> done) {
            c.toggleSettings(true, done, false);
        });
    });
}

}  // namespace game::views::onlineGallery
