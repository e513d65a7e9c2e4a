#pragma once
// The cast-spell popup the care scene opens, in its least form: an OkCancel popup naming what it
// stands for that keeps its pending request, which `answer` completes with any outcome (the tests
// command it). Sending the spell belongs to the spell popup.

#include <functional>
#include <memory>
#include <string>

#include "platform/value/value.h"

namespace popups {

using Completion = std::function<void(const platform::Value& result)>;

namespace castSpell {
// {host, spell (item id), egg (egg id)}; onComplete gets {state "confirmed" | "refused" | "error" |
// "cancelled", code}. False (nothing opens, onComplete never runs) when it cannot be loaded: no
// spell id, or one already pending.
bool open(const platform::Value& args, Completion onComplete);
bool pending();
// Completes the pending request (once); false when none is pending.
bool answer(const std::string& state, double code = 0);
}  // namespace castSpell

// The online world's result dialog for a result code (an Ok popup naming the code).
void openNestaraResultDialog(const platform::Value& code);

}  // namespace popups
