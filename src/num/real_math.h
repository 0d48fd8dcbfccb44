// The trigonometry of the simulation, computed from + - * / and sqrt on Real in
// a fixed order, so a run gives the same bits on every machine and with every
// C library. Each result lies within 1 ulp of the true value.
//
// Arguments are reduced to [-pi/4, pi/4] by Cody-Waite with pi/2 in four parts,
// exact for |x| < 2^21 * pi/2 (headings, launch angles, figure angles); beyond
// that a slower reduction multiplies by 2/pi held to 16,700 bits, correct up to
// the largest finite Real.
#pragma once

#include "num/real.h"

namespace swarm {

// pi rounded to Real (the value of std::numbers::pi_v<long double> on x86).
inline constexpr Real kPi = 0x1.921fb54442d1846ap+1L;

Real Sin(Real x);
Real Cos(Real x);
Real Tan(Real x);
// Both at the cost of one reduction.
void SinCos(Real x, Real& s, Real& c);
// The angle of (x, y) in [-pi, pi], with C's atan2 conventions for signed
// zeros, infinities and NaN.
Real Atan2(Real y, Real x);

// The same for doubles: computed in Real and rounded once to double.
double Sin(double x);
double Cos(double x);
double Atan2(double y, double x);

}  // namespace swarm
