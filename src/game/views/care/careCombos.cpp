/*
 * Turns the combo events of the runtime into moves of the egg, label texts and switches on the
 * tickle and poke microgames. comboStarted serves both the first move and the chained ones: it
 * shows the label and calls animate, whose branches each end in animDone, which dispatches the
 * reply event. comboEnded shows the total and restores the microgames. The moves share the rest
 * pose remembered at the first combo, and callbacks go through weak pointers and scene(), so they
 * do nothing once the scene is gone.
 */
#include "game/views/care/careCombos.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/actor/zaririactor.h"
#include "game/microgames/microBase.h"
#include "game/views/care/vGame.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {
constexpr double kLabelFade = 3000;
}

// The actor's place comes from its sprite fields every frame: a move tweens those (x, y) and the
// group's own scale and rotation.
class careCombos::ActorMover : public platform::Tweenable {
public:
    // Held weakly so that a running tween does not keep the actor alive; once it is gone, get and
    // set both answer false.
    std::weak_ptr<comps::zaririactor> actor;
    bool tweenGet(std::string_view prop, double& out) const override {
        auto a = actor.lock();
        if (!a || !a->group()) return false;
        if (prop == "x") out = a->x;
        else if (prop == "y") out = a->y;
        else if (prop == "yScale") out = a->group()->yScale();
        else if (prop == "rotation") out = a->group()->rotation();
        else return false;
        return true;
    }
    bool tweenSet(std::string_view prop, double v) override {
        auto a = actor.lock();
        if (!a || !a->group()) return false;
        if (prop == "x") a->x = v;
        else if (prop == "y") a->y = v;
        else if (prop == "yScale") a->group()->setYScale(v);
        else if (prop == "rotation") a->group()->setRotation(v);
        else return false;
        // The group is placed at once, with the height z taken off y: y 300 and z 20 put it at
        // 280. The sprite fields are written as well, because a position set on the group alone
        // would be overwritten by the actor's next frame.
        a->group()->setPosition(a->x, a->y - a->z);
        return true;
    }
};

std::shared_ptr<careCombos> careCombos::create(vGame& host) {
    auto c = std::make_shared<careCombos>();
    c->host_ = std::static_pointer_cast<vGame>(host.shared_from_this());
    std::weak_ptr<careCombos> weak = c;
    auto listen = [&](const char* name, void (careCombos::*fn)(const Value&)) {
        c->listeners_.push_back(platform::runtime().addEventListener(name, [weak, fn](const Value& e) -> Value {
            // The scene is checked on each event, so events that arrive between the scene's end
            // and destroy() are dropped.
            if (auto s = weak.lock(); s && s->scene()) ((*s).*fn)(e);
            return {};
        }));
    };
    listen("evtComboStarted", &careCombos::comboStarted);
    listen("evtComboChained", &careCombos::comboStarted);
    listen("evtComboEnded", &careCombos::comboEnded);
    // The scene's labels: 48 points below the microgame's (above them they would lie under the
    // name banner of the landscape screen), over the scene's layers.
    if (host.ui) {
        const auto& screen = AS().screen;
        // The place is computed in content coordinates and converted to those of ui. With a centre
        // of 360 and a height of 720 the label stands at 360 - 180 + 48 = 228.
        auto at = host.ui->contentToLocal(screen.centerX, screen.centerY - screen.height / 4 + 48);
        for (auto* l : {&c->comboindicator, &c->comboresult}) {
            *l = disp::newText(host.ui, "", at.x, at.y, "native.systemFont", 48);
            (*l)->setFillColor(1, 0, 1);
            (*l)->setAlpha(0);
        }
    }
    return c;
}

// Answers null as soon as the scene is destroyed, even while something else still holds its
// pointer.
std::shared_ptr<vGame> careCombos::scene() const {
    auto s = host_.lock();
    return s && !s->destroyed() ? s : nullptr;
}

void careCombos::destroy() {
    // Listeners go first, so that no event can add a timer or tween while the lists are being
    // emptied.
    for (auto id : listeners_) platform::runtime().removeEventListener(id);
    listeners_.clear();
    for (auto& t : timers_)
        if (t) platform::engine().timers.cancel(t);
    timers_.clear();
    for (auto& t : tweens_)
        if (t) platform::engine().transitions.cancel(t);
    tweens_.clear();
    for (auto* l : {&comboindicator, &comboresult})
        if (*l) {
            (*l)->removeSelf();
            l->reset();
        }
}

// Starts a transition and keeps its handle for destroy(). A null target gives a null handle, and
// done is then not called.
platform::TransitionHandle careCombos::tween(const platform::TweenablePtr& o, platform::TweenProps props, double time,
                                             std::function<void()> done) {
    if (!o) return nullptr;
    platform::TransitionOptions t;
    t.time = time;
    std::weak_ptr<careCombos> weak = weak_from_this();
    if (done)
        t.onComplete = [weak, done](const platform::TweenablePtr&) {
            // The lock keeps this object alive while done runs, which is why the callbacks in
            // animate may capture this directly.
            if (auto s = weak.lock(); s && s->scene()) done();
        };
    auto h = platform::engine().transitions.to(o, std::move(props), t);
    if (h) tweens_.push_back(h);
    return h;
}

