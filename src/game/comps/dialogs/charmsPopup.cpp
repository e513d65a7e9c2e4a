/*
 * Turns a table of options into the argument table of a popup template, opens it and sets which of
 * three charm buttons is seen. The button handlers are built before the popup exists, so they
 * reach it through a shared weak reference that is filled once the template has opened. The
 * opening and closing handlers share a second record, which remembers where the wallet came from
 * so that it can be put back. The balance is read anew at opening and at the confirming tap; the
 * charms themselves are taken by the caller's `callBack`, not here.
 */
#include "game/comps/dialogs/charmsPopup.h"

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/services/hudCommon.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "game/widgets/popups/layout.h"
#include "game/widgets/popups/toolkit.h"
#include "platform/display/content.h"

namespace comps::charmsPopup {

using platform::tbl;
using platform::Value;

namespace {

// Reads the balance from the session user's data on each call, so callers see the current value.
// Without a user, or without a number there, it is 0.
double purse() {
    auto u = data::models::sessionUser();
    return u ? u->data["charms"].toNumber(0) : 0;
}

// Sets all three buttons in one call, so a state is a triple: (true, false, false) offers the
// price, (false, true, false) asks for confirmation, (false, false, true) leads to the store. A
// template that lacks one of the buttons is accepted; that button is skipped.
void showButtons(const popups::Popup& p, bool closed, bool open, bool buy) {
    if (auto b = p.button("closedCharms")) b->setVisible(closed);
    if (auto b = p.button("openCharms")) b->setVisible(open);
    if (auto b = p.button("buyCharms")) b->setVisible(buy);
}

// The wallet moves into the popup while it is open and back when it closes.
struct WalletLoan {
    std::weak_ptr<platform::Group> parent;
    double x = 0, y = 0;
    // True from the wallet's move into the popup until its return. It makes onClose leave the
    // wallet alone if the move never took place.
    bool lent = false;
    bool houseVeiled = false;  // the coin panel, hidden while the popup has the wallet
};

}  // namespace

popups::PopupPtr create(const Value& o) {
    static const std::pair<const char*, const char*> required[] = {
        {"template", "A template must bu supplied for charmsPopup"},
        {"callBack", "A callback function must be supplied for charmsPopup"},
        {"price", "A price must be supplied for the charmsPopup"},
        {"titleText", "A title must be given for the charmsPopup"},
        {"bodyText", "Body text must be given for the charmsPopup"},
    };
    // A required option counts as missing only when it is nil; its type is not tested here. The
    // loop stops at the first missing one, before anything has been built.
    for (auto& [key, text] : required)
        if (!o.isTable() || o[key].isNil()) {
            Log::fatal("{}", text);
            return nullptr;
        }
    const double price = o["price"].toNumber(0);
    Value cancelCB = o["cancelCallback"], buyCB = o["buyCharmsCallBack"], callBack = o["callBack"];
    Value returnArgs = o["returnArgs"];
    // The popup holds the handlers and the handlers need the popup: a strong reference here would
    // form a cycle and keep both alive.
    auto popupRef = std::make_shared<std::weak_ptr<popups::Popup>>();
    auto loan = std::make_shared<WalletLoan>();

    Value title = tbl({{"text", o["titleText"]}});
    if (o["titleFilename"].isString()) title.set("filename", o["titleFilename"]);
    if (o["titleFontColor"].isTable()) title.set("fontColor", o["titleFontColor"]);
    Value icon = tbl({});
    if (o["iconFilename"].isString()) icon.set("filename", o["iconFilename"]);
    else if (o["iconSheet"].isTable()) {
        icon.set("imagesheet", o["iconSheet"]);
        icon.set("frames", o["iconFrames"]);
    }
    // Numbers grouped as the language writes them ("6,000", "6.000").
    auto fmtPrice = [](const Value& v) { return v.isNil() ? Value("") : Value(v.isNumber() ? N(v) : v.toString()); };
    Value buttons = tbl({
        {"cancel", tbl({{"onRelease", platform::fn([cancelCB](const platform::Args&) -> Value {
                             if (cancelCB.isFunction()) cancelCB.call({});
                             return true;
                         })}})},
        {"buyCharms", tbl({{"onRelease", platform::fn([buyCB, returnArgs](const platform::Args&) -> Value {
                                if (buyCB.isFunction()) buyCB.call({});
                                hud::gotoCharmStore(returnArgs);
                                return true;
                            })}})},
        {"closedCharms", tbl({{"onRelease", platform::fn([popupRef](const platform::Args&) -> Value {
                                   if (auto p = popupRef->lock()) showButtons(*p, false, true, false);
                                   return false;  // the popup stays
                               })}})},
        {"openCharms", tbl({{"onRelease", platform::fn([popupRef, price, callBack](const platform::Args&) -> Value {
                                 // The purse may have changed since the popup opened.
                                 if (purse() < price) {
                                     Log::info("charmsPopup: {} charms needed, {} held; nothing is bought", price, purse());
                                     if (auto p = popupRef->lock()) showButtons(*p, false, false, true);
                                     popups::kit::playSound("invalid_action");
                                     return false;
                                 }
                                 if (callBack.isFunction()) callBack.call({});
                                 return true;
                             })}})},
    });
    Value args = tbl({
        {"title", title},
        {"body", tbl({{"text", o["bodyText"]}})},
        {"body2", tbl({{"text", o["body2Text"].isNil() ? Value("") : o["body2Text"]}})},
        {"icon", icon},
        {"charmsCost", tbl({{"charmCostText", tbl({{"text", fmtPrice(o["price"])}})},
                            {"charmCostOldText", tbl({{"text", fmtPrice(o["oldPrice"])}})},
                            {"charmCostDiscountText", tbl({{"text", fmtPrice(o["discount"])}})}})},
        {"buttons", buttons},
        {"backgroundTapCallback", platform::fn([popupRef](const platform::Args&) -> Value {
             // Only a visible confirm button is turned back. In the buy-charms state the
             // background tap changes nothing, or the price button would appear to a player who
             // cannot pay.
             auto p = popupRef->lock();
             if (p) {
                 auto open = p->button("openCharms");
                 if (open && open->isVisible()) showButtons(*p, true, false, false);
             }
             return {};
         })},
        {"scrimCancelCallback", platform::fn([cancelCB](const platform::Args&) -> Value {
             if (cancelCB.isFunction()) cancelCB.call({});
             return {};
         })},
        {"onFinishOpen", platform::fn([loan](const platform::Args& a) -> Value {
             auto app = game::context();
             auto p = a.empty() ? nullptr : a[0].as<popups::Popup>();
             if (!app || !app->coind || !app->coind->ui || !p) return {};
             auto& w = app->coind->ui;
             loan->parent = w->parent();
             loan->x = w->x();
             loan->y = w->y();
             loan->lent = true;
             // Where the wallet stands on the screen it stays: the popup's own origin is not the
             // screen's, and a place given in the popup's frame put it off the right edge.
             const auto parent = loan->parent.lock();
             // Worked example without scaling: the wallet at x 300 in a group whose origin is at
             // screen x 100 stands at 400. In a popup whose origin is at 160 it has to be given x
             // 240 to stay there.
             const auto at = parent ? parent->localToContent(loan->x, loan->y) : platform::Point{loan->x, loan->y};
             p->insert(w);
             const auto local = p->contentToLocal(at.x, at.y);
             w->setPosition(local.x, local.y);
             w->toFront();
             // Only the charms count here: the coin panel, shown or sliding away to its parked place
             // (in the popup's frame, only partly off the right edge), would stand beside them.
             if (auto& house = app->coind->housec.g; house && house->isVisible()) {
                 house->setVisible(false);
                 // Remembered only if the panel was visible, so that closing does not show a panel
                 // that was hidden before the popup opened.
                 loan->houseVeiled = true;
             }
             app->coind->showBank(false);
             return {};
         })},
        {"onClose", platform::fn([loan, closeCB = o["closeCallback"]](const platform::Args&) -> Value {
             if (closeCB.isFunction()) closeCB.call({});
             auto app = game::context();
             if (!loan->lent || !app || !app->coind || !app->coind->ui) return {};
             loan->lent = false;
             if (loan->houseVeiled && app->coind->housec.g) app->coind->housec.g->setVisible(true);
             loan->houseVeiled = false;
             app->coind->hideBank();
             auto& w = app->coind->ui;
             if (auto parent = loan->parent.lock()) parent->insert(w);
             w->setPosition(loan->x, loan->y);
             return {};
         })},
    });
    // Applied last, so an entry here replaces the built one of the same key as a whole: an
    // otherArgs `buttons` table drops the four handlers above rather than merging with them.
    if (o["otherArgs"].isTable())
        for (auto& [k, v] : o["otherArgs"].table()->entries()) args.set(k, v);
    auto popup = popups::openTemplate(o["template"].toString(""), args);
    if (!popup) return nullptr;
    *popupRef = popup;
    // Equality is enough: with a price of 500, a purse of 500 shows the closed button and 499 the
    // buy-charms button. The confirming tap uses the matching test, purse below price.
    const bool can = purse() >= price;
    showButtons(*popup, can, false, !can);
    return popup;
}

}  // namespace comps::charmsPopup
