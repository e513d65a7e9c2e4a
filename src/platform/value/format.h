#pragma once
// printf-style formatting over Values, as the game's texts use it ("%02d", "%5.3f", "% 6d",
// "%-10s", "%x", "%.1d", "%%"). Arguments are never parsed as formats themselves.

#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace platform {

// Conversions: d i u c x X o e E f F g G a A s q %. Numbers given to %s print as the game prints
// numbers; a missing argument prints as nil for %s and 0 for numeric conversions.
std::string format(std::string_view fmt, const Args& args);

template <class... A> std::string formatv(std::string_view fmt, A&&... a) {
    return format(fmt, Args{Value(std::forward<A>(a))...});
}

}  // namespace platform