void careCombos::showLabel(const platform::TextObjectPtr& label, const std::string& text) {
    if (!label) return;
    label->setText(text);
    label->setAlpha(1);
    label->toFront();
    tween(label, {{"alpha", 0}}, kLabelFade);
}

void careCombos::comboStarted(const Value& e) {
    auto s = scene();
    if (!s) return;
    // The enabled states are read on the first move only. A chained move would read the false set
    // here, and comboEnded would then leave both microgames off.
    if (e["name"].toString() == "evtComboStarted") {
        tickleWas = s->ticklemg ? std::optional<bool>(s->ticklemg->enabled) : std::nullopt;
        pokeWas = s->pokemg ? std::optional<bool>(s->pokemg->enabled) : std::nullopt;
        if (s->ticklemg) s->ticklemg->enable(false);
        if (s->pokemg) s->pokemg->enabled = false;
    }
    Value list = e["movelist"];
    const size_t n = list.length();
    const std::string action = e["action"].toString();
    if (n <= 1) {
        showLabel(comboindicator, "Egg performing " + action + " action!");
        // The pose is taken once for the life of this object. A later combo may start while the
        // egg is still on its way back, and a pose read then would become the new place of rest.
        if (!remembered && s->actor && s->actor->group()) {
            auto g = s->actor->group();
            remembered = true;
            ex = s->actor->x;
            ey = s->actor->y;
            exs = g->xScale();
            eys = g->yScale();
        }
    } else {
        // Lists count from 1, so n - 1 is the entry before the last: with the list jump, duck and
        // the action duck, the label reads "Action jump combo into duck!".
        showLabel(comboindicator, "Action " + list[static_cast<int>(n - 1)].toString() + " combo into " + action + "!");
    }
    animate(action, e["dir"].toString());
}

// Sends the reply that ends a move. With a delay of 0 it goes out within this call, otherwise from
// a timer that checks the scene first.
void careCombos::animDone(const std::string& action, const std::string& dir, double delay) {
    auto send = [action, dir] {
        platform::runtime().dispatchEvent(tbl({{"name", "evtComboAnimDone"}, {"action", action}, {"dir", dir}}));
    };
    if (delay <= 0) {
        send();
        return;
    }
    std::weak_ptr<careCombos> weak = weak_from_this();
    timers_.push_back(platform::engine().timers.performWithDelay(delay, [weak, send](const Value&) {
        if (auto s = weak.lock(); s && s->scene()) send();
    }));
}

void careCombos::animate(const std::string& action, const std::string& dir) {
    auto s = scene();
    if (!s || !s->actor || !s->actor->group()) {
        // With no egg to move the reply still goes out, so whoever waits for it is not left
        // hanging.
        animDone(action, dir, 0);
        return;
    }
    if (!mover_) mover_ = std::make_shared<ActorMover>();
    // One mover serves each move, and it is pointed at the scene's present actor every time.
    mover_->actor = s->actor;
    auto g = mover_;
    std::weak_ptr<careCombos> weak = weak_from_this();
    auto back = [weak, g](platform::TweenProps props) {
        if (auto c = weak.lock()) c->tween(g, std::move(props), 1000);
    };
    if (action == "jump") {
        // The egg rises 72 points in 1000 ms. The return takes another 1000 ms, but the reply goes
        // out 300 ms into it, so the next move can begin before the egg is down. The targets come
        // from the remembered ey, so such overlaps do not shift the resting place.
        tween(g, {{"y", ey - 72}}, 1000, [this, back, action, dir] {
            back({{"y", ey}});
            animDone(action, dir, 300);
        });
    } else if (action == "duck") {
        tween(g, {{"yScale", 0.5}}, 1000, [this, back, action, dir] {
            back({{"yScale", eys}});
            animDone(action, dir, 300);
        });
    } else if (action == "roll") {
        const auto& c = AS().content;
        auto parent = s->actor->group()->parent();
        const double edge = dir == "left" ? c.left : c.right;
        // The screen edge is in content coordinates while x is in those of the actor's parent,
        // hence the conversion.
        const double x = parent ? parent->contentToLocal(edge, 0).x : edge;
        tween(g, {{"rotation", dir == "left" ? -359 : 359}, {"x", x}}, 1200, [this, g, action, dir] {
            // Rotation and x jump back in one step with no return tween, so the reply can go out
            // at once.
            g->tweenSet("rotation", 0);
            g->tweenSet("x", ex);
            animDone(action, dir, 0);
        });
    } else {
        // Any other action is a sideways push. It has no tween whose end could be awaited, so the
        // reply comes after a fixed 1000 ms.
        if (s->actor) s->actor->impulse(dir == "left" ? -150 : 150);
        animDone(action, dir, 1000);
    }
}

void careCombos::comboEnded(const Value& e) {
    auto s = scene();
    if (!s) return;
    showLabel(comboresult, "Combos Performed: " + std::to_string(e["combos"].toInt(0)));
    // An empty optional means no state was stored, and the microgame is then left as it is. The
    // reset below keeps a second end event from applying old states.
    if (tickleWas && s->ticklemg) s->ticklemg->enable(*tickleWas);
    if (pokeWas && s->pokemg) s->pokemg->enabled = *pokeWas;
    tickleWas.reset();
    pokeWas.reset();
}

}  // namespace game::views
