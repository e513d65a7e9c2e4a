#pragma once
// The radial menu descriptions (data.radialmenu): `creatureTasks`, the backyard's task menu of a
// creature (details, a gift task, the homeland) on an arc from -45 to 45 degrees at radius 150.
// The description knows nothing of creatures: each button calls the `callBack` its owner sets on
// the built button (setCallBack), and does nothing without one.

#include <functional>
#include <memory>
#include <string>

#include "platform/value/value.h"

namespace widgets {
class radialmenu;
}

namespace data::radialmenu {

constexpr const char* kModulePath = "data.radialmenu";
constexpr const char* kBackyardCommon = "art/backyard/backyard_common";

// {creatureTasks}; built once and shared by every menu made from it.
platform::Value describe();
// The built button under the id gets the action (empty: none); false when the menu has no such button.
bool setCallBack(widgets::radialmenu& menu, const std::string& id, std::function<void()> action);

}  // namespace data::radialmenu
