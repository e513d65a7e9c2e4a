/*
 * Moves a view through its states; start, stop and their Done calls each check the state they
 * leave, so a repeated or late call changes nothing.
 */
#include "framework/qvl1000/ui/qvViewBase.h"

#include "platform/core/runtime.h"

namespace qvl1000 {

using platform::tbl;
using platform::Value;

void qvViewBase::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    platform::runtime().dispatchEvent(tbl({{"name", INIT_EVENT}, {"view", Value(shared_from_this())}}));
}

void qvViewBase::setState(const std::string& state) {
    // Copied first, since the event must carry the state being replaced.
    std::string old = viewState;
    viewState = state;
    platform::runtime().dispatchEvent(
        tbl({{"name", STATE_EVENT}, {"target", Value(shared_from_this())}, {"old", old}, {"new", state}}));
}

// Each step holds the view: a listener of the change may destroy it and drop the last holder.
void qvViewBase::start() {
    if (viewState != OFF) return;
    auto keep = shared_from_this();
    setState(START);
    // A listener may have called startDone during setState already; the state is then ON, onStart
    // still runs, and the startDone here is ignored.
    if (!onStart()) startDone();
}

void qvViewBase::startDone() {
    if (viewState != START) return;
    auto keep = shared_from_this();
    setState(ON);
}

void qvViewBase::stop() {
    if (viewState != ON) return;
    auto keep = shared_from_this();
    setState(STOP);
    if (!onStop()) stopDone();
}

void qvViewBase::stopDone() {
    if (viewState != STOP) return;
    auto keep = shared_from_this();
    setState(OFF);
}

}  // namespace qvl1000
