/*
 * Registers rows that bring up small dialogs with made-up options, so each can be seen without
 * playing up to it. Where a table of options is not enough, a helper first prepares badges, a
 * package file, a graded egg, a critter or a mailbox. Some of this is written into live data, such
 * as the session user's achievements, the app session and the pending gifts, and the gift and
 * mailbox rows share one static mailbox. What one row leaves behind can therefore be met by the
 * next.
 */
#include "game/galleries/pieces/smallDialogGallery.h"

#include <memory>

#include "framework/Lumarind/lmLog.h"
#include "game/addons/addonDialog.h"
#include "game/comps/hud/ButtonMailbox.h"
#include "game/comps/actor/adoptionactor.h"
#include "game/comps/actor/critter.h"
#include "game/comps/dialogs/dialogReportCard.h"
#include "game/data/critters/critterData.h"
#include "game/data/models/modelEgg.h"
#include "game/comps/dialogs/dialogReward.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "platform/core/modules.h"
#include "game/util/l10n.h"
#include "game/galleries/vDevGallery.h"
#include "platform/archive/archive.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"

namespace game::views::smallDialogGallery {

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

// Drops what openDialog() returns; the minigame end row needs the dialog itself and calls
// openDialog() directly.
void open(const char* module, Value options) { addons::addonDialog::openDialog(Value(module), options); }

// Two sample badges (one complete) when no badge table is loaded yet.
void sampleBadges() {
    // The tracker's unlock badges may stand in the table already: the samples go beside them.
    Value loaded = platform::modules().loaded("AchievementData");
    // Finding the first sample means that an earlier press has added both, so they are not built
    // twice.
    if (loaded["badges"]["galleryCarer"].isTable()) return;
    // Both badges report 3 and 7, which fits the seven feedings in the first one's text.
    auto status = platform::fn([](const platform::Args&) -> Value { return arr({3, 7}); });
    Value rewards = arr({tbl({{"item", "coins"}, {"quantity", 50}}), tbl({{"item", "charms"}, {"quantity", 2}})});
    Value badges = tbl({{"galleryCarer", tbl({{"type", "badge"},
                                              {"title", "Caring Heart"},
                                              {"incomplete", "Feed your eggs seven times."},
                                              {"complete", "You fed your eggs seven times."},
                                              {"icon", "art/global_assets/icon/icon_heart.png"},
                                              {"rewards", rewards},
                                              {"statusCallback", status}})},
                        {"galleryStar", tbl({{"type", "badge"},
                                             {"title", "Bright Star"},
                                             {"incomplete", "Hatch a shiny egg."},
                                             {"complete", "You hatched a shiny egg!"},
                                             {"rewards", rewards},
                                             {"statusCallback", status}})}});
    // A loaded badge table is extended in place, since replacing it would lose the badges already
    // there. A new module table is set only when there is none.
    if (loaded["badges"].isTable()) {
        loaded["badges"].set("galleryCarer", badges["galleryCarer"]);
        loaded["badges"].set("galleryStar", badges["galleryStar"]);
    } else {
        platform::modules().setLoaded("AchievementData", tbl({{"badges", badges}}));
    }
    // Completion is recorded with the user and not in the badge: galleryStar gets an entry here
    // and galleryCarer none, which makes the difference between the two badge rows.
    if (auto user = data::models::sessionUser())
        user->data["achievements"].set("galleryStar", tbl({{"completionDate", 1767225600}, {"state", "completed"}}));
}

// A small package already in the caches folder, its file not yet extracted.
void preparePackage() {
    // The text file is written to the temporary folder and packed from there. A copy of it in the
    // caches folder, as an earlier extraction would leave, is removed, so the dialog does not find
    // the work already done.
    std::string file = platform::pathFor("gallery_readme.txt", platform::Folder::Temporary);
    std::string zip = platform::pathFor("gallery_pack.zip", platform::Folder::Caches);
    platform::removeFile(platform::pathFor("gallery_readme.txt", platform::Folder::Caches));
    // An empty path or a failed write ends the preparation quietly, and a failed compression is
    // only logged; the row opens its dialog in either case.
    if (file.empty() || zip.empty() || !platform::writeFile(file, "Hello from the gallery's package.\n")) return;
    auto r = platform::archive::compress(zip, {file});
    if (r.isError) Log::warn("smallDialogGallery: no sample package: {}", r.error);
}

// Builds the event in the form receiveEvent() is given it: SU holds the sender, EP2 the item's id
// and TS the time in seconds. The house in RU and EP1 is "standard", the same one sampleMailbox()
// is created for.
Value giftEvent(const char* sender, const char* item, double ts) {
    return tbl({{"EID", "VG"}, {"RU", "VG#standard#me"}, {"SU", sender}, {"TS", ts}, {"EP1", "standard"}, {"EP2", item}});
}

// Gives the one mailbox shared by the rows, creating it on first use and again once it has been
// destroyed. Callers ask for it each time they need it, so they do not end up with a destroyed
// one. It is created invisible, since the rows use it without its button.
std::shared_ptr<comps::ButtonMailbox>& sampleMailbox() {
    static std::shared_ptr<comps::ButtonMailbox> box;
    if (!box || box->destroyed()) box = comps::ButtonMailbox::create(tbl({{"housename", "standard"}, {"visible", false}}));
    return box;
}


// The sample egg with grades to show (a shared egg seen by its second owner when `shared`).
std::shared_ptr<data::models::modelEgg> gradedEgg(bool shared) {
    auto egg = vDevGallery::sampleEgg();
    if (!egg) return nullptr;
    // Each list adds up to the 4 checkpoints: 3 + 1 + 0 here, and 0 + 1 + 3 for food.
    Value l = arr({3, 1, 0});
    auto grades = [&](double tantrums) {
        return tbl({{"checkpoints", 4}, {"mood", l}, {"energy", l}, {"food", arr({0, 1, 3})}, {"clean", l},
                    {"sick", 1}, {"tantrum", tantrums}, {"feral", 0}, {"death", 0}});
    };
    // Set for both kinds of egg, like the owners and grades below, so the card does not depend on
    // what the egg held before.
    egg->data.set("isMultiplayer", shared);
    if (shared) {
        // The session user takes the name "Me" to match the second owner. The two sets of grades
        // differ in the tantrum count alone, 1 and 2, which shows whose set is drawn.
        if (auto user = data::models::sessionUser()) user->data["nestara"].set("userName", "Me");
        egg->data.set("MultiplayerCreator", "Rosa");
        egg->data.set("owners", arr({"Rosa", "Me"}));
        egg->data.set("grades", arr({grades(1), grades(2)}));
    } else {
        egg->data.set("owners", arr({}));
        egg->data.set("grades", arr({grades(2)}));
    }
    return egg;
}

// A creature of the backyard drawn at full size, not shown by itself.
std::shared_ptr<comps::critter> sampleCritter(const char* name) {
    // Without a name the key is left out of the record altogether, which is what the unnamed
    // release row needs. The callers test the result for null before they open a dialog.
    Value record = tbl({{"id", "normalcute"}, {"yard", 1}, {"slot", 1}, {"ts", 1767225600}});
    if (name) record.set("name", name);
    return data::critters::getCritter(record, true, tbl({{"visible", false}}));
}

// The upcast lets an actor or a critter travel in an options table as a plain object.
Value asObject(const std::shared_ptr<platform::Object>& o) { return Value(o); }

}  // namespace

