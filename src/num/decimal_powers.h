// Powers of ten to 128 bits, the starting point of the quick decimal conversions:
// each is at most the exact power and within 2^-122 of it relatively, so a result
// computed from it lies in a known interval, and the slow exact conversion is needed
// only when a rounding boundary falls inside that interval.
#pragma once

#include <cstdint>

#include "num/soft_real.h"

namespace swarm::decimal {

using soft::U128;

// Sig * 2^Exp with the top bit of Sig set.
struct Approx {
  U128 Sig;
  int32_t Exp;
};

// A 256-bit natural number, the product of two 128-bit ones.
struct U256 {
  U128 Hi, Lo;
};

inline U256 MulWide(U128 a, U128 b) {
  const uint64_t a0 = static_cast<uint64_t>(a), a1 = static_cast<uint64_t>(a >> 64);
  const uint64_t b0 = static_cast<uint64_t>(b), b1 = static_cast<uint64_t>(b >> 64);
  const U128 p00 = U128{a0} * b0, p01 = U128{a0} * b1, p10 = U128{a1} * b0, p11 = U128{a1} * b1;
  const U128 mid = (p00 >> 64) + static_cast<uint64_t>(p01) + static_cast<uint64_t>(p10);
  return {p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64), (mid << 64) | static_cast<uint64_t>(p00)};
}

// Largest relative shortfall of PowerOfTen, in units of 2^-127: 13 table entries and
// 12 products, each truncated by less than one unit.
inline constexpr int kPowerShortfall = 25;

// 10^k for |k| < 8192, from below.
Approx PowerOfTen(int k);

}  // namespace swarm::decimal
