#pragma once
// The game's two clocks, read the same way everywhere.

namespace util::clock {

// The game clock in milliseconds (the application's gtime, stopped while the game is paused); the
// engine's timer clock before the application exists.
double gameMs();

// Whole seconds of the wall clock, as saved records and online requests keep times.
double wallSeconds();

// The wall clock in seconds with their fraction, for countdowns that tick between whole seconds.
double wallTime();

}  // namespace util::clock
