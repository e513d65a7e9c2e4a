/*
 * Sets up scenes that need a particular creature, egg or message, then opens the backyard, the
 * nursery, the hub or a code entry dialog. The backyard rows change the player's data first and
 * pass control to the view last. The dialog rows take their mail from message(), which reuses what
 * the mailbox holds and generates a message only when the kind is missing. Most rows act on the
 * session's player and stop early without one.
 */
#include "game/galleries/places/leftoversGallery.h"

#include "game/context.h"
#include "game/comps/loads/cloudLoad.h"
#include "game/comps/actor/critter.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/online/codeEntries.h"
#include "game/galleries/vDevGallery.h"

namespace game::views::leftoversGallery {

using platform::tbl;
using platform::Value;

namespace {

constexpr const char* kPage = "Leftovers";

// The mailbox message of a kind, made when the mailbox has none.
Value message(const char* type) {
    auto u = data::models::sessionUser();
    if (!u) return {};
    // Searches the mailbox from index 1, as these tables count, and gives an empty value when no
    // message has the type. It reads the list afresh each time, so it can run again after a
    // message is generated.
    auto find = [&]() -> Value {
        Value list = u->data["messages"];
        for (size_t i = 1; i <= list.length(); ++i)
            if (list[static_cast<int>(i)]["type"].toString() == type) return list[static_cast<int>(i)];
        return {};
    };
    Value m = find();
    if (m.isTable()) return m;
    const std::string t = type;
    // Any type other than the two tested gets the golden egg mail, so a new kind needs its own
    // branch here.
    if (t == "transfer") u->generateTransferMail();
    else if (t == "referral intro") u->generateReferralIntroMail();
    else u->generateGoldenEggReferralMail();
    // The generators' results are not used; the message is looked up by its type, and the caller
    // gets an empty value if none was added.
    return find();
}

// A player past the tutorials with one creature, Pip, in yard 1 slot 2, away on a gift task for
// another 1 h 5 m, holding the charms given; then the backyard.
void backyardWithCreatureAway(double charms) {
    auto u = data::models::sessionUser();
    auto app = game::context();
    if (!u || !app) return;
    u->sess("tutAll", "done");
    data::models::appSession().set("intutorial", false);
    auto find = [&u]() -> Value {
        Value list = u->getBackyard(Value(1))["critters"];
        for (size_t i = 1; i <= list.length(); ++i)
            if (list[static_cast<int>(i)]["egg_id"].toString() == "leftoversPip") return list[static_cast<int>(i)];
        return {};
    };
    // The egg id marks this row's creature, so pressing the row again reuses Pip instead of adding
    // a second one.
    if (!find().isTable()) {
        Value rec = data::models::modelHouse::makeCritterData(
            tbl({{"id", "normalcute"}, {"yard", 1}, {"slot", 2}, {"egg_id", "leftoversPip"}, {"name", "Pip"}}));
        rec.set("rewarded", true);
        u->addCritter(rec);
    }
    // Looked up again so that the task is written to the record in the yard, whether it was just
    // added or was there before.
    Value found = find();
    if (!found.isTable()) return;
    found.set("onTask", true);
    // The end of the task as a wall clock time: 3900 seconds is 3600 + 300, the 1 h 5 m. Each
    // press starts the wait over.
    found.set("timestamp", comps::critter::wallNow() + 3900);
    // The difference to the wanted total: for a target of 3, a player holding 10 gets -7.
    u->adjustCharms(tbl({{"charms", charms - u->getCharms()}}));
    u->save(true);
    app->gotoView("views.vBackyard", tbl({{"noCollapse", true}}));
}

// An egg of the house hatched into the backyard: the new creature with its spinner.
void backyardWithNewCreature() {
    auto app = game::context();
    auto u = data::models::sessionUser();
    auto house = data::models::sessionHouse();
    if (!app || !app->manager || !u || !house) return;
    u->sess("tutAll", "done");
    data::models::appSession().set("intutorial", false);
    std::shared_ptr<data::models::modelEgg> made;
    // The callback fills a local by reference and the result is tested right after the call, so
    // this relies on createEgg calling back before it returns.
    app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", 3}, {"name", "Bud"}, {"eggtype", "sprout"}}),
                            [&](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) {
                                made = std::dynamic_pointer_cast<data::models::modelEgg>(e);
                            });
    // The new egg travels in the view's parameters, unlike Pip, who is found in the yard's saved
    // data.
    if (made) app->gotoView("views.vBackyard", tbl({{"noCollapse", true}, {"egg", Value(made)}}));
}

}  // namespace

void addGalleryRows() {
    vDevGallery::addRow(kPage, "Creature away (3 charms)", [] { backyardWithCreatureAway(3); });
    vDevGallery::addRow(kPage, "Creature away (no charms)", [] { backyardWithCreatureAway(0); });
    vDevGallery::addRow(kPage, "New creature in the backyard", [] { backyardWithNewCreature(); });
    vDevGallery::addRow(kPage, "Nursery with mail", [] {
        auto u = data::models::sessionUser();
        auto app = game::context();
        if (!u || !app) return;
        for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) u->sess(f, Value("done"));
        u->unlockBasket(1);
        u->generateTransferMail();
        app->gotoView("views.vNursery", tbl({{"noCollapse", true}}));
    });
    // The gate's trip to the online world's hub, with its cloud wipe.
    vDevGallery::addRow(kPage, "Cloud wipe to the hub", [] {
        // The view change is handed to the wipe as a callback, so the wipe decides when the hub
        // opens.
        comps::cloudLoad::show([] {
            if (auto a = game::context()) a->gotoView("views.vNestaraCentral", tbl({{"noCollapse", true}}));
        });
    });
    vDevGallery::addRow(kPage, "Transfer id entry", [] { online::codeEntries::openTransferIDDialog(message("transfer")); });
    vDevGallery::addRow(kPage, "Transfer id entry (failed)",
                        [] { online::codeEntries::openTransferIDDialog(message("transfer"), true); });
    vDevGallery::addRow(kPage, "Friend code entry", [] { online::codeEntries::openReferralEntryDialog(message("referral intro")); });
    vDevGallery::addRow(kPage, "Golden egg code entry", [] {
        auto u = data::models::sessionUser();
        Value m = message("golden egg referral");
        // This dialog takes the message's place in the mailbox, not the message itself, so the
        // index is looked up; it falls back to 0 when there is no player or no number is found.
        Value index = u ? u->findMessage(tbl({{"message", m}})) : Value();
        online::codeEntries::openGoldenEggCodeEntry(static_cast<int>(index.toNumber(0)));
    });
}

}  // namespace game::views::leftoversGallery
