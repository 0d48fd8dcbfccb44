// The exact functions of a Real: the same results for the hardware and the software
// type, so the core calls these and never the C library's on a Real.
#pragma once

#include <cmath>
#include <cstdint>

#include "num/real.h"

namespace swarm {

namespace soft {

// Rounds toward minus infinity (up false) or plus infinity (up true) to an integer.
constexpr RealFields RoundToInteger(RealFields f, bool up) {
  if (IsNan(f)) return Quieted(f);
  if (f.Exponent == kExpMax || IsZero(f)) return f;
  const int e = f.Exponent - kBias;  // the power of two of the integer bit
  if (e >= 63) return f;
  const bool away = f.Negative != up;  // the direction that grows the magnitude
  if (e < 0) return away ? RealFields{f.Negative, kBias, kTop} : Zero(f.Negative);
  const uint64_t fraction = (~uint64_t{0}) >> (e + 1);
  RealFields r{f.Negative, f.Exponent, f.Significand & ~fraction};
  if ((f.Significand & fraction) == 0 || !away) return r;
  const uint64_t unit = fraction + 1;
  if (r.Significand + unit == 0) return {f.Negative, static_cast<uint16_t>(f.Exponent + 1), kTop};
  r.Significand += unit;
  return r;
}

}  // namespace soft

constexpr bool IsNan(SoftReal v) { return soft::IsNan(v.Fields()); }
constexpr bool IsInf(SoftReal v) { return soft::IsInf(v.Fields()); }
constexpr bool IsFinite(SoftReal v) { return v.Fields().Exponent != soft::kExpMax; }
constexpr SoftReal Abs(SoftReal v) {
  const RealFields f = v.Fields();
  return RealFields{false, f.Exponent, f.Significand};
}
constexpr SoftReal Floor(SoftReal v) { return soft::RoundToInteger(v.Fields(), false); }
constexpr SoftReal Ceil(SoftReal v) { return soft::RoundToInteger(v.Fields(), true); }

#if !SWARM_SOFT_REAL
// On the hardware format the C library's are exact (sqrt is the FPU's own).
inline bool IsNan(long double v) { return std::isnan(v); }
inline bool IsInf(long double v) { return std::isinf(v); }
inline bool IsFinite(long double v) { return std::isfinite(v); }
inline long double Abs(long double v) { return std::fabs(v); }
inline long double Sqrt(long double v) { return std::sqrt(v); }
inline long double Floor(long double v) { return std::floor(v); }
inline long double Ceil(long double v) { return std::ceil(v); }
#endif

}  // namespace swarm
