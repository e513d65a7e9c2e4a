/*
 * Registers rows that show the backyard, a creature's card and the homeland panel for a player
 * with enough creatures. The rows prepare the player's data first, through fillFirstYard and
 * homeland, and open the screen last. Both helpers can run again on the same player: the first
 * stops when a yard already has creatures, the second adds only entries whose id is missing. Views
 * open from inside a showLoad callback, which fetches the context again because it runs later.
 */
#include "game/galleries/places/yardsGallery.h"

#include "game/context.h"
#include "game/addons/addonDialog.h"
#include "game/comps/dialogs/zoopanel.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/galleries/vDevGallery.h"

namespace game::views::yardsGallery {

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

// Runs parallel to kNames, one pair for each of the six slots; both need six entries.
const char* const kKinds[] = {"normalcute", "coralpretty", "emberathletic", "galaxynerdy", "sproutnormal", "sugardark"};
const char* const kNames[] = {"Pip", "Coral", "Blaze", "Orbit", "Sprig", "Fudge"};

// Yard 1 full of creatures (only when the yards hold none), the start tutorial over.
void fillFirstYard(const std::shared_ptr<data::models::modelUser>& user) {
    Value yards = user->getBackyard();
    // Yards count from 1. One creature in any yard is enough to leave the player's own creatures
    // untouched.
    for (size_t i = 1; i <= yards.length(); ++i)
        if (yards[static_cast<int>(i)]["critters"].length() > 0) return;
    for (int s = 1; s <= 6; ++s) {
        // Slots also count from 1, hence s - 1: slot 3 gets "emberathletic", named "Blaze", with
        // egg id "yard3".
        Value rec = data::models::modelHouse::makeCritterData(tbl({{"id", kKinds[s - 1]},
                                                                   {"yard", 1},
                                                                   {"slot", s},
                                                                   {"egg_id", "yard" + std::to_string(s)},
                                                                   {"name", kNames[s - 1]}}));
        rec.set("rewarded", true);
        user->addCritter(rec);
    }
    user->sess("tutAll", "done");
    data::models::appSession().set("intutorial", false);
}

// Creatures living in their homeland (encyclopaedia entries, latest hatched last).
Value homeland(const std::shared_ptr<data::models::modelUser>& user, int count) {
    Value encyc = user->data["encyc"];
    // A player without this table gets one, then it is read back so that later changes go into the
    // player's data.
    if (!encyc.isTable()) {
        user->data.set("encyc", tbl());
        encyc = user->data["encyc"];
    }
    if (!encyc["releasedeggs"].isTable()) encyc.set("releasedeggs", arr());
    Value list = encyc["releasedeggs"];
    const char* types[] = {"Normal", "Coral", "Ember", "Galaxy", "Sprout", "Sugar", "Pixie"};
    const char* pers[] = {"Cute", "Pretty", "Athletic", "Nerdy", "Normal", "Dark", "Cute"};
    const char* names[] = {"Moss", "Pebble", "Ember", "Nova", "Fern", "Toffee", "Glim"};
    Value out = arr();
    // Capped at 7, the length of the three arrays above.
    for (int i = 0; i < count && i < 7; ++i) {
        const std::string id = "home" + std::to_string(i + 1);
        bool have = false;
        for (size_t k = 1; k <= list.length(); ++k)
            if (list[static_cast<int>(k)]["instanceid"].toString() == id) have = true;
        // Entries lie 40 days apart, so later ones are newer: the third, i = 2, gets 1456912000.
        Value e = tbl({{"instanceid", id}, {"timestamp", 1.45e9 + 86400.0 * 40 * i}, {"eggtype", types[i]},
                       {"personality", pers[i]}, {"name", names[i]}, {"inzoo", true}});
        // The returned list gets every entry, while the player's list gets only those not yet in
        // it.
        if (!have) list.table()->append(e);
        out.table()->append(e);
    }
    return out;
}

void openBackyard(const Value& options = tbl()) {
    auto app = game::context();
    if (!app) return;
    // The caller's options, such as the egg to hatch, are passed on with noCollapse added.
    Value o = options;
    o.set("noCollapse", true);
    app->showLoad([o] {
        if (auto a = game::context()) a->gotoView("views.vBackyard", o);
    });
}

}  // namespace

void addGalleryRows() {
    vDevGallery::addRow(kPage, "Buy a yard", [] {
        auto user = data::models::sessionUser();
        if (!user) return;
        fillFirstYard(user);
        homeland(user, 3);
        // Tops up to 100: a player with 30 charms gets 70, and one with 100 or more keeps the
        // amount.
        if (user->getCharms() < 100) user->adjustCharms(tbl({{"charms", 100 - user->getCharms()}}));
        user->save(true);
        openBackyard();
    });
    vDevGallery::addRow(kPage, "Hatch without room", [] {
        auto user = data::models::sessionUser();
        auto egg = vDevGallery::sampleEgg();
        if (!user || !egg) return;
        fillFirstYard(user);
        user->save(true);
        // The egg travels with the view options, so the yard opens with a hatching creature while
        // yard 1 is full.
        openBackyard(tbl({{"egg", Value(egg)}}));
    });
    vDevGallery::addRow(kPage, "Runaway egg", [] {
        auto user = data::models::sessionUser();
        auto egg = vDevGallery::sampleEgg();
        if (!user || !egg) return;
        fillFirstYard(user);
        // Skipped for an egg that is already feral, so a second tap does not repeat the change.
        if (egg->getStatus() != "feral") egg->goFeral();
        egg->save(true);
        user->save(true);
        openBackyard();
    });
    vDevGallery::addRow(kPage, "Creature card", [] {
        auto user = data::models::sessionUser();
        if (!user) return;
        fillFirstYard(user);
        user->save(true);
        // The first creature of yard 1. When the creatures live only in other yards, fillFirstYard
        // adds none here, the record is not a table and the row ends without opening anything.
        Value rec = user->getBackyard(Value(1))["critters"][1];
        auto app = game::context();
        if (!app || !rec.isTable()) return;
        app->showLoad([rec] {
            if (auto a = game::context()) a->gotoView("views.vCreatureHatchedDetails", tbl({{"critterdata", rec}, {"noCollapse", true}}));
        });
    });
    vDevGallery::addRow(kPage, "Homeland panel", [] {
        auto user = data::models::sessionUser();
        if (!user) return;
        // Seven creatures against a numToReturn of 5, so the list is longer than the number asked
        // for. The callback does nothing, so a choice made in the panel changes no yard from here.
        Value list = homeland(user, 7);
        addons::addonDialog::openDialog(Value(comps::zoopanel::kModulePath),
                                        tbl({{"numToReturn", 5}, {"releasedCritters", list}, {"callback", platform::fn([](const platform::Args&) -> Value {
                                                 return {};
                                             })}}));
    });
}

}  // namespace game::views::yardsGallery