void addGalleryRows() {
    vDevGallery::addRow(kPage, "device select", [] {
        open("dialogDeviceSelect",
             tbl({{"saves", arr({tbl({{"description", "Kim's tablet"}, {"modified", 1767225600}}),
                                 tbl({{"description", "Old phone"}, {"modified", 1735689600}})})}}));
    });
    vDevGallery::addRow(kPage, "accounts", [] {
        Value users = arr({});
        const char* names[] = {"Rosa", "Milo", "Ada", "Juniper", "Kai", "Pip", "Wren"};
        // Lists count from 1, so name 0 goes to place 1.
        for (int i = 0; i < 7; ++i) users.set(i + 1, tbl({{"UN", names[i]}}));
        open("dialogAddUserAccounts", tbl({{"userNames", users}, {"text", L("galleryAccountsBody")},
                                           {"buttons", arr({"cancel", "ok"})}}));
    });
    vDevGallery::addRow(kPage, "redeem code", [] { open("dialogRedeemCode", tbl({{"useCode", "EGG-2026"}})); });
    vDevGallery::addRow(kPage, "redeem shared code", [] { open("dialogRedeemMultiplayerCode", tbl({})); });
    vDevGallery::addRow(kPage, "download (there)", [] {
        preparePackage();
        open("dialogAssetDownloader", tbl({{"packageName", "gallery_pack.zip"}}));
    });
    // Nothing here prepares a package of this name, unlike in the row above.
    vDevGallery::addRow(kPage, "download (fails)", [] {
        open("dialogAssetDownloader", tbl({{"packageName", "no_such_pack.zip"}}));
    });
    vDevGallery::addRow(kPage, "select gift", [] {
        // The options name no recipient; the visited player's name is put in the app session,
        // before the dialog opens.
        data::models::appSession().set("visitUN", "Rosa");
        open("dialogSelectGift", tbl({{"housename", "standard"},
                                      {"gifts", data::models::tuningValue("VALENTINE_GIFT_LIST")},
                                      {"mailbox", Value(std::static_pointer_cast<platform::Object>(sampleMailbox()))}}));
    });
    vDevGallery::addRow(kPage, "valentine", [] {
        open("dialogValentine", tbl({{"title", util::format(L("VALENTINE_GIFT_TITLE"), {Value("Pip")})}}));
    });
    vDevGallery::addRow(kPage, "mailbox empty", [] {
        // Both mailbox rows work on the house "standard", so gifts left by the other row would
        // still be pending; the list is emptied in place before the click.
        Value pending = comps::ButtonMailbox::pendingGifts("standard");
        pending.table()->clear();
        sampleMailbox()->onMailboxClick();
    });
    vDevGallery::addRow(kPage, "mailbox gifts", [] {
        auto& box = sampleMailbox();
        const double now = platform::engine().clock.wallSeconds();
        // Both gifts are delivered before the click, so the board opens with them on it.
        box->receiveEvent(giftEvent("Rosa", "fdcupcake", now));
        box->receiveEvent(giftEvent("Milo", "fdgrapes", now));
        box->onMailboxClick();
        // One more arrives while the board is open.
        platform::engine().timers.performWithDelay(600, [](const Value&) {
            // The mailbox may have been destroyed within the 600 ms, so it is asked for again
            // here, and the gift gets the time of its own arrival.
            sampleMailbox()->receiveEvent(giftEvent("Ada", "fdstarfruit", platform::engine().clock.wallSeconds()));
        });
    });
    vDevGallery::addRow(kPage, "invitations", [] {
        // The three offers have the same sender and owner and differ in id, name and egg type.
        auto offer = [](const char* ceid, const char* name, const char* type) {
            return tbl({{"UN", "rosa"},
                        {"CEID", ceid},
                        {"currentuser", "rosa"},
                        {"MultiEggFeed", arr({})},
                        {"MultiEggData", tbl({{"name", name},
                                              {"eggtype", type},
                                              {"owners", arr({"rosa"})},
                                              {"status", "idle"},
                                              {"lastMultiplayerTransfer", 1767225600}})}});
        };
        // Three eggs are offered against two owned baskets, so there is one egg more than there
        // are places.
        open("dialogAcceptMultiplayer",
             tbl({{"eggList", arr({offer("g1", "Comet", "galaxy"), offer("g2", "Bubbles", "coral"),
                                   offer("g3", "Odd", "fire")})},
                  {"baskets", arr({tbl({{"owns", true}, {"index", 4}}), tbl({{"owns", true}, {"index", 5}})})}}));
    });
    vDevGallery::addRow(kPage, "parent e-mail", [] { open("dialogParentEmail", tbl({{"username", "pipfan"}})); });
    vDevGallery::addRow(kPage, "badge card", [] {
        // The dialog is told only the badge's key, so the badge has to be in the table before it
        // opens.
        sampleBadges();
        open("dialogBadgeInfo", tbl({{"badge", "galleryCarer"}}));
    });
    vDevGallery::addRow(kPage, "badge complete", [] {
        sampleBadges();
        open("dialogBadgeInfo", tbl({{"badge", "galleryStar"}}));
    });
    // The tier is what sets this row apart from the next, which opens the same dialog with an
    // empty table.
    vDevGallery::addRow(kPage, "reward locked", [] {
        open("dialogReward",
             tbl({{"tier", tbl({{"invites", 3}, {"coins", 1000}, {"reward", "zariri.egg.cloud"}, {"altCoins", 1500}})}}));
    });
    vDevGallery::addRow(kPage, "reward unlocked", [] { open("dialogReward", tbl({})); });
    vDevGallery::addRow(kPage, "minigame end", [] {
        auto o = addons::addonDialog::openDialog(Value("dialogMinigameEnd"), tbl({{"coinAmount", 1200}}));
        // This row goes on to drive the dialog, so it needs the concrete type. The cast gives null
        // if no such dialog was opened, and the row then stops.
        auto d = std::dynamic_pointer_cast<comps::dialogMinigameEnd>(o.dialog);
        if (!d) return;
        auto won = d->createTextField("art/global_assets/icon/icon_coin.png");
        auto purse = d->createTextField("art/menus/bbank.png", "", 0.65);
        // Both fields are centred across, at 35 and 60 percent of the height: a dialog 400 high
        // with its top at 100 has them at y = 240 and 340.
        won->ui->setPosition(d->left + 0.5 * d->dw, d->top + 0.35 * d->dh);
        purse->ui->setPosition(d->left + 0.5 * d->dw, d->top + 0.6 * d->dh);
        // Repeats the coinAmount given above, so the two numbers have to be changed together.
        d->setGrpText(*won, 1200);
        d->startWithDelay(300, won, purse);
    });
    vDevGallery::addRow(kPage, "report card", [] {
        if (auto egg = gradedEgg(false)) open("dialogReportCard", tbl({{"egg", Value(egg)}}));
    });
    vDevGallery::addRow(kPage, "shared report card", [] {
        if (auto egg = gradedEgg(true)) open("dialogReportCard", tbl({{"egg", Value(egg)}}));
    });
    vDevGallery::addRow(kPage, "egg select", [] {
        if (auto egg = vDevGallery::sampleEgg())
            open("dialogEggSelect", tbl({{"egg", Value(egg)}, {"title", L("galleryEggSelectTitle")}}));
    });
    vDevGallery::addRow(kPage, "adopt view", [] {
        // The opener places the egg; the dialog adds its own offset (330, -80).
        auto actor = comps::adoptionactor::create(tbl({{"eggtype", "galaxy"}, {"x", 390}, {"y", 380}}));
        // With the dialog's offset the actor ends up at 390 + 330 = 720 and 380 - 80 = 300, so
        // these numbers have to allow for it.
        actor->ui->setPosition(390, 380);
        actor->ui->setScale(0.5, 0.5);
        open("dialogAdoptView", tbl({{"egg", asObject(actor)}, {"cost", 1500}}));
    });
    vDevGallery::addRow(kPage, "release card", [] {
        if (auto c = sampleCritter("Biscuit")) open("dialogCritterRelease", tbl({{"critter", asObject(c)}}));
    });
    vDevGallery::addRow(kPage, "release final", [] {
        if (auto c = sampleCritter("Biscuit")) open("dialogCritterReleasing", tbl({{"critter", asObject(c)}}));
    });
    vDevGallery::addRow(kPage, "release unnamed", [] {
        if (auto c = sampleCritter(nullptr)) open("dialogCritterReleasing", tbl({{"critter", asObject(c)}}));
    });
}

}  // namespace game::views::smallDialogGallery
