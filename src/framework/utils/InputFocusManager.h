#pragma once
// The input focus manager: the one record of who holds the touch focus, shared by the whole
// program (buttons, scrollers, the cover flow, gestures and the game's draggable controls).
//
// setFocus records the holder, announces "evtGainedInputFocus" and points the platform's touch
// focus at the target; clearFocus announces "evtLostInputFocus" with what it releases (its
// listeners still see that holder), then forgets it and frees the platform's focus, unless a
// listener took the focus meanwhile: that one stands. Neither checks who holds the focus: the last caller wins, and any caller may
// release. Both events carry {target, targetid, targetname, targetowner}.
//
// Convention of the callers: a control that starts a press or a drag calls
// setFocus(touched object, no id, itself, its class name) and clearFocus(itself, its class name)
// when the touch ends or is cancelled.
//
// The record holds its target and owner weakly: a holder that is gone (or a target removed from
// the display) no longer counts as holding the focus, so a control destroyed mid-drag cannot
// block every other control.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display/object.h"
#include "platform/value/value.h"

namespace utils::InputFocusManager {

inline constexpr const char* kModulePath = "com.qorvath.utils.InputFocusManager";
inline constexpr const char* EVT_GAINED = "evtGainedInputFocus";
inline constexpr const char* EVT_LOST = "evtLostInputFocus";

// A null target does what clearFocus(owner, label) does and nothing else. With a touch id the
// platform's focus is bound to that touch only, else to every touch.
void setFocus(const platform::DisplayObjectPtr& target, std::optional<int64_t> touchId,
              const platform::Value& owner, std::string_view label);
// The arguments are not compared with the holder.
void clearFocus(const platform::Value& owner = {}, std::string_view label = {});

void enableMultitouch(bool on);
bool isMultitouchEnabled();

// The target holding the focus, or null (also when it has been removed from the display).
platform::DisplayObjectPtr getFocus();
// True when no target holds the focus.
bool canGetFocus();
// nil when nobody holds the focus or the owner is gone.
platform::Value getFocusOwner();
// Empty when none.
std::string getFocusName();
std::optional<int64_t> getFocusId();

// Forgets the record and the multitouch flag without any event (tests and restarts).
void reset();

}  // namespace utils::InputFocusManager
