/*
 * Plays one of three spell effects over an actor and announces the end with a runtime event. An
 * animation is created hidden, play places it, starts the effect for its kind and sets a timer,
 * and finish hides it and sends the event. The done flag is shared by finish and destroy:
 * whichever comes first settles the outcome, so the event goes out once at most, and an animation
 * destroyed early sends none.
 */
#include "game/vfx/spellAnimation.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/Application.h"
#include "game/addons/addonAudio.h"
#include "game/art/sheets.h"
#include "game/comps/zaririactor.h"
#include "game/vfx/sparkleEffect.h"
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

using addons::playSound;

platform::TransitionHandle move(const platform::DisplayObjectPtr& o, platform::TweenProps p, double ms, double delay = 0,
                                const std::string& easing = "linear") {
    platform::TransitionOptions t;
    t.time = ms;
    t.delay = delay;
    t.easing = easing;
    return platform::engine().transitions.to(o, std::move(p), t);
}
}  // namespace

std::shared_ptr<spellAnimation> spellAnimation::create(const std::string& kind, const platform::GroupPtr& parent,
                                                       const std::shared_ptr<comps::zaririactor>& actor,
                                                       const Value& spell) {
    // An unknown kind or no parent gives null, so callers must test the result. It also lets play
    // treat whatever is neither spider nor sparkle as the pie.
    if (!parent || (kind != "spellSpider" && kind != "spellSparkle" && kind != "spellPie")) return nullptr;
    auto a = std::make_shared<spellAnimation>();
    a->kind = kind;
    a->spell = spell;
    a->actor_ = actor;
    a->group = disp::newGroup(parent);
    a->group->name = kind;
    a->group->setVisible(false);
    return a;
}

// Stops the timers and the sparkle cloud; removing the group is left to destroy.
spellAnimation::~spellAnimation() {
    for (auto& t : timers_) platform::engine().timers.cancel(t);
    if (sparkle_) sparkle_->destroy();
}

void spellAnimation::destroy() {
    for (auto& t : timers_) platform::engine().timers.cancel(t);
    timers_.clear();
    // The cloud goes before the group it was created in.
    if (sparkle_) sparkle_->destroy();
    sparkle_.reset();
    if (group) {
        platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(group));
        group->removeSelf();
    }
    // Keeps a later play from starting on a removed group.
    done = true;
}

void spellAnimation::play() {
    // An animation plays once; a second call, or one after destroy, does nothing.
    if (played || done || !group) return;
    played = true;
    group->setVisible(true);
    group->toFront();
    // Over the egg: its body's top and middle in the group's frame.
    auto& as = AS();
    // Used when the actor is gone or has no eui: the content's centre, and 35 and 60 percent of
    // its height, so 224 and 384 for a height of 640.
    double x = as.content.centerX, top = as.content.height * 0.35, y = as.content.height * 0.6;
    if (auto a = actor_.lock(); a && a->eui && group->parent()) {
        auto topPt = a->eui->localToContent(0, 0);
        auto mid = a->eui->localToContent(0, -a->eui->contentHeight() * 0.35);
        // The actor and this group can sit under different parents, so points pass through content
        // coordinates to reach the group's frame.
        auto lt = group->contentToLocal(topPt.x, topPt.y);
        auto lm = group->contentToLocal(mid.x, mid.y);
        x = lt.x;
        top = lt.y;
        y = lm.y;
    }
    if (kind == "spellSpider") playSpider(x, top, y);
    else if (kind == "spellSparkle") playSparkle(x, y);
    else playPie(x, y);
    // The timer refers weakly to the animation, so it does not keep it alive. shared_from_this
    // needs a shared owner, which create provides.
    std::weak_ptr<spellAnimation> weak = shared_from_this();
    timers_.push_back(platform::engine().timers.performWithDelay(kLength, [weak](const Value&) {
        // The locked pointer holds the animation through finish, even if a listener of the event
        // drops the last other reference.
        if (auto s = weak.lock()) s->finish();
    }));
}

