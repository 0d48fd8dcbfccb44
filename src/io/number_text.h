// Numbers as the population file spells them, independent of the user's locale:
// "." as the decimal point, no digit grouping, reals in general notation with 6
// significant digits (the default of a formatted text stream), and the writer's
// own spellings of infinities and NaN ("inf", "-inf", "nan", "-nan").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sim/world.h"

namespace swarm {

// Large enough for any int32 or any Real in 6-digit general notation.
constexpr int kNumberTextCapacity = 32;

// Writes v in plain decimal at out; returns the number of characters written.
int FormatInt(int32_t v, char* out);

// Writes v in general notation with 6 significant digits (123.457, 1.2345e-05,
// 100, inf, -nan) at out; returns the number of characters written.
int FormatReal(Real v, char* out);

// Parses a whole token as a decimal int32 (an optional sign, then digits).
// False, leaving *v unchanged, for anything else or a value beyond int32.
bool ParseInt(std::string_view token, int32_t* v);

// Parses a whole token as a decimal integer (an optional sign, then digits) within
// lo..hi. False, leaving *v unchanged, for anything else, including values beyond
// int64: the reader never wraps.
bool ParseIntIn(std::string_view token, int64_t lo, int64_t hi, int64_t* v);

// "lo..hi", as messages about a refused value give the allowed range.
std::string RangeText(int64_t lo, int64_t hi);

// Parses a whole token as a real in fixed or exponent notation, or as one of the
// spellings of infinity and NaN. Values too small for a Real round to the nearest
// subnormal or zero, as the writer's own subnormals must read back; values too
// large for one are malformed. False, leaving *v unchanged, for anything else.
bool ParseReal(std::string_view token, Real* v);

}  // namespace swarm
