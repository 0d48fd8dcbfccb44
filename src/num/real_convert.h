// The one conversion of a Real to an integer: truncation toward zero, defined for
// every input, the same on every platform. Nothing else narrows a Real to an integer.
#pragma once

#include <cstdint>
#include <limits>

#include "num/real.h"

namespace swarm {

// Truncates toward zero to a 64-bit integer; defined for every input
// (NaN gives 0, out-of-range values saturate). Drawing calls this six times
// per agent, so it lives here, inline.
inline int64_t TruncToInt64(Real v) {
  if (!(v == v)) return 0;  // NaN
  // 2^63 is exactly representable; anything at or beyond it saturates.
  constexpr Real kLimit = 9223372036854775808.0_r;
  if (v >= kLimit) return std::numeric_limits<int64_t>::max();
  if (v < -kLimit) return std::numeric_limits<int64_t>::min();
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && !SWARM_SOFT_REAL
  // A plain cast makes the compiler switch the FPU's rounding to truncation
  // and back around every conversion, which stalls the FPU. Rounding in the
  // current mode and stepping back toward zero gives the same integer: the
  // rounded value is less than 1 away, and converting it back is exact.
  int64_t n;
  __asm__("fistpll %0" : "=m"(n) : "t"(v) : "st");
  // Without branches: which way the rounding went is a coin toss.
  const Real back = static_cast<Real>(n);
  n -= static_cast<int64_t>(v >= 0) & static_cast<int64_t>(back > v);
  n += static_cast<int64_t>(v < 0) & static_cast<int64_t>(back < v);
  return n;
#else
  return static_cast<int64_t>(v);
#endif
}

// Truncates toward zero through a 64-bit integer and keeps its low 32 bits,
// the way drawing coordinates are formed.
inline int32_t TruncToInt32(Real v) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(TruncToInt64(v))));
}

}  // namespace swarm
