/*
 * Runs a small tap game on an icon: two taps shake it, the next one pays out a charm and sends it
 * off the screen. The button's release leads to onTap(), which either starts shake() or pays. The
 * flag `touchable` locks taps out while a shake runs, and `given` locks them out for good.
 */
#include "game/comps/hud/dailyCharm.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/services/hudCommon.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "platform/core/engine.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

std::shared_ptr<dailyCharm> dailyCharm::create(const Value& o) {
    std::shared_ptr<dailyCharm> d(new dailyCharm());
    d->group = disp::newGroup(std::dynamic_pointer_cast<platform::Group>(o["parent"].object()));
    d->group->name = "dailyCharm";
    disp::newImage(d->group, kImage);
    // Weak, because the charm owns the button and the button owns this closure; a shared pointer
    // would keep both alive for ever.
    std::weak_ptr<dailyCharm> weak = d;
    d->button_ = widgets::MakeSimpleButton(d->group, tbl({{"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                          if (auto s = weak.lock()) s->onTap();
                                                          return true;
                                                      })}}));
    return d;
}

void dailyCharm::onTap() {
    if (!touchable || given) return;
    const double now = platform::engine().clock.wallSeconds();
    if (touchTime == 0) touchTime = now;
    // The threshold is in seconds, as the wall clock is.
    if (now - touchTime > data::models::tuning("DAILY_CHARM_TAP_THRESHOLD_TIME", 5)) touchCount = 0;
    if (touchCount < 2) {
        ++touchCount;
        touchTime = now;
        shake();
        return;
    }
    touchable = false;
    given = true;
    auto& tr = platform::engine().transitions;
    platform::TransitionOptions a;
    a.time = 200;
    tr.to(group, {{"alpha", 1}}, a);
    platform::TransitionOptions s;
    s.time = 200;
    s.delay = 100;
    tr.to(group, {{"xScale", 0.5}, {"yScale", 0.5}}, s);
    platform::TransitionOptions f;
    f.time = 500;
    f.delay = 100;
    auto& as = AS();
    if (group && group->parent()) {
        // The target lies one screen height above the top edge, converted because x and y are in
        // the parent's coordinates.
        auto p = group->parent()->contentToLocal(as.content.width, -as.content.height);
        tr.to(group, {{"x", p.x}, {"y", p.y}}, f);
    }
    // Paid at once rather than when the flight ends, so destroying the icon in mid-air does not
    // lose the charm.
    if (auto user = data::models::sessionUser()) {
        user->adjustCharms(tbl({{"charms", 1}}));
        hud::saveUserNow();
        Log::info("dailyCharm: one charm given");
    }
}

void dailyCharm::shake() {
    if (!group) return;
    touchable = false;
    std::weak_ptr<dailyCharm> weak = weak_from_this();
    // This is the resting height, since no second shake can start while `touchable` is false.
    const double y0 = group->y();
    auto& tr = platform::engine().transitions;
    platform::TransitionOptions o;
    o.time = 100;
    tr.to(group, {{"y", y0 + 10}}, o);
    o.delay = 100;
    tr.to(group, {{"y", y0 - 10}}, o);
    o.delay = 200;
    // Set just before the last tween, so taps open again after 300 ms.
    o.onComplete = [weak](const platform::TweenablePtr&) {
        if (auto s = weak.lock()) s->touchable = !s->given;
    };
    tr.to(group, {{"y", y0}}, o);
}

void dailyCharm::destroy() {
    if (group) {
        // Cancelled first, so that no tween goes on moving a removed group.
        platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(group));
        group->removeSelf();
    }
    group = nullptr;
}

}  // namespace comps
