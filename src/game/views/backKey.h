#pragma once
// What a view may answer to the back key before the application goes back by the view tiers.

#include <optional>
#include <string>

namespace game::views {

class BackKeyAware {
public:
    virtual ~BackKeyAware() = default;
    // The view to go to (often "PREV"), or nothing to swallow the press (the view dealt with it).
    virtual std::optional<std::string> handleABK() = 0;
};

}  // namespace game::views
