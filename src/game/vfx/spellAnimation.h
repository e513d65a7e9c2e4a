#pragma once
// The animations of the spells other players cast on an egg, played when the playroom's bottle is
// opened: spellSpider (a spider lets itself down on its thread over the egg, wriggles and climbs
// back), spellSparkle (a burst of sparkles over the egg) and spellPie (a pie flies into the egg's
// face and splats). `create` answers a hidden group in the parent; `play` shows it, plays the
// spell's sound and dispatches "evtSpellAnimDone" {spell} at its end. Everything delayed holds the
// animation weakly; `destroy` (or the group's removal) ends it early without the event.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/timer.h"
#include "platform/display/display.h"

namespace comps {
class zaririactor;
}
namespace vfx {
class sparkleEffect;

class spellAnimation : public std::enable_shared_from_this<spellAnimation> {
public:
    static constexpr double kLength = 2400;  // ms from play to the end event
    // kind: "spellSpider", "spellSparkle" or "spellPie"; null for another name.
    static std::shared_ptr<spellAnimation> create(const std::string& kind, const platform::GroupPtr& parent,
                                                  const std::shared_ptr<comps::zaririactor>& actor,
                                                  const platform::Value& spell);
    ~spellAnimation();
    void play();
    void destroy();

    std::string kind;
    platform::Value spell;
    platform::GroupPtr group;
    bool played = false, done = false;

private:
    void finish();
    void playSpider(double x, double top, double y);
    void playSparkle(double x, double y);
    void playPie(double x, double y);
    std::weak_ptr<comps::zaririactor> actor_;
    std::vector<platform::TimerHandle> timers_;
    std::shared_ptr<sparkleEffect> sparkle_;
};

}  // namespace vfx
