/*
 * Plays one of three spell effects on an egg: a thrown pie, a rainbow turned into view by its
 * mask, or a ball that lets out spiders. create builds the hidden pieces and play starts them
 * once. Each sequence is then a chain of tweens and delayed calls that leads to finish, which
 * sends the done event. The helpers tween and later record what they start, so destroy can break
 * the chain at any step, and after that no done event is sent.
 */
#include "game/comps/actor/spellAnimation.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/addons/addonAudio.h"
#include "game/art/sheets.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace vfx {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {
constexpr const char* kSpider = "art/nestara/spells/vfx_spell_spider";
constexpr const char* kPieFly = "art/nestara/spells/vfx_spell_pie_2";
constexpr const char* kPieSplat = "art/nestara/spells/vfx_spell_pie_1";
constexpr const char* kRainbow = "art/nestara/spells/vfx_spell_rainbow.png";
constexpr const char* kRainbowMask = "art/nestara/spells/vfx_spell_rainbow_rainbow.png";
constexpr const char* kBall = "art/nestara/spells/vfx_spell_spiderball.png";

platform::SpriteObjectPtr sprite(const platform::GroupPtr& g, const char* table, Value seq) {
    auto sheet = art::newSheet(table);
    return sheet ? disp::newSprite(g, sheet, seq) : nullptr;
}

Value seq(const char* name, Value frames, double time, int loops) {
    return tbl({{"name", name}, {"frames", frames}, {"time", time}, {"loopCount", loops}});
}
}  // namespace

std::shared_ptr<spellAnimation> spellAnimation::create(const std::string& kind, const platform::GroupPtr& parent,
                                                       const std::shared_ptr<comps::zaririactor>& actor,
                                                       const Value& spell) {
    // An unknown kind or a missing parent gives null, so callers must test the result.
    if (!parent || (kind != "spellSpider" && kind != "spellSparkle" && kind != "spellPie")) return nullptr;
    auto a = std::make_shared<spellAnimation>();
    a->kind = kind;
    a->spell = spell;
    a->actor_ = actor;
    a->group = disp::newGroup(parent);
    a->group->name = kind;
    a->group->setVisible(false);
    // The actor's place is read once here, so the effect keeps aiming at this point even if the
    // actor moves later.
    if (actor && actor->ui) {
        a->ax_ = actor->ui->x();
        a->ay_ = actor->ui->y();
    }
    auto& g = a->group;
    if (kind == "spellPie") {
        a->pie = sprite(g, kPieFly, platform::arr({seq("spellPieFly", platform::arr({1}), 0, 1)}));
        a->clutter = sprite(g, kPieSplat, platform::arr({seq("spellPieClutter", platform::arr({3, 3}), 600, 1)}));
        a->splat = sprite(g, kPieSplat, platform::arr({seq("spellPieSplat", platform::arr({2, 1, 1}), 900, 1)}));
        for (auto& s : {a->clutter, a->splat})
            if (s) s->pause();
        a->ay_ -= 80;
    } else if (kind == "spellSparkle") {
        a->rainbow = disp::newImage(g, kRainbow);
        a->mask = disp::newMask(kRainbowMask);
        if (a->mask) g->setMask(a->mask);
        g->setPosition(a->ax_, a->ay_ - 160);
    } else {
        const int n = static_cast<int>(data::models::positiveTuning("SPELLS_SPIDER_NUM_SPIDERS", kSpiderSpiders, "spellAnimation"));
        for (int i = 0; i < n; ++i) {
            auto s = sprite(g, kSpider, platform::arr({seq("spellSpider", platform::arr({1, 2, 3, 4, 5}), 600, 0)}));
            // A sprite that cannot be made ends the loop with fewer spiders. Both lists grow
            // together, since runSpider uses one index for the two.
            if (!s) break;
            s->setVisible(false);
            a->spiders.push_back(s);
            a->movesLeft.push_back(0);
        }
        a->ball = disp::newImage(g, kBall);
    }
    return a;
}

