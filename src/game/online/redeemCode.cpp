/*
 * Takes a code from the dialog to the server and turns the answer into coins, charms, items and
 * store products. openRedeemCodeDialog() sends the request, redeemCodeCallback() handles the
 * result, readAnswer() filters it without granting anything, and grantProducts() gives out the
 * store part. Each step adds to one rewards list and one error count, which the result dialog
 * shows at the end. lastCode() carries the entered text across the asynchronous steps, so a failed
 * attempt can reopen the dialog with it.
 */
#include "game/online/redeemCode.h"

#include <cctype>
#include <cmath>
#include <algorithm>
#include <cstdlib>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/addons/addonDialog.h"
#include "game/data/items/ItemBase.h"
#include "game/data/items/dbmanager.h"
#include "game/services/hudCommon.h"
#include "game/data/db/DBTypes.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelOwner.h"
#include "game/data/store/storedata.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/online/client.h"
#include "game/online/requests.h"
#include "game/services/frontPopups.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"

namespace online::redeem {

using platform::tbl;
using platform::Value;
namespace nr = data::nestara;

namespace {

// These names serve both as keys of the answer and as the table names under which
// addCustomerRewardItems() receives the items.
constexpr const char* kItemLists[] = {"books", "clothes", "food", "hygene", "medicine"};

bool plainId(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    // The unsigned char matters: isalnum() is undefined for negative char values, which bytes
    // outside ASCII can give.
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

// A whole number from 1 to max, given as a number or as its digits; 0 when it is not one.
double whole(const Value& v, double max) { return comps::hud::wholeNumber(v, 1, max, true).value_or(0); }

// "id=count,id=count": the good pairs into out, every other piece counted.
int readPairs(const std::string& text, Value& out) {
    // For "apple=2,apple=3,bad" the result is apple = 5 and one error: repeated ids add up, and a
    // piece without "=" gets an empty id, which plainId() refuses.
    int errors = 0;
    size_t at = 0;
    while (at <= text.size()) {
        size_t stop = text.find(',', at);
        if (stop == std::string::npos) stop = text.size();
        const std::string pair = text.substr(at, stop - at);
        at = stop + 1;
        // Empty pieces are skipped without an error, so a trailing or doubled comma does no harm.
        if (pair.empty()) {
            if (stop == text.size()) break;
            continue;
        }
        const size_t eq = pair.find('=');
        const std::string id = eq == std::string::npos ? "" : pair.substr(0, eq);
        const double n = eq == std::string::npos ? 0 : whole(Value(pair.substr(eq + 1)), kMaxItemCount);
        if (!plainId(id) || n == 0) {
            ++errors;
            continue;
        }
        out.set(id, out[id.c_str()].toNumber(0) + n);
    }
    return errors;
}

void reopenLater() {
    // The short timer lets the calling dialog's handler return before the next dialog opens.
    platform::engine().timers.performWithDelay(10, [](const Value&) { openRedeemCodeDialog(); });
}

void popup(const char* title, const char* body) {
    util::frontPopups::Message m;
    m.title = title;
    m.body = body;
    m.onOk = reopenLater;
    util::frontPopups::open(m);
}

}  // namespace

// Handed out by reference as shared state: the dialog's OK handler fills it, and the next opening
// or a successful grant clears it.
std::string& lastCode() {
    static std::string code;
    return code;
}

Grant readAnswer(const Value& data) {
    Grant g;
    g.items = tbl();
    for (const char* key : {"coins", "charms"}) {
        const Value v = data[key];
        if (v.isNil()) continue;
        const double n = whole(v, kMaxWalletGrant);
        // whole() returns 0 for anything unusable, so a plain number 0 is told apart here: it
        // grants nothing but is no error, whereas -5 or 2.5 is one.
        if (n == 0 && !(v.isNumber() && v.toNumber() == 0)) ++g.errors;
        (std::string(key) == "coins" ? g.coins : g.charms) = n;
    }
    for (const char* list : kItemLists) {
        const Value v = data[list];
        if (v.isNil()) continue;
        if (!v.isString()) {
            ++g.errors;
            continue;
        }
        Value items = tbl();
        g.errors += readPairs(v.str(), items);
        // Only lists with at least one good pair are stored, so an empty g.items means there are
        // no items to give.
        if (items.table()->keyedSize() > 0) g.items.set(list, items);
    }
    g.products = tbl();
    if (data["iap"].isString()) g.errors += readPairs(data["iap"].str(), g.products);
    else if (!data["iap"].isNil()) ++g.errors;
    return g;
}

namespace {

using data::db::DBTypes;

// The house a house product makes the player's (its present state's price is the product), and
// whether a house of that product is the player's already (another of its states has the price).
std::pair<std::shared_ptr<data::models::modelHouse>, bool> houseOf(const std::string& product) {
    // The flag does not end the search, because a later house whose present state carries the
    // product still takes precedence over it.
    bool owned = false;
    if (auto o = data::models::owner())
        for (const auto& [id, house] : o->houses) {
            if (!house || !house->data.isTable()) continue;
            auto [def, state] = data::models::modelHouse::getHouseData(*house);
            // The present state is checked first; only when its price differs are all the states
            // of the definition searched.
            if (def[Value(state)]["price"] == Value(product)) return {house, false};
            if (def.isTable())
                def.table()->forEach([&](const Value&, const Value& rec) {
                    if (rec.isTable() && rec["price"] == Value(product)) owned = true;
                });
        }
    return {nullptr, owned};
}

// The next backyard a yard product may add: "" when the product's number is not past the yards
// held, or every expansion is held.
std::string nextYard(const std::string& product, const data::models::modelUser& user) {
    for (const char* prefix : {"PZ_PID_House1Yard", "PZ_PID_EnchantedCastleYard", "PZ_PID_HauntedHouseYard"}) {
        const std::string p = prefix;
        if (product.rfind(p, 0) != 0) continue;
        const std::string digits = product.substr(p.size());
        // At most two digits are let through, which keeps the atoi() below within range.
        if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos) return "";
        const int wanted = std::atoi(digits.c_str());
        const Value yards = user.data["backyard"];
        const int held = std::max(0, static_cast<int>(yards.isTable() ? yards.length() : 1) - 1);  // the first yard is free
        if (wanted <= held || held >= data::storedata::maxBackyardExpansions()) return "";
        // The id returned can differ from the one asked for, since yards are added in sequence.
        // With two yards in the table, held is 1, so a product ending in 3 passes the check but
        // yields the id ending in 2.
        return p + std::to_string(held + 1);
    }
    return "";
}

}  // namespace

// Each product is handled in its own call of the lambda, so a return inside it only moves on to
// the next product. The count from the pair is ignored: an id is granted once however large its
// count.
void grantProducts(const Value& products, Value& rewards, int& errors, int& owned) {
    auto user = data::models::sessionUser();
    if (!user || !products.isTable() || products.table()->keyedSize() == 0) return;
    auto db = comps::dbmanager::instance();
    // The store table is unloaded at the end only if it was loaded here, so that other users of an
    // already loaded table keep it.
    const bool loadedHere = !db->isLoaded("store");
    if (loadedHere) db->load(std::vector<std::string>{"store"});
    products.table()->forEach([&](const Value& key, const Value&) {
        const std::string id = key.toString();
        auto item = db->getById(id, "store");
        if (!item) {
            Log::warn("redeem: {} is no store product", id);
            ++errors;
            return;
        }
        const uint32_t type = item->type();
        // These kinds can be held many times, so an earlier purchase does not make them owned.
        const bool repeatable = (type & (DBTypes::COINS | DBTypes::POTION | DBTypes::CHARMS)) != 0;
        if (!repeatable && (user->getPurchase(id).isTable() || user->isItemUnlocked(id))) {
            ++owned;
            return;
        }
        std::string granted = id;
        if (type & (DBTypes::COINS | DBTypes::CHARMS)) {
            // Returning here skips the purchase record and the reward entry, and touches neither
            // counter.
            return;  // wallet products are bought, not given by codes
        } else if (type & DBTypes::YARDS) {
            // From here on, granted names the yard really added, so the purchase record and the
            // reward entry match it instead of the id in the answer.
            granted = nextYard(id, *user);
            if (granted.empty()) {
                ++owned;
                return;
            }
            user->addBackyard();
        } else if (type & DBTypes::HOUSE) {
            auto [house, ownedHouse] = houseOf(id);
            if (ownedHouse) {
                ++owned;
                return;
            }
            if (!house) {
                Log::warn("redeem: no house is made the player's by {}", id);
                ++errors;
                return;
            }
            user->giveStoreItem(id);
        } else if (type & DBTypes::TICKETUPGRADE) {
            const double count = item->def["ticketCount"].toNumber(0);
            // An upgrade counts only if it raises the maximum: with 10 tickets allowed, a product
            // for 10 or fewer is treated as owned.
            if (!(user->data["nestara"]["maximumTickets"].toNumber(0) < count)) {
                ++owned;
                return;
            }
            user->giveStoreItem(id);
        } else if (type & DBTypes::POTION) {
            if (id != data::models::modelUser::kTicketsProduct) return;  // only the tickets come by code
            user->giveStoreItem(id);
        } else if (type & (DBTypes::PACKS | DBTypes::EGG)) {
            user->giveStoreItem(id);
        } else {
            Log::warn("redeem: store product {} is of no kind a code grants", id);
            ++errors;
            return;
        }
        // Reached only by the branches that gave something; every refusal has returned before this
        // point.
        user->addPurchased(granted);
        const Value def = item->def;
        // The image meant for code rewards is preferred over the store preview; if neither is a
        // text, the reward goes without one.
        const Value image = def["codeRewardIcon"].isString() ? def["codeRewardIcon"] : def["preview"];
        rewards.table()->append(tbl({{"item", granted}, {"quantity", 1}, {"image", image.isString() ? image : Value()}}));
    });
    if (loadedHere) db->unload("store");
}

void openRedeemCodeDialog() {
    const std::string prefill = lastCode();
    // Cleared once copied, so cancelling the dialog leaves nothing behind to pre-fill a later
    // opening.
    lastCode().clear();
    addons::addonDialog::openDialog(
        Value("dialogRedeemCode"),
        tbl({{"useCode", prefill},
             {"callback", platform::fn([](const platform::Args& a) -> Value {
                  if (a.empty() || a[0].toString() != "ok") return {};
                  const std::string code = a.size() > 1 ? a[1].toString() : "";
                  // Stored before the checks, because their popups lead back to this dialog, which
                  // then shows the same text again.
                  lastCode() = code;
                  if (code.empty()) {
                      popup("nestaraCICEmptyCodeDialogTitle", "nestaraCICEmptyCodeDialogBody");
                      return {};
                  }
                  auto user = data::models::sessionUser();
                  // A code this player is already recorded as having redeemed is turned down here,
                  // with no request sent.
                  if (user && user->isRedeemedCustomerItemCode(code)) {
                      popup("nestaraCICSelfRedeemedDialogTitle", "nestaraCICSelfRedeemedDialogBody");
                      return {};
                  }
                  if (auto app = game::context()) app->showLoad(L("CIC_REDEEM_CONNECTING"), false);
                  socialActionRedeemCode(tbl({{"CIC", code}}), [](const Value& result) {
                      // The result is captured by value and handled from a timer, after the
                      // request's own callback has returned.
                      platform::engine().timers.performWithDelay(10, [result](const Value&) { redeemCodeCallback(result); });
                  });
                  return {};
              })}}));
}

void redeemCodeCallback(const Value& result) {
    auto app = game::context();
    // The loading overlay comes down before anything else, so no early return below can leave it
    // covering the game.
    if (app) app->hideLoad();
    // An answer without a numeric result code is treated as an unreachable server.
    int code = static_cast<int>(result["resultcode"].toNumber(nr::kResultUnavailableUnreachable));
    if (code != nr::kResultSuccess) {
        // Both kinds of unavailability are shown as the one result that belongs to codes.
        // lastCode() is left alone on this path, so the reopened dialog is pre-filled.
        if (code == nr::kResultUnavailableUnreachable || code == nr::kResultUnavailableMaintenance)
            code = nr::kResultCICUnreachable;
        openNestaraResultDialog(code, [](const Value&) { reopenLater(); });
        return;
    }
    Grant g = readAnswer(result["resultdata"]);
    auto user = data::models::sessionUser();
    auto house = data::models::sessionHouse();
    if (!user) return;
    Value rewards = platform::arr();
    if (g.coins > 0) {
        user->adjustCoins(tbl({{"coins", g.coins}}));
        rewards.table()->append(tbl({{"item", "coins"}, {"quantity", g.coins}}));
    }
    if (g.charms > 0) {
        user->adjustCharms(tbl({{"charms", g.charms}}));
        rewards.table()->append(tbl({{"item", "charms"}, {"quantity", g.charms}}));
    }
    int owned = 0;
    grantProducts(g.products, rewards, g.errors, owned);
    if (house && g.items.table()->keyedSize() > 0) {
        // The house reports the ids it refused per list, under "invaliditems". The loops below
        // compare each requested id with that report: refused ones become errors, the rest become
        // rewards with their counts.
        Value out = house->addCustomerRewardItems(g.items);
        Value invalid = out["invaliditems"];
        g.items.table()->forEach([&](const Value& table, const Value& items) {
            Value bad = invalid[table];
            items.table()->forEach([&](const Value& id, const Value& n) {
                bool refused = false;
                for (size_t i = 1; i <= bad.length(); ++i) refused = refused || bad[static_cast<int>(i)] == id;
                if (refused) ++g.errors;
                else rewards.table()->append(tbl({{"item", id}, {"quantity", n}}));
            });
        });
    } else if (g.items.table()->keyedSize() > 0) {
        // With no current house the items have nowhere to go, so each id counts as one error.
        g.items.table()->forEach([&](const Value&, const Value& items) {
            g.errors += static_cast<int>(items.table()->keyedSize());
        });
    }
    // Nothing was given, so the code is not recorded and can be tried again. If at least one
    // product was skipped as owned, that explanation is preferred over calling the code invalid.
    if (rewards.length() == 0) {
        openNestaraResultDialog(owned > 0 ? nr::kResultCICAlreadyOwned : nr::kResultCICInvalid, [](const Value&) { reopenLater(); });
        return;
    }
    // The code echoed in the answer takes precedence over the typed one. This has to be read
    // before lastCode() is cleared below.
    const std::string cic = result["resultdata"]["CIC"].isString() ? result["resultdata"]["CIC"].str() : lastCode();
    if (!cic.empty()) user->redeemCustomerItemCode(cic);
    lastCode().clear();
    // Saving comes after both the grants and the redeemed mark, so one save covers them together.
    if (app && app->manager) app->manager->saveAll();
    addons::addonDialog::openDialog(Value("dialogRedeemResult"),
                                    tbl({{"rewards", rewards}, {"errors", g.errors}}));
}

}  // namespace online::redeem
