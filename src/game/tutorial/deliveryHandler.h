#pragma once
// The shop-keeper's deliveries in their first form, until the tutorial's rule table exists: when
// the nursery ("vNursery"), the shop-keeper's store ("vMrZaruStore") or the neighbourhood
// ("vNhood") opens at home, every package the store sold with holdPurchases is handed over
// (comps/storeDelivery). No truck shows yet.

#include <memory>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/value/value.h"

namespace tutorial {

class deliveryHandler : public std::enable_shared_from_this<deliveryHandler> {
public:
    // Follows the views until destroyed (the tutorial engine owns it and destroys it with itself).
    static std::shared_ptr<deliveryHandler> create();
    void destroy();

private:
    std::vector<platform::ListenerId> listeners_;
    void viewOpened(const platform::Value& event);
};

}  // namespace tutorial
