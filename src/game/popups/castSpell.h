#pragma once
// The spell popup (template "CastSpell"): while visiting, the player sends a spell to the visited
// player with a greeting (1..5) and a message (1..10) chosen on two picker wheels over their text
// boxes. OK hides it and opens the status popup "CHECK_SPELL_STATUS"; the spell joins the send
// queue. Cancel and the back key report "cancelled"; taps outside do nothing.
//
// Sends are a queue shared by every spell popup: one spell awaits its answer, the others wait
// their turn, and while another online request holds the slot one retry timer tries again every
// 1000 ms. So every confirmed spell is sent once and gets exactly one result, in the order they
// were confirmed. onComplete gets {state "confirmed" | "refused" | "error" | "cancelled",
// nestaraResult (not with "cancelled")}; "confirmed" dispatches "evtEggSpellCast" and sends
// "spellsent".

#include <functional>
#include <memory>
#include <string>

#include "game/widgets/popups/base.h"
#include "platform/value/value.h"

namespace popups {

using Completion = std::function<void(const platform::Value& result)>;

namespace castSpell {

constexpr const char* kTemplate = "CastSpell";
constexpr double kRetryMs = 1000;

// {host, spell (item id), egg (egg id)}. False (nothing opens, onComplete never runs) without a
// spell id.
bool open(const platform::Value& args, Completion onComplete);
// The popup of the newest spell still composing, or null.
PopupPtr current();
// Whether a spell has not had its result yet (composing, queued or awaiting its answer).
bool pending();
size_t queued();
// Completes the oldest spell without a result as the online world would (tests and the gallery);
// false when none is waiting.
bool answer(const std::string& state, double code = 0);
// Confirms the current popup with its wheels' choices.
bool confirm();
// The wheels' choices of the current popup (1-based).
int greeting();
int message();
// Forgets every spell and the retry timer (tests).
void reset();

}  // namespace castSpell

// The online world's result dialog of a result code (the client's dialog table).
void openNestaraResultDialog(const platform::Value& code);

}  // namespace popups
