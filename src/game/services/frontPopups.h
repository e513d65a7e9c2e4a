#pragma once
// The few message popups the application shell and the front screens open (quit question, start-up
// notices, download questions), and the modal layer's part of the back key. They go through hooks
// so the shell does not depend on how the popup engine draws them: the engine sets the hooks when
// it starts (popups/frontPopupsEngine).

#include <functional>
#include <string>

#include "platform/value/value.h"

namespace util::frontPopups {

struct Message {
    std::string kind = "Ok";  // "Ok", "OkCancel", "Next", "RetryCancel"
    std::string title, body, icon;  // title and body are text keys
    std::string bodyText;  // the body's own text, when set (a key's text filled in)
    bool closeOnOutsideTap = true;
    // Opens at once in front of what the modal layer holds (a word about the screen under it)
    // instead of waiting for it to close.
    bool inFront = false;
    std::function<void()> onOk, onCancel;
};

using OpenHook = std::function<void(const Message&)>;
using QueryHook = std::function<bool()>;

OpenHook& openHook();
// True while a popup is open (the shared layer has a member).
QueryHook& activeHook();
// The modal layer's back-key rule: true when it took the press.
QueryHook& backKeyHook();
// Closes the first popup of the shared layer.
using CloseHook = std::function<void()>;
CloseHook& closeFirstHook();

// Opens a message popup; without an engine the message is logged and nothing opens.
void open(const Message& message);
bool active();
bool handleBackKey();
void closeFirst();
void resetHooks();
// popups/frontPopupsEngine.h points the hooks at the game's popup engine.

}  // namespace util::frontPopups
