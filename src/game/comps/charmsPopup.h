#pragma once
// The charm purchase popup in its least form, until the HUD builds it here: a popup of the engine
// with the title, the two bodies and the price line ("was" and the discount on sale). With enough
// charms its OK buys (callBack); without, its OK leads to the charm store (buyCharmsCallBack, then
// the store's charm category). Cancel and an outside tap call cancelCallback. The charms are never
// taken here: the caller's callBack takes them once, after the player confirmed.

#include <functional>
#include <string>

#include "platform/value/value.h"

namespace comps::charmsPopup {

struct Options {
    std::string titleText, bodyText, body2Text;  // texts already looked up
    double price = 0, oldPrice = 0;
    std::string discount;  // "70%" on sale, "" otherwise
    std::function<double()> charms;  // the player's charms now
    std::function<void()> callBack, buyCharmsCallBack, cancelCallback;
};

// The price line shown under the bodies.
std::string priceLine(const Options& o);
// False when the popup could not open (logged; the cancel callback runs).
bool open(const Options& o);

}  // namespace comps::charmsPopup
