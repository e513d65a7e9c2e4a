#pragma once
// Text utilities of the logger: placeholder filling, compact serialising, splitting, clock texts.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/value/value.h"

namespace Lumarind::lmUtil {

// Depth at which serialise writes the marker "<reached max depth of N>" instead of the value.
inline int maxSerializeDepth = 20;

// The format with each "{}" replaced by the text of the next argument ("nil" past the last);
// arguments beyond the placeholders are ignored and nothing else in the format is special.
// A format that is not a text is written in its text form.
std::string prints(const platform::Value& fmt, const platform::Args& args);
// Writes prints(fmt, args) to the console.
void printo(const platform::Value& fmt, const platform::Args& args);

// The text of one placeholder's argument: records serialised, nil "nil", numbers %.14g, texts as
// they are, functions and objects their kind and identity.
std::string argumentText(const platform::Value& v);

// The text form of any value (records, functions and objects as their kind and identity).
std::string tostring(const platform::Value& v);
// %.14g, as the game prints numbers.
std::string numberText(double n);
// Whether a text reads as a number (decimal or hexadecimal, surrounding spaces allowed).
bool readsAsNumber(std::string_view s);

struct SerializeOptions {
    bool skipFunctions = true;
    bool skipSerializeFunc = false;
    std::set<std::string> ignore;  // key names whose entries are left out
    std::set<std::string> skip;    // key names whose values are written as "<skipped>"
};

// The compact JSON-like text of a value.
std::string serialize(const platform::Value& v);
std::string serialize(const platform::Value& v, const SerializeOptions& options);
// Options as a record: skipFunctions (only exactly false turns it off), skipSerializeFunc, and
// ignore / skip as sets (name = true) or lists of names.
std::string serialize(const platform::Value& v, const platform::Value& options);

// Cuts text at every whole occurrence of separator, empty pieces kept; with max >= 1 at most max
// pieces and the rest dropped. A text without the separator (or an empty separator) gives itself.
std::vector<std::string> split(std::string_view text, std::string_view separator, int max = 0);

// "HH:MM:SS" of a number of seconds (nil counts as 0); "99:99:99+" from 100 hours on.
std::string formatSeconds(const platform::Value& seconds);

// Text of bytes from outside (a socket): valid UTF-8, each invalid byte replaced by U+FFFD.
std::string validUtf8(std::string_view bytes);
// The same for the console: also writes control characters other than tab as "\xNN", so bytes
// from outside cannot drive the terminal.
std::string printable(std::string_view bytes);

// Per-frame stepping of an object: `_updating` says whether its step is registered as an
// "enterFrame" listener of the runtime.
struct Updating {
    bool _updating = false;
    platform::ListenerId listener = 0;
};
// Registers step as a frame listener and sets _updating; nothing when it is already set.
void startUpdating(Updating& object, platform::EventFn step);
// Removes the listener and clears _updating; nothing when it is not set.
void stopUpdating(Updating& object);

}  // namespace Lumarind::lmUtil
