// Feeds arbitrary JSON records (as a session file holds them) to the user and store models: load,
// read and write session flags, spend and earn, add and use items, hand out rewards, products and
// packs, buy baskets and yards, place creatures, save, change stock, run and expire restock
// periods, destroy. The record's own inventory, purchases and deliveries drive some of the calls.
// Beyond crashes and sanitizer reports it checks that the loaded records keep the shape the models'
// operations rely on.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/data/models/modelSession.h"
#include "game/data/models/modelStore.h"
#include "game/data/models/modelUser.h"
#include "platform/core/engine.h"
#include "platform/value/json.h"
#include "framework/Lumarind/lmLog.h"

using namespace platform;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void user(const Value& rec) {
    auto u = data::models::modelUser::create(tbl({{"_id", "F1"}}));
    u->loadFromTable(tbl({{"data", rec}}));
    check(u->data["coins"].isNumber() && u->data["coins"].toNumber() >= 0);
    check(u->data["nestara"].isTable() && u->data.path("nestara.eventFilters").isTable());
    // The parts the wallet and ownership operations rely on are repaired on load.
    for (const char* key : {"inv", "purchases", "houses", "eggs", "baskets", "goldenBaskets", "backyard"})
        check(u->data[key].isTable());
    check(u->data["backyard"].length() >= 1 && u->data["unlocked"].isTable() && u->data["houseType"].isString());
    check(u->data.path("nestara.tickets").isNumber() && u->data.path("zaruStore.delivery").isTable());
    Value inv = u->data["inv"];
    for (size_t i = 1; i <= inv.length(); ++i) check(inv[static_cast<int>(i)][3].toNumber() > 0);

    for (size_t i = 1; i <= inv.length() && i <= 6; ++i) {
        Value id = inv[static_cast<int>(i)][1];
        u->adjustItem(tbl({{"id", id}, {"count", -1}, {"uses", 2}}));
        u->getItem(id.toString());
        u->isItemUnlocked(id.toString(), tbl({{"checkDeliveries", true}}));
    }
    // Whatever the record holds as rewards (its mail, its deliveries) goes through giveItems.
    u->giveItems(rec["messages"]);
    u->giveItems(rec["rewards"]);
    for (size_t i = 1; i <= u->data.path("zaruStore.delivery").length() && i <= 4; ++i) {
        Value p = u->data.path("zaruStore.delivery")[static_cast<int>(i)];
        u->giveItems(tbl({{"item", p["itemID"]}, {"quantity", p["count"]}, {"src", p["db"]}}));
    }
    u->awardStorePackItems(rec["pack"]);
    u->awardPackItems(rec["pack"]);
    u->adjustCoins(tbl({{"coins", rec["coinsChange"]}}));
    u->adjustCharms(tbl({{"charms", -5}}));
    u->giveStoreItem("PZ_PID_HalloweenPack");
    u->giveStoreItem("PZ_PID_TicketUpgrade");
    u->addBackyard();
    u->addCritter(rec["critter"]);
    u->removeCritterByEggId("e1");
    u->unlockBasket(rec["basket"].toNumber(3));
    u->gildBasket(2);
    u->addPurchased("PZ_PID_HauntedHouse");
    u->setHouseType(rec["houseType"].toString("enchanted"));
    u->getHouseData();
    u->getBackyard(rec["yard"]);
    u->getReleasedCritters();
    u->numUnstuckStickers();
    u->refreshTickets();
    check(u->data["coins"].toNumber() >= 0 && u->data["charms"].toNumber() >= 0);
    u->sess("tutAll");
    u->sess("tutAll", "done");
    u->clearSess("tutIntro");
    u->save(true);
    u->destroy();
}

void store(const Value& rec) {
    auto s = data::models::modelStore::create(tbl({{"_id", "F2"}}));
    s->loadFromTable(tbl({{"data", rec}}));
    check(s->data["inv"].isTable() && s->data["restockItems"].isTable());
    s->processRestockTimers();
    Value inv = s->data["inv"];
    for (size_t i = 1; i <= inv.length() && i <= 8; ++i) {
        Value id = inv[static_cast<int>(i)][1];
        if (!id.isString()) continue;
        s->adjustItem(tbl({{"id", id}, {"stock", -1}, {"maxstock", 3}, {"restockDuration", 60}}));
        s->getRestockTime(id.str());
        s->getItem(id.str());
    }
    engine().clock.advance(61 * 1000.0);
    engine().stepFrame();
    s->cancelRestockTimers();
    s->save(true);
    s->destroy();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Log::setConsole([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    engine().reset();
    data::models::resetAppSession();
    engine().clock.setWallSeconds(1700000000);
    Value rec = jsonDecode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!rec.isTable()) return 0;
    user(rec);
    store(jsonDecode(std::string_view(reinterpret_cast<const char*>(data), size)));
    engine().reset();
    return 0;
}
