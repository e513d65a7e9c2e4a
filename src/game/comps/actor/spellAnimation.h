#pragma once
// The animations of the spells other players cast on an egg, played when the playroom's bottle is
// opened: spellPie (a pie lobbed into the egg's face, its splat and the clutter after), spellSparkle
// (a rainbow swept in by its turning mask over the egg) and spellSpider (a ball of spiders bounces in
// and bursts into running spiders). `create` answers a hidden group in the parent; `play` plays it
// once: its sound, the egg's eyes following what flies, the egg's mood (never while it sleeps) and
// "evtSpellAnimDone" {spell} at its end (1500 ms after the pie lands, 3000 ms after the sparkle
// starts, 3500 ms after the spider ball starts). `destroy` (the playroom's close) cancels the end
// timers and every tween it started; their late callbacks do nothing. The spiders' moves are
// counted by SPELLS_SPIDER_NUM_SPIDERS, SPELLS_SPIDER_NUM_MOVES and SPELLS_SPIDER_MOVE_DURATION of B
// (a value that is no positive number takes the shipped one, logged).

#include <memory>
#include <string>
#include <vector>

#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/display.h"
#include "platform/display/sprite.h"

namespace comps {
class zaririactor;
}
namespace vfx {

class spellAnimation : public std::enable_shared_from_this<spellAnimation> {
public:
    static constexpr double kSpiderSpiders = 6, kSpiderMoves = 4, kSpiderMoveMs = 400;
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
    bool played = false, done = false, destroyed = false;
    // The pie's pieces, the rainbow and its mask, the ball and the spiders (by kind).
    platform::SpriteObjectPtr pie, clutter, splat;
    platform::ImageObjectPtr rainbow, ball;
    platform::MaskPtr mask;
    std::vector<platform::SpriteObjectPtr> spiders;
    std::vector<int> movesLeft;


private:
    void finish();
    void setMood(const std::string& mood);
    void follow(const platform::DisplayObjectPtr& o);
    void unfollow();
    void playPie();
    void playSparkle();
    void playSpider();
    void runSpider(size_t i);
    platform::TransitionHandle tween(const platform::DisplayObjectPtr& o, platform::TweenProps p, double ms,
                                     const std::string& easing, std::function<void()> then = nullptr);
    void later(double ms, std::function<void(spellAnimation&)> fn);
    std::weak_ptr<comps::zaririactor> actor_;
    double ax_ = 0, ay_ = 0;  // the actor's display position at creation
    std::vector<platform::TimerHandle> timers_;
    std::vector<std::weak_ptr<platform::TransitionRecord>> tweens_;
};

}  // namespace vfx
