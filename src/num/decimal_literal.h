// A decimal number written in the source, rounded once to the extended format at
// compile time: the value the x87 compiler gives it, on every processor. A long
// double literal would be rounded by the target's own long double, which is
// binary128 off x86, and then a second time to the Real.
#pragma once

#include <cstdint>

#include "num/soft_real.h"

namespace swarm::soft {

// The fields of the decimal number in text (digits, an optional point, an optional
// exponent; digit separators allowed), rounded to nearest even. At most 38
// significant digits, the value's numerator and denominator each below 2^127.
// Anything else does not compile: these are the program's own constants.
consteval RealFields DecimalLiteralFields(const char* text, int length) {
  U128 digits = 0;
  int fraction = 0;
  int exponent = 0;
  bool point = false;
  int i = 0;
  for (; i < length; ++i) {
    const char c = text[i];
    if (c == '\'') continue;
    if (c == '.') {
      if (point) throw "a second point";
      point = true;
      continue;
    }
    if (c == 'e' || c == 'E') break;
    if (c < '0' || c > '9') throw "not a decimal number";
    if (digits > (~U128{0} >> 1) / 10) throw "too many digits";
    digits = digits * 10 + static_cast<unsigned>(c - '0');
    if (point) ++fraction;
  }
  if (i < length) {
    ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == length) throw "an exponent without digits";
    for (; i < length; ++i) {
      if (text[i] < '0' || text[i] > '9') throw "not a decimal exponent";
      exponent = exponent * 10 + (text[i] - '0');
      if (exponent > 1000) throw "exponent out of range";
    }
    if (negative) exponent = -exponent;
  }
  if (digits == 0) return Zero(false);
  // The value is numerator / denominator.
  const int power = exponent - fraction;
  U128 numerator = digits;
  U128 denominator = 1;
  for (int p = 0; p < power; ++p) {
    if (numerator > ~U128{0} / 10) throw "value out of range";
    numerator *= 10;
  }
  for (int p = 0; p > power; --p) {
    if (denominator > (U128{1} << 126) / 10) throw "value out of range";
    denominator *= 10;
  }
  // Long division one bit at a time until the quotient fills 128 bits; the
  // remainder is what lies below them.
  U128 quotient = numerator / denominator;
  U128 remainder = numerator % denominator;
  int exp = 0;
  while ((quotient >> 127) == 0) {
    remainder <<= 1;
    quotient <<= 1;
    if (remainder >= denominator) {
      remainder -= denominator;
      quotient |= 1;
    }
    --exp;
  }
  return RoundPack(false, exp, quotient, remainder != 0);
}

template <char... C>
consteval RealFields DecimalLiteralFields() {
  constexpr char text[] = {C..., '\0'};
  return DecimalLiteralFields(text, sizeof...(C));
}

}  // namespace swarm::soft
