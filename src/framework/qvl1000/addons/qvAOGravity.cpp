/*
 * Presets a field name and a number with their defaults, lets the options override either, and
 * stores the number as that field of the application object.
 */
#include "framework/qvl1000/addons/qvAOGravity.h"

#include <string>

#include "framework/qvl1000/addons/qvAppFields.h"
#include "framework/qvl1000/qvOptions.h"

namespace qvl1000::qvAOGravity {

void apply(const std::shared_ptr<qvClassBase>& app, const platform::Value& options) {
    std::string name = kDefaultName;
    double gravity = kDefaultGravity;
    opt::string(options, "name", name);
    opt::number(options, "gravity", gravity);
    setAppField(app, name, gravity);
}

}  // namespace qvl1000::qvAOGravity
