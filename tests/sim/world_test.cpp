#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "sim/world.h"
#include "support/test_world.h"

namespace swarm {
namespace {

TEST(Generator, FirstValuesForKnownSeeds) {
  // Values of the LCG worked out by hand: state = t * 22695477 + 1 (mod 2^32),
  // then state = state * 22695477 + 1 (mod 2^64), value = bits 32..62.
  World w;
  w.Rng.Seed(1);
  for (uint32_t expected : {119927u, 950081144u, 759785117u, 1840109577u, 702887796u}) {
    EXPECT_EQ(w.Rng.Next(), expected);
  }
  w.Rng.Seed(12345);
  EXPECT_EQ(RandomInt(w, 1000000000), 5298941);
  EXPECT_EQ(RandomInt(w, 1000), 781822323 % 1000);
  EXPECT_EQ(RandomInt(w, 7), 2110127236 % 7);
}

TEST(Generator, ZeroAndOneDoNotMisbehave) {
  World w;
  w.Rng.Seed(7);
  const uint64_t before = w.Rng.State;
  EXPECT_EQ(RandomInt(w, 0), 0);
  EXPECT_EQ(w.Rng.State, before) << "RandomInt(0) must not draw";
  for (int i = 0; i < 50; ++i) EXPECT_EQ(RandomInt(w, 1), 0);
  EXPECT_NE(w.Rng.State, before);
}

TEST(WrapIndex, GoesRoundTheRing) {
  World w;
  w.Population = 300;
  EXPECT_EQ(WrapIndex(w, 300), 0);
  EXPECT_EQ(WrapIndex(w, -1), 299);
  EXPECT_EQ(WrapIndex(w, 5), 5);
}

TEST(Trunc, DefinedForEveryInput) {
  constexpr Real inf = std::numeric_limits<Real>::infinity();
  EXPECT_EQ(TruncToInt64(-0.7L), 0);
  EXPECT_EQ(TruncToInt64(2.9L), 2);
  EXPECT_EQ(TruncToInt64(-2.9L), -2);
  EXPECT_EQ(TruncToInt64(std::nanl("")), 0);
  EXPECT_EQ(TruncToInt64(inf), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(TruncToInt64(-inf), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(TruncToInt64(1e30L), std::numeric_limits<int64_t>::max());
  // Drawing keeps the low 32 bits of the 64-bit value.
  EXPECT_EQ(TruncToInt32(4294967296.0L + 5), 5);
  EXPECT_EQ(TruncToInt32(-3.5L), -3);
}

// The conversion rounds in the FPU's current mode and steps back toward zero;
// it must agree with a plain truncating cast everywhere in range, whatever
// that mode is.
TEST(Trunc, AgreesWithTruncatingCastInEveryRoundingMode) {
  std::vector<Real> values = {0.0L, -0.0L, 0.5L, -0.5L, 1.5L, -1.5L, 2.5L, -2.5L, 0.9999999999L,
                              -0.9999999999L, 4294967295.5L, -4294967296.5L, 9223372036854775807.0L,
                              -9223372036854775807.0L, -9223372036854775808.0L,
                              4611686018427387904.5L,  // 2^62 + 0.5 rounds to 2^62 exactly
                              std::nextafter(1.0L, 0.0L), std::nextafter(-1.0L, 0.0L),
                              std::nextafter(3.0L, 4.0L), std::nextafter(-3.0L, -4.0L),
                              std::numeric_limits<Real>::denorm_min()};
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int k = 0; k < 4000; ++k) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const int exponent = static_cast<int>(state >> 58);  // 0..63
    const Real mantissa = static_cast<Real>(state >> 11) / 9007199254740992.0L;  // [0, 1)
    const Real v = std::ldexp(1 + mantissa, exponent - 1) * ((state & 1) ? -1 : 1);
    values.push_back(v);
    values.push_back(std::floor(v) + 0.5L);
  }
  const int saved = std::fegetround();
  for (int mode : {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    for (Real v : values) {
      if (std::fabs(v) >= 9223372036854775808.0L) continue;
      ASSERT_EQ(TruncToInt64(v), static_cast<int64_t>(v)) << "mode " << mode << " value " << v;
    }
  }
  std::fesetround(saved);
}

TEST(Reset, PlacesEveryLiveAgentInItsRanges) {
  auto w = test::MakeWorld(900, 600, 700, 99);
  EXPECT_EQ(w->IterationCount, 0);
  for (int i = 0; i < 700; ++i) {
    const Agent& a = w->AgentTable[i];
    EXPECT_EQ(a.Tag, i);
    EXPECT_EQ(a.Color, kWhite);
    EXPECT_GE(a.X, -1);
    EXPECT_LE(a.X, 898);
    EXPECT_GE(a.Y, -1);
    EXPECT_LE(a.Y, 598);
    for (Real v : {a.DX, a.DY, a.DZ}) {
      EXPECT_GE(v, -1.0L);
      EXPECT_LE(v, 0.998L + 1e-12L);
      // Steps of 0.002.
      const Real k = (v + 1.0L) / 0.002L;
      EXPECT_NEAR(k, std::round(k), 1e-6);
    }
    EXPECT_EQ(a.PrevX, a.X);
    EXPECT_EQ(a.SpacingNow, 100.0L);
    EXPECT_TRUE(a.Sex == 0 || a.Sex == 1);
    EXPECT_EQ(a.Alive, 1);
  }
  // Slots beyond the population are never touched.
  EXPECT_EQ(w->AgentTable[700].X, 0);
  EXPECT_EQ(w->AgentTable[999].Tag, 0);
}

// The seed decides the whole population: the same seed repeats it, another one does not,
// and within one population the agents are not copies of each other.
TEST(Reset, TheSeedDecidesThePopulation) {
  auto a = test::MakeWorld(900, 900, 50, 4242);
  auto b = test::MakeWorld(900, 900, 50, 4242);
  auto other = test::MakeWorld(900, 900, 50, 4243);
  int differFromOtherSeed = 0;
  std::set<Real> xs, dzs;
  for (int i = 0; i < 50; ++i) {
    const Agent& p = a->AgentTable[i];
    EXPECT_EQ(p.X, b->AgentTable[i].X);
    EXPECT_EQ(p.Y, b->AgentTable[i].Y);
    EXPECT_EQ(p.DZ, b->AgentTable[i].DZ);
    if (p.X != other->AgentTable[i].X || p.DX != other->AgentTable[i].DX) ++differFromOtherSeed;
    xs.insert(p.X);
    dzs.insert(p.DZ);
  }
  EXPECT_GT(differFromOtherSeed, 40);
  EXPECT_GT(xs.size(), 40u);
  EXPECT_GT(dzs.size(), 30u);
}

TEST(StartUp, BodiesAndCornersFollowTheScreen) {
  World w;
  PlaceWorld(w, 1920, 1080);
  EXPECT_EQ(w.SunX, 960);
  EXPECT_EQ(w.CursorY, 540);
  EXPECT_EQ(w.TwinSunA.X, 768);
  EXPECT_EQ(w.TwinSunB.X, 1152);
  EXPECT_EQ(w.RepulsorX[3], 1900);
  EXPECT_EQ(w.RepulsorY[2], 1060);
  // The markers start on the sun's positive x axis.
  EXPECT_NEAR(static_cast<double>(w.OrbitMarkerA.X), 960 + 1080 * 0.11395, 1e-9);
  EXPECT_NEAR(static_cast<double>(w.OrbitMarkerB.Y), 540, 1e-9);
}

}  // namespace
}  // namespace swarm
