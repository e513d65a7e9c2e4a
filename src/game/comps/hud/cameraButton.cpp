/*
 * Wraps a game button and passes recording events on to the two functions its creator gave; the
 * class itself doesn't change how the button looks or reacts. create() builds the button, adds the
 * listeners and then checks for a recording already running, so the first state fits. The
 * listeners go with the button's finalize event or with this object, whichever comes first.
 */
#include "game/comps/hud/cameraButton.h"

#include "game/context.h"
#include "game/uiservices/replays.h"

namespace comps {

using platform::tbl;
using platform::Value;

std::shared_ptr<cameraButton> cameraButton::create(const Value& options) {
    std::shared_ptr<cameraButton> c(new cameraButton());
    c->disableFn_ = options["disableFunction"];
    c->enableFn_ = options["enableFunction"];
    c->button = widgets::Button::create(tbl({{"defaultFile", options["defaultFile"]},
                                             {"parent", options["parent"]},
                                             {"x", options["x"].toNumber(0)},
                                             {"y", options["y"].toNumber(0)},
                                             {"onRelease", options["onRelease"]}}));
    if (!c->button) return nullptr;
    c->button->name = "cameraButton";
    // The callbacks hold weak pointers, so the listeners don't keep this object alive; whoever
    // needs the events handled must keep the returned pointer.
    std::weak_ptr<cameraButton> weak = c;
    auto& rt = platform::runtime();
    c->listeners_.push_back(rt.addEventListener("evtReplaysStartedRecording", [weak](const Value&) -> Value {
        if (auto s = weak.lock()) s->disable();
        return {};
    }));
    c->listeners_.push_back(rt.addEventListener("evtReplaysStoppedRecording", [weak](const Value&) -> Value {
        if (auto s = weak.lock()) s->enable();
        return {};
    }));
    c->button->addEventListener("finalize", [weak](const Value&) -> Value {
        if (auto s = weak.lock()) s->removeListeners();
        return {};
    });
    auto app = game::context();
    if (app && app->replays && app->replays->isActive()) c->disable();
    return c;
}

cameraButton::~cameraButton() { removeListeners(); }

// Can run on finalize and again in the destructor; the cleared list leaves the second call nothing
// to do.
void cameraButton::removeListeners() {
    for (auto id : listeners_) platform::runtime().removeEventListener(id);
    listeners_.clear();
}

void cameraButton::disable() {
    if (disableFn_.isFunction()) disableFn_.call({Value(std::static_pointer_cast<platform::Object>(button))});
}

void cameraButton::enable() {
    if (enableFn_.isFunction()) enableFn_.call({Value(std::static_pointer_cast<platform::Object>(button))});
}

}  // namespace comps
