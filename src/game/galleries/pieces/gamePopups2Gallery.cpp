/*
 * Writes sample eggs, coins, friends and news into the session's user and house, then opens the
 * doctor, the newspaper or an online view on them. Each row runs its fixture helpers first and
 * opens its view last, so the data stands before the view is made. The helpers share the user's
 * "nestara" table, and what one row leaves there is still present for the next, which is why rows
 * write again what they depend on.
 */
#include "game/galleries/pieces/gamePopups2Gallery.h"

#include "game/context.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/views/online/nestaraHub.h"
#include "game/galleries/vDevGallery.h"
#include "platform/core/engine.h"

namespace game::views::gamePopups2Gallery {

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

// Sets the balance outright instead of adding to it, so a row starts from the same sum however
// often it is run.
void purse(double coins) {
    auto u = data::models::sessionUser();
    if (!u) return;
    u->data.set("coins", coins);
    u->save(true);
}

// Three eggs in the house's first baskets: healthy, sick with a cold, asleep.
void threeEggs() {
    auto app = game::context();
    auto house = data::models::sessionHouse();
    if (!app || !app->manager || !house) return;
    struct Sample {
        const char* name;
        const char* type;
        const char* like;
        const char* dislike;
    };
    const Sample samples[] = {{"Pip", "normal", "fruit", "sweets"}, {"Mo", "sprout", "green", "meat"}, {"Lulu", "ember", "red", "dairy"}};
    auto eggs = house->getEggs();
    // Tops the house up to three eggs instead of filling it anew. With one egg present, i runs
    // over 1 and 2 and creates Mo in basket 2 and Lulu in basket 3; with three or more nothing is
    // created. The basket follows from the count, so the eggs already there are taken to sit in
    // the first baskets.
    for (size_t i = eggs.size(); i < 3; ++i)
        app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", static_cast<double>(i + 1)}, {"name", samples[i].name},
                                     {"eggtype", samples[i].type}}),
                                [](const Value&, const std::shared_ptr<data::models::modelBase>&, const Value&) {});
    // Fetched again so that the new eggs are in the list. The size checks below cover a house that
    // still holds fewer than three.
    eggs = house->getEggs();
    const double now = platform::engine().clock.wallSeconds();
    for (size_t i = 0; i < eggs.size() && i < 3; ++i) {
        auto& e = eggs[i];
        // The ages fall by a day per egg: 86400 s times 3, 2 and 1, so the first was adopted three
        // days ago and the third yesterday.
        e->data.set("adopted", now - 86400.0 * (3 - static_cast<double>(i)));
        e->data.set("basePref", tbl({{"like", samples[i].like}, {"dislike", samples[i].dislike}}));
        // Growth is a share of what the egg's current stage needs: 20, 50 and 80 percent. With the
        // fallback need of 1000 the eggs stand at 200, 500 and 800.
        const double need = e->bodydata["stages"][static_cast<int>(e->data["growthStage"].toNumber(1))]["growth"].toNumber(1000);
        e->data.set("growthLevel", need * (0.2 + 0.3 * static_cast<double>(i)));
        e->data.set("vaccinated", false);
    }
    // The sickness is written before the status, so it is already known when the change to "sick"
    // takes place. An egg that is sick already keeps its state on a second run.
    if (eggs.size() >= 2 && eggs[1]->getStatus() != "sick") {
        eggs[1]->data.set("sickness", "cold");
        eggs[1]->setStatus("sick", true);
    }
    if (eggs.size() >= 3 && eggs[2]->getStatus() != "sleeping") eggs[2]->setStatus("sleeping", true);
}

// A signed-up player with a friend and the lists the hub keeps (our sample names).
void onlinePlayer() {
    auto u = data::models::sessionUser();
    if (!u) return;
    // The writes below need a table to go into. They also rely on n sharing that table with the
    // user's data, as nothing stores n back afterwards.
    if (!u->data["nestara"].isTable()) u->data.set("nestara", tbl({}));
    Value n = u->data["nestara"];
    n.set("userName", "Gallerist");
    n.set("avatarIcon", 3);
    n.set("friends", arr({tbl({{"UN", "Rosa"}, {"AI", 2}, {"H", 40}, {"HT", 2}})}));
    Value random = arr({});
    const char* names[] = {"Tomo", "Ines", "Kai", "Lumi", "Oska"};
    // Gives the five rows differing values: AI runs from 1 to 5, H from 0 to 40 in tens, and HT
    // goes 1, 2, 3, 1, 2.
    for (int i = 0; i < 5; ++i) random.table()->append(tbl({{"UN", names[i]}, {"AI", i + 1}, {"H", 10 * i}, {"HT", 1 + i % 3}}));
    n.set("toplists", tbl({{"topUsers", arr({tbl({{"UN", "Marigold"}, {"AI", 4}, {"H", 9000}, {"HT", 3}})})},
                           {"randomUsers", random},
                           {"topEggs", arr({})}}));
    n.set("lastRefresh", platform::engine().clock.wallSeconds());
    n.set("lastVersion", game::Context::kVersion);
}

