#pragma once
// The tickle microgame as the tickle gift button (ButtonTickleGift) sees it.

#include <string>

namespace comps {

// What the button asks of the tickle microgame: whether a tickle is being played, and the gift it
// reports at its end (for its analytics).
class TickleSession {
public:
    virtual ~TickleSession() = default;
    virtual bool tickleBeingPlayed() const = 0;
    virtual void setTickleGift(const std::string& gift) = 0;
};

}  // namespace comps
