/*
 * Builds the argument table for the "OkCancelTwoBodies" template and turns its release and close
 * events into the caller's callbacks. Whether the player has enough charms is settled once, while
 * the table is built, and the OK handler keeps that result. The OK and close handlers share one
 * flag, which tells a close that follows OK from a dismissal.
 */
#include "game/comps/charmsPopup.h"

#include <memory>

#include "framework/Lumarind/lmLog.h"
#include "game/Application.h"
#include "game/popups/base.h"
#include "game/util/l10n.h"
#include "platform/value/format.h"

namespace comps::charmsPopup {

using platform::tbl;
using platform::Value;

std::string priceLine(const Options& o) {
    std::string line = platform::formatv(L("CHARMS_POPUP_PRICE"), N(Value(o.price)));
    if (!o.discount.empty()) line += "  " + platform::formatv(L("CHARMS_POPUP_WAS"), N(Value(o.oldPrice)), o.discount);
    return line;
}

bool open(const Options& o) {
    // With no charms function set this counts as not enough, so OK leads to the store.
    const bool enough = o.charms && o.charms() >= o.price;
    // Held by shared_ptr because both handlers outlive this call and must see the same flag; with
    // separate copies, a close after OK would run cancelCallback too.
    auto answered = std::make_shared<bool>(false);
    auto ok = platform::fn([o, enough, answered](const platform::Args&) -> Value {
        *answered = true;
        if (enough) {
            if (o.callBack) o.callBack();
        } else {
            if (o.buyCharmsCallBack) o.buyCharmsCallBack();
            if (auto app = game::APP()) app->gotoView("views.vMrZaruStore", tbl({{"category", "charms"}}));
        }
        return {};
    });
    Value args = tbl({{"title", tbl({{"text", o.titleText}})},
                      {"body1", tbl({{"text", o.bodyText}})},
                      {"body2", tbl({{"text", o.body2Text + "\n" + priceLine(o)}})},
                      {"buttons", tbl({{"ok", tbl({{"onRelease", ok}})},
                                       {"cancel", tbl()}})},
                      {"onClose", platform::fn([o, answered](const platform::Args&) -> Value {
                           if (!*answered && o.cancelCallback) o.cancelCallback();
                           return {};
                       })}});
    if (!popups::openTemplate("OkCancelTwoBodies", args)) {
        Log::error("charmsPopup: the purchase popup did not open");
        if (o.cancelCallback) o.cancelCallback();
        return false;
    }
    return true;
}

}  // namespace comps::charmsPopup
