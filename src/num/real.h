// The one real type of the simulation. Positions, velocities and every value the
// results depend on are held in it, and a run must give the same bits wherever it
// runs, so its format is fixed: a 64-bit significand, a 15-bit exponent, round to
// nearest even, as the x87 extended format has it.
#pragma once

#include <cfloat>

#include "num/decimal_literal.h"
#include "num/soft_real.h"

// The software type is the only one off x86, and may be chosen on x86 to check it
// against the hardware on whole runs.
#if !defined(SWARM_SOFT_REAL)
#if defined(__x86_64__) || defined(__i386__)
#define SWARM_SOFT_REAL 0
#else
#define SWARM_SOFT_REAL 1
#endif
#endif

namespace swarm {

#if SWARM_SOFT_REAL
using Real = SoftReal;
#else
// The hardware's own extended format.
using Real = long double;
static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 extended format here");
#endif

// A decimal constant as a Real: 0.002_r is the x87 rounding of 0.002 on every
// processor (on x86 the same value as 0.002L). Integers are taken too (3_r).
inline namespace literals {
template <char... C>
consteval Real operator""_r() {
  constexpr RealFields f = soft::DecimalLiteralFields<C...>();
#if SWARM_SOFT_REAL
  return SoftReal(f);
#else
  return static_cast<long double>(SoftReal(f));
#endif
}
}  // namespace literals

}  // namespace swarm