spellAnimation::~spellAnimation() { destroy(); }

void spellAnimation::destroy() {
    if (destroyed) return;
    // Set before the cleanup, so any callback that still arrives finds the effect ended.
    destroyed = true;
    for (auto& t : timers_) platform::engine().timers.cancel(t);
    timers_.clear();
    // The handles are held weakly; those of tweens that no longer exist are skipped.
    for (auto& w : tweens_)
        if (auto h = w.lock()) platform::engine().transitions.cancel(h);
    tweens_.clear();
    // The eyes let go of their target before the group that holds it is removed.
    unfollow();
    if (group) group->removeSelf();
}

platform::TransitionHandle spellAnimation::tween(const platform::DisplayObjectPtr& o, platform::TweenProps p, double ms,
                                                 const std::string& easing, std::function<void()> then) {
    if (!o || destroyed) return nullptr;
    platform::TransitionOptions t;
    t.time = ms;
    t.easing = easing;
    if (then) {
        // The tween does not keep the effect alive. The steps passed as `then` capture a raw
        // `this`, which holds because the lock lasts for the whole call.
        std::weak_ptr<spellAnimation> weak = shared_from_this();
        t.onComplete = [weak, then](const platform::TweenablePtr&) {
            if (auto s = weak.lock(); s && !s->destroyed) then();
        };
    }
    auto h = platform::engine().transitions.to(o, std::move(p), t);
    tweens_.push_back(h);
    return h;
}

// The delayed step gets the locked effect as its argument, so steps can use that instead of
// capturing `this`. This object must be owned by a shared_ptr.
void spellAnimation::later(double ms, std::function<void(spellAnimation&)> fn) {
    std::weak_ptr<spellAnimation> weak = shared_from_this();
    timers_.push_back(platform::engine().timers.performWithDelay(ms, [weak, fn](const Value&) {
        if (auto s = weak.lock(); s && !s->destroyed) fn(*s);
    }));
}

void spellAnimation::setMood(const std::string& mood) {
    auto a = actor_.lock();
    if (!a || a->destroyed()) return;
    // A sleeping egg keeps its face through the whole effect.
    if (auto egg = a->model(); egg && egg->getStatus() == "sleeping") return;
    a->setMood(mood);
}

void spellAnimation::follow(const platform::DisplayObjectPtr& o) {
    if (auto a = actor_.lock(); a && !a->destroyed() && o) a->trackTarget(Value(std::static_pointer_cast<platform::Object>(o)));
}

void spellAnimation::unfollow() {
    if (auto a = actor_.lock(); a && !a->destroyed()) a->trackTarget(Value());
}

void spellAnimation::play() {
    if (played || destroyed || !group) return;
    played = true;
    group->toFront();
    if (kind == "spellPie") playPie();
    else if (kind == "spellSparkle") playSparkle();
    else playSpider();
}

void spellAnimation::finish() {
    // The event goes out at most once, and not at all after destroy.
    if (done || destroyed) return;
    done = true;
    platform::runtime().dispatchEvent(tbl({{"name", "evtSpellAnimDone"}, {"spell", spell}}));
}

