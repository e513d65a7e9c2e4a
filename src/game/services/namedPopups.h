#pragma once
// Popups opened by name from below the popups: a component or the online client asks for
// "storepurchase" or the template "Ok" without depending on the popup that answers. Each named
// popup registers its opener where it is defined, from an explicit call at start; the popup kit
// sets the template hook when the game starts.

#include <functional>
#include <string>

#include "platform/value/value.h"

namespace util::namedPopups {

// Options in, the opened popup out (nil when nothing opened).
using Opener = std::function<platform::Value(const platform::Value& options)>;
void add(const std::string& name, Opener opener);
bool has(const std::string& name);
// The popup registered under the name; without one the request is logged and nil answered.
platform::Value open(const std::string& name, const platform::Value& options = {});

// The popup kit's template engine ("Ok", "OkCancel", "BasketRental" ...).
using TemplateHook = std::function<platform::Value(const std::string& name, const platform::Value& arguments)>;
TemplateHook& templateHook();
// Opens the template; without the kit the request is logged and nil answered.
platform::Value openTemplate(const std::string& name, const platform::Value& arguments = {});

}  // namespace util::namedPopups
