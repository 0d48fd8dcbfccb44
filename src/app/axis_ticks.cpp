/*
 * Finds the smallest step of 1, 2 or 5 times a power of ten whose rounded-out ends cover lo to hi
 * in at most maxTicks marks, after hi is widened to span at least minSpan.
 */
#include "app/axis_ticks.h"

#include <algorithm>

namespace swarm {

namespace {

// Floors toward minus infinity, since integer division truncates toward zero: FloorTo(-3, 5) is
// (-7)/5*5 = -5.
int64_t FloorTo(int64_t v, int64_t step) { return (v >= 0 ? v : v - step + 1) / step * step; }
int64_t CeilTo(int64_t v, int64_t step) { return -FloorTo(-v, step); }

}  // namespace

AxisTicks WholeNumberTicks(int64_t lo, int64_t hi, int maxTicks, int64_t minSpan) {
  maxTicks = std::max(maxTicks, 2);
  hi = std::max(hi, lo + std::max<int64_t>(minSpan, 1));
  // The smallest round interval that fits the span into maxTicks - 1 intervals.
  for (int64_t power = 1;; power *= 10) {
    for (const int64_t m : {1, 2, 5}) {
      const int64_t step = m * power;
      const int64_t first = FloorTo(lo, step), last = CeilTo(hi, step);
      const int64_t intervals = (last - first) / step;
      if (intervals <= maxTicks - 1)
        return {static_cast<double>(first), static_cast<double>(last), static_cast<int>(intervals) + 1};
    }
  }
}

}  // namespace swarm
