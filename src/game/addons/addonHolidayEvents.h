#pragma once
// Holiday events in their first form: no holiday event is active.

#include <string>

#include "platform/value/value.h"

namespace addons {

class addonHolidayEvents : public platform::Object {
public:
    static constexpr const char* kModulePath = "addons.addonHolidayEvents";
    const char* typeName() const override { return "addonHolidayEvents"; }
    bool isHolidayEventActive(const std::string&) const { return false; }
};

}  // namespace addons