void spellAnimation::playPie() {
    const double lx = ax_ - 128, ly = ay_ - 77;
    addons::playSound("spell_pie");
    for (auto& s : {clutter, splat}) {
        if (!s) continue;
        s->setVisible(false);
        s->pause();
        s->setFrame(1);
        s->setPosition(ax_, ay_);
    }
    const auto& screen = AS().screen;
    if (pie) {
        pie->setPosition(screen.left, screen.top + screen.height);
        pie->setVisible(true);
        pie->setRotation(30);
        pie->setScale(1, 1);
    }
    group->setVisible(true);
    follow(pie);
    // Sideways motion, turn and shrink take the full 800 ms, while the height is split into two
    // tweens of 400 ms, slowing towards the top and speeding up on the fall, which bends the path
    // into an arc. With ay_ at 400, ly is 323 and the top is 253. The halves must add up to the
    // full time, or the pie would splat beside its mark.
    tween(pie, {{"x", lx}, {"rotation", 60}, {"xScale", 0.87}, {"yScale", 0.87}}, 800, "linear");
    tween(pie, {{"y", ly - 70}}, 400, "outQuad", [this, ly] {
        tween(pie, {{"y", ly}}, 400, "inQuad", [this] {
            unfollow();
            if (pie) pie->setVisible(false);
            if (splat) {
                splat->setVisible(true);
                splat->play();
            }
            setMood("terror");
            // Counted from the throw, the splat comes at 800 ms, the clutter at 1800 and the end
            // at 2300.
            later(1000, [](spellAnimation& s) {
                if (s.clutter) {
                    s.clutter->setFrame(1);
                    s.clutter->setVisible(true);
                }
                s.later(500, [](spellAnimation& t) {
                    t.finish();
                    t.setMood("happy");
                    for (auto& p : {t.clutter, t.splat}) {
                        if (!p) continue;
                        p->setVisible(false);
                        p->pause();
                    }
                });
            });
        });
    });
}

void spellAnimation::playSparkle() {
    // The start angle is set before the group is shown, so the rainbow does not flash up in its
    // final position.
    group->tweenSet("maskRotation", -180);
    group->setVisible(true);
    addons::playSound("spell_sparkle");
    setMood("happy");
    tween(group, {{"maskRotation", 0}}, 1500, "linear", [this] {
        // The finished rainbow rests as long as it took to turn, which makes 3000 ms in all.
        later(1500, [](spellAnimation& s) {
            s.group->setVisible(false);
            s.finish();
        });
    });
}

void spellAnimation::playSpider() {
    addons::playSound("spell_spider");
    const auto& screen = AS().screen;
    if (ball) {
        ball->setVisible(true);
        ball->setPosition(screen.left, AS().content.centerY);
    }
    group->setVisible(true);
    follow(ball);
    tween(ball, {{"x", ax_}}, 1400, "linear");
    // The steady move in x and the bounce in y are separate tweens of equal length, so the ball
    // hops sideways. Only this one carries the next step, which therefore runs once.
    tween(ball, {{"y", ay_}}, 1400, "outBounce", [this] {
        unfollow();
        const int moves = static_cast<int>(data::models::positiveTuning("SPELLS_SPIDER_NUM_MOVES", kSpiderMoves, "spellAnimation"));
        for (size_t i = 0; i < spiders.size(); ++i) {
            auto& s = spiders[i];
            s->setPosition(ball ? ball->x() : ax_, ball ? ball->y() : ay_);
            s->setVisible(true);
            movesLeft[i] = moves;
            s->play();
            runSpider(i);
        }
        setMood("terror");
        // The effect ends 2100 ms after the ball lands, 3500 ms after the start, whether or not
        // the spiders have used up their moves.
        later(2100, [](spellAnimation& s) {
            s.group->setVisible(false);
            s.finish();
            s.setMood("happy");
        });
    });
}

void spellAnimation::runSpider(size_t i) {
    if (destroyed || i >= spiders.size()) return;
    // The count drops before the test, so a budget of 4 gives 3 moves.
    --movesLeft[i];
    if (movesLeft[i] <= 0) return;
    auto& s = spiders[i];
    // A draw of 100 for x gives 200 to the right, and one of 500 gives 200 to the left. The y part
    // is always negative, so spiders climb with every move. Each move starts where the last one
    // ended, and its completion calls this method again.
    const double dx = 300 - util::random(1, 600), dy = -(75 + util::random(1, 150));
    tween(s, {{"x", s->x() + dx}, {"y", s->y() + dy}}, data::models::positiveTuning("SPELLS_SPIDER_MOVE_DURATION", kSpiderMoveMs, "spellAnimation"), "linear",
          [this, i] { runSpider(i); });
}

}  // namespace vfx
