/*
 * Builds a small set of step buttons over the wardrobe and turns each press into a new scale or
 * angle on the edit box's target. make() returns null unless wanted() passes, so whoever holds the
 * result must allow for an empty pointer. The button callbacks go through one wrapper that holds
 * the buttons and the room weakly and drops a press once either is gone. step() owns the running
 * scale and angle, while slide() moves the inner group and touches neither. destroy() takes the
 * group off the display and lets the buttons go.
 */
#include "game/views/care/svWardrobe_dev.h"

#include <cmath>
#include <cstdio>

#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppConsts.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/context.h"
#include "game/comps/shelf/editSelectBox.h"
#include "game/views/care/svWardrobe.h"
#include "platform/core/engine.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

// Resting y of the inner group. The step buttons sit at y 50 inside it, so they stand at -50 when
// it is up and at 50 when it is down.
constexpr double kUp = -100, kDown = 0;
constexpr const char* kLabels[] = {"Scale -", "Scale +", "Rotate -", "Rotate +"};

bool wanted() {
    auto app = game::context();
    auto flags = qvl1000::global("CONST").as<qvl1000::qvAppConsts>();
    // Tested left to right: app and flags are known to exist before they are read.
    return app && flags && flags->SIM && app->env >= qvl1100::qvApplicationBase::ENV_DEV;
}

std::string shown(double v) {
    char b[32];
    // %g drops trailing zeros and keeps six significant digits, so 1.0 is shown as "1" and 0.9 as
    // "0.9".
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

}  // namespace

std::shared_ptr<wardrobeDevButtons> wardrobeDevButtons::make(svWardrobe& room) {
    if (!wanted()) return nullptr;
    auto d = std::make_shared<wardrobeDevButtons>();
    auto& as = AS();
    d->group = disp::newGroup(room.group());
    d->group->name = "wardrobeDev";
    d->inner = disp::newGroup(d->group);
    d->inner->setPosition(0, kUp);
    std::weak_ptr<wardrobeDevButtons> weak = d;
    // The room must already be owned by a shared_ptr, because shared_from_this() is called on it.
    std::weak_ptr<svWardrobe> weakRoom = std::static_pointer_cast<svWardrobe>(room.shared_from_this());
    // The captures are weak because the buttons struct owns the buttons that carry these
    // callbacks: a strong one would keep the struct alive through itself.
    auto onRelease = [weak, weakRoom](std::function<void(wardrobeDevButtons&, svWardrobe&)> fn) {
        return platform::fn([weak, weakRoom, fn](const platform::Args&) -> Value {
            auto s = weak.lock();
            auto r = weakRoom.lock();
            if (s && r && !r->destroyed()) fn(*s, *r);
            return {};
        });
    };
    for (int i = 0; i < 4; ++i) {
        const std::string what = i < 2 ? "scale" : "rotate";
        // i from 0 to 3 gives scale -1, scale +1, rotate -1, rotate +1, the order of kLabels and
        // of the indices step() uses.
        const int dir = i % 2 ? 1 : -1;
        auto b = platform::widgets::Button::create(tbl({
            {"defaultFile", "art/menus/quickbtnbg.png"},
            {"width", 100},
            {"height", 50},
            {"label", kLabels[i]},
            {"fontSize", 16},
            {"labelColor", tbl({{"default", platform::arr({1, 1, 1, 1})}, {"over", platform::arr({0, 0, 0, 0.5})}})},
            // Below the top edge once the group is down (at -50 the row would stay above the screen).
            {"x", as.w50 + i * 101},
            {"y", 50},
            {"parent", Value(std::static_pointer_cast<platform::Object>(d->inner))},
            {"onRelease", onRelease([what, dir](wardrobeDevButtons& s, svWardrobe& r) { s.step(r, what, dir); })},
        }));
        if (b) b->name = std::string("wardrobeDev_") + kLabels[i];
        // Pushed even when creation gave null, so positions still match the indices in step(),
        // which tests the entry before using it.
        d->buttons.push_back(b);
    }
    d->toggle = platform::widgets::Button::create(tbl({
        {"defaultFile", "art/menus/quickbtnbg.png"},
        {"width", 200},
        {"height", 50},
        {"label", "SHOW"},
        {"fontSize", 18},
        {"labelColor", tbl({{"default", platform::arr({1, 1, 1, 1})}, {"over", platform::arr({0, 0, 0, 0.5})}})},
        {"x", as.content.width - 50},
        {"y", as.h50},
        {"parent", Value(std::static_pointer_cast<platform::Object>(d->group))},
        {"onRelease", onRelease([](wardrobeDevButtons& s, svWardrobe&) { s.slide(); })},
    }));
    if (d->toggle) d->toggle->name = "wardrobeDev_toggle";
    return d;
}

void wardrobeDevButtons::step(svWardrobe& room, const std::string& what, int dir) {
    if (!room.editmode || !room.box || !room.box->target) return;
    auto& box = *room.box;
    int idx = 0;
    if (what == "scale") {
        // Tenths kept whole, so ten steps down and up come back to 1 exactly.
        scale = std::max(0.1, std::round((scale + 0.1 * dir) * 10) / 10);
        box.target->setScale(scale, scale);
        box.updateTargetGlobalScale();
        box.applyScale();
        idx = dir < 0 ? 0 : 1;
        // The label is rebuilt from kLabels, so values do not pile up: the first press up reads
        // "Scale + 1.1". The other button of the pair keeps the value it last showed.
        if (buttons[idx]) buttons[idx]->setLabel(std::string(kLabels[idx]) + " " + shown(scale));
    } else {
        // A running total that is not wrapped at 360: 73 presses up show 365.
        angle += 5 * dir;
        box.target->setRotation(angle);
        box.applyRotation();
        idx = dir < 0 ? 2 : 3;
        if (buttons[idx]) buttons[idx]->setLabel(std::string(kLabels[idx]) + " " + shown(angle));
    }
    box.refresh();
}

void wardrobeDevButtons::slide() {
    if (!inner) return;
    down = !down;
    // A press during the 300 ms slide must first drop the running move, or two transitions would
    // drive the same y. The new one starts from wherever the group is then.
    platform::engine().transitions.cancel(inner);
    platform::TransitionOptions t;
    t.time = 300;
    platform::engine().transitions.to(inner, {{"y", down ? kDown : kUp}}, t);
    if (toggle) toggle->setLabel(down ? "HIDE" : "SHOW");
}

void wardrobeDevButtons::toFront() {
    if (group && !group->isRemoved()) group->toFront();
}

void wardrobeDevButtons::destroy() {
    // The transition is cancelled while inner is still held. Each pointer is tested here and
    // cleared below, so a second call finds nothing to do.
    if (inner) platform::engine().transitions.cancel(inner);
    if (group) group->removeSelf();
    group.reset();
    inner.reset();
    toggle.reset();
    buttons.clear();
}

}  // namespace game::views
