#pragma once
// Faults of the screen tour not mended yet (see tour_test.cpp), one "screen: kind: what" a line,
// as the tour reports them without their detail in square brackets (the test's log names each
// one it still finds). Delete an entry when its screen is mended; a fault not listed here fails
// the tour.
#include <vector>

// A list (possibly empty) so the last entry can go.
const std::vector<const char*> kStillOpen = {};
