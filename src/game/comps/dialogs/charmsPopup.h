#pragma once
// The charm confirmation popup: the two-tap charm purchase inside a popup of a named template.
// The price shows in `charmCostText`; with enough charms the closed charm button shows, otherwise
// the buy-charms button (to the store's charm category). The first tap on the price opens the
// confirm button and keeps the popup; a tap on the popup's background turns it back; the confirm
// tap tests the purse again (short of the price it turns to the buy-charms button, keeps the popup
// and runs nothing) and then runs `callBack`, which takes the charms and delivers the goods.
// While it is open the wallet's charm panel sits in the popup.
//
// Options: template, callBack, price, titleText, bodyText (required: a missing one is logged at
// FATAL and nothing opens); titleFilename, titleFontColor, body2Text, oldPrice, discount,
// cancelCallback, buyCharmsCallBack, closeCallback (whatever closes it), returnArgs, iconFilename, iconSheet, iconFrames, otherArgs.

#include "game/widgets/popups/base.h"
#include "platform/value/value.h"

namespace comps::charmsPopup {

constexpr const char* kModulePath = "com.vantorel.zariri.comps.charmsPopup";

popups::PopupPtr create(const platform::Value& options);

}  // namespace comps::charmsPopup
