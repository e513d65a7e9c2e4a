#pragma once
// The risky request popup (template "RiskyRequest"): the egg itself, borrowed from the care
// scene's game layer, beside a card with the request's text and picture and, for a medium or high
// risk, a caution banner. Cancel refuses; OK grants: a roll of 1..100 against the risk's success
// threshold (EGGPREF_*_RISK_SUCCESS_THRESHOLD), after the heart-monitor sweep for a medium or
// high risk. The egg requests are paused while it is open.
//
// However the popup ends (OK, cancel, the back key, a close by anyone else), the borrowed actor
// goes back to the host's layer where and as it stood, the requests resume once, and onComplete
// runs exactly once: {state "success" | "failure", eggDied} or {state "cancelled"} when no result
// came. Taps outside the popup do nothing; the back key presses cancel.
//
// Arguments: {request (a risky request name, required), host (the care scene), onComplete,
// body {text}, cautionText {text}, buttons {ok, cancel: {onRelease}}}.

#include <functional>
#include <memory>
#include <string>

#include "game/widgets/popups/base.h"
#include "platform/value/value.h"

namespace popups {

using Completion = std::function<void(const platform::Value& result)>;

namespace riskyRequest {

constexpr const char* kTemplate = "RiskyRequest";
constexpr double kSweepMs = 4000, kBeatDelayMs = 800, kLowRiskMs = 10;

// Success when the roll (1..100) is at most the risk's threshold.
bool succeeds(const std::string& risk, double roll);
double threshold(const std::string& risk);

// Null (logged "Missing request identifier for popup!") without a request name, or for a name
// the risky table does not hold.
PopupPtr create(const platform::Value& args);
// The care scene's opener: create with onComplete.
bool open(const platform::Value& args, Completion onComplete);
// The popup now open (or queued), or null.
PopupPtr current();
// Forwards the frame to the borrowed actor (the popup also does it on each frame itself).
void update();

}  // namespace riskyRequest
}  // namespace popups