void onlineNews() {
    auto u = data::models::sessionUser();
    if (!u) return;
    if (!u->data["nestara"].isTable()) u->data.set("nestara", tbl({}));
    const double now = platform::engine().clock.wallSeconds();
    // Times count back from now, from 5000 s for the first entry to 1000 s for the last, so the
    // feed runs from old to new. One name holds markup characters, to show how the page prints
    // them.
    Value feed = arr({tbl({{"UN", "Rosa"}, {"TS", now - 5000}, {"ACT", "adopted"}}), tbl({{"UN", "Tomo"}, {"TS", now - 4000}, {"ACT", "hatched"}}),
                      tbl({{"UN", "Ines"}, {"TS", now - 3000}, {"ACT", "dance"}}), tbl({{"UN", "Bo<b>"}, {"TS", now - 2000}, {"ACT", "gold"}}),
                      tbl({{"UN", "Kai"}, {"TS", now - 1000}, {"ACT", "gift"}})});
    u->data["nestara"].set("friendsFeed", tbl({{"lastUpdate", now}, {"list", feed}}));
    Value phils = arr({});
    const char* names[] = {"Ada", "Benno", "Cleo", "Dario", "Elif", "Fenna", "Gus", "Hana", "Ivo"};
    // Keys start at 1, as these tables count from 1, while the C++ array counts from 0.
    for (int i = 0; i < 9; ++i) phils.set(i + 1, tbl({{"UN", names[i]}, {"TS", now - 900 + i}}));
    u->data["nestara"].set("phils", tbl({{"lastUpdate", now}, {"list", phils}}));
    // The news as the hub keeps a server's answer: popular now and three spotlight eggs.
    nestaraHub::takeNews(u->data["nestara"],
                         tbl({{"NT", 1}, {"popularEgg", "coral"}, {"popularItem1", "bkcosmic"}, {"popularItem2", "bkborelog"},
                              {"popularItem3", "acbatwings"}, {"spotlight1", "coral"}, {"spotlight2", "normal"}, {"spotlight3", "ember"}}),
                         now);
}

}  // namespace

void addGalleryRows() {
    vDevGallery::addRow(kPage, "Doctor: three eggs", [] {
        threeEggs();
        purse(1500);
        nestaraHub::openBuildingPopup(nestaraHub::buildingRow("btn_doctor"));
    });
    // Differs from the row above in the purse alone: 200 coins in place of 1500.
    vDevGallery::addRow(kPage, "Doctor: too few coins", [] {
        threeEggs();
        purse(200);
        nestaraHub::openBuildingPopup(nestaraHub::buildingRow("btn_doctor"));
    });
    vDevGallery::addRow(kPage, "Newspaper", [] {
        onlineNews();
        nestaraHub::openBuildingPopup(nestaraHub::buildingRow("btn_newsstand"));
    });
    vDevGallery::addRow(kPage, "Online hub", [] {
        threeEggs();
        purse(1500);
        onlineNews();
        onlinePlayer();
        if (auto app = game::context())
            app->showLoad([] {
                // The context is asked for again, not captured, because this runs later as
                // showLoad's callback.
                if (auto a = game::context()) a->gotoView("views.vNestaraCentral", tbl({{"noCollapse", true}}));
            });
    });
    // A player without an online name: the hub opens the sign-up first.
    vDevGallery::addRow(kPage, "Online hub sign-up", [] {
        // Clears the name that onlinePlayer() may have left in an earlier row; a user without the
        // table has none to clear.
        if (auto u = data::models::sessionUser(); u && u->data["nestara"].isTable()) u->data["nestara"].set("userName", "");
        if (auto app = game::context())
            app->showLoad([] {
                if (auto a = game::context()) a->gotoView("views.vNestaraCentral", tbl({{"noCollapse", true}}));
            });
    });
    // Shared by the plain row and the long-name row. Both capture it by value, because it is a
    // local of addGalleryRows() and the rows run long after that has returned.
    auto browser = [](bool longName) {
        onlinePlayer();
        // The longest name the online world gives (32 bytes), without a space to wrap at.
        if (auto u = data::models::sessionUser(); u && longName) {
            // Index 1 is the first entry. This has to follow onlinePlayer(), which writes the top
            // lists anew and would otherwise replace the long name.
            u->data["nestara"]["toplists"]["topUsers"][1].set("UN", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
            u->data["nestara"].set("friends", arr({}));  // so the browser opens on the top players
        }
        if (auto app = game::context())
            app->showLoad([] {
                if (auto a = game::context()) a->gotoView("views.vNestaraOnline", tbl({{"noCollapse", true}, {"fromView", "vNhood"}}));
            });
    };
    vDevGallery::addRow(kPage, "House browser", [browser] { browser(false); });
    // A friend whose visit the development library answers with a junk name (its test form).
    vDevGallery::addRow(kPage, "House browser, a junk answer", [] {
        onlinePlayer();
        // Replaces the friends onlinePlayer() has just written, so this one is the only friend in
        // the list.
        if (auto u = data::models::sessionUser())
            u->data["nestara"].set("friends", arr({tbl({{"UN", "Hazeljunk"}, {"AI", 2}, {"H", 40}, {"HT", 1}})}));
        if (auto app = game::context())
            app->showLoad([] {
                if (auto a = game::context()) a->gotoView("views.vNestaraOnline", tbl({{"noCollapse", true}, {"fromView", "vNhood"}}));
            });
    });
    vDevGallery::addRow(kPage, "House browser, a long name", [browser] { browser(true); });
}

}  // namespace game::views::gamePopups2Gallery
