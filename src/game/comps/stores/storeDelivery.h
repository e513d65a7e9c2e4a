#pragma once
// The shop-keeper's deliveries: what the store sold with holdPurchases waits in the user's queue
// (`zaruStore.delivery`) and is handed over here when the tutorial's delivery rule runs (the
// neighbourhood opening at home after the first-run tutorial). Each package is given once, the queue is emptied and the user saved in the same call, so
// a package is never lost and never given twice.

#include <cstddef>

namespace comps::storeDelivery {

// Gives every waiting package of the session user (store products through giveItems, other
// items into the current house's inventory), empties the queue and saves. Nothing while visiting,
// during the first-run tutorial or without packages. A package that cannot be given (its item gone
// from the tables) stays waiting. Answers the number of packages handed over.
size_t deliverWaitingPackages();

}  // namespace comps::storeDelivery
