// The extended real in software: the x87 format (a 64-bit significand with its
// explicit integer bit, a 15-bit exponent biased by 16383, a sign) and the x87's
// results to the bit in round-to-nearest-even, with denormals, infinities and the
// NaNs the FPU makes. Processors without that format run the simulation on it, so a
// run gives the same bits there as on x86-64.
#pragma once

#include <bit>
#include <cfloat>
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace swarm {

// An extended real taken apart: sign, biased exponent (0 for zeros and denormals,
// 0x7FFF for infinities and NaNs) and the significand with its integer bit.
struct RealFields {
  bool Negative = false;
  uint16_t Exponent = 0;
  uint64_t Significand = 0;
  friend constexpr bool operator==(const RealFields&, const RealFields&) = default;
};

namespace soft {

using U128 = unsigned __int128;

inline constexpr int kExpMax = 0x7FFF;
inline constexpr int kBias = 16383;
// A finite value is Significand * 2^(Exponent - kUnitBias) (Exponent 1 for denormals).
inline constexpr int kUnitBias = kBias + 63;
inline constexpr uint64_t kTop = uint64_t{1} << 63;
inline constexpr uint64_t kQuiet = uint64_t{1} << 62;
// The NaN an invalid operation gives: negative, quiet, nothing else set.
inline constexpr RealFields kIndefinite{true, kExpMax, kTop | kQuiet};

constexpr int Clz128(U128 v) {
  const uint64_t hi = static_cast<uint64_t>(v >> 64);
  return hi ? std::countl_zero(hi) : 64 + std::countl_zero(static_cast<uint64_t>(v));
}

// Sig * 2^Exp with the significand's top bit set (finite, nonzero values only).
struct Unpacked {
  bool Negative;
  int32_t Exp;
  uint64_t Sig;
};

constexpr Unpacked Unpack(RealFields f) {
  if (f.Exponent == 0) {
    const int shift = std::countl_zero(f.Significand);
    return {f.Negative, 1 - kUnitBias - shift, f.Significand << shift};
  }
  return {f.Negative, f.Exponent - kUnitBias, f.Significand};
}

constexpr bool IsNan(RealFields f) { return f.Exponent == kExpMax && (f.Significand << 1) != 0; }
constexpr bool IsInf(RealFields f) { return f.Exponent == kExpMax && (f.Significand << 1) == 0; }
constexpr bool IsZero(RealFields f) { return f.Exponent == 0 && f.Significand == 0; }
constexpr RealFields Inf(bool negative) { return {negative, kExpMax, kTop}; }
constexpr RealFields Zero(bool negative) { return {negative, 0, 0}; }
constexpr RealFields Quieted(RealFields f) { return {f.Negative, f.Exponent, f.Significand | kQuiet}; }

// The NaN an operation on at least one NaN gives: the one NaN, quieted; of two,
// the quiet one, or of two of a kind the one with the larger significand.
constexpr RealFields PickNan(RealFields a, RealFields b) {
  if (!IsNan(a)) return Quieted(b);
  if (!IsNan(b)) return Quieted(a);
  const bool qa = (a.Significand & kQuiet) != 0, qb = (b.Significand & kQuiet) != 0;
  if (qa != qb) return Quieted(qa ? a : b);
  if (a.Significand != b.Significand) return Quieted(a.Significand > b.Significand ? a : b);
  return Quieted(a.Negative ? b : a);
}

// Rounds sig * 2^exp to the format, to nearest even; sig has its top bit set and
// sticky says whether anything nonzero lies below it.
constexpr RealFields RoundPack(bool negative, int32_t exp, U128 sig, bool sticky) {
  int32_t e = exp + 64 + kUnitBias;
  if (e >= kExpMax) return Inf(negative);
  if (e <= 0) {
    const int shift = 1 - e;
    if (shift >= 128) {
      sticky = sticky || sig != 0;
      sig = 0;
    } else {
      sticky = sticky || (sig & ((U128{1} << shift) - 1)) != 0;
      sig >>= shift;
    }
    e = 0;
  }
  uint64_t m = static_cast<uint64_t>(sig >> 64);
  const uint64_t low = static_cast<uint64_t>(sig);
  const bool half = (low >> 63) != 0;
  const bool rest = (low << 1) != 0 || sticky;
  if (half && (rest || (m & 1))) {
    ++m;
    if (m == 0) {
      m = kTop;
      if (++e >= kExpMax) return Inf(negative);
    }
  }
  if (e == 0 && (m >> 63)) e = 1;
  return {negative, static_cast<uint16_t>(e), m};
}

constexpr RealFields Negate(RealFields a) { return {!a.Negative, a.Exponent, a.Significand}; }

constexpr RealFields Add(RealFields a, RealFields b) {
  if (IsNan(a) || IsNan(b)) return PickNan(a, b);
  if (IsInf(a)) return IsInf(b) && a.Negative != b.Negative ? kIndefinite : a;
  if (IsInf(b)) return b;
  if (IsZero(a) && IsZero(b)) return Zero(a.Negative && b.Negative);
  if (IsZero(a)) return b;
  if (IsZero(b)) return a;
  Unpacked x = Unpack(a), y = Unpack(b);
  if (x.Exp < y.Exp || (x.Exp == y.Exp && x.Sig < y.Sig)) {
    const Unpacked t = x;
    x = y;
    y = t;
  }
  const uint32_t d = static_cast<uint32_t>(x.Exp - y.Exp);
  const U128 big = U128{x.Sig} << 62;
  U128 small = U128{y.Sig} << 62;
  // Bits shifted out are kept as a one in the lowest place: with 62 bits below the
  // result's last place, that decides the rounding as the exact value would.
  if (d >= 126) {
    small = 1;
  } else if (d > 0) {
    const bool lost = (small & ((U128{1} << d) - 1)) != 0;
    small = (small >> d) | U128{lost};
  }
  U128 s = x.Negative == y.Negative ? big + small : big - small;
  if (s == 0) return Zero(false);
  const int shift = Clz128(s);
  s <<= shift;
  return RoundPack(x.Negative, x.Exp - 62 - shift, s, false);
}


// A NaN subtrahend keeps its sign.
constexpr RealFields Sub(RealFields a, RealFields b) {
  if (IsNan(a) || IsNan(b)) return PickNan(a, b);
  return Add(a, Negate(b));
}

constexpr RealFields Mul(RealFields a, RealFields b) {
  if (IsNan(a) || IsNan(b)) return PickNan(a, b);
  const bool neg = a.Negative != b.Negative;
  if (IsInf(a) || IsInf(b)) return IsZero(a) || IsZero(b) ? kIndefinite : Inf(neg);
  if (IsZero(a) || IsZero(b)) return Zero(neg);
  const Unpacked x = Unpack(a), y = Unpack(b);
  U128 p = U128{x.Sig} * y.Sig;
  const int shift = Clz128(p);
  p <<= shift;
  return RoundPack(neg, x.Exp + y.Exp - shift, p, false);
}

constexpr RealFields Div(RealFields a, RealFields b) {
  if (IsNan(a) || IsNan(b)) return PickNan(a, b);
  const bool neg = a.Negative != b.Negative;
  if (IsInf(a)) return IsInf(b) ? kIndefinite : Inf(neg);
  if (IsInf(b)) return Zero(neg);
  if (IsZero(b)) return IsZero(a) ? kIndefinite : Inf(neg);
  if (IsZero(a)) return Zero(neg);
  const Unpacked x = Unpack(a), y = Unpack(b);
  // The first quotient word keeps its top bit set; the second and the remainder
  // give the bits below the last place.
  const int shift = x.Sig >= y.Sig ? 63 : 64;
  const U128 n1 = U128{x.Sig} << shift;
  const uint64_t q1 = static_cast<uint64_t>(n1 / y.Sig);
  const uint64_t r1 = static_cast<uint64_t>(n1 % y.Sig);
  const U128 n2 = U128{r1} << 64;
  const uint64_t q2 = static_cast<uint64_t>(n2 / y.Sig);
  const bool r2 = n2 % y.Sig != 0;
  return RoundPack(neg, x.Exp - y.Exp - shift - 64, (U128{q1} << 64) | q2, r2);
}

// The integer square root of n in [2^126, 2^128), and n minus its square.
constexpr uint64_t Isqrt128(U128 n, U128* remainder) {
  if (!std::is_constant_evaluated()) {
    // A guess good to about 50 bits, one Newton step, then the last unit by
    // comparison: the result is exact whatever the guess.
    const double guess = __builtin_sqrt(static_cast<double>(n));
    uint64_t r = guess >= 0x1p64 ? ~uint64_t{0} : static_cast<uint64_t>(guess);
    if (r < (uint64_t{1} << 62)) r = uint64_t{1} << 62;
    r = static_cast<uint64_t>(((U128{r} + n / r) >> 1) > ~uint64_t{0} ? ~uint64_t{0} : (U128{r} + n / r) >> 1);
    while (U128{r} * r > n) --r;
    while (r != ~uint64_t{0} && U128{r + 1} * (r + 1) <= n) ++r;
    *remainder = n - U128{r} * r;
    return r;
  }
  // In constant expressions, one bit at a time.
  U128 res = 0;
  U128 one = U128{1} << 126;
  while (one > n) one >>= 2;
  while (one != 0) {
    if (n >= res + one) {
      n -= res + one;
      res = (res >> 1) + one;
    } else {
      res >>= 1;
    }
    one >>= 2;
  }
  *remainder = n;
  return static_cast<uint64_t>(res);
}

constexpr RealFields Sqrt(RealFields a) {
  if (IsNan(a)) return Quieted(a);
  if (IsZero(a)) return a;
  if (a.Negative) return kIndefinite;
  if (IsInf(a)) return a;
  const Unpacked x = Unpack(a);
  // Sig * 2^k in [2^126, 2^128) with Exp - k even.
  const int k = ((x.Exp - 63) & 1) ? 64 : 63;
  U128 rem = 0;
  const uint64_t r = Isqrt128(U128{x.Sig} << k, &rem);
  // The root is never a tie: (r + 1/2)^2 is not an integer.
  const uint64_t below = rem > r ? (uint64_t{3} << 62) : rem != 0 ? 1 : 0;
  return RoundPack(false, (x.Exp - k) / 2 - 64, (U128{r} << 64) | below, false);
}

// -1, 0, 1 for a < b, a == b, a > b; 2 when either is a NaN.
constexpr int Compare(RealFields a, RealFields b) {
  if (IsNan(a) || IsNan(b)) return 2;
  if (IsZero(a) && IsZero(b)) return 0;
  if (a.Negative != b.Negative) return a.Negative ? -1 : 1;
  int mag = 0;
  if (a.Exponent != b.Exponent) {
    mag = a.Exponent < b.Exponent ? -1 : 1;
  } else if (a.Significand != b.Significand) {
    mag = a.Significand < b.Significand ? -1 : 1;
  }
  return a.Negative ? -mag : mag;
}

constexpr RealFields FromUint(uint64_t v, bool negative) {
  if (v == 0) return Zero(false);
  const int shift = std::countl_zero(v);
  return {negative, static_cast<uint16_t>(kUnitBias - shift), v << shift};
}

constexpr RealFields FromInt(int64_t v) {
  const uint64_t mag = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  return FromUint(mag, v < 0);
}

// A binary format of P significand bits (the leading one hidden), EBits exponent bits.
template <int P, int EBits, class Bits>
constexpr RealFields FromBinary(Bits bits) {
  constexpr int kFrac = P - 1;
  constexpr int kMaxE = (1 << EBits) - 1;
  constexpr int kB = kMaxE / 2;
  const bool neg = (bits >> (kFrac + EBits)) != 0;
  const int e = static_cast<int>((bits >> kFrac) & kMaxE);
  const uint64_t frac = static_cast<uint64_t>(bits & ((Bits{1} << kFrac) - 1));
  if (e == kMaxE) return {neg, kExpMax, kTop | (frac ? kQuiet : 0) | (frac << (64 - P))};
  if (e == 0 && frac == 0) return Zero(neg);
  if (e == 0) {
    const int shift = std::countl_zero(frac);
    return {neg, static_cast<uint16_t>(kBias + 64 - kB - kFrac - shift), frac << shift};
  }
  return {neg, static_cast<uint16_t>(e - kB + kBias), kTop | (frac << (64 - P))};
}

template <int P, int EBits, class Bits>
constexpr Bits ToBinary(RealFields f) {
  constexpr int kFrac = P - 1;
  constexpr int kMaxE = (1 << EBits) - 1;
  constexpr int kB = kMaxE / 2;
  const Bits sign = Bits{f.Negative} << (kFrac + EBits);
  if (f.Exponent == kExpMax) {
    if ((f.Significand << 1) == 0) return sign | (Bits{kMaxE} << kFrac);
    return sign | (Bits{kMaxE} << kFrac) | static_cast<Bits>(((f.Significand | kQuiet) << 1) >> (64 - kFrac));
  }
  if (IsZero(f)) return sign;
  const Unpacked x = Unpack(f);
  // The leading bit's power of two, and the power of the last place kept.
  const int lead = x.Exp + 63;
  const int minLead = 1 - kB;
  const int unit = (lead >= minLead ? lead : minLead) - kFrac;
  const int shift = unit - x.Exp;  // at least 64 - P
  uint64_t m = 0;
  bool half = false, rest = false;
  if (shift >= 65) {
    rest = true;
  } else if (shift == 64) {
    half = (x.Sig >> 63) != 0;
    rest = (x.Sig << 1) != 0;
  } else {
    m = x.Sig >> shift;
    half = ((x.Sig >> (shift - 1)) & 1) != 0;
    rest = (x.Sig << (65 - shift)) != 0;
  }
  if (half && (rest || (m & 1))) ++m;
  int u = unit;
  if (m >> P) {
    m >>= 1;
    ++u;
  }
  if (m == 0) return sign;
  if ((m >> kFrac) == 0) return sign | static_cast<Bits>(m);  // denormal
  const int biased = u + kFrac + kB;
  if (biased >= kMaxE) return sign | (Bits{kMaxE} << kFrac);
  return sign | (Bits{static_cast<Bits>(biased)} << kFrac) | static_cast<Bits>(m & ((uint64_t{1} << kFrac) - 1));
}

// Truncation toward zero; values outside int64_t and NaNs give its smallest value,
// as the FPU's integer store does.
constexpr int64_t ToInt64(RealFields f) {
  if (f.Exponent == kExpMax) return INT64_MIN;
  if (IsZero(f)) return 0;
  const Unpacked x = Unpack(f);
  if (x.Exp <= -64) return 0;
  if (x.Exp > 0) return INT64_MIN;
  const uint64_t mag = x.Exp == 0 ? x.Sig : x.Sig >> -x.Exp;
  if (x.Negative) return mag > kTop ? INT64_MIN : static_cast<int64_t>(uint64_t{0} - mag);
  return mag >= kTop ? INT64_MIN : static_cast<int64_t>(mag);
}

}  // namespace soft

class SoftReal {
 public:
  constexpr SoftReal() = default;
  template <std::integral T>
  constexpr SoftReal(T v)  // NOLINT: converts as the built-in types do
      : SoftReal(std::is_signed_v<T> ? soft::FromInt(static_cast<int64_t>(v))
                                     : soft::FromUint(static_cast<uint64_t>(v), false)) {}
  constexpr SoftReal(float v)  // NOLINT
      : SoftReal(soft::FromBinary<24, 8>(__builtin_bit_cast(uint32_t, v))) {}
  constexpr SoftReal(double v)  // NOLINT
      : SoftReal(soft::FromBinary<53, 11>(__builtin_bit_cast(uint64_t, v))) {}
  // Exact for every value of 64 significant bits or fewer (all the program's
  // constants); others are rounded to nearest even.
  constexpr SoftReal(long double v);  // NOLINT
  constexpr SoftReal(RealFields f) : f_(f) {}  // NOLINT

  constexpr RealFields Fields() const { return f_; }

  constexpr explicit operator double() const { return __builtin_bit_cast(double, (soft::ToBinary<53, 11, uint64_t>(f_))); }
  constexpr explicit operator float() const { return __builtin_bit_cast(float, (soft::ToBinary<24, 8, uint32_t>(f_))); }
  constexpr explicit operator long double() const;
  // Truncates toward zero as the FPU's integer store does; the program's own
  // conversion is TruncToInt64, defined for every value.
  template <std::integral T>
  constexpr explicit operator T() const {
    return static_cast<T>(soft::ToInt64(f_));
  }
  constexpr explicit operator bool() const { return !soft::IsZero(f_); }

  constexpr SoftReal operator-() const { return soft::Negate(f_); }
  constexpr SoftReal operator+() const { return *this; }
  friend constexpr SoftReal operator+(SoftReal a, SoftReal b) { return soft::Add(a.f_, b.f_); }
  friend constexpr SoftReal operator-(SoftReal a, SoftReal b) { return soft::Sub(a.f_, b.f_); }
  friend constexpr SoftReal operator*(SoftReal a, SoftReal b) { return soft::Mul(a.f_, b.f_); }
  friend constexpr SoftReal operator/(SoftReal a, SoftReal b) { return soft::Div(a.f_, b.f_); }
  constexpr SoftReal& operator+=(SoftReal b) { return *this = *this + b; }
  constexpr SoftReal& operator-=(SoftReal b) { return *this = *this - b; }
  constexpr SoftReal& operator*=(SoftReal b) { return *this = *this * b; }
  constexpr SoftReal& operator/=(SoftReal b) { return *this = *this / b; }
  constexpr SoftReal& operator++() { return *this += 1; }
  constexpr SoftReal& operator--() { return *this -= 1; }

  friend constexpr bool operator==(SoftReal a, SoftReal b) { return soft::Compare(a.f_, b.f_) == 0; }
  friend constexpr bool operator!=(SoftReal a, SoftReal b) { return soft::Compare(a.f_, b.f_) != 0; }
  friend constexpr bool operator<(SoftReal a, SoftReal b) { return soft::Compare(a.f_, b.f_) == -1; }
  friend constexpr bool operator>(SoftReal a, SoftReal b) { return soft::Compare(a.f_, b.f_) == 1; }
  friend constexpr bool operator<=(SoftReal a, SoftReal b) {
    const int c = soft::Compare(a.f_, b.f_);
    return c == -1 || c == 0;
  }
  friend constexpr bool operator>=(SoftReal a, SoftReal b) {
    const int c = soft::Compare(a.f_, b.f_);
    return c == 1 || c == 0;
  }

 private:
  RealFields f_;
};

constexpr SoftReal Sqrt(SoftReal v) { return soft::Sqrt(v.Fields()); }

namespace soft {

// The fields of a long double of any format, found by arithmetic alone (every
// step is exact), so that it works in constant expressions and on every processor.
// The same from how memory holds a long double, for the formats we know.
inline RealFields FieldsOfLongDoubleBytes(long double v) {
#if LDBL_MANT_DIG == 64
  unsigned char raw[sizeof(long double)];
  __builtin_memcpy(raw, &v, sizeof raw);
  RealFields f;
  __builtin_memcpy(&f.Significand, raw, 8);
  const unsigned se = raw[8] | (raw[9] << 8);
  f.Negative = (se >> 15) != 0;
  f.Exponent = static_cast<uint16_t>(se & 0x7FFF);
  return f;
#else
  static_assert(LDBL_MANT_DIG == 113 && sizeof(long double) == 16 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
                "long double must be binary128 here");
  U128 bits;
  __builtin_memcpy(&bits, &v, 16);
  const bool neg = (bits >> 127) != 0;
  const int e = static_cast<int>((bits >> 112) & 0x7FFF);
  const U128 frac = bits & ((U128{1} << 112) - 1);
  if (e == 0x7FFF) {
    if (frac == 0) return Inf(neg);
    return {neg, kExpMax, kTop | kQuiet | static_cast<uint64_t>(frac >> 49)};
  }
  if (e == 0 && frac == 0) return Zero(neg);
  U128 sig = e == 0 ? frac : (frac | (U128{1} << 112));
  const int shift = Clz128(sig);
  sig <<= shift;
  return RoundPack(neg, (e == 0 ? 1 : e) - 16383 - 112 - shift, sig, false);
#endif
}

constexpr RealFields FieldsOfLongDouble(long double v) {
  if (!std::is_constant_evaluated()) return FieldsOfLongDoubleBytes(v);
  const bool neg = __builtin_copysignl(1, v) < 0;
  if (v != v) return {neg, kExpMax, kTop | kQuiet};
  if (v == 0) return Zero(neg);
  long double m = neg ? -v : v;
  if (m > LDBL_MAX) return Inf(neg);
  // m = frac * 2^e with frac in [1, 2).
  int e = 0;
  while (m >= 0x1p+64L) m *= 0x1p-64L, e += 64;
  while (m >= 2) m *= 0x1p-1L, e += 1;
  while (m < 0x1p-64L) m *= 0x1p+64L, e -= 64;
  while (m < 1) m *= 2, e -= 1;
  // The top 64 bits, then what is left below them for the rounding.
  const long double scaled = m * 0x1p+63L;
  const uint64_t sig = static_cast<uint64_t>(scaled);
  const long double rest = scaled - static_cast<long double>(sig);
  U128 wide = U128{sig} << 64;
  if (rest > 0) {
    if (rest > 0x1p-1L) {
      wide |= U128{3} << 62;
    } else if (rest == 0x1p-1L) {
      wide |= U128{1} << 63;
    } else {
      wide |= 1;
    }
  }
  return RoundPack(neg, e - 63 - 64, wide, false);
}

}  // namespace soft

constexpr SoftReal::SoftReal(long double v) : f_(soft::FieldsOfLongDouble(v)) {}

constexpr SoftReal::operator long double() const {
  if (soft::IsNan(f_)) return f_.Negative ? -__builtin_nanl("") : __builtin_nanl("");
  if (soft::IsInf(f_)) return f_.Negative ? -__builtin_huge_vall() : __builtin_huge_vall();
  if (soft::IsZero(f_)) return f_.Negative ? -static_cast<long double>(0) : 0;
  const soft::Unpacked x = soft::Unpack(f_);
  long double r = static_cast<long double>(x.Sig);
  int e = x.Exp;
  while (e >= 64) r *= 0x1p+64L, e -= 64;
  while (e > 0) r *= 2, --e;
  while (e <= -64) r *= 0x1p-64L, e += 64;
  while (e < 0) r *= 0x1p-1L, ++e;
  return x.Negative ? -r : r;
}

}  // namespace swarm
