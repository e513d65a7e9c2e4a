#pragma once
// The tutorial rule that answers the first charm from a harvest tree in the neighbourhood
// ("evtCharmCollectedFromHarvestTree"). For now it only notes, once, that the moment came: the
// shop-keeper's speech it leads to ("TUTORIAL_TREE_CHARM") comes with the tutorial itself.

#include <memory>

#include "platform/core/runtime.h"

namespace tutorial {

class CharmTreeHarvest : public std::enable_shared_from_this<CharmTreeHarvest> {
public:
    static constexpr const char* kEvent = "evtCharmCollectedFromHarvestTree";
    static std::shared_ptr<CharmTreeHarvest> create();
    ~CharmTreeHarvest();
    // Whether the rule has run (it runs once).
    bool fired() const { return fired_; }

private:
    void onCharm();
    bool fired_ = false;
    platform::ListenerId listener_ = 0;
};

}  // namespace tutorial
