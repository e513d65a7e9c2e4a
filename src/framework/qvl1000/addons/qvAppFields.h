#pragma once
// Named fields that addons keep on the application object (the game reads them as APP.gravity,
// APP.PE, APP.ssman): the application classes carry typed members for what they use themselves,
// and what an addon stores under a name chosen at start-up lives here, one record per
// application object. A record goes with its application: a new application object at the same
// address starts empty.

#include <memory>
#include <string_view>

#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"

namespace qvl1000 {

// The field of the application object, or nil (also for a null object).
platform::Value appField(const qvClassBase* app, std::string_view name);
inline platform::Value appField(const std::shared_ptr<qvClassBase>& app, std::string_view name) {
    return appField(app.get(), name);
}
// Stores the value under the name; nil removes it. Nothing for a null object.
void setAppField(const std::shared_ptr<qvClassBase>& app, std::string_view name, platform::Value value);

// The published application object (`APP`, of either application base), or null.
std::shared_ptr<qvClassBase> publishedApp();
// A field of the published application object, or nil.
platform::Value appField(std::string_view name);

}  // namespace qvl1000
