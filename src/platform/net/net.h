#pragma once
// Shared pieces of the network services: where their log lines go and which clock times them.
//
// Everything in platform::net is single-threaded and polled: nothing runs behind the owner's back.
// The frame step calls `http().poll()` and `sockets().step()` once per frame; results and events
// are delivered from inside those calls only (see http.h and socket.h).

#include <functional>
#include <string>

namespace platform::net {

enum class LogLevel { Debug, Info, Warning, Error };

using LogHandler = std::function<void(LogLevel, const std::string&)>;
// Routes the services' log lines (the engine's logger plugs in here). The default writes warnings
// and errors to stderr; an empty handler restores it.
void setLogHandler(LogHandler handler);

// Milliseconds of a monotonic clock; the default is std::chrono::steady_clock. Socket connect
// timeouts are measured with it, so tests and the headless runner can inject virtual time.
using ClockFn = std::function<double()>;
void setClock(ClockFn clock);
double clockMs();

}  // namespace platform::net
