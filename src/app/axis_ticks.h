// Tick marks a person can read on a whole-number axis (the Measures window's
// steps): a round interval of 1, 2 or 5 times a power of ten, and never a span
// so short that every label reads the same number.
#pragma once

#include <cstdint>

namespace swarm {

struct AxisTicks {
  double Min = 0, Max = 1;
  int Count = 2;  // tick marks from Min to Max, both ends included
};

// An axis from lo to hi (lo <= hi) with at most maxTicks marks, each a whole
// multiple of its interval, spanning at least minSpan.
AxisTicks WholeNumberTicks(int64_t lo, int64_t hi, int maxTicks = 6, int64_t minSpan = 10);

}  // namespace swarm
