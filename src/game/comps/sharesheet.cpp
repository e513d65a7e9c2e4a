/*
 * Fades one group in and out and keeps the options of the last show until hide. The enabled flag
 * and the options change at once, while the alpha follows by a transition.
 */
#include "game/comps/sharesheet.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "platform/core/engine.h"

namespace comps {

std::shared_ptr<sharesheet> sharesheet::create(const platform::Value& opts) {
    auto s = std::make_shared<sharesheet>();
    s->group = platform::display::newGroup(opts["parent"].as<platform::Group>());
    // Starts fully transparent as well as hidden, so that the first show has a fade to run.
    s->group->setAlpha(0);
    s->group->setVisible(false);
    return s;
}

void sharesheet::show(const platform::Value& opts) {
    options = opts;
    enabled = true;
    group->setVisible(true);
    platform::TransitionOptions t;
    t.time = 100;
    platform::engine().transitions.to(std::static_pointer_cast<platform::Tweenable>(group), {{"alpha", 1}}, t);
}

void sharesheet::hide(double ms) {
    enabled = false;
    options = platform::Value();
    platform::TransitionOptions t;
    t.time = ms < 0 ? 100 : ms;
    // The callback holds the group weakly, so a running fade's callback doesn't keep it alive;
    // visibility goes off only after the fade.
    std::weak_ptr<platform::Group> weak = group;
    t.onComplete = [weak](const platform::TweenablePtr&) {
        if (auto g = weak.lock()) g->setVisible(false);
    };
    platform::engine().transitions.to(std::static_pointer_cast<platform::Tweenable>(group), {{"alpha", 0}}, t);
}

void sharesheet::position(const platform::Value& opts) {
    if (!group) return;
    if (auto p = opts["parent"].as<platform::Group>()) p->insert(group);
    else if (auto cur = group->parent()) cur->insert(group);
    auto& as = AS();
    // On a screen 1000 wide the default x is 940.
    group->setPosition(opts["x"].toNumber(as.width - 60), opts["y"].toNumber(as.height - 60));
}

}  // namespace comps
