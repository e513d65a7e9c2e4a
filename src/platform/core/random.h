#pragma once
// The platform's own uniform random generator (the game installs its own generator on top).

#include <cstdint>

namespace platform {

double platformRandom();                       // [0, 1)
int64_t platformRandom(int64_t n);             // 1..n; 1 (and a log line) when n < 1
int64_t platformRandom(int64_t lo, int64_t hi);  // lo..hi; lo (and a log line) when lo > hi
void platformRandomSeed(uint64_t seed);

}  // namespace platform
