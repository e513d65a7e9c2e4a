#pragma once
// The customer code entry of the settings shelf: the dialog "dialogRedeemCode" (pre-filled with
// the code that failed last), "redeemcode" {CIC} under the loading overlay, and the grant.
//
// The answer is outside input: coins and charms count only as whole numbers from 1 to
// kMaxWalletGrant (numeric texts too); the item lists ("books", "clothes", "food", "hygene",
// "medicine") only as "id=count" pairs of letters, digits and "_" with a whole count from 1 to
// kMaxItemCount; every other pair and an id no item table holds counts as an error. Store products
// ("iap" pairs) are granted through the store's own product table (the store's item table), each
// once, by its kind: a house, a pack, an egg type, the next backyard, a ticket upgrade, the ticket
// potion; a product the player owns already is skipped (counted as owned), and coin and charm
// products grant nothing here. The code is recorded as redeemed only after something was granted,
// and the grant is saved at once.

#include <string>
#include <utility>
#include <vector>

#include "platform/value/value.h"

namespace online::redeem {

constexpr double kMaxWalletGrant = 100000;
constexpr double kMaxItemCount = 99999;

struct Grant {
    double coins = 0, charms = 0;
    platform::Value items;     // table name -> {id = count}
    platform::Value products;  // store product id -> count
    int errors = 0;
};

// Grants the store products of a code: each granted one is recorded as owned and appended to
// `rewards` as {item, quantity 1, image}; ids the store lacks add to `errors`, products the player
// owns already to `owned`.
void grantProducts(const platform::Value& products, platform::Value& rewards, int& errors, int& owned);
// What an answer's data may grant, before the item tables are asked.
Grant readAnswer(const platform::Value& data);

void openRedeemCodeDialog();
void redeemCodeCallback(const platform::Value& result);

// The code entered last (taken by the next opening).
std::string& lastCode();

}  // namespace online::redeem