void spellAnimation::finish() {
    if (done) return;
    // Set before the event is sent, so a listener that calls back in finds the animation already
    // over.
    done = true;
    if (sparkle_) sparkle_->destroy();
    sparkle_.reset();
    // Hidden, not removed: the group stays under its parent until destroy.
    if (group) group->setVisible(false);
    platform::runtime().dispatchEvent(tbl({{"name", "evtSpellAnimDone"}, {"spell", spell}}));
}

void spellAnimation::playSpider(double x, double top, double) {
    playSound("spell_spider");
    auto sheet = art::newSheet(kSpider);
    // With top = 300 the spider hangs at 240 and starts at -180, a drop of 420.
    const double hang = top - 60, from = hang - 420;
    auto thread = disp::newRect(group, x, from - 300, 3, 600);
    thread->setFillColor(1, 1, 1, 0.8);
    thread->setAnchorY(1);
    // Without the sheet there is no spider and the thread moves alone; the null entry is skipped
    // in the loop below.
    auto spider = sheet ? disp::newSprite(group, sheet,
                                          platform::arr({tbl({{"name", "wriggle"}, {"start", 1}, {"count", 5},
                                                              {"time", 500}, {"loopCount", 0}})}))
                        : nullptr;
    if (spider) {
        spider->setPosition(x, from);
        spider->play();
    }
    for (const auto& o : {std::static_pointer_cast<platform::DisplayObject>(thread),
                          std::static_pointer_cast<platform::DisplayObject>(spider)}) {
        if (!o) continue;
        // Both objects shift by the same distance from their own start, so their spacing holds.
        // They descend until 800 ms, hang until 1600 and are back at y0 at 2300.
        const double y0 = o->y();
        move(o, {{"y", y0 + (hang - from)}}, 800, 0, "outQuad");
        move(o, {{"y", y0}}, 700, 1600, "inQuad");
    }
}

void spellAnimation::playSparkle(double x, double y) {
    playSound("spell_sparkle");
    // An invisible rectangle that serves only to give the cloud its box: x ± 160 and y ± 180 when
    // nothing above it is scaled.
    auto target = disp::newRect(group, x, y, 320, 360);
    target->setAlpha(0);
    sparkle_ = sparkleEffect::create(group, target, 30, 4, 1.4);
    // Twelve at once, so the cloud does not begin empty; at a rate of 30 they would take 0.4
    // seconds to build up.
    for (int i = 0; i < 12; ++i) sparkle_->spawn();
}

void spellAnimation::playPie(double x, double y) {
    playSound("spell_pie");
    auto& as = AS();
    auto fly = art::newSheet(kPieFly);
    auto splat = art::newSheet(kPieSplat);
    auto pie = fly ? disp::newImage(group, fly, 1) : nullptr;
    if (pie) {
        // Starts 150 beyond the content width and 120 above the point it hits.
        pie->setPosition(as.content.width + 150, y - 120);
        move(pie, {{"x", x}, {"y", y}}, 450, 0, "inQuad");
        // This tween serves as a timer: its alpha target is 1, and its completion hides the pie
        // just after the 450 ms flight ends.
        platform::TransitionOptions gone;
        gone.time = 1;
        gone.delay = 450;
        gone.onComplete = [](const platform::TweenablePtr& t) {
            if (auto o = std::dynamic_pointer_cast<platform::DisplayObject>(t)) o->setVisible(false);
        };
        platform::engine().transitions.to(pie, {{"alpha", 1}}, gone);
    }
    // Each picture depends on its own sheet, so either can show without the other.
    if (splat) {
        auto mark = disp::newImage(group, splat, 1);
        mark->setPosition(x, y);
        mark->setAlpha(0);
        // Appears within 1 ms as the pie lands, stays until 1400 ms, then slides down 60 while
        // fading and is gone at 2300.
        move(mark, {{"alpha", 1}}, 1, 450);
        move(mark, {{"alpha", 0}, {"y", y + 60}}, 900, 1400, "inQuad");
    }
}

}  // namespace vfx
