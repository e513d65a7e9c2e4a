#include "game/popups/storepurchase.h"

#include "framework/Lumarind/lmLog.h"
#include "game/Application.h"
#include "game/comps/charmsPopup.h"
#include "game/comps/coinDisplay.h"
#include "game/comps/dbmanager.h"
#include "game/comps/hudCommon.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/storedata.h"
#include "game/popups/layout.h"
#include "game/popups/toolkit.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"

namespace popups::storepurchase {

using platform::tbl;
using platform::Value;

Value product(const std::string& id) {
    auto db = comps::dbmanager::instance();
    if (!db) return {};
    const bool had = db->isLoaded("store");
    if (!had) db->load(std::vector<std::string>{"store"});
    Value rec = db->getRecord(id, "store");
    if (!had) db->unload("store");
    return rec;
}

std::optional<Price> priceOf(const Value& p) {
    if (!p.isTable()) return std::nullopt;
    if (p["charms"].isNumber() || p["sale"].isTable()) {
        auto hp = data::storedata::housePrice(p, platform::engine().clock.wallSeconds());
        if (hp.charms >= 0 && (p["charms"].isNumber() || hp.charms > 0)) return Price{hp.charms, true};
    }
    if (p["cost"].isNumber() && p["cost"].toNumber() >= 0) return Price{p["cost"].toNumber(), false};
    return std::nullopt;
}

namespace {

void deliver(const std::string& id, const Price& price, bool noReward, bool delay, const Value& onComplete) {
    auto user = data::models::sessionUser();
    if (user) {
        if (!noReward) user->giveStoreItem(id);
        if (!delay && price.amount > 0) {
            if (price.charms) user->adjustCharms(tbl({{"charms", -price.amount}}));
            else user->adjustCoins(tbl({{"coins", -price.amount}}));
        }
        if (!noReward || !delay) comps::hud::saveUserNow();
    }
    if (onComplete.isFunction()) onComplete.call({});
}

}  // namespace

PopupPtr create(const Value& args) {
    const std::string id = args["iap"]["id"].toString("");
    if (id.empty()) {
        Log::fatal("storepurchase: an iap id is required");
        return nullptr;
    }
    Value p = product(id);
    auto price = priceOf(p);
    if (!price) {
        Log::error("storepurchase: the store has no priced product \"{}\"", id);
        return nullptr;
    }
    const bool noReward = args["iap"]["noReward"].truthy(), delay = args["iap"]["delayPurchase"].truthy();
    Value onComplete = args["onComplete"];
    Value cancel = args["buttons"]["cancel"]["onRelease"];
    const bool outside = args["closeOnOutsideTap"].isNil() || args["closeOnOutsideTap"].truthy();
    const Price pr = *price;
    PopupPtr popup;
    if (pr.charms) {
        popup = comps::charmsPopup::create(tbl({
            {"template", "StorePurchase"},
            {"price", pr.amount},
            {"titleText", L("itm_" + id)},
            {"bodyText", L("itmd_" + id)},
            {"iconFilename", p["preview"]},
            {"cancelCallback", cancel},
            {"callBack", platform::fn([id, pr, noReward, delay, onComplete](const platform::Args&) -> Value {
                 deliver(id, pr, noReward, delay, onComplete);
                 return {};
             })},
            {"otherArgs", tbl({{"closeOnOutsideTap", outside}})},
        }));
    } else {
        auto coins = [] {
            auto u = data::models::sessionUser();
            return u ? u->getCoins() : 0.0;
        };
        auto ref = std::make_shared<std::weak_ptr<Popup>>();
        auto show = [ref](bool can) {
            if (auto q = ref->lock()) {
                if (auto b = q->button("coin")) b->setVisible(can);
                if (auto b = q->button("coinred")) b->setVisible(!can);
            }
        };
        popup = openTemplate(
            "StorePurchaseCoins",
            tbl({{"title", tbl({{"text", L("itm_" + id)}})},
                 {"body", tbl({{"text", L("itmd_" + id)}})},
                 {"icon", tbl({{"filename", p["preview"]}})},
                 {"coinsCost", tbl({{"coinCostText", tbl({{"text", std::to_string(static_cast<long long>(pr.amount))}})}})},
                 {"closeOnOutsideTap", outside},
                 {"scrimCancelCallback", cancel},
                 {"buttons",
                  tbl({{"cancel", tbl({{"onRelease", cancel}})},
                       {"coin", tbl({{"onRelease", platform::fn([=](const platform::Args&) -> Value {
                                          if (coins() < pr.amount) {
                                              show(false);
                                              popups::kit::playSound("invalid_action");
                                              return false;
                                          }
                                          deliver(id, pr, noReward, delay, onComplete);
                                          return true;
                                      })}})},
                       {"coinred", tbl({{"onRelease", platform::fn([](const platform::Args&) -> Value {
                                             auto app = game::APP();
                                             if (app)
                                                 app->showLoad([] {
                                                     if (auto a = game::APP())
                                                         a->gotoView(comps::coinDisplay::kStoreView,
                                                                     tbl({{"category", comps::coinDisplay::kCategoryCoins}}));
                                                 });
                                             return true;
                                         })}})}})}}));
        *ref = popup;
        show(coins() >= pr.amount);
    }
    if (popup && args["buttons"]["cancel"]["startDisabled"].truthy())
        if (auto b = popup->button("cancel")) popups::setStartDisabled(*b, true);
    return popup;
}

}  // namespace popups::storepurchase
