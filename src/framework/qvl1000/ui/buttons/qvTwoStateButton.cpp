/*
 * Plays a sprite's down sequence on a touch and returns it to up after updelay, whether or not the
 * finger has lifted. It fires on began alone and bypasses the base's press modes. onClick
 * therefore does not look at enabled, and no clickend follows the click.
 */
#include "framework/qvl1000/ui/buttons/qvTwoStateButton.h"

#include "platform/core/engine.h"
#include "framework/qvl1000/qvOptions.h"

namespace qvl1000 {

using platform::tbl;
using platform::Value;

void qvTwoStateButton::init(const Value& options) {
    qvButtonBase::init(options);
    body = options.get("sprite").as<platform::SpriteObject>();
    if (!body) {
        fatal("No sprite passed to qvTwoStateButton!");
        return;
    }
    opt::number(options, "updelay", updelay);
    if (auto g = group()) g->insert(body);
    body->setSequence("up");
    body->play();
}

bool qvTwoStateButton::onClick(const Value& event) {
    if (event.get("phase").str() != "began") return false;
    if (body) {
        body->setSequence("down");
        body->play();
    }
    auto& timers = platform::engine().timers;
    // A new press restarts the wait: with updelay 200, presses at 0 and 150 ms bring the sprite up
    // at 350, not 200.
    if (downtimer) timers.cancel(downtimer);
    // The weak reference lets the sprite go while the timer waits.
    std::weak_ptr<platform::SpriteObject> sprite = body;
    downtimer = timers.performWithDelay(updelay, [sprite](const Value&) {
        auto s = sprite.lock();
        if (s && !s->isRemoved()) {
            s->setSequence("up");
            s->play();
        }
    });
    if (ui)
        ui->dispatchEvent(tbl({{"name", "click"},
                               {"target", selfValue()},
                               {"x", event.get("x").toNumber()},
                               {"y", event.get("y").toNumber()}}));
    return true;
}

void qvTwoStateButton::teardown() {
    if (downtimer) platform::engine().timers.cancel(downtimer);
    downtimer.reset();
    qvButtonBase::teardown();
}

}  // namespace qvl1000
