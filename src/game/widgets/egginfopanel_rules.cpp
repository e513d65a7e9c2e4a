/*
 * Works out the price, lock state and buttons of one egg type from the stat tables and the
 * functions in Context, changing neither. In describe the order matters: the sale sets the cost, a
 * free egg then overrides it, and only after that are the discount and affordability computed.
 * Missing Context functions are tolerated.
 */
#include "game/widgets/egginfopanel_rules.h"

#include <cmath>

#include "game/data/stats/stattables.h"
#include "game/util/l10n.h"
#include "game/util/time/timestamp.h"

namespace widgets::egginfopanel {

using platform::Value;

// Each pip uses up 1 of the difficulty: 2.5 gives whole, whole, half, empty. Anything above 4
// still shows four whole pips.
void pipsFor(double d, Pip out[4]) {
    for (int i = 0; i < 4; ++i, d -= 1) out[i] = d >= 1 ? Pip::Whole : d >= 0.5 ? Pip::Half : Pip::Empty;
}

std::string priceText(double price) { return price == 0 ? L("FREE_PRICE") : N(Value(price)); }

EggInfo describe(const std::string& t, const Context& ctx) {
    EggInfo e;
    e.eggType = t;
    Value body = data::stats::stattables::getBody(t);
    e.storename = body["storename"].str();
    e.product = data::stats::stattables::eggCosts()[t.c_str()]["product"].str();
    pipsFor(body["difficulty"].toNumber(), e.pips);

    Value rec = ctx.storeRecord ? ctx.storeRecord(e.product) : Value();
    e.costType = rec["charms"].isNil() ? "coins" : "charms";
    e.fullPrice = rec["cost"].isNil() ? rec["charms"].toNumber() : rec["cost"].toNumber();
    // The price is looked up by product, but the sale by storename. The sale runs from its start
    // up to, but not including, its end.
    Value sale = ctx.storeRecord ? ctx.storeRecord(e.storename)["sale"] : Value();
    if (sale.isTable()) {
        double start = util::makeTimeStamp(sale["startDate"]), end = util::makeTimeStamp(sale["endDate"]);
        e.onSale = start <= ctx.now && ctx.now < end && sale["salePrice"].isNumber();
    }
    e.cost = e.onSale ? sale["salePrice"].toNumber() : e.fullPrice;
    if (ctx.freeEgg) {
        e.cost = 0;
        e.costType = "coins";
        e.onSale = false;
    }
    // no discount to show over a full price of nothing
    if (e.onSale && e.fullPrice > 0) e.discount = static_cast<int>(std::floor(100 * (1 - e.cost / e.fullPrice)));
    e.canAfford = e.cost <= (e.costType == "charms" ? ctx.charms : ctx.coins);

    // The first unlock found that rewards this egg sets the remaining count: 10 needed and 4
    // hatched leaves 6. Later matches do not change it.
    bool needsUnlock = false;
    if (ctx.unlocks.isTable())
        ctx.unlocks.table()->forEach([&](const Value& name, const Value& u) {
            Value rewards = u["rewards"];
            for (size_t i = 1; i <= rewards.length(); ++i)
                if (rewards[static_cast<int>(i)]["item"].str() == e.storename && !e.storename.empty()) {
                    if (!needsUnlock)
                        e.remaining = static_cast<int>(u["count"].toNumber() -
                                                       (ctx.progress ? ctx.progress(name.toString()).toNumber(0) : 0));
                    needsUnlock = true;
                }
        });
    // Without an isItemUnlocked function, an egg named in an unlock counts as locked.
    e.locked = needsUnlock && !(ctx.isItemUnlocked && ctx.isItemUnlocked(e.storename));
    if (e.locked) return e;  // the locked view has no price and no buttons
    if (e.costType == "coins") e.buttons = {e.canAfford ? "coins" : "coinsShop"};
    else if (e.canAfford) e.buttons = {"charms"};
    else e.buttons = {"share", "charmsShop"};
    return e;
}

}  // namespace widgets::egginfopanel
