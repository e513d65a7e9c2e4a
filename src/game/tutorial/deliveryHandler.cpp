/*
 * Listens for opened views and hands over the waiting packages when one of three named views
 * opens.
 */
#include "game/tutorial/deliveryHandler.h"

#include <string>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/comps/storeDelivery.h"

namespace tutorial {

using platform::Value;

namespace {
constexpr const char* kViews[] = {"vNursery", "vMrZaruStore", "vNhood"};
}  // namespace

std::shared_ptr<deliveryHandler> deliveryHandler::create() {
    auto d = std::make_shared<deliveryHandler>();
    // The callback holds the handler weakly: once the handler is gone, the event does nothing.
    std::weak_ptr<deliveryHandler> weak = d;
    d->listeners_.push_back(platform::runtime().addEventListener("evtViewOpened", [weak](const Value& e) -> Value {
        if (auto s = weak.lock()) s->viewOpened(e);
        return {};
    }));
    return d;
}

// Clearing the ids makes a second call harmless to the listeners.
void deliveryHandler::destroy() {
    for (auto id : listeners_) platform::runtime().removeEventListener(id);
    listeners_.clear();
}

void deliveryHandler::viewOpened(const Value& event) {
    auto view = event["view"].as<qvl1000::qvViewBase>();
    // A view of another type gives null here and is ignored.
    if (!view || view->destroyed()) return;
    for (const char* name : kViews)
        if (view->name == name) {
            comps::storeDelivery::deliverWaitingPackages();
            return;
        }
}

}  // namespace tutorial
