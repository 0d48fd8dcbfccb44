// The trigonometry the core calls on a Real, for the software type: a stand-in that
// goes through the C library's long double functions until our own, written from
// the exact operations alone, take their place. Results through it match the
// hardware type's only where long double is the x87 format.
#pragma once

#include <cmath>
#include <numbers>

#include "num/soft_real.h"

template <>
inline constexpr swarm::SoftReal std::numbers::pi_v<swarm::SoftReal> = 0xc.90fdaa22168c235p-2L;

namespace std {

inline swarm::SoftReal sin(swarm::SoftReal x) { return std::sin(static_cast<long double>(x)); }
inline swarm::SoftReal cos(swarm::SoftReal x) { return std::cos(static_cast<long double>(x)); }
inline swarm::SoftReal tan(swarm::SoftReal x) { return std::tan(static_cast<long double>(x)); }
inline swarm::SoftReal atan2(swarm::SoftReal y, swarm::SoftReal x) {
  return std::atan2(static_cast<long double>(y), static_cast<long double>(x));
}

}  // namespace std
