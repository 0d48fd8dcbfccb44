// Decimal text of extended reals, computed from their fields: the same digits on
// every processor, and the ones glibc gives on x86-64 (printf's "%.*Lg" and strtold,
// both correctly rounded to nearest even).
#pragma once

#include <cstddef>
#include <string_view>

#include "num/soft_real.h"

namespace swarm {

// Room for the longest text FormatDecimal writes at precision 21, with its end.
inline constexpr int kDecimalCapacity = 48;

// Writes v as printf("%.{precision}Lg") does in the "C" locale (1 <= precision <= 21);
// returns the length, without a terminating zero.
int FormatDecimal(RealFields v, int precision, char* out);

// Reads a decimal number as strtold does in the "C" locale: an optional sign, digits
// with an optional point and exponent, or "inf", "infinity", "nan", "nan(...)" in any
// case. Returns how many characters it used, 0 when the text does not start with a
// number. No leading spaces and no hexadecimal form.
size_t ParseDecimal(std::string_view text, RealFields* v);

}  // namespace swarm
