#include "num/real_math.h"

#include <cstdint>
#include <iterator>

#include "num/real_convert.h"
#include "num/real_math_tables.h"

namespace swarm {

namespace {

using namespace real_math;

constexpr Real kLargest = 0x1.fffffffffffffffep+16383L;
// Below this |x|, sin x and tan x round to x and cos x to 1.
constexpr Real kTiny = 0x1p-32L;
// The Cody-Waite reduction needs |k| < 2^kReductionBits: x * 2/pi stays below 2^21 here.
constexpr Real kCodyWaiteLimit = 0x1.8p+20L * 2;
static_assert(kReductionBits == 21);
// Adding and taking away 1.5 2^63 rounds any |t| < 2^62 to the nearest integer.
constexpr Real kRoundToInteger = 0x1.8p+63L;

// An unevaluated sum hi + lo with |lo| well below an ulp of hi.
struct Pair {
  Real hi;
  Real lo;
};

// a + b = s.hi + s.lo exactly.
inline Pair TwoSum(Real a, Real b) {
  const Real s = a + b;
  const Real bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// The same when |a| >= |b|.
inline Pair FastTwoSum(Real a, Real b) {
  const Real s = a + b;
  return {s, b - (s - a)};
}

// a = hi + lo with 32 significant bits in each, so their products are exact.
inline Pair Split(Real a) {
  const Real c = 0x1.00000002p+32L * a;
  const Real hi = c - (c - a);
  return {hi, a - hi};
}

// a * b = p.hi + p.lo exactly (barring overflow and underflow).
inline Pair TwoProd(Real a, Real b) {
  const Real p = a * b;
  const Pair x = Split(a);
  const Pair y = Split(b);
  return {p, (((x.hi * y.hi - p) + x.hi * y.lo) + x.lo * y.hi) + x.lo * y.lo};
}

template <int N>
inline Real Horner(const Real (&c)[N], Real z) {
  Real r = c[N - 1];
  for (int i = N - 2; i >= 0; --i) r = r * z + c[i];
  return r;
}

// The sine and cosine polynomials, mostly by Estrin's scheme: shorter chains
// of dependent operations than Horner's, in the same fixed order everywhere.
static_assert(std::size(kSinPoly) == 8 && std::size(kCosPoly) == 7,
              "the evaluation below is written for these lengths");
inline Real SinPoly(Real z) {
  const Real* c = kSinPoly;
  const Real z2 = z * z;
  const Real z4 = z2 * z2;
  // The two leading terms by Horner's rule: their roundings weigh most.
  const Real rest = ((c[2] + c[3] * z) + z2 * (c[4] + c[5] * z)) + z4 * (c[6] + c[7] * z);
  return c[0] + z * (c[1] + z * rest);
}
inline Real CosPoly(Real z) {
  const Real* c = kCosPoly;
  const Real z2 = z * z;
  const Real z4 = z2 * z2;
  return ((c[0] + c[1] * z) + z2 * (c[2] + c[3] * z)) + z4 * ((c[4] + c[5] * z) + z2 * c[6]);
}

inline Real Abs(Real x) { return x < 0 ? -x : x; }

// 2^n for -16382 <= n <= 16383, by exact products of powers of two.
Real Pow2(int n) {
  Real r = 1;
  while (n >= 64) r *= 0x1p+64L, n -= 64;
  while (n <= -64) r *= 0x1p-64L, n += 64;
  while (n > 0) r *= 2, --n;
  while (n < 0) r *= 0.5_r, ++n;
  return r;
}

// Bit b of a little-endian array of 32-bit words (0 below the first).
inline uint64_t BitAt(const uint32_t* p, int b) { return b < 0 ? 0 : (p[b / 32] >> (b % 32)) & 1; }

// The 64 bits of p from bit top down to bit top - 63.
uint64_t BitsDown(const uint32_t* p, int top) {
  uint64_t v = 0;
  for (int b = top; b > top - 64; --b) v = (v << 1) | BitAt(p, b);
  return v;
}

// Payne-Hanek: x = k pi/2 + r for any finite x, from the bits of 2/pi that matter
// at x's exponent. Slow (integer arithmetic on 320-bit products), but exact to far
// more bits than r needs, for the arguments beyond the Cody-Waite range.
int ReduceHuge(Real x, Pair& r) {
  // |x| = m 2^e with m a 64-bit integer.
  Real y = Abs(x);
  int e = 0;
  while (y >= 0x1p+1088L) y *= 0x1p-1024L, e += 1024;
  while (y >= 0x1p+128L) y *= 0x1p-64L, e += 64;
  while (y >= 0x1p+64L) y *= 0.5_r, ++e;
  while (y < 0x1p+63L) y *= 2, --e;
  const uint64_t m = static_cast<uint64_t>(y);

  // x 2/pi = m 2^e sum b_j 2^-j; the terms with j <= e - 2 are multiples of 4.
  // Take 256 bits from j0 on: F, so that x 2/pi = m F 2^-s (mod 4).
  constexpr int kWindowWords = 8;
  const int j0 = e - 1 > 1 ? e - 1 : 1;
  const int s = j0 + 32 * kWindowWords - 1 - e;
  const int word = (j0 - 1) / 32;
  const int shift = (j0 - 1) % 32;
  uint32_t f[kWindowWords];  // little-endian
  for (int i = 0; i < kWindowWords; ++i) {
    const uint64_t hi = kTwoOverPiBits[word + i];
    const uint64_t lo = kTwoOverPiBits[word + i + 1];
    f[kWindowWords - 1 - i] = static_cast<uint32_t>(((hi << 32 | lo) << shift) >> 32);
  }
  uint32_t p[kWindowWords + 2] = {};
  const uint32_t mw[2] = {static_cast<uint32_t>(m), static_cast<uint32_t>(m >> 32)};
  for (int j = 0; j < 2; ++j) {
    uint64_t carry = 0;
    for (int i = 0; i < kWindowWords; ++i) {
      const uint64_t t = static_cast<uint64_t>(f[i]) * mw[j] + p[i + j] + carry;
      p[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    p[j + kWindowWords] = static_cast<uint32_t>(carry);
  }

  int k = static_cast<int>(BitAt(p, s) | BitAt(p, s + 1) << 1);
  const bool negative = BitAt(p, s - 1) != 0;
  if (negative) {
    // The fraction is at least 1/2: take it from 1, one quadrant on.
    ++k;
    uint64_t borrow = 1;
    for (uint32_t& w : p) {
      const uint64_t t = static_cast<uint64_t>(static_cast<uint32_t>(~w)) + borrow;
      w = static_cast<uint32_t>(t);
      borrow = t >> 32;
    }
  }
  int top = s - 1;
  while (top >= 0 && BitAt(p, top) == 0) --top;
  if (top < 0) {
    r = {0, 0};
  } else {
    // The fraction f = (fh + fl) 2^-s, then r = f pi/2.
    const Real fh = static_cast<Real>(BitsDown(p, top)) * Pow2(top - 63 - s);
    const Real fl = static_cast<Real>(BitsDown(p, top - 64)) * Pow2(top - 127 - s);
    const Pair q = TwoProd(fh, kPio2Hi);
    r = FastTwoSum(q.hi, q.lo + (fh * kPio2Lo + fl * kPio2Hi));
    if (negative) r = {-r.hi, -r.lo};
  }
  if (x < 0) {
    r = {-r.hi, -r.lo};
    k = -k;
  }
  return k & 3;
}

// x = k pi/2 + r.hi + r.lo with |r| <= pi/4 (a hair more where the quotient
// rounds); returns k mod 4. x is finite.
inline int Reduce(Real x, Pair& r) {
  const Real ax = Abs(x);
  if (ax <= kPio4Hi) {
    r = {x, 0};
    return 0;
  }
  if (ax <= 0x1.fp+1L) {
    // Below 5 pi/4 (headings, turns): k is +-1 or +-2, and k times each of
    // three 64-bit parts of pi/2 is exact.
    // k and k mod 4 by table, indexed by the two comparisons (no branches).
    static constexpr Real kK[4] = {1, -1, 2, -2};
    static constexpr int kQ[4] = {1, 3, 2, 2};
    const int i = 2 * static_cast<int>(ax > kThreePio4Hi) + static_cast<int>(x < 0);
    const Real k = kK[i];
    // Exact: k pi/2 lies within a factor 2 of x.
    const Real a = x - k * kPio2Head;
    const Pair s = TwoSum(a, -(k * kPio2Mid));
    r = FastTwoSum(s.hi, s.lo - k * kPio2Tail);
    return kQ[i];
  }
  if (ax >= kCodyWaiteLimit) return ReduceHuge(x, r);
  // k = x 2/pi rounded to an integer, kept in Real: a round trip through an int
  // costs more than the whole polynomial on x87.
  const Real kr = (x * kTwoOverPi + kRoundToInteger) - kRoundToInteger;
  // Exact: k * part1 is exact and lies within a factor 2 of x.
  const Real a = x - kr * kPio2Part1;
  const Pair s1 = TwoSum(a, -(kr * kPio2Part2));
  const Pair s2 = TwoSum(s1.hi, -(kr * kPio2Part3));
  r = FastTwoSum(s2.hi, (s1.lo + s2.lo) - kr * kPio2Part4);
  // k - 4 round(k/4) is one of -2 .. 2.
  const Real q = kr - 4 * ((kr * 0.25_r + kRoundToInteger) - kRoundToInteger);
  if (q < -0.5_r) return q < -1.5_r ? 2 : 3;
  return q < 0.5_r ? 0 : q < 1.5_r ? 1 : 2;
}

// sin and cos of r = r.hi + r.lo, |r| <= pi/4. The cosine's 1 - z/2 is split
// so that its rounding error is kept, and z itself is taken exactly.
inline Real SinOfReduced(const Pair& r) {
  const Real z = r.hi * r.hi;
  return r.hi + ((z * r.hi) * SinPoly(z) + (r.lo - (0.5_r * z) * r.lo));
}

inline Real CosOfReduced(const Pair& r) {
  const Pair zz = TwoProd(r.hi, r.hi);
  const Real z = zz.hi;
  const Real hz = 0.5_r * z;
  const Real w = 1 - hz;
  return w + ((((1 - w) - hz) - 0.5_r * zz.lo) + ((z * z) * CosPoly(z) - r.hi * r.lo));
}

// (nh + nl) / (dh + dl), corrected by the exact remainder of the first quotient.
inline Real Divide(Real nh, Real nl, Real dh, Real dl) {
  const Real d = dh + dl;
  const Real q = (nh + nl) / d;
  const Pair p = TwoProd(q, dh);
  const Real rem = (((nh - p.hi) - p.lo) + nl) - q * dl;
  return q + rem / d;
}

// tan r (or -cot r), with sin r held to about 2^-70 of itself: the sum r^3 s0,
// which carries most of the sine's rounding error, is taken exactly.
inline Real TanOfReduced(const Pair& r, bool cotangent) {
  const Pair zz = TwoProd(r.hi, r.hi);
  const Real z = zz.hi;
  const Pair v = TwoProd(z, r.hi);
  const Real vl = v.lo + zz.lo * r.hi;
  const Pair p = TwoProd(v.hi, kSinPoly[0]);
  Real tail = kSinPoly[std::size(kSinPoly) - 1];
  for (int i = static_cast<int>(std::size(kSinPoly)) - 2; i >= 1; --i) tail = tail * z + kSinPoly[i];
  const Real rest = ((p.lo + vl * kSinPoly[0]) + (v.hi * z) * tail) + (r.lo - (0.5_r * z) * r.lo);
  const Real sin_lo = p.hi + rest;
  const Real hz = 0.5_r * z;
  const Real cos_hi = 1 - hz;
  const Real cos_lo = (((1 - cos_hi) - hz) - 0.5_r * zz.lo) + ((z * z) * CosPoly(z) - r.hi * r.lo);
  if (!cotangent) return Divide(r.hi, sin_lo, cos_hi, cos_lo);
  return -Divide(cos_hi, cos_lo, r.hi, sin_lo);
}

inline bool NotFinite(Real x) { return !(Abs(x) <= kLargest); }

inline bool SignBit(Real x) { return x < 0 || (x == 0 && 1 / x < 0); }

// atan(num / den) = hi + lo for 0 < num <= den, both finite.
Pair AtanOfRatio(Real num, Real den) {
  // Keeps den + c num and the splits away from overflow and underflow; exact,
  // except where the quotient itself is far below the smallest Real.
  if (den > 0x1p+16000L) {
    num *= 0x1p-8000L;
    den *= 0x1p-8000L;
  } else if (den < 0x1p-8000L) {
    num *= 0x1p+8000L;
    den *= 0x1p+8000L;
  }
  const Real t = num / den;
  // Below 2^-40 atan t is t within a hair over half an ulp (t^2/3 < 2^-81);
  // stopping here also keeps den t from falling below the smallest Real.
  if (t < 0x1p-40L) return {t, 0};
  constexpr Real kTableFrom = (kAtanTableStart - 0.5_r) / kAtanTableSize;
  if (t < kTableFrom) {
    // t's own rounding error is carried along: it is as large as the result's ulp.
    const Pair p = TwoProd(t, den);
    const Real tl = ((num - p.hi) - p.lo) / den;
    const Real z = t * t;
    return {t, tl + (t * z) * Horner(kAtanSmallPoly, z)};
  }
  // atan t = atan c + atan u, u = (t - c) / (1 + t c), c = i / N the nearest row.
  // 0 <= i <= kAtanTableSize: t lies in 0..1 here.
  const int i = static_cast<int>(TruncToInt64(t * kAtanTableSize + 0.5_r));
  const Real c = static_cast<Real>(i) / kAtanTableSize;
  const Pair d = Split(den);
  // num - c d.hi is exact: c d.hi is exact and within a factor 2 of num.
  const Real n = (num - c * d.hi) - c * d.lo;
  const Real u = n / (den + c * num);
  const Real z = u * u;
  return {kAtanTable[i][0], kAtanTable[i][1] + (u + (u * z) * Horner(kAtanNearPoly, z))};
}

}  // namespace

Real Sin(Real x) {
  if (Abs(x) < kTiny) return x;
  if (NotFinite(x)) return x - x;
  Pair r;
  switch (Reduce(x, r)) {
    case 0: return SinOfReduced(r);
    case 1: return CosOfReduced(r);
    case 2: return -SinOfReduced(r);
    default: return -CosOfReduced(r);
  }
}

Real Cos(Real x) {
  if (Abs(x) < kTiny) return 1;
  if (NotFinite(x)) return x - x;
  Pair r;
  switch (Reduce(x, r)) {
    case 0: return CosOfReduced(r);
    case 1: return -SinOfReduced(r);
    case 2: return -CosOfReduced(r);
    default: return SinOfReduced(r);
  }
}

void SinCos(Real x, Real& s, Real& c) {
  if (Abs(x) < kTiny) {
    s = x;
    c = 1;
    return;
  }
  if (NotFinite(x)) {
    s = c = x - x;
    return;
  }
  Pair r;
  const int q = Reduce(x, r);
  // The same expressions as Sin and Cos, so the same bits. The quadrant picks
  // and signs them by table rather than by branches, which random headings
  // would mispredict.
  static constexpr Real kSinSign[4] = {1, 1, -1, -1};
  static constexpr Real kCosSign[4] = {1, -1, -1, 1};
  const Real v[2] = {SinOfReduced(r), CosOfReduced(r)};
  s = v[q & 1] * kSinSign[q];
  c = v[(q & 1) ^ 1] * kCosSign[q];
}

Real Tan(Real x) {
  if (Abs(x) < kTiny) return x;
  if (NotFinite(x)) return x - x;
  Pair r;
  const int q = Reduce(x, r);
  return TanOfReduced(r, (q & 1) != 0);
}

Real Atan2(Real y, Real x) {
  if (y != y || x != x) return x + y;
  const bool yneg = SignBit(y);
  const bool xneg = SignBit(x);
  const Real ay = Abs(y);
  const Real ax = Abs(x);
  Real res;
  if (ay > kLargest) {
    res = ax > kLargest ? (xneg ? kThreePio4Hi : kPio4Hi) : kPio2Hi;
  } else if (ax > kLargest || ay == 0) {
    res = xneg ? kPiHi : 0;
  } else if (ax == 0) {
    res = kPio2Hi;
  } else {
    const bool swap = ay > ax;
    const Pair a = swap ? AtanOfRatio(ax, ay) : AtanOfRatio(ay, ax);
    if (!swap && !xneg) {
      res = a.hi + a.lo;
    } else {
      // pi/2 - a, pi - a or pi/2 + a, with the constant's low part kept.
      const Real kh = swap ? kPio2Hi : kPiHi;
      const Real kl = swap ? kPio2Lo : kPiLo;
      const Real sign = swap && xneg ? 1 : -1;
      const Pair s = TwoSum(kh, sign * a.hi);
      res = s.hi + ((s.lo + kl) + sign * a.lo);
    }
  }
  return yneg ? -res : res;
}

double Sin(double x) { return static_cast<double>(Sin(static_cast<Real>(x))); }
double Cos(double x) { return static_cast<double>(Cos(static_cast<Real>(x))); }
double Atan2(double y, double x) {
  return static_cast<double>(Atan2(static_cast<Real>(y), static_cast<Real>(x)));
}

}  // namespace swarm
