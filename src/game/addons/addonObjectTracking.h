#pragma once
// Object tracking (APP.tracking): display objects follow other display objects. Every frame it
// copies chosen properties of a target onto an object, plus offsets: "x" and "y" from the centre
// of the target's content bounds, others as the target's value. A pair whose object or target has
// left the display is forgotten.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace addons {

class addonObjectTracking : public platform::EventListener {
public:
    static constexpr const char* kModulePath = "addons.addonObjectTracking";

    struct Entry {
        platform::DisplayObjectPtr object;
        platform::DisplayObjectPtr target;
        std::vector<std::string> properties;
        platform::Value offset;  // property name to a number added (0 when absent)
    };

    // Made and registered for the platform's frame event on first use.
    static std::shared_ptr<addonObjectTracking> instance();
    // Forgets the instance (tests; a fresh engine has dropped its listener).
    static void resetInstance();

    std::vector<Entry> trackingList;

    // An entry without object, target or properties is a programming error: false, logged, and
    // the game stops.
    bool add(Entry entry);
    // From {object, target, properties, offset}.
    bool add(const platform::Value& entry);
    // Takes out every entry of that object.
    void remove(const platform::DisplayObjectPtr& object);
    void _update();

    platform::Value onEvent(const std::string& name, const platform::Value& event) override;

private:
    platform::ListenerId listener_ = 0;
};

}  // namespace addons
