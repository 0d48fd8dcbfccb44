// The fields of a Real, read from its value and not from how memory holds it,
// so that files carry the format whatever the processor.
#pragma once

#include <cstring>

#include "num/real.h"
#include "num/soft_real.h"

namespace swarm {

inline RealFields FieldsOf(SoftReal v) { return v.Fields(); }
inline SoftReal SoftRealOf(RealFields f) { return SoftReal(f); }

#if defined(__x86_64__) || defined(__i386__)
// The x87 extended format in memory: the significand's 8 bytes, then sign and
// exponent in 2, little-endian.
static_assert(sizeof(long double) >= 10 && LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384,
              "long double must be the x87 extended format here");
inline RealFields FieldsOf(long double v) {
  unsigned char raw[sizeof(long double)];
  std::memcpy(raw, &v, sizeof raw);
  RealFields f;
  std::memcpy(&f.Significand, raw, 8);
  const unsigned se = raw[8] | (raw[9] << 8);
  f.Negative = (se >> 15) != 0;
  f.Exponent = static_cast<uint16_t>(se & 0x7FFF);
  return f;
}
inline long double HardRealOf(RealFields f) {
  unsigned char raw[sizeof(long double)] = {};
  std::memcpy(raw, &f.Significand, 8);
  const unsigned se = (f.Negative ? 0x8000u : 0u) | f.Exponent;
  raw[8] = static_cast<unsigned char>(se & 0xFF);
  raw[9] = static_cast<unsigned char>(se >> 8);
  long double v;
  std::memcpy(&v, raw, sizeof v);
  return v;
}
#endif

// The Real of the given fields.
inline Real RealOf(RealFields f) {
#if SWARM_SOFT_REAL
  return SoftRealOf(f);
#else
  return HardRealOf(f);
#endif
}

}  // namespace swarm
