// The one real type of the simulation. Positions, velocities and every value the
// results depend on are held in it, and a run must give the same bits wherever it
// runs, so its format is fixed: a 64-bit significand, a 15-bit exponent, round to
// nearest even, as the x87 extended format has it.
#pragma once

#include <cfloat>

namespace swarm {

#if defined(__x86_64__) || defined(__i386__)
// The hardware's own extended format.
using Real = long double;
static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 extended format here");
#else
#error "Real has no implementation for this processor yet"
#endif

}  // namespace swarm
