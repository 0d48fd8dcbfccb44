// The one real type of the simulation. Positions, velocities and every value the
// results depend on are held in it, and a run must give the same bits wherever it
// runs, so its format is fixed: a 64-bit significand, a 15-bit exponent, round to
// nearest even, as the x87 extended format has it.
#pragma once

#include <cfloat>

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

}  // namespace swarm
