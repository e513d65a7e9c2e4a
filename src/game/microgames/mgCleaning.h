#pragma once
// The drag microgame of hygiene items: every scrubMinDist points rubbed over the egg is one scrub
// step on the zone under the finger (four zones cut by two lines through the body), which cleans
// it through the egg model, rocks the egg and throws the item's bubbles. The item wears by the
// distance rubbed; a used-up unit puffs away and the drag ends when none is left.

#include "game/microgames/microBase.h"
#include "platform/core/timer.h"
#include "platform/display/display.h"

namespace comps {
class InventoryItem;
}

namespace microgames {

class mgCleaning : public microBase {
public:
    // Scrub steps one move can make at most (a jump across the screen is no hundred scrubs).
    static constexpr int kMaxStepsPerMove = 8;
    static std::shared_ptr<mgCleaning> create(const platform::Value& options = {}) { return make<mgCleaning>(options); }
    const char* typeName() const override { return "mgCleaning"; }

    double scrubImpulse = 5, minD = 65, minD2 = 65 * 65;
    bool isoff = true;
    double xstart = 0, ystart = 0;
    int lastSignDX = 0;
    bool applied = false;
    // A scrub left dirt showing: the zones' pictures follow the egg's values a frame later, so the
    // frame that sees the last dirt gone reports the egg clean.
    bool cleanPending = false;
    // The zone lines in the body-background group's coordinates: A (a1, a2), B (b1, b2).
    platform::Point a1, a2, b1, b2;
    platform::GroupPtr bui;
    std::shared_ptr<comps::InventoryItem> item;
    bool showingMeter = false, meterVisible = false;
    platform::TimerHandle meterTimer;
    platform::GroupPtr debugLines;

    void init(const platform::Value& options) override;
    bool onDragging(const platform::Value& event) override;
    void adjustDurability(double delta, const platform::Value& touch);
    void scrub(const platform::Value& touch, const std::shared_ptr<comps::InventoryItem>& cell);
    // The zone (1 top, 2 left, 3 right, 4 bottom) of a content point on the egg as it stands now.
    int zoneAt(double x, double y) const;
    // Q right of the line P1 -> P2 on the screen (y grows downward).
    static bool linetest(platform::Point p1, platform::Point p2, platform::Point q);
    void update() override;
    // Sends "evtEggCleaned" once the actor shows no dirt after a scrub.
    void reportClean();

protected:
    void teardown() override;

private:
    void checkItem();
};

}  // namespace microgames
