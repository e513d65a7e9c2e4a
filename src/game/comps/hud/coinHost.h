#pragma once
// What pays the coins a minigame won (the care scene is one).

namespace comps {

class CoinHost {
public:
    virtual ~CoinHost() = default;
    virtual void rewardCoin(double amount, bool fromMinigame) = 0;
};

}  // namespace comps
