#pragma once
// The customer code entry of the settings shelf: the dialog "dialogRedeemCode" (pre-filled with
// the code that failed last), "redeemcode" {CIC} under the loading overlay, and the grant.
//
// The answer is outside input: coins and charms count only as whole numbers from 1 to
// kMaxWalletGrant (numeric texts too); the item lists ("books", "clothes", "food", "hygene",
// "medicine") only as "id=count" pairs of letters, digits and "_" with a whole count from 1 to
// kMaxItemCount; every other pair, an id no item table holds and every store product ("iap", whose
// grant this build does not make) counts as an error. The code is recorded as redeemed only after
// something was granted, and the grant is saved at once.

#include <string>
#include <utility>
#include <vector>

#include "platform/value/value.h"

namespace online::redeem {

constexpr double kMaxWalletGrant = 100000;
constexpr double kMaxItemCount = 99999;

struct Grant {
    double coins = 0, charms = 0;
    platform::Value items;  // table name -> {id = count}
    int errors = 0;
};
// What an answer's data may grant, before the item tables are asked.
Grant readAnswer(const platform::Value& data);

void openRedeemCodeDialog();
void redeemCodeCallback(const platform::Value& result);

// The code entered last (taken by the next opening).
std::string& lastCode();

}  // namespace online::redeem
