#pragma once
// A hatchwell script built step by step, for the runs that kill the game at one of its steps.

#include <string>

#include "platform/value/value.h"

namespace hwrun {

struct Script {
    platform::Value steps = platform::arr({});
    Script& tap(double x, double y, double wait) {
        steps.table()->append(platform::tbl({{"touch", platform::arr({x, y})}, {"phase", "began"}}));
        steps.table()->append(platform::tbl({{"touch", platform::arr({x, y})}, {"phase", "ended"}}));
        return this->wait(wait);
    }
    Script& tapName(const std::string& name, double wait) {
        steps.table()->append(platform::tbl({{"tap-name", name}}));
        return this->wait(wait);
    }
    // A finger laid at `from`, moved to `to` in twelve moves and lifted.
    Script& drag(double x0, double y0, double x1, double y1, double wait) {
        steps.table()->append(platform::tbl({{"touch", platform::arr({x0, y0})}, {"phase", "began"}}));
        for (int k = 1; k <= 12; ++k) {
            this->wait(33);
            steps.table()->append(platform::tbl({{"touch", platform::arr({x0 + (x1 - x0) * k / 12, y0 + (y1 - y0) * k / 12})}, {"phase", "moved"}}));
        }
        steps.table()->append(platform::tbl({{"touch", platform::arr({x1, y1})}, {"phase", "ended"}}));
        return this->wait(wait);
    }
    // A key as the device sends it ("back").
    Script& key(const std::string& name, double wait) {
        steps.table()->append(platform::tbl({{"key", name}}));
        return this->wait(wait);
    }
    Script& wait(double ms) {
        steps.table()->append(platform::tbl({{"wait", ms}}));
        return *this;
    }
    Script& look(const std::string& tree) {
        steps.table()->append(platform::tbl({{"dump-tree", tree}}));
        return *this;
    }
    Script& shot(const std::string& png) {
        steps.table()->append(platform::tbl({{"screenshot", png}}));
        return *this;
    }
    // The step number (1-based) of the last step: the kill point's N.
    size_t last() const { return steps.length(); }
    // The title's play area, the neighbourhood's house: the nursery.
    Script& toNursery() { return wait(3500).tap(480, 300, 4000).tap(480, 330, 2000); }
    // Then the first basket: the care scene.
    Script& toCare() { return toNursery().tap(480, 450, 3000); }
};

}  // namespace hwrun
