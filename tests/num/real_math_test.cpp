// Our trigonometry against libquadmath's 113-bit functions: the error of every
// result in units of Real's last place, over random arguments of every kind the
// program can meet, and the special values C's functions define.
//
// SWARM_MATH_ARGS sets the arguments per function, shared out between its
// ranges (100,000 by default; `make math-soak N=...` runs the long sweep).
#include <gtest/gtest.h>
#include <quadmath.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "num/real_math.h"

namespace {

using swarm::Real;
using Quad = __float128;

// pi to 113 bits (quadmath's own constants need GNU literal suffixes).
const Quad kPiQ = 4 * atanq(Quad(1));

int64_t ArgCount() {
  const char* env = std::getenv("SWARM_MATH_ARGS");
  return env ? std::atoll(env) : 100000;
}

// |ours - ref| in ulps of Real at ref's binade (denormals at the smallest).
double UlpError(Real ours, Quad ref) {
  if (std::isnan(ours) || isnanq(ref)) return std::isnan(ours) && isnanq(ref) ? 0 : 1e30;
  if (isinfq(ref)) return ours == static_cast<Real>(ref) ? 0 : 1e30;
  int e = ref == 0 ? -16382 : ilogbq(ref);
  if (e < -16382) e = -16382;
  const Quad ulp = ldexpq(1, e - 63);
  return static_cast<double>(fabsq(static_cast<Quad>(ours) - ref) / ulp);
}

// A random Real with a full 64-bit significand and magnitude in [2^lo, 2^hi), either sign.
Real RandomReal(std::mt19937_64& rng, int lo, int hi) {
  const uint64_t m = rng() | (uint64_t{1} << 63);
  const int e = lo + static_cast<int>(rng() % static_cast<uint64_t>(hi - lo));
  const Real v = std::ldexp(static_cast<Real>(m), e - 63);
  return (rng() & 1) ? -v : v;
}

// Real numbers within a few thousand ulps of k pi/2: where the reduction cancels most.
Real NearQuadrant(std::mt19937_64& rng, int64_t kmax) {
  const int64_t k = 1 + static_cast<int64_t>(rng() % static_cast<uint64_t>(kmax));
  const Real x = static_cast<Real>(k * (kPiQ / 2));
  const int64_t steps = static_cast<int64_t>(rng() % 4001) - 2000;
  Real v = x;
  for (int64_t i = 0; i < (steps < 0 ? -steps : steps) % 64; ++i)
    v = std::nextafter(v, steps < 0 ? -INFINITY : static_cast<Real>(INFINITY));
  return (rng() & 1) ? -v : v;
}

struct Range {
  const char* name;
  std::function<Real(std::mt19937_64&)> draw;
};

// The ranges every one-argument function is swept over.
std::vector<Range> Ranges() {
  const Real pi = static_cast<Real>(kPiQ);
  return {
      // Headings and turns: everything the rules pass.
      {"heading", [pi](std::mt19937_64& g) { return std::uniform_real_distribution<Real>(-pi - 0.1L, pi + 0.1L)(g); }},
      {"small", [](std::mt19937_64& g) { return RandomReal(g, -40, 0); }},
      {"cody-waite", [](std::mt19937_64& g) { return RandomReal(g, 0, 21); }},
      {"near k pi/2", [](std::mt19937_64& g) { return NearQuadrant(g, 1 << 20); }},
      {"huge", [](std::mt19937_64& g) { return RandomReal(g, 21, 16384); }},
      {"just past the fast range", [](std::mt19937_64& g) { return RandomReal(g, 21, 70); }},
  };
}

struct Worst {
  double ulp = 0;
  Real arg = 0;
};

void Sweep(const char* fname, const std::function<Real(Real)>& ours, const std::function<Quad(Quad)>& ref) {
  const std::vector<Range> ranges = Ranges();
  const int64_t n = (ArgCount() + ranges.size() - 1) / ranges.size();
  std::mt19937_64 rng(12345);
  for (const Range& range : ranges) {
    Worst worst;
    for (int64_t i = 0; i < n; ++i) {
      const Real x = range.draw(rng);
      const double err = UlpError(ours(x), ref(static_cast<Quad>(x)));
      if (err > worst.ulp) worst = {err, x};
    }
    std::printf("%-6s %-26s %lld args, worst %.3f ulp at %La\n", fname, range.name, static_cast<long long>(n),
                worst.ulp, worst.arg);
    EXPECT_LE(worst.ulp, 1.0) << fname << " over " << range.name << " at " << static_cast<double>(worst.arg);
  }
}

TEST(RealMath, SinWithinOneUlp) { Sweep("sin", [](Real x) { return swarm::Sin(x); }, [](Quad x) { return sinq(x); }); }
TEST(RealMath, CosWithinOneUlp) { Sweep("cos", [](Real x) { return swarm::Cos(x); }, [](Quad x) { return cosq(x); }); }
TEST(RealMath, TanWithinOneUlp) { Sweep("tan", [](Real x) { return swarm::Tan(x); }, [](Quad x) { return tanq(x); }); }

// SinCos is what the rules call; Sin and Cos alone must give the same bits, or a
// heading set one way would not match a heading set the other.
TEST(RealMath, SinCosEqualsSinAndCos) {
  const std::vector<Range> ranges = Ranges();
  const int64_t n = (ArgCount() + ranges.size() - 1) / ranges.size();
  std::mt19937_64 rng(777);
  for (const Range& range : ranges) {
    for (int64_t i = 0; i < n; ++i) {
      const Real x = range.draw(rng);
      Real s, c;
      swarm::SinCos(x, s, c);
      ASSERT_EQ(s, swarm::Sin(x)) << range.name << " " << static_cast<double>(x);
      ASSERT_EQ(c, swarm::Cos(x)) << range.name << " " << static_cast<double>(x);
    }
  }
}

TEST(RealMath, Atan2WithinOneUlp) {
  std::mt19937_64 rng(999);
  struct Pairs {
    const char* name;
    std::function<std::pair<Real, Real>(std::mt19937_64&)> draw;
  };
  const std::vector<Pairs> ranges = {
      // Averaged velocities: components of similar size, either sign.
      {"velocities", [](std::mt19937_64& g) {
         std::uniform_real_distribution<Real> d(-20, 20);
         return std::pair{d(g), d(g)};
       }},
      // Ratios across the whole table and the small-ratio polynomial.
      {"ratio 2^-12..2^12", [](std::mt19937_64& g) { return std::pair{RandomReal(g, -6, 6), RandomReal(g, -6, 6)}; }},
      {"steep and flat", [](std::mt19937_64& g) { return std::pair{RandomReal(g, -40, 40), RandomReal(g, -40, 40)}; }},
      {"extreme exponents",
       [](std::mt19937_64& g) { return std::pair{RandomReal(g, -16440, 16384), RandomReal(g, -16440, 16384)}; }},
      {"near the diagonal", [](std::mt19937_64& g) {
         const Real x = RandomReal(g, -3, 3);
         const Real y = x * (1 + std::ldexp(static_cast<Real>(static_cast<int64_t>(g() % 2001) - 1000), -20));
         return std::pair{(g() & 1) ? -y : y, x};
       }},
  };
  const int64_t n = (ArgCount() + ranges.size() - 1) / ranges.size();
  for (const Pairs& range : ranges) {
    Worst worst;
    Real worst_x = 0;
    for (int64_t i = 0; i < n; ++i) {
      const auto [y, x] = range.draw(rng);
      const double err = UlpError(swarm::Atan2(y, x), atan2q(static_cast<Quad>(y), static_cast<Quad>(x)));
      if (err > worst.ulp) worst = {err, y}, worst_x = x;
    }
    std::printf("%-6s %-26s %lld args, worst %.3f ulp at (%La, %La)\n", "atan2", range.name,
                static_cast<long long>(n), worst.ulp, worst.arg, worst_x);
    EXPECT_LE(worst.ulp, 1.0) << range.name;
  }
}

// The double versions round the Real result once: within 1 ulp of double too.
TEST(RealMath, DoubleVersionsWithinOneDoubleUlp) {
  std::mt19937_64 rng(4242);
  std::uniform_real_distribution<double> d(-10, 10);
  for (int64_t i = 0; i < ArgCount() / 4; ++i) {
    const double x = d(rng), y = d(rng);
    const auto check = [](double ours, Quad ref) {
      const double r = static_cast<double>(ref);
      EXPECT_LE(std::fabs(ours - r), std::fabs(std::nextafter(r, INFINITY) - r)) << ours;
    };
    check(swarm::Sin(x), sinq(x));
    check(swarm::Cos(x), cosq(x));
    check(swarm::Atan2(y, x), atan2q(y, x));
  }
}

bool SameBits(Real a, Real b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

TEST(RealMath, SpecialValuesOfSinCosTan) {
  const Real inf = std::numeric_limits<Real>::infinity();
  const Real nan = std::numeric_limits<Real>::quiet_NaN();
  const Real denorm = std::numeric_limits<Real>::denorm_min();
  const Real max = std::numeric_limits<Real>::max();
  struct Case {
    Real x, sin, cos, tan;
  };
  const Case cases[] = {
      {0.0L, 0.0L, 1, 0.0L},
      {-0.0L, -0.0L, 1, -0.0L},
      {denorm, denorm, 1, denorm},
      {-denorm, -denorm, 1, -denorm},
      {0x1p-40L, 0x1p-40L, 1, 0x1p-40L},
      {inf, nan, nan, nan},
      {-inf, nan, nan, nan},
      {nan, nan, nan, nan},
  };
  for (const Case& c : cases) {
    Real s, co;
    swarm::SinCos(c.x, s, co);
    EXPECT_TRUE(SameBits(swarm::Sin(c.x), c.sin)) << static_cast<double>(c.x);
    EXPECT_TRUE(SameBits(swarm::Cos(c.x), c.cos)) << static_cast<double>(c.x);
    EXPECT_TRUE(SameBits(swarm::Tan(c.x), c.tan)) << static_cast<double>(c.x);
    EXPECT_TRUE(SameBits(s, c.sin) && SameBits(co, c.cos)) << static_cast<double>(c.x);
  }
  // The largest finite arguments go through the long reduction.
  for (const Real x : {max, -max, std::nextafter(max, 0.0L)}) {
    EXPECT_LE(UlpError(swarm::Sin(x), sinq(static_cast<Quad>(x))), 1.0);
    EXPECT_LE(UlpError(swarm::Cos(x), cosq(static_cast<Quad>(x))), 1.0);
    EXPECT_LE(UlpError(swarm::Tan(x), tanq(static_cast<Quad>(x))), 1.0);
  }
}

TEST(RealMath, Atan2OfZerosInfinitiesAndNaN) {
  const Real inf = std::numeric_limits<Real>::infinity();
  const Real nan = std::numeric_limits<Real>::quiet_NaN();
  const Real pi = static_cast<Real>(kPiQ);
  const Real pio2 = static_cast<Real>(kPiQ / 2);
  const Real pio4 = static_cast<Real>(kPiQ / 4);
  const Real tpio4 = static_cast<Real>(3 * kPiQ / 4);
  struct Case {
    Real y, x, want;
  };
  // C's atan2, row by row.
  const Case cases[] = {
      {0.0L, 1, 0.0L},        {-0.0L, 1, -0.0L},      {0.0L, 0.0L, 0.0L},     {-0.0L, 0.0L, -0.0L},
      {0.0L, -0.0L, pi},      {-0.0L, -0.0L, -pi},    {0.0L, -1, pi},         {-0.0L, -1, -pi},
      {1, 0.0L, pio2},        {1, -0.0L, pio2},       {-1, 0.0L, -pio2},      {-1, -0.0L, -pio2},
      {inf, 1, pio2},         {-inf, 1, -pio2},       {inf, -1, pio2},        {-inf, -1, -pio2},
      {inf, inf, pio4},       {-inf, inf, -pio4},     {inf, -inf, tpio4},     {-inf, -inf, -tpio4},
      {1, inf, 0.0L},         {-1, inf, -0.0L},       {1, -inf, pi},          {-1, -inf, -pi},
      {0.0L, inf, 0.0L},      {-0.0L, -inf, -pi},     {inf, 0.0L, pio2},      {-inf, -0.0L, -pio2},
      {nan, 1, nan},          {1, nan, nan},          {nan, nan, nan},        {nan, inf, nan},
      {1, 1, pio4},           {-1, -1, -tpio4},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SameBits(swarm::Atan2(c.y, c.x), c.want))
        << "atan2(" << static_cast<double>(c.y) << ", " << static_cast<double>(c.x) << ") = "
        << static_cast<double>(swarm::Atan2(c.y, c.x));
  }
}

}  // namespace
