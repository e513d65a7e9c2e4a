#pragma once
// The drag microgame of medicine and sleep items: the egg watches the dragged item; dropped on the
// egg (on the mouth for an `onmouth` item) the item is given, then the microgame ends.

#include "game/microgames/microBase.h"
#include "platform/core/timer.h"

namespace comps {
class InventoryItem;
}

namespace microgames {

class mgConsume : public microBase {
public:
    static std::shared_ptr<mgConsume> create(const platform::Value& options = {}) { return make<mgConsume>(options); }
    const char* typeName() const override { return "mgConsume"; }

    void init(const platform::Value& options) override;
    bool onDragging(const platform::Value& event) override;
    void applyMedicine(const std::shared_ptr<comps::InventoryItem>& cell);

    // The pending return to "default"; it outlives the microgame (it holds only the actor weakly).
    platform::TimerHandle resetMood;
};

// Feeding has no microgame of its own (the kitchen's drag function feeds); this class keeps the name.
class mgEating : public microBase {
public:
    static std::shared_ptr<mgEating> create(const platform::Value& options = {}) { return make<mgEating>(options); }
    const char* typeName() const override { return "mgEating"; }
    void init(const platform::Value& options) override {
        microBase::init(options);
        name = "mgEating";
    }
};

}  // namespace microgames
