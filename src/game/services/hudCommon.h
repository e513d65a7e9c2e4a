#pragma once
// Small services the HUD buttons share: the player's online record, day numbers, the store for
// charms, message popups, saving the player at once after a change of money, and checks of values
// that come from the online world or from downloaded tuning.

#include <functional>
#include <optional>
#include <string>

#include "game/util/numbers.h"
#include "platform/value/value.h"

namespace comps::hud {

// The shop-keeper's store and its categories (the wallet's buttons open it there too).
constexpr const char* kStoreView = "com.vantorel.zariri.views.vMrZaruStore";
constexpr const char* kCategoryCoins = "ccoins";    // StoreConsts.CATEGORY_COINS
constexpr const char* kCategoryCharms = "ccharms";  // StoreConsts.CATEGORY_CHARMS

// The current user's online record (`data.nestara`), made when absent; nil without a user.
platform::Value nestara();
// Whole days since the epoch of the wall clock.
double dayNumber();
// The player's online user name ("" when none).
std::string ownUserName();
// Whether the online name is among the player's friends.
bool isFriend(const std::string& userName);
// Marks the user changed and saves it now (money changes reach the saved game at once).
void saveUserNow();
// Under the loading overlay, the shop-keeper's store on its charm category.
void gotoCharmStore(const platform::Value& returnArgs = {});
// A message popup of the engine's Ok template (texts are keys); onOk runs on OK or an outside tap.
void okPopup(const std::string& title, const std::string& body, const std::string& icon = "",
             std::function<void()> onOk = {});
void okPopup(const std::string& title, const std::string& body, std::function<void()> onOk);
// The outdated-client notice ("nestaraIncompatibleVersionDialogTitle" / "...Body").
void incompatiblePopup(std::function<void()> onOk = {});
// The same with a body already formatted.
void okPopupText(const std::string& title, const std::string& bodyText, const std::string& icon = "",
                 std::function<void()> onOk = {});

// Outside values: a finite number within [lo, hi], else none.
std::optional<double> boundedNumber(const platform::Value& v, double lo, double hi);
// Outside values: a whole number within [lo, hi] (util/numbers.h).
using util::wholeNumber;
// A non-empty string of at most maxBytes bytes without control characters, else none.
std::optional<std::string> plainName(const platform::Value& v, size_t maxBytes = 64);

// A weighted list {weight, ...} from tuning: the entries with a whole weight of 1 or more, or none
// (logged) when the list is not a list or every weight is 0.
std::optional<platform::Value> weightedList(const platform::Value& list, const char* what);
// One entry of such a list by the game's weighted draw (r from 1 to the total).
platform::Value drawWeighted(const platform::Value& list);

}  // namespace comps::hud
